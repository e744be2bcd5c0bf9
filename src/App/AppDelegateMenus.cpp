// The application delegate's menus, status item, activation and outside-click
// monitoring.
#include "App/AppDelegate.h"

#include "App/ActivationTarget.h"
#include "App/ApplicationMenus.h"
#include "App/ControllerNoteWindow.h"
#include "App/FileCommands.h"
#include "App/FocusedTextCommands.h"
#include "App/MenuFocus.h"
#include "App/NoteRegistry.h"
#include "App/OutsideClicks.h"
#include "App/StatusItem.h"
#include "Features/Reminders/ReminderAlarmCenter.h"
#include "Platform/DesktopTrayHost.h"
#include "Platform/DialogPlacement.h"
#include "Platform/FocusReturn.h"
#include "Platform/MouseMonitors.h"
#include "Windows/StickyPanel.h"
#include "Windows/TitleFormatTarget.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QUndoStack>

namespace quorrin {

namespace {

// The note window of a widget, if a note's.
ControllerNoteWindow* noteWindowOf(NoteRegistry& registry, const QWidget* widget)
{
    // Each registered window is asked whether the widget's top-level window belongs to it, either
    // as the note's panel or as one of its related windows. A null widget is passed on as null.
    // The first match is cast, so a registered window of another kind gives null and the search
    // does not go on.
    for (RegisteredNoteWindow* window : registry.controllers()) {
        if (window->containsRelatedWindow(widget ? widget->window() : nullptr))
            return dynamic_cast<ControllerNoteWindow*>(window);
    }
    return nullptr;
}

// The status icon a system tray shows is a window of the toolkit's embedded
// in the tray: hidden once, the tray lets go of it for good.
bool isTrayIcon(const QWidget* widget)
{
    // Matched by class name through the meta-object system or by object name, both as strings,
    // since no header of that class is included here.
    return widget->inherits("QSystemTrayIconSys") || widget->objectName() == QLatin1String("QSystemTrayIconSys");
}

bool isOrdinaryWindow(const QWidget* widget)
{
    // Ordinary windows are top-level ones that are not popups, tool tips, the desktop or the tray
    // icon. This keeps hideApplication and activateWindows away from menus and tips, and
    // hideApplication never hides the tray icon.
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop
        && !isTrayIcon(widget);
}

} // namespace

// Null until createStatusItem has run.
QSystemTrayIcon* AppDelegate::statusItem() const
{
    return m_statusItem ? m_statusItem->icon() : nullptr;
}

bool AppDelegate::isStatusItemShown() const
{
    // False before the status item exists, as well as while no tray shows it.
    return m_statusItem && m_statusItem->isShown();
}

void AppDelegate::addStatusCommandsWithoutTray(QMenu& noteMenu) const
{
    // Nothing is added before the menus are built or while a tray shows the icon. A note's menu
    // therefore carries the status commands only when the tray cannot offer them.
    if (m_menus && !isStatusItemShown())
        m_menus->addStatusMenuTo(noteMenu);
}

QList<QAction*> AppDelegate::applicationActions() const
{
    // Empty before buildMenu, which is why the loop at the end of buildMenu hands the shortcuts to
    // windows made earlier.
    return m_menus ? m_menus->shortcutActions() : QList<QAction*>{};
}

void AppDelegate::installOutsideClickMonitoring()
{
    // Both helpers are made even when other applications are not watched. menuFocus() and
    // outsideClicks() are never null after this step, even in tests.
    m_outsideClicks = std::make_unique<OutsideClicks>(*m_registry);
    m_menuFocus = std::make_unique<MenuFocus>(*m_registry);
    if (!m_environment.watchOtherApplications)
        return;
    // A press outside the application reaches the outside-click handler with no window, true and
    // the point. The guard skips the call once the handler is gone.
    m_outsideMouseMonitor = std::make_unique<GlobalMouseMonitor>([this](const QPoint& point) {
        if (m_outsideClicks)
            m_outsideClicks->handleOutsideClick(nullptr, true, point);
    });
    // Presses inside the application's own windows go to the same object, with the window and the
    // event.
    m_localMouseMonitor = std::make_unique<LocalMouseMonitor>([this](QWidget* window, const QMouseEvent& event) {
        if (m_outsideClicks)
            m_outsideClicks->handleLocalMouseEvent(window, event);
    });
}

std::map<QString, std::function<void(const MenuItem&)>> AppDelegate::menuCommands()
{
    namespace action = menumodel::action;
    using Item = const MenuItem&;
    // The hook is read through the member pointer at click time. A panel hook set after the menus
    // are built still takes effect, and one still unset does nothing.
    auto panel = [this](std::function<void()> AuxiliaryPanelHooks::*hook) {
        return [this, hook](Item) {
            if (panels.*hook)
                (panels.*hook)();
        };
    };
    auto text = [this](void (FocusedTextCommands::*command)()) {
        // Calls through m_textCommands, which buildMenu creates before it asks for this map. It
        // must exist whenever a menu item fires.
        return [this, command](Item) { (m_textCommands.get()->*command)(); };
    };
    // Captured by reference. m_menus is declared after m_registry, so the menus and their handlers
    // are destroyed before the registry.
    NoteRegistry& registry = *m_registry;
    return {
        {action::about, [this](Item) {
             // A hook for the about panel replaces the built-in box entirely.
             if (panels.about) {
                 panels.about();
                 return;
             }
             // Otherwise a modal box is placed in front of the notes over the window in use, and
             // exec() blocks until it is closed.
             QMessageBox box(QMessageBox::Information, QStringLiteral("关于 Quorrin"),
                             QStringLiteral("<b>Quorrin</b> 0.7.3<br>离线 · 原生 · 轻量<br>C++ / Qt / SQLite / Poppler"));
             placeInFrontOfNotes(box, windowInUse());
             box.exec();
         }},
        {action::settings, panel(&AuxiliaryPanelHooks::settings)},
        {action::hide, [this](Item) { hideApplication(); }},
        {action::showAll, [&registry](Item) { registry.showAll(); }},
        {action::quit, [this](Item) { requestQuit(); }},
        {action::newNote, [&registry](Item) { registry.newNote(); }},
        {action::newFromClipboard, [&registry](Item) { registry.newFromClipboard(); }},
        {action::importDocuments, [this](Item) { m_fileCommands->importDocuments(); }},
        {action::exportCurrent, [this](Item) { m_fileCommands->exportCurrent(); }},
        {action::backup, [this](Item) { m_fileCommands->backup(); }},
        {action::restoreBackup, [this](Item) { m_fileCommands->restoreBackup(); }},
        {action::trash, panel(&AuxiliaryPanelHooks::trash)},
        {action::performClose, [this](Item) {
             // Closes a note only when the active window belongs to one. With a panel or dialog
             // active, or no window active, the command does nothing.
             if (ControllerNoteWindow* note = noteWindowOf(*m_registry, QApplication::activeWindow()))
                 note->controller().performClose();
         }},
        {action::undo, text(&FocusedTextCommands::undo)},
        {action::redo, text(&FocusedTextCommands::redo)},
        {action::cut, text(&FocusedTextCommands::cut)},
        {action::copy, text(&FocusedTextCommands::copy)},
        {action::paste, text(&FocusedTextCommands::paste)},
        {action::selectAll, text(&FocusedTextCommands::selectAll)},
        {action::undoGlobal, [this](Item) { m_globalUndo->undo(); }},
        {action::findPanel, [this](Item) {
             // Needs both a current note and a find bar hook; otherwise nothing happens.
             if (RegisteredNoteWindow* note = m_registry->current(); note && panels.showFindBar)
                 panels.showFindBar(*note);
         }},
        {action::searchAll, panel(&AuxiliaryPanelHooks::searchAll)},
        {action::orderFrontFontPanel, text(&FocusedTextCommands::showFonts)},
        {action::bold, text(&FocusedTextCommands::toggleBold)},
        {action::italic, text(&FocusedTextCommands::toggleItalic)},
        {action::underline, text(&FocusedTextCommands::toggleUnderline)},
        {action::bigger, text(&FocusedTextCommands::bigger)},
        {action::smaller, text(&FocusedTextCommands::smaller)},
        {action::orderFrontColorPanel, text(&FocusedTextCommands::showColors)},
        {action::strikethrough, text(&FocusedTextCommands::toggleStrikethrough)},
        {action::alignLeft, text(&FocusedTextCommands::alignLeft)},
        {action::alignCenter, text(&FocusedTextCommands::alignCenter)},
        {action::alignRight, text(&FocusedTextCommands::alignRight)},
        {action::linkPanel, text(&FocusedTextCommands::editLink)},
        {action::convertBlock, [&registry](Item item) { registry.convertBlock(item.representedObject); }},
        {action::toggleCurrentTodo, [&registry](Item) { registry.toggleCurrentTodo(); }},
        {action::reminderCurrent, [&registry](Item) { registry.reminderCurrent(); }},
        {action::toggleCurrentRemarks, [&registry](Item) { registry.toggleCurrentRemarks(); }},
        {action::archiveCurrent, [&registry](Item) { registry.archiveCurrent(); }},
        {action::priorityCurrent, [&registry](Item item) { registry.priorityCurrent(item.tag); }},
        {action::archive, panel(&AuxiliaryPanelHooks::archive)},
        {action::arrange, [&registry](Item item) { registry.arrange(item.tag); }},
    };
}

void AppDelegate::buildMenu()
{
    // Created before the menus, because the handlers from menuCommands and editHistory call
    // through it.
    m_textCommands = std::make_unique<FocusedTextCommands>();
    // A field counts as a note's title only when that note's title format target edits that very
    // field. Any other field, or a widget of no note, gives null.
    m_textCommands->titleTarget = [this](QWidget* field) -> TitleFormatTarget* {
        ControllerNoteWindow* note = noteWindowOf(*m_registry, field);
        TitleFormatTarget* target = note ? note->controller().titleFormatTarget() : nullptr;
        return target && target->editor == field ? target : nullptr;
    };

    m_menus = std::make_unique<ApplicationMenus>();
    m_menus->handlers = menuCommands();
    m_menus->editHistory = [this] { return m_textCommands->history(); };
    // Lists only visible notes. Each entry captures the note's ID and a QPointer to the registry,
    // not the window. Choosing it opens the note by ID, and does nothing once the registry is
    // gone.
    m_menus->openWindows = [this] {
        std::vector<ApplicationMenus::WindowEntry> entries;
        for (RegisteredNoteWindow* window : m_registry->controllers()) {
            if (!window->layout().isVisible())
                continue;
            const QUuid id = window->noteID();
            const QPointer<NoteRegistry> registry = m_registry.get();
            entries.push_back({window->windowTitle(), window->isKeyWindow(), [registry, id] {
                                   if (registry)
                                       registry->open(id, std::nullopt, true);
                               }});
        }
        return entries;
    };
    m_menus->presentationMenuWillOpen = [this] {
        // On every open, the menu focus is updated before it is told the menu will open.
        m_menuFocus->menuNeedsUpdate();
        m_menuFocus->menuWillOpen();
    };
    m_menus->presentationMenuDidClose = [this] { m_menuFocus->menuDidClose(); };
    m_menus->build();
    // Windows made before the menus existed get the shortcuts now.
    for (RegisteredNoteWindow* window : m_registry->controllers()) {
        if (auto* note = dynamic_cast<ControllerNoteWindow*>(window))
            note->controller().panel()->addActions(applicationActions());
    }
}

void AppDelegate::createStatusItem()
{
    // Without a tray the menu and its shortcuts still exist, every note
    // window carries the shortcuts and every note's menu the commands.
    std::unique_ptr<TrayHost> tray = m_environment.makeTrayHost ? m_environment.makeTrayHost() : makeDesktopTrayHost();
    // Needs the status menu, so buildMenu must have run first. The indicator is then set at once
    // from the alarms present now.
    m_statusItem = std::make_unique<StatusItem>(std::move(tray), m_menus->statusMenu());
    m_statusItem->clicked = [this] { statusItemClicked(); };
    updateReminderStatusIndicator();
}

void AppDelegate::updateReminderStatusIndicator()
{
    // Without an alarm center, the indicator is computed from an empty list.
    if (m_statusItem)
        m_statusItem->setIndicator(
            reminderIndicator(m_alarms ? m_alarms->alarms() : std::vector<ReminderAlarmCenter::Alarm>()));
}

void AppDelegate::statusItemClicked()
{
    // A click while the menu is already open leaves it where it is rather than moving it to the
    // pointer.
    if (QMenu* menu = m_menus ? m_menus->statusMenu() : nullptr; menu && !menu->isVisible())
        menu->popup(QCursor::pos());
}

void AppDelegate::hideApplication()
{
    // Note panels are hidden directly and not remembered, since showing notes brings them back.
    for (RegisteredNoteWindow* window : m_registry->controllers()) {
        if (auto* note = dynamic_cast<ControllerNoteWindow*>(window); note && note->controller().panel())
            note->controller().panel()->hide();
    }
    // Other windows (panels, dialogs) come back when the application is
    // brought forward again; notes come back when they are shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Windows already invisible are skipped, including the note panels hidden just above, so
        // nothing the user had closed comes back on activation.
        if (!widget->isVisible() || !isOrdinaryWindow(widget))
            continue;
        // Only windows that belong to no note are remembered for activateWindows. A note's related
        // windows are hidden but not remembered.
        if (!noteWindowOf(*m_registry, widget))
            m_hiddenWindows << widget;
        widget->hide();
    }
}

void AppDelegate::activateWindows(QWidget* forWindow)
{
    // The exchange empties the list before showing, so each hidden window comes back only once.
    // QPointer skips windows deleted in the meantime.
    for (const QPointer<QWidget>& widget : std::exchange(m_hiddenWindows, {})) {
        if (widget)
            widget->show();
    }
    // Already in use: the active window stays in front, unless the request
    // is for another window (a search hit opening its note from the search
    // panel), which then takes the keyboard.
    QWidget* active = QApplication::activeWindow();
    // Example: the search panel is active and a hit asks for its note's window. forWindow's window
    // differs from the active one, so the code goes on to activation instead of only raising.
    if (active && (!forWindow || forWindow->window() == active)) {
        active->raise();
        return;
    }
    // The desktop gives the focus to one of our windows that take it (the
    // notes show without activating, yet take it): the one asked for, else
    // the one the user last used. The list of windows keeps no stacking
    // order: its last window is any window (a panel left open), which would
    // be active for a moment, and KWin sets a note's panels aside meanwhile.
    std::vector<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Windows flagged not to accept focus are left out, since activating them would not give
        // them the keyboard.
        const bool takesFocus = !widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
        if (widget->isVisible() && isOrdinaryWindow(widget) && takesFocus)
            shown.push_back(widget);
    }
    // The choice weighs the shown windows, the recent fallbacks and the requested window. When it
    // gives null, no window is activated.
    if (QWidget* target = activationtarget::choose(shown, FocusReturn::recentFallBacks(), forWindow))
        target->activateWindow();
}

} // namespace quorrin

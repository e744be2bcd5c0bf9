// The note window controller's commands: the header buttons' actions and the
// note menu with what it offers.
#include "Windows/NoteWindowController.h"

#include "Domain/NoteTheme.h"
#include "Domain/RichText.h"
#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Editor/ScrollOverflowHint.h"
#include "Editor/TextDocumentConversion.h"
#include "Persistence/NoteStore.h"
#include "Platform/ReducedMotion.h"
#include "Platform/SystemAppearance.h"
#include "Platform/TextStyleConversion.h"
#include "Platform/WindowLevel.h"
#include "Widgets/ButtonCursorSupport.h"
#include "Windows/DesktopWindowPolicy.h"
#include "Widgets/HandCursorButton.h"
#include "Widgets/Motion.h"
#include "Windows/NoteBackground.h"
#include "Windows/NoteHeader.h"
#include "Windows/NoteWindowMetrics.h"
#include "Widgets/NoteIcons.h"
#include "Windows/StickyPanel.h"
#include "Windows/TitleFormatTarget.h"
#include "Windows/TitleText.h"
#include "Windows/TitleTextField.h"

#include <QPainter>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorrin {

// ---------------------------------------------------------------- commands

void NoteWindowController::toggleLayer()
{
    // A toggle that arrives while the previous icon animation still runs is refused; the flag is
    // cleared only in that animation's finished handler.
    if (m_layerToggleAnimating) {
        // The click toggled the button's own check state; put it back.
        const std::optional<Note> note = m_store.note(m_noteID);
        m_layerButton->setChecked(note && note->alwaysOnTop);
        return;
    }
    // A note missing from the store counts as not on top, so the toggle then moves it to the top;
    // a note with alwaysOnTop true gives `top` false.
    const std::optional<Note> note = m_store.note(m_noteID);
    const bool top = !(note && note->alwaysOnTop);
    // Set before anything else so that clicks landing during the change and its animation take the
    // early return above.
    m_layerToggleAnimating = true;
    updateLayerButtonAppearance(top);
    // Pending title and body text go into the note first, so the layer change starts from the note
    // as edited.
    commitPendingInput();
    // With a workspace, the layer is set for every window through it; a lone window sets the
    // store's shared layer itself, drops its temporary lift and refreshes.
    if (m_workspace) {
        m_workspace->setLayerForAll(top);
    } else {
        m_store.setSharedWindowLayer(top);
        temporarilyRaised = false;
        refresh();
    }
    animateLayerIcon(top);
}

// Two overlay labels stand in for the layer button while it is made invisible. The old look slides
// along the direction of travel and fades out, while the new look slides in from the other side
// and fades in.
void NoteWindowController::animateLayerIcon(bool top)
{
    // The old look is the one of the opposite layer, `!top`.
    const notewindow::LayerAppearance oldLook = notewindow::layerAppearance(!top);
    const notewindow::LayerAppearance newLook = notewindow::layerAppearance(top);
    const QRect frame = m_layerButton->geometry();
    const QSize iconSize = m_layerButton->iconSize();
    // Each label covers the button's frame and lets the mouse through. It shows the symbol's
    // pixmap recoloured with the look's tint: SourceIn keeps the icon's alpha and replaces its
    // colour.
    const auto makeIcon = [&](const notewindow::LayerAppearance& look) {
        auto* label = new QLabel(m_header);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(frame);
        QPixmap pixmap = NoteIcons::icon(look.symbol).pixmap(iconSize, m_header->devicePixelRatioF());
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), notewindow::resolved(look.tint, *m_header));
        tint.end();
        label->setPixmap(pixmap);
        auto* opacity = new QGraphicsOpacityEffect(label);
        label->setGraphicsEffect(opacity);
        label->show();
        return std::pair{label, opacity};
    };
    auto [oldIcon, oldOpacity] = makeIcon(oldLook);
    auto [newIcon, newOpacity] = makeIcon(newLook);
    // To the desktop the icons move down, to the top they move up.
    const double direction = top ? -1 : 1;
    // The new icon starts invisible and a full shift away from the frame. For top, `direction` is
    // −1, so it starts layerIconShift below the frame and rises into place while the old icon
    // rises out.
    newOpacity->setOpacity(0);
    newIcon->move(frame.topLeft() - QPoint(0, int(direction * notewindow::layerIconShift)));
    // A zero-opacity effect hides the real button for the run; the finished handler removes it to
    // show the button again.
    auto* buttonOpacity = new QGraphicsOpacityEffect(m_layerButton);
    buttonOpacity->setOpacity(0);
    m_layerButton->setGraphicsEffect(buttonOpacity);

    auto* animation = new QVariantAnimation(this);
    animation->setDuration(notewindow::layerIconDurationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // A QPointer goes null once its label is destroyed, for example together with the header. The
    // step handler then leaves that label alone, and the delete on finish does nothing.
    const QPointer<QLabel> oldGuard(oldIcon), newGuard(newIcon);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [=, oldOpacity = oldOpacity, newOpacity = newOpacity](const QVariant& value) {
                // The value runs from 0 to 1 along InOutQuad. At t = 0.5 both icons are at half
                // opacity, each half a shift from the frame.
                const double t = value.toDouble();
                if (oldGuard) {
                    oldOpacity->setOpacity(1 - t);
                    oldGuard->move(frame.topLeft() + QPoint(0, int(direction * notewindow::layerIconShift * t)));
                }
                if (newGuard) {
                    newOpacity->setOpacity(t);
                    newGuard->move(frame.topLeft() - QPoint(0, int(direction * notewindow::layerIconShift * (1 - t))));
                }
            });
    // After the run, the labels and the button's effect go and the flag clears. The button is then
    // drawn from the stored layer, not from `top`, so a change made to the store meanwhile wins.
    connect(animation, &QVariantAnimation::finished, this, [this, oldGuard, newGuard] {
        delete oldGuard.data();
        delete newGuard.data();
        m_layerButton->setGraphicsEffect(nullptr);
        m_layerToggleAnimating = false;
        if (const std::optional<Note> note = m_store.note(m_noteID))
            updateLayerButtonAppearance(note->alwaysOnTop);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void NoteWindowController::toggleCollapse()
{
    // Only the note's collapse flag is flipped here, as one editor change under that name; this
    // method does not touch the frame.
    m_editor->change(QStringLiteral("折叠便笺"), [](Note& note) { note.isCollapsed = !note.isCollapsed; });
}

void NoteWindowController::showFindBar()
{
    if (!m_editor)
        return;
    // A collapsed note is expanded first so the find bar has visible text to search; without an
    // editor nothing happens at all.
    if (const std::optional<Note> note = m_store.note(m_noteID); note && note->isCollapsed)
        toggleCollapse();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    m_editor->showFindBar();
}

void NoteWindowController::showMenu()
{
    // The menu leaves its unique_ptr and deletes itself once closed; popup does not block. It
    // opens 4 px below the menu button's bottom-left corner.
    QMenu* menu = makeNoteMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height() + 4)));
}

std::unique_ptr<QMenu> NoteWindowController::makeNoteMenu()
{
    const std::optional<Note> note = m_store.note(m_noteID);
    auto menu = std::make_unique<QMenu>();
    // Menu actions can fire after the controller is gone. Each one goes through the QPointer
    // `self` and does nothing once it is null; `command` wraps a member function into such a
    // guarded call.
    const QPointer<NoteWindowController> self(this);
    const auto command = [self](void (NoteWindowController::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };
    menu->addAction(QStringLiteral("折叠／展开"), this, command(&NoteWindowController::toggleCollapse));
    menu->addAction(QStringLiteral("隐藏这张便笺"), this, command(&NoteWindowController::hideNote));

    QMenu* colours = menu->addMenu(QStringLiteral("便笺颜色"));
    // The titles pair with noteColor::allCases by position.
    static const std::array<QString, 8> colourTitles = {
        QStringLiteral("奶油黄"), QStringLiteral("雾霾蓝"), QStringLiteral("鼠尾草绿"), QStringLiteral("樱花粉"),
        QStringLiteral("淡薰衣草紫"), QStringLiteral("杏仁橙"), QStringLiteral("珍珠灰"), QStringLiteral("纯净白"),
    };
    for (std::size_t index = 0; index < noteColor::allCases.size(); ++index) {
        const NoteColor colour = noteColor::allCases[index];
        const QString raw = noteColor::rawValue(colour);
        QAction* item = colours->addAction(colourTitles[index], this, [self, raw] {
            if (self)
                self->setColor(raw);
        });
        // Each entry carries its raw value as data and is checked when it matches the note's
        // colour; with no stored note, no entry is checked.
        item->setData(raw);
        item->setCheckable(true);
        item->setChecked(note && note->color == colour);
    }

    QMenu* opacity = menu->addMenu(QStringLiteral("背景透明度"));
    // Fixed steps; any other value goes through the custom entry below.
    for (const int percent : {100, 85, 65, 40}) {
        QAction* item = opacity->addAction(QStringLiteral("%1%").arg(percent), this, [self, percent] {
            if (self)
                self->setOpacity(percent);
        });
        item->setData(percent);
    }
    opacity->addAction(QStringLiteral("自定义…"), this, command(&NoteWindowController::customOpacity));

    menu->addSeparator();
    QAction* sort = menu->addAction(QStringLiteral("按优先级排序"), this, command(&NoteWindowController::sortPriority));
    sort->setCheckable(true);
    sort->setChecked(note && note->prioritySorted);
    menu->addAction(QStringLiteral("插入图片／PDF…"), this, command(&NoteWindowController::addAttachment));
    menu->addAction(QStringLiteral("导出…"), this, command(&NoteWindowController::exportNote));
    menu->addAction(QStringLiteral("系统分享／存入备忘录…"), this, [self] {
        if (self)
            self->shareNote(self->m_menuButton);
    });
    menu->addAction(QStringLiteral("将当前样式存为默认模板"), this, command(&NoteWindowController::saveTemplate));
    menu->addSeparator();
    menu->addAction(QStringLiteral("删除便笺…"), this, command(&NoteWindowController::deleteNote));
    // The application's items are appended last, after the delete entry.
    if (m_services.extendNoteMenu)
        m_services.extendNoteMenu(*menu);
    return menu;
}

void NoteWindowController::exportNote()
{
    if (m_services.exportNote)
        m_services.exportNote(*this);
}

void NoteWindowController::shareNote(QWidget* sender)
{
    // The share is anchored to the sender's own rect in its own coordinates; a null sender or a
    // missing service does nothing.
    if (m_services.shareNote && sender)
        m_services.shareNote(*this, sender->rect(), sender);
}

void NoteWindowController::hideNote()
{
    // Open sessions end first, and native links are detached before the note is stored as hidden;
    // they are synced again once the panel is hidden.
    dismissReminderPanel(true);
    endFileDropSession();
    closeBlockMenu();
    if (m_workspace)
        m_workspace->detachNativeLinks(m_noteID);
    // A note missing from the store stores nothing, but the panel is still hidden.
    if (std::optional<Note> note = m_store.note(m_noteID)) {
        note->isHidden = true;
        m_store.update(*note, true, true);
    }
    m_panel->hide();
    if (m_workspace)
        m_workspace->syncNativeLinks();
}

void NoteWindowController::setColor(const QString& rawValue)
{
    // An unknown raw value changes nothing.
    const std::optional<NoteColor> colour = noteColor::fromRawValue(rawValue);
    if (!colour)
        return;
    m_editor->change(QStringLiteral("便笺颜色"), [colour](Note& note) { note.color = *colour; });
}

void NoteWindowController::setOpacity(int percent)
{
    // The percentage becomes a fraction, 85 → 0.85. No clamping happens here: the menu passes
    // fixed steps and customOpacity clamps its answer.
    m_editor->change(QStringLiteral("背景透明度"), [percent](Note& note) { note.opacity = percent / 100.0; });
}

void NoteWindowController::customOpacity()
{
    const std::optional<Note> note = m_store.note(m_noteID);
    // An opacity of 0.654 gives lround(65.4) = 65, and a missing note starts at 100. Both the
    // start and the answer are held to 20...100, so an answer of 10 becomes 20.
    const int current = note ? int(std::lround(note->opacity * 100)) : 100;
    if (const std::optional<int> chosen = m_services.chooseOpacity(std::clamp(current, 20, 100)))
        setOpacity(std::clamp(*chosen, 20, 100));
}

void NoteWindowController::sortPriority()
{
    m_editor->change(QStringLiteral("切换优先级排序"), [](Note& note) { note.prioritySorted = !note.prioritySorted; });
}

void NoteWindowController::addAttachment()
{
    // An empty list, as on cancel, imports nothing.
    const QStringList files = m_services.chooseAttachments();
    if (!files.isEmpty())
        m_editor->importFiles(files);
}

void NoteWindowController::saveTemplate()
{
    // The note's colour, opacity, layer and frame size become the defaults. The font comes from
    // the editor's current typing format, when it has one, and the default text is a single space
    // carrying those attributes. saveChanges then writes the whole lot.
    const std::optional<Note> note = m_store.note(m_noteID);
    if (!note)
        return;
    Preferences& preferences = m_store.preferences();
    preferences.color = note->color;
    preferences.opacity = note->opacity;
    preferences.alwaysOnTop = note->alwaysOnTop;
    preferences.width = note->frame.width;
    preferences.height = note->frame.height;
    const QTextCharFormat typing = m_editor->textView()->currentCharFormat();
    const TextAttributes attributes = textdoc::attributes(typing, QTextBlockFormat());
    if (attributes.font) {
        preferences.fontName = attributes.font->family;
        preferences.fontSize = attributes.font->pointSize;
    }
    preferences.defaultText = RichText(AttributedString(QStringLiteral(" "), attributes));
    m_store.saveChanges();
}

void NoteWindowController::deleteNote()
{
    // The panels and sessions are closed and the pending input committed before the confirmation,
    // so they stay closed even when the user declines.
    dismissReminderPanel(false);
    endFileDropSession();
    closeBlockMenu();
    commitPendingInput();
    if (m_store.preferences().confirmDeletion && !m_services.confirmDeletion())
        return;
    m_store.deleteNote(m_noteID);
    // If the note is still present with no deletedAt, the delete did not take and the window
    // stays. If it is gone or marked deleted, the window goes on to close.
    const std::optional<Note> left = m_store.note(m_noteID);
    // A note that went to the recently deleted keeps no editable window, even
    // when saving that move failed: the store retries the save.
    if (left && !left->deletedAt)
        return;
    // Without a workspace the window first returns to the note's own level.
    if (m_workspace)
        m_workspace->detachNativeLinks(m_noteID);
    else
        settleToDesktop();
    m_panel->hide();
    if (m_workspace)
        m_workspace->syncNativeLinks();
    // The registry is told last, once the panel is already hidden.
    if (onDelete)
        onDelete(m_noteID);
}

} // namespace quorrin

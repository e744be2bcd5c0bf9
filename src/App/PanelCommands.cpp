/*
 * Opens the application's auxiliary panels (settings, archive, trash, search, about) as windows in
 * front of the notes, and carries a choice made in a library or search panel back to the notes.
 * panel() builds each window, cascades it over the primary screen away from the panels already
 * visible, wires focus return and settling, and keeps its controller in m_panels until the
 * controller reports its close. Library and search views get a model parented to the view and
 * callbacks into openLibraryItem and openSearchHit, which open the note through the registry and,
 * for a search hit, select the match in the editor. The constructor fills any service the caller
 * left empty with a message-box or desktop-opener default.
 */
#include "App/PanelCommands.h"

#include "App/NoteRegistry.h"
#include "Domain/AppError.h"
#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Editor/TextDocumentConversion.h"
#include "Features/Panels/LibraryModel.h"
#include "Features/Panels/LibraryView.h"
#include "Features/Panels/SearchView.h"
#include "Features/Panels/SettingsView.h"
#include "Persistence/NoteStore.h"
#include "Platform/DesktopOpener.h"
#include "Platform/DialogPlacement.h"
#include "Platform/FocusReturn.h"
#include "Core/Text/TextSearch.h"
#include "Widgets/FindIndicator.h"
#include "Widgets/PanelPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quorrin {

PanelCommands::PanelCommands(NoteStore& store, NoteRegistry& registry, PanelServices services, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_registry(registry)
    , m_services(std::move(services))
{
    // The default confirmation is a warning box in front of the notes; it returns true only when
    // the accept button was clicked, so closing the box any other way counts as a rejection.
    if (!m_services.confirm) {
        m_services.confirm = [](const QString& message, const QString& informative, const QString& accept,
                                const QString& reject) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorrin"), message);
            placeInFrontOfNotes(box, windowInUse());
            box.setInformativeText(informative);
            QPushButton* first = box.addButton(accept, QMessageBox::AcceptRole);
            box.addButton(reject, QMessageBox::RejectRole);
            box.exec();
            return box.clickedButton() == first;
        };
    }
    if (!m_services.openFolder)
        m_services.openFolder = [&store = m_store](const QString& path) {
            openWithDesktop(QUrl::fromLocalFile(path), [&store](const QString& message) {
                store.reportError(std::make_exception_ptr(AppError(message)));
            });
        };
    if (!m_services.showAbout)
        m_services.showAbout = [](const QString& title, const QString& text) {
            QMessageBox box(QMessageBox::Information, title, text);
            placeInFrontOfNotes(box, windowInUse());
            box.exec();
        };
}

PanelCommands::~PanelCommands() = default;

AuxiliaryController* PanelCommands::panel(const QString& title, QWidget* view, QSize size)
{
    auto window = std::make_unique<AuxiliaryWindow>();
    // In front of every note, floating or not, whenever it is worked in.
    placeInFrontOfNotes(*window, nullptr);
    window->setWindowTitle(titlePrefix + title);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(window.get());
    layout->addWidget(view);
    window->resize(size);
    // Without a primary screen the window keeps its default position. Otherwise the frame starts
    // centred on the available area and cascadedOrigin moves it away from the origins of the
    // visible panels, so two settings panels opened in a row do not land exactly on top of each
    // other.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        std::vector<QPointF> taken;
        // Only visible panels count as taken, so the spot of a hidden panel can be used again.
        for (const auto& open : m_panels) {
            if (open->window() && open->window()->isVisible())
                taken.push_back(open->window()->pos());
        }
        window->move(panelplacement::cascadedOrigin(frame, taken, screen->availableGeometry()).toPoint());
    }

    // Working in a panel lets notes that a presentation raised fall back to
    // their own level, so they no longer cover it.
    connect(window.get(), &AuxiliaryWindow::activated, this, [this] { m_registry.workspace().settleAll(); });
    // Closing it gives the keyboard back to the window it was opened from,
    // else to the most recently active note; to the note the user went on
    // in meanwhile, when there is one.
    if (QWidget* from = QApplication::activeWindow())
        FocusReturn::watch(*window, *from).backToTheNoteLastUsed();
    else
        FocusReturn::watch(*window);
    // The controller takes ownership of the window; m_panels owns the controller until its close.
    auto* controller = new AuxiliaryController(std::move(window));
    m_panels.emplace_back(controller);
    // The controller goes once the close it reports has been handled.
    controller->onClose = [self = QPointer<PanelCommands>(this), controller] {
        if (!self)
            return;
        auto found = std::find_if(self->m_panels.begin(), self->m_panels.end(),
                                  [&](const auto& entry) { return entry.get() == controller; });
        if (found == self->m_panels.end())
            return;
        found->release()->deleteLater();
        self->m_panels.erase(found);
    };

    // While the application's menu is open, the activation is recorded as pending so it is applied
    // once the menu closes.
    if (m_registry.trackingOwnMenu)
        m_registry.pendingMenuActivation = true;
    if (m_registry.activateApplication)
        m_registry.activateApplication(nullptr);
    controller->showWindow();
    if (m_registry.trackingOwnMenu) {
        // The menu takes the focus back when it closes: ask again after it.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(controller->window())] {
            if (!window || !window->isVisible())
                return;
            if (m_registry.activateApplication)
                m_registry.activateApplication(nullptr);
            window->raise();
            window->activateWindow();
        });
    }
    return controller;
}

// Raw pointers owned by m_panels; each one stays valid only until that panel's close has been
// handled.
std::vector<AuxiliaryController*> PanelCommands::panels() const
{
    std::vector<AuxiliaryController*> open;
    for (const auto& entry : m_panels)
        open.push_back(entry.get());
    return open;
}

// The settings view changes file persistence through setFilePersistence and shares the
// confirmation and folder-opening services given to the panels.
void PanelCommands::settings()
{
    SettingsView::Services services;
    services.setFilePersistence = [this](bool enabled) { setFilePersistence(enabled); };
    services.confirm = m_services.confirm;
    services.openFolder = m_services.openFolder;
    panel(QStringLiteral("设置"), new SettingsView(m_store, std::move(services)), QSize(530, 520));
}

void PanelCommands::archive()
{
    library(false);
}

void PanelCommands::trash()
{
    library(true);
}

// Archive and trash share one view; the flag selects which notes it lists and which title the
// panel gets.
void PanelCommands::library(bool trash)
{
    auto* model = new LibraryModel(m_store);
    auto* view = new LibraryView(*model, trash, [this](const QUuid& noteID, std::optional<QUuid> blockID) {
        openLibraryItem(noteID, blockID);
    });
    model->setParent(view); // the model lives as long as the view that shows it
    panel(trash ? LibraryView::trashTitle : LibraryView::archiveTitle, view, QSize(520, 400));
}

void PanelCommands::searchAll()
{
    auto* model = new LibraryModel(m_store);
    auto* view = new SearchView(*model, [this](const QUuid& noteID, std::optional<QUuid> blockID, bool inRemarks,
                                               const QString& query, bool caseSensitive) {
        openSearchHit(noteID, blockID, inRemarks, query, caseSensitive);
    });
    // Bringing a note forward from the search list opens it without a block, so the caret is not
    // moved.
    view->bringForward = [this](const QUuid& noteID) { m_registry.open(noteID, std::nullopt, true); };
    model->setParent(view);
    panel(SearchView::placeholder, view, QSize(560, 450));
    // The focus is set after panel() has shown and activated the window, so it lands in a visible
    // field.
    view->queryField()->setFocus();
}

void PanelCommands::about()
{
    m_services.showAbout(QStringLiteral("关于 Quorrin"),
                         QStringLiteral("Quorrin\n版本 %1\n\n离线 · 原生 · 轻量\nC++20 / Qt 6 / SQLite / Poppler")
                             .arg(version));
}

void PanelCommands::setFilePersistence(bool enabled)
{
    // A save that fails keeps the setting and is told by the store. The note
    // windows read the setting from the store when they store their links.
    m_store.setFilePersistence(enabled);
}

void PanelCommands::openLibraryItem(const QUuid& noteID, std::optional<QUuid> blockID)
{
    m_registry.open(noteID, blockID, true);
}

void PanelCommands::openSearchHit(const QUuid& noteID, std::optional<QUuid> blockID, bool inRemarks,
                                  const QString& query, bool caseSensitive)
{
    if (inRemarks && blockID) {
        if (std::optional<Note> note = m_store.note(noteID)) {
            auto block = std::find_if(note->blocks.begin(), note->blocks.end(),
                                      [&](const Block& candidate) { return candidate.id == *blockID; });
            if (block != note->blocks.end() && block->todo) {
                block->todo->notesExpanded = true;
                m_store.update(*note, true, true);
            }
        }
    }
    m_registry.open(noteID, blockID, true);
    // A hit on the note as a whole has no text to select.
    if (!blockID)
        return;
    RegisteredNoteWindow* window = m_registry.controller(noteID);
    BlockEditor* editor = window ? window->editor() : nullptr;
    // A note the registry gave no window, for example a deleted one, ends here without a
    // selection.
    if (!editor || !editor->document())
        return;
    editor->render(false); // unfolded remarks must be in the text before it is searched
    const std::vector<TextRun>& runs = editor->ranges();
    // The run is the block's body text or its remarks, whichever the hit was found in.
    auto run = std::find_if(runs.begin(), runs.end(), [&](const TextRun& candidate) {
        return candidate.blockID == *blockID && candidate.isRemarks == inRemarks;
    });
    if (run == runs.end())
        return;
    // Only the run's own text is searched, so the offsets found are relative to the run. For a run
    // starting at 120 and a match spanning 5 to 9, the selection below covers 125 to 129.
    const QString text = textdoc::plainText(*editor->document(), run->start, run->length);
    const std::optional<TextRange> found =
        findText(text, query, caseSensitive ? SearchCase::Sensitive : SearchCase::Insensitive);
    if (!found)
        return;
    BlockTextView* view = editor->textView();
    // Setting the anchor first and then moving with KeepAnchor selects the match instead of only
    // placing the caret.
    QTextCursor cursor(editor->document());
    cursor.setPosition(run->start + int(found->start));
    cursor.setPosition(run->start + int(found->end()), QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    FindIndicator::show(*view, cursor);
}

} // namespace quorrin

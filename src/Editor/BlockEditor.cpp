/*
 * Shows one note's blocks in a rich text view and turns every command on them into a change of the
 * stored note. Each change goes through change(): it refuses during an input method composition,
 * writes typing back with flush(), copies the stored note, applies the mutation, saves it and
 * pushes an undo command keeping the note from before. Undo and redo step the QUndoStack, and
 * restore() swaps a snapshot with the stored note. Block menu actions act on selectedBlock, which
 * menu() sets. Optional behaviour lives in std::function hooks that default to the own* methods
 * and are run through call(), which skips empty ones.
 */
#include "Editor/BlockEditor.h"

#include "Editor/BlockMenuPanel.h"

#include "Editor/BlockGutter.h"
#include "Editor/BlockCommands.h"
#include "Editor/BlockMenu.h"
#include "Editor/EditorDocument.h"
#include "Editor/BlockTextView.h"
#include "Editor/DisplayAppearance.h"
#include "Editor/DocumentMirror.h"
#include "Editor/EditorAnimations.h"
#include "Editor/EditorHistory.h"
#include "Editor/ScrollOverflowHint.h"
#include "Editor/TextDocumentConversion.h"
#include "Editor/NoteStoreBinding.h"
#include "Persistence/NoteStore.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include "Platform/DesktopOpener.h"
#include "Platform/DialogPlacement.h"
#include "Platform/ReducedMotion.h"
#include <QApplication>
#include "Widgets/OverlayScroller.h"
#include "Editor/LinkDetection.h"

#include <QFileInfo>
#include <QImageReader>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>

namespace quorrin {
namespace {

// Reported when a dropped file is no document, attachment or unreadable picture and no staging
// hook is set.
const QString unsupportedFileMessage = QStringLiteral("请将文件拖至文件暂存区。");

// Whether a file's extension names a picture format we read.
bool isImageName(const QString& extension)
{
    // An empty extension is refused before the format list is queried; importFiles passes the
    // extension already lower-cased.
    return !extension.isEmpty() && QImageReader::supportedImageFormats().contains(extension.toLatin1());
}

} // namespace

// Order matters: the text view must exist before the appearance and mirror, which take its
// document, and the hooks are assigned before the gutter is built and the first render runs.
BlockEditor::BlockEditor(std::shared_ptr<EditorStore> store, const QUuid& noteID, QWidget* parent, Clock clock)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_noteID(noteID)
    , m_clock(std::move(clock))
{
    m_history = new QUndoStack(this);
    // At most 100 steps are kept; older commands fall off the stack.
    m_history->setUndoLimit(100);
    m_textView = new BlockTextView(this);
    // The view calls back into the editor through this pointer; the destructor clears it.
    m_textView->editor = this;
    m_scrollHint = new ScrollOverflowHint(this);
    m_scroller = new OverlayScroller(m_textView);
    m_appearance = new DisplayAppearance(document());
    m_mirror = std::make_unique<DocumentMirror>(*document());
    applyFrameMargins();

    connect(document(), &QTextDocument::contentsChange, this, &BlockEditor::onContentsChange);
    connect(m_textView, &QTextEdit::textChanged, this, &BlockEditor::onTextChanged);
    connect(m_textView, &QTextEdit::cursorPositionChanged, this, &BlockEditor::onSelectionChanged);
    // The task shelves, the scroll hint and the format bar follow both scrolling and any change in
    // the document's height.
    const auto followScrolling = [this] {
        layoutTaskShelves();
        updateScrollHint();
        call(updateFormatBarPosition);
    };
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, followScrolling);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, followScrolling);

    m_markingWork.setSingleShot(true);
    connect(&m_markingWork, &QTimer::timeout, this, &BlockEditor::markLeftParagraphs);
    m_showingWork.setSingleShot(true);
    // Each timeout shows one more part of a long text; the flush waits for the last part.
    connect(&m_showingWork, &QTimer::timeout, this, [this] {
        showNextPart();
        // What was typed while the parts came is written back after the last.
        if (m_leftToShow.isEmpty() && m_editedSinceWriteBack)
            flush();
    });
    m_formatWork.setSingleShot(true);
    // When the pending work ends typing, the format bar is allowed again before it is presented.
    connect(&m_formatWork, &QTimer::timeout, this, [this] {
        if (m_formatWorkEndsTyping)
            m_formatSuppressed = false;
        call(presentFormatBar);
    });

    // Each hook defaults to its own* method and may be replaced by the owner; callers go through
    // call(), so an emptied hook does nothing.
    shelfHeight = [this](const QUuid& id, bool isTodo) { return ownShelfHeight(id, isTodo); };
    syncFileShelves = [this](bool reload) { ownSyncFileShelves(reload); };
    applyCompletion = [this] { ownApplyCompletion(); };
    scheduleFormatBar = [this] { ownScheduleFormatBar(); };
    presentFormatBar = [this] { ownPresentFormatBar(); };
    updateFormatBarPosition = [this] { ownUpdateFormatBarPosition(); };
    hideFormatBar = [this] { ownHideFormatBar(); };
    blockMenu = [this](const QUuid& id, QWidget* parent) { return menu(id, parent); };
    closeBlockMenu = [this] { ownCloseBlockMenu(); };
    // The platform preference is read anew at each call, not cached.
    prefersReducedMotion = [] { return ReducedMotion().isPreferred(); };
    m_animations = new EditorAnimations(*this);
    // Returns true only when the yes button was clicked; closing the box or choosing no gives
    // false.
    confirm = [this](const QString& message, const QString& informative, const QString& yes, const QString& no) {
        QMessageBox box(QMessageBox::Question, QString(), message, QMessageBox::NoButton, window());
        placeInFrontOfNotes(box, window());
        box.setInformativeText(informative);
        box.setWindowModality(Qt::ApplicationModal);
        QPushButton* confirming = box.addButton(yes, QMessageBox::AcceptRole);
        box.addButton(no, QMessageBox::RejectRole);
        box.setDefaultButton(confirming);
        box.exec();
        return box.clickedButton() == confirming;
    };
    // A stored attachment is opened only when it is an image or a PDF;
    // anything else is shown in the file manager, never run. What the
    // desktop could not open is told, however late its answer comes.
    const auto reportFailure = [self = QPointer<BlockEditor>(this)](const QString& message) {
        if (self)
            self->m_store->report(AppError(message));
    };
    openFile = [reportFailure](const QString& path) { openOrReveal(path, reportFailure); };
    // Only URLs that links::isOpenable accepts reach the desktop; others are ignored silently.
    openLink = [reportFailure](const QUrl& url) {
        if (links::isOpenable(url))
            openWithDesktop(url, reportFailure);
    };
    gutter = new BlockGutter(*this);
    render(false);
}

BlockEditor::BlockEditor(NoteStore& store, const QUuid& noteID, QWidget* parent)
    : BlockEditor(std::make_shared<NoteStoreBinding>(store), noteID, parent)
{
}

// Animations are stopped and the block menu panel deleted first, while the members they use still
// exist.
BlockEditor::~BlockEditor()
{
    m_animations->stop();
    // m_blockMenuPanel may be null here; deleting null does nothing.
    delete m_blockMenuPanel;
    // The gutter watches the text view's events, which go on while the view
    // is destroyed with the widget tree, when it is a view no longer.
    qDeleteAll(findChildren<BlockGutter*>(Qt::FindDirectChildrenOnly));
    // The text view goes with the widget tree; nothing it emits may reach us.
    disconnect(document(), nullptr, this, nullptr);
    disconnect(m_textView, nullptr, this, nullptr);
    // Nor may it call back: closing the window moves the focus out of the
    // text while the editor's members are already gone.
    m_textView->editor = nullptr;
    m_formatWork.stop();
}

QTextDocument* BlockEditor::document() const
{
    return m_textView->document();
}

// Lets optional hooks stay unset without every caller checking them.
void BlockEditor::call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

std::optional<Note> BlockEditor::currentNote() const
{
    const Note* note = shownNote();
    return note ? std::optional<Note>(*note) : std::nullopt;
}

// A drag preview takes precedence over the stored note; the pointer stays valid only while
// dragPreviewNote is not reassigned.
const Note* BlockEditor::shownNote() const
{
    if (dragPreviewNote)
        return &*dragPreviewNote;
    return m_store->findNote(m_noteID);
}

bool BlockEditor::hasMarkedText() const
{
    // Marked text is the input method's pending preedit in the caret's block.
    const QTextLayout* layout = m_textView->textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void BlockEditor::save(Note note, bool immediate, bool notify)
{
    m_store->update(std::move(note), immediate, notify);
}

void BlockEditor::recordHistory(const Note& note)
{
    m_historicalBlocks.record(note.blocks);
}

// The document margin is zeroed so the root frame alone sets the padding: 20 left and right, 12
// top and bottom.
void BlockEditor::applyFrameMargins()
{
    document()->setDocumentMargin(0);
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(20);
    frame.setRightMargin(20);
    frame.setTopMargin(12);
    frame.setBottomMargin(12);
    document()->rootFrame()->setFrameFormat(frame);
}

// ---------------------------------------------------------------- changes

ChangeResult BlockEditor::change(const QString& actionName, const Mutation& mutation)
{
    // During a composition the change is refused with a beep so it does not collide with
    // uncommitted text.
    if (hasMarkedText()) {
        QApplication::beep();
        return ChangeResult::Refused;
    }
    // Typing is written back first, so the note copied below, and the one the undo step restores,
    // includes it.
    flush();
    // A drag preview only shows where a block would land: a change made
    // meanwhile applies to the stored note, never to the placeholder line.
    const std::optional<Note> old = storedNote();
    if (!old)
        return ChangeResult::Refused;
    Note changed = *old;
    mutation(changed);
    changed.completeRepeatingTransitions(*old, m_clock(), Calendar::current());
    // A mutation that changes nothing leaves no history entry and skips saving and rendering.
    if (changed == *old)
        return ChangeResult::Unchanged;
    // A change the store could not save yet stays, as typing does: the store
    // has told the user it is kept and writes it once it can, so what is
    // shown and what is stored agree then.
    save(changed, true, true);
    // The command keeps the note as it was before this change.
    m_history->push(new NoteChangeCommand(this, *old, actionName));
    render(true);
    call(onTitleChange);
    return ChangeResult::Applied;
}

bool BlockEditor::undo()
{
    return stepHistory(&QUndoStack::undo);
}

bool BlockEditor::redo()
{
    return stepHistory(&QUndoStack::redo);
}

bool BlockEditor::stepHistory(void (QUndoStack::*step)())
{
    if (hasMarkedText()) {
        QApplication::beep();
        return false;
    }
    // Without showing the whole text a step could target a block not yet shown.
    showWholeText(); // a step may reach anywhere in the text
    (m_history->*step)();
    return true;
}

// Swaps roles: the stored note becomes the snapshot so the opposite step can return to it.
bool BlockEditor::restore(Note& snapshot)
{
    // A pending composition is dropped before the text is replaced beneath it.
    m_textView->unmarkText();
    call(finishTaskReveal);
    const std::optional<Note> current = storedNote();
    if (!current)
        return false;
    // Window placement, layer, visibility and file links are never undone.
    Note restored = snapshot;
    restored.alwaysOnTop = current->alwaysOnTop;
    restored.isHidden = current->isHidden;
    restored.frame = current->frame;
    restored.docking = current->docking;
    restored.fileLinks = current->fileLinks;
    // Like any change, a step the store cannot save yet is kept and saved
    // once it can.
    save(restored, true, true);
    snapshot = *current;
    render(true);
    call(onTitleChange);
    return true;
}

// Replaces text only if `expected` is still found at `position` in the mirror; returns what was
// replaced, or nothing when composing, rendering, given a negative position, or when the text no
// longer matches.
std::optional<AttributedString> BlockEditor::replaceText(int position, const QString& expected,
                                                         const AttributedString& replacement, bool keepSelection,
                                                         int caretBeforeEnd)
{
    // Committing a composition here would record it as typing in the middle
    // of the replacement, which then overwrites it.
    if (hasMarkedText()) {
        QApplication::beep();
        return std::nullopt;
    }
    if (m_rendering || position < 0)
        return std::nullopt;
    const QTextCursor before = m_textView->textCursor();
    QTextDocument& doc = *document();
    const std::optional<editortext::TextSpan> span
        = editortext::storedSpan(m_mirror->text().string(), position, expected);
    // The span comes from the mirror, so it is checked against the real document length before
    // use.
    if (!span || span->end > editordoc::textLength(doc))
        return std::nullopt;
    AttributedString replaced = textdoc::read(doc, span->start, span->end - span->start);
    // The flag is raised only around the insert, marking this edit as one the editor made itself.
    m_applyingHistory = true;
    QTextCursor cursor(&doc);
    cursor.setPosition(span->start);
    cursor.setPosition(span->end, QTextCursor::KeepAnchor);
    // One change for the text to report: a write-back between its parts
    // would mark the lines being put back with the ids of their neighbours.
    cursor.beginEditBlock();
    textdoc::insert(cursor, replacement);
    cursor.endEditBlock();
    m_applyingHistory = false;
    if (keepSelection) {
        const int length = editordoc::textLength(doc);
        QTextCursor kept(&doc);
        // The old selection is clamped to the new length: with the document shrunk from 50 to 40
        // characters, an anchor at 45 lands at 40.
        kept.setPosition(std::min(before.anchor(), length));
        kept.setPosition(std::min(before.position(), length), QTextCursor::KeepAnchor);
        m_textView->setTextCursor(kept);
    } else {
        // The caret goes caretBeforeEnd characters before the end of the insert, never before the
        // span: insert ending at 30, span from 20, caretBeforeEnd 5 gives 25, caretBeforeEnd 15
        // gives 20.
        cursor.setPosition(std::max(cursor.position() - caretBeforeEnd, span->start));
        m_textView->setTextCursor(cursor);
    }
    return replaced;
}

// ---------------------------------------------------------------- block commands

std::optional<Block> BlockEditor::findBlock(const QUuid& id) const
{
    // Searches the shown note, so during a drag preview the preview's blocks are found; a copy is
    // returned.
    const Note* note = shownNote();
    if (!note)
        return std::nullopt;
    const auto found = std::find_if(note->blocks.begin(), note->blocks.end(), [&](const Block& b) { return b.id == id; });
    return found == note->blocks.end() ? std::nullopt : std::optional<Block>(*found);
}

ChangeResult BlockEditor::convert(const QUuid& blockID, BlockKind kind)
{
    call(finishTaskReveal);
    if (kind == BlockKind::Todo && startTaskReveal) {
        const std::optional<Block> block = findBlock(blockID);
        const bool alreadyTodo = block && block->kind == BlockKind::Todo;
        if (!alreadyTodo && m_store->preferences().animations && !(prefersReducedMotion && prefersReducedMotion()))
            revealProgress[blockID] = 0; // the todo starts without indent and grows into it
    }
    // A font size of zero or less falls back to 14.
    const double bodySize = m_store->preferences().fontSize > 0 ? m_store->preferences().fontSize : 14;
    const ChangeResult result = change(blockcommands::actionName::convert, [&](Note& note) {
        blockcommands::convert(note, blockID, kind, bodySize, m_clock);
    });
    // The prepared reveal starts only if the change applied; otherwise its entry is removed so no
    // block stays without indent.
    if (revealProgress.count(blockID)) {
        if (result == ChangeResult::Applied && startTaskReveal)
            startTaskReveal(blockID);
        else
            revealProgress.erase(blockID);
    }
    return result;
}

ChangeResult BlockEditor::insert(const QUuid& nearBlockID, bool above)
{
    // The block's id is made before the change so focus can find it afterwards.
    const Block added = blockcommands::emptyParagraph(m_clock());
    const ChangeResult result = change(blockcommands::actionName::insert, [&](Note& note) {
        blockcommands::insertNear(note, nearBlockID, above, added);
    });
    if (result == ChangeResult::Applied)
        focus(added.id, false);
    return result;
}

std::optional<QUuid> BlockEditor::addTodo()
{
    if (hasMarkedText()) {
        QApplication::beep();
        return std::nullopt;
    }
    const std::optional<QUuid> current = currentBlock();
    if (current) {
        const std::optional<Block> block = findBlock(*current);
        // An empty line at the caret is converted in place instead of adding a new block.
        if (block && blockcommands::isEmptyParagraph(*block)) {
            // An empty line at the caret becomes the todo.
            convert(*current, BlockKind::Todo);
            focus(*current, false);
            return current;
        }
    }
    std::optional<QUuid> added;
    // `added` is set inside the mutation, so it stays empty when change refuses before running it.
    change(blockcommands::actionName::addTodo,
           [&](Note& note) { added = blockcommands::addTodo(note, current, m_clock()); });
    if (added)
        focus(*added, false);
    return added;
}

ChangeResult BlockEditor::acknowledgeAlarm(const QUuid& blockID)
{
    // Only an alarm the alarm center currently lists for this note and block can be acknowledged.
    if (!alarmCenter)
        return ChangeResult::Refused;
    const auto alarms = alarmCenter();
    if (std::find(alarms.begin(), alarms.end(), std::pair{m_noteID, blockID}) == alarms.end())
        return ChangeResult::Refused;
    const std::optional<Block> block = findBlock(blockID);
    if (!block || !block->todo || !block->todo->reminder)
        return ChangeResult::Refused;
    const std::optional<TodoReminder> replacement
        = blockcommands::afterRinging(*block->todo->reminder, m_clock(), Calendar::current());
    const ChangeResult result = change(blockcommands::actionName::endReminder, [&](Note& note) {
        blockcommands::setReminder(note, blockID, replacement);
    });
    // Unchanged still acknowledges: the alarm stops even when the reminder after ringing equals
    // the current one.
    if (result == ChangeResult::Applied || result == ChangeResult::Unchanged) {
        if (acknowledgeInAlarmCenter)
            acknowledgeInAlarmCenter(m_noteID, blockID);
        if (gutter)
            gutter->update();
    }
    return result;
}

QMenu* BlockEditor::menu(const QUuid& blockID, QWidget* parent)
{
    // Records the block so the menu's actions know which one they act on.
    selectedBlock = blockID;
    return blockmenu::build(*this, findBlock(blockID), parent);
}

BlockMenuPanel* BlockEditor::openBlockMenu(const QUuid& blockID, const QRectF& rect, QWidget& view, bool takeFocus)
{
    // Both the hook and the own method run, so a replaced hook still leaves no panel of this
    // editor open.
    call(closeBlockMenu);
    ownCloseBlockMenu();
    auto* panel = new BlockMenuPanel(*this, blockID);
    m_blockMenuPanel = panel;
    // The panel goes once it is dismissed, after the event that closed it.
    const QPointer<BlockEditor> self(this);
    // Clears the member only if it still names this panel, so a newer panel is not forgotten.
    panel->onDismiss = [self, panel] {
        if (self && self->m_blockMenuPanel == panel)
            self->m_blockMenuPanel = nullptr;
        panel->deleteLater();
    };
    panel->show(rect, view, takeFocus);
    return panel;
}

BlockMenuPanel* BlockEditor::openBlockMenuAtCaret()
{
    const std::optional<QUuid> id = currentBlock();
    if (!id || !findBlock(*id))
        return nullptr;
    const QRect caret = m_textView->cursorRect();
    return openBlockMenu(*id, QRectF(caret), *m_textView->viewport(), true);
}

// The member is cleared before dismissing, so the panel's onDismiss finds it is no longer current.
void BlockEditor::ownCloseBlockMenu()
{
    if (BlockMenuPanel* panel = m_blockMenuPanel) {
        m_blockMenuPanel = nullptr;
        panel->dismiss();
    }
}

void BlockEditor::editReminder()
{
    if (!selectedBlock)
        return;
    flush(); // the reminder editor reads the block as typed
    if (onReminder)
        onReminder(*selectedBlock);
}

void BlockEditor::menuConvert(const QVariant& kindRawValue)
{
    // Anything but a string holding a known raw kind is ignored.
    if (!selectedBlock || kindRawValue.typeId() != QMetaType::QString)
        return;
    if (const auto kind = blockKind::fromRawValue(kindRawValue.toString()))
        convert(*selectedBlock, *kind);
}

void BlockEditor::menuInsert(const QVariant& above)
{
    // Inserts above only for a variant holding boolean true; anything else inserts below.
    if (selectedBlock)
        insert(*selectedBlock, above.typeId() == QMetaType::Bool && above.toBool());
}

void BlockEditor::duplicateBlock()
{
    if (!selectedBlock)
        return;
    change(blockcommands::actionName::duplicate,
           [&](Note& note) { blockcommands::duplicate(note, *selectedBlock, m_clock()); });
}

void BlockEditor::deleteBlock()
{
    if (!selectedBlock)
        return;
    change(blockcommands::actionName::remove,
           [&](Note& note) { blockcommands::remove(note, *selectedBlock, m_clock()); });
}

ChangeResult BlockEditor::moveSelected(int offset)
{
    if (!selectedBlock)
        return ChangeResult::Refused;
    return change(blockcommands::actionName::move,
                  [&](Note& note) { blockcommands::move(note, *selectedBlock, offset); });
}

void BlockEditor::moveBlockUp()
{
    moveSelected(-1);
}

void BlockEditor::moveBlockDown()
{
    moveSelected(+1);
}

void BlockEditor::stopRepeating()
{
    if (!selectedBlock)
        return;
    const QUuid id = *selectedBlock;
    // Without a confirm hook, or without agreement, nothing is archived.
    if (!confirm || !confirm(QStringLiteral("归档当前待办并停止重复？"), QStringLiteral("归档保留内容，不会生成下一实例。"),
                             QStringLiteral("归档并停止"), QStringLiteral("取消")))
        return;
    change(blockcommands::actionName::stopRepeating,
           [&](Note& note) { blockcommands::archiveAndStopRepeating(note, id, m_clock()); });
}

void BlockEditor::openAttachment()
{
    const std::optional<Block> block = selectedBlock ? findBlock(*selectedBlock) : std::nullopt;
    if (block && block->attachment && openFile)
        openFile(m_store->attachmentPath(*block->attachment));
}

void BlockEditor::previewAttachment()
{
    const std::optional<Block> block = selectedBlock ? findBlock(*selectedBlock) : std::nullopt;
    if (block && block->attachment && showAttachmentPanel)
        showAttachmentPanel(*block->attachment);
}

void BlockEditor::focus(const QUuid& blockID, bool remarks)
{
    // Matches the block's remarks run or its main run, as `remarks` asks.
    const auto runOf = [&] {
        return std::find_if(m_ranges.begin(), m_ranges.end(), [&](const TextRun& run) {
            return run.blockID == blockID && run.isRemarks == remarks;
        });
    };
    auto entry = runOf();
    // When showing in parts, the whole text is shown and the run looked up again.
    if (entry == m_ranges.end() && isShowingInParts()) {
        showWholeText(); // a block further down than shown so far
        entry = runOf();
    }
    if (entry == m_ranges.end())
        return;
    QTextCursor cursor(document());
    // Moving first to the end, then to the start, scrolls the whole run into view and leaves the
    // caret at its start.
    cursor.setPosition(std::min(entry->end(), editordoc::textLength(*document())));
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
    cursor.setPosition(entry->start);
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
    if (window())
        m_textView->setFocus(Qt::OtherFocusReason);
    call(scheduleFormatBar);
}

// When the caret sits in a block's line directly followed by that block's remarks, and only zero
// width spaces lie between caret and line break, returns the end of the remarks as the place for a
// new line.
std::optional<int> BlockEditor::newLineBelowRemarks() const
{
    const QTextCursor caret = m_textView->textCursor();
    if (caret.hasSelection())
        return std::nullopt;
    const QString& text = m_mirror->text().string();
    for (std::size_t i = 0; i + 1 < m_ranges.size(); ++i) {
        const TextRun& line = m_ranges[i];
        const TextRun& remarks = m_ranges[i + 1];
        if (line.isRemarks || !line.contains(caret.position()) || !remarks.isRemarks
            || remarks.blockID != line.blockID || line.end() > text.size())
            continue;
        // Only placeholders between the caret and the line break.
        const QStringView rest = QStringView(text).sliced(caret.position(), line.end() - 1 - caret.position());
        if (rest.count(editortext::zeroWidthSpace) == rest.size())
            return remarks.end();
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QUuid> BlockEditor::currentBlock() const
{
    // The run at the caret wins; without one, the last displayed block stands in.
    const int position = m_textView->textCursor().position();
    if (const auto id = editortext::runAt(m_ranges, position, editordoc::textLength(*document())))
        return id;
    const Note* note = shownNote();
    if (!note)
        return std::nullopt;
    const std::vector<Block> shown = note->displayBlocks();
    if (shown.empty())
        return std::nullopt;
    return shown.back().id;
}

// Each path takes the first branch that fits: documents go to importDocument, PDFs and readable
// images become attachment blocks, an image that readFailure reports unreadable is an error,
// anything else is staged; any error stops the loop, and the blocks collected so far are then not
// inserted.
bool BlockEditor::importFiles(const QStringList& paths)
{
    std::vector<Block> collected;
    try {
        for (const QString& path : paths) {
            const QString extension = QFileInfo(path).suffix().toLower();
            // Without an importDocument hook a document falls through to staging.
            const bool document = extension == QLatin1String("txt") || extension == QLatin1String("rtf")
                || extension == QLatin1String("rtfd");
            if (document && importDocument) {
                importDocument(path);
            } else if (!document && (extension == QLatin1String("pdf") || QImageReader(path).canRead())) {
                const Attachment attachment = m_store->importAttachment(path);
                Block block = blockcommands::emptyParagraph(m_clock());
                // A PDF attachment becomes a PDF block; any other content type becomes an image
                // block.
                block.kind = attachment.contentType == QLatin1String("pdf") ? BlockKind::Pdf : BlockKind::Image;
                block.attachment = attachment;
                collected.push_back(std::move(block));
            } else if (const std::optional<QString> failure =
                           isImageName(extension) && readFailure ? readFailure(path) : std::nullopt) {
                // A picture we may not read would only become a shelf entry
                // that cannot be opened either, likely in a hidden note.
                throw AppError(QStringLiteral("无法读取文件“%1”：%2").arg(QFileInfo(path).fileName(), *failure));
            } else if (stageFiles) {
                // A staging failure ends the import without inserting the blocks collected so far.
                if (!stageFiles(QStringList{path}))
                    return false;
            } else {
                throw AppError(unsupportedFileMessage);
            }
        }
    } catch (const AppError& error) {
        m_store->report(error);
        return false;
    } catch (const std::exception&) {
        // Nothing may leave an event handler: a failure of any kind is told.
        m_store->report(AppError(describeError(std::current_exception())));
        return false;
    }
    const std::optional<QUuid> anchor = currentBlock();
    // All collected blocks go in as one change, hence one undo step; with nothing collected the
    // change is Unchanged.
    change(QStringLiteral("插入附件"), [&](Note& note) {
        auto at = anchor ? std::find_if(note.blocks.begin(), note.blocks.end(),
                                        [&](const Block& b) { return b.id == *anchor; })
                         : note.blocks.end();
        // Blocks go after the anchor block; without an anchor, or when it is not found, at the
        // end.
        if (at != note.blocks.end())
            ++at;
        note.blocks.insert(at, collected.begin(), collected.end());
    });
    return true;
}

void BlockEditor::refreshAlarmVisuals()
{
    // Ringing when any alarm the alarm center lists belongs to this note.
    bool ringing = false;
    if (alarmCenter) {
        for (const auto& [note, block] : alarmCenter())
            ringing = ringing || note == m_noteID;
    }
    if (ringing) {
        call(startAlarmPulse);
    } else {
        call(stopAlarmPulse);
        // The pulse is reset to 1 when no alarm rings.
        m_alarmPulse = 1;
    }
    if (gutter)
        gutter->update();
}

} // namespace quorrin

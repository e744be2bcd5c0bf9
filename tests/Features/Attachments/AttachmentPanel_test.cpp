/*
 * Drives AttachmentPanel against a real NoteStore in a temporary directory. The fixture writes
 * attachment files into the store's Attachments folder, creates notes that show them, and builds
 * panels whose note-text, beep and open-file services are recorders. Tests annotate an image with
 * strokes and a PDF with highlights and text notes, then save. They check that a new file appears
 * beside the untouched original and that the blocks of live and deleted notes point at it, also
 * after the store is reopened. Other tests cover a failed commit, selection across and past pages
 * with autoscroll, unreadable files, and opening only the stored file itself.
 */
#include "Features/Attachments/AttachmentPanel.h"

#include "Domain/AppError.h"
#include "Features/Attachments/AttachmentFixtures.h"
#include "Features/Attachments/DrawingImageView.h"
#include "Features/Attachments/PdfAnnotationDocument.h"
#include "Features/Attachments/PdfPageView.h"
#include "Persistence/StoreFixtures.h"
#include "Core/Storage/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace quorrin {
namespace {

using testing::readBytes;
using testing::StoreDirectory;
using testing::writeBytes;

// Turns a reported error into text: an AppError gives its message, and any other std::exception
// gives what() decoded as UTF-8.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError& appError) {
        return appError.message;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    }
}

// Each test gets a fresh store directory and store. The store's error handler appends to errors,
// which tests expect to be empty or to hold an exact message.
class AttachmentPanelTest : public ::testing::Test {
protected:
    AttachmentPanelTest()
    {
        store->setOnError([this](std::exception_ptr error) { errors << describe(error); });
        // storeFile writes straight into this folder, so it is created before any test runs.
        QDir().mkpath(attachmentsDirectory());
    }

    QString attachmentsDirectory() const { return data.path() + QStringLiteral("/Attachments"); }

    // Stores the bytes as an attachment file and returns its record.
    Attachment storeFile(const QByteArray& bytes, const QString& contentType, const QString& name = {})
    {
        Attachment attachment;
        // Without a name, the file is named by a fresh upper-case UUID plus the content type as
        // extension, so two stores of the same bytes do not share a file. A given name is used as
        // is.
        attachment.relativePath = name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                                       + u'.' + contentType
                                                 : name;
        attachment.originalFilename = QStringLiteral("原图.") + contentType;
        attachment.contentType = contentType;
        // The checksum is the hex SHA-256 of the bytes written, the same form the save test
        // recomputes from the copy.
        attachment.checksum =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        writeBytes(attachmentsDirectory() + u'/' + attachment.relativePath, bytes);
        return attachment;
    }

    // A live note with the attachment twice, a deleted one with it once and
    // a note without it.
    void addNotesShowing(const Attachment& attachment)
    {
        const auto blockOf = [&] {
            Block block;
            // The content type is compared exactly, so only lower-case "pdf" makes a PDF block.
            block.kind = attachment.contentType == QLatin1String("pdf") ? BlockKind::Pdf : BlockKind::Image;
            block.attachment = attachment;
            return block;
        };
        Note live = store->create();
        // A block with no attachment sits between the two copies, and attachmentsIn skips it.
        live.blocks = {blockOf(), Block(), blockOf()};
        store->update(live, true, false);
        Note deleted = store->create();
        deleted.blocks = {blockOf()};
        store->update(deleted, true, false);
        // The deleted note keeps its block, so the tests can check that saving repoints deleted
        // notes too.
        ASSERT_TRUE(store->deleteNote(deleted.id));
        Note other = store->create();
        // The third note holds only text, giving the store one note that does not show the
        // attachment.
        other.blocks.front().text = RichText(QStringLiteral("x"), TextFont::system(14));
        store->update(other, true, false);
        liveID = live.id;
        deletedID = deleted.id;
        otherID = other.id;
    }

    std::vector<Attachment> attachmentsIn(const QUuid& noteID) const
    {
        std::vector<Attachment> found;
        // The note is dereferenced, so the ID must name a stored note; deleted ones are found here
        // too.
        const Note note = *store->note(noteID);
        for (const Block& block : note.blocks) {
            if (block.attachment)
                found.push_back(*block.attachment);
        }
        return found;
    }

    std::unique_ptr<AttachmentPanel> panelFor(const Attachment& attachment)
    {
        AttachmentPanelServices services;
        // Each service reports into the fixture. askNoteText returns whatever noteText holds at
        // the time, beep counts, and openExternally records the path rather than opening anything.
        services.askNoteText = [this](QWidget*) { return noteText; };
        services.beep = [this] { ++beeps; };
        services.openExternally = [this](const QString& path, const OpenFailure&) { opened << path; };
        auto panel = std::make_unique<AttachmentPanel>(attachment, *store, std::move(services));
        // The test owns it; closing must not delete it underneath.
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->show();
        return panel;
    }

    // A panel showing a stored PDF of `pages` pages, two lines each, in a
    // view 600 wide and 500 high.
    std::unique_ptr<AttachmentPanel> pdfPanel(int pages)
    {
        const Attachment attachment = storeFile(testing::twoLinePdf(pages), QStringLiteral("pdf"));
        addNotesShowing(attachment);
        std::unique_ptr<AttachmentPanel> panel = panelFor(attachment);
        // pdfView and pdfDocument are null for files that cannot be shown, so the resize is
        // guarded; the fixed size gives the drag tests stable page positions.
        if (panel->pdfView() && panel->pdfDocument())
            panel->pdfView()->resize(600, 500);
        return panel;
    }

    StoreDirectory data;
    std::unique_ptr<NoteStore> store = data.open();
    QStringList errors;
    std::optional<QString> noteText;
    int beeps = 0;
    QStringList opened;
    QUuid liveID;
    QUuid deletedID;
    QUuid otherID;
};

TEST_F(AttachmentPanelTest, DrawsStrokesUndoesOneAndSavesTheImageAsShownRepointingEveryBlock)
{
    const QByteArray original = testing::pngOf(testing::filled({200, 100}, Qt::white));
    const Attachment attachment = storeFile(original, QStringLiteral("png"));
    addNotesShowing(attachment);
    std::unique_ptr<AttachmentPanel> panel = panelFor(attachment);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("预览与标注 — 原图.png"));
    EXPECT_EQ(panel->buttonTitles(), (QStringList{QStringLiteral("撤销上一笔"), QStringLiteral("保存标注副本"),
                                                  QStringLiteral("用系统默认应用打开")}));
    DrawingImageView* canvas = panel->canvas();
    ASSERT_TRUE(canvas);
    canvas->resize(400, 400);
    // In a 400 by 400 canvas, the 2:1 image is scaled to 400 by 200 and centred vertically,
    // starting at y 100.
    const QRect image = canvas->imageRect().toRect();
    EXPECT_EQ(image, QRect(0, 100, 400, 200));

    // The drag from (50,150) to (150,250) lies on the image. The press at (10,10) lies above it
    // and still counts as a second stroke.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(50, 150));
    QTest::mouseMove(canvas, QPoint(150, 250));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(150, 250));
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(10, 10)); // above the image
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(canvas->strokes().strokes().size(), 2u);
    panel->undoStroke();
    ASSERT_EQ(canvas->strokes().strokes().size(), 1u);
    // Strokes are stored as image fractions. (50,150) minus the image origin (0,100) is (50,50),
    // and dividing by 400 by 200 gives (0.125, 0.25).
    EXPECT_EQ(canvas->strokes().strokes()[0].front(), QPointF(0.125, 0.25));

    // A successful save closes the panel.
    panel->save();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(panel->isVisible());

    const std::vector<Attachment> live = attachmentsIn(liveID);
    ASSERT_EQ(live.size(), 2u);
    const Attachment saved = live[0];
    // Both blocks of the live note and the deleted note's block carry the same new record. It
    // keeps the ID, original filename and type, but has a new path.
    EXPECT_EQ(live[1], saved);
    EXPECT_EQ(attachmentsIn(deletedID), std::vector<Attachment>{saved});
    EXPECT_EQ(saved.id, attachment.id);
    EXPECT_EQ(saved.originalFilename, attachment.originalFilename);
    EXPECT_EQ(saved.contentType, QStringLiteral("png"));
    EXPECT_NE(saved.relativePath, attachment.relativePath);
    EXPECT_TRUE(saved.relativePath.endsWith(QLatin1String(".png")));

    const QByteArray written = readBytes(attachmentsDirectory() + u'/' + saved.relativePath);
    EXPECT_EQ(saved.checksum,
              QString::fromLatin1(QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex()));
    const QImage shown = QImage::fromData(written);
    // The copy is written at the shown size of 400 by 200, not the original 200 by 100, so the
    // stroke start (50,150) on the canvas lands on pixel (50,50).
    EXPECT_EQ(shown.size(), QSize(400, 200));
    EXPECT_EQ(QColor(shown.pixel(50, 50)), QColor(255, 59, 48)); // on the stroke
    EXPECT_EQ(QColor(shown.pixel(300, 20)), QColor(Qt::white));
    // The original stays as it was, and the saved notes say the same after reopening.
    EXPECT_EQ(readBytes(attachmentsDirectory() + u'/' + attachment.relativePath), original);
    // Reopening the store shows the repointed blocks were committed, not just held in memory.
    store.reset();
    store = data.open();
    EXPECT_EQ(attachmentsIn(deletedID), std::vector<Attachment>{saved});
}

// An annotated copy whose save fails is kept like any command: the new file
// stays, every block points at it, the failure is told as changes that wait,
// and a later save writes the blocks.
TEST_F(AttachmentPanelTest, AFailedStoreSaveKeepsTheAnnotatedCopyAndSavesItLater)
{
    const Attachment attachment = storeFile(testing::pngOf(testing::filled({20, 20}, Qt::white)), "png");
    addNotesShowing(attachment);
    std::unique_ptr<AttachmentPanel> panel = panelFor(attachment);
    // The files present before the save, used to count the one copy the save adds.
    const QStringList before = QDir(attachmentsDirectory()).entryList(QDir::Files);

    // An open read transaction elsewhere keeps the commit from happening.
    SqliteDatabase reader(data.storePath(), SqliteDatabase::Mode::ReadOnly);
    // A deferred BEGIN takes no lock until something is read, so the statement is stepped once to
    // hold the read open.
    reader.execute(QStringLiteral("BEGIN"));
    std::optional<SqliteStatement> reading = reader.prepare(QStringLiteral("SELECT count(*) FROM NoteRecord"));
    ASSERT_TRUE(reading->step());
    panel->save();

    // Exactly one error is reported, and the store's last error is the unsaved-changes kind, while
    // the panel still closes.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(QDir(attachmentsDirectory()).entryList(QDir::Files).size(), before.size() + 1);
    ASSERT_EQ(attachmentsIn(deletedID).size(), 1u);
    const Attachment copy = attachmentsIn(deletedID).front();
    EXPECT_NE(copy.relativePath, attachment.relativePath);
    // The notes already point at the copy although the commit failed.
    EXPECT_EQ(attachmentsIn(liveID), (std::vector<Attachment>{copy, copy}));
    // Finishing the statement and committing releases the reader's hold, so the next save can
    // write.
    reading.reset();
    reader.execute(QStringLiteral("COMMIT"));
    store->save();
    store.reset();
    store = data.open();
    EXPECT_EQ(attachmentsIn(deletedID), std::vector<Attachment>{copy});
}

TEST_F(AttachmentPanelTest, HighlightsTheSelectionAddsANoteAndSavesTheAnnotatedPdf)
{
    const QByteArray original = testing::twoLinePdf();
    const Attachment attachment = storeFile(original, QStringLiteral("pdf"));
    addNotesShowing(attachment);
    std::unique_ptr<AttachmentPanel> panel = panelFor(attachment);
    EXPECT_EQ(panel->buttonTitles(),
              (QStringList{QStringLiteral("高亮选中文字"), QStringLiteral("添加文字批注"), QStringLiteral("保存标注副本"),
                           QStringLiteral("用系统默认应用打开")}));
    PdfPageView* view = panel->pdfView();
    ASSERT_TRUE(view && panel->pdfDocument());

    // With nothing selected, highlight beeps instead of acting.
    panel->highlight(); // nothing selected yet
    EXPECT_EQ(beeps, 1);

    // Dragging from the first word to the last one of the second line.
    view->resize(600, 500);
    QWidget* surface = view->widget();
    const auto& words = panel->pdfDocument()->words(0);
    // Maps a word box in page coordinates to a widget point: the page origin plus the box centre
    // times the view's scale.
    const auto shown = [&](const QRectF& box) {
        return (view->pageRect(0).topLeft() + box.center() * view->scale()).toPoint();
    };
    QTest::mousePress(surface, Qt::LeftButton, {}, shown(words[0].box));
    QTest::mouseMove(surface, shown(words[5].box));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, shown(words[5].box));
    // The selection runs, as page and word positions, from (0,0) to (0,5) and covers both lines.
    ASSERT_EQ(view->currentSelection(), (PdfPageView::Selection{{0, 0}, {0, 5}}));
    panel->highlight();
    // The beep count stays at 1, so this highlight was accepted.
    EXPECT_EQ(beeps, 1);

    noteText = QString(); // an empty note adds nothing
    panel->addText();
    noteText = QStringLiteral("看这里");
    // A non-empty text adds one text note.
    panel->addText();

    panel->save();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const Attachment saved = attachmentsIn(deletedID).at(0);
    EXPECT_EQ(saved.contentType, QStringLiteral("pdf"));
    EXPECT_EQ(attachmentsIn(liveID), (std::vector<Attachment>{saved, saved}));
    std::unique_ptr<Poppler::Document> copy =
        Poppler::Document::loadFromData(readBytes(attachmentsDirectory() + u'/' + saved.relativePath));
    ASSERT_TRUE(copy);
    std::vector<Poppler::Annotation::SubType> kinds;
    for (const auto& annotation : copy->page(0)->annotations())
        kinds.push_back(annotation->subType());
    // The copy holds two highlights for the selection over two lines, then the text note.
    EXPECT_EQ(kinds, (std::vector<Poppler::Annotation::SubType>{Poppler::Annotation::AHighlight,
                                                                 Poppler::Annotation::AHighlight,
                                                                 Poppler::Annotation::AText}));
    // The original file is left byte for byte as it was.
    EXPECT_EQ(readBytes(attachmentsDirectory() + u'/' + attachment.relativePath), original);
}

TEST_F(AttachmentPanelTest, ASelectionAcrossAPageBreakIsHighlightedOnBothPages)
{
    const Attachment attachment = storeFile(testing::twoLinePdf(2), QStringLiteral("pdf"));
    addNotesShowing(attachment);
    std::unique_ptr<AttachmentPanel> panel = panelFor(attachment);
    PdfPageView* view = panel->pdfView();
    ASSERT_TRUE(view && panel->pdfDocument());
    view->resize(600, 500);
    ASSERT_EQ(panel->pdfDocument()->words(1).size(), 6u);
    QWidget* surface = view->widget();
    // The same mapping as above, chosen by page and word index.
    const auto shown = [&](int page, int word) {
        const QRectF box = panel->pdfDocument()->words(page)[std::size_t(word)].box;
        return (view->pageRect(page).topLeft() + box.center() * view->scale()).toPoint();
    };

    // From the second line of page 1 to the first line of page 2, dragged
    // down and then up: the same words either way.
    for (const bool downward : {true, false}) {
        SCOPED_TRACE(downward);
        const QPoint top = shown(0, 4);
        const QPoint bottom = shown(1, 1);
        // Pressing at one end and moving to the other gives the same runs in either direction,
        // ordered by page: words 4 to 5 on page 0 and 0 to 1 on page 1.
        QTest::mousePress(surface, Qt::LeftButton, {}, downward ? top : bottom);
        QTest::mouseMove(surface, downward ? bottom : top);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, downward ? bottom : top);
        EXPECT_EQ(view->selectedRuns(), (std::vector<annotation::PageRun>{{0, 4, 5}, {1, 0, 1}}));
    }
    panel->highlight();
    // No beep, so the selection across pages was accepted for highlighting.
    EXPECT_EQ(beeps, 0);

    panel->save();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const Attachment saved = attachmentsIn(liveID).at(0);
    std::unique_ptr<Poppler::Document> copy =
        Poppler::Document::loadFromData(readBytes(attachmentsDirectory() + u'/' + saved.relativePath));
    ASSERT_TRUE(copy);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const auto annotations = copy->page(page)->annotations();
        ASSERT_EQ(annotations.size(), 1u) << "one line selected on each page";
        EXPECT_EQ(annotations.front()->subType(), Poppler::Annotation::AHighlight);
    }
}

// A page already drawn is drawn again with its new highlight, not only once
// something else makes it draw.
TEST_F(AttachmentPanelTest, AHighlightShowsAtOnceOnAPageAlreadyDrawn)
{
    std::unique_ptr<AttachmentPanel> panel = pdfPanel(1);
    PdfPageView* view = panel->pdfView();
    ASSERT_TRUE(view && panel->pdfDocument());
    QWidget* surface = view->widget();
    const QRectF box = panel->pdfDocument()->words(0).front().box;
    // The first word's box scaled into widget coordinates and rounded outward, so the grabbed area
    // covers it whole.
    const QRect shown = QRectF(view->pageRect(0).topLeft() + box.topLeft() * view->scale(), box.size() * view->scale())
                            .toAlignedRect();
    const QPoint word = shown.center();
    QTest::mousePress(surface, Qt::LeftButton, {}, word);
    // Moving one word-width right of the centre is enough to make a selection.
    QTest::mouseMove(surface, word + QPoint(shown.width(), 0));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, word + QPoint(shown.width(), 0));
    ASSERT_TRUE(view->currentSelection());
    // A picture of the word as it looks with the selection shown, before highlighting.
    const QImage selected = surface->grab(shown).toImage();

    panel->highlight();
    // With no other event in between, the same area must already look different.
    EXPECT_NE(surface->grab(shown).toImage(), selected);
}

// Past the first page the selection ends on the first page, past the last
// page on the last one, wherever the drag began.
TEST_F(AttachmentPanelTest, ASelectionDraggedPastEitherEndEndsOnTheNearestPage)
{
    std::unique_ptr<AttachmentPanel> panel = pdfPanel(3);
    PdfPageView* view = panel->pdfView();
    ASSERT_TRUE(view && panel->pdfDocument());
    QWidget* surface = view->widget();
    const QRectF word = panel->pdfDocument()->words(1).front().box;
    // The drag starts on the first word of the middle page, page 1.
    const QPoint start = (view->pageRect(1).topLeft() + word.center() * view->scale()).toPoint();
    const int x = start.x();
    const struct {
        QPoint pointer;
        int page;
    } ends[] = {
        {{x, int(view->pageRect(0).top()) - 30}, 0},
        {{x, int(view->pageRect(2).bottom()) + 30}, 2},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.page);
        QTest::mousePress(surface, Qt::LeftButton, {}, start);
        QTest::mouseMove(surface, end.pointer);
        ASSERT_TRUE(view->currentSelection());
        // The anchor stays at page 1, word 0, whichever end is reached.
        EXPECT_EQ(view->currentSelection()->anchor, (annotation::WordPosition{1, 0}));
        EXPECT_EQ(view->currentSelection()->focus.page, end.page);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, end.pointer);
    }
}

// Dragged below the view, the selection scrolls the pages up under the
// pointer and takes in what comes into view, until the button is released.
TEST_F(AttachmentPanelTest, ASelectionDraggedPastTheBottomScrollsUntilReleased)
{
    std::unique_ptr<AttachmentPanel> panel = pdfPanel(3);
    PdfPageView* view = panel->pdfView();
    ASSERT_TRUE(view && panel->pdfDocument());
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    QWidget* surface = view->widget();
    const QRectF first = panel->pdfDocument()->words(0).front().box;
    QTest::mousePress(surface, Qt::LeftButton, {}, (view->pageRect(0).topLeft() + first.center() * view->scale()).toPoint());
    // A point 30 pixels below the viewport, given in viewport coordinates and mapped onto the
    // scrolled surface.
    const QPoint below(300, view->viewport()->height() + 30);
    QTest::mouseMove(surface, surface->mapFrom(view->viewport(), below));
    // No further mouse events are sent; the wait lets the view scroll on its own until the focus
    // reaches page 2, the last of three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->currentSelection() && view->currentSelection()->focus.page == 2; },
                                10000))
        << "scrolled to " << bar->value();
    QTest::mouseRelease(surface, Qt::LeftButton, {}, surface->mapFrom(view->viewport(), below));
    // If the scroll value stays the same for 200 ms after release, the scrolling has stopped.
    const int released = bar->value();
    QTest::qWait(200);
    EXPECT_EQ(bar->value(), released);
}

TEST_F(AttachmentPanelTest, UnreadableFilesShowNoViewerAndCannotBeSaved)
{
    struct Case {
        const char* name;
        Attachment attachment;
        QStringList buttons;
    };
    const QStringList saveAndOpen{QStringLiteral("保存标注副本"), QStringLiteral("用系统默认应用打开")};
    Attachment escaping = storeFile("x", QStringLiteral("png"));
    // The record's path climbs out of the attachments folder.
    escaping.relativePath = QStringLiteral("../Notes.sqlite");
    Attachment linked = storeFile("x", QStringLiteral("png"));
    // The stored file is removed and a symbolic link to another stored image takes its place, so
    // the path exists but leads elsewhere.
    QFile::remove(attachmentsDirectory() + u'/' + linked.relativePath);
    const Attachment outside = storeFile(testing::pngOf(testing::filled({4, 4}, Qt::red)), "png");
    QFile::link(attachmentsDirectory() + u'/' + outside.relativePath,
                attachmentsDirectory() + u'/' + linked.relativePath);
    // Content type "PDF" in capitals is not a PDF: image mode.
    Attachment capitals = storeFile(testing::twoLinePdf(), QStringLiteral("pdf"));
    capitals.contentType = QStringLiteral("PDF");
    const std::vector<Case> cases = {
        {"not an image", storeFile("not an image", QStringLiteral("png")), saveAndOpen},
        {"a name reaching out of the folder", escaping, saveAndOpen},
        {"a symbolic link", linked, saveAndOpen},
        {"PDF in capitals", capitals, saveAndOpen},
    };
    // In each case there is no canvas and no PDF view, and only the save and open buttons are
    // offered. Saving reports the error, and the panel stays open.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        errors.clear();
        std::unique_ptr<AttachmentPanel> panel = panelFor(test.attachment);
        EXPECT_FALSE(panel->canvas());
        EXPECT_FALSE(panel->pdfView());
        EXPECT_EQ(panel->buttonTitles(), test.buttons);
        panel->save();
        EXPECT_EQ(errors, QStringList{QStringLiteral("无法生成标注文件。")});
        EXPECT_TRUE(panel->isVisible());
    }

    // A PDF that cannot be read: an empty view, and no copy either.
    std::unique_ptr<AttachmentPanel> broken = panelFor(storeFile("%PDF-broken", QStringLiteral("pdf")));
    // A broken PDF still gets a view but no document. addText runs before save, and save still
    // fails with the one error.
    ASSERT_TRUE(broken->pdfView());
    EXPECT_FALSE(broken->pdfDocument());
    errors.clear();
    broken->addText();
    broken->save();
    EXPECT_EQ(errors, QStringList{QStringLiteral("无法生成标注文件。")});
}

TEST_F(AttachmentPanelTest, OpensOnlyTheStoredFileItselfAndNeverThroughALink)
{
    const Attachment attachment = storeFile(testing::pngOf(testing::filled({4, 4}, Qt::red)), "png");
    std::unique_ptr<AttachmentPanel> panel = panelFor(attachment);
    // openExternally receives the full path of the stored file.
    panel->openExternal();
    EXPECT_EQ(opened, QStringList{attachmentsDirectory() + u'/' + attachment.relativePath});

    Attachment linked = attachment;
    linked.relativePath = QStringLiteral("link.png");
    // link.png is a symbolic link to the same stored file. A panel for it opens nothing and
    // reports one error.
    QFile::link(attachmentsDirectory() + u'/' + attachment.relativePath, attachmentsDirectory() + QStringLiteral("/link.png"));
    opened.clear();
    panelFor(linked)->openExternal();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(errors.size(), 1);
}

} // namespace
} // namespace quorrin

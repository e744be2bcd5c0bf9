/*
 * Tests how DocumentIO imports TXT, RTF and RTFD files into a NoteStore, and how it exports,
 * copies and mails a note, along with the Qt file panels it opens. The fixture opens a store in a
 * temporary data directory and gives DocumentIO fakes for dialogs, sharing and alerts. FakeDialogs
 * records save requests and returns a preset answer, FakeShare keeps clipboard data and mailer
 * arguments, and FakeAlerts collects messages. Errors the store reports through setOnError are
 * collected in errors, and source wraps a note id with a flush callback counted in flushes.
 * Refused imports are checked to leave the note list and the data directory's files as they were.
 */
#include "Features/DocumentIO.h"
#include "Editor/LinkDetection.h"

#include "Domain/AppError.h"
#include "Features/DocumentFormats.h"
#include "Features/NoteDocument.h"
#include "Persistence/StoreFixtures.h"
#include "Support/FileDialogAnswer.h"
#include "Support/FsTestSupport.h"
#include "Core/Text/Rtf.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace quorrin {
namespace {

using testing::StoreDirectory;
using testing::treeContents;
using testing::writeFile;

// Records each save request and returns answer, whose default nullopt plays a cancelled panel.
// Open requests always return no paths.
class FakeDialogs final : public FileDialogs {
public:
    std::optional<SaveChoice> answer;
    std::vector<SaveRequest> requests;

    std::optional<SaveChoice> askSavePath(QWidget*, const SaveRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    QStringList askOpenPaths(QWidget*, const OpenRequest&) override { return {}; }
};

// Keeps the last data copied, replacing any earlier data, records each mailer call's arguments,
// and reports the launch as started only while mailerStarts is true.
class FakeShare final : public ShareServices {
public:
    std::unique_ptr<QMimeData> clipboard;
    std::vector<QStringList> mails;
    bool mailerStarts = true;

    void copyToClipboard(std::unique_ptr<QMimeData> data) override { clipboard = std::move(data); }
    bool launchMailer(const QStringList& arguments) override
    {
        mails.push_back(arguments);
        return mailerStarts;
    }
};

// Collects each message and ignores the second argument.
class FakeAlerts final : public AlertPresenter {
public:
    QStringList messages;
    void present(const QString& message, const QString&) override { messages << message; }
};

// Encodes a 3×2 image filled with color as PNG. The mail test compares an attached file with a
// second call's output, relying on equal input encoding to equal bytes.
QByteArray pngBytes(QColor color = Qt::red)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class DocumentIOTest : public ::testing::Test {
protected:
    StoreDirectory data;
    // Members are built in declaration order: data exists before store opens in it, and dialogs,
    // share and alerts exist before io is built from them.
    std::unique_ptr<NoteStore> store = data.open();
    QTemporaryDir outside;
    // Raw pointers are kept for assertions, while ownership passes to io through the unique_ptrs
    // below.
    FakeDialogs* dialogs = new FakeDialogs;
    FakeShare* share = new FakeShare;
    std::shared_ptr<FakeAlerts> alerts = std::make_shared<FakeAlerts>();
    DocumentIO io{std::unique_ptr<FileDialogs>(dialogs), std::unique_ptr<ShareServices>(share), alerts};
    int flushes = 0;
    std::vector<QString> errors;

    void SetUp() override
    {
        // Errors the store reports instead of throwing, such as export failures or binary data cut
        // short, are kept as text for the tests to compare.
        store->setOnError([this](std::exception_ptr error) { errors.push_back(describeError(error)); });
    }

    QString attachmentsDir() const { return data.file(NoteStore::attachmentsDirectoryName); }
    QString path(const QString& name) const { return outside.filePath(name); }

    NoteSource source(const QUuid& id)
    {
        // The flush callback only counts calls, so a test can check that pending edits were
        // written back before export.
        return NoteSource{store.get(), id, [this] { ++flushes; }, nullptr};
    }

    // The note the last import made.
    Note imported() const { return store->notes().back(); }

    // Writes the bytes under outside/source and imports them from there. That source folder is the
    // only entry the export test expects in outside after a cancelled save.
    Attachment storeAttachment(const QString& name, const QByteArray& bytes)
    {
        writeFile(path("source/" + name), bytes);
        return store->importAttachment(path("source/" + name));
    }

    static Block textBlock(BlockKind kind, const QString& text)
    {
        Block block;
        block.kind = kind;
        block.text = RichText(text, TextFont::system(14));
        if (kind == BlockKind::Todo)
            block.todo = TodoMetadata();
        return block;
    }

    // A note with a heading, a todo with remarks, a bullet, an image and a PDF.
    Note richNote()
    {
        Note note = store->create();
        Block todo = textBlock(BlockKind::Todo, "买牛奶");
        todo.todo->priority = 2;
        todo.todo->notes = RichText("全脂", TextFont::system(12));
        Block image = textBlock(BlockKind::Image, "");
        image.attachment = storeAttachment("照片.png", pngBytes());
        Block pdf = textBlock(BlockKind::Pdf, "");
        // Four bytes are enough to stand as a PDF here, and they are compared byte for byte after
        // round trips.
        pdf.attachment = storeAttachment("说明.pdf", "%PDF");
        note.blocks = {textBlock(BlockKind::H2, "购物清单"), todo, textBlock(BlockKind::Bullet, "周末"), image, pdf};
        note.customTitle = "我的/便笺";
        store->update(note, true, false);
        return note;
    }

    // Shows attachment blocks as their original file name in brackets and other blocks as plain
    // text, so content and order compare as one string list.
    static QStringList blockTexts(const Note& note)
    {
        QStringList texts;
        for (const Block& block : note.blocks)
            texts << (block.attachment ? '[' + block.attachment->originalFilename + ']' : block.text.attributed().string());
        return texts;
    }
};

TEST_F(DocumentIOTest, PlainTextBecomesANoteWithOneParagraphPerLine)
{
    // Two empty lines between the text lines give two empty paragraphs, and the final newline adds
    // none, making four blocks. The upper-case .TXT extension is still read as text.
    writeFile(path("清单.TXT"), "第一行\n\n\n第三行\n");
    const std::size_t before = store->notes().size();
    DocumentIO::importDocument(path("清单.TXT"), *store);
    ASSERT_EQ(store->notes().size(), before + 1);
    EXPECT_EQ(blockTexts(imported()), (QStringList{"第一行", "", "", "第三行"}));
    for (const Block& block : imported().blocks)
        EXPECT_EQ(block.kind, BlockKind::Paragraph);
}

TEST_F(DocumentIOTest, AddressesInImportedTextBecomeLinks)
{
    // The comma after the URL and the full stop after the address must stay outside the links, and
    // the bare address becomes a mailto link.
    writeFile(path("links.txt"), "见 https://example.org/a, 或写信 ann@example.com。\n没有地址\n");
    DocumentIO::importDocument(path("links.txt"), *store);
    const Note note = imported();
    ASSERT_EQ(note.blocks.size(), 2u);
    const AttributedString& first = note.blocks[0].text.attributed();
    const auto linkAt = [&](const QString& word) {
        // Looks up the link attribute at the word's first character and returns an empty string
        // when there is none.
        const std::optional<CustomAttributeValue> value = first.customAt(int(first.string().indexOf(word)), links::attribute);
        return value ? std::get<QString>(*value) : QString();
    };
    EXPECT_EQ(linkAt("https"), "https://example.org/a");
    EXPECT_EQ(linkAt("ann@"), "mailto:ann@example.com");
    EXPECT_EQ(linkAt("或写信"), QString());
    EXPECT_FALSE(first.customAt(first.length() - 1, links::attribute).has_value()) << "the full stop is not linked";
    const AttributedString& second = note.blocks[1].text.attributed();
    EXPECT_FALSE(second.customAt(0, links::attribute).has_value());
}

TEST_F(DocumentIOTest, EachImportedLineIsStoredAsItWouldBeAlone)
{
    // Lines alike, lines with a link, a line in other attributes and empty
    // lines, one after another: each block holds the bytes of its own line.
    writeFile(path("rows.rtf"), "{\\rtf1 a\\par a\\par {\\b a}\\par a\\par\\par\\par see https://example.org/\\par "
                                "see https://example.org/\\par a}");
    // For each line, the expected block is built by reading and splitting the file, then marking
    // addresses in that piece alone. The imported block must give identical RTF.
    const documents::Document document = documents::readDocument(path("rows.rtf"));
    DocumentIO::importDocument(path("rows.rtf"), *store);
    const Note note = imported();
    const std::vector<documents::DocumentPiece> pieces = documents::splitIntoPieces(document.text);
    ASSERT_EQ(note.blocks.size(), pieces.size());
    // The nine pieces are a, a, bold a, a, two empty lines, two lines with the link, and a final
    // a.
    ASSERT_EQ(note.blocks.size(), 9u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        AttributedString line = pieces[i].text;
        links::markAddresses(line);
        EXPECT_EQ(note.blocks[i].text.rtf(), RichText(line).rtf()) << i;
    }
    // Equal strings with different attributes must stay distinct, so block 1 (plain) differs from
    // block 2 (bold).
    EXPECT_NE(note.blocks[1].text, note.blocks[2].text) << "the bold line";
    EXPECT_NE(note.blocks[6].text, note.blocks[5].text) << "the linked line";
}

TEST_F(DocumentIOTest, AnEmptyDocumentGivesOneEmptyParagraph)
{
    // An RTF with no text still yields one paragraph holding the default empty text, not zero
    // blocks.
    writeFile(path("empty.rtf"), "{\\rtf1}");
    DocumentIO::importDocument(path("empty.rtf"), *store);
    ASSERT_EQ(imported().blocks.size(), 1u);
    EXPECT_EQ(imported().blocks[0].kind, BlockKind::Paragraph);
    EXPECT_EQ(imported().blocks[0].text, emptyDefaultText());
}

TEST_F(DocumentIOTest, RtfdAttachmentsBecomeImageAndPdfBlocksAfterTheirParagraph)
{
    TextAttributes font;
    font.font = TextFont::system(14);
    AttributedString text(QStringLiteral("前"), font);
    TextAttributes image;
    image.custom[rtf::attachmentAttribute] = QStringLiteral("pic");
    // An attachment character whose attribute names a file in the bundle; "pic" has no extension.
    text.append(QString(QChar(rtf::attachmentCharacter)), image);
    text.append(QStringLiteral("后\n"), font);
    TextAttributes pdf;
    pdf.custom[rtf::attachmentAttribute] = QStringLiteral("Manual.PDF");
    text.append(QString(QChar(rtf::attachmentCharacter)), pdf);
    documents::writeRtfd(path("doc.rtfd"), text, {{"pic", pngBytes()}, {"Manual.PDF", "%PDF-1.7"}});

    DocumentIO::importDocument(path("doc.rtfd"), *store);
    const Note note = imported();
    // Attachment characters drop out of the text, and each attachment becomes a block after the
    // paragraph that held it, in order, so "前后" stays whole.
    EXPECT_EQ(blockTexts(note), (QStringList{"前后", "[pic]", "[Manual.PDF]"}));
    EXPECT_EQ(note.blocks[1].kind, BlockKind::Image);
    EXPECT_EQ(note.blocks[2].kind, BlockKind::Pdf);
    // Stored under new names; an extension-less file is taken as TIFF data.
    EXPECT_TRUE(note.blocks[1].attachment->relativePath.endsWith(".tiff"));
    EXPECT_TRUE(note.blocks[2].attachment->relativePath.endsWith(".pdf"));
    EXPECT_EQ(testing::readFile(attachmentsDir() + '/' + note.blocks[2].attachment->relativePath), "%PDF-1.7");
    // Attachment blocks carry the default empty text.
    EXPECT_EQ(note.blocks[1].text, emptyDefaultText());
}

TEST_F(DocumentIOTest, PicturesOfAWordProcessorRtfBecomeImageBlocksStoredAsTiff)
{
    // Written by pandoc: a PNG in a paragraph of its own, a JPEG between two words.
    const QString fixture = QStringLiteral(QUORRIN_FIXTURES_DIR "/pictures-pandoc.rtf");
    DocumentIO::importDocument(fixture, *store);
    const Note note = imported();
    // Each picture follows the paragraph that held it, so the JPEG between two words comes after
    // "中间  后文". Its place keeps the two spaces. Every picture is named 导入图片.tiff.
    EXPECT_EQ(blockTexts(note), (QStringList{"前文", "[导入图片.tiff]", "中间  后文", "[导入图片.tiff]"}));
    const std::vector<QSize> sizes = {{6, 4}, {5, 3}};
    const std::vector<QColor> colors = {Qt::red, Qt::blue};
    for (std::size_t index = 0; index < 2; ++index) {
        // Image blocks sit at indices 1 and 3.
        const Block& block = note.blocks[index * 2 + 1];
        EXPECT_EQ(block.kind, BlockKind::Image);
        ASSERT_TRUE(block.attachment);
        EXPECT_EQ(block.attachment->contentType, "tiff");
        EXPECT_TRUE(block.attachment->relativePath.endsWith(".tiff"));
        const QByteArray stored = testing::readFile(attachmentsDir() + '/' + block.attachment->relativePath);
        // "II*" marks little-endian TIFF and "MM" big-endian TIFF.
        EXPECT_TRUE(stored.startsWith("II*") || stored.startsWith("MM")) << "TIFF data";
        const QImage image = QImage::fromData(stored);
        EXPECT_EQ(image.size(), sizes[index]);
        const QColor pixel = image.pixelColor(1, 1);
        // A tolerance of 8 allows for small colour shifts when the pictures are converted.
        EXPECT_NEAR(pixel.red(), colors[index].red(), 8);
        EXPECT_NEAR(pixel.blue(), colors[index].blue(), 8);
    }
}

TEST_F(DocumentIOTest, AttachmentsThatAreNeitherImagesNorPdfsAreRefused)
{
    TextAttributes script;
    script.custom[rtf::attachmentAttribute] = QStringLiteral("run.png");
    // Named like a PNG but holding a shell script, so the attachment's kind must come from its
    // content, not its name; the refusal names the file.
    documents::writeRtfd(path("script.rtfd"), AttributedString(QStringLiteral("\uFFFC"), script),
                         {{"run.png", "#!/bin/sh\nrm -rf ~\n"}});
    // A metafile picture, which no installed reader can draw.
    writeFile(path("metafile.rtf"), "{\\rtf1 {\\pict\\emfblip 0100000064000000}}");

    // Snapshots of notes and of every file under the data directory show that a refusal changes
    // nothing.
    const std::vector<Note> notesBefore = store->notes();
    const QMap<QString, QByteArray> filesBefore = treeContents(data.path());
    try {
        DocumentIO::importDocument(path("script.rtfd"), *store);
        ADD_FAILURE() << "imported";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message, "导入文件含不支持的附件“run.png”（只能导入图片和 PDF），未修改便笺。");
    }
    try {
        DocumentIO::importDocument(path("metafile.rtf"), *store);
        ADD_FAILURE() << "imported";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message, "导入文件含无法读取的附件，未修改便笺。");
    }
    EXPECT_EQ(store->notes(), notesBefore);
    EXPECT_EQ(treeContents(data.path()), filesBefore);
}

TEST_F(DocumentIOTest, RefusedDocumentsLeaveTheStoreAndDataDirectoryAsTheyWere)
{
    // Gives the store existing notes and attachment files, so the comparison covers more than an
    // empty directory.
    richNote();
    // The first attachment is fine; the second reaches outside the bundle.
    TextAttributes first;
    first.custom[rtf::attachmentAttribute] = QStringLiteral("ok.png");
    TextAttributes second;
    // The second attachment's path climbs out of the bundle.
    second.custom[rtf::attachmentAttribute] = QStringLiteral("../../../etc/passwd");
    AttributedString text(QStringLiteral("\uFFFC"), first);
    text.append(QStringLiteral("\n\uFFFC"), second);
    writeFile(path("hostile.rtfd/TXT.rtf"), rtf::write(text));
    writeFile(path("hostile.rtfd/ok.png"), "fine");
    // broken.rtf holds no RTF and missing.txt does not exist; all three must throw AppError.
    writeFile(path("broken.rtf"), "garbage");

    const std::vector<Note> notesBefore = store->notes();
    const QMap<QString, QByteArray> filesBefore = treeContents(data.path());
    for (const QString& name : QStringList{"hostile.rtfd", "broken.rtf", "missing.txt"}) {
        EXPECT_THROW(DocumentIO::importDocument(path(name), *store), AppError) << name.toStdString();
        EXPECT_EQ(store->notes(), notesBefore);
        EXPECT_EQ(treeContents(data.path()), filesBefore);
    }
}

TEST_F(DocumentIOTest, ADocumentOverTheSizeLimitIsRefusedNamingTheLimitAndOneAtItIsImported)
{
    // A file of exactly maximumDocumentBytes is imported, while one byte more is refused. The RTF
    // and RTFD variants wrap the same bytes, so they are larger still.
    const QByteArray atLimit(documents::maximumDocumentBytes, 'a');
    const QByteArray over = atLimit + 'a';
    writeFile(path("at.txt"), atLimit);
    writeFile(path("over.txt"), over);
    writeFile(path("over.rtf"), "{\\rtf1 " + over + "}");
    writeFile(path("over.rtfd/TXT.rtf"), "{\\rtf1 " + over + "}");
    const std::size_t before = store->notes().size();
    for (const QString& name : {QStringLiteral("over.txt"), QStringLiteral("over.rtf"), QStringLiteral("over.rtfd")}) {
        SCOPED_TRACE(name.toStdString());
        try {
            DocumentIO::importDocument(path(name), *store);
            ADD_FAILURE() << "imported";
        } catch (const AppError& error) {
            // The size is over the limit as it reads, not just in fact.
            const QString text = name.endsWith(QStringLiteral(".rtfd")) ? name + QStringLiteral("/TXT.rtf") : name;
            const qint64 size = QFileInfo(path(text)).size();
            EXPECT_EQ(error.message, QStringLiteral("“%1”有 %2 字节，超过可导入的文稿上限 1 MB（1,048,576 字节），未导入。")
                                         .arg(name, QLocale(QLocale::Chinese, QLocale::China).toString(size)));
        }
        EXPECT_EQ(store->notes().size(), before);
    }
    DocumentIO::importDocument(path("at.txt"), *store);
    EXPECT_EQ(blockTexts(imported()), QStringList{QString::fromLatin1(atLimit)});
}

TEST(DocumentSizeTest, ASizeBeyondTheLimitReadsLargerThanTheLimit)
{
    constexpr qint64 mb = 1 << 20;
    struct Case {
        qint64 size;
        const char* sizeText;
        const char* limitText;
    };
    // A size is given in MB with one decimal only when that reading already exceeds the limit.
    // 1,101,004 bytes is 1.05 MB, which rounds to 1.0, so both size and limit are shown in bytes;
    // one byte more reads 1.1 MB against a plain "1 MB".
    const Case cases[] = {
        {mb + 1, "1,048,577 字节", "1 MB（1,048,576 字节）"},
        {mb + mb / 20, "1,101,004 字节", "1 MB（1,048,576 字节）"}, // still reads 1.0 MB
        {mb + mb / 20 + 1, "1.1 MB", "1 MB"},
        {3 * mb, "3.0 MB", "1 MB"},
    };
    for (const Case& c : cases) {
        const documents::SizeBeyondLimit described = documents::describeSizeBeyond(c.size, mb, QStringLiteral("1 MB"));
        EXPECT_EQ(described.size, QString::fromUtf8(c.sizeText)) << c.size;
        EXPECT_EQ(described.limit, QString::fromUtf8(c.limitText)) << c.size;
    }
}

TEST_F(DocumentIOTest, ADocumentNestedTooDeeplyIsRefusedSayingSo)
{
    // A thousand opening braces inside the rtf1 group nest 1001 groups deep, which is refused with
    // a nesting message for plain RTF and for RTFD alike.
    writeFile(path("deep.rtf"), QByteArray("{\\rtf1 ") + QByteArray(1000, '{') + QByteArray(1001, '}'));
    writeFile(path("deep.rtfd/TXT.rtf"), QByteArray("{\\rtf1 ") + QByteArray(1000, '{') + QByteArray(1001, '}'));
    const std::size_t before = store->notes().size();
    for (const QString& name : {QStringLiteral("deep.rtf"), QStringLiteral("deep.rtfd")}) {
        SCOPED_TRACE(name.toStdString());
        try {
            DocumentIO::importDocument(path(name), *store);
            ADD_FAILURE() << "imported";
        } catch (const AppError& error) {
            EXPECT_EQ(error.message, QStringLiteral("无法读取“%1”：文稿的分组嵌套层数过多，超出可读取的范围。").arg(name));
        }
        EXPECT_EQ(store->notes().size(), before);
    }
}

TEST_F(DocumentIOTest, BinaryDataCutShortKeepsTheTextBeforeItAndSaysSo)
{
    // \bin100 announces 100 bytes, but fewer follow. The import still succeeds with the text
    // before it, and the problem goes to the store's error reporting rather than being thrown.
    writeFile(path("cut.rtf"), "{\\rtf1 kept\\par\\bin100 short");
    DocumentIO::importDocument(path("cut.rtf"), *store);
    EXPECT_EQ(blockTexts(imported()), QStringList{"kept"});
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral(
                          "“cut.rtf”中的二进制数据超出了文件末尾：已导入此前的内容，其后的内容无法读取。")});
}

TEST_F(DocumentIOTest, ExportAsksForADestinationNamedAfterTheTitle)
{
    const Note note = richNote();
    // No answer is set, so the save panel is cancelled.
    io.exportNote(source(note.id));
    EXPECT_EQ(flushes, 1) << "pending typing is written back first";
    ASSERT_EQ(dialogs->requests.size(), 1u);
    const FileDialogs::SaveRequest& request = dialogs->requests[0];
    // The slash in the title becomes a dash, and RTFD is offered first.
    EXPECT_EQ(request.suggestedName, "我的-便笺.rtfd");
    ASSERT_EQ(request.types.size(), 3u);
    EXPECT_EQ(request.types[0].extension, "rtfd");
    EXPECT_EQ(request.types[1].extension, "rtf");
    EXPECT_EQ(request.types[2].extension, "txt");
    EXPECT_EQ(request.message, "RTFD 可携带附件；RTF/TXT 将附件转换为文件名。任务和备注导出为可读文本，完整数据请使用备份。");
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"source"})
        << "cancelling writes nothing";
}

TEST_F(DocumentIOTest, ExportedDocumentsImportBackWithTheirContent)
{
    const Note note = richNote();
    const QStringList readable = {"购物清单", "☐ 高 买牛奶", "    备注：全脂", "• 周末"};

    dialogs->answer = FileDialogs::SaveChoice{path("导出.rtfd"), 0};
    io.exportNote(source(note.id));
    DocumentIO::importDocument(path("导出.rtfd"), *store);
    EXPECT_EQ(blockTexts(imported()), readable + QStringList({"[照片.png]", "[说明.pdf]"}));
    EXPECT_EQ(imported().blocks[4].kind, BlockKind::Image);
    EXPECT_EQ(imported().blocks[5].kind, BlockKind::Pdf);
    EXPECT_EQ(testing::readFile(attachmentsDir() + '/' + imported().blocks[5].attachment->relativePath), "%PDF");

    // With no extension typed, type index 1 appends .rtf. RTF turns attachments into "[附件：name]"
    // text.
    dialogs->answer = FileDialogs::SaveChoice{path("导出"), 1}; // the RTF type, no extension typed
    io.exportNote(source(note.id));
    DocumentIO::importDocument(path("导出.rtf"), *store);
    EXPECT_EQ(blockTexts(imported()), readable + QStringList({"[附件：照片.png]", "[附件：说明.pdf]"}));

    // The typed .TXT wins over type index 0, whatever its case, and the output is UTF-8 text with
    // one line per block.
    dialogs->answer = FileDialogs::SaveChoice{path("导出.TXT"), 0};
    io.exportNote(source(note.id));
    EXPECT_EQ(testing::readFile(path("导出.TXT")),
              QStringLiteral("购物清单\n☐ 高 买牛奶\n    备注：全脂\n• 周末\n[附件：照片.png]\n[附件：说明.pdf]\n").toUtf8());
    EXPECT_TRUE(errors.empty());
}

TEST_F(DocumentIOTest, ExportFailuresGoToTheStoresErrorReporting)
{
    const Note note = richNote();
    // The folder does not exist. The failure reaches the store's error callback and lastError
    // instead of escaping exportNote.
    dialogs->answer = FileDialogs::SaveChoice{path("no/such/folder/a.rtf"), 1};
    io.exportNote(source(note.id));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("无法写入")) << errors[0].toStdString();
    EXPECT_TRUE(store->lastError());
}

TEST_F(DocumentIOTest, AGoneNoteIsNeitherExportedNorShared)
{
    dialogs->answer = FileDialogs::SaveChoice{path("a.rtf"), 1};
    // Random ids match no note, so no panel opens, nothing is copied and no mailer starts.
    io.exportNote(source(QUuid::createUuid()));
    io.copyNote(source(QUuid::createUuid()));
    io.mailNote(source(QUuid::createUuid()));
    EXPECT_TRUE(dialogs->requests.empty());
    EXPECT_FALSE(share->clipboard);
    EXPECT_TRUE(share->mails.empty());
}

TEST_F(DocumentIOTest, CopyPutsRtfHtmlAndPlainTextOnTheClipboard)
{
    const Note note = richNote();
    io.copyNote(source(note.id));
    ASSERT_TRUE(share->clipboard);
    const QString plain = share->clipboard->text();
    EXPECT_TRUE(plain.startsWith("购物清单\n☐ 高 买牛奶\n")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("[附件：照片.png]"));
    // The RTF flavour must read back to exactly the plain text.
    const std::optional<AttributedString> rtf = rtf::read(share->clipboard->data("text/rtf"));
    ASSERT_TRUE(rtf);
    EXPECT_EQ(rtf->string(), plain);
    EXPECT_TRUE(share->clipboard->html().contains("买牛奶"));
}

TEST_F(DocumentIOTest, MailAttachesTheTextAndTheFiles)
{
    const Note note = richNote();
    io.mailNote(source(note.id));
    ASSERT_EQ(share->mails.size(), 1u);
    const QStringList arguments = share->mails[0];
    // The subject keeps the title's slash, unlike the file names.
    EXPECT_EQ(arguments.mid(0, 3), (QStringList{"--utf8", "--subject", "我的/便笺"}));
    QStringList attached;
    // Collects the value after each --attach flag.
    for (qsizetype index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "--attach")
            attached << arguments[index + 1];
    }
    ASSERT_EQ(attached.size(), 3);
    // The note itself comes first as an RTF named after the title, followed by its attachment
    // files in block order.
    EXPECT_TRUE(attached[0].endsWith("/我的-便笺.rtf"));
    EXPECT_EQ(testing::readFile(attached[1]), pngBytes());
    EXPECT_EQ(testing::readFile(attached[2]), "%PDF");
    EXPECT_TRUE(alerts->messages.isEmpty());

    share->mailerStarts = false;
    io.mailNote(source(note.id));
    // A mailer that fails to start is reported through the alerts, not through the store.
    EXPECT_EQ(alerts->messages, QStringList{"无法打开邮件程序：xdg-email 未能启动。"});
}

// The open and save panels open where the last of them chose a file, or in
// the home folder, never in the directory the application was started from.
TEST(QtFileDialogsTest, OpenAndSavePanelsOpenWhereTheLastChoiceWasMade)
{
    const testing::DialogPlaces places(QStringLiteral("letter.txt"));
    QtFileDialogs dialogs(std::make_shared<DialogFolder>(places.home.path()));

    QString openedIn;
    // The first panel must open in the folder DialogFolder was given, here the home folder.
    testing::answerFileDialog(openedIn, places.file);
    EXPECT_EQ(dialogs.askOpenPaths(nullptr, {}), QStringList{places.file});
    EXPECT_EQ(openedIn, places.home.path());

    // This panel is cancelled, so askSavePath returns nothing. It must still have opened where the
    // previous choice was made.
    testing::answerFileDialog(openedIn);
    EXPECT_FALSE(dialogs.askSavePath(nullptr, {QStringLiteral("note.txt"), {}, QString()}));
    EXPECT_EQ(openedIn, places.chosen.path());
}

enum class Gesture { OpenButton, TypedName, DoubleClick };

// Picks `path` in an open file panel as a user would.
void pick(QFileDialog& dialog, const QString& path, Gesture gesture)
{
    switch (gesture) {
    case Gesture::OpenButton:
        dialog.selectFile(path);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        return;
    case Gesture::TypedName: {
        // The panel's file name field; Return submits the typed name as the Open button would.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QFileInfo(path).fileName());
        QTest::keyClick(name, Qt::Key_Return);
        return;
    }
    case Gesture::DoubleClick: {
        // In the file list shown (a list or a tree), once the panel has read the folder.
        auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        if (!list->isVisible())
            list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        const QModelIndex index = qobject_cast<QFileSystemModel*>(list->model())->index(path);
        // Waits until the model has read the folder and the item has a visible rectangle; a failed
        // wait ends pick early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(index).isValid(); }));
        const QPoint point = list->visualRect(index).center();
        // A single click selects the item before the double-click acts on it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
        return;
    }
    }
}

// The import panel as a user meets it: an RTFD is a folder, chosen as one
// document whichever way the user picks it, while a plain folder is entered.
TEST(QtFileDialogsTest, TheImportPanelChoosesAnRtfdAsOneDocumentAndEntersAPlainFolder)
{
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("letter.rtfd/TXT.rtf")), "{\\rtf1 hi}");
    writeFile(folder.filePath(QStringLiteral("drafts/plain.txt")), "hi");
    const QString bundle = folder.filePath(QStringLiteral("letter.rtfd"));
    const QString drafts = folder.filePath(QStringLiteral("drafts"));
    const struct {
        const char* name;
        QString item;
        Gesture gesture;
        QStringList chosen;
        // An empty chosen list means the panel was cancelled; stillShowing is the folder it was
        // left showing.
        QString stillShowing; // the folder a panel left open shows
    } ways[] = {
        {"selected, then the open button", bundle, Gesture::OpenButton, {bundle}, {}},
        {"its name typed, then Return", bundle, Gesture::TypedName, {bundle}, {}},
        {"double-clicked in the list", bundle, Gesture::DoubleClick, {bundle}, {}},
        {"a plain folder double-clicked", drafts, Gesture::DoubleClick, {}, drafts},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QtFileDialogs dialogs(std::make_shared<DialogFolder>(folder.path()));
        QString stillShowing;
        // Queued before askOpenPaths enters the panel's modal loop, so it runs while the panel is
        // on screen.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            pick(*dialog, way.item, way.gesture);
            // A panel the choice did not close is still waiting: it is cancelled.
            if (dialog->isVisible()) {
                stillShowing = dialog->directory().absolutePath();
                // Rejecting makes askOpenPaths return no paths, which the plain-folder case
                // expects.
                dialog->reject();
            }
        });
        EXPECT_EQ(dialogs.askOpenPaths(nullptr, DocumentIO::importRequest()), way.chosen);
        EXPECT_EQ(stillShowing, way.stillShowing);
    }
}

} // namespace
} // namespace quorrin

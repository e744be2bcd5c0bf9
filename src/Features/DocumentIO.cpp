/*
 * Turns text documents into notes and notes back into documents, and backs the share menu. An
 * import reads the whole document first, then builds paragraph and attachment blocks; each
 * attachment goes into the store's folder through an AttachmentImporter. The importer removes
 * those files again unless the resulting ImportedDocument is added to the store. Export asks for a
 * path in a non-native Qt dialog and picks RTFD, RTF or plain text by the final extension. Sharing
 * either copies RTF, HTML and plain text to the clipboard or writes files to a temporary folder
 * for xdg-email, which is kept alive in m_mailFiles.
 */
#include "Features/DocumentIO.h"

#include "Domain/AppError.h"
#include "Domain/TextDefaults.h"
#include "Editor/LinkDetection.h"
#include "Editor/TextDocumentConversion.h"
#include "Features/DocumentFormats.h"
#include "Features/NoteDocument.h"
#include "Persistence/NoteStore.h"
#include "Platform/BundleFileDialog.h"
#include "Platform/DialogPlacement.h"
#include "Core/Files/FileNames.h"
#include "Core/Text/Rtf.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <optional>
#include <utility>

namespace quorrin {

namespace {

// Shown under the file list of the export dialog by addMessage.
const QString exportMessage = QStringLiteral(
    "RTFD 可携带附件；RTF/TXT 将附件转换为文件名。任务和备注导出为可读文本，完整数据请使用备份。");

QString attachmentsDirectory(const NoteStore& store)
{
    // The one place the folder path is built, used both to remove rolled-back imports and to
    // render attachments for export and sharing.
    return store.root() + u'/' + NoteStore::attachmentsDirectoryName;
}

// Commits the window's pending typing and reads the note back; nothing when
// the note is gone.
std::optional<Note> currentNote(const NoteSource& source)
{
    // The flush may be empty; when set it runs first, so the note read back holds the latest
    // typing. With no store the result is nothing.
    if (source.commitPendingEdits)
        source.commitPendingEdits();
    return source.store ? source.store->note(source.noteID) : std::nullopt;
}

} // namespace

// Files written for one import, in a temporary folder removed afterwards; the
// stored copies are taken back when the import does not finish.
class AttachmentImporter {
public:
    // The temporary folder is made along with the importer, but its failure is only raised by
    // import(), so a document without attachments imports even when no folder could be made.
    explicit AttachmentImporter(NoteStore& store)
        : m_store(store)
    {
    }

    ~AttachmentImporter()
    {
        // Committed means addToStore took the files for a note; otherwise every copy stored so far
        // is removed, including after an exception partway through an import.
        if (m_committed)
            return;
        for (const Attachment& attachment : m_imported)
            QFile::remove(attachmentsDirectory(m_store) + u'/' + attachment.relativePath);
    }

    // A copy would remove the same stored files a second time, or keep files the other copy took
    // back.
    AttachmentImporter(const AttachmentImporter&) = delete;
    AttachmentImporter& operator=(const AttachmentImporter&) = delete;

    Attachment import(const QString& fileName, const QByteArray& data)
    {
        if (!m_temporary.isValid())
            throw AppError(QStringLiteral("无法创建临时文件夹，未导入文件。"));
        // A name without an extension is written as TIFF, matching pictures converted to TIFF;
        // e.g. "scan.pdf" becomes "<uuid>.pdf" and "photo" becomes "<uuid>.tiff".
        QString extension = filenames::pathExtension(fileName);
        if (extension.isEmpty())
            extension = QStringLiteral("tiff");
        // A fresh uuid name keeps two attachments that share a file name from overwriting each
        // other in the temporary folder.
        const QString path = m_temporary.filePath(filenames::uuidFileName(extension));
        documents::writeFile(path, data);
        // If this throws, the files imported earlier are still listed in m_imported and the
        // destructor removes them. The temporary file goes away with the folder.
        Attachment attachment = m_store.importAttachment(path);
        QFile::remove(path);
        // Recorded before originalFilename is set; rollback uses only relativePath.
        m_imported.push_back(attachment);
        attachment.originalFilename = fileName;
        return attachment;
    }

    void commit() { m_committed = true; }

private:
    NoteStore& m_store;
    QTemporaryDir m_temporary;
    std::vector<Attachment> m_imported;
    bool m_committed = false;
};

namespace documents {

// The order matters: SaveChoice::typeIndex indexes this list, and index 0 (RTFD) is the fallback.
std::vector<FileDialogs::FileType> exportTypes()
{
    return {{QStringLiteral("RTFD 文稿"), QStringLiteral("rtfd")},
            {QStringLiteral("RTF 文稿"), QStringLiteral("rtf")},
            {QStringLiteral("纯文本"), QStringLiteral("txt")}};
}

QString exportPath(const FileDialogs::SaveChoice& choice)
{
    const std::vector<FileDialogs::FileType> types = exportTypes();
    // Compared in lower case, so "Plan.RTF" is kept as is. "Plan" with the RTF filter becomes
    // "Plan.rtf", and "Plan.doc" with index 0 becomes "Plan.doc.rtfd".
    const QString extension = filenames::pathExtension(QFileInfo(choice.path).fileName()).toLower();
    for (const FileDialogs::FileType& type : types) {
        if (type.extension == extension)
            return choice.path;
    }
    // A typeIndex of -1 (no filter matched) or one past the list falls back to the first type.
    const std::size_t index = choice.typeIndex >= 0 && std::size_t(choice.typeIndex) < types.size()
                                  ? std::size_t(choice.typeIndex)
                                  : 0;
    return choice.path + u'.' + types[index].extension;
}

QString fileNameForTitle(const QString& title)
{
    QString name = title;
    // E.g. "A/B " becomes "A-B". A title that trims to empty or that isPlainFileName otherwise
    // rejects falls back to Note::untitled.
    name.replace(u'/', u'-');
    name.remove(QChar(u'\0'));
    name = name.trimmed();
    return filenames::isPlainFileName(name) ? name : Note::untitled;
}

} // namespace documents

namespace {

void addMessage(QFileDialog& dialog, const QString& text)
{
    if (text.isEmpty())
        return;
    // The label is only added when the layout is a QGridLayout, which the non-native dialog gives.
    // It goes in a new bottom row spanning every column; otherwise the message is not shown.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(text, &dialog);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QStringList nameFilters(const std::vector<FileDialogs::FileType>& types)
{
    QStringList filters;
    // E.g. "RTF 文稿 (*.rtf)". Filters keep the order of types, which askSavePath relies on for
    // typeIndex.
    for (const FileDialogs::FileType& type : types)
        filters << QStringLiteral("%1 (*.%2)").arg(type.label, type.extension);
    return filters;
}

} // namespace

QtFileDialogs::QtFileDialogs(std::shared_ptr<DialogFolder> folder)
    : m_folder(std::move(folder))
{
}

QStringList QtFileDialogs::askOpenPaths(QWidget* parent, const OpenRequest& request)
{
    // Folder types are handed to BundleFileDialog so such directories are chosen as one document
    // rather than entered.
    QStringList bundleSuffixes;
    for (const FileType& type : request.types) {
        if (type.isFolder)
            bundleSuffixes << type.extension;
    }
    BundleFileDialog dialog(parent, m_folder->start(), bundleSuffixes);
    placeInFrontOfNotes(dialog, parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.chooseDirectories) {
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // Every allowed type at once first, then each on its own.
        QStringList filters = nameFilters(request.types);
        if (!filters.isEmpty()) {
            QStringList names;
            QStringList patterns;
            for (const FileType& type : request.types) {
                names << type.extension.toUpper();
                patterns << QStringLiteral("*.") + type.extension;
            }
            // For txt, rtf and rtfd this gives "TXT / RTF / RTFD (*.txt *.rtf *.rtfd)", placed
            // first so it is selected by default.
            filters.prepend(QStringLiteral("%1 (%2)").arg(names.join(QStringLiteral(" / ")), patterns.join(u' ')));
            dialog.setNameFilters(filters);
        }
    }
    addMessage(dialog, request.message);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The folder is remembered so the next dialog starts there.
    m_folder->remember(dialog.chosenPaths());
    return dialog.chosenPaths();
}

std::optional<FileDialogs::SaveChoice> QtFileDialogs::askSavePath(QWidget* parent, const SaveRequest& request)
{
    QFileDialog dialog(parent, QString(), m_folder->start());
    placeInFrontOfNotes(dialog, parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Our own dialog, so the message can be shown in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = nameFilters(request.types);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.selectFile(request.suggestedName);
    addMessage(dialog, request.message);
    // An accepted dialog with no selection counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_folder->remember(dialog.selectedFiles());
    // The selected filter's position in filters matches its position in request.types. indexOf
    // gives -1 when nothing matches, which exportPath maps to the first type.
    return SaveChoice{dialog.selectedFiles().constFirst(), int(filters.indexOf(dialog.selectedNameFilter()))};
}

void DesktopShareServices::copyToClipboard(std::unique_ptr<QMimeData> data)
{
    // The clipboard takes ownership, hence release().
    QGuiApplication::clipboard()->setMimeData(data.release());
}

bool DesktopShareServices::launchMailer(const QStringList& arguments)
{
    // Detached, so the mailer outlives this call. False only when the process could not be
    // started.
    return QProcess::startDetached(QStringLiteral("xdg-email"), arguments);
}

DocumentIO::DocumentIO(std::shared_ptr<FileDialogs> dialogs, std::unique_ptr<ShareServices> share,
                       std::shared_ptr<AlertPresenter> alerts)
    : m_dialogs(std::move(dialogs))
    , m_share(std::move(share))
    , m_alerts(std::move(alerts))
{
}

DocumentIO::~DocumentIO()
{
    // The QPointer is null once the menu deleted itself on close, so this deletes only a live
    // menu.
    delete m_shareMenu.data();
}

FileDialogs::OpenRequest DocumentIO::importRequest()
{
    FileDialogs::OpenRequest request;
    request.types = {{QStringLiteral("纯文本"), QStringLiteral("txt")},
                     {QStringLiteral("RTF 文稿"), QStringLiteral("rtf")},
                     {QStringLiteral("RTFD 文稿"), QStringLiteral("rtfd"), true}};
    request.multipleSelection = true;
    return request;
}

ImportedDocument DocumentIO::readForImport(const QString& path, NoteStore& store)
{
    // Read whole before the store is touched, so a missing, oversized or broken document throws
    // with no note or attachment stored.
    const documents::Document document = documents::readDocument(path);

    // On the heap so it can move into ImportedDocument. If a later step throws, it is destroyed
    // here and removes the attachments already stored.
    auto importer = std::make_unique<AttachmentImporter>(store);
    std::vector<Block> blocks;
    // The note keeps the vector: room for every line at once, not twice the
    // lines it grew to. Room never touched costs no memory.
    blocks.reserve(documents::piecesAtMost(document.text));
    // The lines of a long document mostly share their attributes, and many
    // are alike: they are stored one after another, and a line like the one
    // before it shares that one's stored bytes. Each line is made a block
    // as it is split off, so the lines are never all held twice.
    RichText::Series series;
    // The last distinct paragraph and its stored form. Equality is tested after markAddresses, so
    // link marks count. Three identical lines in a row are stored once and shared by three blocks,
    // but a line equal to one two back is stored again.
    std::optional<std::pair<AttributedString, RichText>> previous;
    documents::forEachPiece(document.text, [&](documents::DocumentPiece piece) {
        Block block;
        if (piece.kind == documents::DocumentPiece::Kind::Paragraph) {
            // Addresses in an imported document become links, as if typed.
            AttributedString text = std::move(piece.text);
            links::markAddresses(text);
            if (!previous || !(previous->first == text)) {
                RichText stored = series.store(text);
                previous.emplace(std::move(text), std::move(stored));
            }
            block.text = previous->second;
        } else {
            // readDocument has the file of every attachment it lets through.
            const QString name = document.importName(piece.fileName);
            block.kind = documents::attachmentKind(name);
            block.attachment = importer->import(name, document.files.at(piece.fileName));
        }
        blocks.push_back(std::move(block));
    });
    // An empty document still yields one empty block, so the note has a paragraph.
    if (blocks.empty())
        blocks.push_back(Block());

    // No note exists yet; the attachments remain uncommitted until addToStore.
    return ImportedDocument(store, std::move(blocks), document.warning, std::move(importer));
}

void DocumentIO::importDocument(const QString& path, NoteStore& store)
{
    readForImport(path, store).addToStore();
}

ImportedDocument::ImportedDocument(NoteStore& store, std::vector<Block> blocks, std::optional<QString> warning,
                                   std::unique_ptr<AttachmentImporter> attachments)
    : m_store(store)
    , m_blocks(std::move(blocks))
    , m_warning(std::move(warning))
    , m_attachments(std::move(attachments))
{
}

ImportedDocument::~ImportedDocument() = default;
ImportedDocument::ImportedDocument(ImportedDocument&&) noexcept = default;

void ImportedDocument::addToStore()
{
    // Null after the first call (or after a move), so a second call stores nothing.
    if (!m_attachments)
        return; // stored already
    // The note is created before commit(): if create() throws, the importer is still uncommitted
    // and removes the stored attachments.
    const QUuid id = m_store.create().id;
    m_attachments->commit();
    m_attachments.reset();
    std::optional<Note> note = m_store.note(id);
    // Once committed, the attachments stay even if the new note cannot be read back.
    if (!note)
        return;
    note->blocks = std::move(m_blocks);
    m_store.update(std::move(*note), true, true);
    if (m_warning)
        m_store.reportError(std::make_exception_ptr(AppError(*m_warning)));
}

void DocumentIO::exportNote(const NoteSource& source)
{
    const std::optional<Note> note = currentNote(source);
    if (!note)
        return;
    // Suggests ".rtfd", so RTFD, the first export type, is the default.
    const FileDialogs::SaveRequest request{documents::fileNameForTitle(note->title()) + QStringLiteral(".rtfd"),
                                           documents::exportTypes(), exportMessage};
    const std::optional<FileDialogs::SaveChoice> choice = m_dialogs->askSavePath(source.window, request);
    // An empty path counts as cancelled.
    if (!choice || choice->path.isEmpty())
        return;

    // The writer is chosen from the final path, e.g. "Plan.txt" gets plain text. Only RTFD renders
    // with its files; RTF and text show attachments by their file names.
    const QString path = documents::exportPath(*choice);
    const QString attachments = attachmentsDirectory(*source.store);
    try {
        switch (documents::documentTypeOf(path)) {
        case documents::DocumentType::Rtfd: {
            const documents::RenderedNote rendered = documents::renderNote(*note, attachments, true);
            documents::writeRtfd(path, rendered.text, rendered.files);
            break;
        }
        case documents::DocumentType::PlainText:
            documents::writeFile(path,
                                 documents::plainTextBytes(documents::renderNote(*note, attachments, false).text));
            break;
        case documents::DocumentType::Rtf:
            documents::writeFile(path, rtf::write(documents::renderNote(*note, attachments, false).text));
            break;
        }
    } catch (...) {
        // Any exception, not only AppError, goes to the store's reporting.
        source.store->reportError(std::current_exception());
    }
}

QString DocumentIO::copyActionText()
{
    return QStringLiteral("拷贝");
}

QString DocumentIO::mailActionText()
{
    return QStringLiteral("通过邮件发送");
}

void DocumentIO::share(const NoteSource& source, const QRect& rect, QWidget* view)
{
    if (!currentNote(source))
        return;
    // At most one share menu exists at a time.
    delete m_shareMenu.data();
    auto* menu = new QMenu(view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The entries commit and read the note again when chosen.
    NoteSource chosen = source;
    // The menu was shown right after a commit; the entries read the note afresh when chosen but do
    // not flush again.
    chosen.commitPendingEdits = nullptr;
    menu->addAction(copyActionText(), [this, chosen] { copyNote(chosen); });
    menu->addAction(mailActionText(), [this, chosen] { mailNote(chosen); });
    m_shareMenu = menu;
    // Without a view, rect is taken as global coordinates.
    menu->popup(view ? view->mapToGlobal(rect.bottomLeft()) : rect.bottomLeft());
}

void DocumentIO::copyNote(const NoteSource& source)
{
    const std::optional<Note> note = currentNote(source);
    if (!note)
        return;
    const AttributedString text = documents::renderNote(*note, attachmentsDirectory(*source.store), false).text;
    auto data = std::make_unique<QMimeData>();
    // The same bytes go under both RTF MIME types, for receivers that look for either.
    const QByteArray rtfBytes = rtf::write(text);
    data->setData(QStringLiteral("text/rtf"), rtfBytes);
    data->setData(QStringLiteral("application/rtf"), rtfBytes);
    QTextDocument document;
    // The HTML flavour comes from a QTextDocument filled with the rendered text.
    textdoc::setContents(document, text);
    data->setHtml(document.toHtml());
    data->setText(text.string());
    m_share->copyToClipboard(std::move(data));
}

void DocumentIO::mailNote(const NoteSource& source)
{
    const std::optional<Note> note = currentNote(source);
    if (!note)
        return;
    const QString attachments = attachmentsDirectory(*source.store);
    const documents::RenderedNote readable = documents::renderNote(*note, attachments, false);
    // Rendered twice: the readable version for the body and the .rtf attachment, and the one with
    // files only for the attachment list.
    const std::vector<documents::EmbeddedFile> files = documents::renderNote(*note, attachments, true).files;

    // The mail program reads the files after we return; they stay until the
    // next e-mail or until the program ends.
    auto folder = std::make_unique<QTemporaryDir>();
    // The "files" subfolder keeps embedded files apart from the .rtf, so one named like the
    // document cannot overwrite it.
    if (!folder->isValid() || !QDir(folder->path()).mkdir(QStringLiteral("files"))) {
        reportShareFailure(QStringLiteral("无法创建临时文件夹，未发送邮件。"));
        return;
    }
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), note->title(),
                          QStringLiteral("--body"), readable.text.string()};
    try {
        const QString document = folder->filePath(documents::fileNameForTitle(note->title()) + QStringLiteral(".rtf"));
        documents::writeFile(document, rtf::write(readable.text));
        arguments << QStringLiteral("--attach") << document;
        for (const documents::EmbeddedFile& file : files) {
            const QString path = folder->filePath(QStringLiteral("files/") + file.name);
            documents::writeFile(path, file.data);
            arguments << QStringLiteral("--attach") << path;
        }
    } catch (const AppError& error) {
        reportShareFailure(error.message);
        return;
    }
    if (!m_share->launchMailer(arguments)) {
        reportShareFailure(QStringLiteral("无法打开邮件程序：xdg-email 未能启动。"));
        return;
    }
    // Replacing the pointer deletes the previous e-mail's folder.
    m_mailFiles = std::move(folder);
}

void DocumentIO::reportShareFailure(const QString& message)
{
    // With no alert presenter, failures are dropped silently.
    if (m_alerts)
        m_alerts->present(message, QString());
}

} // namespace quorrin

/*
 * Reads and writes the documents that notes are imported from and exported to: plain text, RTF
 * with embedded pictures, and RTFD bundles holding an RTF text file and attachment files. Readers
 * refuse anything but regular files, cap the text at maximumDocumentBytes, and turn each failure
 * into an AppError with a message for the user. Files inside an RTFD are opened without following
 * links, and its attachments must have plain names and be PDFs or readable pictures. Writing an
 * RTFD fills a hidden staging bundle beside the target, then moves it in with renames, putting the
 * old bundle back if that fails.
 */
#include "Features/DocumentFormats.h"

#include "Features/EmbeddedPictures.h"

#include "Domain/AppError.h"
#include "Domain/TextDefaults.h"
#include "Persistence/BackupPackage.h"
#include "Core/Files/AtomicRename.h"
#include "Core/Files/FileNames.h"
#include "Core/Files/FileSystemError.h"
#include "Core/Files/NoFollowFile.h"
#include "Core/Files/SafeFileWriter.h"
#include "Core/Text/Rtf.h"
#include "Core/Text/RtfCodepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringConverter>
#include <QUuid>

#include <set>

#include <sys/stat.h>

namespace quorrin::documents {

namespace {

// The code page number the codepage decoder takes for GB18030 text.
constexpr int gb18030Codepage = 54936;

const QString unreadableAttachmentMessage = QStringLiteral("导入文件含无法读取的附件，未修改便笺。");

QString displayName(const QString& path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    // Falls back to the whole path when it has no file-name part.
    return name.isEmpty() ? path : name;
}

AppError documentTooLarge(const QString& path, qint64 size)
{
    const SizeBeyondLimit sizes = describeSizeBeyond(size, maximumDocumentBytes, maximumDocumentSizeText);
    return AppError(
        QStringLiteral("“%1”有 %2，超过可导入的文稿上限 %3，未导入。").arg(displayName(path), sizes.size, sizes.limit));
}

// A document's text file, refused unread when it is larger than an import
// takes; one that grows while it is read is refused too.
QByteArray readDocumentText(QFile& file, const QString& path)
{
    // The size reported before reading is checked first, so an oversized file is refused without
    // being read.
    if (file.size() > maximumDocumentBytes)
        throw documentTooLarge(path, file.size());
    // Reading one byte past the limit catches a file that grew after the size check: a single
    // extra byte makes the result larger than the limit.
    QByteArray bytes = file.read(maximumDocumentBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("无法读取文件“%1”：%2").arg(displayName(path), FileSystemError::reasonText(file)));
    if (bytes.size() > maximumDocumentBytes)
        throw documentTooLarge(path, bytes.size());
    return bytes;
}

// The user's own document, read with the user's rights; anything but a
// regular file (a directory, a FIFO that would block) is refused before
// reading.
QByteArray readUserFile(const QString& path)
{
    struct stat status {};
    // stat follows links, so a link to a regular file passes and the mode checked is that of its
    // target.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw AppError(QStringLiteral("找不到文件“%1”。").arg(displayName(path)));
    if (!S_ISREG(status.st_mode))
        throw AppError(QStringLiteral("无法读取“%1”：它不是普通文件。").arg(displayName(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件“%1”：%2").arg(displayName(path), FileSystemError::reasonText(file)));
    return readDocumentText(file, path);
}

// Why an RTF document read as nothing; the reader's notes tell a document
// nested too deeply from one that is no RTF at all.
AppError unreadableRtf(const QString& path, const rtf::ReadNotes& notes)
{
    if (notes.nestedTooDeeply)
        return AppError(QStringLiteral("无法读取“%1”：文稿的分组嵌套层数过多，超出可读取的范围。").arg(displayName(path)));
    return AppError(QStringLiteral("无法读取“%1”：它不是有效的 RTF 文稿。").arg(displayName(path)));
}

// What the user hears of a document read only in part.
std::optional<QString> partialReadWarning(const QString& path, const rtf::ReadNotes& notes)
{
    if (!notes.binaryCut)
        return std::nullopt;
    return QStringLiteral("“%1”中的二进制数据超出了文件末尾：已导入此前的内容，其后的内容无法读取。").arg(displayName(path));
}

AttributedString parseRtf(const QByteArray& bytes, const QString& path, std::optional<QString>& warning)
{
    rtf::ReadNotes notes;
    std::optional<AttributedString> text = rtf::read(bytes, &notes);
    if (!text)
        throw unreadableRtf(path, notes);
    // The warning is assigned on every successful parse, so a stale warning from an earlier read
    // is cleared.
    warning = partialReadWarning(path, notes);
    return std::move(*text);
}

// A file inside a bundle, never through a symbolic link and only when it is a
// regular file; the messages tell why it could not be read.
struct BundleFileMessages {
    QString missing;
    QString unsafe;
};

// `documentText` names the bundle when the file is its text, which is read
// only up to the size an import takes.
QByteArray readBundleFile(const QString& bundle, const QString& name, const BundleFileMessages& messages,
                          const std::optional<QString>& documentText = std::nullopt)
{
    // A FileSystemError from opening or reading becomes an AppError with the same message; the
    // AppErrors thrown inside pass straight through.
    try {
        NoFollowFile file = NoFollowFile::open(bundle, name);
        switch (file.status()) {
        case NoFollowFile::Status::missing: throw AppError(messages.missing);
        case NoFollowFile::Status::notRegularFile: throw AppError(messages.unsafe);
        case NoFollowFile::Status::opened: break;
        }
        if (documentText)
            return readDocumentText(file.file(), *documentText);
        QByteArray bytes = file.file().readAll();
        // A read error after a successful open is reported with the missing-file message.
        if (file.file().error() != QFileDevice::NoError)
            throw AppError(messages.missing);
        return bytes;
    } catch (const FileSystemError& error) {
        throw AppError(error.message());
    }
}

Document readRtfd(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        throw AppError(QStringLiteral("无法读取“%1”：它不是 RTFD 文稿。").arg(displayName(path)));
    // The bundle itself is the user's choice and may be reached through a
    // link; nothing inside it is.
    const QString bundle = info.canonicalFilePath();
    Document document;
    // The document's path is passed as `documentText`, so the text file is read with the import
    // size cap.
    document.text = parseRtf(
        readBundleFile(bundle, rtfdTextFileName,
                       {QStringLiteral("无法读取“%1”：文稿中缺少 %2。").arg(displayName(path), rtfdTextFileName),
                        QStringLiteral("无法读取“%1”：文稿中的 %2 是链接或非普通文件。")
                            .arg(displayName(path), rtfdTextFileName)},
                       path),
        path, document.warning);
    for (const AttachmentMark& mark : attachmentsIn(document.text)) {
        // An attachment named by several marks is read only once; all its marks share the one
        // file.
        if (document.files.count(mark.name))
            continue;
        // Names must be plain file names before they are joined to the bundle path.
        if (!filenames::isPlainFileName(mark.name))
            throw AppError(QStringLiteral("导入文件含不安全的附件名称“%1”，未修改便笺。").arg(mark.name));
        const QString unsafe =
            QStringLiteral("导入文件含不安全的附件“%1”（链接或非普通文件），未修改便笺。").arg(mark.name);
        QByteArray bytes = readBundleFile(bundle, mark.name, {unreadableAttachmentMessage, unsafe});
        // Anything but a PDF or a picture would be an image block that shows nothing.
        if (filenames::pathExtension(mark.name).toLower() != QLatin1String("pdf") && !isReadableImage(bytes))
            throw AppError(
                QStringLiteral("导入文件含不支持的附件“%1”（只能导入图片和 PDF），未修改便笺。").arg(mark.name));
        document.files.emplace(mark.name, std::move(bytes));
    }
    return document;
}

// A bare RTF holds its pictures inside; each becomes a file of the document,
// keyed by its position in the text.
Document readRtfWithPictures(const QByteArray& bytes, const QString& path)
{
    rtf::ReadNotes notes;
    std::optional<rtf::DocumentWithPictures> read = rtf::readWithPictures(bytes, &notes);
    if (!read)
        throw unreadableRtf(path, notes);
    Document document{std::move(read->text), {}, {}, partialReadWarning(path, notes)};
    // It has no bundle to hold the files its attachment groups name.
    if (!attachmentsIn(document.text).empty())
        throw AppError(unreadableAttachmentMessage);
    const QString& string = document.text.string();
    // Each attachment character with a numeric picture attribute becomes a file keyed by its
    // position: the picture at position 12 is stored as "picture-12", with its own name kept as
    // the import name and the character's attachment attribute set to that key.
    for (int position = 0; position < string.size(); ++position) {
        if (string.at(position) != QChar(rtf::attachmentCharacter))
            continue;
        const std::optional<CustomAttributeValue> index = document.text.customAt(position, rtf::pictureAttribute);
        // Characters without a numeric picture index are left as they are.
        if (!index || !std::holds_alternative<double>(*index))
            continue;
        // The index is stored as a double and truncated to pick the picture; `at` throws for an
        // index out of range.
        const EmbeddedFile file = pictureFile(read->pictures.at(std::size_t(std::get<double>(*index))));
        const QString key = QStringLiteral("picture-%1").arg(position);
        document.files.emplace(key, file.data);
        document.importNames.emplace(key, file.name);
        document.text.setCustom(position, 1, rtf::attachmentAttribute, key);
    }
    return document;
}

AppError writeError(const QString& path, const QString& reason)
{
    return AppError(QStringLiteral("无法写入“%1”：%2").arg(path, reason));
}

void removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // A link to a directory is removed as a link, not by deleting the directory it points to.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool entryExists(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a dangling link still counts as an existing entry.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

void validateBundleNames(const std::vector<EmbeddedFile>& files)
{
    // Names are compared case-folded, with the text file's own name taken in advance, so two
    // attachments differing only in case, or one named like the text file, are refused.
    std::set<QString> seen{rtfdTextFileName.toCaseFolded()};
    for (const EmbeddedFile& file : files) {
        if (!filenames::isPlainFileName(file.name) || !seen.insert(file.name.toCaseFolded()).second)
            throw AppError(QStringLiteral("附件名称“%1”无法写入 RTFD 文稿。").arg(file.name));
    }
}

} // namespace

DocumentType documentTypeOf(const QString& path)
{
    // A bundle may be named with a trailing "/".
    const QString extension = QFileInfo(QDir::cleanPath(path)).suffix().toLower();
    if (extension == QLatin1String("txt"))
        return DocumentType::PlainText;
    if (extension == QLatin1String("rtfd"))
        return DocumentType::Rtfd;
    // Any other extension, or none, is read as RTF.
    return DocumentType::Rtf;
}

QString Document::importName(const QString& key) const
{
    const auto found = importNames.find(key);
    // A key with no import name stands for itself.
    return found == importNames.end() ? key : found->second;
}

std::vector<AttachmentMark> attachmentsIn(const AttributedString& text)
{
    std::vector<AttachmentMark> marks;
    const QString& string = text.string();
    for (const AttributedString::Run& run : text.runs()) {
        const auto found = run.attributes.custom.find(rtf::attachmentAttribute);
        if (found == run.attributes.custom.end())
            continue;
        const auto* name = std::get_if<QString>(&found->second);
        if (!name)
            continue;
        // Only attachment characters inside a run carrying a string attachment attribute become
        // marks; several such characters in one run give one mark each, all with the same name.
        for (int position = run.start; position < run.start + run.length; ++position) {
            if (string.at(position) == QChar(rtf::attachmentCharacter))
                marks.push_back(AttachmentMark{position, *name});
        }
    }
    return marks;
}

AttributedString decodePlainText(const QByteArray& bytes)
{
    QString string;
    // A byte-order mark decides the encoding; without one, UTF-8 is tried, and on any invalid
    // sequence the bytes are decoded again as GB18030.
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        string = decoder.decode(bytes);
    } else {
        QStringDecoder utf8(QStringConverter::Utf8);
        string = utf8.decode(bytes);
        if (utf8.hasError())
            string = rtf::CodepageDecoder().decode(bytes, gb18030Codepage);
    }
    TextAttributes attributes;
    // The whole text becomes one run in the default system font and the dynamic text colour.
    attributes.font = TextFont::system(defaultFontSize);
    attributes.foreground = TextColor::dynamicText();
    return AttributedString(string, attributes);
}

SizeBeyondLimit describeSizeBeyond(qint64 size, qint64 limit, const QString& limitText)
{
    const QString readable = backup::readableSize(size);
    // When size and limit would read the same once rounded, exact byte counts are shown instead,
    // so the message visibly states a size larger than the limit.
    if (readable != backup::readableSize(limit))
        return {readable, limitText};
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    return {QStringLiteral("%1 字节").arg(chinese.toString(size)),
            QStringLiteral("%1（%2 字节）").arg(limitText, chinese.toString(limit))};
}

Document readDocument(const QString& path)
{
    // A missing path is reported before its type is looked at.
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("找不到文件“%1”。").arg(displayName(path)));
    switch (documentTypeOf(path)) {
    case DocumentType::PlainText: return Document{decodePlainText(readUserFile(path)), {}, {}, {}};
    case DocumentType::Rtfd: return readRtfd(path);
    case DocumentType::Rtf: break;
    }
    return readRtfWithPictures(readUserFile(path), path);
}

QByteArray plainTextBytes(const AttributedString& text)
{
    // QString::toUtf8 adds no byte-order mark, so decodePlainText reads this back through its
    // UTF-8 path.
    return text.string().toUtf8();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    try {
        // A FileSystemError from the writer becomes an AppError with the same message.
        writeFileSafely(path, bytes);
    } catch (const FileSystemError& error) {
        throw AppError(error.message());
    }
}

void writeRtfd(const QString& path, const AttributedString& text, const std::vector<EmbeddedFile>& files)
{
    // Attachment names are checked before anything is created on disk.
    validateBundleNames(files);
    const QFileInfo target(QDir::cleanPath(path));
    const QString parent = target.absolutePath();
    // A random token keeps the staging and set-aside names from colliding with leftovers or other
    // writes to the same target.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString staging = parent + QStringLiteral("/.") + target.fileName() + QStringLiteral(".new-") + token;
    const QString previous = parent + QStringLiteral("/.") + target.fileName() + QStringLiteral(".old-") + token;

    // mkdir fails when the staging name already exists, so an existing directory is never reused.
    if (!QDir().mkdir(staging))
        throw writeError(path, QStringLiteral("无法在所选文件夹中创建文件。"));
    try {
        writeFile(staging + u'/' + rtfdTextFileName, rtf::write(text));
        for (const EmbeddedFile& file : files)
            writeFile(staging + u'/' + file.name, file.data);
        // The old document is set aside, not deleted, until the new one is in place.
        const bool replacing = entryExists(target.absoluteFilePath());
        // If moving the new bundle into place fails, the old one is renamed back to the target
        // before the error propagates.
        if (replacing)
            renameNoReplace(target.absoluteFilePath(), previous);
        try {
            renameNoReplace(staging, target.absoluteFilePath());
        } catch (...) {
            if (replacing)
                renameNoReplace(previous, target.absoluteFilePath());
            throw;
        }
        if (replacing)
            removeEntry(previous);
    } catch (const FileSystemError& error) {
        // On any failure the staging directory is removed; a FileSystemError becomes an AppError
        // and anything else is rethrown unchanged.
        removeEntry(staging);
        throw AppError(error.message());
    } catch (...) {
        removeEntry(staging);
        throw;
    }
}

} // namespace quorrin::documents

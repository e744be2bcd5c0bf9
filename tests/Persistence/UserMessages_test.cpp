// The texts that reach the user when the store, a backup package or the
// file system fails: Chinese sentences, with a library's own words at most as
// a detail in parentheses.
#include "StoreFixtures.h"

#include "Domain/AppError.h"
#include "Persistence/BackupPackage.h"
#include "Core/Files/FileSystemError.h"
#include "Support/FsTestSupport.h"
#include "Support/SmallFileSystem.h"
#include "Support/UserFacingText.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <stdexcept>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

// Sizes below 1024 stay whole bytes; from 1024 up they show one decimal in the largest unit that
// fits, so 1536 / 1024 gives 1.5 KB and 3 << 30 = 3221225472 bytes gives 3.0 GB.
TEST(UserMessages, SizesUseChineseUnits)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 字节"},       {579, "579 字节"},       {1023, "1023 字节"},         {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {1048576, "1.0 MB"}, {qint64(3) << 30, "3.0 GB"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(backup::readableSize(bytes), QString::fromUtf8(expected)) << bytes;
}

// A failed save whose changes wait in memory says what went wrong, that
// every change is kept (notes and settings alike) and that it is saved by
// itself: never that the user should try again.
TEST(UserMessages, AWaitingSaveSaysWhatIsKeptAndThatItIsSavedByItself)
{
    const struct {
        const char* label;
        std::exception_ptr cause;
        QString expected;
    } cases[] = {
        {"disk full", std::make_exception_ptr(SqliteError(SQLITE_FULL, QStringLiteral("database or disk is full"))),
         QStringLiteral("磁盘空间不足，更改未能保存。所有更改仍保留在 Quorrin 中，腾出磁盘空间后会自动保存。")},
        {"database held", std::make_exception_ptr(SqliteError(SQLITE_BUSY, QStringLiteral("database is locked"))),
         QStringLiteral("便笺数据库正被其他程序占用，更改未能保存。所有更改仍保留在 Quorrin 中，数据库空出后会自动保存。")},
        {"database locked", std::make_exception_ptr(SqliteError(SQLITE_LOCKED, QStringLiteral("locked"))),
         QStringLiteral("便笺数据库正被其他程序占用，更改未能保存。所有更改仍保留在 Quorrin 中，数据库空出后会自动保存。")},
        {"preferences a folder", std::make_exception_ptr(AppError(QStringLiteral("无法写入文件“P”：是文件夹。"))),
         QStringLiteral("更改未能保存：无法写入文件“P”：是文件夹。所有更改仍保留在 Quorrin 中，Quorrin 会自动重试，直到保存成功。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Wrapping the cause marks the error as one of unsaved changes, and the text names the
        // cause's remedy: a full disk waits for free space, SQLITE_BUSY and SQLITE_LOCKED both
        // wait for the database, and any other AppError has its own message embedded, followed by
        // the promise of an automatic retry.
        const std::exception_ptr told = unsavedChangesError(c.cause);
        EXPECT_TRUE(isUnsavedChangesError(told));
        EXPECT_EQ(describeError(told), c.expected);
        // Told again, as a quit does, it reads the same.
        EXPECT_EQ(describeError(unsavedChangesError(told)), c.expected);
    }
}

// The cases cover errors no code words: an errno without a sentence of its own, a
// std::runtime_error from a library, and a thrown int that is not an exception at all.
TEST(UserMessages, FailuresOfEveryKindAreDescribedInChinese)
{
    const std::pair<const char*, std::exception_ptr> cases[] = {
        {"sqlite", std::make_exception_ptr(SqliteError(SQLITE_FULL, QStringLiteral("database or disk is full")))},
        {"json", std::make_exception_ptr(json::Error(QStringLiteral("应为数字"), QStringLiteral("notes[0].opacity")))},
        {"file system, known errno",
         std::make_exception_ptr(FileSystemError::fromErrno(QStringLiteral("无法写入文件"), QStringLiteral("/x"), ENOSPC))},
        {"file system, errno the program does not word",
         std::make_exception_ptr(FileSystemError::fromErrno(QStringLiteral("无法写入文件"), QStringLiteral("/x"), EPROTO))},
        {"a library's exception", std::make_exception_ptr(std::runtime_error("bad things happened"))},
        {"something else", std::make_exception_ptr(42)},
    };
    for (const auto& [name, error] : cases)
        EXPECT_TRUE(readsAsChinese(describeError(error))) << name << ": " << describeError(error).toStdString();
    // Outside a waiting save, a full disk gets its own sentence, without the text about kept
    // changes that unsavedChangesError adds.
    EXPECT_EQ(describeError(cases[0].second), QStringLiteral("磁盘空间不足，无法写入便笺数据库。"));
}

// The store is opened in a temporary data directory, and each package goes in a second temporary
// folder.
class PackageMessages : public ::testing::Test {
protected:
    // A package whose manifest.json holds `manifest`.
    QString packageWith(const QByteArray& manifest)
    {
        // The counter gives every package a new name (P1, P2, ...), so cases never share a package
        // folder.
        const QString package = out.filePath(QStringLiteral("P%1.quorrinbackup").arg(++made));
        writeFile(package + QStringLiteral("/manifest.json"), manifest);
        // The folder is made empty so that the manifest is the only part that can be at fault.
        QDir().mkpath(package + QStringLiteral("/Attachments"));
        return package;
    }

    // Only an AppError is caught; anything else thrown escapes and fails the test. A manifest that
    // restores returns a marker that does not start with the expected prefix, so the check fails.
    QString restoreMessage(const QString& package)
    {
        try {
            store->restoreBackup(package);
        } catch (const AppError& error) {
            return error.message;
        }
        return QStringLiteral("<restored>");
    }

    StoreDirectory directory;
    // This initializer calls into `directory`, so `directory` must be declared before `store`, or
    // it would be used before it is constructed.
    std::unique_ptr<NoteStore> store = directory.open();
    QTemporaryDir out;
    int made = 0;
};

TEST_F(PackageMessages, ManifestsThatCannotBeReadAreToldInChinese)
{
    const QByteArray valid = manifestPayload({textNote(1, "text")});
    struct Case {
        const char* name;
        QByteArray manifest;
        const char* expected; // the whole message, when it is worth pinning
    };
    QByteArray badColor = valid;
    // The 9 is the length of `"color":"`, so `color` is the index of the first character of the
    // colour's value.
    const qsizetype color = badColor.indexOf("\"color\":\"") + 9;
    // The value up to its closing quote becomes a name that matches no colour.
    badColor.replace(color, badColor.indexOf('"', color) - color, "mauve");
    QByteArray badId = valid;
    // The id of the note made by textNote(1, ...) is uuid(1) with twelve digits, and is replaced
    // by text that is not a UUID.
    badId.replace("\"id\":\"00000000-0000-4000-8000-000000000001\"", "\"id\":\"not-an-id\"");
    const Case cases[] = {
        {"illegal number", R"({"schemaVersion":6,"createdAt":0,"notes":[],"preferences":-})",
         "备份清单无法读取：不是有效的 JSON：数字无效（第 59 字节处）"},
        {"schema version beyond 64 bits", R"({"schemaVersion":1e30,"createdAt":0,"notes":[],"preferences":{}})",
         "备份清单无法读取：应为 64 位以内的整数（位置：schemaVersion）"},
        {"missing key", R"({"schemaVersion":6,"createdAt":0,"preferences":{}})", nullptr},
        {"not an object", "[1,2]", nullptr},
        {"garbage at the end", valid + "x", nullptr},
        {"colour naming no case", badColor, nullptr},
        {"id that is not one", badId, nullptr},
        {"truncated", valid.left(valid.size() / 2), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = restoreMessage(packageWith(c.manifest));
        // Whatever the cause, every message starts with the same prefix for an unreadable
        // manifest.
        EXPECT_TRUE(message.startsWith(QStringLiteral("备份清单无法读取："))) << message.toStdString();
        EXPECT_TRUE(readsAsChinese(message)) << message.toStdString();
        if (c.expected) {
            EXPECT_EQ(message, QString::fromUtf8(c.expected));
        }
    }
}

TEST_F(PackageMessages, ARestoreThatFillsTheDiskAtItsCommitIsKeptAndSaysSoInChinese)
{
    // The test is skipped wherever the small file system cannot be mounted.
    SmallFileSystem disk(1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    // This store lives on the small disk and opens without exclusive access.
    NoteStore small(disk.path() + QStringLiteral("/data"), false);
    std::vector<Note> many;
    // Thirty notes of 50000 characters each, with the letter 'a' + n % 26 (n = 1 gives 'b'), make
    // 1,500,000 characters, so the commit runs out of room.
    for (int n = 1; n <= 30; ++n)
        many.push_back(textNote(n, QString(50000, QChar(u'a' + n % 26))));
    const QString package = packageWith(manifestPayload(many));

    // The restore stands and waits for room, as every change does.
    small.restoreBackup(package);
    // All 30 notes are in memory even though the commit failed.
    EXPECT_EQ(small.notes().size(), many.size());
    // The failed commit is retried, and the error it reports is the waiting-save message for a
    // full disk.
    EXPECT_TRUE(small.isRetryingSave());
    EXPECT_EQ(describeError(small.lastError()),
              QStringLiteral("磁盘空间不足，更改未能保存。所有更改仍保留在 Quorrin 中，腾出磁盘空间后会自动保存。"));
}

} // namespace

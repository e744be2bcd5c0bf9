/*
 * Tests RecordStore, a SQLite file holding note records (id, payload blob, update time) and one
 * app-state blob, through creation, model detection, applying changes, failing saves, read-only
 * opening, copying, replacing, migration and destruction. The helpers build whole generations of
 * records whose payloads begin with the generation number, so after a failure or a crash a test
 * can tell which save every record and the app state came from. Child processes are killed in the
 * middle of writes to leave hot journals, and the tests check that the next opener sees one
 * committed state and that a file moved or copied over a store drops the old journal.
 */
#include "Core/Storage/RecordStore.h"

#include "Support/ChildProcess.h"
#include "Support/FileProtection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <set>

using namespace quorrin;
using quorrin::testing::ChildProcess;
using quorrin::testing::FileProtection;

namespace {

// Produces the generation, a colon, the index, a colon and 3000 'x' bytes; payloadFor(2, 7) starts
// with "2:7:".
QByteArray payloadFor(int generation, int index)
{
    // Large enough that a save of many records spans several pages.
    return QByteArray::number(generation) + ':' + QByteArray::number(index) + ':' + QByteArray(3000, 'x');
}

int generationOf(const QByteArray& payload)
{
    // Parses the text before the first colon: "2:7:xxx" gives 2, and a payload with no colon or an
    // empty one gives 0.
    return payload.left(payload.indexOf(':')).toInt();
}

RecordChanges generation(int number, int count)
{
    RecordChanges changes;
    // Every generation uses the ids ID-0 to ID-(count - 1) with the generation as updatedAt, so a
    // later generation overwrites the same records.
    for (int index = 0; index < count; ++index)
        changes.writes.push_back({QStringLiteral("ID-%1").arg(index), payloadFor(number, index), double(number)});
    // The app state uses index -1 so it carries the generation number too.
    changes.appState = payloadFor(number, -1);
    return changes;
}

std::map<QString, QByteArray> contents(RecordStore& store)
{
    std::map<QString, QByteArray> result;
    for (const StoredRecord& record : store.readRecords())
        result[record.id] = record.payload.value_or(QByteArray("<none>"));
    return result;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RecordStoreTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("Notes.sqlite")) const { return m_directory.filePath(name); }

    // A process killed in the middle of a write transaction on the store at
    // `store`, after SQLite had to write changed pages into the file itself,
    // leaves a hot journal beside it.
    static void killDuringWrite(const QString& store)
    {
        // ChildProcess runs the lambda in a separate process, so killing it does not end the test.
        ChildProcess child([store] {
            SqliteDatabase database(store, SqliteDatabase::Mode::ReadWrite);
            database.execute(QStringLiteral("PRAGMA cache_size = 2")); // forces pages out before the commit
            SqliteTransaction transaction(database);
            // Rewriting every payload and deleting half the rows makes the uncommitted transaction
            // touch many pages.
            database.execute(QStringLiteral("UPDATE NoteRecord SET payload = randomblob(3000)"));
            database.execute(QStringLiteral("DELETE FROM NoteRecord WHERE rowid % 2 = 0"));
            ::kill(::getpid(), SIGKILL);
            return 0;
        });
        ASSERT_TRUE(child.started());
        // The test takes -1 as the exit code ChildProcess gives for the killed child.
        EXPECT_EQ(child.exitCode(), -1);
        // The journal left beside the file is what the next opener must roll back.
        ASSERT_TRUE(QFile::exists(store + QStringLiteral("-journal")));
    }

    QTemporaryDir m_directory;
};

TEST_F(RecordStoreTest, NewStoreHasTheCurrentModel)
{
    {
        // The store is closed at the end of this scope before the metadata is read from the file.
        RecordStore store(path());
        EXPECT_TRUE(store.readRecords().empty());
        EXPECT_FALSE(store.readAppState());
    }
    const StoreMetadata metadata = RecordStore::readMetadata(path());
    EXPECT_EQ(metadata.modelVersion, RecordStore::currentModelVersion);
    EXPECT_EQ(RecordStore::modelOf(metadata), StoreModel::Current);
}

TEST_F(RecordStoreTest, ModelIsToldFromVersionAndTables)
{
    struct Case {
        StoreMetadata metadata;
        StoreModel model;
    };
    // Only version 2 with both flags set is Current, and only version 1 with the first flag set
    // and the second clear is Legacy; every other combination, version 3 included, is Unknown.
    const Case cases[] = {
        {{2, true, true}, StoreModel::Current},
        {{1, true, false}, StoreModel::Legacy},
        {{1, true, true}, StoreModel::Unknown},
        {{2, true, false}, StoreModel::Unknown},
        {{2, false, true}, StoreModel::Unknown},
        {{3, true, true}, StoreModel::Unknown},
        {{0, false, false}, StoreModel::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordStore::modelOf(c.metadata), c.model) << c.metadata.modelVersion;
}

TEST_F(RecordStoreTest, OpeningRefusesFilesOfOtherModelsAndLeavesThemAlone)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"legacy", [](const QString& p) { RecordStore::createLegacy(p); }},
        {"newer version",
         [](const QString& p) {
             { RecordStore store(p); }
             // A current store whose user version is raised to 3, newer than this code knows.
             SqliteDatabase(p, SqliteDatabase::Mode::ReadWrite).setUserVersion(3);
         }},
        {"foreign database",
         [](const QString& p) {
             // A valid SQLite file with none of the store's tables.
             SqliteDatabase(p, SqliteDatabase::Mode::ReadWriteCreate).execute(QStringLiteral("CREATE TABLE Other (x)"));
         }},
        {"not a database",
         [](const QString& p) {
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 2048 'z' bytes, which SQLite cannot read as a database.
             file.write(QByteArray(2048, 'z'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".sqlite"));
        c.make(file);
        // Bytes are compared after both failed opens, so refusing a file must not write to it.
        const QByteArray before = fileBytes(file);
        EXPECT_ANY_THROW(RecordStore store(file));
        EXPECT_ANY_THROW(RecordStore::openReadOnly(file));
        EXPECT_EQ(fileBytes(file), before);
    }
}

TEST_F(RecordStoreTest, ApplyWritesUpdatesAndDeletesRecords)
{
    RecordStore store(path());
    RecordChanges first;
    // C gets an empty payload, checked below to still read back as a blob.
    first.writes = {{QStringLiteral("A"), "one", 1}, {QStringLiteral("B"), "two", 2}, {QStringLiteral("C"), "", 3}};
    store.apply(first);

    RecordChanges second;
    second.writes = {{QStringLiteral("A"), "uno", 10}};
    // Deleting an id that was never stored is not an error.
    second.deletions = {QStringLiteral("B"), QStringLiteral("missing")};
    store.apply(second);

    const std::vector<StoredRecord> records = store.readRecords();
    ASSERT_EQ(records.size(), 2u);
    std::map<QString, StoredRecord> byId;
    for (const StoredRecord& record : records)
        byId[record.id] = record;
    EXPECT_EQ(byId[QStringLiteral("A")].payload, QByteArray("uno"));
    // The update time is replaced along with the payload.
    EXPECT_EQ(byId[QStringLiteral("A")].updatedAt, 10);
    // An empty payload is still a blob.
    EXPECT_EQ(byId[QStringLiteral("C")].payload, QByteArray(""));
}

TEST_F(RecordStoreTest, AppStateIsInsertedOnceAndThenOverwritten)
{
    RecordStore store(path());
    RecordChanges changes;
    changes.appState = QByteArray("first");
    store.apply(changes);
    changes.appState = QByteArray("second");
    store.apply(changes);
    EXPECT_EQ(store.readAppState(), QByteArray("second"));

    // Reads the table directly: two applies must leave a single AppState row.
    SqliteDatabase database(path(), SqliteDatabase::Mode::ReadOnly);
    SqliteStatement count = database.prepare(QStringLiteral("SELECT count(*) FROM AppState"));
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt64(0), 1);
}

TEST_F(RecordStoreTest, OnlyTheFirstAppStateRowCountsAndNonBlobPayloadsReadAsAbsent)
{
    { RecordStore store(path()); }
    {
        // A file written by something else: no constraint stops these rows.
        SqliteDatabase database(path(), SqliteDatabase::Mode::ReadWrite);
        // Recreates NoteRecord without a blob column type, so a text payload and a NULL can be
        // stored, and adds two AppState rows.
        database.execute(QStringLiteral("DROP TABLE NoteRecord;"
                                        "CREATE TABLE NoteRecord (id TEXT UNIQUE, payload, updatedAt REAL);"
                                        "INSERT INTO NoteRecord VALUES ('text', 'not a blob', 0), ('null', NULL, 0);"
                                        "INSERT INTO AppState VALUES (x'01'), (x'02');"));
    }
    RecordStore store(path());
    // Of the two rows, the first one's value is read.
    EXPECT_EQ(store.readAppState(), QByteArray("\x01"));
    for (const StoredRecord& record : store.readRecords())
        EXPECT_FALSE(record.payload) << record.id.toStdString();

    RecordChanges changes;
    changes.appState = QByteArray("new");
    // A later apply still writes the app state read back next, despite the extra row.
    store.apply(changes);
    EXPECT_EQ(store.readAppState(), QByteArray("new"));
}

TEST_F(RecordStoreTest, FailingSaveRollsBackAndLeavesDataUnchanged)
{
    enum class Fault { ReadOnlyFile, FileProtectedWhileOpen, ReaderBlocksCommit };
    for (const Fault fault : {Fault::ReadOnlyFile, Fault::FileProtectedWhileOpen, Fault::ReaderBlocksCommit}) {
        SCOPED_TRACE(int(fault));
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("Notes.sqlite"));
        std::map<QString, QByteArray> before;
        {
            RecordStore store(file);
            // Twenty records of generation 1 are the state every failure must leave behind.
            store.apply(generation(1, 20));
            before = contents(store);
        }

        RecordChanges changes = generation(2, 20);
        // Generation 2 plus the deletion of ID-3, so a successful apply leaves 19 records.
        changes.deletions = {QStringLiteral("ID-3")};
        std::optional<FileProtection> protection;
        std::optional<SqliteDatabase> reader;
        std::optional<SqliteStatement> readerStatement;
        if (fault == Fault::ReadOnlyFile) {
            protection.emplace(file);
            // When the file cannot be made read-only on this system, the case is skipped.
            if (!protection->isActive())
                continue;
        }
        {
            RecordStore store(file, std::chrono::milliseconds(20));
            if (fault == Fault::FileProtectedWhileOpen) {
                protection.emplace(file);
                // Protection is applied after the store is open; the case is skipped where that
                // does not stop a writer already holding the file.
                if (!protection->stopsOpenWriters())
                    continue;
            }
            if (fault == Fault::ReaderBlocksCommit) {
                // An open read transaction keeps the writer from committing.
                reader.emplace(file, SqliteDatabase::Mode::ReadOnly);
                reader->execute(QStringLiteral("BEGIN"));
                readerStatement.emplace(reader->prepare(QStringLiteral("SELECT count(*) FROM NoteRecord")));
                // Stepping the statement is what starts the read, since a plain BEGIN in SQLite
                // takes no lock until the first read.
                ASSERT_TRUE(readerStatement->step());
            }
            // Each fault has to surface as SqliteError from apply.
            EXPECT_THROW(store.apply(changes), SqliteError);
            // Reader and protection are released before the checks so the same connection can read
            // again.
            readerStatement.reset();
            reader.reset();
            protection.reset();
            // The same connection sees the old data and keeps working.
            EXPECT_EQ(contents(store), before);
            // The app state is still generation 1's, so the failed apply left nothing half
            // written.
            EXPECT_EQ(store.readAppState(), payloadFor(1, -1));
        }
        RecordStore reopened(file);
        EXPECT_EQ(contents(reopened), before);
        // On a reopened store the same changes apply: twenty records written and ID-3 deleted
        // leave 19.
        reopened.apply(changes);
        EXPECT_EQ(reopened.readRecords().size(), 19u);
    }
}

TEST_F(RecordStoreTest, MetadataIsReadWithoutWriteAccess)
{
    { RecordStore store(path()); }
    const QByteArray before = fileBytes(path());
    const QDateTime modified = QFileInfo(path()).lastModified();
    {
        FileProtection protection(path());
        // Making the directory read-only stops any journal or side file from being created next to
        // the store.
        QFile::setPermissions(m_directory.path(), QFile::ReadOwner | QFile::ExeOwner);
        const StoreMetadata metadata = RecordStore::readMetadata(path());
        // Write access is given back before the assertions, so the temporary directory can still
        // be removed if they fail.
        QFile::setPermissions(m_directory.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(metadata.modelVersion, RecordStore::currentModelVersion);
    }
    EXPECT_EQ(fileBytes(path()), before);
    // The modification time is unchanged as well, so the read did not write to the file.
    EXPECT_EQ(QFileInfo(path()).lastModified(), modified);
    // No journal or other file was left beside the store.
    EXPECT_EQ(QDir(m_directory.path()).entryList(QDir::Files), QStringList{QStringLiteral("Notes.sqlite")});
    // A missing file is an error instead of a new store.
    EXPECT_THROW(RecordStore::readMetadata(path(QStringLiteral("missing.sqlite"))), RecordStoreError);
}

TEST_F(RecordStoreTest, ReadOnlyOpeningReadsWithoutWriteAccessAndNeverCreates)
{
    {
        RecordStore store(path());
        store.apply(generation(1, 3));
    }
    const QByteArray before = fileBytes(path());
    {
        FileProtection protection(path());
        QFile::setPermissions(m_directory.path(), QFile::ReadOwner | QFile::ExeOwner);
        RecordStore store = RecordStore::openReadOnly(path());
        EXPECT_EQ(contents(store).size(), 3u);
        EXPECT_EQ(store.readAppState(), payloadFor(1, -1));
        // The store opened read-only refuses to apply changes.
        EXPECT_ANY_THROW(store.apply(generation(2, 1)));
        QFile::setPermissions(m_directory.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(QDir(m_directory.path()).entryList(QDir::Files), QStringList{QStringLiteral("Notes.sqlite")});

    // What opening for writing would turn into a new store is refused.
    EXPECT_THROW(RecordStore::openReadOnly(path(QStringLiteral("missing.sqlite"))), RecordStoreError);
    // Creates a zero-byte file, which SQLite would open as an empty database; openReadOnly refuses
    // it and leaves it empty.
    ASSERT_TRUE(QFile(path(QStringLiteral("empty.sqlite"))).open(QIODevice::WriteOnly));
    EXPECT_THROW(RecordStore::openReadOnly(path(QStringLiteral("empty.sqlite"))), RecordStoreError);
    EXPECT_EQ(fileBytes(path(QStringLiteral("empty.sqlite"))), QByteArray());
}

TEST_F(RecordStoreTest, ReadingADamagedFileThatClaimsWriteAheadLoggingLeavesNoSideFiles)
{
    // A file the store fuzzer found: a header announcing write-ahead logging
    // made every read-only open leave "-wal" and "-shm" beside it.
    const QByteArray damaged = fileBytes(QStringLiteral(QUORRIN_FUZZ_CORPUS "/store/wal-header.sqlite"));
    // Guards against a missing corpus file making the rest of the test pass trivially.
    ASSERT_FALSE(damaged.isEmpty());
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    EXPECT_ANY_THROW(RecordStore::readMetadata(path()));
    EXPECT_ANY_THROW(RecordStore::openReadOnly(path()));
    // Hidden files are listed too, so any "-wal" or "-shm" left behind would show up.
    EXPECT_EQ(QDir(m_directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Notes.sqlite")});
    EXPECT_EQ(fileBytes(path()), damaged);
}

TEST_F(RecordStoreTest, CopyIsConsistentAndReplacesTheDestination)
{
    RecordStore store(path());
    store.apply(generation(1, 5));
    const QString copyPath = path(QStringLiteral("Copy.sqlite"));
    {
        // The destination starts as a non-database file with a stale journal beside it, both of
        // which the copy must replace.
        QFile stale(copyPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        QFile staleJournal(copyPath + QStringLiteral("-journal"));
        ASSERT_TRUE(staleJournal.open(QIODevice::WriteOnly));
        staleJournal.write(QByteArray(512, '\x01'));
    }
    // The static copy works from the source path, with the store still open.
    RecordStore::copy(path(), copyPath);
    {
        RecordStore copy(copyPath);
        EXPECT_EQ(contents(copy), contents(store));
        EXPECT_EQ(copy.readAppState(), payloadFor(1, -1));
    }
    store.apply(generation(2, 5));
    // copyTo copies from the open store over the earlier copy.
    store.copyTo(copyPath);
    RecordStore copy(copyPath);
    EXPECT_EQ(contents(copy), contents(store));
    EXPECT_EQ(RecordStore::modelOf(RecordStore::readMetadata(copyPath)), StoreModel::Current);
    // Neither the old journal nor any *.tmp file is left in the directory.
    EXPECT_FALSE(QFile::exists(copyPath + QStringLiteral("-journal")));
    const QStringList leftovers = QDir(m_directory.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(',').toStdString();
}

TEST_F(RecordStoreTest, LegacyStoreMigratesIntoANewFileKeepingEveryRecord)
{
    const QString legacy = path(QStringLiteral("Legacy.sqlite"));
    RecordStore::createLegacy(legacy);
    {
        SqliteDatabase database(legacy, SqliteDatabase::Mode::ReadWrite);
        // Rows go straight into the legacy table with blobs "AB" and "C" and their times.
        database.execute(QStringLiteral("INSERT INTO NoteRecord VALUES ('A', x'4142', 1.5), ('B', x'43', 2.5)"));
    }
    EXPECT_EQ(RecordStore::modelOf(RecordStore::readMetadata(legacy)), StoreModel::Legacy);
    const QByteArray legacyBytes = fileBytes(legacy);

    const QString migrated = path(QStringLiteral("Migration.sqlite"));
    RecordStore::migrateLegacy(legacy, migrated);
    // Migration reads the legacy file without changing a byte of it.
    EXPECT_EQ(fileBytes(legacy), legacyBytes);
    EXPECT_EQ(RecordStore::modelOf(RecordStore::readMetadata(migrated)), StoreModel::Current);
    RecordStore store(migrated);
    EXPECT_EQ(contents(store), (std::map<QString, QByteArray>{{QStringLiteral("A"), "AB"}, {QStringLiteral("B"), "C"}}));
    // A legacy store has no app state to carry over.
    EXPECT_FALSE(store.readAppState());

    // The target must be new, and only legacy stores migrate.
    EXPECT_THROW(RecordStore::migrateLegacy(legacy, migrated), RecordStoreError);
    // Migrating a store that is already current is refused, and no target file is created.
    EXPECT_THROW(RecordStore::migrateLegacy(migrated, path(QStringLiteral("Other.sqlite"))), RecordStoreError);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Other.sqlite"))));
}

// The hot journal of a store that a file is moved or copied over belongs to
// the old file: played back into the new one, it would bring back old pages.
TEST_F(RecordStoreTest, AFileMovedOrCopiedOverAStoreDropsTheOldFilesJournal)
{
    // Three ways of putting the source file where the store was.
    const std::pair<const char*, std::function<void(const QString&, const QString&)>> ways[] = {
        {"replace", [](const QString& from, const QString& to) { RecordStore::replace(from, to); }},
        {"copy", [](const QString& from, const QString& to) { RecordStore::copy(from, to); }},
        {"copyTo", [](const QString& from, const QString& to) { RecordStore(from).copyTo(to); }},
    };
    for (const auto& [name, moveOver] : ways) {
        SCOPED_TRACE(name);
        const QString source = path(QStringLiteral("Source.sqlite"));
        std::map<QString, QByteArray> expected;
        {
            RecordStore store(path());
            // Sixty records make the store large enough for the killed write to leave a hot
            // journal.
            store.apply(generation(1, 60));
            RecordStore fresh(source);
            fresh.apply(generation(2, 5));
            expected = contents(fresh);
        }
        // Leaves a hot journal beside the target just before it is replaced.
        killDuringWrite(path());

        moveOver(source, path());
        // The old file's journal is gone after the move or copy.
        EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
        {
            RecordStore store(path());
            // The store holds exactly the source's records, with nothing from the old file or its
            // journal.
            EXPECT_EQ(contents(store), expected);
        }
        // Both files are removed so the next way starts from empty paths.
        RecordStore::destroy(path());
        RecordStore::destroy(source);
    }
}

TEST_F(RecordStoreTest, DestroyRemovesTheFileAndItsJournals)
{
    { RecordStore store(path()); }
    // An empty journal beside the store, which destroy must remove too.
    QFile journal(path() + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    RecordStore::destroy(path());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(journal.exists());
    RecordStore::destroy(path()); // nothing left: no error
}

// A process killed in the middle of a write transaction, after SQLite had to
// write changed pages into the file itself, leaves a hot journal behind. The
// next opener must see the last committed state.
TEST_F(RecordStoreTest, KillBetweenStatementsLeavesTheCommittedData)
{
    std::map<QString, QByteArray> before;
    {
        RecordStore store(path());
        store.apply(generation(1, 60));
        before = contents(store);
    }
    killDuringWrite(path());

    // After the crash the metadata still reads as the current model.
    EXPECT_EQ(RecordStore::modelOf(RecordStore::readMetadata(path())), StoreModel::Current);
    RecordStore store(path());
    // The opener rolls back the hot journal and sees generation 1 as committed.
    EXPECT_EQ(contents(store), before);
}

// Kills a process that keeps saving whole generations at varying moments: the
// store must always open with one complete generation.
TEST_F(RecordStoreTest, KillDuringSavesLeavesOneWholeGeneration)
{
    // Forty records per generation make each save span many pages.
    constexpr int recordCount = 40;
    {
        RecordStore store(path());
        store.apply(generation(0, recordCount));
    }
    // Kill delays from none to 30 ms hit the child at different points of its saves.
    for (const int delayMicroseconds : {0, 500, 2000, 5000, 12000, 30000}) {
        SCOPED_TRACE(delayMicroseconds);
        ChildProcess child([this] {
            RecordStore store(path());
            // The child saves generation after generation until it is killed.
            for (int number = 1;; ++number)
                store.apply(generation(number, recordCount));
            return 0;
        });
        ASSERT_TRUE(child.started());
        ::usleep(useconds_t(delayMicroseconds));
        child.kill();
        child.wait();

        // Reading the metadata must succeed after the kill; a throw here fails the test.
        RecordStore::readMetadata(path());
        RecordStore store(path());
        const std::vector<StoredRecord> records = store.readRecords();
        // Every save writes the same forty ids, so the count never changes.
        ASSERT_EQ(records.size(), size_t(recordCount));
        std::set<int> generations;
        for (const StoredRecord& record : records)
            generations.insert(generationOf(record.payload.value_or(QByteArray())));
        ASSERT_TRUE(store.readAppState());
        // The app state's generation joins the set, so records and app state must come from the
        // same save.
        generations.insert(generationOf(*store.readAppState()));
        EXPECT_EQ(generations.size(), 1u);
    }
}

} // namespace

#include "StoreFixtures.h"

#include "Persistence/BackupTestSupport.h"
#include "Support/DatabaseHeldElsewhere.h"
#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

enum class Work { Backup, Restore, CloseRetentionUpgrade };

const QString typedWhileHeld = QStringLiteral("typed while held");
const QString packaged = QStringLiteral("packaged");

Preferences storedPreferences(const QString& storePath)
{
    const std::optional<QByteArray> appState = RecordStore(storePath).readAppState();
    return appState ? json::decode<BackupManifest>(*appState).preferences : Preferences();
}

QString firstText(const Note& note)
{
    return note.blocks.front().text.attributed().string();
}

// A store writing in the background whose database another program holds
// while the user makes a backup or restores one, or while the store upgrades
// the closed notes: none of them waits for the database, what they change is
// kept and told as changes waiting to be saved, and it lands once the
// database is free.
class NoteStorePackagesWhileHeld : public BackgroundWritingStore, public ::testing::WithParamInterface<Work> {
protected:
    void SetUp() override
    {
        openWithOneNote();
        ASSERT_TRUE(eventually([&] { return commits == 1; }));
    }

    // Saves the fixture's note changed at once and waits for its record.
    void storeNow(const Note& changed)
    {
        const int before = commits;
        note = changed;
        store->update(changed, true, false);
        ASSERT_TRUE(eventually([&] { return commits == before + 1; }));
    }

    std::optional<Note> record(const QUuid& id) const { return storedRecord(directory.storePath(), id); }

    // With the database free.
    void prepare()
    {
        switch (GetParam()) {
        case Work::Backup: break;
        case Work::Restore: {
            Note inPackage = note;
            inPackage.blocks.front().text = RichText(packaged, TextFont::system(14));
            storeNow(inPackage);
            store->backup(package);
            const int before = commits;
            dropped = store->create(AttributedString(QStringLiteral("not in the package"))).id;
            ASSERT_TRUE(eventually([&] { return commits == before + 1; }));
            ASSERT_TRUE(record(dropped));
            break;
        }
        case Work::CloseRetentionUpgrade: {
            Note closed = note;
            closed.deletedAt = Date{700000300};
            closed.deletionIsExplicit = false;
            storeNow(closed);
            break;
        }
        }
    }

    void act()
    {
        switch (GetParam()) {
        case Work::Backup: store->backup(written); break;
        case Work::Restore: store->restoreBackup(package); break;
        case Work::CloseRetentionUpgrade: EXPECT_EQ(store->upgradeCloseRetentionIfNeeded(), 1); break;
        }
    }

    // In memory, or in the package written.
    void expectApplied() const
    {
        switch (GetParam()) {
        case Work::Backup:
            EXPECT_EQ(firstText(readManifestFile(written + "/manifest.json").notes.at(0)), typedWhileHeld);
            break;
        case Work::Restore: {
            EXPECT_EQ(firstText(*store->note(note.id)), packaged);
            EXPECT_FALSE(store->findNote(dropped));
            // The safety copy holds what was shown, the typing not yet saved
            // included.
            const QStringList safety = QDir(directory.file("Recovery")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            ASSERT_EQ(safety.size(), 1);
            const BackupManifest before = readManifestFile(directory.file("Recovery/" + safety[0] + "/manifest.json"));
            EXPECT_EQ(firstText(before.notes.at(0)), typedWhileHeld);
            break;
        }
        case Work::CloseRetentionUpgrade:
            EXPECT_FALSE(store->note(note.id)->deletedAt);
            EXPECT_TRUE(store->preferences().isCloseRetentionUpgraded());
            break;
        }
    }

    void expectStored() const
    {
        switch (GetParam()) {
        case Work::Backup: EXPECT_EQ(storedText(directory.storePath(), note.id), typedWhileHeld); break;
        case Work::Restore:
            EXPECT_EQ(storedText(directory.storePath(), note.id), packaged);
            EXPECT_FALSE(record(dropped));
            break;
        case Work::CloseRetentionUpgrade:
            EXPECT_FALSE(record(note.id)->deletedAt);
            EXPECT_TRUE(storedPreferences(directory.storePath()).isCloseRetentionUpgraded());
            break;
        }
    }

    QTemporaryDir out;
    QString package = out.filePath("Earlier.quorrinbackup");
    QString written = out.filePath("Now.quorrinbackup");
    QUuid dropped; // a note the restore leaves out
};

TEST_P(NoteStorePackagesWhileHeld, TheChangeIsKeptAndLandsOnceTheDatabaseIsFree)
{
    prepare();
    setText(typedWhileHeld, false, false); // waiting for the quiet period
    std::vector<bool> heard; // every note announced, with whether the failure was known
    QObject::connect(store.get(), &NoteStore::notesChanged, [&](std::optional<QUuid> id) {
        EXPECT_EQ(id, std::nullopt);
        heard.push_back(bool(store->lastError()));
    });

    DatabaseHeldElsewhere holder(directory.storePath());
    act();
    // Waiting for the database would have taken its failure in.
    EXPECT_FALSE(store->lastError());
    EXPECT_TRUE(heard.empty());
    expectApplied();
    ASSERT_TRUE(eventually([&] { return errors == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
    expectApplied();
    // Only a restore tells the windows, once its write has ended.
    EXPECT_EQ(heard, GetParam() == Work::Restore ? std::vector<bool>{true} : std::vector<bool>{});

    holder.release();
    const int before = commits;
    directory.retry->fire();
    ASSERT_TRUE(eventually([&] { return commits == before + 1; }));
    EXPECT_FALSE(store->isRetryingSave());
    expectStored();
    EXPECT_EQ(errors, 1);
}

INSTANTIATE_TEST_SUITE_P(Packages, NoteStorePackagesWhileHeld,
                         ::testing::Values(Work::Backup, Work::Restore, Work::CloseRetentionUpgrade),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             switch (info.param) {
                             case Work::Backup: return "Backup";
                             case Work::Restore: return "Restore";
                             case Work::CloseRetentionUpgrade: return "CloseRetentionUpgrade";
                             }
                             return "";
                         });

} // namespace

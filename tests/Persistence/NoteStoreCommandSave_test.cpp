#include "StoreFixtures.h"

#include "Support/DatabaseHeldElsewhere.h"
#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

// A store writing in the background, with the database another program may
// hold: the saves of commands and the store's own attempts again.
class NoteStoreCommandSaveTest : public BackgroundWritingStore {
protected:
    void SetUp() override
    {
        openWithOneNote();
        ASSERT_TRUE(eventually([&] { return commits == 1; }));
    }

    void edit(const QString& text, bool immediate, bool notify = false) { setText(text, immediate, notify); }
};

// Observers hear of a command's change once its records are written, or
// failed to be: what they read then is what the store holds.
TEST_F(NoteStoreCommandSaveTest, ACommandIsAnnouncedOnlyOnceItsWriteHasEnded)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "database held" : "database free");
        std::optional<DatabaseHeldElsewhere> holder;
        if (held)
            holder.emplace(directory.storePath());
        std::vector<QString> onDisk;
        std::vector<bool> failureKnown;
        const QMetaObject::Connection listening
            = QObject::connect(store.get(), &NoteStore::notesChanged, [&](std::optional<QUuid>) {
                  failureKnown.push_back(bool(store->lastError()));
                  if (!held)
                      onDisk.push_back(storedText(directory.storePath(), note.id));
              });
        const QString text = held ? QStringLiteral("held") : QStringLiteral("free");
        edit(text, true, true);
        EXPECT_TRUE(failureKnown.empty()); // still being written
        ASSERT_TRUE(eventually([&] { return !failureKnown.empty(); }));
        EXPECT_EQ(failureKnown, std::vector<bool>{held});
        if (!held) {
            EXPECT_EQ(onDisk, std::vector<QString>{text});
        }
        QObject::disconnect(listening);
        if (holder) {
            holder->release();
            const int before = commits;
            directory.retry->fire();
            ASSERT_TRUE(eventually([&] { return commits == before + 1; }));
        }
    }
}

// While another program holds the database, a command and an attempt again
// are started and the event loop goes on: neither waits for the write in
// flight nor for the database, and what the command changed is saved once
// the database is free.
TEST_F(NoteStoreCommandSaveTest, NeitherACommandNorARetryWaitsForTheDatabase)
{
    DatabaseHeldElsewhere holder(directory.storePath());
    edit(QStringLiteral("typed"), false);
    directory.timer->fire(); // written in the background, waiting for the database

    edit(QStringLiteral("command"), true, true);
    // Waiting for the write in flight would have taken in its failure.
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(store->lastError());
    EXPECT_EQ(store->note(note.id)->blocks.front().text.attributed().string(), QStringLiteral("command"));
    ASSERT_TRUE(eventually([&] { return errors == 2; }, std::chrono::seconds(20))); // typing's, then the command's
    ASSERT_TRUE(directory.retry->isPending());

    const std::exception_ptr told = store->lastError();
    const int attempts = directory.retry->starts;
    directory.retry->fire();
    // The attempt runs in the background: nothing of it is known yet.
    EXPECT_EQ(store->lastError(), told);
    EXPECT_EQ(directory.retry->starts, attempts);
    ASSERT_TRUE(eventually([&] { return directory.retry->starts == attempts + 1; }));
    EXPECT_EQ(errors, 2); // an attempt again is not told

    holder.release();
    const int before = commits;
    directory.retry->fire();
    ASSERT_TRUE(eventually([&] { return commits == before + 1; }));
    EXPECT_FALSE(store->isRetryingSave());
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("command"));
}

// A command given while records are written follows that write at once,
// taking typing's changes along, and announces itself after its own write.
TEST_F(NoteStoreCommandSaveTest, ACommandDuringAWriteIsWrittenRightAfterIt)
{
    const int before = commits;
    edit(QStringLiteral("typed"), false);
    directory.timer->fire();
    int announced = 0;
    QObject::connect(store.get(), &NoteStore::notesChanged, [&](std::optional<QUuid>) {
        ++announced;
        EXPECT_EQ(commits, before + 2);
    });
    edit(QStringLiteral("command"), true, true);
    edit(QStringLiteral("command, typed on"), false);
    ASSERT_TRUE(eventually([&] { return announced == 1; }));
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("command, typed on"));
    EXPECT_FALSE(directory.timer->isPending());
}

// A store closed while records are written still writes the command that
// was to follow them.
TEST_F(NoteStoreCommandSaveTest, ACommandWaitingForAWriteIsWrittenWhenTheStoreCloses)
{
    edit(QStringLiteral("typed"), false);
    directory.timer->fire();
    edit(QStringLiteral("command"), true, true);
    store.reset();
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("command"));
}

// The preferences as the store file holds them, read with a connection of the
// caller's own.
Preferences storedPreferences(const QString& storePath)
{
    const std::optional<QByteArray> appState = RecordStore(storePath).readAppState();
    return appState ? json::decode<BackupManifest>(*appState).preferences : Preferences();
}

// Every command on the store while another program holds the database: the
// change is made at once and kept, nothing waits for the database, the
// failure is told as changes that wait, observers hear of it once the write
// has ended, and the change is stored once the database is free.
TEST_F(NoteStoreCommandSaveTest, ACommandOnTheStoreIsKeptWhileTheDatabaseIsHeld)
{
    struct Case {
        const char* name;
        std::function<void(const QUuid&)> act;
        std::function<bool(const QUuid&)> applied; // in memory
        std::function<bool(const QUuid&)> stored;  // in the file
        bool announcesNote;                         // else every note, or none for a reply
    };
    std::vector<bool> replies;
    const auto record = [&](const QUuid& id) { return storedRecord(directory.storePath(), id); };
    const std::vector<Case> cases = {
        {"delete", [&](const QUuid& id) { EXPECT_TRUE(store->deleteNote(id)); },
         [&](const QUuid& id) { return bool(store->note(id)->deletedAt); },
         [&](const QUuid& id) { return bool(record(id)->deletedAt); }, true},
        {"close", [&](const QUuid& id) { store->closeAndDetachNote(id); },
         [&](const QUuid& id) { return store->note(id)->isHidden; },
         [&](const QUuid& id) { return record(id)->isHidden; }, false},
        {"shared layer", [&](const QUuid&) { store->setSharedWindowLayer(true); },
         [&](const QUuid& id) { return store->note(id)->alwaysOnTop && store->preferences().alwaysOnTop; },
         [&](const QUuid& id) {
             return record(id)->alwaysOnTop && storedPreferences(directory.storePath()).alwaysOnTop;
         },
         false},
        {"file links kept", [&](const QUuid&) { store->setFilePersistence(true); },
         [&](const QUuid&) { return store->preferences().keepsFileLinks(); },
         [&](const QUuid&) { return storedPreferences(directory.storePath()).keepsFileLinks(); }, false},
        {"settings",
         [&](const QUuid&) {
             store->preferences().confirmDeletion = false;
             store->saveChanges([&](bool written) { replies.push_back(written); });
         },
         [&](const QUuid&) { return !store->preferences().confirmDeletion; },
         [&](const QUuid&) { return !storedPreferences(directory.storePath()).confirmDeletion; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int created = commits;
        const QUuid id = store->create().id;
        Note subject = *store->note(id);
        subject.blocks.front().text = RichText(QStringLiteral("text"), TextFont::system(14));
        store->update(subject, true, false);
        ASSERT_TRUE(eventually([&] { return commits >= created + 1 && record(id).has_value(); }));
        const int errorsBefore = errors;
        replies.clear();

        std::vector<std::pair<std::optional<QUuid>, bool>> heard; // with whether the failure was known
        const QMetaObject::Connection listening
            = QObject::connect(store.get(), &NoteStore::notesChanged, [&](std::optional<QUuid> changed) {
                  heard.emplace_back(changed, bool(store->lastError()));
              });
        DatabaseHeldElsewhere holder(directory.storePath());
        c.act(id);
        EXPECT_TRUE(c.applied(id));
        // Waiting for the database would have taken its failure in.
        EXPECT_FALSE(store->lastError());
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(replies.empty());
        ASSERT_TRUE(eventually([&] { return errors == errorsBefore + 1; }, std::chrono::seconds(20)));
        EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
        EXPECT_TRUE(c.applied(id));
        if (c.name == std::string("settings")) {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(replies, std::vector<bool>{false});
        } else {
            const std::optional<QUuid> expected = c.announcesNote ? std::optional<QUuid>(id) : std::nullopt;
            EXPECT_EQ(heard, (std::vector<std::pair<std::optional<QUuid>, bool>>{{expected, true}}));
        }
        QObject::disconnect(listening);

        holder.release();
        const int before = commits;
        directory.retry->fire();
        ASSERT_TRUE(eventually([&] { return commits == before + 1; }));
        EXPECT_FALSE(store->isRetryingSave());
        EXPECT_TRUE(c.stored(id));
        EXPECT_EQ(errors, errorsBefore + 1);
    }
}

} // namespace

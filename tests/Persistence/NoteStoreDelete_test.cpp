/*
 * Tests that NoteStore::deleteNote reports whether a note left the live notes, and that a deletion
 * survives a commit that fails. Each test opens a fresh store from StoreFixtures' StoreDirectory
 * and counts every reported error. addNote goes through create and an immediate update, so the
 * note has text and a stored row before the test acts. The second test blocks the commit with a
 * read transaction held on a second connection. It then lets that transaction go, saves, and
 * reopens the store from disk.
 */
#include "StoreFixtures.h"

#include "Core/Storage/Sqlite.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

class NoteStoreDeleteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = directory.open();
        // Counts errors only; every test here expects zero, except the one whose commit is
        // blocked.
        store->setOnError([this](std::exception_ptr) { ++errors; });
    }

    Note addNote(const QString& plain)
    {
        Note note = store->create();
        note.blocks.front().text = RichText(plain, TextFont::system(14));
        // Saves at once (true) without a notification (false), so the row exists before the test
        // acts on it.
        store->update(note, true, false);
        // Returns the store's own copy, so fields the store sets itself are filled in.
        return *store->note(note.id);
    }

    StoreDirectory directory;
    std::unique_ptr<NoteStore> store;
    int errors = 0;
};

TEST_F(NoteStoreDeleteTest, AnswersWhetherTheNoteLeftTheLiveNotes)
{
    const Note kept = addNote(QStringLiteral("kept"));
    const Note empty = store->create();
    // A note with text stays findable with deletedAt set, while an empty note is removed outright;
    // both count as leaving the live notes.
    EXPECT_TRUE(store->deleteNote(kept.id));
    EXPECT_TRUE(store->note(kept.id)->deletedAt);
    EXPECT_TRUE(store->deleteNote(empty.id));
    EXPECT_FALSE(store->note(empty.id));
    // An id the store never held answers false.
    EXPECT_FALSE(store->deleteNote(uuid(77)));
    EXPECT_EQ(errors, 0);
}

// A deletion whose save fails is kept, told as changes that wait, announced
// once the save has failed, and written by a later save.
TEST_F(NoteStoreDeleteTest, AFailedSaveKeepsTheDeletionAndReportsIt)
{
    const Note note = addNote(QStringLiteral("keep me"));
    QSignalSpy announced(store.get(), &NoteStore::notesChanged);

    // An open read transaction elsewhere keeps the commit from happening.
    SqliteDatabase reader(directory.storePath(), SqliteDatabase::Mode::ReadOnly);
    reader.execute(QStringLiteral("BEGIN"));
    std::optional<SqliteStatement> reading = reader.prepare(QStringLiteral("SELECT count(*) FROM NoteRecord"));
    // Stepping the statement makes the read transaction actually read, which keeps the store's
    // commit from completing.
    ASSERT_TRUE(reading->step());

    EXPECT_TRUE(store->deleteNote(note.id));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
    EXPECT_TRUE(store->note(note.id)->deletedAt);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(store->isRetryingSave());

    // Dropping the statement and committing ends the read, so the following save can commit.
    reading.reset();
    reader.execute(QStringLiteral("COMMIT"));
    store->save();
    // The comma operator destroys the old store before the new one opens, so the check reads only
    // what reached the database.
    auto reopened = (store.reset(), directory.open());
    EXPECT_TRUE(reopened->note(note.id)->deletedAt);
}

} // namespace

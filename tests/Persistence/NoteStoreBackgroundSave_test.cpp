#include "StoreFixtures.h"

#include "Support/DatabaseHeldElsewhere.h"

#include <gtest/gtest.h>

#include <QTest>

#include <optional>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

// The deferred save writing its records on a thread of their own, the test
// turning the event loop until they are written.
class NoteStoreBackgroundSaveTest : public BackgroundWritingStore {
protected:
    void SetUp() override
    {
        openWithOneNote();
        ASSERT_TRUE(settled(1)); // the new note's record, written in the background
    }

    void type(const QString& text) { setText(text, false, false); }
    // Until the save of what the last firing wrote is taken in.
    bool settled(int committed) { return QTest::qWaitFor([&] { return commits == committed || errors > 0; }, 10000); }
};

TEST_F(NoteStoreBackgroundSaveTest, TheSaveIsTakenInOnceItsRecordsAreWritten)
{
    const int before = commits;
    type(QStringLiteral("typed"));
    directory.timer->fire();
    EXPECT_EQ(commits, before); // written meanwhile
    ASSERT_TRUE(settled(before + 1));
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("typed"));
    EXPECT_FALSE(store->lastError());
}

TEST_F(NoteStoreBackgroundSaveTest, TypingWhileRecordsAreWrittenIsSavedByTheNextDeferredSave)
{
    const int before = commits;
    type(QStringLiteral("first"));
    directory.timer->fire();
    type(QStringLiteral("second"));
    directory.timer->fire(); // while the first is written
    ASSERT_TRUE(settled(before + 1));
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("first"));
    ASSERT_TRUE(directory.timer->isPending());
    directory.timer->fire();
    ASSERT_TRUE(settled(before + 2));
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("second"));
}

TEST_F(NoteStoreBackgroundSaveTest, ASaveAtOnceWaitsForTheRecordsBeingWrittenThenWritesWhatChangedSince)
{
    const int before = commits;
    type(QStringLiteral("deferred"));
    directory.timer->fire();
    note.blocks.front().text = RichText(QStringLiteral("at once"), TextFont::system(14));
    store->update(note, false, false);
    store->save();
    EXPECT_EQ(commits, before + 2);
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("at once"));
}

// An update saved at once never waits for the write in flight: its records
// are written in the background right after it; each failure of such a save
// is reported, as a command's is.
TEST_F(NoteStoreBackgroundSaveTest, AnUpdateSavedAtOnceIsWrittenInTheBackgroundAfterTheWriteBeforeIt)
{
    const int before = commits;
    type(QStringLiteral("deferred"));
    directory.timer->fire();
    note.blocks.front().text = RichText(QStringLiteral("at once"), TextFont::system(14));
    store->update(note, true, false);
    EXPECT_EQ(commits, before); // neither write was waited for
    EXPECT_FALSE(directory.timer->isPending());
    ASSERT_TRUE(settled(before + 2));
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("at once"));
}

TEST_F(NoteStoreBackgroundSaveTest, EachFailureOfAnUpdateSavedAtOnceIsReported)
{
    const DatabaseHeldElsewhere holder(directory.storePath());
    for (const QString& text : {QStringLiteral("one"), QStringLiteral("two")}) {
        const int reported = errors;
        note.blocks.front().text = RichText(text, TextFont::system(14));
        store->update(note, true, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return errors == reported + 1; }, 10000)) << text.toStdString();
    }
}

TEST_F(NoteStoreBackgroundSaveTest, RecordsThatFailToBeWrittenAreReportedAndWrittenByTheNextAttempt)
{
    std::optional<DatabaseHeldElsewhere> holder(std::in_place, directory.storePath());

    const int before = commits;
    type(QStringLiteral("refused"));
    directory.timer->fire();
    ASSERT_TRUE(settled(before + 1));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(commits, before);
    EXPECT_TRUE(store->lastError());
    ASSERT_TRUE(directory.retry->isPending());

    holder.reset();
    directory.retry->fire(); // in the background too
    EXPECT_TRUE(QTest::qWaitFor([&] { return commits == before + 1; }, 10000));
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("refused"));
}

TEST_F(NoteStoreBackgroundSaveTest, ClosingTheStoreWhileRecordsAreWrittenLetsThemBeWritten)
{
    type(QStringLiteral("closing"));
    directory.timer->fire();
    store.reset();
    EXPECT_EQ(storedText(directory.storePath(), note.id), QStringLiteral("closing"));
}

} // namespace

#include "Editor/BlockEditor.h"
#include "Editor/NoteStoreBinding.h"

#include "EditorTestSupport.h"
#include "Persistence/StoreFixtures.h"
#include "Support/DatabaseHeldElsewhere.h"
#include "Support/Eventually.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <optional>

namespace quorrin {
namespace {

// What keeps a command's save from succeeding, and where it strikes: a
// preferences file the store cannot replace fails the save at once, a
// database another program holds fails it on the writing thread.
struct Obstacle {
    const char* name;
    bool writeInBackground;
    bool databaseHeld; // else the preferences file cannot be written
};

class CommandWhoseSaveFails : public ::testing::TestWithParam<Obstacle> {
protected:
    void SetUp() override
    {
        store = data.open(true, GetParam().writeInBackground);
        store->setOnCommit([this] { ++commits; });
        store->setOnError([this](std::exception_ptr error) { told.push_back(error); });
        // An empty note is never written: this one has text.
        noteID = store->create(AttributedString(QStringLiteral("颜色"))).id;
        ASSERT_TRUE(testing::eventually([&] { return commits == 1; }));
        editor = std::make_unique<BlockEditor>(std::make_shared<NoteStoreBinding>(*store), noteID, nullptr,
                                               testing::fixedNow);
    }

    void block()
    {
        if (GetParam().databaseHeld)
            holder.emplace(data.storePath());
        else
            data.breakSaving();
    }
    void unblock()
    {
        if (GetParam().databaseHeld)
            holder.reset();
        else
            data.repairSaving();
    }
    std::optional<NoteColor> storedColor() const
    {
        const std::optional<Note> stored = testing::storedRecord(data.storePath(), noteID);
        return stored ? std::optional<NoteColor>(stored->color) : std::nullopt;
    }

    testing::StoreDirectory data;
    std::unique_ptr<NoteStore> store;
    std::unique_ptr<BlockEditor> editor;
    QUuid noteID;
    int commits = 0;
    std::vector<std::exception_ptr> told;
    std::optional<testing::DatabaseHeldElsewhere> holder;
};

// Wherever the failure strikes, the command stays applied and undoable, the
// user is told it waits to be saved, and the store writes it once it can.
TEST_P(CommandWhoseSaveFails, IsKeptToldAsWaitingAndSavedOnceItCanBe)
{
    const NoteColor before = store->note(noteID)->color;
    ASSERT_NE(before, NoteColor::Pink);
    block();
    EXPECT_EQ(editor->change(QStringLiteral("便笺颜色"), [](Note& note) { note.color = NoteColor::Pink; }),
              ChangeResult::Applied);
    EXPECT_EQ(store->note(noteID)->color, NoteColor::Pink);
    EXPECT_EQ(editor->history()->undoText(), QStringLiteral("便笺颜色"));
    ASSERT_TRUE(testing::eventually([&] { return told.size() == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(isUnsavedChangesError(told.front()));
    EXPECT_EQ(store->note(noteID)->color, NoteColor::Pink); // still, once the failure is known
    ASSERT_TRUE(store->isRetryingSave());

    unblock();
    const int written = commits;
    data.retry->fire();
    ASSERT_TRUE(testing::eventually([&] { return commits == written + 1; }));
    EXPECT_FALSE(store->isRetryingSave());
    EXPECT_EQ(storedColor(), NoteColor::Pink);
    EXPECT_EQ(told.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, CommandWhoseSaveFails,
                         ::testing::Values(Obstacle{"PreferencesUnwritableAtOnce", false, false},
                                           Obstacle{"PreferencesUnwritableInTheBackground", true, false},
                                           Obstacle{"DatabaseHeldInTheBackground", true, true}),
                         [](const ::testing::TestParamInfo<Obstacle>& info) { return info.param.name; });

} // namespace
} // namespace quorrin

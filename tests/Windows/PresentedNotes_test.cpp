#include "Windows/PresentedNotes.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

Note liveNote(bool hidden = false)
{
    Note note;
    note.isHidden = hidden;
    return note;
}

Note deletedNote()
{
    Note note;
    note.deletedAt = Date{1};
    return note;
}

// The pass orders the notes front in store order: the last one it brings
// forward is the one left in front, whatever comes after it unpresented.
TEST(PresentedNotesTest, TheNoteLeftInFrontIsTheLastOneThePassBringsForward)
{
    const Note first = liveNote();
    const Note shown = liveNote();
    const Note hidden = liveNote(true);
    const Note deleted = deletedNote();
    const struct {
        const char* what;
        std::vector<Note> notes;
        bool includeHidden;
        std::optional<QUuid> inFront;
    } cases[] = {
        {"no notes", {}, true, std::nullopt},
        {"only a hidden note, hidden ones left out", {hidden}, false, std::nullopt},
        {"only a deleted note", {deleted}, true, std::nullopt},
        {"a hidden note last, hidden ones left out", {first, shown, hidden}, false, shown.id},
        {"a hidden note last, hidden ones included", {first, shown, hidden}, true, hidden.id},
        {"a deleted note last", {first, shown, deleted}, true, shown.id},
        {"the last of two shown", {first, shown}, false, shown.id},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(noteLeftInFront(row.notes, row.includeHidden), row.inFront);
        const std::vector<PresentedNote> presented = presentedNotes(row.notes, row.includeHidden);
        if (row.inFront) {
            ASSERT_FALSE(presented.empty());
            EXPECT_EQ(presented.back().id, *row.inFront);
        } else {
            EXPECT_TRUE(presented.empty());
        }
    }
    const std::vector<PresentedNote> all = presentedNotes({first, hidden, deleted, shown}, true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, first.id);
    EXPECT_TRUE(all[1].hidden);
    EXPECT_EQ(all[2].id, shown.id);
}

// A pass that keeps the order the windows were made in goes through the
// notes in that order; a note made in no order (a hidden one shown since)
// stays right after the note it followed in the store.
TEST(PresentedNotesTest, InOrderFollowsTheOrderMadeKeepingTheOthersAfterTheirPredecessor)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), x = QUuid::createUuid();
    const struct {
        const char* what;
        std::vector<QUuid> store;
        std::vector<QUuid> order;
        std::vector<QUuid> expected;
    } cases[] = {
        {"the first one made last", {a, b, c}, {b, c, a}, {b, c, a}},
        {"one left out follows its predecessor", {a, x, b, c}, {b, c, a}, {b, c, a, x}},
        {"one left out at the start stays first", {x, a, b}, {b, a}, {x, b, a}},
    };
    for (const auto& c : cases) {
        std::vector<PresentedNote> presented;
        for (const QUuid& id : c.store)
            presented.push_back({id, false});
        std::vector<QUuid> ids;
        for (const PresentedNote& note : inOrder(presented, c.order))
            ids.push_back(note.id);
        EXPECT_EQ(ids, c.expected) << c.what;
    }
}

} // namespace
} // namespace quorrin

#include "Features/Panels/LibraryModel.h"
#include "Features/Panels/LibraryView.h"

#include "Features/Panels/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>

namespace quorrin {
namespace {

using testing::PanelStore;
using testing::uuid;

class LibraryTest : public ::testing::Test, protected PanelStore {
protected:
    // Zone used to turn deletion instants into local calendar days for the trash rows.
    const QTimeZone berlin{"Europe/Berlin"};
    // Fixed clock at 2026-03-01 12:00 UTC, used both as the archive instant and as "today" for
    // trash rows without a usable deletion date.
    const Date now = Date::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()));

    Note archived(Note note, int blockIndex)
    {
        note.blocks[size_t(blockIndex)].todo->archivedAt = now;
        store->update(note, true, true);
        return *store->note(note.id);
    }

    // Sets the three fields that a restore must clear again, as the restore test checks field by
    // field.
    Note deleted(Note note, Date when)
    {
        note.deletedAt = when;
        note.deletionIsExplicit = true;
        note.isHidden = true;
        store->update(note, true, true);
        return *store->note(note.id);
    }
};

TEST_F(LibraryTest, PriorityLabelsClampToTheFourLevels)
{
    // Anything at or below 1 gets the first label and anything at or above 4 gets the last, so -3
    // and 9 show the same labels as 1 and 4.
    const std::vector<std::pair<qint64, QString>> labels = {
        {-3, "紧急"}, {0, "紧急"}, {1, "紧急"}, {2, "高"}, {3, "中"}, {4, "低"}, {9, "低"}};
    for (const auto& [priority, label] : labels)
        EXPECT_EQ(Library::priorityLabel(priority), label) << priority;
}

TEST_F(LibraryTest, ArchiveRowsListArchivedTodosOfLiveNotesInStoreOrder)
{
    Note first = add({PanelStore::todo("open", 1), PanelStore::todo("first done", 2, {}, 1),
                      PanelStore::todo("", 3, {}, 0)},
                     "购物");
    // Only blocks 1 and 2 are archived. Block 0 stays open and must not be listed.
    first = archived(archived(first, 1), 2);
    Note second = add({PanelStore::todo("  ", 4, {}, 9)});
    second = archived(second, 0);
    Note gone = add({PanelStore::todo("in the bin", 5)});
    gone = deleted(archived(gone, 0), now);

    Block unreadable = PanelStore::todo("x", 6);
    // Text that cannot be parsed as RTF gets the same fallback title as empty text (row 3).
    unreadable.text = RichText::fromRtf("not rtf");
    Note third = add({unreadable});
    third = archived(third, 0);

    const std::vector<ArchiveRow> rows = Library::archiveRows(store->notes());
    // Four rows: blocks 1 and 2 of the first note, block 0 of the second and the third note's
    // block, in store order and then block order.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (ArchiveRow{first.id, uuid(2), "first done", "购物 · 紧急"}));
    EXPECT_EQ(rows[1], (ArchiveRow{first.id, uuid(3), "无标题待办", "购物 · 紧急"}));
    // Whitespace-only text is kept as it is: only empty or unreadable text is replaced. The
    // subtitle is the note title, or its fallback when untitled, joined to the priority label, so
    // priority 9 gives the last label.
    EXPECT_EQ(rows[2], (ArchiveRow{second.id, uuid(4), "  ", "未命名便笺 · 低"}));
    EXPECT_EQ(rows[3].text, "无标题待办");
}

TEST_F(LibraryTest, TrashRowsShowTheLocalDeletionDayOrToday)
{
    // 23:30 UTC on January 31 is 00:30 on February 1 in Berlin (UTC+1 in winter), so the row shows
    // February 1.
    Note dated = deleted(add({PanelStore::paragraph("a", 1)}, "旧"),
                         Date::fromDateTime(QDateTime(QDate(2026, 1, 31), QTime(23, 30), QTimeZone::utc())));
    // A date beyond what the calendar can show counts as none.
    Note undated = deleted(add({PanelStore::paragraph("b", 2)}), Date{1e300});
    // A note without deletedAt is live even when hidden.
    Note hidden = add({PanelStore::paragraph("c", 3)});
    hidden.isHidden = true;
    store->update(hidden, true, true);

    // Expected result: the dated note, then the undated one shown on today's Berlin date (12:00
    // UTC is 13:00 on March 1). The hidden but undeleted note is left out.
    const std::vector<TrashRow> rows = Library::trashRows(store->notes(), now, berlin);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TrashRow{dated.id, "旧", QDate(2026, 2, 1)}));
    EXPECT_EQ(rows[1], (TrashRow{undated.id, "未命名便笺", QDate(2026, 3, 1)}));
    EXPECT_EQ(LibraryView::dateText(QDate(2026, 2, 1)), "2026年2月1日");
}

TEST_F(LibraryTest, RestoringANoteBringsItBackSavedAndOpensIt)
{
    Note note = deleted(add({PanelStore::paragraph("keep me", 1)}), now);
    LibraryModel model(*store);
    std::vector<std::pair<QUuid, std::optional<QUuid>>> opened;
    // As these tests use it, true builds the trash list and false the archive list. The clock and
    // zone arguments are optional, as the later constructions show.
    LibraryView view(model, true, [&](const QUuid& id, std::optional<QUuid> block) { opened.emplace_back(id, block); },
                     [this] { return now; }, berlin);
    ASSERT_EQ(view.trashRows().size(), 1u);

    // The first push button found is taken to be the restore button of the single trash row.
    view.findChild<QPushButton*>()->click();

    const Note restored = *store->note(note.id);
    EXPECT_FALSE(restored.deletedAt);
    EXPECT_FALSE(restored.deletionIsExplicit);
    EXPECT_FALSE(restored.isHidden);
    EXPECT_TRUE(view.trashRows().empty()); // the list followed the store's announcement
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, note.id);
    EXPECT_FALSE(opened[0].second);
    // Saved: a store opened afresh has it live.
    store.reset();
    store = directory.open();
    EXPECT_FALSE(store->note(note.id)->deletedAt);
}

TEST_F(LibraryTest, RestoringATodoKeepsItsStateAndOpensItsBlock)
{
    Note note = add({PanelStore::todo("done", 1, "备注", 2)});
    // Completion is set before archiving, so the test can check that restoring clears only
    // archivedAt.
    note.blocks[0].todo->isCompleted = true;
    store->update(note, true, true);
    note = archived(*store->note(note.id), 0);
    LibraryModel model(*store);
    std::vector<std::pair<QUuid, std::optional<QUuid>>> opened;
    LibraryView view(model, false, [&](const QUuid& id, std::optional<QUuid> block) { opened.emplace_back(id, block); });
    ASSERT_EQ(view.archiveRows().size(), 1u);

    view.restore(view.archiveRows().front());

    const TodoMetadata todo = *store->note(note.id)->blocks[0].todo;
    EXPECT_FALSE(todo.archivedAt);
    EXPECT_TRUE(todo.isCompleted);
    EXPECT_EQ(todo.priority, 2);
    EXPECT_EQ(todo.notes, note.blocks[0].todo->notes);
    EXPECT_TRUE(view.archiveRows().empty());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, uuid(1));
}

TEST_F(LibraryTest, AVanishedNoteStillOpensAndChangesNothing)
{
    LibraryModel model(*store);
    int opened = 0;
    LibraryView view(model, true, [&](const QUuid&, std::optional<QUuid>) { ++opened; });
    // Restoring ids the store does not hold still calls the open callback once each and reports no
    // error.
    view.restore(TrashRow{uuid(77), "x", QDate(2026, 1, 1)});
    view.restore(ArchiveRow{uuid(77), uuid(78), "x", "y"});
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(errors.empty());
}

// A restore is kept when its save fails, as every command is: the note
// opens restored and the store writes it once it can.
TEST_F(LibraryTest, ARestoreWhoseSaveFailsIsKeptOpenedAndTold)
{
    Note gone = deleted(add({PanelStore::paragraph("gone", 1)}), now);
    Note kept = archived(add({PanelStore::todo("done", 2)}), 0);
    LibraryModel model(*store);
    int opened = 0;
    LibraryView trash(model, true, [&](const QUuid&, std::optional<QUuid>) { ++opened; });
    LibraryView archive(model, false, [&](const QUuid&, std::optional<QUuid>) { ++opened; });
    // From here saving fails, yet each restore below still changes the in-memory note, empties its
    // list and calls open. Each failure adds one error.
    breakSaving();

    trash.restore(trash.trashRows().front());
    archive.restore(archive.archiveRows().front());

    EXPECT_EQ(opened, 2);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_FALSE(store->note(gone.id)->deletedAt);
    EXPECT_FALSE(store->note(kept.id)->blocks[0].todo->archivedAt);
    EXPECT_TRUE(trash.trashRows().empty());
    EXPECT_TRUE(archive.archiveRows().empty());
}

// revision rises once per store announcement, and revisionChanged is emitted each time.
TEST_F(LibraryTest, TheModelCountsEveryAnnouncement)
{
    Note note = add({PanelStore::paragraph("a", 1)});
    LibraryModel model(*store);
    QSignalSpy spy(&model, &LibraryModel::revisionChanged);
    store->update(note, true, true);
    // With both flags false the update is not announced, so only the first update and the layer
    // change count, giving 2.
    store->update(note, false, false); // not announced
    store->setSharedWindowLayer(true);
    EXPECT_EQ(model.revision(), 2);
    EXPECT_EQ(spy.size(), 2);
}

} // namespace
} // namespace quorrin

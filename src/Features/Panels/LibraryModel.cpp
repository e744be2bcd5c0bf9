/*
 * Turns the store's notes into the rows of the recently deleted list and the archive list, and
 * carries out their restore actions. trashRows and archiveRows walk a note vector in its given
 * order and copy out only what a row shows. restoreNote and restoreTodo read the current note from
 * the store, clear its deletion or archive marks on a copy, and hand that copy back through
 * NoteStore::update. LibraryModel keeps no rows itself: it only advances a revision number on each
 * notesChanged, so that views know to rebuild.
 */
#include "Features/Panels/LibraryModel.h"

#include "Features/Panels/SearchHits.h"
#include "Persistence/NoteStore.h"

#include <algorithm>
#include <array>

namespace quorrin {

namespace Library {

QString priorityLabel(qint64 priority)
{
    static const std::array<QString, 4> labels = {QStringLiteral("紧急"), QStringLiteral("高"), QStringLiteral("中"),
                                                   QStringLiteral("低")};
    // Priority 1 picks index 0 and priority 4 picks index 3. Any value outside that range is
    // clamped, so 0 or -5 give the first label, and 9 gives the last (9 − 1 = 8, clamped to 3).
    return labels[size_t(std::clamp<qint64>(priority - 1, 0, 3))];
}

std::vector<TrashRow> trashRows(const std::vector<Note>& notes, Date now, const QTimeZone& zone)
{
    std::vector<TrashRow> rows;
    for (const Note& note : notes) {
        if (!note.deletedAt)
            continue;
        const QDateTime moment = note.deletedAt->toDateTime();
        // A deletion stamp that does not convert to a valid date-time falls back to the caller's
        // now, so the row still gets a date.
        const QDateTime shown = moment.isValid() ? moment : now.toDateTime();
        rows.push_back(TrashRow{note.id, note.title(), shown.toTimeZone(zone).date()});
    }
    return rows;
}

std::vector<ArchiveRow> archiveRows(const std::vector<Note>& notes)
{
    std::vector<ArchiveRow> rows;
    for (const Note& note : notes) {
        if (note.deletedAt)
            continue;
        for (const Block& block : note.blocks) {
            if (!block.todo || !block.todo->archivedAt)
                continue;
            QString text = searchablePlainText(block.text.rtf());
            if (text.isEmpty())
                text = untitledTodo;
            rows.push_back(ArchiveRow{note.id, block.id, text,
                                      note.title() + QStringLiteral(" · ") + priorityLabel(block.todo->priority)});
        }
    }
    return rows;
}

void restoreNote(NoteStore& store, const QUuid& noteID)
{
    const std::optional<Note> previous = store.note(noteID);
    if (!previous)
        return; // gone meanwhile: nothing to restore, opening shows nothing
    Note note = *previous;
    note.deletedAt.reset();
    note.deletionIsExplicit.reset();
    note.isHidden = false;
    // A restore the store cannot save yet is kept and saved once it can,
    // as every command is; the store has told the user.
    store.update(std::move(note), true, true);
}

void restoreTodo(NoteStore& store, const QUuid& noteID, const QUuid& blockID)
{
    const std::optional<Note> previous = store.note(noteID);
    if (!previous)
        return;
    Note note = *previous;
    auto block = std::find_if(note.blocks.begin(), note.blocks.end(),
                              [&](const Block& candidate) { return candidate.id == blockID; });
    if (block != note.blocks.end() && block->todo)
        block->todo->archivedAt.reset();
    store.update(std::move(note), true, true);
}

} // namespace Library

LibraryModel::LibraryModel(NoteStore& store, QObject* parent)
    : QObject(parent)
    , m_store(&store)
{
    connect(&store, &NoteStore::notesChanged, this, [this] {
        // The count only moves forward. Listeners get the new value and then read the store again
        // themselves.
        ++m_revision;
        Q_EMIT revisionChanged(m_revision);
    });
}

} // namespace quorrin

// Dragging a note with every note docked to it: docking proposals, the
// magnetic pull and latch, the feedback on both notes, and committing or
// cancelling the drag.
#include "Windows/NoteWorkspace.h"

#include "Persistence/NoteStore.h"
#include "Windows/DockingLayout.h"
#include "Windows/GroupMove.h"
#include "Windows/WindowGeometry.h"
#include "Windows/WorkspaceHost.h"
#include "Windows/WorkspaceWindow.h"

#include <cmath>
#include <functional>

namespace quorrin {

using WindowGeometry::frameOf;
using WindowGeometry::rectOf;

// A note counts as a follower only while a drag runs and it belongs to the dragged group. The
// start frames hold the whole group, the dragged note included, so the id comparison is what
// leaves the dragged note out.
bool NoteWorkspace::isMovingFollower(const QUuid& noteID) const
{
    return m_movingID && *m_movingID != noteID && m_moveStartFrames.contains(noteID);
}

// Starts a drag of a note together with every note docked to it, directly or through others. It
// records where each member starts, writes those starts to the store in memory only, and unlinks
// the dragged window. updateMove then follows the drag and finishMove or cancelMove ends it.
void NoteWorkspace::beginMove(const QUuid& noteID, std::optional<QPointF> mouseLocation, bool watchMouse,
                              std::optional<qint64> mouseDownTimestamp)
{
    // Moves that the workspace causes itself, while it applies frames, syncs links or reflows, are
    // not drags by the user.
    if (m_isApplyingFrames || m_syncingNativeLinks || m_reflowing)
        return;
    if (m_movingID) {
        // A repeated begin is ignored: same note, same press (or no timestamp given), and either
        // this call watches the mouse or the running drag does not. A later call that does not
        // watch the mouse while a native drag runs does not match, so it finishes that drag and
        // starts again.
        const bool samePress = !mouseDownTimestamp || mouseDownTimestamp == m_moveMouseDownTimestamp;
        if (*m_movingID == noteID && samePress && (watchMouse || !m_nativeMoveSession))
            return;
        finishMove();
    }
    NoteStore* notes = store();
    WorkspaceWindow* window = m_host.noteWindow(noteID);
    if (!notes || !window)
        return;
    // Feedback left from an earlier drag is cleared now, and its delayed clear is stopped.
    m_feedbackClear.stop();
    clearSnapFeedback();

    m_movingID = noteID;
    m_nativeMoveSession = watchMouse;
    m_moveMouseDownTimestamp = mouseDownTimestamp;
    // The window manager may report a move it ran only once it is over (on
    // X11 it does): the dragged note then starts where the store has it, not
    // where its window already stands. Before the move the two agree.
    const std::optional<Note> stored = notes->note(noteID);
    // In a native session the dragged note always starts at its stored frame. Any other member
    // starts where its window stands, unless that window is within tolerance of the stored frame.
    const auto startOf = [&](const Note& member, const WorkspaceWindow* memberWindow) {
        const QRectF storedRect = DockingLayout::displayedRect(rectOf(member.frame), member.isCollapsed);
        if (!memberWindow || (watchMouse && member.id == noteID))
            return storedRect;
        // A window within a device pixel of its note stands where the note
        // does (at a fractional scale no window is exactly a note's size).
        const QRectF shown = memberWindow->frame();
        const double tolerance = WindowGeometry::pixelTolerance(memberWindow->backingScale());
        return WindowGeometry::sameFrame(shown, storedRect, tolerance) ? storedRect : shown;
    };
    // With no stored note, the window's own frame is the start.
    m_moveStart = stored ? startOf(*stored, window) : window->frame();
    m_moveMouseStart = mouseLocation;

    QSet<QUuid> group = descendants(noteID);
    group.insert(noteID);
    // A native drag takes the group out of the managed moves, so handleServerGeometryEvent
    // dispatches its windows' reports without reconciling them. A drag the workspace runs puts the
    // group in.
    if (watchMouse)
        removeManagedMoves(group);
    else
        addManagedMoves(group);

    m_moveStartFrames.clear();
    for (const QUuid& id : group) {
        const std::optional<Note> member = notes->note(id);
        if (!member)
            continue;
        const QRectF shown = startOf(*member, m_host.noteWindow(id));
        // For a collapsed member the stored height is passed, not the shown one. A collapsed note
        // stored 300 tall but shown 40 tall passes 300, so its start keeps the expanded height.
        const double height = member->isCollapsed ? member->frame.height : shown.height();
        const WindowFrame start = frameOf(GroupMove::expandedWithTopKept(shown, height));
        notes->updateGeometryInMemory(id, start, member->docking);
        m_moveStartFrames.insert(id, start);
    }

    const std::optional<Note> note = notes->note(noteID);
    m_moveNoteStart = note;
    m_snapLatched = false;
    // This reads the note after the loop wrote its start frame in memory, so the size is the
    // expanded size the drag keeps.
    m_moveExpandedSize = note ? QSizeF(note->frame.width, note->frame.height) : m_moveStart.size();
    {
        // The dragged window moves on its own from now on.
        const bool before = m_isApplyingFrames;
        // While the flag is set, geometryChanged and updateMove return, so reports caused by
        // unlinking are not taken as a move. Restoring the earlier value, rather than clearing it,
        // leaves an outer flag intact.
        m_isApplyingFrames = true;
        unlink(noteID);
        m_isApplyingFrames = before;
    }
    // The drag counts as moved only once it passes the slop in updateMove.
    m_didMove = false;
    m_pendingSnap.reset();
    if (watchMouse)
        m_moveEndTimer.start();
}

// Feeds the dragged window's current frame to updateMove. It ends the drag once the left button is
// up and the window manager no longer holds the window.
void NoteWorkspace::followNativeMove()
{
    // With no drag running there is nothing to follow, so the timer stops.
    if (!m_movingID) {
        m_moveEndTimer.stop();
        return;
    }
    // The window's latest place counts, also when the button is already up
    // (the window manager reports a move it ran only once it is over).
    const WorkspaceWindow* window = m_host.noteWindow(*m_movingID);
    if (window)
        updateMove(*m_movingID, window->frame(), std::nullopt);
    // A move from the keyboard has no button down: it lasts as long as the
    // window manager holds the window.
    if (m_movingID && m_leftMouseDown && !m_leftMouseDown() && !(window && window->isMovedByWindowManager()))
        finishMove();
}

// The dragged note loses its docking in memory while followers keep theirs. Recording the size and
// collapsed state here keeps geometryChanged from later taking these frames for a resize to carry
// along.
void NoteWorkspace::moveInMemory(const Note& note, const QRectF& expanded, bool dragged)
{
    if (NoteStore* notes = store())
        notes->updateGeometryInMemory(note.id, frameOf(expanded), dragged ? std::nullopt : note.docking);
    m_knownSizes.insert(note.id, expanded.size());
    m_knownCollapsed.insert(note.id, note.isCollapsed);
}

// Turns a proposed frame for the dragged note into frames for the whole group. It picks a snap
// candidate, latches to it or pulls toward it, lights the feedback, writes frames in memory and
// applies them to the windows together.
void NoteWorkspace::updateMove(const QUuid& noteID, const QRectF& proposed, std::optional<QPointF> mouseLocation)
{
    NoteStore* notes = store();
    if (m_isApplyingFrames || m_movingID != noteID || !notes)
        return;
    const std::optional<Note> note = notes->note(noteID);
    if (!note)
        return;

    // The start size is kept whatever size is proposed. In a workspace-run move with both mouse
    // points known, the frame follows the mouse offset from the start instead.
    QRectF moved(proposed.topLeft(), m_moveStart.size());
    if (!m_nativeMoveSession && m_moveMouseStart && mouseLocation)
        moved = m_moveStart.translated(*mouseLocation - *m_moveMouseStart);
    if (!m_didMove) {
        // Nothing happens until the note has gone moveSlop from its start. An offset of (3, 4) is
        // 5 away.
        if (std::hypot(moved.x() - m_moveStart.x(), moved.y() - m_moveStart.y()) < GroupMove::moveSlop)
            return;
        m_didMove = true;
    }

    std::vector<SnapTarget> targets;
    // Candidates are the active notes outside the dragged group with a visible window. Each is
    // placed at its window's frame, with its stored size.
    for (const Note& other : notes->active()) {
        if (m_moveStartFrames.contains(other.id))
            continue;
        const WorkspaceWindow* window = m_host.noteWindow(other.id);
        if (window && window->isVisible())
            targets.push_back({other.id, window->frame(), QSizeF(other.frame.width, other.frame.height)});
    }
    // The link of the last candidate is preferred, so a nearby second target does not take over.
    const std::optional<NoteDock> preferred =
        m_pendingSnap ? std::optional<NoteDock>(m_pendingSnap->link) : std::nullopt;
    const std::optional<SnapCandidate> candidate = SnapGeometry::candidate(
        moved, m_moveExpandedSize, note->isCollapsed, targets, SnapGeometry::defaultThreshold, preferred);
    // sameLink needs the drag already latched and the candidate's link equal to the last one.
    const bool sameLink = m_snapLatched && candidate && m_pendingSnap && candidate->link == m_pendingSnap->link;
    m_snapLatched = GroupMove::latches(candidate, sameLink);
    m_pendingSnap = candidate;

    const QPointF offsetFromStart = moved.topLeft() - m_moveStart.topLeft();
    // In a native session no snapping moves the dragged window. Every member is shifted by the
    // window's offset in memory, and only the followers' windows are placed.
    if (m_nativeMoveSession) {
        // The window manager moves the dragged window; its followers have no
        // window-system link to it here, so the workspace moves them along.
        QHash<QUuid, QRectF> followers;
        for (auto start = m_moveStartFrames.cbegin(); start != m_moveStartFrames.cend(); ++start) {
            const std::optional<Note> member = notes->note(start.key());
            if (!member)
                continue;
            const QRectF expanded = rectOf(*start).translated(offsetFromStart);
            notes->updateGeometryInMemory(member->id, frameOf(expanded),
                                          member->id == noteID ? std::nullopt : member->docking);
            if (member->id != noteID)
                followers.insert(member->id, DockingLayout::displayedRect(expanded, member->isCollapsed));
        }
        showSnapFeedback(m_pendingSnap);
        if (!followers.isEmpty())
            applyFramesTogether(followers, noteID);
        return;
    }

    // A latched candidate gives the frame and the expanded size. An unlatched one only pulls the
    // note toward its target's window. With no candidate the frame is moved as is.
    const QSizeF expandedSize = m_snapLatched ? candidate->expandedSize : m_moveExpandedSize;
    QRectF displayed = moved;
    if (m_snapLatched) {
        displayed = candidate->frame;
    } else if (candidate) {
        for (const SnapTarget& target : targets) {
            if (target.id == candidate->link.targetID) {
                displayed = SnapGeometry::magneticPreview(moved, target.frame, candidate->link.edge,
                                                          candidate->distance);
                break;
            }
        }
    }
    showSnapFeedback(m_pendingSnap);

    const QRectF expanded = GroupMove::expandedWithTopKept(displayed, expandedSize.height());
    const QRectF expandedFrame(expanded.x(), expanded.y(), expandedSize.width(), expandedSize.height());
    const WorkspaceWindow* window = m_host.noteWindow(noteID);
    // An undocked note whose stored frame and window already match needs no writes or placing.
    if (!note->docking && rectOf(note->frame) == expandedFrame && window && window->frame() == displayed)
        return;
    // The dragged note is stored without docking while dragged; roles change if it had docking.
    notes->updateGeometryInMemory(noteID, frameOf(expandedFrame), std::nullopt);
    if (note->docking)
        refreshNoteRoles();

    // Latching to a candidate of another expanded size changes the note's size, so followers are
    // laid against it instead of shifted.
    if (expandedSize != m_moveExpandedSize) {
        applyResizedMovePreview(noteID, displayed, expandedSize);
        return;
    }
    // Otherwise every member is shifted by the offset the dragged note shows.
    const QPointF offset = displayed.topLeft() - m_moveStart.topLeft();
    QHash<QUuid, QRectF> frames;
    for (auto start = m_moveStartFrames.cbegin(); start != m_moveStartFrames.cend(); ++start) {
        const std::optional<Note> member = notes->note(start.key());
        if (!member)
            continue;
        const QRectF memberFrame = rectOf(*start).translated(offset);
        moveInMemory(*member, memberFrame, member->id == noteID);
        frames.insert(member->id, DockingLayout::displayedRect(memberFrame, member->isCollapsed));
    }
    applyFramesTogether(frames, noteID);
}

// Lays out the group around a dragged note that changed size. Each follower whose target is in the
// group is placed against that target once the target is placed. Any other follower is shifted by
// the drag offset from its start.
void NoteWorkspace::applyResizedMovePreview(const QUuid& noteID, const QRectF& displayed, QSizeF expandedSize)
{
    NoteStore* notes = store();
    if (!notes)
        return;
    const QRectF draggedExpanded = GroupMove::expandedWithTopKept(displayed, expandedSize.height());
    QHash<QUuid, QRectF> expanded{
        {noteID, QRectF(draggedExpanded.x(), draggedExpanded.y(), expandedSize.width(), expandedSize.height())}};
    QHash<QUuid, QRectF> shown{{noteID, displayed}};
    const QPointF offset = displayed.topLeft() - m_moveStart.topLeft();
    QSet<QUuid> visiting;

    std::function<void(const QUuid&)> solve = [&](const QUuid& id) {
        // visiting breaks docking cycles: a member reached again while being solved returns, and
        // the member waiting on it falls back to being shifted.
        if (shown.contains(id) || visiting.contains(id))
            return;
        const auto start = m_moveStartFrames.constFind(id);
        const std::optional<Note> member = notes->note(id);
        if (start == m_moveStartFrames.cend() || !member)
            return;
        visiting.insert(id);
        bool placed = false;
        if (member->docking && m_moveStartFrames.contains(member->docking->targetID)) {
            const QUuid targetID = member->docking->targetID;
            solve(targetID);
            if (expanded.contains(targetID) && shown.contains(targetID)) {
                const DockEdge edge = member->docking->edge;
                const bool side = edge == DockEdge::Left || edge == DockEdge::Right;
                const QRectF own = rectOf(*start);
                const QRectF target = expanded.value(targetID);
                // Left and right docks take the target's height and their own width; top and
                // bottom take the target's width and their own height. A follower 200 by 150
                // docked right of a target 300 by 400 becomes 200 by 400.
                const QSizeF size(side ? own.width() : target.width(), side ? target.height() : own.height());
                const DockPlacement placement =
                    DockingLayout::placedAgainst(shown.value(targetID), edge, size, member->isCollapsed);
                expanded.insert(id, placement.expanded);
                shown.insert(id, placement.displayed);
                placed = true;
            }
        }
        if (!placed) {
            const QRectF kept = rectOf(*start).translated(offset);
            expanded.insert(id, kept);
            shown.insert(id, DockingLayout::displayedRect(kept, member->isCollapsed));
        }
        visiting.remove(id);
    };
    // Starting from every member also reaches those that no other member docks to.
    for (auto start = m_moveStartFrames.cbegin(); start != m_moveStartFrames.cend(); ++start)
        solve(start.key());

    // Expanded frames go to the store, displayed ones to the windows.
    for (auto frame = expanded.cbegin(); frame != expanded.cend(); ++frame) {
        if (const std::optional<Note> member = notes->note(frame.key()))
            moveInMemory(*member, *frame, member->id == noteID);
    }
    applyFramesTogether(shown, noteID);
}

// Clears the feedback on every window except the dragged note and the candidate's target, then
// lights those two with a strength from the latch and the distance.
void NoteWorkspace::showSnapFeedback(const std::optional<SnapCandidate>& candidate)
{
    if (!candidate || !m_movingID) {
        clearSnapFeedback();
        return;
    }
    const QUuid target = candidate->link.targetID;
    for (WorkspaceWindow* window : m_host.noteWindows()) {
        if (window->noteID() != *m_movingID && window->noteID() != target)
            window->setSnapFeedback(std::nullopt, 0);
    }
    // Both notes light the seam they would share: the target on the side the
    // note docks to, the dragged note on the side facing it.
    const double strength = GroupMove::feedbackStrength(m_snapLatched, candidate->distance);
    if (WorkspaceWindow* window = m_host.noteWindow(target))
        window->setSnapFeedback(candidate->link.edge, strength);
    if (WorkspaceWindow* window = m_host.noteWindow(*m_movingID))
        window->setSnapFeedback(DockingLayout::opposite(candidate->link.edge), strength);
}

void NoteWorkspace::clearSnapFeedback()
{
    for (WorkspaceWindow* window : m_host.noteWindows())
        window->setSnapFeedback(std::nullopt, 0);
}

void NoteWorkspace::saveStore()
{
    // Written without waiting for the database; a failure keeps the frames
    // in the notes, and the store tells it and writes them once it can.
    if (NoteStore* notes = store())
        notes->saveChanges();
}

void NoteWorkspace::finishMove()
{
    // The timer stops whether or not a drag runs.
    m_moveEndTimer.stop();
    if (m_movingID) {
        const QUuid id = *m_movingID;
        if (m_nativeMoveSession) {
            // The native window's last frame is taken before the drag id is cleared, as updateMove
            // returns for any note that is not the one moving.
            if (const WorkspaceWindow* window = m_host.noteWindow(id))
                updateMove(id, window->frame(), std::nullopt);
        }
        // Cleared before the reflow below, which returns while a drag runs.
        m_movingID.reset();
        m_nativeMoveSession = false;
        m_moveMouseDownTimestamp.reset();

        NoteStore* notes = store();
        std::optional<Note> note = notes ? notes->note(id) : std::nullopt;
        // Only a drag past the slop commits. The note is docked by the pending link, or undocked
        // without one, then laid out and saved.
        if (m_didMove && note) {
            if (m_pendingSnap) {
                // The group docked to gets the frames its windows show, so
                // that the layout starts from where the user saw it.
                for (const QUuid& memberID : component(m_pendingSnap->link.targetID)) {
                    const std::optional<Note> member = notes->note(memberID);
                    const WorkspaceWindow* window = m_host.noteWindow(memberID);
                    if (m_moveStartFrames.contains(memberID) || !member || member->isHidden || !window
                        || !window->isVisible())
                        continue;
                    const QRectF shown = window->frame();
                    const double height = member->isCollapsed ? member->frame.height : shown.height();
                    notes->updateGeometryInMemory(memberID, frameOf(GroupMove::expandedWithTopKept(shown, height)),
                                                  member->docking);
                }
            }
            note = notes->note(id);
            note->docking = m_pendingSnap ? std::optional<NoteDock>(m_pendingSnap->link) : std::nullopt;
            notes->update(*note, false, false);
            reflow();
            saveStore();
        }
        // The set is built before the start frames are cleared below. From now on the group's
        // server moves are put back by reconcileServerMove.
        addManagedMoves(QSet<QUuid>(m_moveStartFrames.keyBegin(), m_moveStartFrames.keyEnd()) << id);
        // Links are rebuilt now that no drag runs; syncNativeLinks returns while one does.
        syncNativeLinks();
        m_didMove = false;
        m_pendingSnap.reset();
        m_snapLatched = false;
        m_moveNoteStart.reset();
        m_moveStartFrames.clear();
        // The feedback is not cleared here; the timer starts instead, and the next beginMove stops
        // it.
        m_feedbackClear.start();
    }
    // A screen change that arrived during the move is handled now.
    if (m_screenRecoveryPending && !m_movingID && !m_isApplyingFrames)
        screensChanged();
}

// Puts the dragged note back at its stored start frame and docking, and lets the layout place its
// followers against it. The managed moves are added before the start frames are cleared.
void NoteWorkspace::cancelMove()
{
    m_moveEndTimer.stop();
    if (m_movingID)
        addManagedMoves(QSet<QUuid>(m_moveStartFrames.keyBegin(), m_moveStartFrames.keyEnd()) << *m_movingID);
    NoteStore* notes = store();
    if (m_movingID && m_moveNoteStart && notes) {
        if (std::optional<Note> note = notes->note(*m_movingID)) {
            note->frame = m_moveNoteStart->frame;
            note->docking = m_moveNoteStart->docking;
            notes->update(*note, false, false);
            // The layout runs only once the drag is over.
            m_movingID.reset();
            reflow(); // places every window, the followers against the note
            saveStore();
        }
    }
    m_movingID.reset();
    m_nativeMoveSession = false;
    m_moveMouseDownTimestamp.reset();
    m_didMove = false;
    m_pendingSnap.reset();
    m_snapLatched = false;
    m_moveNoteStart.reset();
    m_moveStartFrames.clear();
    syncNativeLinks();
    // Unlike finishMove, the feedback is cleared at once.
    m_feedbackClear.stop();
    clearSnapFeedback();
    // A screen change that arrived during the drag is handled now.
    if (m_screenRecoveryPending && !m_isApplyingFrames)
        screensChanged();
}

} // namespace quorrin

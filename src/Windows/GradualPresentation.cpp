/*
 * Orders notes for presentation and works through the order a slice at a time. presentationOrder
 * puts the windows that would show on a visible screen first, and orderedPrefixLength counts the
 * leading windows already stacked in order. GradualPresentation calls the step once per note ID,
 * in time-bounded slices that zero-delay timers queue. start, cancel and hold each bump a
 * generation counter, so a slice queued before that bump does nothing. runSlice checks a QPointer
 * and the generation after every step, because the step itself may cancel, hold, restart or delete
 * the object.
 */
#include "Windows/GradualPresentation.h"

#include "Windows/WindowFrameTracking.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace quorrin {

std::vector<QUuid> presentationOrder(const std::vector<Note>& notes, const QList<QRectF>& visibleScreens)
{
    std::vector<QUuid> onScreen;
    std::vector<QUuid> offScreen;
    for (const Note& note : notes) {
        if (note.deletedAt || note.isHidden)
            continue;
        const QRectF shown = WindowFrameTracking::displayedFrame(note.frame, note.isCollapsed);
        const bool visible = std::any_of(visibleScreens.begin(), visibleScreens.end(),
                                         [&](const QRectF& screen) { return screen.intersects(shown); });
        (visible ? onScreen : offScreen).push_back(note.id);
    }
    // Appending keeps store order within each group: for notes A(off), B(on), C(on), the result is
    // B, C, A.
    onScreen.insert(onScreen.end(), offScreen.begin(), offScreen.end());
    return onScreen;
}

size_t orderedPrefixLength(const std::vector<quint64>& frontStamps)
{
    size_t length = 0;
    // Starting at 0 means the first stamp must be above 0. For stamps {3, 7, 7, 9} the run stops
    // at the second 7, which is not later than 7, so the length is 2.
    quint64 previous = 0;
    for (const quint64 stamp : frontStamps) {
        if (stamp == 0 || stamp <= previous)
            break;
        previous = stamp;
        ++length;
    }
    return length;
}

GradualPresentation::GradualPresentation(std::vector<QUuid> noteIDs, Step step, std::function<void()> finished,
                                         QObject* parent)
    : QObject(parent)
    , m_noteIDs(std::move(noteIDs))
    , m_step(std::move(step))
    , m_finished(std::move(finished))
{
}

void GradualPresentation::start()
{
    m_running = true;
    m_held = false;
    m_next = 0;
    // The bump turns any slice still queued from an earlier run into a no-op.
    ++m_generation;
    runSlice(true);
}

void GradualPresentation::cancel()
{
    m_running = false;
    m_held = false;
    ++m_generation;
}

void GradualPresentation::hold()
{
    if (!m_running || m_held)
        return;
    m_held = true;
    ++m_generation;
}

void GradualPresentation::resume()
{
    if (!m_running || !m_held)
        return;
    m_held = false;
    scheduleSlice();
}

void GradualPresentation::scheduleSlice()
{
    // The captured generation stops this queued slice if hold, cancel or start ran in between.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation == m_generation && m_running)
            runSlice(false);
    });
}

void GradualPresentation::runSlice(bool first)
{
    const int generation = m_generation;
    const QPointer<GradualPresentation> self(this);
    // With 12 IDs, start makes every window itself. With 13, start makes one window and each later
    // turn runs until the 25 ms budget is spent.
    const bool all = m_noteIDs.size() <= immediateLimit;
    QElapsedTimer clock;
    clock.start();
    // The first slice makes a single window: it shows before the others are built.
    while (m_next < m_noteIDs.size()) {
        m_step(m_noteIDs[m_next++]);
        if (!self || generation != m_generation)
            return; // cancelled, held, restarted or deleted by the step
        // The test comes after the step, so every slice makes at least one window.
        if (!all && (first || clock.elapsed() >= sliceBudget.count()))
            break;
    }
    if (m_next < m_noteIDs.size()) {
        scheduleSlice();
        return;
    }
    // Cleared before the callback, so isRunning() already reads false inside `finished`.
    m_running = false;
    if (m_finished)
        m_finished();
}

} // namespace quorrin

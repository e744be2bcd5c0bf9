/*
 * Filters X11 expose events through letThrough. It records in m_painted each window whose expose
 * passed, and in m_heldBack each window whose first expose was dropped during a quit. The filter
 * is installed only when an X connection exists and is removed in the destructor. quitWithdrawn
 * asks the server to expose the held windows again, then forgets them.
 */
#include "Platform/FirstPaintGate.h"

#include <QCoreApplication>

#ifdef QUORRIN_HAVE_XCB
#include "Platform/X11Connection.h"
#endif

namespace quorrin {

FirstPaintGate::FirstPaintGate(std::function<bool()> quitting, QObject* parent)
    : QObject(parent)
    , m_quitting(std::move(quitting))
{
#ifdef QUORRIN_HAVE_XCB
    if (x11::connection())
        QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

FirstPaintGate::~FirstPaintGate()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool FirstPaintGate::letThrough(std::uint32_t window, bool quitting)
{
    // A window painted once always passes, so only first paints are ever held back.
    if (m_painted.contains(window))
        return true;
    if (quitting) {
        m_heldBack.insert(window);
        return false;
    }
    m_painted.insert(window);
    m_heldBack.remove(window);
    return true;
}

void FirstPaintGate::quitWithdrawn()
{
#ifdef QUORRIN_HAVE_XCB
    xcb_connection_t* c = x11::connection();
    if (!c)
        return;
    // Clearing a whole window with exposures asks the server to expose it
    // again; a window gone meanwhile only earns an error nobody waits for.
    for (const std::uint32_t window : std::as_const(m_heldBack))
        xcb_clear_area(c, 1, window, 0, 0, 0, 0);
    xcb_flush(c);
#endif
    m_heldBack.clear();
}

bool FirstPaintGate::nativeEventFilter(const QByteArray& eventType, [[maybe_unused]] void* message, qintptr*)
{
#ifdef QUORRIN_HAVE_XCB
    const auto* expose = x11::eventOfType<xcb_expose_event_t>(eventType, message, XCB_EXPOSE);
    // Returning true swallows the event. The quitting callback is consulted only for expose
    // events.
    return expose && !letThrough(expose->window, m_quitting && m_quitting());
#else
    Q_UNUSED(eventType)
    return false;
#endif
}

} // namespace quorrin

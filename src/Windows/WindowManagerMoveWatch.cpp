/*
 * Follows the window manager's moves of a sticky panel through two paths. When a grab of the
 * panel's own window starts, a timer asks the X server every 16 ms where the window stands, hands
 * each new place to the panel and runs the callback when the toolkit did not put it there. Event
 * filters on the panel and its native window stamp the occasions (shown, screens changed, frame
 * asked) that decide whether the window is settled. They also pass key presses, clicks and focus
 * loss to the keyboard move tracker, which may swallow keys.
 */
#include "Windows/WindowManagerMoveWatch.h"

#include "Platform/WindowManagerGrabs.h"
#include "Platform/X11WindowBehaviour.h"
#include "Windows/StickyPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

namespace quorrin {

namespace {

// About sixty looks a second (1000 / 16 ≈ 62).
constexpr int lookIntervalMs = 16;

using windowManagerGrabs::steadyNow;

} // namespace

WindowManagerMoveWatch::WindowManagerMoveWatch(StickyPanel& panel, std::function<void()> moved)
    : QObject(&panel)
    , m_panel(panel)
    , m_moved(std::move(moved))
{
    m_poll.setInterval(lookIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &WindowManagerMoveWatch::look);
    connect(&WindowManagerGrabs::instance(), &WindowManagerGrabs::grabStarted, this, &WindowManagerMoveWatch::start);
    m_panel.installEventFilter(this);
    // The native window may not exist yet: the WinIdChange and Show events install the filter once
    // it does.
    watchWindowHandle();
    // A panel already visible counts as shown just now, as a Show event would have stamped it.
    if (m_panel.isVisible())
        m_occasions.shown = steadyNow();
    auto* application = qGuiApp;
    // A new screen is watched for its own geometry changes and also counts as a change now.
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    connect(application, &QGuiApplication::screenRemoved, this, &WindowManagerMoveWatch::screensChanged);
    connect(application, &QGuiApplication::primaryScreenChanged, this, &WindowManagerMoveWatch::screensChanged);
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void WindowManagerMoveWatch::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &WindowManagerMoveWatch::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &WindowManagerMoveWatch::screensChanged);
}

void WindowManagerMoveWatch::screensChanged()
{
    m_occasions.screensChanged = steadyNow();
}

bool WindowManagerMoveWatch::holdsWindow() const
{
    const QWindow* handle = m_panel.windowHandle();
    return handle && WindowManagerGrabs::instance().isUserMove(*handle);
}

bool WindowManagerMoveWatch::isSettled() const
{
    return m_panel.isVisible() && !imposedFrames::isImposed(m_occasions, steadyNow());
}

void WindowManagerMoveWatch::start(quint32 window)
{
    const QWindow* handle = m_panel.windowHandle();
    // Grabs of other windows, a window with no native handle and a grab while the watch already
    // runs are ignored.
    if (!handle || !handle->handle() || quint32(handle->winId()) != window || m_poll.isActive())
        return;
    // The place at the grab's start, which may be unknown, so that the first look reports only a
    // move after it.
    m_lastSeen = WindowManagerGrabs::serverPosition(*handle);
    m_poll.start();
}

void WindowManagerMoveWatch::look()
{
    const QWindow* handle = m_panel.windowHandle();
    // The grab is over: the watch stops and forgets the place, so the next grab starts afresh.
    if (!handle || !holdsWindow()) {
        m_poll.stop();
        m_lastSeen.reset();
        return;
    }
    const std::optional<QPoint> seen = WindowManagerGrabs::serverPosition(*handle);
    if (!seen || seen == m_lastSeen)
        return;
    m_lastSeen = seen;
    // The panel learns every new place, whether or not it counts as a move.
    m_panel.setServerPosition(*seen);
    // A place the application asked for reaches the server later than the
    // toolkit, which has the window there already: only a place the toolkit
    // does not know of is the window manager's.
    if (*seen != m_panel.geometry().topLeft() && m_moved)
        m_moved();
}

void WindowManagerMoveWatch::watchWindowHandle()
{
    // Keys reach the window before the widget that has the focus.
    if (QWindow* handle = m_panel.windowHandle())
        handle->installEventFilter(this);
}

bool WindowManagerMoveWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Events of the native window go to windowEvent; those of any other object pass through
    // untouched.
    if (watched != &m_panel)
        return watched == m_panel.windowHandle() && windowEvent(event);
    switch (event->type()) {
    case QEvent::WinIdChange:
        watchWindowHandle();
        break;
    case QEvent::Show:
        watchWindowHandle();
        m_occasions.shown = steadyNow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A spontaneous move comes from the window system; one the application made is not
        // spontaneous.
        if (!event->spontaneous()) {
            // The application set the window's frame: the window manager
            // answers it, perhaps with a frame of its own.
            m_occasions.frameAsked = steadyNow();
        } else if (event->type() == QEvent::Move && !X11WindowBehaviour::primaryButtonDown()
                   && (holdsWindow() || isSettled())) {
            m_keys.windowMoved(steadyNow());
        }
        break;
    default:
        break;
    }
    // The panel still receives every event.
    return false;
}

bool WindowManagerMoveWatch::windowEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
        // Mapped (again): the window manager has just placed it.
        if (const bool exposed = m_panel.windowHandle()->isExposed(); exposed != m_exposed) {
            m_exposed = exposed;
            if (exposed)
                m_occasions.shown = steadyNow();
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        // Only the keys a move takes are worth asking the server about.
        const KeyboardMoveKeys::Role role = KeyboardMoveKeys::roleOf(key);
        // A true answer from the tracker swallows the key, so the note never sees it.
        const bool moveKey = role == KeyboardMoveKeys::Role::Step || role == KeyboardMoveKeys::Role::End;
        return m_keys.pressed(key, steadyNow(),
                              moveKey && X11WindowBehaviour::pointerUnderInputShield(*m_panel.windowHandle()));
    }
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
        // A click or a loss of focus breaks off any keyboard move the tracker was following.
        m_keys.interrupted();
        break;
    default:
        break;
    }
    return false;
}

} // namespace quorrin


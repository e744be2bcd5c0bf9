#include "Platform/AttentionRequest.h"

#include "Platform/X11Connection.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace quorrin {
namespace {

// Asks the window manager to add or remove the window's "demands attention"
// state the way window managers expect the request: as a client
// message to the root window.
bool sendDemandsAttention(xcb_connection_t* connection, xcb_window_t window, bool demands)
{
    // Interned once per connection: every note tells its wish again at its
    // first paint, and a launch of hundreds of notes would otherwise wait on
    // the server twice for each of them.
    const QList<xcb_atom_t> names = x11::atoms(
        connection, {QByteArrayLiteral("_NET_WM_STATE"), QByteArrayLiteral("_NET_WM_STATE_DEMANDS_ATTENTION")});
    const xcb_atom_t state = names.value(0, XCB_ATOM_NONE);
    const xcb_atom_t attention = names.value(1, XCB_ATOM_NONE);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (state == XCB_ATOM_NONE || attention == XCB_ATOM_NONE || !screen)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = demands ? 1 : 0; // _NET_WM_STATE_ADD / _NET_WM_STATE_REMOVE
    message.data.data32[1] = attention;
    message.data.data32[3] = 1; // sent by an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace

void setDemandsAttention(QWidget& window, bool demands)
{
    QWidget* topLevel = window.window();
    QWindow* handle = topLevel->windowHandle();
    if (!topLevel->isVisible() || !handle)
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
        // The native window's own id, not the widget's: the widget keeps the
        // id it first had, while a change of stacking band makes the platform
        // replace the X window the next time it is shown.
        if (sendDemandsAttention(connection, xcb_window_t(handle->winId()), demands))
            return;
    }
    // Elsewhere the desktop ends the request itself once the window is used.
    if (demands)
        QApplication::alert(topLevel);
}

AttentionMark::AttentionMark(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    window.installEventFilter(this);
}

void AttentionMark::setWanted(bool wanted)
{
    m_wanted = wanted;
    if (m_window.isVisible() && !m_awaitingFirstPaint)
        setDemandsAttention(m_window, wanted);
}

bool AttentionMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Show) {
        m_awaitingFirstPaint = true;
    } else if (watched == &m_window && event->type() == QEvent::Paint && m_awaitingFirstPaint) {
        m_awaitingFirstPaint = false;
        setDemandsAttention(m_window, m_wanted);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorrin

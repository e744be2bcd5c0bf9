#pragma once

#include "Windows/ImposedFrames.h"
#include "Windows/KeyboardMoveKeys.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <optional>

class QScreen;

namespace quorrin {

class StickyPanel;

// Follows a note window while the window manager moves it for the user (an
// Alt drag, the move of its window menu, one of its shortcuts). Some window
// managers report such a move only once it is over; while one holds the
// pointer or the keyboard over the window, the X server is asked where the
// window stands, and a place the window manager moved it to since the last
// look (not one the application asked for) becomes the window's frame and
// is reported as a move. Others hold nothing while they move a window from
// the keyboard: a move of a note shown and settled is taken for the user's
// too, and the keys that drive it are kept from the note.
class WindowManagerMoveWatch final : public QObject {
public:
    // `moved` runs after each such place was taken; the panel outlives the watch.
    WindowManagerMoveWatch(StickyPanel& panel, std::function<void()> moved);

    // The window manager holds the window for the user now, or just let go.
    bool holdsWindow() const;
    // The window is shown and settled: the window manager is not placing it,
    // answering a frame the application asked for or keeping it on the
    // screens after they changed. A move it makes now is the user's.
    bool isSettled() const;
    bool isWatching() const { return m_poll.isActive(); }

    // Looks once: what each tick of the watch does.
    void look();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start(quint32 window);
    void watchScreen(QScreen* screen);
    void screensChanged();
    void watchWindowHandle();
    bool windowEvent(QEvent* event);

    StickyPanel& m_panel;
    std::function<void()> m_moved;
    QTimer m_poll;
    std::optional<QPoint> m_lastSeen;
    imposedFrames::Occasions m_occasions;
    bool m_exposed = false;
    KeyboardMoveKeys m_keys;
};

} // namespace quorrin

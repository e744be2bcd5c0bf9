#pragma once

#include "Platform/X11WindowBehaviour.h"
#include "Windows/MonitorPixels.h"

#include <QRect>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;

namespace quorrin {

// The top-level window of a note: frameless, a window of its own (transient
// for nothing), transparent around the painted paper. Its frame is set in model
// coordinates and is never pulled back onto a screen: a note may sit partly
// off-screen. Escape neither closes it nor beeps. Every time it is shown it
// asks the window manager to keep it on all desktops and out of the task bar,
// pagers and window cycling, and asks again once it is mapped when the
// toolkit made a new native window on the way.
class StickyPanel : public QWidget {
    Q_OBJECT

public:
    // Window-system geometry changes the workspace reconciles.
    enum class ServerEvent { Moved, ScreenChanged };
    using ServerEventHandler =
        std::function<void(ServerEvent event, const std::function<void()>& defaultHandling)>;

    explicit StickyPanel(QWidget* parent = nullptr);

    // Offered every left mouse-down in the window before any view sees it;
    // answering true consumes the event.
    std::function<bool(QMouseEvent*)> onWindowDragMouseDown;

    // Set by the workspace when it attaches the note: window-server moves and
    // screen changes go to `onServerEvent`, which decides when (and whether
    // within the call) the default handling runs.
    std::optional<QUuid> noteID;
    ServerEventHandler onServerEvent;

    // The window's size in device pixels as the window system has it; tests
    // replace it.
    std::function<std::optional<QSize>(const QWindow&)> nativeSizeOf = X11WindowBehaviour::nativeSize;
    // The window's top-left corner in device pixels as the window system has
    // it; tests replace it.
    std::function<std::optional<QPoint>(const QWindow&)> nativePositionOf = X11WindowBehaviour::nativePosition;

    // Requests window behaviours from the window system; tests replace it.
    std::function<bool(QWindow&, const WindowBehaviour&)> requestBehaviour = X11WindowBehaviour::apply;

    // The window frame in model coordinates (origin bottom left, y up): where
    // it was last put, reported or asked for.
    QRectF frame() const;
    // The frame as the window system last reported it: a request it refused
    // without an answer (a place off every screen) is not where the window
    // is shown.
    QRectF reportedFrame() const;
    void setFrame(const QRectF& modelFrame);
    // Where the window server has the window's top-left corner while the
    // window manager moves it without reporting the move yet (toolkit
    // coordinates): the frame stands there until the toolkit learns of any
    // new place, reported or set.
    void setServerPosition(QPoint position);
    // The frame at the place the window server has the window now (a round
    // trip), which the frame keeps until the toolkit learns of a new place.
    QRectF serverFrame();

    // Showing marks every widget of the window for painting before the
    // window is mapped, so its first expose paints it once, whole.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void watchWindow();
    void askForBehaviour(QWindow& handle);

    // A toolkit rect of the window in model coordinates, where the window
    // manager holds it and as exact as its device pixels tell.
    QRectF modelFrame(QRect shown) const;
    // Follows the window to the screen the toolkit took it to.
    void carryToScreen();
    // Records where and how large the window system has the window.
    void report(const QRect& shown);
    // How the monitor the window is on lays its pixels out now.
    MonitorPixels monitorPixels() const;
    // Learns the exact size of a size the window system reported.
    void recordExactSize(QSize rounded);
    // The toolkit rect with its size as exact as the device pixels tell.
    QRectF exact(const QRect& rect) const;

    // Where and how large the window system last reported the window
    // (toolkit coordinates); set when its native window is made.
    std::optional<QRect> m_reported;
    // The monitor m_reported was read on.
    MonitorPixels m_reportedOn;
    // Since the window changed screens, the toolkit has kept its rectangle in
    // points while the native window kept its pixels, and no report has
    // brought them together again.
    bool m_pointsKeptOnScreenChange = false;
    // At a fractional scale the toolkit rounds a reported size to whole
    // points (a window manager keeping 374 of 375 device pixels makes 249 of
    // 250 points): the size in points the device pixels give, for the
    // rounded size it refines.
    struct ExactSize {
        QSize rounded;
        QSizeF points;
    };
    std::optional<ExactSize> m_exactSize;

    // The native window the behaviours were last asked for.
    WId m_requestedFor = 0;

    struct ServerPosition {
        QPoint known;  // where the toolkit had the window then
        QPoint server; // where the server had it
    };
    std::optional<ServerPosition> m_serverPosition;
};

} // namespace quorrin

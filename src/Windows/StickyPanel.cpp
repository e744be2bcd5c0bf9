#include "Windows/StickyPanel.h"

#include "Platform/QtScreenProvider.h"
#include "Widgets/IdleBackingStoreRelease.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <utility>

namespace quorrin {

StickyPanel::StickyPanel(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // A window of its own, not a tool window: a tool window is made
    // transient for the application's leader window, and window managers
    // treat such windows as dialogs of every other window of the
    // application (KWin maps them minimised and asking for attention while
    // no other is shown, and hides them when another program is active).
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Quorrin"));
    IdleBackingStoreRelease::install(*this);
}

QRectF StickyPanel::frame() const
{
    return modelFrame(geometry());
}

QRectF StickyPanel::modelFrame(QRect shown) const
{
    if (m_serverPosition && m_serverPosition->known == geometry().topLeft())
        shown.moveTopLeft(m_serverPosition->server);
    return QtScreenProvider::coordinates().value_or(ScreenCoordinates()).toModel(exact(shown));
}

QRectF StickyPanel::exact(const QRect& rect) const
{
    QRectF precise(rect);
    if (m_exactSize && m_exactSize->rounded == rect.size())
        precise.setSize(m_exactSize->points);
    return precise;
}

QRectF StickyPanel::reportedFrame() const
{
    // The toolkit takes a request for granted; the window system may keep
    // the window elsewhere without a word. A hidden window stands where it
    // was last put.
    return isVisible() && m_reported ? modelFrame(*m_reported) : frame();
}

void StickyPanel::report(const QRect& shown)
{
    m_reported = shown;
    m_reportedOn = monitorPixels();
}

MonitorPixels StickyPanel::monitorPixels() const
{
    const QWindow* handle = windowHandle();
    const QScreen* screen = handle ? handle->screen() : nullptr;
    if (!screen)
        return {};
    return {screen->geometry().topLeft(), handle->devicePixelRatio()};
}

void StickyPanel::recordExactSize(QSize rounded)
{
    m_exactSize.reset();
    const QWindow* handle = windowHandle();
    const double ratio = handle ? handle->devicePixelRatio() : 1.0;
    // At a whole scale every size in points is a whole number of pixels.
    if (!handle || ratio == std::floor(ratio) || !nativeSizeOf)
        return;
    if (const std::optional<QSize> native = nativeSizeOf(*handle))
        m_exactSize = ExactSize{rounded, QSizeF(*native) / ratio};
}

void StickyPanel::setServerPosition(QPoint position)
{
    m_serverPosition = ServerPosition{geometry().topLeft(), position};
}

QRectF StickyPanel::serverFrame()
{
    const QWindow* handle = windowHandle();
    if (!isVisible() || !handle || !nativePositionOf)
        return frame();
    if (const std::optional<QPoint> native = nativePositionOf(*handle)) {
        // The toolkit's plane: from the monitor's first pixel, divided by its scale.
        const MonitorPixels monitor = monitorPixels();
        setServerPosition((QPointF(monitor.origin) + QPointF(*native - monitor.origin) / monitor.scale).toPoint());
    }
    return frame();
}

void StickyPanel::setFrame(const QRectF& modelFrame)
{
    m_serverPosition.reset();
    const auto coordinates = QtScreenProvider::coordinates().value_or(ScreenCoordinates());
    const QRect wanted = coordinates.toQt(modelFrame).toRect();
    const bool unchanged = geometry() == wanted;
    setGeometry(wanted);
    // The widget counts a request for the rectangle it kept as no change;
    // the native window, at other pixels, still needs it. Once it is there
    // the toolkit agrees with the window system again and reports nothing:
    // what it reports later is news.
    QWindow* handle = windowHandle();
    if (unchanged && m_pointsKeptOnScreenChange && handle && handle->handle() && handle->geometry() != wanted) {
        handle->setGeometry(wanted);
        report(wanted);
        m_pointsKeptOnScreenChange = false;
    }
}

void StickyPanel::carryToScreen()
{
    // The toolkit takes the window to another screen at the same pixels and
    // keeps its rectangle in points as it was: the native window covers
    // another rectangle than the widget says, and the last report, read at
    // the new screen's scale, is where the window is.
    const QWindow* handle = windowHandle();
    m_pointsKeptOnScreenChange = handle && handle->handle() && handle->geometry() != geometry();
    if (!m_reported)
        return;
    const MonitorPixels now = monitorPixels();
    m_reported = samePixelsOn(*m_reported, std::exchange(m_reportedOn, now), now);
}

void StickyPanel::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible || !isVisible())
        return;
    // Showing queues an update of each widget of the window. Delivered only
    // after the window's first expose (which paints it already), they would
    // paint the whole window a second time; delivered now, they mark what
    // that expose paints.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    // The toolkit makes a new X window while showing one whose stacking hints
    // changed since it was made, and maps it without what was asked for
    // before: the window manager is asked again, now that it manages it.
    if (QWindow* handle = windowHandle(); handle && handle->handle() && handle->winId() != m_requestedFor)
        askForBehaviour(*handle);
}

void StickyPanel::askForBehaviour(QWindow& handle)
{
    m_requestedFor = handle.winId();
    X11WindowBehaviour::keepRole(handle, windowRole());
    if (requestBehaviour)
        requestBehaviour(handle, X11WindowBehaviour::note);
}

void StickyPanel::watchWindow()
{
    // Mouse events reach the native window before any child widget: the one
    // place to see every mouse-down of the panel first.
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this);
}

bool StickyPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WinIdChange:
        watchWindow();
        // Made where it was asked to be; the window system reports any other place.
        report(geometry());
        break;
    case QEvent::Show:
        watchWindow();
        // Mapped where it stands now; the window system reports any other place.
        report(geometry());
        // Shown before the native window is mapped, so the request goes with
        // the window's first state; a window manager drops it on every hide.
        if (QWindow* handle = windowHandle(); handle && handle->handle())
            askForBehaviour(*handle);
        break;
    case QEvent::Move:
    case QEvent::ScreenChangeInternal: {
        if (event->type() == QEvent::ScreenChangeInternal)
            carryToScreen();
        const bool fromServer = event->type() == QEvent::ScreenChangeInternal || event->spontaneous();
        if (fromServer && noteID && onServerEvent) {
            bool handled = false;
            const auto defaultHandling = [this, event, &handled] {
                if (!handled)
                    handled = QWidget::event(event);
            };
            onServerEvent(event->type() == QEvent::Move ? ServerEvent::Moved : ServerEvent::ScreenChanged,
                          defaultHandling);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool StickyPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's reports reach the native window before anything
    // of the widget (and whoever filters its events) sees them.
    if (watched == windowHandle() && event->spontaneous()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            m_pointsKeptOnScreenChange = false;
        if (event->type() == QEvent::Move && m_reported)
            report(QRect(static_cast<QMoveEvent*>(event)->pos(), m_reported->size()));
        if (event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            if (m_reported)
                report(QRect(m_reported->topLeft(), size));
            recordExactSize(size);
        }
    }
    // Keys count only in the active window. Before the user chose one (no
    // note is active after a launch) some window managers leave the X focus
    // following the pointer, and the server hands the keys to the window
    // under it: the toolkit would type them into that note's text.
    if (watched == windowHandle() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && !windowHandle()->isActive())
        return true;
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && onWindowDragMouseDown && onWindowDragMouseDown(mouse))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StickyPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorrin

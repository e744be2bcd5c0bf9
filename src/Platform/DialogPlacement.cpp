#include "Platform/DialogPlacement.h"

#include "Platform/FocusReturn.h"
#include "Platform/WindowLevel.h"
#include "Platform/X11WindowBehaviour.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quorrin {

namespace {

constexpr const char* keeperName = "quorrinFrontKeeper";
constexpr const char* abovePanelsName = "quorrinAbovePanels";

// Brings its window to the front when it is shown, activated or pressed. The
// raise on activation waits a turn: whatever else the activation sets off
// (notes settling to their levels, which raises them) happens first.
class FrontKeeper final : public QObject {
public:
    explicit FrontKeeper(QWidget& window)
        : QObject(&window)
        , m_window(&window)
    {
        setObjectName(QLatin1String(keeperName));
        window.installEventFilter(this);
        watchNativeWindow();
        // Above the notes while the application is in use; among the other
        // applications' windows while another one is.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            const bool active = state == Qt::ApplicationActive;
            WindowLevelAdapter::apply(*m_window, active ? windowLevel::modalPanel : windowLevel::normal);
            // Some window managers put a window leaving the top band on top
            // of the normal one, over the application the user turned to.
            if (QWindow* handle = m_window->windowHandle(); handle && !active)
                X11WindowBehaviour::orderBelowActiveWindow(*handle);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
                watchNativeWindow();
                bringToFront(true);
                break;
            case QEvent::WindowActivate: bringToFront(false); break;
            case QEvent::WinIdChange: watchNativeWindow(); break;
            default: break;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            // Presses reach the native window before any widget in it. A
            // press into the active window raises it at once and only then:
            // no activation is on its way, and a raise a turn later would
            // come over a note the press opened (a double-clicked hit), which
            // the window manager has not activated yet.
            if (m_window->isActiveWindow())
                raise(false);
            else
                bringToFront(true);
        }
        return false;
    }

private:
    void watchNativeWindow()
    {
        QWindow* handle = m_window->windowHandle();
        if (handle && handle != m_watchedHandle) {
            handle->installEventFilter(this);
            m_watchedHandle = handle;
        }
    }

    void bringToFront(bool activate)
    {
        raise(activate);
        QTimer::singleShot(0, this, [this, activate] {
            // Another window of ours that took the keyboard meanwhile (the
            // window manager passed it here on its way) stays in front.
            const QWidget* active = QApplication::activeWindow();
            if (!m_window->isVisible() || (!activate && active && active != m_window))
                return;
            raise(activate && !m_window->isActiveWindow());
        });
    }

    // Raised only, it must not take the keyboard from a window the user
    // turned to meanwhile.
    void raise(bool activate)
    {
        if (!activate) {
            X11WindowBehaviour::raiseWithoutActivating(*m_window);
        } else {
            m_window->raise();
            m_window->activateWindow();
        }
        keepPanelsAbove();
    }

    // The windows kept above the panels come back over this one, unless it
    // is a dialog the user must answer first.
    void keepPanelsAbove() const
    {
        if (m_window->isModal())
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == m_window || !window->isVisible() || !window->property(abovePanelsName).toBool())
                continue;
            QWindow* above = window->windowHandle();
            QWindow* below = m_window->windowHandle();
            if (!above || !below || !X11WindowBehaviour::orderAbove(*above, *below))
                X11WindowBehaviour::raiseWithoutActivating(*window);
        }
    }

    QWidget* m_window;
    QPointer<QWindow> m_watchedHandle;
};

} // namespace

QWidget* concernedWindow(QWidget* active, const std::vector<QWidget*>& recentFallBacks)
{
    if (active)
        return active;
    const auto shown = std::find_if(recentFallBacks.begin(), recentFallBacks.end(),
                                    [](const QWidget* window) { return window && window->isVisible(); });
    return shown != recentFallBacks.end() ? *shown : nullptr;
}

QWidget* windowInUse()
{
    return concernedWindow(QApplication::activeWindow(), FocusReturn::recentFallBacks());
}

void keepAbovePanels(QWidget& window)
{
    window.setProperty(abovePanelsName, true);
}

void placeInFrontOfNotes(QWidget& window, QWidget* concernedWindow)
{
    if (concernedWindow && concernedWindow->window() != window.parentWidget())
        window.setParent(concernedWindow->window(), window.windowFlags() | Qt::Dialog);
    WindowLevelAdapter::apply(window, windowLevel::modalPanel);
    if (!window.findChild<QObject*>(QLatin1String(keeperName), Qt::FindDirectChildrenOnly))
        new FrontKeeper(window);
    // The window manager hands the focus of a closed dialog to any window:
    // the window it concerns gets it back.
    if (concernedWindow)
        FocusReturn::watch(window, *concernedWindow->window());
}

} // namespace quorrin

/*
 * Shows a floating reminder panel beside a note window, sized to its content column and placed
 * against an anchor rectangle in the note's view. show attaches the panel to the note window,
 * slides and fades it in, and installs an application-wide event filter. The filter dismisses the
 * panel on Escape or on a left or right press outside it, but not while a modal alert or popup is
 * active. dismiss first asks the editing state for permission, stops watching, optionally animates
 * out, and then finishDismiss hides, detaches and closes the panel and hands focus back to the
 * note. All geometry animations share one QVariantAnimation, so starting one stops the one already
 * running.
 */
#include "Features/Reminders/ReminderPanel.h"

#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Features/Reminders/ReminderPanelLayout.h"
#include "Platform/WindowLevel.h"
#include "Widgets/MenuActionButton.h"
#include "Widgets/Motion.h"
#include "Widgets/ThemedSurfaceView.h"
#include "Windows/DesktopWindowPolicy.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

namespace quorrin {
namespace {

bool isEscape(const QEvent* event)
{
    // ShortcutOverride is matched too, so Escape reaches the filter before any shortcut can
    // consume it.
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

bool isMousePress(const QEvent* event)
{
    // A double click counts as a press; the middle and other buttons never do.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto button = static_cast<const QMouseEvent*>(event)->button();
    return button == Qt::LeftButton || button == Qt::RightButton;
}

int milliseconds(double seconds)
{
    // Rounds to the nearest millisecond, e.g. 0.25 s gives 250 and 0.0004 s gives 0.
    return int(std::lround(seconds * 1000));
}

} // namespace

// ---------------------------------------------------------------- sizing and placement

QRectF ReminderPanel::visibleBounds() const
{
    const QWidget* window = m_noteWindow;
    // Uses the note window's screen, then the primary screen; with neither, it falls back to the
    // window's frame, or an empty rect without a window.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        return QRectF(screen->availableGeometry());
    return window ? QRectF(window->frameGeometry()) : QRectF();
}

double ReminderPanel::contentHeight() const
{
    // The layout is activated first so the size hint reflects the current content rather than the
    // last layout pass.
    m_column->layout()->activate();
    return m_column->hasHeightForWidth() ? m_column->heightForWidth(contentWidth)
                                         : m_column->sizeHint().height();
}

void ReminderPanel::resizeToContent(bool animated)
{
    const QRectF frame = reminderPanelLayout::resized(QRectF(geometry()), contentHeight(), visibleBounds());
    const QRect target = frame.toAlignedRect();
    const double duration = animationDuration();
    if (animated && isVisible() && duration > 0) {
        animateFrame(target, windowOpacity(), duration, QEasingCurve(QEasingCurve::InOutQuad));
        return;
    }
    // A running animation is stopped so it cannot overwrite the geometry set directly below.
    if (m_frameAnimation)
        m_frameAnimation->stop();
    setGeometry(target);
}

void ReminderPanel::resizeEvent(QResizeEvent* event)
{
    FloatingPanel::resizeEvent(event);
    m_surface->setGeometry(rect());
    // The column is inset 14 by 12 inside the surface; its height is rounded up so a fractional
    // content height is not clipped.
    m_column->setGeometry(14, 12, contentWidth, int(std::ceil(contentHeight())));
}

void ReminderPanel::show(const QRectF& rect, QWidget& view)
{
    QWidget* window = view.window();
    if (!window || isClosing() || !block())
        return;
    m_noteWindow = window;
    // Sized before placement, because placement reads size().
    resizeToContent(false);

    // The anchor is converted to global coordinates, the same space as the window frame and screen
    // bounds.
    const QRectF anchor(QPointF(view.mapToGlobal(rect.topLeft().toPoint())), rect.size());
    const QRectF final = reminderPanelLayout::placement(QRectF(window->frameGeometry()), anchor,
                                                         QSizeF(size()), visibleBounds());
    attach(*window, DesktopWindowPolicy::reminderPanelLevel(WindowLevelAdapter::levelOf(*window)));

    const double duration = animationDuration();
    const QRect target = final.toAlignedRect();
    // When animating, the panel starts 6 px below its target and fully transparent, then rises to
    // the target at opacity 1.
    setGeometry(duration > 0 ? target.translated(0, 6) : target);
    setWindowOpacity(duration > 0 ? 0 : 1);
    orderFront();
    activateWindow();
    focusTimeSegment();
    if (duration > 0)
        animateFrame(target, 1, duration, Motion::easeOut());
    startWatching();
}

void ReminderPanel::animateFrame(const QRect& frame, double opacity, double seconds, const QEasingCurve& curve,
                                 std::function<void()> done)
{
    // Created once; the animation runs from 0 to 1 and its value is used as the progress t.
    if (!m_frameAnimation) {
        m_frameAnimation = new QVariantAnimation(this);
        m_frameAnimation->setStartValue(0.0);
        m_frameAnimation->setEndValue(1.0);
    }
    m_frameAnimation->stop();
    // Drops the previous frame lambda and its done callback, so a replaced animation's completion
    // handler never runs.
    m_frameAnimation->disconnect(this);
    // Captured at start, so an interrupted animation continues from wherever the panel currently
    // is.
    const QRect from = geometry();
    const double fromOpacity = windowOpacity();
    m_frameAnimation->setDuration(milliseconds(seconds));
    m_frameAnimation->setEasingCurve(curve);
    connect(m_frameAnimation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
        const double t = value.toDouble();
        // Width jumps straight to the target while x, y and height are interpolated; e.g. a show
        // starting 6 px low is 3 px low at t = 0.5.
        setGeometry(QRect(int(std::lround(Motion::lerp(from.x(), frame.x(), t))),
                          int(std::lround(Motion::lerp(from.y(), frame.y(), t))), frame.width(),
                          int(std::lround(Motion::lerp(from.height(), frame.height(), t)))));
        setWindowOpacity(Motion::lerp(fromOpacity, opacity, t));
    });
    if (done)
        connect(m_frameAnimation, &QVariantAnimation::finished, this, std::move(done));
    m_frameAnimation->start();
}

// ---------------------------------------------------------------- feedback

void ReminderPanel::fade(QWidget& view, double to, double seconds, std::function<void()> done)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&view);
        view.setGraphicsEffect(effect);
    }
    // Each view has at most one fade animation, found by its object name; restarting it
    // disconnects the old callbacks, so an earlier done is skipped.
    auto* animation = view.findChild<QVariantAnimation*>(QStringLiteral("fade"), Qt::FindDirectChildrenOnly);
    if (animation) {
        animation->stop();
        animation->disconnect();
    } else {
        animation = new QVariantAnimation(&view);
        animation->setObjectName(QStringLiteral("fade"));
    }
    // A zero or negative duration applies the opacity at once and calls done synchronously.
    if (seconds <= 0) {
        effect->setOpacity(to);
        if (to >= 1)
            view.setGraphicsEffect(nullptr);
        if (done)
            done();
        return;
    }
    animation->setStartValue(effect->opacity());
    animation->setEndValue(to);
    animation->setDuration(milliseconds(seconds));
    const QPointer<QWidget> target(&view);
    connect(animation, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, &view, [target, to, done = std::move(done)] {
        // A fully opaque view draws directly again.
        if (target && to >= 1)
            target->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    animation->start();
}

void ReminderPanel::pulse(QWidget& view)
{
    const double duration = animationDuration();
    if (duration <= 0 || !isVisible())
        return;
    // Drops to 0.35 opacity instantly, then fades back to 1 over the animation duration.
    fade(view, 0.35, 0);
    fade(view, 1, duration);
}

// ---------------------------------------------------------------- focus

void ReminderPanel::focusTimeSegment()
{
    // The picker selects its first field when it gains the focus, which may
    // come later than asked (once the desktop activated the panel): the hour
    // is selected after either.
    m_hourFocusPending = true;
    m_datePicker->setFocus(Qt::OtherFocusReason);
    selectHourLater();
}

void ReminderPanel::selectHourLater()
{
    const QPointer<ReminderPanel> self(this);
    // The zero-delay timer runs after pending events, so the picker's own first-field selection
    // happens before this one; the guarded pointer covers deletion in between.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible() || self->isClosing())
            return;
        QDateTimeEdit& picker = *self->m_datePicker;
        const int hour = reminderPanelLayout::hourSegmentOffset(picker.displayFormat());
        // If the format yields no hour section within range, the selection is left as the picker
        // made it.
        if (hour < picker.sectionCount()) {
            picker.setCurrentSection(picker.sectionAt(hour));
            picker.setSelectedSection(picker.sectionAt(hour));
        }
    });
}

void ReminderPanel::keyPressEvent(QKeyEvent* event)
{
    // Enter saves only while the save button is enabled; otherwise the key goes to the base panel.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_saveButton->isEnabled()) {
        m_saveButton->click();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}

// ---------------------------------------------------------------- closing

void ReminderPanel::startWatching()
{
    // The flag keeps the filter from being installed twice.
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
}

void ReminderPanel::stopWatching()
{
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

bool ReminderPanel::event(QEvent* event)
{
    // onActivated fires only when the activated window is this panel itself.
    if (event->type() == QEvent::WindowActivate && QApplication::activeWindow() == this && onActivated)
        onActivated();
    return FloatingPanel::event(event);
}

bool ReminderPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_watching)
        return false;
    // The picker's FocusIn reaches this filter too; the pending flag limits reselecting the hour
    // to one time per focusTimeSegment call.
    if (watched == m_datePicker && event->type() == QEvent::FocusIn && m_hourFocusPending) {
        m_hourFocusPending = false;
        selectHourLater();
    }
    // An alert in front (the store reporting a failed save, say) answers its
    // own keys and clicks; the panel stays with its message behind it.
    if (QApplication::activeModalWidget())
        return false;
    if (isEscape(event)) {
        // The date picker's calendar takes its own Escape.
        if (QApplication::activePopupWidget())
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // a key press, not a shortcut: it comes here next
            return true;
        }
        // Escape dismisses with animation, returns focus to the note, and forces the editing state
        // to let go.
        dismiss(true, true, true);
        return true;
    }
    // While editing is busy, presses never dismiss the panel.
    if (isMousePress(event) && !m_editing->isBusy()) {
        // Native windows see the press before their widgets; the widget decides.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget)
            return false;
        // A press on the panel or any widget inside it keeps the panel open; a press anywhere else
        // dismisses it without restoring focus.
        for (const QWidget* chain = widget; chain; chain = chain->parentWidget()) {
            if (chain == this)
                return false;
        }
        dismiss(true, false, true);
    }
    return false;
}

void ReminderPanel::dismiss(bool animated, bool restoreFocus, bool force)
{
    // If the editing state refuses, nothing changes and the panel keeps watching.
    if (!m_editing->dismiss(force))
        return;
    stopWatching();
    const double duration = animationDuration();
    if (animated && isVisible() && duration > 0) {
        const QPointer<ReminderPanel> self(this);
        // Exits 4 px downward while fading to 0 over 70% of the duration, e.g. 140 ms for 0.2 s.
        animateFrame(geometry().translated(0, 4), 0, 0.7 * duration, QEasingCurve(QEasingCurve::InOutQuad),
                     [self, restoreFocus] {
                         if (self)
                             self->finishDismiss(restoreFocus);
                     });
        return;
    }
    finishDismiss(restoreFocus);
}

void ReminderPanel::finishDismiss(bool restoreFocus)
{
    // finishDismiss runs at most once, whether reached directly or from the exit animation.
    if (m_dismissNotified)
        return;
    m_dismissNotified = true;
    const bool wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Guarded copies are taken because onDismiss runs before they are used; both pointers are
    // checked afterwards.
    const QPointer<QWidget> parent = m_noteWindow;
    const QPointer<BlockEditor> editor = m_editor;
    // Hidden while still linked to its note: window managers hand the
    // keyboard of a closed transient window back to the window it belongs
    // to, and its focus return knows the note.
    orderOut();
    detach();
    close();
    if (onDismiss)
        onDismiss();
    // Focus returns only when asked for, when the application was active before hiding, and when
    // the note window still exists and is visible.
    if (restoreFocus && wasActive && parent && parent->isVisible()) {
        parent->activateWindow();
        if (editor && editor->textView())
            editor->textView()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace quorrin

/*
 * Floats a text format bar beside a note window, shown as a small orb that grows to the full bar
 * while hovered and folds back after a delay. m_flow decides every transition and returns plans
 * that this class carries out, while panelplacement turns the window's sides, the screen area and
 * a width into frames. Frame changes and opacity fades run as QVariantAnimations, and each new one
 * stops the one before it. The single-shot m_collapseWork timer delays folding, and hovering, the
 * colour menu, hiding and parking all stop or restart it.
 */
#include "Editor/TextFormatPanel.h"

#include "Editor/TextFormatBar.h"
#include "Platform/WindowLevel.h"
#include "Widgets/Motion.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVariantAnimation>

namespace quorrin {

using panelplacement::barHeight;
using panelplacement::barWidth;
using panelplacement::orbWidth;

TextFormatPanel::TextFormatPanel(TextFormatTarget* target)
    : FloatingPanel(Focus::Never)
    , m_bar(new TextFormatBar(target, this))
{
    setAccessibleName(QStringLiteral("字体格式"));
    setWindowTitle(accessibleName());
    // The panel starts at orb width, and the bar is made to fill it here and on every later frame
    // change.
    resize(int(orbWidth), int(barHeight));
    m_bar->setGeometry(rect());
    m_collapseWork.setSingleShot(true);
    m_collapseWork.setInterval(FormatPanelFlow::collapseDelayMs);
    connect(&m_collapseWork, &QTimer::timeout, this, [this] {
        // The pointer can be back over the bar without the bar having heard
        // it come (a menu of the bar held the pointer meanwhile): look again
        // later rather than fold the bar under it.
        if (m_flow.isCollapsePending() && frameGeometry().contains(QCursor::pos())) {
            m_collapseWork.start();
            return;
        }
        if (m_flow.collapseDue())
            collapseNow();
    });
    m_bar->onColorMenu = [this](QMenu& menu) { openColorMenu(menu); };
    // Hover reports are ignored unless m_flow says the panel is showing. Entering cancels a
    // pending fold before expanding, and leaving only starts the timer when m_flow.leave() agrees.
    m_bar->onHover = [this](bool entered) {
        if (!m_flow.isShowing())
            return;
        if (entered) {
            m_collapseWork.stop();
            expand();
        } else {
            scheduleCollapse();
        }
    };
}

TextFormatPanel::~TextFormatPanel()
{
    // The bar is a child of this panel and outlives this body, so it is left holding no target
    // while it is torn down.
    m_bar->setTarget(nullptr);
}

bool TextFormatPanel::skipsAnimation() const
{
    // An unset reducedMotion callback counts as animations allowed.
    return reducedMotion && reducedMotion();
}

QRectF TextFormatPanel::visibleArea(const QWidget& noteWindow) const
{
    const QScreen* screen = noteWindow.screen() ? noteWindow.screen() : QGuiApplication::primaryScreen();
    // Without any screen, a fixed area stands in, so placement still has bounds to work with.
    return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
}

void TextFormatPanel::refreshBar()
{
    m_bar->refresh();
}

void TextFormatPanel::retarget(TextFormatTarget* target)
{
    m_bar->setTarget(target);
}

void TextFormatPanel::show(const QRectF& nearGlobal, QWidget& noteWindow)
{
    // A window manager may hand the keyboard to a note window just hidden,
    // and the caret it gets asks for the bar: a bar beside no window would
    // only catch the presses meant for what lies below it.
    if (!noteWindow.isVisible()) {
        orderOut();
        return;
    }
    const QRectF visible = visibleArea(noteWindow);
    m_sides = panelplacement::formatSides(QRectF(noteWindow.frameGeometry()), visible);
    m_bar->setAlignRight(m_sides.onLeft);
    m_top = panelplacement::formatTop(nearGlobal, visible);
    const FormatPanelFlow::Show plan = m_flow.show();
    // When the plan folds the bar at once, no timer may later fold it a second time.
    if (plan.collapseBarNow) {
        m_collapseWork.stop();
        m_bar->setExpanded(false, false);
    }
    const double width = plan.expanded ? barWidth : orbWidth;
    const QRect frame = panelplacement::formatFrame(m_sides, m_top, width).toRect();
    m_bar->refresh();
    // The panel is attached again only when the note window changed, so repeated shows for one
    // window keep its attachment and level.
    if (attachedWindow() != &noteWindow)
        attach(noteWindow, WindowLevelAdapter::levelOf(noteWindow));

    // The panel is already on screen: any fade in progress is cut off at full opacity, and the
    // frame moves only if the target differs. It jumps when expanded or when motion is reduced,
    // and slides otherwise.
    if (!plan.appears) {
        if (m_fade)
            m_fade->stop();
        setWindowOpacity(1);
        orderFront();
        if (frame != m_targetFrame) {
            if (plan.expanded || skipsAnimation())
                animateFrame(frame, 0);
            else
                animateFrame(frame, FormatPanelFlow::slideMs);
        }
        return;
    }
    // The panel is still transparent, so the frame jumps into place and only the summon and the
    // fade are seen.
    animateFrame(frame, 0);
    setWindowOpacity(0);
    orderFront();
    m_bar->playSummon(skipsAnimation());
    fadeTo(1, {});
}

void TextFormatPanel::expand()
{
    if (!m_flow.enter())
        return;
    m_bar->setExpanded(true, !skipsAnimation());
    animateFrame(panelplacement::formatFrame(m_sides, m_top, barWidth).toRect(),
                 skipsAnimation() ? 0 : FormatPanelFlow::resizeMs);
}

void TextFormatPanel::openColorMenu(QMenu& menu)
{
    // The pointer leaves the bar for the menu: the bar stays as it is until
    // the menu closes, and the menu opens below the colour button where the
    // expanded bar stands (or is heading while it grows).
    m_collapseWork.stop();
    m_flow.holdExpanded();
    connect(&menu, &QMenu::aboutToHide, this, [this] {
        if (m_flow.releaseExpanded())
            m_collapseWork.start();
    });
    const QRect expanded = panelplacement::formatFrame(m_sides, m_top, barWidth).toRect();
    menu.popup(expanded.topLeft() + m_bar->colorMenuOffset());
}

void TextFormatPanel::scheduleCollapse()
{
    if (m_flow.leave())
        m_collapseWork.start();
}

void TextFormatPanel::collapseNow()
{
    m_bar->setExpanded(false, !skipsAnimation());
    animateFrame(panelplacement::formatFrame(m_sides, m_top, orbWidth).toRect(),
                 skipsAnimation() ? 0 : FormatPanelFlow::resizeMs);
}

void TextFormatPanel::hide()
{
    m_collapseWork.stop();
    const FormatPanelFlow::Hide plan = m_flow.hide();
    if (plan.collapseBarNow)
        m_bar->setExpanded(false, false);
    // Without a fade, the panel is ordered out at once unless m_flow still has a hide pending, in
    // which case it stays up.
    if (!plan.fadeOut) {
        if (!m_flow.isHidePending())
            FloatingPanel::orderOut();
        return;
    }
    const QPointer<TextFormatPanel> self(this);
    // The base orderOut is called directly, so the panel stays attached and m_flow is not parked,
    // unlike this class's orderOut. If a later fadeTo stops this fade, finished is never emitted
    // and the order-out is dropped.
    fadeTo(0, [self] {
        if (self && self->m_flow.hideFaded())
            self->FloatingPanel::orderOut();
    });
}

void TextFormatPanel::prepareHidden(QWidget& noteWindow)
{
    m_collapseWork.stop();
    m_flow.park();
    m_bar->setExpanded(false, false);
    if (m_fade)
        m_fade->stop();
    if (m_frameAnimation)
        m_frameAnimation->stop();
    attach(noteWindow, WindowLevelAdapter::levelOf(noteWindow));
    // The parked frame is set directly rather than through animateFrame, and the bar is refitted
    // by hand to match.
    m_targetFrame = panelplacement::parkedFormatFrame(QRectF(noteWindow.frameGeometry()), visibleArea(noteWindow)).toRect();
    setGeometry(m_targetFrame);
    m_bar->setGeometry(rect());
    setWindowOpacity(0);
    FloatingPanel::orderOut();
}

void TextFormatPanel::orderOut()
{
    m_collapseWork.stop();
    m_flow.park();
    if (m_fade)
        m_fade->stop();
    // Unlike a fading hide, this also parks m_flow and detaches the panel from its note window.
    detach();
    FloatingPanel::orderOut();
}

void TextFormatPanel::animateFrame(const QRect& frame, int durationMs)
{
    if (m_frameAnimation)
        m_frameAnimation->stop();
    m_targetFrame = frame;
    const auto place = [this](const QRect& rect) {
        setGeometry(rect);
        m_bar->setGeometry(0, 0, rect.width(), rect.height());
    };
    // A hidden panel cannot show motion, so its frame is set at once. m_targetFrame is still
    // recorded so that show can tell whether the frame changed.
    if (durationMs <= 0 || !isVisible()) {
        place(frame);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(durationMs);
    // The easing is chosen by duration: only resizeMs gets InOutQuad. A slide whose duration
    // happened to equal resizeMs would get that easing too.
    animation->setEasingCurve(durationMs == FormatPanelFlow::resizeMs ? QEasingCurve(QEasingCurve::InOutQuad)
                                                                      : Motion::easeOut());
    // Starting from the current geometry lets an interrupted animation continue from wherever the
    // panel stands.
    animation->setStartValue(QRect(geometry()));
    animation->setEndValue(frame);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [place](const QVariant& value) { place(value.toRect()); });
    m_frameAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TextFormatPanel::fadeTo(double opacity, const std::function<void()>& done)
{
    if (m_fade)
        m_fade->stop();
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(FormatPanelFlow::fadeMs);
    fade->setEasingCurve(Motion::easeOut());
    fade->setStartValue(windowOpacity());
    fade->setEndValue(opacity);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    // QAbstractAnimation emits finished only when it runs to its end, so done is skipped for a
    // fade that is stopped early.
    if (done)
        connect(fade, &QVariantAnimation::finished, this, done);
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quorrin

/*
 * Maps the integer window levels onto the stay-on-top and stay-on-bottom hints of a top-level
 * widget, and remembers the last level in a dynamic property on it. apply stores the level, asks
 * flagSteps (built on flagsFor and bandFor) for the flags to pass through, and sets each one on
 * the native window, or sets the final flags plainly when none exists yet. reassertBand reads the
 * stored level back with levelOf and applies it again by way of the normal band.
 */
#include "Platform/WindowLevel.h"

#include "Platform/X11WindowBehaviour.h"

#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace quorrin::WindowLevelAdapter {

namespace {
// Written by apply and read by levelOf.
constexpr const char* levelProperty = "quorrinWindowLevel";
}

WindowBand bandFor(int level)
{
    if (level > windowLevel::normal)
        return WindowBand::Top;
    if (level < windowLevel::normal)
        return WindowBand::Bottom;
    return WindowBand::Normal;
}

Qt::WindowFlags flagsFor(Qt::WindowFlags current, int level)
{
    Qt::WindowFlags flags = current & ~(Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint);
    switch (bandFor(level)) {
    case WindowBand::Top: flags |= Qt::WindowStaysOnTopHint; break;
    case WindowBand::Bottom: flags |= Qt::WindowStaysOnBottomHint; break;
    case WindowBand::Normal: break;
    }
    return flags;
}

QList<Qt::WindowFlags> flagSteps(Qt::WindowFlags current, int level)
{
    const Qt::WindowFlags target = flagsFor(current, level);
    const Qt::WindowFlags sides = Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint;
    if (target == current)
        return {};
    // Example: current has WindowStaysOnTopHint and level is -5, so target has
    // WindowStaysOnBottomHint; the steps are current without either hint, then target. Going from
    // top to normal yields the single step {target}.
    if ((current & sides) && (target & sides) && (current & sides) != (target & sides))
        return {current & ~sides, target};
    return {target};
}

void apply(QWidget& window, int level)
{
    // Stored before the early return, so levelOf reports the level even when the flags already
    // match it.
    window.setProperty(levelProperty, level);
    const QList<Qt::WindowFlags> steps = flagSteps(window.windowFlags(), level);
    if (steps.isEmpty())
        return;
    const Qt::WindowFlags flags = steps.last();
    if (QWindow* handle = window.windowHandle()) {
        // Changing the flags of the native window keeps it shown and in place,
        // unlike QWidget::setWindowFlags, which hides the widget.
        for (const Qt::WindowFlags step : steps) {
            window.overrideWindowFlags(step);
            handle->setFlags(step);
        }
        // Only a shown window moved into the top band is also raised, and without taking the
        // focus.
        if (bandFor(level) == WindowBand::Top && window.isVisible())
            X11WindowBehaviour::raiseWithoutActivating(window);
    } else {
        // With no native window yet, only the final flags matter: no window manager holds the
        // window to see an intermediate step.
        window.setWindowFlags(flags);
    }
}

void reassertBand(QWidget& window)
{
    const int level = levelOf(window);
    if (bandFor(level) == WindowBand::Normal || !window.isVisible() || !window.windowHandle())
        return;
    // Each apply rewrites the stored level, so the second call must come last for levelOf to
    // report the original level afterwards.
    apply(window, windowLevel::normal);
    apply(window, level);
}

int levelOf(const QWidget& window)
{
    const QVariant level = window.property(levelProperty);
    // A widget never passed to apply has no such property and counts as normal.
    return level.isValid() ? level.toInt() : windowLevel::normal;
}

} // namespace quorrin::WindowLevelAdapter

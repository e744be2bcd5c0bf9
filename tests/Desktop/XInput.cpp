/*
 * Drives real input by running xdotool: each method builds one argument list, and run hands it to
 * runTool with the stored environment and a 20-second limit. Chained commands such as "sleep",
 * "keydown" and "mousemove" go into a single list, so one process plays a whole gesture in order.
 * type first has the XDisplay bind the text's characters to keycodes. dragAndHold leaves the
 * button pressed, and releaseHeld, given the same modifier, ends the drag.
 */
#include "Desktop/XInput.h"

#include "Desktop/ManagedProcess.h"

#include <chrono>
#include <thread>

namespace quorrin::desktop {

using namespace std::chrono_literals;

bool XInput::run(const QStringList& arguments)
{
    // Success means only that runTool produced a value within the 20 seconds; the tool's output is
    // not looked at.
    return runTool(QStringLiteral("xdotool"), arguments, m_environment, 20s).has_value();
}

bool XInput::key(const QStringList& keys)
{
    // "--delay 40" puts 40 ms between the keys of this one xdotool run.
    return run(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
}

bool XInput::keyAtAPersonsPace(const QStringList& keys)
{
    // Each key tapped as quickly as by key(), a pause after it.
    QStringList arguments;
    for (const QString& key : keys) {
        // The pause goes only between keys, never before the first. For {a, b, c} the list is: key
        // a, sleep 0.7, key b, sleep 0.7, key c, all in one run.
        if (!arguments.isEmpty())
            arguments << QStringLiteral("sleep") << QStringLiteral("0.7");
        arguments << QStringLiteral("key") << QStringLiteral("--delay") << QStringLiteral("40") << key;
    }
    return run(arguments);
}

bool XInput::type(const QString& text)
{
    // When binding fails, nothing is typed and false is returned, so characters without a key are
    // never sent.
    if (!m_display.bindCharacters(text))
        return false;
    // "--" ends xdotool's options, so text that starts with '-' is typed rather than read as an
    // option.
    return run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text});
}

bool XInput::moveTo(QPoint point)
{
    return run({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

bool XInput::click(QPoint point, int button)
{
    // The click goes wherever the pointer is, so it is sent only after the move succeeds.
    return moveTo(point) && run({QStringLiteral("click"), QString::number(button)});
}

bool XInput::doubleClick(QPoint point)
{
    // Two presses of button 1, 60 ms apart, in one run.
    return moveTo(point)
        && run({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                QStringLiteral("60"), QStringLiteral("1")});
}

namespace {

// Pressing at `from`, holding the modifier, and moving in steps to `to`.
QStringList pressAndMove(QPoint from, QPoint to, const QString& modifier, int steps)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())};
    // The modifier goes down before the button, so the window sees it held at the press.
    if (!modifier.isEmpty())
        arguments << QStringLiteral("keydown") << modifier;
    arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousedown")
              << QStringLiteral("1");
    for (int step = 1; step <= steps; ++step) {
        // QPoint division rounds to the nearest point, and the last step lands exactly on `to`.
        // From (0,0) to (100,0) in 12 steps, step 1 is (8,0) and step 12 is (100,0). With steps of
        // 0 or less, there is no move after the press.
        const QPoint at = from + (to - from) * step / steps;
        arguments << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove")
                  << QString::number(at.x()) << QString::number(at.y());
    }
    return arguments;
}

QStringList release(const QString& modifier)
{
    // The button comes up before the modifier, so the release is still seen with the modifier
    // held.
    QStringList arguments{QStringLiteral("mouseup"), QStringLiteral("1")};
    if (!modifier.isEmpty())
        arguments << QStringLiteral("keyup") << modifier;
    return arguments;
}

} // namespace

bool XInput::drag(QPoint from, QPoint to, const QString& modifier, int steps)
{
    // One xdotool run for the whole gesture, so the pointer moves in steps
    // the receiving window sees one by one, with short pauses between them.
    return run(pressAndMove(from, to, modifier, steps) << QStringLiteral("sleep") << QStringLiteral("0.1")
                                                       << release(modifier));
}

// Without the release commands, the button and any modifier stay down after this run returns.
bool XInput::dragAndHold(QPoint from, QPoint to, const QString& modifier, int steps)
{
    return run(pressAndMove(from, to, modifier, steps));
}

bool XInput::releaseHeld(const QString& modifier)
{
    return run(release(modifier));
}

} // namespace quorrin::desktop

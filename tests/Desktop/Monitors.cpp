/*
 * Reshapes the single output of an Xvfb screen by running xrandr through runTool for each change.
 * set() first deletes every monitor an earlier set() made, then adds the new layout, with the
 * monitor that shows the output first. m_names holds the names that set() made, and remove()
 * deletes only those. setOutputPrimary and setMode act on the output directly and do not touch
 * m_names.
 */
#include "Desktop/Monitors.h"

#include "Desktop/ManagedProcess.h"

#include <algorithm>
#include <thread>

namespace quorrin::desktop {

namespace {

// The one output that every command here names.
const QString output = QStringLiteral("screen");

// xrandr's monitor geometry: width/mm x height/mm + x + y, at 96 dpi.
QString geometryArgument(const QRect& rect)
{
    // Millimetres at 96 dpi: 1920 px is 1920 × 25.4 / 96 = 508 mm.
    const auto millimetres = [](int pixels) { return QString::number(qRound(pixels * 25.4 / 96)); };
    // QRect(0, 0, 1920, 1080) gives "1920/508x1080/286+0+0".
    return QStringLiteral("%1/%2x%3/%4+%5+%6")
        .arg(rect.width())
        .arg(millimetres(rect.width()))
        .arg(rect.height())
        .arg(millimetres(rect.height()))
        .arg(rect.x())
        .arg(rect.y());
}

} // namespace

bool Monitors::xrandr(const QStringList& arguments)
{
    // Only success counts; xrandr's output is dropped.
    return runTool(QStringLiteral("xrandr"), arguments, m_environment).has_value();
}

bool Monitors::set(const std::vector<Monitor>& monitors, std::chrono::milliseconds pace)
{
    bool done = true;
    bool first = true;
    // Every change but the first sleeps `pace` first, so n changes take (n − 1) × pace.
    const auto change = [&](const QStringList& arguments) {
        if (!std::exchange(first, false))
            std::this_thread::sleep_for(pace);
        return xrandr(arguments);
    };
    // The names are cleared before deleting, so a failed delete is not tried again. The change
    // comes before `&& done` so it still runs after an earlier failure.
    for (const QString& name : std::exchange(m_names, {}))
        done = change({QStringLiteral("--delmonitor"), name}) && done;
    // The monitor showing the output first, so that the whole screen never
    // counts as a monitor beside the others.
    std::vector<Monitor> ordered = monitors;
    // stable_partition keeps the others in their given order.
    std::stable_partition(ordered.begin(), ordered.end(), [](const Monitor& m) { return m.showsOutput; });
    for (const Monitor& monitor : ordered) {
        // A leading "*" marks the primary for xrandr. The stored name leaves it off, so that
        // --delmonitor matches it.
        const QString name = (monitor.primary ? QStringLiteral("*") : QString()) + monitor.name;
        done = change({QStringLiteral("--setmonitor"), name, geometryArgument(monitor.geometry),
                       monitor.showsOutput ? output : QStringLiteral("none")})
            && done;
        // Recorded even when the command failed.
        m_names.push_back(monitor.name);
    }
    return done;
}

bool Monitors::remove(const QString& name)
{
    const auto made = std::find(m_names.begin(), m_names.end(), name);
    // A name that set() did not make runs no xrandr at all.
    if (made == m_names.end())
        return false;
    m_names.erase(made);
    return xrandr({QStringLiteral("--delmonitor"), name});
}

bool Monitors::setOutputPrimary(bool primary)
{
    return xrandr({QStringLiteral("--output"), output, primary ? QStringLiteral("--primary") : QStringLiteral("--noprimary")});
}

bool Monitors::setMode(QSize size)
{
    const QString mode = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QStringList switchTo{QStringLiteral("--output"), output, QStringLiteral("--mode"), mode};
    // Xvfb knows only the mode it started with: any other is added first,
    // with any timing.
    if (xrandr(switchTo))
        return true;
    const QString w = QString::number(size.width());
    const QString h = QString::number(size.height());
    const QString zero = QStringLiteral("0");
    // Zero clock and sync values around the sizes: for 1280×800 this runs "--newmode 1280x800 0
    // 1280 0 0 0 800 0 0 0". The chain stops at the first step that fails.
    return xrandr({QStringLiteral("--newmode"), mode, zero, w, zero, zero, zero, h, zero, zero, zero})
        && xrandr({QStringLiteral("--addmode"), output, mode}) && xrandr(switchTo);
}

} // namespace quorrin::desktop

#pragma once

#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <chrono>
#include <vector>

namespace quorrin::desktop {

// The monitors of an Xvfb desktop, changed as a user plugging in a monitor,
// closing a laptop's lid or choosing another resolution changes them: the
// server's one screen split into RandR monitors, or switched to another mode.
class Monitors {
public:
    struct Monitor {
        QString name;
        QRect geometry;
        bool primary = false;
        // The monitor that shows the server's one output. Exactly one monitor
        // of a layout does: without it the whole screen would count as a
        // monitor of its own as well.
        bool showsOutput = false;
    };

    explicit Monitors(QProcessEnvironment environment)
        : m_environment(std::move(environment))
    {
    }

    // Replaces the monitors the last call made by these, one change `pace`
    // apart: a settings tool switching the outputs of a busy desktop one
    // after another leaves the screens in between for that long.
    bool set(const std::vector<Monitor>& monitors, std::chrono::milliseconds pace = {});
    // Removes one monitor the last call to set() made, leaving the others
    // as they are: a monitor unplugged.
    bool remove(const QString& name);
    // Whether the monitor showing the output is the primary one; while it is
    // not, the monitor marked primary is. The primary changes without any
    // monitor coming or going.
    bool setOutputPrimary(bool primary);
    // Switches the server's screen to a mode of that size (added when the
    // server does not know it yet).
    bool setMode(QSize size);

private:
    bool xrandr(const QStringList& arguments);

    QProcessEnvironment m_environment;
    std::vector<QString> m_names;
};

} // namespace quorrin::desktop

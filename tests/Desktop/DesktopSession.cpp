/*
 * Starts a private headless desktop for tests: either an Xvfb server followed by a session bus and
 * a window manager, or a Wayland compositor that brings up its own X server once the bus runs,
 * then in both cases a dunst notification daemon. start builds the session, fills a scratch
 * environment under a temporary directory, and runs the steps in a fixed order; each step returns
 * false with a reason in why, and start then returns null. m_environment grows as steps succeed
 * (DISPLAY and XAUTHORITY after connect, the bus address after startBus), so each later program
 * finds the earlier ones. Notification calls carried by the bus are logged to a file that busLog
 * reads back.
 */
#include "Desktop/DesktopSession.h"

#include "Desktop/Wait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace quorrin::desktop {

using namespace std::chrono_literals;

// notInstalled is cleared first and set only when the manager's program is missing or a step of
// startServer fails, so a caller can tell that case apart from other failures.
std::unique_ptr<DesktopSession> DesktopSession::start(const WindowManager& manager, QString& why, bool& notInstalled,
                                                      QSize screen)
{
    notInstalled = false;
    // The session is built before the checks so its temporary directory exists; every early return
    // of null destroys it, and its destructor stops the processes started so far.
    std::unique_ptr<DesktopSession> session(new DesktopSession(manager, screen));
    if (!session->m_directory.isValid()) {
        why = QStringLiteral("no temporary directory");
        return nullptr;
    }
    if (QStandardPaths::findExecutable(manager.program).isEmpty()) {
        notInstalled = true;
        why = manager.program + QStringLiteral(" is not installed");
        return nullptr;
    }
    // Must run before any start step: the bus, window manager, compositor and daemon are all
    // launched with m_environment.
    session->prepareEnvironment();
    // A compositor makes its X server itself, and needs the bus to start.
    const bool started = manager.wayland
        ? session->startBus(why) && session->startCompositor(why)
        : session->startServer(why, notInstalled) && session->startBus(why) && session->startWindowManager(why);
    // The daemon comes last because it needs DBUS_SESSION_BUS_ADDRESS and, through the
    // environment, the display.
    if (!started || !session->startNotificationDaemon(why))
        return nullptr;
    return session;
}

DesktopSession::~DesktopSession()
{
    // The clients first, the server last.
    m_busMonitor.stop();
    m_notificationDaemon.stop();
    // The X connection is dropped before the window manager and server stop, while the display
    // still exists.
    m_x.reset();
    m_windowManager.stop();
    m_bus.stop();
    m_server.stop();
}

void DesktopSession::prepareEnvironment()
{
    m_environment = QProcessEnvironment::systemEnvironment();
    // Every variable that could point a child at the caller's own display is removed; connect puts
    // back the session's own.
    m_environment.remove(QStringLiteral("DISPLAY"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_environment.remove(QStringLiteral("XAUTHORITY"));
    // The test runner's own platform is no business of the desktop's programs.
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Settings of the desktop's programs stay inside the session.
    const QString home = m_directory.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // Mode 0700, owner only, the mode expected of a runtime directory.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // The settings file is written only when the manager names one; a failed open is ignored.
    if (!m_manager.settingsFile.isEmpty()) {
        QFile settings(home + QStringLiteral("/.config/") + m_manager.settingsFile);
        if (settings.open(QIODevice::WriteOnly))
            settings.write(m_manager.settings.toUtf8());
    }
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
}

bool DesktopSession::startServer(QString& why, bool& notInstalled)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        notInstalled = true;
        why = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // The server picks a free display number and writes it to its standard
    // output: tests running at the same time never share one.
    const QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"),
                                QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()),
                                QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-noreset")};
    // Xvfb runs with the system environment, not m_environment. A screen of 1280 by 800 gives the
    // argument "1280x800x24", a 24-bit depth.
    if (!m_server.start(server, arguments, QProcessEnvironment::systemEnvironment(), {},
                        m_directory.filePath(QStringLiteral("xvfb.log")))) {
        notInstalled = true;
        why = QStringLiteral("Xvfb did not start");
        return false;
    }
    // Waits up to 20 s for the number; "3" becomes display ":3". An empty line means nothing came
    // in time.
    const QString number = m_server.readLine(20s);
    if (number.isEmpty()) {
        notInstalled = true;
        why = QStringLiteral("Xvfb did not report a display");
        return false;
    }
    if (!connect(QLatin1Char(':') + number, {}, why)) {
        notInstalled = true;
        return false;
    }
    return true;
}

bool DesktopSession::connect(const QString& display, const QString& authority, QString& why)
{
    m_display = display;
    m_x = XDisplay::connect(m_display, authority);
    if (!m_x) {
        why = QStringLiteral("cannot connect to the X server on ") + m_display;
        return false;
    }
    // DISPLAY is set only after the connection works; XAUTHORITY only when given, so on the Xvfb
    // path it stays removed.
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    if (!authority.isEmpty())
        m_environment.insert(QStringLiteral("XAUTHORITY"), authority);
    return true;
}

bool DesktopSession::startBus(QString& why)
{
    // --print-address=1 makes the daemon write its address to standard output, read back as the
    // first line below.
    if (!m_bus.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                     m_environment, {}, m_directory.filePath(QStringLiteral("bus.log")))) {
        why = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    const QString address = m_bus.readLine(10s);
    if (address.isEmpty()) {
        why = QStringLiteral("dbus-daemon did not report its address");
        return false;
    }
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    // Every notification the application sends, as the bus carried it.
    const QString log = m_directory.filePath(QStringLiteral("notifications.log"));
    // The monitor's standard output goes to notifications.log, the file busLog reads.
    if (!m_busMonitor.start(QStringLiteral("dbus-monitor"),
                            {QStringLiteral("--address"), address,
                             QStringLiteral("type='method_call',interface='org.freedesktop.Notifications'")},
                            m_environment, log, m_directory.filePath(QStringLiteral("monitor.log")))) {
        why = QStringLiteral("dbus-monitor did not start");
        return false;
    }
    // The monitor writes its own NameAcquired/NameLost once it listens.
    if (!waitFor([&] { return busLog().contains(QStringLiteral("NameLost")); }, 10s)) {
        why = QStringLiteral("dbus-monitor did not start listening");
        return false;
    }
    return true;
}

bool DesktopSession::startWindowManager(QString& why)
{
    // Only stderr is logged, to <name>.log; standard output is not kept.
    if (!m_windowManager.start(m_manager.program, m_manager.arguments, m_environment, {},
                               m_directory.filePath(m_manager.name + QStringLiteral(".log")))) {
        why = m_manager.name + QStringLiteral(" did not start");
        return false;
    }
    return waitUntilManaging(why);
}

bool DesktopSession::startCompositor(QString& why)
{
    // On the Wayland path the program's presence was already checked in start.
    QString program = QStandardPaths::findExecutable(m_manager.program);
    if (m_manager.program == QLatin1String("kwin_wayland")) {
        // The packaged binary carries a file capability, which a container
        // refuses to run; a copy has none and keeps the name kwin looks for.
        const QString copy = m_directory.filePath(QStringLiteral("bin/") + m_manager.program);
        QDir().mkpath(m_directory.filePath(QStringLiteral("bin")));
        if (!QFile::copy(program, copy)) {
            why = QStringLiteral("cannot copy ") + program;
            return false;
        }
        program = copy;
    }
    // The compositor runs this once its X server is up: it writes down the
    // display and the authority file the compositor gave it, and lives as
    // long as the compositor (mutter ends when it ends).
    const QString announced = m_directory.filePath(QStringLiteral("xdisplay"));
    const QString announce = m_directory.filePath(QStringLiteral("announce-display"));
    // The script writes to a .part file and renames it, so the announced file appears complete at
    // once; the wait below relies only on its existence. tail keeps the script alive until the
    // compositor's pid is gone.
    QFile script(announce);
    if (!script.open(QIODevice::WriteOnly)
        || script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '%1.part'\n"
                                       "mv '%1.part' '%1'\n"
                                       "exec tail --pid=\"$QUORRIN_COMPOSITOR_PID\" -f /dev/null\n")
                            .arg(announced)
                            .toUtf8())
               < 0) {
        why = QStringLiteral("cannot write ") + announce;
        return false;
    }
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A shell names the compositor's process to the command, then becomes
    // the compositor. XWayland's sockets go into a folder of the compositor's
    // own when it can have one: a shared /tmp/.X11-unix may lack the
    // permissions a compositor insists on, and compositors started at once
    // must not see each other's sockets. Clients reach XWayland by its
    // abstract socket all the same.
    const bool ownSockets = ::geteuid() == 0;
    // Mounting needs root; under unshare --mount the tmpfs is private to this process tree. Mode
    // 1777 lets any user create sockets there, with the sticky bit.
    const QString shell = (ownSockets ? QStringLiteral("mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && ")
                                      : QString())
        + QStringLiteral("export QUORRIN_COMPOSITOR_PID=$$ && exec \"$0\" \"$@\"");
    // sh -c gets program as $0 and the manager's arguments as $@; $$ is the shell's pid, which
    // exec hands on to the compositor, so the script's tail watches the compositor itself.
    QStringList launch = QStringList{QStringLiteral("sh"), QStringLiteral("-c"), shell, program}
        + m_manager.argumentsRunning({announce});
    if (ownSockets)
        launch.prepend(QStringLiteral("--mount"));
    // For root the command is "unshare --mount sh -c ..."; otherwise "sh" is taken off the list
    // and run with "-c ...".
    const QString launcher = ownSockets ? QStringLiteral("unshare") : launch.takeFirst();
    const QString log = m_directory.filePath(m_manager.name + QStringLiteral(".log"));
    if (!m_windowManager.start(launcher, launch, m_environment, log, log + QStringLiteral(".err"))) {
        why = m_manager.name + QStringLiteral(" did not start");
        return false;
    }
    // The wait also stops if the compositor exits; running is checked again so an exit counts as
    // failure rather than success.
    if (!waitFor([&] { return QFile::exists(announced) || !m_windowManager.running(); }, 30s)
        || !m_windowManager.running()) {
        why = m_manager.name + QStringLiteral(" started no X server");
        return false;
    }
    QFile file(announced);
    // The first line is the display, the second the authority file; value gives an empty string
    // for a missing line, so a failed read reaches connect with an empty display.
    const QStringList display =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n') : QStringList();
    if (!connect(display.value(0), display.value(1), why))
        return false;
    return waitUntilManaging(why);
}

bool DesktopSession::waitUntilManaging(QString& why)
{
    // Polls the X server until a window manager holds the display, or stops early if the process
    // has exited.
    if (!waitFor([&] { return m_x->windowManagerRunning() || !m_windowManager.running(); }, 30s)
        || !m_windowManager.running()) {
        why = m_manager.name + QStringLiteral(" did not take over the display");
        return false;
    }
    if (!m_manager.busName.isEmpty() && !waitForBusName(m_manager.busName, 30s)) {
        why = m_manager.name + QStringLiteral(" did not take ") + m_manager.busName + QStringLiteral(" on the bus");
        return false;
    }
    return true;
}

bool DesktopSession::waitForBusName(const QString& name, std::chrono::milliseconds timeout)
{
    // Asks the bus daemon whether name has an owner; the printed reply contains "boolean true"
    // when it has.
    const QStringList ask{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                          QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name};
    return waitFor(
        [&] {
            const auto reply = runTool(QStringLiteral("dbus-send"), ask, m_environment);
            // A failed dbus-send run counts as not yet, and the question is asked again after 50
            // ms until the timeout.
            return reply && reply->contains("boolean true");
        },
        timeout, 50ms);
}

bool DesktopSession::startNotificationDaemon(QString& why)
{
    if (!m_notificationDaemon.start(QStringLiteral("dunst"), {}, m_environment, {},
                                    m_directory.filePath(QStringLiteral("dunst.log")))) {
        why = QStringLiteral("dunst did not start");
        return false;
    }
    // Owning the notification name on the bus is the sign that dunst is ready to receive
    // notifications.
    if (!waitForBusName(QStringLiteral("org.freedesktop.Notifications"), 15s)) {
        why = QStringLiteral("dunst did not take the notification service");
        return false;
    }
    return true;
}

bool DesktopSession::screenshot(const QString& path) const
{
    // Captures the root window of the session's display with ImageMagick's import; true only if
    // the tool finished within 20 s.
    return runTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, m_environment,
                   20s)
        .has_value();
}

QString DesktopSession::busLog() const
{
    QFile file(m_directory.filePath(QStringLiteral("notifications.log")));
    // An empty string when the log cannot be opened, as before the monitor has written anything.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace quorrin::desktop

/*
 * Starts, reads from and ends child programs for the desktop tests, with Qt's QProcess doing the
 * work. Each child runs dieWithParent before it execs, so it dies with the test process and sits
 * in a process group of its own. ManagedProcess wraps one long-lived child: start() sets it up,
 * readLine() polls its stdout, and stop(), signalAndWait() or waitForExit() end it or wait for its
 * end. runTool runs a short helper to its end and hands back its stdout only when it exited
 * normally with code 0.
 */
#include "Desktop/ManagedProcess.h"

#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace quorrin::desktop {

namespace {

// Runs in the forked child before exec, through setChildProcessModifier.
void dieWithParent()
{
    // The test process may be killed by a timeout: take the child along.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Its own process group, so the terminal's signals go to the test alone.
    ::setpgid(0, 0);
}

} // namespace

bool ManagedProcess::start(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& outputFile,
                           const QString& errorFile)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(environment);
    m_process.setChildProcessModifier(dieWithParent);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // An empty outputFile keeps stdout in the process's buffer, which is the only case readLine
    // can read from.
    if (!outputFile.isEmpty())
        m_process.setStandardOutputFile(outputFile);
    m_process.setStandardErrorFile(errorFile.isEmpty() ? QProcess::nullDevice() : errorFile);
    m_process.start();
    // Start gets a fixed 10 s, whatever timeouts later calls use.
    return m_process.waitForStarted(10000);
}

QString ManagedProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_process.canReadLine()) {
        // Each wait gets only the time left before the deadline, so partial chunks without a
        // newline cannot stretch the call: with a 500 ms timeout and 300 ms spent on a first
        // chunk, the next wait gets 200 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // On timeout the result is an empty string, the same as an empty line once trimmed.
        if (left.count() <= 0 || !m_process.waitForReadyRead(int(left.count())))
            return {};
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

bool ManagedProcess::stop(std::chrono::milliseconds grace)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate();
    // True only when SIGTERM ended it within the grace period.
    if (m_process.waitForFinished(int(grace.count())))
        return true;
    // Falls back to SIGKILL, and answers false even when that works.
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

bool ManagedProcess::signalAndWait(int signalNumber, std::chrono::milliseconds timeout)
{
    // An already ended process counts as ended, so this returns true without sending any signal.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(m_process.processId()), signalNumber);
    return m_process.waitForFinished(int(timeout.count()));
}

bool ManagedProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    return m_process.waitForFinished(int(timeout.count()));
}

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment, std::chrono::milliseconds timeout)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier(dieWithParent);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(int(timeout.count())))
        return std::nullopt;
    // The timeout applies to starting and to finishing separately, so the whole call can take up
    // to twice as long.
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        // Waits briefly after SIGKILL so the process is reaped before it is given up.
        process.waitForFinished(2000);
        return std::nullopt;
    }
    // A crash or a non-zero exit code both drop whatever output was produced.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace quorrin::desktop

#pragma once

#include "Desktop/XDisplay.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace quorrin::desktop {

// How long the application's main thread keeps its events waiting, measured
// as a person would feel it: every 50 ms the probe pings one of its windows
// (_NET_WM_PING), which the toolkit answers from the main thread, and times
// the answer. The longest wait, an unanswered ping's included, is the
// longest the application stalled.
class StallProbe {
public:
    // Starts pinging the window on a connection of the probe's own; null
    // when the display cannot be reached.
    static std::unique_ptr<StallProbe> start(const QString& display, const QString& authority, WindowId window);
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    // Stops pinging and tells the longest wait for an answer.
    std::chrono::milliseconds stop();

private:
    StallProbe(std::unique_ptr<XDisplay> x, WindowId window);
    void run();

    std::unique_ptr<XDisplay> m_x; // the probe thread's alone while it runs
    WindowId m_window;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::int64_t> m_longestMs{0};
    std::thread m_thread;
};

} // namespace quorrin::desktop

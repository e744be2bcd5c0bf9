/*
 * Times a window's answers to pings on a display connection of the probe's own. The constructor
 * starts a thread running run, and that thread alone uses m_x until stop sets m_stopping and joins
 * it. The longest wait is kept in m_longestMs, and stop reads it after the join. The destructor
 * calls stop, so the thread never outlives the members it reads.
 */
#include "Desktop/StallProbe.h"

#include <algorithm>

namespace quorrin::desktop {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds pingPeriod{50};
constexpr std::chrono::milliseconds pollPeriod{2};

} // namespace

std::unique_ptr<StallProbe> StallProbe::start(const QString& display, const QString& authority, WindowId window)
{
    std::unique_ptr<XDisplay> x = XDisplay::connect(display, authority);
    if (!x)
        return nullptr;
    // Under _NET_WM_PING the reply goes to the root window, so the connection listens there before
    // any ping is sent.
    x->listenOnRoot();
    return std::unique_ptr<StallProbe>(new StallProbe(std::move(x), window));
}

StallProbe::StallProbe(std::unique_ptr<XDisplay> x, WindowId window)
    : m_x(std::move(x))
    , m_window(window)
{
    m_thread = std::thread([this] { run(); });
}

StallProbe::~StallProbe()
{
    stop();
}

std::chrono::milliseconds StallProbe::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    return std::chrono::milliseconds(m_longestMs.load());
}

void StallProbe::run()
{
    std::uint32_t serial = 0x51A11000;
    while (!m_stopping) {
        ++serial;
        const Clock::time_point sent = Clock::now();
        m_x->ping(m_window, serial);
        bool answered = false;
        while (!m_stopping && !(answered = m_x->answered(serial)))
            std::this_thread::sleep_for(pollPeriod);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        m_longestMs = std::max<std::int64_t>(m_longestMs, waited.count());
        // A wait longer than 50 ms has already passed this point, so the next ping goes out at
        // once.
        if (answered)
            std::this_thread::sleep_until(sent + pingPeriod);
    }
}

} // namespace quorrin::desktop

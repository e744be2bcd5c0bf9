#include "Platform/WindowManagerGrabs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define QUORRIN_TEST_XCB_EVENTS 1
#endif

namespace quorrin {
namespace {

using namespace std::chrono_literals;
using windowManagerGrabs::GrabState;
using windowManagerGrabs::isUserMove;
using windowManagerGrabs::settleTime;

TEST(WindowManagerGrabs, AMoveIsTheUsersDuringTheGrabAndRightAfterIt)
{
    EXPECT_FALSE(isUserMove(GrabState{}, 1000ms));
    EXPECT_TRUE(isUserMove(GrabState{true, std::nullopt}, 1000ms));
    const GrabState ended{false, 1000ms};
    EXPECT_TRUE(isUserMove(ended, 1000ms));
    EXPECT_TRUE(isUserMove(ended, 1000ms + settleTime));
    EXPECT_FALSE(isUserMove(ended, 1000ms + settleTime + 1ms));
    EXPECT_FALSE(isUserMove(ended, 999ms)); // a clock that went back proves nothing
}

// A move from the keyboard takes the keyboard, not the pointer: the pointer
// crossing windows on its own meanwhile ends nothing.
TEST(WindowManagerGrabs, AKeyboardGrabMakesAUserMoveUntilItsOwnUngrab)
{
    using windowManagerGrabs::Device;
    using windowManagerGrabs::Mode;
    using windowManagerGrabs::next;
    using windowManagerGrabs::WindowGrabs;
    WindowGrabs grabs = next({}, Device::Keyboard, Mode::Grab, 1000ms);
    EXPECT_TRUE(isUserMove(grabs, 9000ms));
    grabs = next(grabs, Device::Pointer, Mode::Normal, 2000ms);
    EXPECT_TRUE(isUserMove(grabs, 9000ms));
    grabs = next(grabs, Device::Keyboard, Mode::Ungrab, 3000ms);
    EXPECT_TRUE(isUserMove(grabs, 3000ms + settleTime));
    EXPECT_FALSE(isUserMove(grabs, 3000ms + settleTime + 1ms));
    EXPECT_FALSE(isUserMove(next({}, Device::Keyboard, Mode::Ungrab, 1000ms), 1000ms)); // nothing was taken
}

#ifdef QUORRIN_TEST_XCB_EVENTS
// Hands the watcher a notice as the X server would: a crossing or a focus
// change, which share the fields read here under different layouts.
template <typename Notice>
void deliver(WindowManagerGrabs& grabs, Notice notice, std::uint8_t type, std::uint8_t detail, xcb_window_t window,
             std::uint8_t mode)
{
    notice.response_type = type;
    notice.detail = detail;
    notice.event = window;
    notice.mode = mode;
    grabs.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &notice, nullptr);
}

// The window manager taking the pointer over a note is told by the note
// losing it (a leave with mode Grab); its keyboard, by the note losing the
// focus. The pointer or focus arriving in a grab, or moving on its own, is
// no grab of ours.
TEST(WindowManagerGrabs, AGrabStartsWhenTheNoteLosesThePointerOrTheKeyboardToIt)
{
    struct Notice {
        const char* name;
        std::uint8_t type;
        std::uint8_t mode;
        bool starts;
    };
    const Notice notices[] = {
        {"pointer leaves for a grab", XCB_LEAVE_NOTIFY, XCB_NOTIFY_MODE_GRAB, true},
        {"pointer enters in a grab", XCB_ENTER_NOTIFY, XCB_NOTIFY_MODE_GRAB, false},
        {"pointer leaves", XCB_LEAVE_NOTIFY, XCB_NOTIFY_MODE_NORMAL, false},
        {"focus leaves for a grab", XCB_FOCUS_OUT, XCB_NOTIFY_MODE_GRAB, true},
        {"focus arrives in a grab", XCB_FOCUS_IN, XCB_NOTIFY_MODE_GRAB, false},
    };
    WindowManagerGrabs& grabs = WindowManagerGrabs::instance();
    xcb_window_t window = 0x51000;
    for (const Notice& notice : notices) {
        SCOPED_TRACE(notice.name);
        ++window; // a window of its own, with no grab before
        QSignalSpy started(&grabs, &WindowManagerGrabs::grabStarted);
        const bool crossing = notice.type == XCB_ENTER_NOTIFY || notice.type == XCB_LEAVE_NOTIFY;
        if (crossing)
            deliver(grabs, xcb_enter_notify_event_t{}, notice.type, XCB_NOTIFY_DETAIL_ANCESTOR, window, notice.mode);
        else
            deliver(grabs, xcb_focus_in_event_t{}, notice.type, XCB_NOTIFY_DETAIL_NONLINEAR, window, notice.mode);
        ASSERT_EQ(started.size(), notice.starts ? 1 : 0);
        if (notice.starts) {
            EXPECT_EQ(started.front().front().toUInt(), window);
        }
    }
}
#endif

} // namespace
} // namespace quorrin

#include "Platform/X11WindowBehaviour.h"

#include <gtest/gtest.h>

#include <QWindow>

#include <vector>

using namespace quorrin;

TEST(X11WindowBehaviour, RequestsOneStateAtomPerBehaviour)
{
    struct Case {
        WindowBehaviour behaviour;
        QList<QByteArray> atoms;
    };
    const QList<Case> cases{
        {{}, {}},
        {X11WindowBehaviour::note,
         {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}},
        {{false, true, false}, {"_NET_WM_STATE_SKIP_TASKBAR"}},
        {{true, false, true}, {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_PAGER"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11WindowBehaviour::stateAtomNames(c.behaviour), c.atoms);
}

TEST(X11WindowBehaviour, MergingKeepsTheToolkitsStatesAndAddsEachRequestOnce)
{
    // 10 and 11 stand for states the toolkit set (e.g. above); 20 is asked for twice.
    EXPECT_EQ(X11WindowBehaviour::mergedStates({10, 11, 20}, {20, 21, 22}),
              (QList<std::uint32_t>{10, 11, 20, 21, 22}));
    EXPECT_EQ(X11WindowBehaviour::mergedStates({}, {21, 21}), (QList<std::uint32_t>{21}));
    EXPECT_EQ(X11WindowBehaviour::mergedStates({10}, {}), (QList<std::uint32_t>{10}));
}

TEST(X11WindowBehaviour, OrdersAWindowFrontAsAPagerWithoutTrustingThePublishedStacking)
{
    using Kind = X11WindowBehaviour::FrontRequest::Kind;
    struct Case {
        const char* name;
        QList<std::uint32_t> stacking; // bottom first
        std::uint32_t raisedThisTurn;
        bool pagerOffered;
        X11WindowBehaviour::FrontRequest expected;
    };
    const std::vector<Case> cases{
        {"not managed yet", {1, 2}, 0, true, {Kind::Unmanaged}},
        // The published order may not show yet a raise of another window the
        // window manager still has to handle: the pager's raise is sent anyway.
        {"on top as published, pager offered", {1, 2, 7}, 0, true, {Kind::PagerRaise}},
        {"below, pager offered", {7, 1, 2}, 0, true, {Kind::PagerRaise}},
        {"on top, no pager restack", {1, 2, 7}, 0, false, {Kind::None}},
        {"below, no pager restack", {7, 1, 2}, 0, false, {Kind::RestackAbove, 2}},
        {"above the one raised this turn", {7, 1, 2}, 1, false, {Kind::RestackAbove, 1}},
        {"the one raised this turn", {1, 7, 2}, 7, false, {Kind::None}},
        // Mapped this turn, the one raised before is not managed yet: the
        // window manager puts it on top as it takes it on.
        {"above one mapped this turn", {1, 7, 2}, 9, false, {Kind::RestackAbove, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(X11WindowBehaviour::frontRequest(c.stacking, 7, c.raisedThisTurn, c.pagerOffered), c.expected);
    }
}

TEST(X11WindowBehaviour, KeepsWhatTheWindowManagerOffersUntilAnotherOneAnnouncesItself)
{
    X11WindowBehaviour::WindowManagerOffer offer;
    int reads = 0;
    std::uint32_t offered = 41;
    const auto valueFor = [&](std::uint32_t checkWindow) {
        return offer.value(checkWindow, [&] {
            ++reads;
            return offered;
        });
    };
    EXPECT_EQ(valueFor(0), 41u); // no window manager yet
    offered = 42;
    EXPECT_EQ(valueFor(5), 42u); // one started
    EXPECT_EQ(valueFor(5), 42u);
    EXPECT_EQ(reads, 2);
    offered = 43;
    EXPECT_EQ(valueFor(6), 43u); // another one replaced it
    offer.forget();              // the same check window announced again: a restart
    offered = 44;
    EXPECT_EQ(valueFor(6), 44u);
    EXPECT_EQ(reads, 4);
}

TEST(X11WindowBehaviour, DoesNothingOffX11)
{
    QWindow window;
    window.create();
    EXPECT_FALSE(X11WindowBehaviour::isAvailable());
    EXPECT_FALSE(X11WindowBehaviour::apply(window, X11WindowBehaviour::note));
}

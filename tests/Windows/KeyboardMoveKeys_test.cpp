/*
 * Feeds KeyboardMoveKeys scripted runs of key presses and window-manager moves and checks, key by
 * key, whether pressed() swallows it. The expected rules: a move that comes within 500 ms of an
 * arrow, with no other key between, starts a keyboard move; its arrows and the Return, Enter or
 * Escape that ends it are swallowed, modifiers pass without ending it, and a letter ends it and
 * passes. A press made while the window manager holds the pointer counts as part of a move from
 * the first key, and interrupted() ends a move and drops a pending arrow.
 */
#include "Windows/KeyboardMoveKeys.h"

#include <gtest/gtest.h>

#include <Qt>

#include <vector>

using namespace quorrin;
using namespace std::chrono_literals;

namespace {

// One thing the window went through: a key pressed (`key`) or, with no key,
// the window manager moving the window; at `at`.
struct Step {
    int key = 0;
    std::chrono::milliseconds at;
    bool swallowed = false; // for a key: whether it is kept from the note
    bool shielded = false;  // the window manager was seen holding the pointer
};

// Each run gets a fresh KeyboardMoveKeys so no state leaks between runs; a step with key 0 stands
// for a window move, and index names the failing step.
void expectSteps(const char* what, const std::vector<Step>& steps)
{
    KeyboardMoveKeys keys;
    int index = 0;
    for (const Step& step : steps) {
        if (step.key)
            EXPECT_EQ(keys.pressed(step.key, step.at, step.shielded), step.swallowed) << what << ", step " << index;
        else
            keys.windowMoved(step.at);
        ++index;
    }
}

const int moved = 0;

} // namespace

TEST(KeyboardMoveKeys, TheKeysOfAMoveThatFollowsAnArrowAreTheWindowManagers)
{
    // Right at 0 ms and the move at 500 ms sit exactly on the limit, so Down at 1200 ms and the
    // ending Return at 2000 ms are swallowed and the next Return reaches the note.
    expectSteps("a move half a second after an arrow, then arrows and Return",
                {{Qt::Key_Right, 0ms}, {moved, 500ms}, {Qt::Key_Down, 1200ms, true}, {moved, 1210ms},
                 {Qt::Key_Return, 2000ms, true}, {Qt::Key_Return, 2500ms, false}});
    expectSteps("a move just over half a second after an arrow",
                {{Qt::Key_Right, 0ms}, {moved, 501ms}, {Qt::Key_Return, 900ms, false}});
    expectSteps("a move with no arrow before it", {{moved, 0ms}, {Qt::Key_Return, 100ms, false}});
    expectSteps("a letter between the arrow and the move",
                {{Qt::Key_Right, 0ms}, {Qt::Key_A, 10ms}, {moved, 20ms}, {Qt::Key_Return, 100ms, false}});
    expectSteps("a move before the arrow", {{moved, 0ms}, {Qt::Key_Right, 10ms}, {Qt::Key_Escape, 100ms, false}});
    expectSteps("Escape ends the move as Return does",
                {{Qt::Key_Left, 0ms}, {moved, 10ms}, {Qt::Key_Escape, 100ms, true}, {Qt::Key_Up, 200ms, false}});
    expectSteps("a modifier for finer steps keeps the move",
                {{Qt::Key_Up, 0ms}, {moved, 10ms}, {Qt::Key_Control, 100ms, false}, {Qt::Key_Up, 110ms, true},
                 {Qt::Key_Enter, 300ms, true}});
    expectSteps("a letter ends the move and reaches the note",
                {{Qt::Key_Up, 0ms}, {moved, 10ms}, {Qt::Key_B, 100ms, false}, {Qt::Key_Return, 200ms, false}});
}

TEST(KeyboardMoveKeys, KeysPressedWhileTheWindowManagerHoldsThePointerAreItsMovesFromTheFirst)
{
    expectSteps("the first arrow, before any step was seen, and the Return that ends it",
                {{Qt::Key_Right, 0ms, true, true}, {moved, 10ms}, {Qt::Key_Down, 800ms, true, true},
                 {Qt::Key_Return, 1600ms, true, true}, {Qt::Key_Return, 2400ms, false, false}});
    expectSteps("Return right after the move was chosen", {{Qt::Key_Return, 0ms, true, true}, {Qt::Key_Left, 100ms, false}});
    expectSteps("a letter is the note's all the same", {{Qt::Key_A, 0ms, false, true}, {Qt::Key_Return, 100ms, false}});
    expectSteps("the hold let go: the move went on until its end key",
                {{Qt::Key_Up, 0ms, true, true}, {Qt::Key_Up, 500ms, true, false}, {Qt::Key_Escape, 900ms, true, false},
                 {Qt::Key_Up, 1300ms, false, false}});
}

TEST(KeyboardMoveKeys, APressOfTheMouseEndsTheMove)
{
    KeyboardMoveKeys keys;
    keys.pressed(Qt::Key_Right, 0ms);
    keys.windowMoved(10ms);
    ASSERT_TRUE(keys.isMoving());
    keys.interrupted();
    EXPECT_FALSE(keys.isMoving());
    EXPECT_FALSE(keys.pressed(Qt::Key_Return, 100ms));
    // Nor does the arrow pressed before it start a move.
    keys.pressed(Qt::Key_Right, 200ms);
    // After interrupted() the pending arrow no longer pairs with the move at 210 ms.
    keys.interrupted();
    keys.windowMoved(210ms);
    EXPECT_FALSE(keys.isMoving());
}

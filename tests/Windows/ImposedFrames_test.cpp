/*
 * Checks imposedFrames::isImposed against a table of Occasions measured back from a fixed now of
 * 100 seconds. The table expects a move to be imposed when nothing was ever shown, or when any of
 * the three occasions (shown, frame asked for, screens changed) lies 1500 ms or less before now,
 * and to be the user's once every occasion is older.
 */
#include "Windows/ImposedFrames.h"

#include <gtest/gtest.h>

using namespace quorrin;
using namespace std::chrono_literals;

TEST(ImposedFrames, AMoveIsTheUsersOnlyOnceEveryOccasionIsAnsweredFor)
{
    using imposedFrames::Occasions;
    const std::chrono::milliseconds now = 100'000ms;
    // ago(1501ms) gives 98'499ms, one past the limit; ago(-5s) gives a time after now, which must
    // still count as imposed.
    const auto ago = [&](std::chrono::milliseconds time) { return std::optional(now - time); };
    struct Case {
        const char* what;
        Occasions occasions;
        bool imposed;
    };
    const Case cases[] = {
        {"never shown", {}, true},
        {"shown long ago", {ago(60s), std::nullopt, std::nullopt}, false},
        {"just shown", {ago(0ms), std::nullopt, std::nullopt}, true},
        {"shown one and a half seconds ago", {ago(1500ms), std::nullopt, std::nullopt}, true},
        {"shown just over one and a half seconds ago", {ago(1501ms), std::nullopt, std::nullopt}, false},
        {"a frame asked for one and a half seconds ago", {ago(60s), ago(1500ms), std::nullopt}, true},
        {"a frame asked for just over one and a half seconds ago", {ago(60s), ago(1501ms), std::nullopt}, false},
        {"screens changed one and a half seconds ago", {ago(60s), ago(60s), ago(1500ms)}, true},
        {"screens changed just over one and a half seconds ago", {ago(60s), ago(60s), ago(1501ms)}, false},
        {"a clock that went back", {ago(-5s), std::nullopt, std::nullopt}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imposedFrames::isImposed(c.occasions, now), c.imposed) << c.what;
}

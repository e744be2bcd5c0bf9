#include "Windows/ImposedFrames.h"

#include <gtest/gtest.h>

using namespace quorrin;
using namespace std::chrono_literals;

TEST(ImposedFrames, AMoveIsTheUsersOnlyOnceEveryOccasionIsAnsweredFor)
{
    using imposedFrames::Occasions;
    const std::chrono::milliseconds now = 100'000ms;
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
        {"shown a second ago", {ago(1000ms), std::nullopt, std::nullopt}, true},
        {"shown just over a second ago", {ago(1001ms), std::nullopt, std::nullopt}, false},
        {"a frame asked for a second ago", {ago(60s), ago(1000ms), std::nullopt}, true},
        {"a frame asked for just over a second ago", {ago(60s), ago(1001ms), std::nullopt}, false},
        {"screens changed a second ago", {ago(60s), ago(60s), ago(1000ms)}, true},
        {"screens changed just over a second ago", {ago(60s), ago(60s), ago(1001ms)}, false},
        {"a clock that went back", {ago(-5s), std::nullopt, std::nullopt}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imposedFrames::isImposed(c.occasions, now), c.imposed) << c.what;
}

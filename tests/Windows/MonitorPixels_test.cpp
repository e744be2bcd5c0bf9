#include "Windows/MonitorPixels.h"

#include <gtest/gtest.h>

using namespace quorrin;

namespace {

struct Carried {
    const char* name;
    QRect points;
    MonitorPixels from;
    MonitorPixels to;
    QRect expected;
};

class MonitorPixelsTest : public ::testing::TestWithParam<Carried> {};

TEST_P(MonitorPixelsTest, AWindowKeepsItsPixelsOnTheOtherMonitor)
{
    const Carried& c = GetParam();
    EXPECT_EQ(samePixelsOn(c.points, c.from, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, MonitorPixelsTest,
    ::testing::Values(
        // A scale-2 monitor at the origin gives way to the whole screen at one.
        Carried{"TwiceToOnce", QRect(200, 300, 310, 330), {QPoint(0, 0), 2}, {QPoint(0, 0), 1}, QRect(400, 600, 620, 660)},
        Carried{"OnceToTwice", QRect(400, 600, 620, 660), {QPoint(0, 0), 1}, {QPoint(0, 0), 2}, QRect(200, 300, 310, 330)},
        // A monitor off the origin: distances count from each one's first pixel.
        Carried{"RightOnceToLeftTwice", QRect(2500, 300, 310, 330), {QPoint(1920, 0), 1}, {QPoint(0, 0), 2},
                QRect(1250, 150, 155, 165)},
        Carried{"LeftTwiceToRightOnce", QRect(1250, 150, 155, 165), {QPoint(0, 0), 2}, {QPoint(1920, 0), 1},
                QRect(2500, 300, 310, 330)},
        Carried{"SameMonitor", QRect(7, 9, 311, 333), {QPoint(1920, 0), 1.5}, {QPoint(1920, 0), 1.5},
                QRect(7, 9, 311, 333)}),
    [](const ::testing::TestParamInfo<Carried>& info) { return std::string(info.param.name); });

} // namespace

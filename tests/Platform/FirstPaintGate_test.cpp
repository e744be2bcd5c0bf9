#include "Platform/FirstPaintGate.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

// While a quit is being decided, only windows painted before are painted;
// the others are held until the quit is withdrawn, and each is then painted
// once, as any window is.
TEST(FirstPaintGate, HoldsOnlyFirstPaintsWhileQuittingAndLetsThemThroughAfterwards)
{
    FirstPaintGate gate([] { return false; });
    const std::uint32_t painted = 1, fresh = 2;
    const struct {
        const char* what;
        std::uint32_t window;
        bool quitting;
        bool through;
    } steps[] = {
        {"a first paint outside a quit", painted, false, true},
        {"a painted window while quitting", painted, true, true},
        {"a first paint while quitting", fresh, true, false},
        {"the same again while quitting", fresh, true, false},
        {"the held window once the quit is withdrawn", fresh, false, true},
        {"that window again while quitting", fresh, true, true},
    };
    for (const auto& step : steps)
        EXPECT_EQ(gate.letThrough(step.window, step.quitting), step.through) << step.what;
}

} // namespace
} // namespace quorrin

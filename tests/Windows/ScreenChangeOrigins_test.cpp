/*
 * Checks that ScreenChangeOrigins lets every pass of one run plan from the frame a note had before
 * the run, until the note turns up somewhere the passes did not put it or the record is cleared.
 */
#include "Windows/ScreenChangeOrigins.h"

#include <gtest/gtest.h>

using namespace quorrin;

namespace {

const WindowFrame before{100, 400, 300, 300};
const WindowFrame inBetween{100, 200, 300, 300};

TEST(ScreenChangeOrigins, PassesOfOneRunPlanFromThePlaceBeforeTheRun)
{
    ScreenChangeOrigins origins;
    const QUuid note = QUuid::createUuid();
    // The first request for a note records the frame it is given and returns it.
    EXPECT_EQ(origins.origin(note, before), before);
    origins.placed(note, inBetween);
    // inBetween is the frame last placed, so the frame from before the run comes back.
    EXPECT_EQ(origins.origin(note, inBetween), before);
    // The desktop's top edge moved: the same places, 50 pt higher.
    origins.shiftVertically(50);
    // The record and the placed frame both move by 50, so y 250 is still recognised as placed and
    // the answer is 400 + 50.
    EXPECT_EQ(origins.origin(note, WindowFrame{100, 250, 300, 300}), (WindowFrame{100, 450, 300, 300}));
}

TEST(ScreenChangeOrigins, ANoteMovedOtherwiseSinceThePassStartsFromWhereItIs)
{
    ScreenChangeOrigins origins;
    const QUuid note = QUuid::createUuid();
    origins.origin(note, before);
    origins.placed(note, inBetween);
    const WindowFrame userPlace{500, 100, 300, 300};
    // A frame other than the one placed is taken as the new origin.
    EXPECT_EQ(origins.origin(note, userPlace), userPlace);
    EXPECT_EQ(origins.origin(note, userPlace), userPlace);

    origins.clear();
    EXPECT_EQ(origins.origin(note, inBetween), inBetween);
}

} // namespace

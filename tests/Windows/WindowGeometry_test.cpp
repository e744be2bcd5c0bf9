#include "Windows/WindowGeometry.h"

#include <gtest/gtest.h>

using namespace quorrin;

namespace {

const QRectF screenA(0, 0, 1440, 900);
const QRectF screenB(1440, 0, 1920, 1080);

struct RecoveryCase {
    const char* name;
    QRectF frame;
    QList<QRectF> screens;
    QRectF expected;
};

void PrintTo(const RecoveryCase& c, std::ostream* out) { *out << c.name; }

class RecoveredFrame : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(RecoveredFrame, PlacesFrameAsExpected)
{
    const RecoveryCase& c = GetParam();
    EXPECT_EQ(WindowGeometry::recoveredFrame(c.frame, c.screens), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveredFrame,
    ::testing::Values(
        RecoveryCase{"no screens keeps the frame", QRectF(-9000, -9000, 300, 200), {},
                     QRectF(-9000, -9000, 300, 200)},
        RecoveryCase{"fully visible", QRectF(100, 100, 300, 200), {screenA, screenB},
                     QRectF(100, 100, 300, 200)},
        // Strip from -12 to 12, on screen from x 0 to 80: exactly 12 x 80.
        RecoveryCase{"strip 12 high and 80 wide is reachable though mostly off-screen",
                     QRectF(-220, -200, 300, 212), {screenA}, QRectF(-220, -200, 300, 212)},
        RecoveryCase{"strip just under 12 high is moved onto the screen",
                     QRectF(-220, -200.5, 300, 212), {screenA}, QRectF(0, 0, 300, 212)},
        RecoveryCase{"strip just under 80 wide is moved", QRectF(-221, 300, 300, 200), {screenA},
                     QRectF(0, 300, 300, 200)},
        RecoveryCase{"reachable on the second screen only", QRectF(3000, 500, 300, 200),
                     {screenA, screenB}, QRectF(3000, 500, 300, 200)},
        RecoveryCase{"narrow note wholly on one screen", QRectF(1300, 500, 60, 200),
                     {screenA, screenB}, QRectF(1300, 500, 60, 200)},
        // 30 pt on each screen: neither holds the whole 60 pt strip. Equal
        // overlap areas, screen A's centre is nearer.
        RecoveryCase{"narrow note split between screens goes to the nearer centre",
                     QRectF(1410, 500, 60, 200), {screenA, screenB}, QRectF(1380, 500, 60, 200)},
        RecoveryCase{"no overlap goes to the nearest screen centre", QRectF(5000, 5000, 300, 200),
                     {screenA, screenB}, QRectF(3060, 880, 300, 200)},
        RecoveryCase{"equal distances keep the first screen", QRectF(100, 1000, 100, 50),
                     {QRectF(0, 0, 100, 100), QRectF(200, 0, 100, 100)}, QRectF(0, 50, 100, 50)},
        RecoveryCase{"a taller frame keeps its top at the screen's top",
                     QRectF(5000, 5000, 300, 1000), {screenA}, QRectF(1140, -100, 300, 1000)},
        RecoveryCase{"a wider frame aligns with the screen's left edge",
                     QRectF(-3000, 100, 2000, 300), {screenA}, QRectF(0, 100, 2000, 300)},
        // Touches A along A's top edge (area 0) but overlaps B.
        RecoveryCase{"larger overlap wins over a nearer centre", QRectF(1300, 900, 600, 400),
                     {screenA, screenB}, QRectF(1440, 680, 600, 400)}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) {
        return "case" + std::to_string(info.index);
    });

struct GroupRecoveryCase {
    const char* name;
    QRectF lead;
    QList<QRectF> members;
    QRectF expectedLead;
};

TEST(WindowGeometry, AGroupOutOfReachComesWhollyOntoTheScreenTogether)
{
    // Model coordinates: a note docked below its lead hangs 250 pt lower.
    const QRectF screen(0, 0, 1920, 1080);
    const GroupRecoveryCase cases[] = {
        {"no members recovers as one frame", QRectF(600, -900, 300, 250), {}, QRectF(600, 0, 300, 250)},
        {"all in reach stay", QRectF(600, 300, 300, 250), {QRectF(600, 50, 300, 250)}, QRectF(600, 300, 300, 250)},
        // The member's strip from -12 to 12: 12 high on the screen, in reach.
        {"a member's strip 12 high on screen keeps the group", QRectF(600, 12, 300, 250),
         {QRectF(600, -238, 300, 250)}, QRectF(600, 12, 300, 250)},
        {"a member's strip under 12 high brings the group up", QRectF(600, 11.5, 300, 250),
         {QRectF(600, -238.5, 300, 250)}, QRectF(600, 250, 300, 250)},
        {"a lead out of reach brings its member along", QRectF(600, -600, 300, 250),
         {QRectF(600, -850, 300, 250)}, QRectF(600, 250, 300, 250)},
        {"a group taller than the screen keeps its top at the screen's top", QRectF(600, -600, 300, 600),
         {QRectF(600, -1200, 300, 600)}, QRectF(600, 480, 300, 600)},
        {"a side member beyond the right edge pulls the group left", QRectF(1700, -600, 300, 250),
         {QRectF(2000, -600, 300, 250)}, QRectF(1320, 0, 300, 250)},
    };
    for (const GroupRecoveryCase& c : cases)
        EXPECT_EQ(WindowGeometry::recoveredGroupLead(c.lead, c.members, {screen}), c.expectedLead) << c.name;
}

TEST(WindowGeometry, FramesAgreeWithinOneDevicePixelAtAnyScale)
{
    struct Case {
        double scale;
        double height;
        double shownHeight;
        bool same;
    };
    // A note shown some device pixels short of its height times the scale.
    const Case cases[] = {
        {1.5, 250, 374 / 1.5, true}, {1.5, 100, 149 / 1.5, true}, {1.5, 250, 373 / 1.5, false},
        {2, 250, 249.5, true},       {2, 250, 249.4, false},      {1, 250, 249, true},
        {1, 250, 248.9, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowGeometry::sameFrame(QRectF(10, 20, 300, c.shownHeight), QRectF(10, 20, 300, c.height),
                                            WindowGeometry::pixelTolerance(c.scale)),
                  c.same)
            << "scale " << c.scale << ", " << c.height << " shown " << c.shownHeight << " high";
    }
}

TEST(WindowGeometry, CollapsedFrameKeepsTopEdgeAndWidth)
{
    EXPECT_EQ(WindowGeometry::collapsedFrame(QRectF(100, 200, 300, 400)), QRectF(100, 545, 300, 55));
}

TEST(WindowGeometry, CollapsedNoteRecoversAt55High)
{
    // The expanded frame's strip is off-screen; the collapsed window comes
    // back whole and 55 pt high.
    const QRectF expanded(200, 850, 300, 400);
    const QRectF recovered =
        WindowGeometry::recoveredFrame(WindowGeometry::collapsedFrame(expanded), {screenA});
    EXPECT_EQ(recovered, QRectF(200, 845, 300, 55));
}

} // namespace

// Two monitors of 1920 pixels drawing at scale 2: each shows 960 pt from its
// origin in pixels, and spans 1920 pt of the plane frames are stored in.
TEST(WindowGeometry, AFrameOutOfReachGoesToTheMonitorWhosePixelsItWasOn)
{
    const QList<QRectF> visible{QRectF(0, 0, 960, 1080), QRectF(1920, 0, 960, 1080)};
    const QList<QRectF> extents{QRectF(0, -1080, 1920, 2160), QRectF(1920, -1080, 1920, 2160)};
    struct Case {
        const char* name;
        QRectF frame;
        QRectF expected;
    };
    const Case cases[] = {
        // Its centre is nearer the right monitor's visible centre.
        {"beyond the left monitor's points, within its pixels", QRectF(1300, 330, 310, 330),
         QRectF(650, 330, 310, 330)},
        {"beyond the right monitor's points, within its pixels", QRectF(3300, 130, 310, 330),
         QRectF(2570, 130, 310, 330)},
        // Within no extent: the nearest extent's centre decides.
        {"above both, nearer the left extent's centre", QRectF(1500, 1800, 310, 330), QRectF(650, 750, 310, 330)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowGeometry::recoveredFrame(c.frame, visible, extents), c.expected) << c.name;
    // A 4000-pixel monitor at scale 2 beside a 1000-pixel one at scale 1 set
    // higher: the frame lies in the first one's pixels, nearer the second's
    // centre.
    EXPECT_EQ(WindowGeometry::recoveredFrame(QRectF(3800, 200, 310, 330),
                                             {QRectF(0, 1000, 2000, 1000), QRectF(4000, 1000, 1000, 1000)},
                                             {QRectF(0, 0, 4000, 2000), QRectF(4000, 1000, 1000, 1000)}),
              QRectF(1690, 1000, 310, 330));
    // Without extents the visible frames stand for them.
    EXPECT_EQ(WindowGeometry::recoveredFrame(QRectF(1300, 330, 310, 330), visible), QRectF(1920, 330, 310, 330));
}

/*
 * Tests two things. ScreenCoordinates converts between Qt's top-down desktop coordinates and a
 * model whose y axis runs upward from a reference bottom edge. WindowLevelAdapter sorts numeric
 * window levels into top, normal and bottom bands and sets or clears the stay-on-top and
 * stay-on-bottom flags to match. The coordinate tests trace points and rectangles both ways, and
 * the adapter tests cover flag arithmetic, stepwise band changes and live windows.
 */
#include "Platform/ScreenCoordinates.h"
#include "Platform/WindowLevel.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace quorrin;

TEST(ScreenCoordinates, FlipsAboutThePrimaryScreen)
{
    const ScreenCoordinates single(QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(single.primaryTop(), 1080);
    // A point flips about the top of the reference: 1080 - 80 = 1000.
    EXPECT_EQ(single.toModel(QPointF(100, 80)), QPointF(100, 1000));
    EXPECT_EQ(single.toQt(QPointF(100, 1000)), QPointF(100, 80));
    // For a rectangle, the model y is taken from its lower edge: 1080 - (80 + 200) = 800, with the
    // size unchanged.
    EXPECT_EQ(single.toModel(QRectF(100, 80, 300, 200)), QRectF(100, 800, 300, 200));
    EXPECT_EQ(single.toQt(QRectF(100, 800, 300, 200)), QRectF(100, 80, 300, 200));
}

TEST(ScreenCoordinates, PrimaryOffsetInTheVirtualDesktop)
{
    // A second screen left of the primary, the primary 200 px lower.
    const ScreenCoordinates c(QRectF(1280, 200, 1920, 1080));
    // The primary starts at Qt (1280, 200) and is 1080 tall, so its lower-left corner at Qt (1280,
    // 1280) becomes the model origin.
    EXPECT_EQ(c.toModel(QPointF(1280, 1280)), QPointF(0, 0));
    EXPECT_EQ(c.toModel(QRectF(1280, 200, 1920, 1080)), QRectF(0, 0, 1920, 1080));
    // Left screen: x = 0 - 1280 = -1280, and its bottom at Qt y 1024 gives model y = 1280 - 1024 =
    // 256.
    EXPECT_EQ(c.toModel(QRectF(0, 0, 1280, 1024)), QRectF(-1280, 256, 1280, 1024));
    const QRectF model(-1000, 300, 400, 250);
    // Converting to Qt and back returns the original rectangle.
    EXPECT_EQ(c.toModel(c.toQt(model)), model);
}

TEST(ScreenCoordinates, ADesktopOfScreensFlipsAboutItsLowestEdgeWhicheverIsPrimary)
{
    struct Case {
        const char* desktop;
        QList<QRectF> screens;
        QRectF qt;
        QRectF model;
    };
    const QRectF left(0, 0, 1920, 2160);
    const QRectF right(1920, 0, 1920, 1080);
    // forScreens flips about the lowest bottom edge of all screens, and the order in the list does
    // not matter. For the taller left screen, 2160 - (100 + 250) = 1810. For the right screen
    // alone, 1080 - 350 = 730. For the lower right screen, (300 + 1024) - (24 + 250) = 1050. In
    // every case x is left unchanged.
    const Case cases[] = {
        {"one screen", {QRectF(0, 0, 1920, 1080)}, QRectF(100, 80, 300, 200), QRectF(100, 800, 300, 200)},
        {"taller left first", {left, right}, QRectF(2500, 100, 300, 250), QRectF(2500, 1810, 300, 250)},
        {"taller left last", {right, left}, QRectF(2500, 100, 300, 250), QRectF(2500, 1810, 300, 250)},
        {"right alone", {right}, QRectF(2500, 100, 300, 250), QRectF(2500, 730, 300, 250)},
        {"lower right", {QRectF(0, 0, 1920, 1080), QRectF(1920, 300, 1280, 1024)}, QRectF(200, 24, 300, 250),
         QRectF(200, 1050, 300, 250)},
    };
    for (const Case& c : cases) {
        const ScreenCoordinates coordinates = ScreenCoordinates::forScreens(c.screens);
        EXPECT_EQ(coordinates.toModel(c.qt), c.model) << c.desktop;
        EXPECT_EQ(coordinates.toQt(c.model), c.qt) << c.desktop;
    }
}

TEST(ScreenCoordinates, WithoutAScreenFlipsAboutZero)
{
    // With no screen the reference is 0, so y is just negated: 0 - 7 = -7.
    EXPECT_EQ(ScreenCoordinates().toModel(QPointF(5, 7)), QPointF(5, -7));
}

TEST(WindowLevelAdapter, MapsBandsToStackingHints)
{
    using namespace WindowLevelAdapter;
    EXPECT_EQ(bandFor(windowLevel::floating), WindowBand::Top);
    EXPECT_EQ(bandFor(windowLevel::normal), WindowBand::Normal);
    EXPECT_EQ(bandFor(windowLevel::desktopIcon + 1), WindowBand::Bottom);

    const Qt::WindowFlags base = Qt::Tool | Qt::FramelessWindowHint;
    // Level 4 falls in the top band, so the bottom hint is swapped for the top hint and every
    // other flag is kept.
    const Qt::WindowFlags top = flagsFor(base | Qt::WindowStaysOnBottomHint, 4);
    EXPECT_EQ(top, base | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(flagsFor(top, windowLevel::desktopIcon + 1), base | Qt::WindowStaysOnBottomHint);
    // The normal band clears both stacking hints.
    EXPECT_EQ(flagsFor(top, windowLevel::normal), base);
}

TEST(WindowLevelAdapter, GoesFromOneOuterBandToTheOtherThroughTheNormalBand)
{
    using namespace WindowLevelAdapter;
    const Qt::WindowFlags base = Qt::Window | Qt::FramelessWindowHint;
    const Qt::WindowFlags bottom = base | Qt::WindowStaysOnBottomHint;
    const Qt::WindowFlags top = base | Qt::WindowStaysOnTopHint;
    using Steps = QList<Qt::WindowFlags>;
    // Going from one outer band to the other passes through the plain flags as a separate step. A
    // move within the same band, here top to modalPanel, needs no step at all.
    EXPECT_EQ(flagSteps(bottom, windowLevel::floating), (Steps{base, top}));
    EXPECT_EQ(flagSteps(top, windowLevel::desktopIcon + 1), (Steps{base, bottom}));
    EXPECT_EQ(flagSteps(base, windowLevel::floating), Steps{top});
    EXPECT_EQ(flagSteps(top, windowLevel::normal), Steps{base});
    EXPECT_EQ(flagSteps(top, windowLevel::modalPanel), Steps{});
}

TEST(WindowLevelAdapter, ChangesLevelOfAShownWindowWithoutHidingIt)
{
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // A window with neither hint reads as the normal level.
    EXPECT_EQ(WindowLevelAdapter::levelOf(window), windowLevel::normal);
    window.show();
    // Qt hides a widget whose window flags change, which is why visibility is checked after each
    // apply.
    WindowLevelAdapter::apply(window, windowLevel::floating);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    WindowLevelAdapter::apply(window, windowLevel::desktopIcon + 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnBottomHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // levelOf returns the exact level that was applied, not just the band.
    EXPECT_EQ(WindowLevelAdapter::levelOf(window), windowLevel::desktopIcon + 1);
}

TEST(WindowLevelAdapter, ReassertingABandEndsInTheBandItHadAndLeavesANormalWindowAlone)
{
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.show();
    WindowLevelAdapter::apply(window, windowLevel::floating);
    // Reasserting keeps both the top hint and the floating level.
    WindowLevelAdapter::reassertBand(window);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(WindowLevelAdapter::levelOf(window), windowLevel::floating);

    WindowLevelAdapter::apply(window, windowLevel::normal);
    // A normal-level window comes out of reassertBand with neither hint set.
    WindowLevelAdapter::reassertBand(window);
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint));
    EXPECT_EQ(WindowLevelAdapter::levelOf(window), windowLevel::normal);
}

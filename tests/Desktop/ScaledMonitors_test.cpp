#include "Desktop/DesktopTest.h"
#include "Desktop/Monitors.h"

#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString text(const WindowFrame& f)
{
    return QStringLiteral("(%1, %2) %3x%4").arg(f.x).arg(f.y).arg(f.width).arg(f.height);
}

// Two monitors side by side, 1920 x 2160 device pixels each, the left one
// primary: a user places notes on both, then has the toolkit draw at a scale
// other than one (a pair of high-resolution monitors).
class ScaledMonitors : public DesktopTest {
protected:
    QSize serverScreen() const override { return QSize(3840, 2160); }

    // The toolkit's environment variable setting the scale each monitor
    // draws at, and its value.
    virtual std::pair<QString, QString> scale() const = 0;
    // The scale the monitor holding `point` draws at once scaled.
    virtual int scaleOf(QPoint point) const = 0;
    int scaleAt(QPoint point) const { return m_scaled ? scaleOf(point) : 1; }

    void prepare(QuorrinApp&) override
    {
        // The monitors are there before quorrin starts, as on a desktop in use.
        m_monitors = std::make_unique<Monitors>(session().environment());
        ASSERT_TRUE(m_monitors->setOutputPrimary(true));
        ASSERT_TRUE(setBothMonitors());
    }

    bool setBothMonitors()
    {
        using Monitor = Monitors::Monitor;
        return m_monitors->set(
            {Monitor{QStringLiteral("L"), left, true, true}, Monitor{QStringLiteral("R"), right, false, false}});
    }
    Monitors& monitors() { return *m_monitors; }

    // Has quorrin draw at the scale from its first launch on.
    void scaleFromLaunch(QuorrinApp& app)
    {
        m_scaled = true;
        const auto [variable, value] = scale();
        app.setEnvironment(variable, value);
    }

    // A point in the note's first text line, and in its strip above the title.
    QPoint textPoint(WindowId note)
    {
        const QRect rect = geometry(note);
        return rect.topLeft() + QPoint(rect.width() / 2, 75 * scaleAt(rect.topLeft()));
    }
    QPoint gripPoint(WindowId note)
    {
        const QRect rect = geometry(note);
        return rect.topLeft() + QPoint(rect.width() / 2, 14 * scaleAt(rect.topLeft()));
    }

    // Drags the note by its header until its window's top-left corner stands
    // at `place` (device pixels), and waits for the move to be stored.
    void dragTo(WindowId note, const QUuid& id, QPoint place)
    {
        const std::optional<Note> before = stored(id);
        ASSERT_TRUE(before);
        const QPoint grip = gripPoint(note);
        // The point held stays under the pointer, as many points from the
        // window's corner as before: on a monitor of another scale, another
        // number of device pixels.
        const QPoint corner = geometry(note).topLeft();
        const QPoint held = (grip - corner) * scaleAt(place) / scaleAt(corner);
        ASSERT_TRUE(input().drag(grip, place + held));
        ASSERT_TRUE(waitFor([&] { return geometry(note).topLeft() == place; }))
            << "the note did not follow the drag: " << describe(note).toStdString();
        ASSERT_TRUE(waitForStored(id, [&](const Note& now) { return now.frame != before->frame; }))
            << "the move was not stored";
    }

    // A note made and moved to `place` by the user: the first note or a new one.
    void noteAt(QPoint place, const QString& content, WindowId& note, QUuid& id)
    {
        note = m_notesMade++ == 0 ? firstNoteWindow() : newNoteFromKeyboard();
        ASSERT_NE(note, 0u);
        id = app().noteOf(note);
        ASSERT_TRUE(input().click(textPoint(note)));
        ASSERT_TRUE(waitForActive(note));
        typeAndWaitStored(id, content);
        ASSERT_NO_FATAL_FAILURE(dragTo(note, id, place));
    }

    // Quits and starts quorrin again, drawing at the scale or at one.
    void relaunchScaled(bool scaled)
    {
        const WindowId note = firstNoteWindow();
        ASSERT_TRUE(input().click(textPoint(note)));
        ASSERT_TRUE(waitForActive(note));
        ASSERT_TRUE(input().key(QStringLiteral("ctrl+q")));
        ASSERT_TRUE(app().waitForExit(15s)) << "Ctrl+Q did not end quorrin";
        m_scaled = scaled;
        const auto [variable, value] = scale();
        if (scaled)
            app().setEnvironment(variable, value);
        else
            app().unsetEnvironment(variable);
        ASSERT_TRUE(relaunch());
    }

    // The note's window once a relaunch shows it and it came to rest.
    QRect reopened(const QUuid& id)
    {
        WindowId again = 0;
        // A relaunch shows its notes a few at a time.
        EXPECT_TRUE(waitFor([&] { return (again = app().windowOf(id)) != 0; }));
        return again ? restingGeometry(again) : QRect();
    }

    // Notes on both monitors, near their top and bottom edges and, on the
    // left, in the part that lies beyond the monitor's width in points once
    // scaled; then the scale. Each note shows wholly on its monitor at its
    // scale, nothing is stored, and back at scale one each note stands where
    // the user left it.
    void expectEachNoteOnItsMonitorAtItsScale()
    {
        struct Placed {
            Placed(QPoint p, QRect m)
                : place(p)
                , monitor(m)
            {
            }
            QPoint place;
            QRect monitor;
            WindowId window = 0;
            QUuid id;
            QRect shown;
            WindowFrame frame;
        };
        std::vector<Placed> notes{{QPoint(1300, 1500), left}, {QPoint(200, 30), left},
                                  {QPoint(2500, 30), right}, {QPoint(3300, 1700), right}};
        int made = 0;
        for (Placed& note : notes) {
            ASSERT_NO_FATAL_FAILURE(noteAt(note.place, QString::number(++made), note.window, note.id));
        }
        for (Placed& note : notes) {
            note.shown = restingGeometry(note.window);
            note.frame = stored(note.id)->frame;
        }

        ASSERT_NO_FATAL_FAILURE(relaunchScaled(true));
        for (const Placed& note : notes) {
            const QRect shown = reopened(note.id);
            EXPECT_TRUE(note.monitor.contains(shown)) << "stored on the monitor at " << text(note.monitor).toStdString()
                                                      << ", shown at " << text(shown).toStdString();
            const int factor = scaleOf(note.monitor.topLeft());
            EXPECT_EQ(shown.size(), note.shown.size() * factor) << text(shown).toStdString();
        }
        for (const Placed& note : notes) {
            EXPECT_FALSE(waitForStored(note.id, [&](const Note& now) { return now.frame != note.frame; }, 500ms))
                << "stored " << text(stored(note.id)->frame).toStdString() << " instead of "
                << text(note.frame).toStdString();
        }

        ASSERT_NO_FATAL_FAILURE(relaunchScaled(false));
        for (const Placed& note : notes)
            EXPECT_EQ(reopened(note.id), note.shown);
    }

    const QRect left{0, 0, 1920, 2160};
    const QRect right{1920, 0, 1920, 2160};

private:
    std::unique_ptr<Monitors> m_monitors;
    bool m_scaled = false;
    int m_notesMade = 0;
};

// Both monitors drawing every point at two device pixels.
class TwiceScaledMonitors : public ScaledMonitors {
protected:
    std::pair<QString, QString> scale() const override { return {QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}; }
    int scaleOf(QPoint) const override { return 2; }
};

TEST_F(TwiceScaledMonitors, EachNoteReopensWhollyOnItsMonitorAndNothingIsStored)
{
    expectEachNoteOnItsMonitorAtItsScale();
}

// The left monitor at twice the scale, the right one at one.
class MixedScaleMonitors : public ScaledMonitors {
protected:
    std::pair<QString, QString> scale() const override
    {
        return {QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("L=2;R=1")};
    }
    int scaleOf(QPoint point) const override { return left.contains(point) ? 2 : 1; }
};

TEST_F(MixedScaleMonitors, EachNoteReopensWhollyOnItsMonitorAtItsScaleAndNothingIsStored)
{
    expectEachNoteOnItsMonitorAtItsScale();
}

// A monitor in device pixels and the scale the toolkit draws it at.
struct ScaledMonitor {
    QRect pixels;
    int scale = 1;
    // Its part of the toolkit's plane: the origin at its first pixel, the
    // size divided by the scale.
    QRectF points() const { return QRectF(pixels.topLeft(), QSizeF(pixels.size()) / scale); }
};

// Where a stored frame shows on these monitors, in device pixels: the store's
// y grows upwards from the plane's lowest edge.
QRect shownAt(const WindowFrame& frame, const std::vector<ScaledMonitor>& monitors)
{
    double bottom = 0;
    for (const ScaledMonitor& monitor : monitors)
        bottom = std::max(bottom, monitor.points().bottom());
    const QPointF topLeft(frame.x, bottom - frame.y - frame.height);
    for (const ScaledMonitor& monitor : monitors) {
        if (!monitor.points().contains(topLeft))
            continue;
        const QPointF origin = monitor.pixels.topLeft();
        const QPointF pixel = origin + (topLeft - origin) * monitor.scale;
        return QRect(qRound(pixel.x()), qRound(pixel.y()), qRound(frame.width * monitor.scale),
                     qRound(frame.height * monitor.scale));
    }
    return {};
}

// The monitors scaled as they are from quorrin's launch on.
class MixedScaleMonitorsChanging : public MixedScaleMonitors {
protected:
    void prepare(QuorrinApp& app) override
    {
        MixedScaleMonitors::prepare(app);
        scaleFromLaunch(app);
    }

    // Whether each note shows where its stored frame says, on these monitors.
    bool storedWhereShown(const std::vector<std::pair<WindowId, QUuid>>& notes,
                          const std::vector<ScaledMonitor>& monitors)
    {
        return std::all_of(notes.begin(), notes.end(), [&](const auto& note) {
            const std::optional<Note> now = stored(note.second);
            return now && shownAt(now->frame, monitors) == geometry(note.first);
        });
    }

    QString describeStored(const std::vector<std::pair<WindowId, QUuid>>& notes,
                           const std::vector<ScaledMonitor>& monitors)
    {
        QStringList lines;
        for (const auto& [window, id] : notes)
            lines << describe(window) + QStringLiteral(" stored to show at ") + text(shownAt(stored(id)->frame, monitors));
        return lines.join(QStringLiteral("; "));
    }
};

// The right monitor unplugged brings its docked pair wholly onto the left one,
// drawn at the left one's scale, one note below the other; the note already on
// the left stays; the store holds where each note shows. Plugged back in, even
// after a moment without either monitor, each note is drawn at the scale of the
// monitor it stands on.
TEST_F(MixedScaleMonitorsChanging, AMonitorRemovedBringsItsNotesOntoTheOtherAtItsScaleAndBackEachAtItsOwn)
{
    WindowId onLeft = 0;
    WindowId target = 0;
    WindowId follower = 0;
    QUuid leftId;
    QUuid targetId;
    QUuid followerId;
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(400, 600), QStringLiteral("左"), onLeft, leftId));
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(2500, 300), QStringLiteral("上"), target, targetId));
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(3200, 300), QStringLiteral("下"), follower, followerId));
    ASSERT_NO_FATAL_FAILURE(dockBelow(target, follower, targetId, followerId));
    const QRect leftShown = restingGeometry(onLeft);
    const std::vector<std::pair<WindowId, QUuid>> notes{{onLeft, leftId}, {target, targetId}, {follower, followerId}};
    const std::vector<ScaledMonitor> both{{left, 2}, {right, 1}};
    ASSERT_TRUE(storedWhereShown(notes, both)) << describeStored(notes, both).toStdString();
    const QSize targetPoints = restingGeometry(target).size();
    const QSize followerPoints = restingGeometry(follower).size();

    ASSERT_TRUE(monitors().remove(QStringLiteral("R")));
    const auto pairOnLeftAtItsScale = [&] {
        return left.contains(geometry(target)) && left.contains(geometry(follower))
            && geometry(target).size() == targetPoints * 2 && geometry(follower).size() == followerPoints * 2
            && standsBelow(follower, target);
    };
    EXPECT_TRUE(waitFor(pairOnLeftAtItsScale)) << describe(target).toStdString() << " / "
                                               << describe(follower).toStdString();
    restingGeometry(target);
    restingGeometry(follower);
    EXPECT_TRUE(pairOnLeftAtItsScale()) << describe(target).toStdString() << " / " << describe(follower).toStdString();
    EXPECT_EQ(restingGeometry(onLeft), leftShown);
    const std::vector<ScaledMonitor> leftAlone{{left, 2}};
    EXPECT_TRUE(waitFor([&] { return storedWhereShown(notes, leftAlone); }))
        << describeStored(notes, leftAlone).toStdString();

    // The other monitor goes too for a moment: the server's whole screen
    // shows, drawn at one.
    ASSERT_TRUE(monitors().remove(QStringLiteral("L")));
    EXPECT_TRUE(waitFor([&] { return geometry(onLeft).size() == leftShown.size() / 2; })) << describe(onLeft).toStdString();
    for (const auto& [window, id] : notes)
        restingGeometry(window);

    ASSERT_TRUE(setBothMonitors());
    for (const auto& [window, id] : notes)
        restingGeometry(window);
    EXPECT_EQ(geometry(onLeft), leftShown);
    EXPECT_TRUE(pairOnLeftAtItsScale()) << describe(target).toStdString() << " / " << describe(follower).toStdString();
    EXPECT_TRUE(waitFor([&] { return storedWhereShown(notes, both); })) << describeStored(notes, both).toStdString();
}

// A lower resolution on both monitors at once (3840 x 2160 -> 2560 x 1440
// overall): each note shows wholly on a monitor, the two apart, and once the
// screens settle the store holds where each shows.
TEST_F(MixedScaleMonitorsChanging, ALowerResolutionOnBothLeavesEachNoteWhollyOnAMonitorApartFromTheOther)
{
    WindowId onLeft = 0;
    WindowId onRight = 0;
    QUuid leftId;
    QUuid rightId;
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(400, 600), QStringLiteral("左"), onLeft, leftId));
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(2500, 300), QStringLiteral("右"), onRight, rightId));
    const std::vector<std::pair<WindowId, QUuid>> notes{{onLeft, leftId}, {onRight, rightId}};

    const QRect smallLeft(0, 0, 1280, 1440);
    const QRect smallRight(1280, 0, 1280, 1440);
    ASSERT_TRUE(monitors().setMode(QSize(2560, 1440)));
    using Monitor = Monitors::Monitor;
    ASSERT_TRUE(monitors().set(
        {Monitor{QStringLiteral("L"), smallLeft, true, true}, Monitor{QStringLiteral("R"), smallRight, false, false}},
        50ms));
    const auto apartEachOnAMonitor = [&] {
        const QRect a = geometry(onLeft);
        const QRect b = geometry(onRight);
        const auto onAMonitor = [&](const QRect& r) { return smallLeft.contains(r) || smallRight.contains(r); };
        return onAMonitor(a) && onAMonitor(b) && !a.intersects(b);
    };
    EXPECT_TRUE(waitFor(apartEachOnAMonitor)) << describe(onLeft).toStdString() << " / "
                                              << describe(onRight).toStdString();
    for (int round = 0; round < 2; ++round) {
        for (const auto& [window, id] : notes)
            restingGeometry(window);
    }
    EXPECT_TRUE(apartEachOnAMonitor()) << describe(onLeft).toStdString() << " / " << describe(onRight).toStdString();
    const std::vector<ScaledMonitor> small{{smallLeft, 2}, {smallRight, 1}};
    EXPECT_TRUE(waitFor([&] { return storedWhereShown(notes, small); })) << describeStored(notes, small).toStdString();
}

} // namespace
} // namespace quorrin::desktop

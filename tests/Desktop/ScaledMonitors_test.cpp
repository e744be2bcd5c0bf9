#include "Desktop/DesktopTest.h"
#include "Desktop/Monitors.h"

#include <QStandardPaths>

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
        Monitors monitors(session().environment());
        using Monitor = Monitors::Monitor;
        ASSERT_TRUE(monitors.setOutputPrimary(true));
        ASSERT_TRUE(monitors.set({Monitor{QStringLiteral("L"), left, true, true},
                                  Monitor{QStringLiteral("R"), right, false, false}}));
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

} // namespace
} // namespace quorrin::desktop

#include "Desktop/DesktopTest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

class WindowManagerMoves : public DesktopTest {
protected:
    // The keys that start the window manager's move of the active window
    // from the keyboard: the move item of openbox's window menu and of
    // KWin's (under "More Actions"), the shortcut of the others.
    QStringList keyboardMoveKeys() const
    {
        if (windowManager().name == QLatin1String("openbox"))
            return {QStringLiteral("alt+space"), QStringLiteral("m")};
        if (windowManager().name == QLatin1String("kwin_x11"))
            return {QStringLiteral("alt+F3"), QStringLiteral("m"), QStringLiteral("Return")};
        return {QStringLiteral("alt+F7")};
    }
    // The first note, holding text, after the note's own drag by its header
    // strip, which puts its place in the workspace's keeping.
    void headerDraggedNote(WindowId& note, QUuid& id, QPoint& afterHeader)
    {
        note = firstNoteWindow();
        id = app().noteOf(note);
        clickIntoText(note);
        typeAndWaitStored(id, QStringLiteral("移动"));
        afterHeader = geometry(note).topLeft() + QPoint(-120, -90);
        ASSERT_NO_FATAL_FAILURE(dragByHeader(note, QPoint(-120, -90)));
        ASSERT_TRUE(waitForStored(id, [&](const Note&) { return storedRect(id).topLeft() == afterHeader; }));
    }

    // The window manager's move of the active note from the keyboard, with
    // the pointer away from it: its keys, six steps right and four down and
    // Return, each pressed most of a second after the one before. Where the
    // note came to rest.
    void keyboardMove(WindowId note, QPoint& moved)
    {
        const QPoint before = geometry(note).topLeft();
        ASSERT_TRUE(input().moveTo(QPoint(x().screenSize().width() - 5, x().screenSize().height() - 5)));
        ASSERT_TRUE(input().keyAtAPersonsPace(keyboardMoveKeys()));
        ASSERT_TRUE(input().keyAtAPersonsPace(QStringList(6, QStringLiteral("Right")) + QStringList(4, QStringLiteral("Down"))));
        ASSERT_TRUE(waitFor([&] { return geometry(note).topLeft() != before; }, 5s))
            << "the window manager did not move the note: " << describe(note).toStdString();
        ASSERT_TRUE(input().keyAtAPersonsPace({QStringLiteral("Return")}));
        moved = restingGeometry(note).topLeft();
    }

    // KWin moves the note's window by `by` on its own, as its Meta drag and
    // keyboard move do: a script run through its bus, which the suite can
    // make it run where its input never reaches the compositor (under
    // Wayland the X input of the suite stays inside XWayland).
    void kwinMoves(const QUuid& id, QPoint by)
    {
        const QString path = session().directory() + QStringLiteral("/move-note.js");
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("for (const window of workspace.clientList()) {\n"
                                    "    if (window.windowRole != 'note-%1') continue;\n"
                                    "    const g = window.frameGeometry;\n"
                                    "    window.frameGeometry = {x: g.x + %2, y: g.y + %3, width: g.width, height: g.height};\n"
                                    "}\n")
                         .arg(id.toString(QUuid::WithoutBraces).toUpper())
                         .arg(by.x())
                         .arg(by.y())
                         .toUtf8());
        script.close();
        QDBusConnection bus = QDBusConnection::connectToBus(
            session().environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("kwin-script"));
        QDBusMessage load = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                                           QStringLiteral("org.kde.kwin.Scripting"),
                                                           QStringLiteral("loadScript"));
        load << path << QStringLiteral("move-note");
        const QDBusMessage loaded = bus.call(load, QDBus::Block, 20000);
        ASSERT_EQ(loaded.type(), QDBusMessage::ReplyMessage) << loaded.errorMessage().toStdString();
        // Runs every script loaded and not yet running: this one.
        const QDBusMessage ran = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
                                                                         QStringLiteral("/Scripting"),
                                                                         QStringLiteral("org.kde.kwin.Scripting"),
                                                                         QStringLiteral("start")),
                                          QDBus::Block, 20000);
        ASSERT_EQ(ran.type(), QDBusMessage::ReplyMessage) << ran.errorMessage().toStdString();
    }

    // The dock target of the pair came to rest at `moved`: the docked note
    // went along, keeping `seam`, and both are stored where they show.
    void expectPairMovedAndStored(const DockedPair& pair, QPoint moved, QPoint seam)
    {
        EXPECT_TRUE(waitFor([&] { return geometry(pair.docked).topLeft() == moved + seam; }))
            << "the docked note stayed behind: " << describe(pair.docked).toStdString();
        expectStaysAt(pair.target, moved, 1000ms);
        EXPECT_TRUE(waitForStored(pair.targetId, [&](const Note&) { return storedRect(pair.targetId).topLeft() == moved; }))
            << "stored at " << storedRect(pair.targetId).x() << "," << storedRect(pair.targetId).y();
        EXPECT_TRUE(waitForStored(pair.dockedId, [&](const Note& note) {
            return note.docking && storedRect(pair.dockedId).topLeft() == moved + seam;
        })) << "the docked note is stored at " << storedRect(pair.dockedId).x() << "," << storedRect(pair.dockedId).y();
    }

    // A drag by the window manager from the window's middle, holding its move
    // key (Alt; Super under mutter and KWin): the window ends up moved by
    // `by`, stays there and is stored there.
    void altDragKeptAndSaved(WindowId note, QPoint by)
    {
        const QUuid id = app().noteOf(note);
        const QRect start = geometry(note);
        ASSERT_TRUE(input().drag(start.center(), start.center() + by, windowManager().moveModifier));
        const QPoint moved = start.topLeft() + by;
        ASSERT_TRUE(waitFor([&] { return geometry(note).topLeft() == moved; }, 3s))
            << "after the Alt drag the note is at " << describe(note).toStdString();
        expectStaysAt(note, moved, 1500ms);
        EXPECT_TRUE(waitForStored(id, [&](const Note&) { return storedRect(id).topLeft() == moved; }))
            << "stored at " << storedRect(id).x() << "," << storedRect(id).y();
    }
};

TEST_F(WindowManagerMoves, AnAltDragAfterAHeaderDragIsKeptAndSaved)
{
    WindowId note = 0;
    QUuid id;
    QPoint afterHeader;
    ASSERT_NO_FATAL_FAILURE(headerDraggedNote(note, id, afterHeader));
    // Then the window manager's: Alt and a drag anywhere in the window.
    altDragKeptAndSaved(note, QPoint(260, 140));
}

TEST_F(WindowManagerMoves, AnAltDragAloneIsKeptAndSaved)
{
    const WindowId note = firstNoteWindow();
    const QUuid id = app().noteOf(note);
    clickIntoText(note);
    typeAndWaitStored(id, QStringLiteral("移动"));
    altDragKeptAndSaved(note, QPoint(-200, 120));
}

TEST_F(WindowManagerMoves, AnAltDragOfADockedPairTakesBothAlong)
{
    DockedPair pair;
    ASSERT_NO_FATAL_FAILURE(makeDockedPair(pair));
    const WindowId first = pair.target;
    const WindowId second = pair.docked;
    const QUuid firstId = pair.targetId;
    const QUuid secondId = pair.dockedId;
    const QPoint seam = geometry(second).topLeft() - geometry(first).topLeft();

    const QPoint body = geometry(first).center();
    const QPoint moved = geometry(first).topLeft() + QPoint(-250, 150);
    ASSERT_TRUE(input().drag(body, body + QPoint(-250, 150), windowManager().moveModifier));
    ASSERT_TRUE(waitFor([&] { return geometry(first).topLeft() == moved; }, 3s))
        << "after the Alt drag the note is at " << describe(first).toStdString();
    EXPECT_TRUE(waitFor([&] { return geometry(second).topLeft() - geometry(first).topLeft() == seam; }))
        << "the docked note stayed behind: " << describe(second).toStdString();
    expectStaysAt(first, moved, 1000ms);
    EXPECT_TRUE(waitForStored(firstId, [&](const Note&) { return storedRect(firstId).topLeft() == moved; }));
    EXPECT_TRUE(waitForStored(secondId, [&](const Note& note) {
        return note.docking && storedRect(secondId).topLeft() == moved + seam;
    }));
}

// A move the window manager runs from the keyboard, its keys pressed at a
// person's pace with the pointer away from the note, is the user's as much
// as one with the mouse; the keys that drive it change nothing in the note
// (KWin lets them reach the window it moves).
TEST_F(WindowManagerMoves, AKeyboardMoveAfterAHeaderDragIsKeptAndSaved)
{
    WindowId note = 0;
    QUuid id;
    QPoint afterHeader;
    ASSERT_NO_FATAL_FAILURE(headerDraggedNote(note, id, afterHeader));
    // The caret at the start of the text, where an arrow reaching the note
    // would move it.
    ASSERT_TRUE(input().key(QStringLiteral("Home")));
    QPoint moved;
    ASSERT_NO_FATAL_FAILURE(keyboardMove(note, moved));
    EXPECT_GT(moved.x(), afterHeader.x());
    EXPECT_GT(moved.y(), afterHeader.y());
    expectStaysAt(note, moved, 3s);
    EXPECT_TRUE(waitForStored(id, [&](const Note&) { return storedRect(id).topLeft() == moved; }))
        << "stored at " << storedRect(id).x() << "," << storedRect(id).y();
    // The Return that ended the move made no paragraph.
    EXPECT_FALSE(waitForStored(id, [](const Note& stored) {
        return blockTexts(stored) != QStringList{QStringLiteral("移动")};
    }, 2s)) << blockTexts(*stored(id)).join(u'|').toStdString();
    // Nor did the first arrow, pressed before the window manager's first
    // step showed, move the caret: what the user types next goes where it was.
    ASSERT_TRUE(input().type(QStringLiteral("起")));
    EXPECT_TRUE(waitForStored(id, [](const Note& stored) {
        return blockTexts(stored) == QStringList{QStringLiteral("起移动")};
    })) << blockTexts(*stored(id)).join(u'|').toStdString();
}

// The notes docked to a note moved from the keyboard go along and are
// stored where they went.
TEST_F(WindowManagerMoves, AKeyboardMoveOfADockTargetTakesItsDockedNoteAlong)
{
    DockedPair pair;
    ASSERT_NO_FATAL_FAILURE(makeDockedPair(pair));
    const QPoint seam = geometry(pair.docked).topLeft() - geometry(pair.target).topLeft();
    clickIntoText(pair.target);
    QPoint moved;
    ASSERT_NO_FATAL_FAILURE(keyboardMove(pair.target, moved));
    expectPairMovedAndStored(pair, moved, seam);
}

// A move KWin makes of a dock target, long after the notes were shown, is
// the user's: kept and stored, the docked note along.
TEST_F(WindowManagerMoves, AMoveKWinMakesOfADockTargetIsKeptAndSavedWithItsDockedNote)
{
    if (const std::string why = cannotHoldOn({"openbox", "mutter", "xfwm4", "mutter-wayland"},
                                             "only KWin runs scripts that move windows");
        !why.empty())
        GTEST_SKIP() << why;
    DockedPair pair;
    ASSERT_NO_FATAL_FAILURE(makeDockedPair(pair));
    const QPoint seam = geometry(pair.docked).topLeft() - geometry(pair.target).topLeft();
    const QPoint moved = geometry(pair.target).topLeft() + QPoint(-230, 140);
    ASSERT_NO_FATAL_FAILURE(kwinMoves(pair.targetId, QPoint(-230, 140)));
    ASSERT_TRUE(waitFor([&] { return geometry(pair.target).topLeft() == moved; }, 5s))
        << "KWin did not move the note: " << describe(pair.target).toStdString();
    expectPairMovedAndStored(pair, moved, seam);
}

// The window manager reports some drags only once they are over: the note
// docked to the dragged one follows it all along, not after the release.
TEST_F(WindowManagerMoves, ADockedNoteFollowsWhileTheAltDragRuns)
{
    DockedPair pair;
    ASSERT_NO_FATAL_FAILURE(makeDockedPair(pair));
    const QPoint seam = geometry(pair.docked).topLeft() - geometry(pair.target).topLeft();
    const QPoint body = geometry(pair.target).center();
    const QPoint moved = geometry(pair.target).topLeft() + QPoint(-250, 150);

    ASSERT_TRUE(input().dragAndHold(body, body + QPoint(-250, 150), windowManager().moveModifier));
    const bool held = waitFor([&] { return geometry(pair.target).topLeft() == moved; }, 3s);
    const bool followed =
        held && waitFor([&] { return geometry(pair.docked).topLeft() - geometry(pair.target).topLeft() == seam; }, 3s);
    const QString during = describe(pair.docked);
    ASSERT_TRUE(input().releaseHeld(windowManager().moveModifier));
    ASSERT_TRUE(held) << "the Alt drag did not move the note: " << describe(pair.target).toStdString();
    EXPECT_TRUE(followed) << "while the button was held the docked note stayed at " << during.toStdString();
    EXPECT_TRUE(waitFor([&] { return geometry(pair.docked).topLeft() == moved + seam; }));
    expectStaysAt(pair.target, moved, 1000ms);
}

} // namespace
} // namespace quorrin::desktop

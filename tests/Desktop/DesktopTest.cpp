/*
 * Runs each desktop case against a live desktop. SetUp starts a DesktopSession, an XInput bound to
 * its X display and a QuorrinApp whose data lives under the session's directory. The helpers work
 * from three sources: the X server's view of windows (names, stacking, geometry, pixels, focus),
 * the app's own window lists and the note store on disk. They do all waiting by polling these with
 * waitFor until a condition holds or time runs out. TearDown saves a failing case's screenshot,
 * logs and data files, then destroys the app, the input and the session in that order, because the
 * first two depend on the session.
 */
#include "Desktop/DesktopTest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace quorrin::desktop {

using namespace std::chrono_literals;

void DesktopTest::SetUp()
{
    // An unknown name in QUORRIN_DESKTOP_WM is a fault of the run, not of the machine, so it fails
    // the case instead of skipping it.
    const std::optional<WindowManager> manager = WindowManager::chosen();
    ASSERT_TRUE(manager) << "QUORRIN_DESKTOP_WM names no window manager the tests know: "
                         << WindowManager::chosenName().toStdString();
    QString why;
    bool notInstalled = false;
    // The screen size comes from the virtual serverScreen(), so a derived case can start on a
    // different X screen.
    m_session = DesktopSession::start(*manager, why, notInstalled, serverScreen());
    if (!m_session) {
        // A missing Xvfb or window manager skips the case; any other start failure fails it.
        // GTEST_SKIP returns here, so FAIL is reached only in the fault case.
        if (notInstalled)
            GTEST_SKIP() << "No desktop for the desktop tests: " << why.toStdString();
        FAIL() << "The desktop session under " << manager->name.toStdString()
               << " did not start: " << why.toStdString();
    }
    m_input = std::make_unique<XInput>(m_session->environment(), m_session->x());
    m_app = std::make_unique<QuorrinApp>(*m_session, m_session->directory() + QStringLiteral("/data"));
    // prepare() runs before start() so that a derived case can change quorrin's environment before
    // the process exists.
    prepare(*m_app);
    ASSERT_TRUE(m_app->start()) << "quorrin did not start (" << QuorrinApp::binary().toStdString() << ")";
    // Returning from SetUp with a note window shown guarantees that every helper has at least one
    // note to work with.
    ASSERT_NE(firstNoteWindow(), 0u) << "quorrin showed no note window";
}

bool DesktopTest::startTray()
{
    // Without trayer on the PATH the tray counts as not started, and the case can act on that.
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    return !trayer.isEmpty()
        && m_tray.start(trayer,
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                         QStringLiteral("--height"), QStringLiteral("28"), QStringLiteral("--SetDockType"),
                         QStringLiteral("true")},
                        session().environment(), session().directory() + QStringLiteral("/trayer.log"),
                        session().directory() + QStringLiteral("/trayer.err"));
}

void DesktopTest::TearDown()
{
    // A skipped or failed start leaves no session, so there is nothing to save or stop.
    if (!m_session)
        return;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each window manager's failures in a folder of their own.
    const QString directory =
        qEnvironmentVariable("QUORRIN_DESKTOP_ARTIFACTS", QStringLiteral(QUORRIN_DESKTOP_ARTIFACTS_DIR)) + QLatin1Char('/')
        + windowManager().name;
    // Parameterized test names contain '/', which would otherwise create subfolders inside the
    // artifacts folder.
    const QString name = QString(QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                                 + QString::fromLatin1(info->name()))
                             .replace(u'/', u'_');
    // What an earlier failing run of this case left goes.
    const QDir artifacts(directory);
    // Old files are removed even when this run passes, so the folder only ever shows the latest
    // failure of each case.
    for (const QString& old : artifacts.entryList({name + QStringLiteral(".*")}, QDir::Files))
        QFile::remove(artifacts.filePath(old));
    if (HasFailure()) {
        QDir().mkpath(directory);
        const QString shot = directory + QLatin1Char('/') + name + QStringLiteral(".png");
        // The screenshot is taken before any process stops, so it shows the desktop exactly as the
        // failure left it.
        m_session->screenshot(shot);
        // The programs' own words next to the picture.
        const QDir logs(m_session->directory());
        for (const QString& log : logs.entryList({QStringLiteral("*.log"), QStringLiteral("*.err")}, QDir::Files)) {
            const QString target = directory + QLatin1Char('/') + name + QLatin1Char('.') + log;
            // QFile::copy will not overwrite an existing file, so the target is removed first.
            QFile::remove(target);
            QFile::copy(logs.filePath(log), target);
        }
        for (const QString& file : {QStringLiteral("Notes.sqlite"), QStringLiteral("Preferences.json")}) {
            const QString target = directory + QLatin1Char('/') + name + QLatin1Char('.') + file;
            QFile::remove(target);
            // A file that was never written is skipped quietly, because the copy simply fails.
            QFile::copy(m_app->dataDirectory() + QLatin1Char('/') + file, target);
        }
        std::cerr << "Screenshot and logs of the failing case: " << shot.toStdString() << std::endl;
    }
    // The foreign window's process is stopped first, while its display still exists, then the rest
    // is destroyed in dependency order: the app, then the input, then the session that owns the X
    // server.
    m_foreignProcess.stop();
    m_app.reset();
    m_input.reset();
    m_session.reset();
}

std::string DesktopTest::cannotHoldOn(std::initializer_list<const char*> managers, const char* reason) const
{
    // The comparison is by the configured name, so a skip follows the name exactly as written in
    // QUORRIN_DESKTOP_WM.
    const QString running = WindowManager::chosenName();
    for (const char* manager : managers) {
        if (running == QLatin1String(manager))
            return "Under " + running.toStdString() + ": " + reason;
    }
    // An empty string means the case can hold, which is what callers test with empty().
    return {};
}

std::string DesktopTest::clickActivationUnseen() const
{
    return cannotHoldOn({"mutter-wayland", "kwin-wayland"},
                        "X input stays inside XWayland, so the compositor never sees the click that puts another "
                        "window in use");
}

bool DesktopTest::relaunch()
{
    // Starting a second instance over a running one would share the data directory, so relaunch
    // refuses and returns false.
    if (m_app->running())
        return false;
    return m_app->start() && firstNoteWindow() != 0;
}

WindowId DesktopTest::openForeignWindow()
{
    // Bottom right, clear of the notes, which open towards the top left.
    if (!m_foreignProcess.start(QStringLiteral("xmessage"),
                                {QStringLiteral("-geometry"), QStringLiteral("+1500+850"),
                                 QStringLiteral("another application")},
                                m_session->environment(), {}, m_session->directory() + QStringLiteral("/xmessage.err")))
        return 0;
    waitFor([&] {
        for (WindowId window : x().clients()) {
            // Matching only viewable windows skips an xmessage that exists but is not yet mapped.
            if (x().name(window) == QStringLiteral("xmessage") && x().viewable(window)) {
                m_foreign = window;
                return true;
            }
        }
        return false;
    });
    // Its message, not its button, which would close it.
    if (!m_foreign || !input().click(restingGeometry(m_foreign).topLeft() + QPoint(12, 10)) || !waitForActive(m_foreign))
        return 0;
    return m_foreign;
}

std::vector<WindowId> DesktopTest::noteWindowIds()
{
    std::vector<WindowId> ids;
    for (const auto& window : m_app->noteWindows())
        ids.push_back(window.window);
    return ids;
}

WindowId DesktopTest::firstNoteWindow()
{
    WindowId found = 0;
    // A fresh start can be slow, so this wait is allowed 20 s instead of the default.
    waitFor([&] {
        const auto notes = m_app->noteWindows();
        if (notes.empty())
            return false;
        // The front of noteWindows() is taken as the first note; its order is whatever QuorrinApp
        // reports.
        found = notes.front().window;
        return true;
    }, 20s);
    return found;
}

WindowId DesktopTest::waitForNewNoteWindow(const std::vector<WindowId>& known)
{
    WindowId found = 0;
    waitFor([&] {
        for (WindowId window : noteWindowIds()) {
            // The first window id not in the snapshot counts as new, so callers must take the
            // snapshot before the action that opens the window.
            if (std::find(known.begin(), known.end(), window) == known.end()) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

WindowId DesktopTest::waitForWindowNamed(const QString& name)
{
    WindowId found = 0;
    waitFor([&] {
        for (WindowId window : m_app->windows()) {
            // Requiring viewable excludes a window that was created or hidden but is not on
            // screen.
            if (x().name(window) == name && x().viewable(window)) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool DesktopTest::waitForGone(WindowId window)
{
    return waitFor([&] {
        const std::vector<WindowId> ours = m_app->windows();
        // Either condition counts as gone: the window dropped out of the app's list, or it is
        // still listed but unmapped.
        return std::find(ours.begin(), ours.end(), window) == ours.end() || !x().viewable(window);
    });
}

WindowId DesktopTest::waitForOtherWindow(const std::vector<WindowId>& known)
{
    WindowId found = 0;
    waitFor([&] {
        // Note ids are read once per poll, so a note opening during the wait is also excluded.
        const std::vector<WindowId> notes = noteWindowIds();
        for (WindowId window : m_app->windows()) {
            // The format bar comes and goes with the caret on a timer of its
            // own: a loaded machine can show it just as another window opens.
            if (std::find(known.begin(), known.end(), window) == known.end()
                && std::find(notes.begin(), notes.end(), window) == notes.end() && x().viewable(window)
                && x().name(window) != QStringLiteral("字体格式")) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

WindowId DesktopTest::waitForNewActiveWindow(const std::vector<WindowId>& known)
{
    WindowId opened = 0;
    const bool came = waitFor([&] {
        // The active window is read from the window manager. It must be one of ours and absent
        // from the snapshot, which rules out the note that was already active.
        opened = x().activeWindow();
        const std::vector<WindowId> ours = m_app->windows();
        return std::find(known.begin(), known.end(), opened) == known.end()
            && std::find(ours.begin(), ours.end(), opened) != ours.end();
    });
    // `opened` keeps the last polled value even on timeout, so it is returned only when the wait
    // succeeded.
    return came ? opened : 0;
}

bool DesktopTest::waitForActive(WindowId window, std::chrono::milliseconds timeout)
{
    // Active as the window manager says, and holding the keyboard as the X
    // server says: some window managers announce the one before the other.
    return waitFor([&] { return x().activeWindow() == window && x().inputFocus() == window; }, timeout);
}

bool DesktopTest::staysActive(WindowId window, std::chrono::milliseconds period)
{
    // True when the condition breaks within the period: the window lost it.
    return !waitFor([&] { return x().activeWindow() != window; }, period);
}

QString DesktopTest::describe(WindowId window)
{
    // Id 0 gets its own wording, so failure messages stay readable when a lookup found nothing.
    if (window == 0)
        return QStringLiteral("no window");
    const QRect rect = geometry(window);
    // The id is printed in hex to match X tools. The two-string arg() fills %2 with the title and
    // %3 with the role.
    return QStringLiteral("0x%1 \"%2\" role \"%3\" at %4,%5 %6x%7")
        .arg(window, 0, 16)
        .arg(x().name(window), x().role(window))
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

std::vector<WindowId> DesktopTest::ourStacking()
{
    const std::vector<WindowId> ours = m_app->windows();
    std::vector<WindowId> order;
    // x().stacking() runs bottom to top, and filtering it keeps that order for our windows only.
    for (WindowId window : x().stacking()) {
        if (std::find(ours.begin(), ours.end(), window) != ours.end())
            order.push_back(window);
    }
    return order;
}

bool DesktopTest::isAbove(WindowId upper, WindowId lower)
{
    const std::vector<WindowId> order = x().stacking();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    // A later position in the bottom-to-top list means higher in the stack. A window missing from
    // the list is never above anything.
    return up != order.end() && low != order.end() && up > low;
}

QRect DesktopTest::geometry(WindowId window)
{
    // An unknown or destroyed window yields an invalid empty QRect instead of a value to check.
    return x().geometry(window).value_or(QRect());
}

QRect DesktopTest::restingGeometry(WindowId window)
{
    QRect previous = geometry(window);
    int unchanged = 0;
    waitFor([&] {
        const QRect now = geometry(window);
        // Any change resets the count. Five equal comparisons at 50 ms make six equal samples,
        // about a quarter second without movement.
        unchanged = now == previous ? unchanged + 1 : 0;
        previous = now;
        return unchanged >= 5;
    }, 5s, 50ms);
    // A window can stop moving while its contents still animate, so the pixels must settle too
    // before the rectangle is trusted.
    waitForSettled(previous);
    return geometry(window);
}

bool DesktopTest::waitForSettled(const QRect& rect, std::chrono::milliseconds timeout)
{
    QByteArray previous = x().pixels(rect);
    int unchanged = 0;
    return waitFor([&] {
        QByteArray now = x().pixels(rect);
        // An empty capture never counts as stable, so a rectangle the server cannot read fails
        // instead of passing at once.
        unchanged = !now.isEmpty() && now == previous ? unchanged + 1 : 0;
        previous = std::move(now);
        // Three equal comparisons make four equal samples. Polled every 100 ms, the area has to
        // stay unchanged for about 0.3 s.
        return unchanged >= 3;
    }, timeout, 100ms);
}

QPoint DesktopTest::firstLinePoint(WindowId note)
{
    const QRect rect = geometry(note);
    // 75 px below the top edge, centred horizontally, aims at the first line of text under the
    // header and title.
    return rect.topLeft() + QPoint(rect.width() / 2, 75);
}

QPoint DesktopTest::headerPoint(WindowId note)
{
    const QRect rect = geometry(note);
    // The strip above the title, clear of the close button and the edges.
    return rect.topLeft() + QPoint(rect.width() / 2, 14);
}

void DesktopTest::dockBelow(WindowId target, WindowId follower, const QUuid& targetId, const QUuid& followerId)
{
    // The drag below moves the follower's top-left corner to (target left, target bottom + 5).
    // Docking is then expected to pull it up to target bottom + 1.
    const QRect onto = geometry(target);
    const QPoint grip = headerPoint(follower);
    ASSERT_TRUE(input().drag(grip, grip + QPoint(onto.left(), onto.bottom() + 5) - geometry(follower).topLeft()));
    ASSERT_TRUE(waitForStored(followerId, [&](const Note& note) {
        return note.docking && note.docking->targetID == targetId && note.docking->edge == DockEdge::Below;
    })) << "the note never docked below the other";
    // QRect::bottom() is top + height − 1. A target at y=100 with height 300 has bottom 399, so
    // the docked note's top must be exactly 400.
    ASSERT_TRUE(waitFor([&] { return geometry(follower).top() == geometry(target).bottom() + 1; }))
        << describe(target).toStdString() << " / " << describe(follower).toStdString();
}

bool DesktopTest::standsBelow(WindowId follower, WindowId target)
{
    const QRect above = geometry(target);
    const QRect below = geometry(follower);
    // Edge to edge means no gap and no overlap: the follower's top is the row just under the
    // target, and both share their left edge.
    return below.top() == above.bottom() + 1 && below.left() == above.left();
}

void DesktopTest::dragByHeader(WindowId note, QPoint offset)
{
    const QPoint grip = headerPoint(note);
    // The expected place is taken before the drag, from where the window stands now.
    const QPoint target = geometry(note).topLeft() + offset;
    ASSERT_TRUE(input().drag(grip, grip + offset));
    ASSERT_TRUE(waitFor([&] { return geometry(note).topLeft() == target; }))
        << "the note did not follow the drag: " << describe(note).toStdString();
}

WindowId DesktopTest::newNoteFromKeyboard()
{
    // The snapshot is taken before Ctrl+N, so the new window can be told apart from those already
    // open.
    const std::vector<WindowId> before = noteWindowIds();
    if (!input().key(QStringLiteral("ctrl+n")))
        return 0;
    const WindowId note = waitForNewNoteWindow(before);
    // A window that appears but never becomes active also counts as failure.
    return note && waitForActive(note) ? note : 0;
}

void DesktopTest::unfoldFormatBar(FormatBar& bar)
{
    ASSERT_TRUE(input().key(QStringLiteral("shift+Home")));
    // A bar shown before is the same window, shown again.
    if (!bar.window || !waitFor([&] { return x().viewable(bar.window); }))
        bar.window = waitForWindowNamed(QStringLiteral("字体格式"));
    ASSERT_NE(bar.window, 0u) << "a selection showed no format bar";
    // Pointing at the collapsed bar unfolds it.
    const QRect orb = restingGeometry(bar.window);
    ASSERT_TRUE(input().moveTo(orb.center()));
    // The check for unfolding is a width more than three times the collapsed one. A 30 px bar must
    // grow past 90 px.
    ASSERT_TRUE(waitFor([&] { return geometry(bar.window).width() > 3 * orb.width(); })) << "the bar never unfolded";
    bar.unfolded = restingGeometry(bar.window);
}

void DesktopTest::openReminderPanel(WindowId& panel)
{
    ASSERT_TRUE(input().key(QStringLiteral("Menu")));
    // The menu must be active before Return, or the key would go to the note instead of choosing
    // the row.
    const WindowId menu = waitForWindowNamed(QStringLiteral("内容块"));
    ASSERT_TRUE(waitForActive(menu));
    ASSERT_TRUE(input().key(QStringLiteral("Return"))); // the first row of a todo: 设置提醒
    panel = waitForWindowNamed(QStringLiteral("待办提醒"));
    ASSERT_NE(panel, 0u) << "no reminder panel";
    ASSERT_TRUE(waitForActive(panel)) << "active: " << describe(x().activeWindow()).toStdString();
}

void DesktopTest::makeDockedPair(DockedPair& pair)
{
    pair.target = firstNoteWindow();
    // noteOf maps the X window to the note's id in the store, which the waits on the store need.
    pair.targetId = m_app->noteOf(pair.target);
    clickIntoText(pair.target);
    // Each note gets text and waits until it is stored, before the next step changes focus.
    typeAndWaitStored(pair.targetId, QStringLiteral("主"));
    pair.docked = newNoteFromKeyboard();
    ASSERT_NE(pair.docked, 0u) << "Ctrl+N showed no new, active note";
    pair.dockedId = m_app->noteOf(pair.docked);
    typeAndWaitStored(pair.dockedId, QStringLiteral("副"));

    const QRect target = geometry(pair.target);
    const QRect moving = geometry(pair.docked);
    const QPoint grip = headerPoint(pair.docked);
    // The follower's top-left is dragged to 4 px right of the target's right edge, at the target's
    // top. Docking should then close the gap to touching edges.
    ASSERT_TRUE(input().drag(grip, grip + QPoint(target.right() + 4 - moving.left(), target.top() - moving.top())));
    ASSERT_TRUE(waitForStored(pair.dockedId, [&](const Note& stored) {
        return stored.docking && stored.docking->targetID == pair.targetId;
    })) << "the second note never docked to the first";
    // QRect::right() is left + width − 1, so right() + 1 is the first column past the target.
    ASSERT_TRUE(waitFor([&] { return geometry(pair.docked).left() == geometry(pair.target).right() + 1; }))
        << "docked windows are not edge to edge: " << describe(pair.target).toStdString() << " / "
        << describe(pair.docked).toStdString();
}

void DesktopTest::makeNotes(const QStringList& texts, std::vector<WindowId>& windows)
{
    windows.clear();
    for (const QString& text : texts) {
        WindowId note = 0;
        // The first text goes into the note that is already open. Each further text opens a new
        // note with Ctrl+N.
        if (windows.empty()) {
            note = firstNoteWindow();
            clickIntoText(note);
        } else {
            note = newNoteFromKeyboard();
            ASSERT_NE(note, 0u) << "Ctrl+N showed no new, active note";
        }
        typeAndWaitStored(m_app->noteOf(note), text);
        windows.push_back(note);
    }
}

void DesktopTest::quitAndRelaunch()
{
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+q")));
    // Up to 15 s is allowed for the exit, to cover saving on quit, before relaunching on the same
    // data.
    ASSERT_TRUE(m_app->waitForExit(15s)) << "Ctrl+Q did not end quorrin";
    ASSERT_TRUE(relaunch());
}

WindowId DesktopTest::openNoteMenu(WindowId note)
{
    const QRect rect = geometry(note);
    // The click lands 26 px in from the right edge and 36 px down, where the "⋯" button sits.
    if (!input().click(rect.topLeft() + QPoint(rect.width() - 26, 36)))
        return 0;
    WindowId menu = 0;
    waitFor([&] {
        const std::vector<WindowId> popups = app().popups();
        // The last popup listed is taken to be the menu just opened.
        menu = popups.empty() ? 0 : popups.back();
        return menu != 0;
    });
    // Shown and laid out: its size no longer changes.
    return menu && restingGeometry(menu).isValid() ? menu : 0;
}

bool DesktopTest::chooseMenuRow(int row)
{
    // Row n means n presses of Down, then Return. Row 3 sends Down, Down, Down, Return.
    QStringList keys(row, QStringLiteral("Down"));
    keys << QStringLiteral("Return");
    return input().key(keys);
}

void DesktopTest::clickIntoText(WindowId note)
{
    ASSERT_TRUE(input().click(firstLinePoint(note)));
    ASSERT_TRUE(waitForActive(note)) << "active: " << describe(x().activeWindow()).toStdString();
}

bool DesktopTest::waitForStored(const QUuid& note, const std::function<bool(const Note&)>& condition,
                                std::chrono::milliseconds timeout)
{
    return waitFor([&] {
        // The store is read again on every 50 ms poll, so the condition sees each save as it
        // lands.
        const std::optional<Note> found = stored(note);
        return found && condition(*found);
    }, timeout, 50ms);
}

void DesktopTest::typeAndWaitStored(const QUuid& note, const QString& text)
{
    ASSERT_TRUE(input().type(text));
    // The blocks are joined with newlines, so the text is found when it sits inside one block. The
    // failure message uses '|' to show where the blocks split.
    ASSERT_TRUE(waitForStored(note, [&](const Note& stored) { return blockTexts(stored).join(u'\n').contains(text); }))
        << "the store never held \"" << text.toStdString() << "\"; it holds: "
        << (stored(note) ? blockTexts(*stored(note)).join(u'|').toStdString() : std::string("no row"));
}

QRect DesktopTest::storedRect(const QUuid& note)
{
    const std::optional<Note> found = stored(note);
    if (!found)
        return {};
    // The store measures y upwards from the bottom of the screen. With a screen height of 1080, a
    // frame at y=100 with height 200 has its window top at 1080 − 100 − 200 = 780.
    const int screenHeight = x().screenSize().height();
    const WindowFrame& frame = found->frame;
    return QRect(qRound(frame.x), qRound(screenHeight - frame.y - frame.height), qRound(frame.width),
                 qRound(frame.height));
}

void DesktopTest::expectStaysAt(WindowId window, QPoint expected, std::chrono::milliseconds period)
{
    QPoint strayed;
    // Sampling every 20 ms catches even a brief jump away. `strayed` keeps the first position that
    // differed.
    const bool moved = waitFor([&] {
        strayed = geometry(window).topLeft();
        return strayed != expected;
    }, period, 20ms);
    EXPECT_FALSE(moved) << "the window went to " << strayed.x() << "," << strayed.y() << " instead of staying at "
                        << expected.x() << "," << expected.y();
}

QJsonObject DesktopTest::storedPreferences()
{
    QFile file(m_app->dataDirectory() + QStringLiteral("/Preferences.json"));
    // A missing file, like unparsable JSON, gives an empty object.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool DesktopTest::aboveEveryNote(WindowId window)
{
    // With no note windows this is true, since there is nothing to be below.
    for (WindowId note : noteWindowIds()) {
        if (!isAbove(window, note))
            return false;
    }
    return true;
}

std::vector<SentNotification> DesktopTest::notifications()
{
    // dbus-monitor prints each Notify call as a header line followed by its
    // arguments: app name, replaced id, icon, summary, body, actions, hints.
    // A string argument may span lines.
    std::vector<SentNotification> sent;
    const QString log = m_session->busLog();
    // The header regex matches only Notify method calls. Replies and signals are what end each
    // call's argument block.
    static const QRegularExpression call(QStringLiteral("^method call .*member=Notify$"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression nextMessage(QStringLiteral("^(method call|method return|signal|error) "),
                                                QRegularExpression::MultilineOption);
    // Exactly three leading spaces match only top-level arguments, never strings nested inside the
    // actions array or the hints dict. The lazy match up to a quote at line end lets a string span
    // lines.
    static const QRegularExpression stringArgument(QStringLiteral("^   string \"(.*?)\"$"),
                                                   QRegularExpression::MultilineOption
                                                       | QRegularExpression::DotMatchesEverythingOption);
    for (auto calls = call.globalMatch(log); calls.hasNext();) {
        const auto header = calls.next();
        const qsizetype begin = header.capturedEnd();
        const auto following = nextMessage.match(log, begin);
        // The last call in the log has no following message, so -1 takes everything up to the end.
        const QString arguments = log.mid(begin, following.hasMatch() ? following.capturedStart() - begin : -1);
        QStringList strings;
        for (auto found = stringArgument.globalMatch(arguments); found.hasNext();)
            strings << found.next().captured(1);
        // Of the top-level string arguments, app name and icon come first, so index 2 is the
        // summary and index 3 is the body. A call with fewer than four strings is skipped.
        if (strings.size() >= 4)
            sent.push_back({strings[2], strings[3]});
    }
    return sent;
}

void FirstNoteTest::SetUp()
{
    DesktopTest::SetUp();
    // An ASSERT or skip in the base SetUp only returns from that function, so this checks again
    // before touching windows that may not exist.
    if (IsSkipped() || HasFatalFailure())
        return;
    m_note = firstNoteWindow();
    m_id = app().noteOf(m_note);
    clickIntoText(m_note);
}

} // namespace quorrin::desktop

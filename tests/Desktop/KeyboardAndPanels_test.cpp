#include "Desktop/DesktopTest.h"

#include <algorithm>
#include <functional>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

// Keys and menus of a note and of the panels opened from it.
using KeyboardAndPanels = FirstNoteTest;

// Shift+F10 is the menu key's companion: the arrows and Return go to the
// block menu panel, not into the line.
TEST_F(KeyboardAndPanels, ShiftF10OpensTheBlockMenuPanel)
{
    typeAndWaitStored(m_id, QStringLiteral("第一行 line"));
    ASSERT_TRUE(input().key(QStringLiteral("shift+F10")));
    const WindowId panel = waitForWindowNamed(QStringLiteral("内容块"));
    ASSERT_NE(panel, 0u) << "Shift+F10 showed no block menu panel";
    ASSERT_TRUE(waitForActive(panel)) << "active: " << describe(x().activeWindow()).toStdString();
    ASSERT_TRUE(input().key(QStringLiteral("Return"))); // the first row: 转为待办事项
    ASSERT_TRUE(waitForGone(panel));
    EXPECT_TRUE(waitForStored(m_id, [](const Note& stored) {
        const std::vector<Block> blocks = stored.displayBlocks();
        return blocks.size() == 1 && blocks.front().kind == BlockKind::Todo
            && blocks.front().text.attributed().string() == QStringLiteral("第一行 line");
    })) << "stored: " << blockTexts(*stored(m_id)).join(u'|').toStdString();
}

// The windows beside a note (its format bar, its block menu, its reminder
// panel) are no windows of their own for a task bar or pager, and none asks
// for attention: a task bar would list them and flash. The note stays on
// every desktop while one is open and after it closed.
TEST_F(KeyboardAndPanels, HelperWindowsStayOutOfTaskBarsAndAskForNothing)
{
    typeAndWaitStored(m_id, QStringLiteral("交房租"));
    // Openbox has no sticky state, only the desktop for all of them: the
    // note keeps what the window manager gave it at first.
    const auto sticky = [&] {
        const std::vector<QString> states = x().states(m_note);
        return std::find(states.begin(), states.end(), QLatin1String("_NET_WM_STATE_STICKY")) != states.end();
    };
    const auto where = [&] {
        QStringList states;
        for (const QString& state : x().states(m_note))
            states << state;
        return describe(m_note).toStdString() + " desktop " + std::to_string(x().desktop(m_note).value_or(0))
            + " states " + states.join(u' ').toStdString();
    };
    ASSERT_TRUE(waitFor([&] { return x().desktop(m_note) == 0xFFFFFFFFu; })) << where();
    const bool stickyAtFirst = sticky();
    const auto onEveryDesktop = [&] { return x().desktop(m_note) == 0xFFFFFFFFu && sticky() == stickyAtFirst; };
    FormatBar bar;
    struct Case {
        const char* name;
        std::function<WindowId()> open;
        std::function<bool()> close;
        bool unmaps; // the bar fades out and stays mapped to come back quickly
    };
    const std::vector<Case> cases = {
        {"format bar", [&]() -> WindowId {
             unfoldFormatBar(bar);
             return bar.window;
         },
         // Away from the bar, which stays while pointed at, the selection
         // given up.
         [&] { return input().moveTo(firstLinePoint(m_note)) && input().key(QStringLiteral("End")); }, false},
        {"block menu", [&] {
             return input().key(QStringLiteral("Menu")) ? waitForWindowNamed(QStringLiteral("内容块")) : 0;
         }, [&] { return input().key(QStringLiteral("Escape")); }, true},
        {"reminder panel", [&]() -> WindowId {
             WindowId panel = 0;
             if (input().key(QStringLiteral("ctrl+shift+t")))
                 openReminderPanel(panel);
             return panel;
         }, [&] { return input().key(QStringLiteral("Escape")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowId helper = c.open();
        ASSERT_NE(helper, 0u);
        restingGeometry(helper);
        const auto has = [&](const char* state) {
            const std::vector<QString> states = x().states(helper);
            return std::find(states.begin(), states.end(), QLatin1String(state)) != states.end();
        };
        EXPECT_TRUE(waitFor([&] { return has("_NET_WM_STATE_SKIP_TASKBAR") && has("_NET_WM_STATE_SKIP_PAGER"); }))
            << describe(helper).toStdString();
        // KWin marks a window it maps without activating it as wanting
        // attention; the helper takes the mark back as soon as it is drawn.
        EXPECT_TRUE(waitFor([&] { return !has("_NET_WM_STATE_DEMANDS_ATTENTION"); })) << describe(helper).toStdString();
        EXPECT_FALSE(waitFor([&] { return has("_NET_WM_STATE_DEMANDS_ATTENTION"); }, 500ms))
            << describe(helper).toStdString();
        EXPECT_TRUE(onEveryDesktop()) << "open, the note left every desktop: " << where();
        ASSERT_TRUE(c.close());
        if (c.unmaps) {
            ASSERT_TRUE(waitForGone(helper));
        }
        ASSERT_TRUE(waitForActive(m_note)) << "active: " << describe(x().activeWindow()).toStdString();
        EXPECT_FALSE(waitFor([&] { return !onEveryDesktop(); }, 500ms))
            << "closed, the note left every desktop: " << where();
    }
}

// Text typed over the whole of a note's text takes the format bar the
// selection showed away again: the bar, mapped for a moment and never
// activated, leaves no call for attention behind.
TEST_F(KeyboardAndPanels, TypingOverASelectionLeavesTheFormatBarAskingForNothing)
{
    typeAndWaitStored(m_id, QStringLiteral("apple"));
    // The archive opened from the note's menu and closed, as a user looks in
    // on the way (without a tray the fifteenth row: 归档事项…).
    ASSERT_NE(openNoteMenu(m_note), 0u);
    ASSERT_TRUE(chooseMenuRow(15));
    const WindowId archive = waitForWindowNamed(QStringLiteral("Quorrin — 归档事项"));
    ASSERT_NE(archive, 0u);
    ASSERT_TRUE(waitForActive(archive));
    ASSERT_TRUE(input().key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitForGone(archive));
    clickIntoText(m_note);
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(input().type(QStringLiteral("cloud")));
    ASSERT_TRUE(waitForStored(m_id, [](const Note& note) {
        return blockTexts(note) == QStringList{QStringLiteral("cloud")};
    }));
    // After a pause in the typing the bar comes back, folded, beside the caret.
    ASSERT_NE(waitForWindowNamed(QStringLiteral("字体格式")), 0u);
    for (WindowId window : app().windows()) {
        if (!x().viewable(window))
            continue;
        const auto asks = [&] {
            const std::vector<QString> states = x().states(window);
            const QLatin1String mark("_NET_WM_STATE_DEMANDS_ATTENTION");
            return std::find(states.begin(), states.end(), mark) != states.end();
        };
        EXPECT_TRUE(waitFor([&] { return !asks(); }, 2s)) << describe(window).toStdString() << " asks for attention";
    }
}

// The colour menu opens right below its button, and the bar stays unfolded
// under it while it is open.
TEST_F(KeyboardAndPanels, TheColourMenuOpensAtItsButtonAndTheBarStaysOpen)
{
    typeAndWaitStored(m_id, QStringLiteral("hello world"));
    FormatBar unfolded;
    ASSERT_NO_FATAL_FAILURE(unfoldFormatBar(unfolded));
    const WindowId bar = unfolded.window;
    const QRect open = unfolded.unfolded;
    // The colour button is the bar's last, 25 px wide, 5 px from its end.
    const QRect button(open.right() - 30, open.top() + 4, 25, 26);
    ASSERT_TRUE(input().click(button.center()));
    std::vector<WindowId> menus;
    ASSERT_TRUE(waitFor([&] { return !(menus = app().popups()).empty(); })) << "no colour menu";
    const QRect menu = restingGeometry(menus.front());
    EXPECT_LE(std::abs(menu.left() - button.left()), 8) << "menu at " << menu.left() << ", button at " << button.left();
    EXPECT_GE(menu.top(), button.bottom());
    EXPECT_LE(menu.top(), open.bottom() + 12) << "menu at " << menu.top() << ", bar ends at " << open.bottom();

    // Longer than the bar's collapse delay: it stays as it was.
    EXPECT_FALSE(waitFor([&] { return geometry(bar) != open; }, 1200ms))
        << "the bar changed to " << describe(bar).toStdString() << " under its open menu";
    ASSERT_TRUE(input().key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitFor([&] { return app().popups().empty(); }));
    ASSERT_TRUE(input().moveTo(open.bottomRight() + QPoint(150, 150)));
    EXPECT_TRUE(waitFor([&] { return geometry(bar).width() < open.width() / 2; }))
        << "the bar stayed unfolded after its menu closed and the pointer left";
}

// Escape and Ctrl+W close the focused settings or search panel, as its
// close button does.
TEST_F(KeyboardAndPanels, EscapeAndCtrlWCloseTheAuxiliaryPanels)
{
    const std::vector<PanelKeys> cases = {
        {QStringLiteral("ctrl+comma"), QStringLiteral("Quorrin — 设置"), QStringLiteral("Escape")},
        {QStringLiteral("ctrl+comma"), QStringLiteral("Quorrin — 设置"), QStringLiteral("ctrl+w")},
        {QStringLiteral("ctrl+shift+f"), QStringLiteral("Quorrin — 搜索全部便笺"), QStringLiteral("Escape")},
        {QStringLiteral("ctrl+shift+f"), QStringLiteral("Quorrin — 搜索全部便笺"), QStringLiteral("ctrl+w")},
    };
    for (const PanelKeys& c : cases) {
        SCOPED_TRACE((c.title + QStringLiteral(" / ") + c.close).toStdString());
        ASSERT_TRUE(waitForActive(m_note)) << "active: " << describe(x().activeWindow()).toStdString();
        ASSERT_TRUE(input().key(c.open));
        const WindowId panel = waitForWindowNamed(c.title);
        ASSERT_NE(panel, 0u);
        ASSERT_TRUE(waitForActive(panel)) << "active: " << describe(x().activeWindow()).toStdString();
        ASSERT_TRUE(input().key(c.close));
        EXPECT_TRUE(waitForGone(panel)) << c.close.toStdString() << " left the panel open";
        if (x().viewable(panel))
            return;
    }
    EXPECT_TRUE(app().noteOf(m_note) == m_id && x().viewable(m_note)); // no note closed on the way
}


// Return and Tab end the title's editing and typing goes on in the text;
// the header's buttons never hold the keyboard, so Space is text.
TEST_F(KeyboardAndPanels, ReturnAndTabInTheTitleGoOnInTheText)
{
    typeAndWaitStored(m_id, QStringLiteral("正文"));
    const QPoint title = geometry(m_note).topLeft() + QPoint(60, 37);
    const auto expectStored = [this](const QString& customTitle, const QString& text) {
        EXPECT_TRUE(waitForStored(m_id, [&](const Note& note) {
            return note.customTitle == customTitle && blockTexts(note) == QStringList{text};
        })) << "stored: " << stored(m_id)->customTitle.value_or(QString()).toStdString() << " / "
            << blockTexts(*stored(m_id)).join(u'|').toStdString();
    };
    ASSERT_TRUE(input().click(title));
    ASSERT_TRUE(input().type(QStringLiteral("标题")));
    ASSERT_TRUE(input().key(QStringLiteral("Return")));
    ASSERT_TRUE(input().type(QStringLiteral("一")));
    expectStored(QStringLiteral("标题"), QStringLiteral("正文一"));

    ASSERT_TRUE(input().click(title));
    ASSERT_TRUE(input().key(QStringLiteral("End")));
    ASSERT_TRUE(input().type(QStringLiteral("二")));
    ASSERT_TRUE(input().key(QStringLiteral("Tab")));
    ASSERT_TRUE(input().type(QStringLiteral(" 三")));
    expectStored(QStringLiteral("标题二"), QStringLiteral("正文一 三"));
    EXPECT_FALSE(storedPreferences().value(QStringLiteral("alwaysOnTop")).toBool()) << "Space switched the layer";
}

// The archive and the recently deleted notes open on the same spot: the
// second stands off the first.
TEST_F(KeyboardAndPanels, TheLibraryPanelsOpenApart)
{
    // Out of the panels' way, which open in the middle of the screen.
    ASSERT_NO_FATAL_FAILURE(dragByHeader(m_note, QPoint(-600, 0)));
    // Without a tray the note's menu carries the status menu's rows: the
    // fifteenth is 归档事项…, the sixteenth 最近删除….
    ASSERT_NE(openNoteMenu(m_note), 0u);
    ASSERT_TRUE(chooseMenuRow(15));
    const WindowId archive = waitForWindowNamed(QStringLiteral("Quorrin — 归档事项"));
    ASSERT_NE(archive, 0u);
    ASSERT_NE(openNoteMenu(m_note), 0u);
    ASSERT_TRUE(chooseMenuRow(16));
    const WindowId trash = waitForWindowNamed(QStringLiteral("Quorrin — 最近删除"));
    ASSERT_NE(trash, 0u);
    const QRect first = restingGeometry(archive);
    const QRect second = restingGeometry(trash);
    EXPECT_GE((second.topLeft() - first.topLeft()).manhattanLength(), 40)
        << describe(archive).toStdString() << " / " << describe(trash).toStdString();
}

// A hit double-clicked opens its note in front of the search panel, and it
// stays there when the second click has landed in the panel.
TEST_F(KeyboardAndPanels, ADoubleClickedSearchHitKeepsItsNoteInFront)
{
    typeAndWaitStored(m_id, QStringLiteral("苹果 apple"));
    struct Case {
        const char* name;
        std::function<bool(const QRect& panel)> open;
    };
    const std::vector<Case> cases = {
        // The list begins under the query field and the count line.
        {"double-click", [&](const QRect& panel) { return input().doubleClick(panel.topLeft() + QPoint(200, 110)); }},
        {"Down and Return", [&](const QRect&) {
             return input().key(QStringLiteral("Down")) && input().key(QStringLiteral("Return"));
         }},
    };
    WindowId search = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened from the note, then clicked back into (its query field at
        // the top) once it stands behind the note.
        if (!search) {
            ASSERT_TRUE(input().key(QStringLiteral("ctrl+shift+f")));
            search = waitForWindowNamed(QStringLiteral("Quorrin — 搜索全部便笺"));
        } else {
            ASSERT_TRUE(input().click(geometry(search).topLeft() + QPoint(200, 20)));
        }
        ASSERT_TRUE(waitForActive(search)) << "active: " << describe(x().activeWindow()).toStdString();
        ASSERT_TRUE(input().key(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(input().type(QStringLiteral("apple")));
        ASSERT_TRUE(c.open(restingGeometry(search)));
        ASSERT_TRUE(waitForActive(m_note)) << "active: " << describe(x().activeWindow()).toStdString();
        EXPECT_TRUE(staysActive(m_note, 1s)) << "then active: " << describe(x().activeWindow()).toStdString();
        EXPECT_TRUE(isAbove(m_note, search)) << "the search panel covers the note it opened";
    }
}

// A reminder panel is above every other window of ours, the search panel
// it was reached from included.
TEST_F(KeyboardAndPanels, TheReminderPanelOpensAboveTheSearchPanel)
{
    typeAndWaitStored(m_id, QStringLiteral("交房租"));
    ASSERT_TRUE(input().key(QStringLiteral("Menu")));
    const WindowId menu = waitForWindowNamed(QStringLiteral("内容块"));
    ASSERT_TRUE(waitForActive(menu));
    ASSERT_TRUE(input().key(QStringLiteral("Return"))); // 转为待办事项
    ASSERT_TRUE(waitForGone(menu));
    ASSERT_TRUE(waitForActive(m_note)) << "active: " << describe(x().activeWindow()).toStdString();
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+shift+f")));
    const WindowId search = waitForWindowNamed(QStringLiteral("Quorrin — 搜索全部便笺"));
    ASSERT_TRUE(waitForActive(search));
    ASSERT_TRUE(input().type(QStringLiteral("房租")));
    ASSERT_TRUE(input().key({QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitForActive(m_note)) << "active: " << describe(x().activeWindow()).toStdString();
    WindowId reminder = 0;
    ASSERT_NO_FATAL_FAILURE(openReminderPanel(reminder));
    EXPECT_TRUE(waitFor([&] { return isAbove(reminder, search); }))
        << "the search panel covers the reminder panel: " << describe(search).toStdString();
    EXPECT_FALSE(waitFor([&] { return !isAbove(reminder, search); }, 1s)) << "the search panel came over it";
}

// A search panel opened while a reminder panel is open stays below it.
TEST_F(KeyboardAndPanels, ASearchPanelOpenedLaterStaysBelowTheReminderPanel)
{
    if (const std::string why = cannotHoldOn({"kwin_x11", "kwin-wayland"},
                                             "KWin sets a note's utility panel aside while another window is active");
        !why.empty())
        GTEST_SKIP() << why;
    typeAndWaitStored(m_id, QStringLiteral("交房租"));
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+shift+t")));
    ASSERT_TRUE(waitForStored(m_id, [](const Note& note) { return note.blocks.front().kind == BlockKind::Todo; }));
    WindowId reminder = 0;
    ASSERT_NO_FATAL_FAILURE(openReminderPanel(reminder));
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+shift+f")));
    const WindowId search = waitForWindowNamed(QStringLiteral("Quorrin — 搜索全部便笺"));
    ASSERT_NE(search, 0u);
    restingGeometry(search);
    EXPECT_TRUE(x().viewable(reminder));
    EXPECT_TRUE(waitFor([&] { return isAbove(reminder, search); }))
        << "the search panel covers the reminder panel: " << describe(search).toStdString();
    EXPECT_FALSE(waitFor([&] { return !isAbove(reminder, search); }, 1s)) << "the search panel came over it";
}

} // namespace
} // namespace quorrin::desktop

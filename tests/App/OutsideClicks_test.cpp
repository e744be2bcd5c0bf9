/*
 * Tests OutsideClicks, which looks at a press's target widget, whether it came from another
 * application and its screen point, and either settles the notes to their desktop level or brings
 * them forward. Settling clears raised, sets noteLevel(false) and dismisses each note's reminder
 * editor. Setup opens two notes, which leaves both raised at the floating level, and gives each
 * fake window a real QWidget so a press target can be matched to its note. handleLocalMouseEvent
 * is checked separately for preparing a drag on a left press.
 */
#include "RegistryFixture.h"

#include "App/OutsideClicks.h"
#include "Platform/WindowLevel.h"
#include "Windows/DesktopWindowPolicy.h"

#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

namespace quorrin {
namespace {

using testing::FakeNoteWindow;

class OutsideClicksTest : public testing::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        clicks = std::make_unique<OutsideClicks>(*registry);
        first = addNote();
        second = addNote();
        // Both shown and floating in front, as after a presentation.
        registry->open(first, std::nullopt, false);
        registry->open(second, std::nullopt, false);
        // Matching these widgets to the notes is how a press with firstWidget as its target counts
        // as a press inside a note.
        window(first)->ownWindow = &firstWidget;
        window(second)->ownWindow = &secondWidget;
    }
    bool floating() const
    {
        // Both notes must be raised, but only the first one's level is compared.
        return window(first)->raised && window(second)->raised
            && window(first)->levelValue == windowLevel::floating;
    }
    void settledBoth() const
    {
        EXPECT_FALSE(window(first)->raised);
        EXPECT_FALSE(window(second)->raised);
        // noteLevel(false) is the level the notes are expected at once settled.
        EXPECT_EQ(window(first)->levelValue, DesktopWindowPolicy::noteLevel(false));
    }

    std::unique_ptr<OutsideClicks> clicks;
    QUuid first;
    QUuid second;
    QWidget firstWidget;
    QWidget secondWidget;
    QWidget otherWidget;
};

TEST_F(OutsideClicksTest, AClickInAnotherApplicationSettlesTheNotesAndClosesReminderEditors)
{
    ASSERT_TRUE(floating());
    // A null target with the other-application flag set is a press outside the program altogether.
    clicks->handleOutsideClick(nullptr, true, QPoint(900, 900));
    settledBoth();
    EXPECT_EQ(window(first)->reminderDismissals, 1);
    EXPECT_EQ(window(second)->reminderDismissals, 1);
}

TEST_F(OutsideClicksTest, AClickOnAShownPanelOfANoteChangesNothing)
{
    // The panel rectangle spans 100 to 130 by 100 to 134, so the press at (110, 120) lands on it
    // and settles nothing.
    window(second)->panel = QRect(100, 100, 30, 34);
    clicks->handleOutsideClick(nullptr, true, QPoint(110, 120));
    EXPECT_TRUE(floating());
    EXPECT_EQ(window(first)->reminderDismissals, 0);
}

TEST_F(OutsideClicksTest, AClickInANoteBringsAllNotesForwardWithThatOneOnTop)
{
    registry->workspace().settleAll();
    // After settling, a press inside a note's own widget floats both notes again and closes no
    // reminder editor.
    clicks->handleOutsideClick(&firstWidget, false, QPoint(10, 10));
    EXPECT_TRUE(floating());
    EXPECT_EQ(window(first)->reminderDismissals, 0);
}

TEST_F(OutsideClicksTest, AClickInAnotherWindowOfTheApplicationSettles)
{
    clicks->handleOutsideClick(&otherWidget, false, QPoint(10, 10));
    settledBoth();
}

TEST_F(OutsideClicksTest, AClickInOneOfOurAlertsKeepsTheReminderEditorsOpen)
{
    QWidget alert;
    // An application-modal widget counts as one of the program's alerts, so a press in it keeps
    // the notes floating.
    alert.setWindowModality(Qt::ApplicationModal);
    clicks->handleOutsideClick(&alert, false, QPoint(10, 10));
    EXPECT_TRUE(floating());
    EXPECT_EQ(window(first)->reminderDismissals, 0);
}

TEST_F(OutsideClicksTest, WhileTheStatusMenuIsOpenAClickInTheMenuIsIgnored)
{
    registry->trackingOwnMenu = true;
    QMenu menu;
    // While the status menu is tracked, a press in the menu and a local press with no target are
    // both ignored.
    clicks->handleOutsideClick(&menu, false, QPoint(10, 10));
    clicks->handleOutsideClick(nullptr, false, QPoint(10, 10));
    EXPECT_TRUE(floating());
    // A click in another application still counts.
    clicks->handleOutsideClick(nullptr, true, QPoint(10, 10));
    settledBoth();
}

// Menus opened from a note (its ⋯ menu, a context menu, a submenu) are the
// application's own even while no application menu is tracked: a press in
// any of them leaves the notes where they are; a press beside them, which
// Qt also hands to the menu, is a press elsewhere.
TEST_F(OutsideClicksTest, APressInAnyOpenMenuOfOursIsNoOutsideClick)
{
    QMenu menu;
    menu.addAction(QStringLiteral("折叠／展开"));
    menu.popup(QPoint(100, 100));
    QMenu submenu;
    submenu.addAction(QStringLiteral("自定义…"));
    submenu.popup(QPoint(400, 100));
    ASSERT_TRUE(menu.isVisible() && submenu.isVisible());
    struct Case {
        const char* name;
        QPoint at;
        bool settles;
    };
    // Frame centres are points inside each menu; the third case is one pixel left of the menu's
    // frame at the same height.
    const QPoint inMenu = menu.frameGeometry().center();
    const QPoint inSubmenu = submenu.frameGeometry().center();
    const Case cases[] = {
        {"in the menu pressed", inMenu, false},
        {"in a submenu", inSubmenu, false},
        {"just beside the menu", QPoint(menu.frameGeometry().left() - 1, inMenu.y()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notes are floated again before each case, since an earlier case may have settled
        // them.
        registry->workspace().presentAll(first, false, false);
        ASSERT_TRUE(floating());
        // The target is always the menu, as Qt hands it presses beside it too; only the point
        // decides whether the notes settle.
        clicks->handleOutsideClick(&menu, false, c.at);
        EXPECT_EQ(!floating(), c.settles);
        EXPECT_EQ(window(first)->reminderDismissals > 0, c.settles);
    }
}

TEST_F(OutsideClicksTest, ALeftPressInANoteWindowPreparesItsDragFirst)
{
    const QPointF at(20, 5);
    QMouseEvent left(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent right(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    registry->workspace().settleAll();
    // Only the left press prepares a drag, and only on the note the widget belongs to.
    clicks->handleLocalMouseEvent(&secondWidget, left);
    clicks->handleLocalMouseEvent(&secondWidget, right);
    EXPECT_EQ(window(second)->dragsPrepared, 1);
    EXPECT_EQ(window(first)->dragsPrepared, 0);
    // A press in a note also brings the notes forward again.
    EXPECT_TRUE(floating());
}

} // namespace
} // namespace quorrin

/*
 * Tests MenuFocus, built over the fixture's registry, as the bracket around an open status menu.
 * menuWillOpen sets trackingOwnMenu, clears any pending focus id or activation and raises the
 * notes. menuDidClose clears tracking, runs any activation asked for meanwhile, focuses a note
 * opened from the menu at once and queues a second focus pass. The fixture replaces the defer hook
 * with a queue that runs only when a test calls runDeferred, so each test can check the state
 * between the immediate pass and the deferred one.
 */
#include "RegistryFixture.h"

#include "App/MenuFocus.h"
#include "Platform/WindowLevel.h"

#include <functional>

namespace quorrin {
namespace {

using testing::FakeNoteWindow;

class MenuFocusTest : public testing::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // Derived-class members are destroyed before the base fixture's, so focus never outlives
        // the registry it is built on.
        focus = std::make_unique<MenuFocus>(*registry);
        // Work is queued here and never posted to an event loop, so the second pass happens only
        // at runDeferred.
        focus->defer = [this](std::function<void()> work) { deferred.push_back(std::move(work)); };
    }
    void runDeferred()
    {
        // std::exchange empties the queue before running it, so work that defers more work adds to
        // a fresh queue and does not grow the vector being iterated.
        for (auto& work : std::exchange(deferred, {}))
            work();
    }

    std::unique_ptr<MenuFocus> focus;
    std::vector<std::function<void()>> deferred;
};

TEST_F(MenuFocusTest, OpeningAndClosingWithoutAChoiceFloatsTheNotesAndChangesNoFocus)
{
    const QUuid first = addNote();
    const QUuid second = addNote();
    registry->open(first, std::nullopt, false);
    registry->open(second, std::nullopt, false);
    registry->workspace().settleAll();
    window(first)->key = false;
    window(second)->key = false;
    // The count is taken after setup so that only activations caused by the menu pair are
    // measured.
    const int before = activations;

    focus->menuWillOpen();
    EXPECT_TRUE(registry->trackingOwnMenu);
    EXPECT_TRUE(window(first)->raised);
    EXPECT_TRUE(window(second)->raised);
    focus->menuDidClose();
    // Running the deferred pass too shows that neither pass activates or keys a note when nothing
    // was chosen from the menu.
    runDeferred();

    EXPECT_FALSE(registry->trackingOwnMenu);
    EXPECT_EQ(activations, before);
    EXPECT_FALSE(window(first)->key);
    EXPECT_FALSE(window(second)->key);
}

TEST_F(MenuFocusTest, ANoteOpenedFromTheMenuIsFocusedAfterTheMenuClosesAndOnceMore)
{
    const QUuid shown = addNote();
    registry->open(shown, std::nullopt, false);
    focus->menuWillOpen();
    registry->newNote();
    const QUuid made = store->active().back().id;
    // A note made while the menu is tracked is recorded as the one to focus once the menu closes.
    ASSERT_EQ(registry->pendingMenuFocusID, made);
    // Key is cleared first so that a true afterwards can only come from menuDidClose.
    window(made)->key = false;
    const int before = activations;

    focus->menuDidClose();
    EXPECT_TRUE(window(made)->key);
    EXPECT_EQ(activations, before + 1);
    EXPECT_EQ(activatedFor, window(made));
    // The pending id is consumed by the first pass, yet the deferred pass below still finds and
    // focuses the same note.
    EXPECT_FALSE(registry->pendingMenuFocusID);

    // The second pass, after the window manager is done with the menu.
    window(made)->key = false;
    activatedFor = nullptr;
    runDeferred();
    EXPECT_TRUE(window(made)->key);
    EXPECT_EQ(activations, before + 2);
    EXPECT_EQ(activatedFor, window(made));
}

TEST_F(MenuFocusTest, TheSecondPassSkipsANoteThatWentAway)
{
    const QUuid note = addNote();
    focus->menuWillOpen();
    registry->open(note, std::nullopt, true);
    focus->menuDidClose();
    // The note's window is gone before the deferred pass runs, which must then ask for no
    // activation.
    registry->removeAll();
    const int before = activations;
    runDeferred();
    EXPECT_EQ(activations, before);
}

TEST_F(MenuFocusTest, ActivationAskedForWhileOpenHappensWhenItCloses)
{
    addNote();
    focus->menuWillOpen();
    registry->showAll();
    // While the menu is tracked, showAll only records that an activation is wanted.
    EXPECT_TRUE(registry->pendingMenuActivation);
    const int before = activations;
    focus->menuDidClose();
    EXPECT_EQ(activations, before + 1);
    EXPECT_FALSE(registry->pendingMenuActivation);
    // A menu that opens again starts with nothing pending.
    registry->pendingMenuActivation = true;
    registry->pendingMenuFocusID = QUuid::createUuid();
    focus->menuWillOpen();
    EXPECT_FALSE(registry->pendingMenuActivation);
    EXPECT_FALSE(registry->pendingMenuFocusID);
}

// Opening a menu brings the note that is in front anyway forward last: the
// shown note a pass leaves on top, never a hidden one.
TEST_F(MenuFocusTest, TheCandidateIsTheCurrentNoteElseTheShownNoteLeftInFront)
{
    // With no notes there is no candidate, and a hidden note alone still gives none.
    EXPECT_EQ(focus->focusCandidate(), std::nullopt);
    const QUuid hidden = addNote(QStringLiteral("hidden"), true);
    EXPECT_EQ(focus->focusCandidate(), std::nullopt);
    const QUuid shown = addNote();
    const QUuid other = addNote();
    // With no key window, the last shown note added is chosen; adding a hidden note after it
    // changes nothing.
    EXPECT_EQ(focus->focusCandidate(), other);
    const QUuid hiddenLast = addNote(QStringLiteral("hidden last"), true);
    EXPECT_EQ(focus->focusCandidate(), other);
    registry->open(shown, std::nullopt, false);
    // A key window makes its note the current one, which takes precedence over the note left in
    // front.
    window(shown)->key = true;
    EXPECT_EQ(focus->focusCandidate(), shown);
    EXPECT_NE(focus->focusCandidate(), hidden);
    EXPECT_NE(focus->focusCandidate(), hiddenLast);
}

} // namespace
} // namespace quorrin

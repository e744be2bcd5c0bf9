/*
 * Opens a NoteWindowController whose body and title format panels are ShownFormatPanel recorders,
 * then drives input method events into the title field and the find field. The expectation is that
 * no format bar shows while either field holds an uncommitted composition, and that the title's
 * bar comes back once a commit ends it.
 */
#include "Windows/NoteWindowController.h"

#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Editor/FindReplaceBar.h"
#include "Persistence/StoreFixtures.h"
#include "Support/ShownFormatPanel.h"
#include "Windows/StickyPanel.h"
#include "Windows/TitleTextField.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

// A non-empty preedit leaves a composition in progress; an empty preedit with a commit string ends
// it and inserts the commit.
void compose(QWidget& field, const QString& preedit, const QString& commit = {})
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(&field, &event);
}

} // namespace

// While an input method composes in the title or the find field, neither
// format bar is on the screen: formatting cannot apply to a composition.
TEST(NoteWindowComposition, NoFormatBarShowsWhileAFieldOfTheWindowComposes)
{
    StoreDirectory directory;
    const std::unique_ptr<NoteStore> store = directory.open(false);
    const Note note = store->create();
    ShownFormatPanel* body = nullptr;
    ShownFormatPanel* title = nullptr;
    // The controller takes ownership of each panel through the returned unique_ptr, while body or
    // title keeps a raw pointer for inspection; both stay null until the controller asks for that
    // panel, which anyShown allows for.
    const auto madeInto = [](ShownFormatPanel*& made) {
        auto panel = std::make_unique<ShownFormatPanel>();
        made = panel.get();
        return std::unique_ptr<FormatPanel>(std::move(panel));
    };
    NoteWindowController::Services services;
    services.screens = std::make_shared<FixedScreenProvider>(QList<QRectF>{QRectF(0, 0, 4000, 3000)});
    services.prefersReducedMotion = [] { return true; };
    services.parts.makeFormatPanel = [&](BlockEditor&) { return madeInto(body); };
    services.parts.makeTitleFormatPanel = [&](TextFormatTarget&) { return madeInto(title); };
    NoteWindowController controller(*store, note, std::move(services));
    controller.panel()->show();
    controller.panel()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.panel()));
    const auto anyShown = [&] { return (body && body->shown) || (title && title->shown); };

    // The title: its bar shows while it is edited, and not while composing.
    TitleTextField& titleField = *controller.titleField();
    titleField.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return title && title->shown; }, 5000)) << "no bar for the title";
    compose(titleField, QStringLiteral("ni"));
    EXPECT_FALSE(anyShown()) << "the title composes";
    compose(titleField, QStringLiteral("ni hao"));
    // Waiting past formatbar::caretDelayMs gives a bar held back by that delay time to appear, so
    // its absence is meaningful.
    QTest::qWait(formatbar::caretDelayMs + 100);
    EXPECT_FALSE(anyShown()) << "the title composes on";
    compose(titleField, {}, QStringLiteral("你好"));
    EXPECT_TRUE(title->shown) << "back once the composition ended";

    // The find field, the caret in the text before.
    controller.editor()->textView()->setFocus();
    controller.editor()->showFindBar();
    QLineEdit& find = *controller.editor()->builtFindBar()->findField();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find.hasFocus(); }, 5000));
    compose(find, QStringLiteral("hao"));
    QTest::qWait(formatbar::caretDelayMs + 100);
    EXPECT_FALSE(anyShown()) << "the find field composes";
}

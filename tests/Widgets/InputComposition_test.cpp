/*
 * Checks InputComposition against FakeInputMethod on a QTextEdit and on a QLineEdit, each starting
 * with the text "ab". Composing builds the field, then the composition over its widget, then the
 * fake, which hooks the composition's resetInputMethod. The cases cover committing the preedit a
 * field shows, handling a cancel only once the event loop runs, and committing in a field that
 * never had the keyboard. Tests that need the keyboard assert focus first and stop when the window
 * cannot be activated.
 */
#include "Widgets/InputComposition.h"

#include "Support/FakeInputMethod.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

using namespace quorrin;
using quorrin::testing::FakeInputMethod;
using Kind = FakeInputMethod::Kind;

namespace {

// A text field of either kind in an active window, with the keyboard.
struct Field {
    // Owns the widget; text reads its current content through the pointer captured when the field
    // was made.
    std::unique_ptr<QWidget> widget;
    std::function<QString()> text;
};

Field textEdit()
{
    auto* edit = new QTextEdit;
    edit->setPlainText(QStringLiteral("ab"));
    // Puts the cursor after "ab", so committed text appends, for example giving "abni hao".
    edit->moveCursor(QTextCursor::End);
    return {std::unique_ptr<QWidget>(edit), [edit] { return edit->toPlainText(); }};
}

Field lineEdit()
{
    auto* edit = new QLineEdit(QStringLiteral("ab"));
    return {std::unique_ptr<QWidget>(edit), [edit] { return edit->text(); }};
}

// Each test runs once per field kind, and the name goes into SCOPED_TRACE.
const std::pair<const char*, Field (*)()> fieldKinds[] = {{"text edit", textEdit}, {"line edit", lineEdit}};

// Returns false when the window is not activated within qWaitForWindowActive's wait, or when the
// widget does not end up as the application's focus object.
bool focus(QWidget& widget)
{
    widget.show();
    widget.activateWindow();
    if (!QTest::qWaitForWindowActive(&widget))
        return false;
    widget.setFocus();
    return QGuiApplication::focusObject() == &widget;
}

// A field of one kind, its composition followed, an input method of one kind in it.
struct Composing {
    // Member order matters: field is initialized first, so the composition and the fake can both
    // take its widget.
    Composing(Field (*make)(), Kind kind)
        : field(make())
        , composition(new InputComposition(*field.widget))
        , input(*field.widget, *composition, kind)
    {
    }
    Field field;
    InputComposition* composition;
    FakeInputMethod input;
};

} // namespace

TEST(InputComposition, TheAppsCommitStoresWhatTheFieldShowedOnceAndLeavesTheInputMethodEmpty)
{
    struct Case {
        const char* name;
        Kind kind;
        bool cancelled;
        QString expected;
    };
    const Case cases[] = {
        {"composing, committed on reset", Kind::CommitsOnReset, false, QStringLiteral("abni hao")},
        {"composing, dropped on reset", Kind::KeepsCancelled, false, QStringLiteral("abni hao")},
        {"cancelled, forgotten", Kind::CommitsOnReset, true, QStringLiteral("ab")},
        {"cancelled, kept", Kind::KeepsCancelled, true, QStringLiteral("ab")},
    };
    for (const auto& [fieldName, make] : fieldKinds) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(fieldName) + ", " + test.name);
            Composing composing(make, test.kind);
            auto& [field, composition, input] = composing;
            ASSERT_TRUE(focus(*field.widget));
            input.compose(QStringLiteral("ni hao"));
            EXPECT_EQ(composition->preedit(), QStringLiteral("ni hao"));
            if (test.cancelled)
                input.cancel();

            // commit reports true only when the field showed a preedit to store; after a cancel it
            // showed nothing, so it reports false and the text stays "ab".
            EXPECT_EQ(composition->commit(), !test.cancelled);
            // The text must show the preedit exactly once, so whatever the fake still holds must
            // already be gone and must not be handed over a second time.
            input.focusLeaves();
            EXPECT_EQ(field.text(), test.expected);
            EXPECT_TRUE(composition->preedit().isEmpty());
            EXPECT_TRUE(input.held().isEmpty());
        }
    }
}

TEST(InputComposition, ACancelledCompositionLeavesTheInputMethodNothingOnceTheCancelIsHandled)
{
    for (const auto& [fieldName, make] : fieldKinds) {
        SCOPED_TRACE(fieldName);
        Composing composing(make, Kind::KeepsCancelled);
        auto& [field, composition, input] = composing;
        ASSERT_TRUE(focus(*field.widget));
        input.compose(QStringLiteral("号"));
        input.cancel();
        // The reset has to wait until the cancel event has been handled, so it is 0 right after
        // sending.
        EXPECT_EQ(input.resets(), 0) << "not while the input method sends the cancel";
        // Running the loop lets the deferred reset happen, which clears what KeepsCancelled held,
        // so focus leaving adds nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(input.resets(), 1);
        input.focusLeaves();
        EXPECT_EQ(field.text(), QStringLiteral("ab"));

        // A composition begun again before then is the user's.
        input.compose(QStringLiteral("年"));
        // Cancel, then compose again before the loop runs: the queued reset must not fire, so
        // resets stays 1 and "你" stays held.
        input.cancel();
        input.compose(QStringLiteral("你"));
        QCoreApplication::processEvents();
        EXPECT_EQ(input.resets(), 1);
        EXPECT_EQ(input.held(), QStringLiteral("你"));
        // choose sends a commit string; since it is no cancel, no reset follows, and the text
        // becomes "ab你".
        input.choose(QStringLiteral("你"));
        QCoreApplication::processEvents();
        EXPECT_EQ(input.resets(), 1) << "a commit is no cancel";
        EXPECT_EQ(field.text(), QStringLiteral("ab你"));
    }
}

TEST(InputComposition, AFieldWithoutTheKeyboardCommitsWhatItShowsAndLeavesTheInputMethodAlone)
{
    for (const auto& [fieldName, make] : fieldKinds) {
        SCOPED_TRACE(fieldName);
        Composing composing(make, Kind::CommitsOnReset);
        auto& [field, composition, input] = composing;
        // The widget is never shown or focused, so this composition is not the one the keyboard is
        // in.
        input.compose(QStringLiteral("中"));
        EXPECT_TRUE(composition->commit());
        EXPECT_EQ(input.resets(), 0) << "its composition is another field's";
        EXPECT_EQ(field.text(), QStringLiteral("ab中"));
        // A second commit finds nothing left: it reports false and leaves "ab中" unchanged.
        EXPECT_FALSE(composition->commit());
        EXPECT_EQ(field.text(), QStringLiteral("ab中"));
    }
}

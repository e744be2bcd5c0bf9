#include "Windows/TitleTextField.h"
#include "Windows/NoteHeader.h"
#include "Windows/TitleTypingHistory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>

namespace quorrin {
namespace {

// A name the window shows is no typing: undo in the field never takes it
// back, and typing after it is one step.
TEST(TitleTextField, UndoNeverGoesBackPastTheShownName)
{
    const std::pair<const char*, std::function<void(TitleTextField&)>> setters[] = {
        {"rich", [](TitleTextField& field) { field.setAttributedValue(AttributedString(QStringLiteral("Plan"))); }},
        {"plain",
         [](TitleTextField& field) { field.setPlainValue(QStringLiteral("Plan"), field.font(), Qt::black); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        TitleTextField field;
        set(field);
        EXPECT_FALSE(field.typingHistory().canUndo());
        field.moveCursor(QTextCursor::End);
        QTest::keyClicks(&field, QStringLiteral("s!"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        ASSERT_EQ(field.toPlainText(), QStringLiteral("Plans"));
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier); // the deletion
        EXPECT_EQ(field.toPlainText(), QStringLiteral("Plans!"));
        field.undoTyping(); // the typing, as one step
        EXPECT_EQ(field.toPlainText(), QStringLiteral("Plan"));
        field.undoTyping();
        EXPECT_EQ(field.toPlainText(), QStringLiteral("Plan"));
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(field.toPlainText(), QStringLiteral("Plans!"));
        EXPECT_EQ(field.textCursor().position(), 6);
    }
}


// Typing after an undo or a redo is a step of its own: undoing it takes back
// only what was typed since.
TEST(TitleTextField, TypingAfterAnUndoOrARedoUndoesAlone)
{
    const QKeySequence undo(Qt::ControlModifier | Qt::Key_Z);
    const QKeySequence redo(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z);
    const QKeySequence backspace(Qt::Key_Backspace);
    const struct {
        const char* name;
        std::vector<QKeySequence> keys; // after typing "s"
        const char* shown;
    } cases[] = {
        {"undo", {undo}, "Plan"},
        {"redo", {backspace, undo, undo, redo}, "Plans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TitleTextField field;
        field.setAttributedValue(AttributedString(QStringLiteral("Plan")));
        field.moveCursor(QTextCursor::End);
        QTest::keyClicks(&field, QStringLiteral("s"));
        for (const QKeySequence& key : c.keys)
            QTest::keySequence(&field, key);
        ASSERT_EQ(field.toPlainText(), QString::fromUtf8(c.shown));
        field.moveCursor(QTextCursor::Start); // away from the "s", so no typing run goes on
        QTest::keyClicks(&field, QStringLiteral("!"));
        QTest::keySequence(&field, undo);
        EXPECT_EQ(field.toPlainText(), QString::fromUtf8(c.shown));
    }
}

// Return, Enter, Tab and Shift+Tab end the edit and hand the keyboard on,
// putting nothing into the name.
TEST(TitleTextField, KeysThatEndTheEditHandTheKeyboardOn)
{
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::NoModifier},
                                         std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Tab, Qt::ShiftModifier}}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        TitleTextField field;
        field.setPlainValue(QStringLiteral("Plan"), field.font(), Qt::black);
        int leaving = 0;
        QObject::connect(&field, &TitleTextField::leaving, [&] { ++leaving; });
        QTest::keyClick(&field, key, modifiers);
        EXPECT_EQ(leaving, 1);
        EXPECT_EQ(field.toPlainText(), QStringLiteral("Plan"));
    }
}

} // namespace
// Text dropped on the name while it is not being edited is the header's
// drop (a new note; the name stays as it was); while it is being edited, the
// text goes into the name. The drop comes as the window system hands it to
// the window, under the pointer.
TEST(TitleTextField, TakesADropOnlyWhileEditingAndLeavesItToTheHeaderOtherwise)
{
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "not editing");
        QWidget root;
        root.resize(300, 60);
        auto* header = new NoteHeader(&root);
        header->setGeometry(0, 0, 300, 30);
        auto* field = new TitleTextField(header);
        field->setGeometry(10, 3, 240, 24);
        field->setPlainValue(QStringLiteral("Plan"), field->font(), Qt::black);
        QString madeNote;
        header->onTextDrop = [&](const QString& text) { madeNote = text; };
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        // The shown window may have given the field the keyboard already.
        field->clearFocus();
        if (editing) {
            QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(field, &focusIn);
        }
        ASSERT_EQ(field->isEditing(), editing);
        QMimeData data;
        data.setText(QStringLiteral("milk"));
        const QPointF at = field->mapTo(&root, QPoint(200, 12));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(root.windowHandle(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(root.windowHandle(), &drop);
        EXPECT_EQ(madeNote, editing ? QString() : QStringLiteral("milk"));
        EXPECT_EQ(field->toPlainText(), editing ? QStringLiteral("Planmilk") : QStringLiteral("Plan"));
    }
}

} // namespace quorrin

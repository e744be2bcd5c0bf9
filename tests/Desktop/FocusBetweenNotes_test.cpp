#include "Desktop/DesktopTest.h"

#include <map>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

class FocusBetweenNotes : public DesktopTest {};

// The note clicked gets the keyboard, and only it: the X server's input
// focus, not only the window manager's word, and the typed text with it.
TEST_F(FocusBetweenNotes, TheNoteClickedTakesTheKeysAndKeepsThem)
{
    if (const std::string why = clickActivationUnseen(); !why.empty())
        GTEST_SKIP() << why;
    std::vector<WindowId> notes;
    ASSERT_NO_FATAL_FAILURE(makeNotes({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, notes));
    // Apart, so that each click lands on the note it is meant for.
    ASSERT_NO_FATAL_FAILURE(dragByHeader(notes[1], QPoint(-500, 300)));
    ASSERT_NO_FATAL_FAILURE(dragByHeader(notes[2], QPoint(500, -300)));

    std::map<WindowId, QString> typed;
    for (const WindowId note : notes)
        typed[note] = blockTexts(*stored(app().noteOf(note))).join(u'\n');
    for (const size_t index : {0, 2, 1, 0}) {
        const WindowId note = notes[index];
        clickIntoText(note);
        EXPECT_TRUE(waitFor([&] { return x().inputFocus() == note; }))
            << "the keyboard went to " << describe(x().inputFocus()).toStdString() << " instead of "
            << describe(note).toStdString();
        EXPECT_TRUE(staysActive(note, 500ms)) << "then " << describe(x().activeWindow()).toStdString();
        const QString key = QString(QChar(u'x' + int(index)));
        ASSERT_TRUE(input().type(key + key));
        // The keys go to the end of the line clicked, and nowhere else.
        typed[note] = typed[note] + key + key;
        for (const WindowId each : notes) {
            const QUuid id = app().noteOf(each);
            EXPECT_TRUE(waitForStored(id, [&](const Note& stored) {
                return blockTexts(stored).join(u'\n') == typed[each];
            })) << "note " << describe(each).toStdString() << " holds "
                << blockTexts(*stored(id)).join(u'|').toStdString() << ", not " << typed[each].toStdString();
        }
    }
}

// A panel opened from one note, then left for another note and clicked
// into again: closing it gives the keyboard to the note last typed in, not
// to the one it was opened from.
TEST_F(FocusBetweenNotes, AClosedPanelGivesTheKeyboardToTheNoteLastTypedIn)
{
    if (const std::string why = clickActivationUnseen(); !why.empty())
        GTEST_SKIP() << why;
    std::vector<WindowId> notes;
    ASSERT_NO_FATAL_FAILURE(makeNotes({QStringLiteral("a"), QStringLiteral("b")}, notes));
    // Clear of the panels, which open in the middle of the screen.
    ASSERT_NO_FATAL_FAILURE(dragByHeader(notes[0], QPoint(500, -300)));
    ASSERT_NO_FATAL_FAILURE(dragByHeader(notes[1], QPoint(-500, 300)));
    const std::vector<PanelKeys> cases = {
        {QStringLiteral("ctrl+comma"), QStringLiteral("Quorrin — 设置"), QStringLiteral("Escape")},
        {QStringLiteral("ctrl+shift+f"), QStringLiteral("Quorrin — 搜索全部便笺"), QStringLiteral("ctrl+w")},
    };
    QString typed = QStringLiteral("b");
    for (const PanelKeys& c : cases) {
        SCOPED_TRACE((c.title + QStringLiteral(" / ") + c.close).toStdString());
        clickIntoText(notes[0]);
        ASSERT_TRUE(input().key(c.open));
        const WindowId panel = waitForWindowNamed(c.title);
        ASSERT_NE(panel, 0u);
        ASSERT_TRUE(waitForActive(panel)) << "active: " << describe(x().activeWindow()).toStdString();
        clickIntoText(notes[1]);
        // A moment later, as a person clicks on: mutter drops a click that
        // follows the one before it too closely.
        ASSERT_TRUE(staysActive(notes[1], 500ms)) << "then " << describe(x().activeWindow()).toStdString();
        // The strip along the panel's top, above what it lists.
        ASSERT_TRUE(input().click(geometry(panel).topLeft() + QPoint(geometry(panel).width() / 2, 6)));
        ASSERT_TRUE(waitForActive(panel)) << "active: " << describe(x().activeWindow()).toStdString();
        ASSERT_TRUE(input().key(c.close));
        ASSERT_TRUE(waitForGone(panel));
        EXPECT_TRUE(waitForActive(notes[1])) << "active: " << describe(x().activeWindow()).toStdString();
        EXPECT_TRUE(staysActive(notes[1], 500ms)) << "then " << describe(x().activeWindow()).toStdString();
        ASSERT_TRUE(input().type(QStringLiteral("x")));
        typed += QStringLiteral("x");
        EXPECT_TRUE(waitForStored(app().noteOf(notes[1]), [&](const Note& n) {
            return blockTexts(n).join(u'\n') == typed;
        })) << "note b holds " << blockTexts(*stored(app().noteOf(notes[1]))).join(u'|').toStdString();
    }
}

} // namespace
} // namespace quorrin::desktop

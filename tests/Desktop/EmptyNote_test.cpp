#include "Desktop/DesktopTest.h"

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

// A note holding nothing yet, with the caret in it.
using EmptyNote = FirstNoteTest;

// Ctrl+End goes to the end of the note's only, empty line: typing there is
// the note's only text.
TEST_F(EmptyNote, CtrlEndStaysOnItsOnlyLine)
{
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(input().type(QStringLiteral("ember")));
    EXPECT_TRUE(waitForStored(m_id, [](const Note& note) { return blockTexts(note) == QStringList{QStringLiteral("ember")}; }))
        << "stored: " << (stored(m_id) ? blockTexts(*stored(m_id)).join(u'|').toStdString() : "nothing");
}

} // namespace
} // namespace quorrin::desktop

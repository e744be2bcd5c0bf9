#include "Desktop/DesktopTest.h"
#include "Desktop/StallProbe.h"

#include "Support/DatabaseHeldElsewhere.h"

#include <optional>
#include <thread>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Another program holds the notes database for a while (a backup or a
// synchronisation tool) as the user goes on working in a note.
class HeldDatabase : public DesktopTest {
protected:
    // One key at a person's pace.
    void typeSlowly(const QString& text)
    {
        for (const QChar character : text) {
            ASSERT_TRUE(input().type(QString(character)));
            std::this_thread::sleep_for(400ms);
        }
    }
};

TEST_F(HeldDatabase, TypingAndABlockCommandNeverStallAndAreStoredSoonAfterTheRelease)
{
    const WindowId note = firstNoteWindow();
    const QUuid id = app().noteOf(note);
    clickIntoText(note);
    typeAndWaitStored(id, QStringLiteral("before"));

    const std::unique_ptr<StallProbe> probe = StallProbe::start(
        session().display(), session().environment().value(QStringLiteral("XAUTHORITY")), note);
    ASSERT_TRUE(probe) << "cannot reach the display";
    std::optional<testing::DatabaseHeldElsewhere> holder(std::in_place,
                                                         app().dataDirectory() + QStringLiteral("/Notes.sqlite"));
    const SteadyClock::time_point heldSince = SteadyClock::now();

    QString typed = QStringLiteral("before");
    const QString first = QStringLiteral(" qW");
    ASSERT_NO_FATAL_FAILURE(typeSlowly(first));
    typed += first;
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+shift+t"))); // the line becomes a todo
    std::this_thread::sleep_for(400ms);
    // Typing on for the rest of the twelve seconds.
    const QString more = QStringLiteral(" and on while it is held");
    for (const QChar character : more) {
        if (SteadyClock::now() - heldSince > 11s)
            break;
        ASSERT_NO_FATAL_FAILURE(typeSlowly(QString(character)));
        typed += character;
    }
    std::this_thread::sleep_until(heldSince + 12s);
    const std::chrono::milliseconds longestStall = probe->stop();
    EXPECT_EQ(x().activeWindow(), note) << "active: " << describe(x().activeWindow()).toStdString();

    holder.reset();
    const auto storedAsTyped = [&](const Note& stored) {
        const std::vector<Block> blocks = stored.displayBlocks();
        return blocks.size() == 1 && blocks.front().kind == BlockKind::Todo && blockTexts(stored) == QStringList{typed};
    };
    EXPECT_TRUE(waitForStored(id, storedAsTyped, 2s))
        << "two seconds after the release, stored: "
        << (stored(id) ? blockTexts(*stored(id)).join(u'|').toStdString() : std::string("no row"));
    EXPECT_LT(longestStall, 100ms) << "the application stalled while the database was held";
}

} // namespace
} // namespace quorrin::desktop

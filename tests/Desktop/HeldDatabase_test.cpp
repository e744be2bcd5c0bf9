#include "Desktop/DesktopTest.h"
#include "Desktop/StallProbe.h"

#include "Domain/BackupManifest.h"
#include "Domain/Json.h"
#include "Support/DatabaseHeldElsewhere.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <thread>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// The notes a backup package holds.
std::vector<Note> readManifestNotes(const QString& package)
{
    QFile manifest(package + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    return json::decode<BackupManifest>(manifest.readAll()).notes;
}

// Another program holds the notes database for a while (a backup or a
// synchronisation tool) as the user goes on working in a note.
class HeldDatabase : public DesktopTest {
protected:
    // Measures how long the application keeps the window's events waiting.
    std::unique_ptr<StallProbe> probeStalls(WindowId window)
    {
        return StallProbe::start(session().display(), session().environment().value(QStringLiteral("XAUTHORITY")),
                                 window);
    }

    // Another program takes the database until the holder goes.
    std::optional<testing::DatabaseHeldElsewhere> holdDatabase()
    {
        return std::optional<testing::DatabaseHeldElsewhere>(std::in_place,
                                                             app().dataDirectory() + QStringLiteral("/Notes.sqlite"));
    }

    // One key at a person's pace.
    void typeSlowly(const QString& text)
    {
        for (const QChar character : text) {
            ASSERT_TRUE(input().type(QString(character)));
            std::this_thread::sleep_for(400ms);
        }
    }

    // Without a tray the note's "⋯" menu carries the status menu: its
    // nineteenth row is the "文件" submenu, whose rows are given here (5:
    // 完整备份…, 6: 从备份恢复…).
    bool chooseFileCommand(WindowId note, int row)
    {
        if (!openNoteMenu(note))
            return false;
        QStringList keys(19, QStringLiteral("Down"));
        keys << QStringLiteral("Right");
        for (int step = 1; step < row; ++step)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        return input().key(keys);
    }

    // Answers the file dialog that has the keyboard with this path.
    bool answerFileDialog(WindowId dialog, const QString& path)
    {
        return dialog && input().key(QStringLiteral("ctrl+a")) && input().type(path)
            && input().key(QStringLiteral("Return")) && waitForGone(dialog);
    }
};

TEST_F(HeldDatabase, TypingAndABlockCommandNeverStallAndAreStoredSoonAfterTheRelease)
{
    const WindowId note = firstNoteWindow();
    const QUuid id = app().noteOf(note);
    clickIntoText(note);
    typeAndWaitStored(id, QStringLiteral("before"));

    const std::unique_ptr<StallProbe> probe = probeStalls(note);
    ASSERT_TRUE(probe) << "cannot reach the display";
    std::optional<testing::DatabaseHeldElsewhere> holder = holdDatabase();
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

// A quit asked for while saves fail for the held database is put off at
// once, without waiting for the database, and goes ahead once the typing is
// stored after the release.
TEST_F(HeldDatabase, AQuitWhileSavesFailIsPutOffWithoutAStallAndGoesAheadAfterTheRelease)
{
    const WindowId note = firstNoteWindow();
    const QUuid id = app().noteOf(note);
    clickIntoText(note);
    typeAndWaitStored(id, QStringLiteral("before"));

    const std::unique_ptr<StallProbe> probe = probeStalls(note);
    ASSERT_TRUE(probe) << "cannot reach the display";
    std::optional<testing::DatabaseHeldElsewhere> holder = holdDatabase();
    const SteadyClock::time_point heldSince = SteadyClock::now();
    ASSERT_NO_FATAL_FAILURE(typeSlowly(QStringLiteral(" then quit")));
    const WindowId notice = waitForWindowNamed(QStringLiteral("便笺未能保存"));
    ASSERT_NE(notice, 0u);
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+q")));
    std::this_thread::sleep_until(heldSince + 12s);
    const std::chrono::milliseconds longestStall = probe->stop();
    EXPECT_FALSE(app().waitForExit(0ms)) << "quit with the typing unsaved";

    holder.reset();
    // What was typed lands within 2 s of the release; the quit follows it,
    // after the orderly end of a quit.
    EXPECT_TRUE(waitForStored(
        id, [](const Note& note) { return blockTexts(note) == QStringList{QStringLiteral("before then quit")}; }, 2s));
    EXPECT_TRUE(app().waitForExit(2s)) << "the quit did not go ahead after the typing was stored";
    EXPECT_EQ(stored(id) ? blockTexts(*stored(id)) : QStringList(), QStringList{QStringLiteral("before then quit")});
    EXPECT_LT(longestStall, 100ms) << "the application stalled while the database was held";
}

// A backup made and then restored while the database is held: the window
// never stalls, the package holds what was shown, the restored note is shown
// at once, and the store holds it soon after the release.
TEST_F(HeldDatabase, ABackupAndARestoreNeverStallAndTheRestoreIsStoredSoonAfterTheRelease)
{
    const WindowId note = firstNoteWindow();
    const QUuid id = app().noteOf(note);
    clickIntoText(note);
    typeAndWaitStored(id, QStringLiteral("saved"));
    const QString package = session().directory() + QStringLiteral("/held.quorrinbackup");

    std::unique_ptr<StallProbe> probe = probeStalls(note);
    ASSERT_TRUE(probe) << "cannot reach the display";
    std::optional<testing::DatabaseHeldElsewhere> holder = holdDatabase();
    const SteadyClock::time_point heldSince = SteadyClock::now();
    const QString backedUp = QStringLiteral("saved, then backed up");
    ASSERT_NO_FATAL_FAILURE(typeSlowly(backedUp.mid(5)));

    std::vector<WindowId> known = app().windows();
    ASSERT_TRUE(chooseFileCommand(note, 5));
    ASSERT_TRUE(answerFileDialog(waitForNewActiveWindow(known), package))
        << "active: " << describe(x().activeWindow()).toStdString();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(package + QStringLiteral("/manifest.json")); }, 2s));
    EXPECT_EQ(blockTexts(readManifestNotes(package).at(0)), QStringList{backedUp});
    // Where no file manager shows the package, an alert says where it went.
    if (const WindowId told = waitForNewActiveWindow(known); told != 0) {
        ASSERT_TRUE(input().key(QStringLiteral("Return")));
        ASSERT_TRUE(waitForGone(told));
    }
    // The save before the backup fails in the background, told in the
    // notice: a window of ours that outlives the note's, which the restore
    // replaces; the probe goes on with it.
    const WindowId notice = waitForWindowNamed(QStringLiteral("便笺未能保存"));
    ASSERT_NE(notice, 0u);
    std::chrono::milliseconds longestStall = probe->stop();
    probe = probeStalls(notice);
    ASSERT_TRUE(probe);

    ASSERT_TRUE(waitForActive(note));
    ASSERT_NO_FATAL_FAILURE(typeSlowly(QStringLiteral(" and on")));
    known = app().windows();
    ASSERT_TRUE(chooseFileCommand(note, 6));
    ASSERT_TRUE(answerFileDialog(waitForNewActiveWindow(known), package))
        << "active: " << describe(x().activeWindow()).toStdString();
    const WindowId question = waitForNewActiveWindow(known);
    ASSERT_NE(question, 0u);
    ASSERT_TRUE(input().key(QStringLiteral("Return"))); // 恢复
    const WindowId restored = waitForNewNoteWindow({note});
    ASSERT_NE(restored, 0u);
    EXPECT_EQ(app().noteOf(restored), id);

    std::this_thread::sleep_until(heldSince + 12s);
    longestStall = std::max(longestStall, probe->stop());
    holder.reset();
    EXPECT_TRUE(waitForStored(id, [&](const Note& stored) { return blockTexts(stored) == QStringList{backedUp}; }, 2s))
        << "two seconds after the release, stored: "
        << (stored(id) ? blockTexts(*stored(id)).join(u'|').toStdString() : std::string("no row"));
    EXPECT_LT(longestStall, 100ms) << "the application stalled while the database was held";
}

} // namespace
} // namespace quorrin::desktop

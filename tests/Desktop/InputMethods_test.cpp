#include "Desktop/DesktopTest.h"

#include "Domain/BackupManifest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <thread>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

// The input methods our users compose Chinese with, each run by the case on
// its private desktop with its pinyin engine active.
enum class Daemon { IBus, Fcitx };

// What the application is asked to do while a composition is open.
enum class Trigger { Close, LayerButton, Delete, DeleteCancelled, Quit, Terminate, SwitchNote, Reminder, Backup, Restore };

struct Composition {
    Daemon daemon;
    Trigger trigger;
    bool cancelled; // the user took the composition back (Escape) first
};

std::string nameOf(const ::testing::TestParamInfo<Composition>& info)
{
    static const char* const daemons[] = {"IBus", "Fcitx"};
    static const char* const triggers[] = {"Close",      "LayerButton", "Delete",   "DeleteCancelled", "Quit",
                                           "Terminate",  "SwitchNote",  "Reminder", "Backup",          "Restore"};
    return std::string(daemons[int(info.param.daemon)]) + triggers[int(info.param.trigger)]
        + (info.param.cancelled ? "AfterCancel" : "");
}

// A note typed in through an input method with its pinyin engine, run on the
// case's private desktop; the caret is in the note's text.
class PinyinDesktop : public DesktopTest {
protected:
    virtual Daemon daemon() const = 0;

    void prepare(QuorrinApp& app) override
    {
        const bool ibus = daemon() == Daemon::IBus;
        const QString daemon = ibus ? QStringLiteral("ibus-daemon") : QStringLiteral("fcitx5");
        if (QStandardPaths::findExecutable(daemon).isEmpty()) {
            m_missing = daemon.toStdString() + " is not installed";
            return;
        }
        m_started = ibus ? startIBus() : startFcitx();
        app.setEnvironment(QStringLiteral("QT_IM_MODULE"), ibus ? QStringLiteral("ibus") : QStringLiteral("fcitx"));
    }

    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!m_missing.empty())
            GTEST_SKIP() << m_missing;
        ASSERT_TRUE(m_started) << "the input method did not start";
        m_note = firstNoteWindow();
        m_id = app().noteOf(m_note);
        clickIntoText(m_note);
        // Digits pass through a pinyin engine as they are.
        ASSERT_TRUE(atPace({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        ASSERT_TRUE(waitForStored(m_id, [](const Note& note) { return blockTexts(note) == QStringList{"123"}; }))
            << "the input method does not reach the note";
    }

    // Keys a person presses, a moment apart: an input method answers each in turn.
    bool atPace(const QStringList& keys)
    {
        for (const QString& key : keys) {
            if (!input().key(key))
                return false;
            std::this_thread::sleep_for(400ms);
        }
        return true;
    }
    bool compose(const QString& pinyin)
    {
        QStringList keys;
        for (const QChar letter : pinyin)
            keys << QString(letter);
        return atPace(keys);
    }
    std::optional<QString> storedText()
    {
        const std::optional<Note> note = stored(m_id);
        return note ? std::optional(blockTexts(*note).join(u'|')) : std::nullopt;
    }

    // The tray's menu, the submenu in its row `submenu` (1 the first) and
    // the row of that submenu, chosen from the keyboard.
    static constexpr int fileSubmenu = 9; // after seven commands and the application's submenu
    static constexpr int blockSubmenu = 10;
    bool chooseInTrayMenu(int submenu, int row)
    {
        WindowId icon = 0;
        if (!waitFor([&] {
                const std::vector<WindowId> icons = app().trayIcons();
                icon = icons.empty() ? 0 : icons.front();
                return icon != 0 && x().viewable(icon);
            }, 20s))
            return false;
        if (!input().click(geometry(icon).center()) || !waitFor([&] { return !app().popups().empty(); }))
            return false;
        QStringList keys(submenu, QStringLiteral("Down"));
        keys << QStringLiteral("Right");
        keys << QStringList(row - 1, QStringLiteral("Down"));
        keys << QStringLiteral("Return");
        return atPace(keys);
    }
    // A file dialog of ours opened by the last command, answered with
    // `path`, or as it suggests when there is none.
    bool answerFileDialog(const std::vector<WindowId>& known, const QString& path = {})
    {
        WindowId dialog = 0;
        waitFor([&] {
            dialog = x().activeWindow();
            const std::vector<WindowId> ours = app().windows();
            return std::find(known.begin(), known.end(), dialog) == known.end()
                && std::find(ours.begin(), ours.end(), dialog) != ours.end();
        });
        return dialog && (path.isEmpty() || input().type(path)) && atPace({QStringLiteral("Return")})
            && waitForGone(dialog);
    }
    // The note's text in a backup package; nothing when it holds no such note.
    std::optional<QString> textInPackage(const QString& package)
    {
        QFile file(package + QStringLiteral("/manifest.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const BackupManifest manifest = BackupManifest::fromJson(QJsonDocument::fromJson(file.readAll()).object());
        for (const Note& note : manifest.notes) {
            if (note.id == m_id)
                return blockTexts(note).join(u'|');
        }
        return std::nullopt;
    }

    WindowId m_note = 0;
    QUuid m_id;

private:
    bool startIBus()
    {
        const QProcessEnvironment& environment = session().environment();
        const QString logs = session().directory() + QStringLiteral("/ibus");
        if (!m_daemon.start(QStringLiteral("ibus-daemon"),
                            {QStringLiteral("--panel=disable"), QStringLiteral("--emoji-extension=disable"),
                             QStringLiteral("--replace")},
                            environment, logs + QStringLiteral(".log"), logs + QStringLiteral(".err")))
            return false;
        // The engine is chosen once the daemon answers.
        return waitFor(
            [&] {
                runTool(QStringLiteral("ibus"), {QStringLiteral("engine"), QStringLiteral("libpinyin")}, environment);
                const std::optional<QByteArray> engine
                    = runTool(QStringLiteral("ibus"), {QStringLiteral("engine")}, environment);
                return engine && engine->trimmed() == "libpinyin";
            },
            20s, 300ms);
    }
    bool startFcitx()
    {
        const QString config = session().environment().value(QStringLiteral("XDG_CONFIG_HOME"))
            + QStringLiteral("/fcitx5");
        QDir().mkpath(config);
        const auto write = [](const QString& path, const char* text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) > 0;
        };
        // Pinyin, active from the first field on.
        if (!write(config + QStringLiteral("/profile"),
                   "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                   "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                   "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n")
            || !write(config + QStringLiteral("/config"), "[Behavior]\nActiveByDefault=True\nShareInputState=No\n"))
            return false;
        const QString logs = session().directory() + QStringLiteral("/fcitx5");
        return m_daemon.start(QStringLiteral("fcitx5"),
                              {QStringLiteral("--disable=wayland,waylandim,kimpanel,notificationitem,ibusfrontend,"
                                              "fcitx4frontend,xim,clipboard,notifications")},
                              session().environment(), logs + QStringLiteral(".log"), logs + QStringLiteral(".err"))
            && session().waitForBusName(QStringLiteral("org.fcitx.Fcitx5"), 20s);
    }

    ManagedProcess m_daemon;
    bool m_started = false;
    std::string m_missing;
};

// Whatever the application does to a composition in progress, the note
// stores what the screen showed — the composed text once, never a cancelled
// preedit — and the input method is left with nothing that comes back later.
class PinyinInput : public PinyinDesktop, public ::testing::WithParamInterface<Composition> {
protected:
    Daemon daemon() const override { return GetParam().daemon; }
};

TEST_P(PinyinInput, TheNoteStoresWhatTheScreenShowedOnce)
{
    const Composition& test = GetParam();
    // A second note to switch to, made before composing.
    WindowId other = 0;
    if (test.trigger == Trigger::SwitchNote) {
        other = newNoteFromKeyboard();
        ASSERT_NE(other, 0u);
        // Beside the first, not over its text.
        dragByHeader(other, QPoint(geometry(m_note).width() + 40, 0));
        clickIntoText(m_note);
    }
    // A todo, for its reminder.
    if (test.trigger == Trigger::Reminder) {
        ASSERT_TRUE(atPace({QStringLiteral("ctrl+shift+t")}));
        ASSERT_TRUE(waitForStored(m_id, [](const Note& note) { return note.blocks.front().kind == BlockKind::Todo; }));
    }
    // The tray's menu is the way to backups and, while composing, to a
    // todo's reminder; a backup to restore holds the note with other words.
    const QString package = session().directory() + QStringLiteral("/restorable");
    const QString restoredText = QStringLiteral("已恢复");
    if (test.trigger == Trigger::Backup || test.trigger == Trigger::Restore || test.trigger == Trigger::Reminder) {
        ASSERT_TRUE(startTray()) << "trayer did not start";
    }
    if (test.trigger == Trigger::Restore) {
        BackupManifest manifest;
        manifest.notes = storedNotes(app().dataDirectory());
        ASSERT_EQ(manifest.notes.size(), 1u);
        manifest.notes.front().blocks.front().text = RichText(AttributedString(restoredText));
        ASSERT_TRUE(QDir().mkpath(package));
        QFile file(package + QStringLiteral("/manifest.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(QJsonDocument(manifest.toJson().toObject()).toJson()), 0);
    }
    QString expected = QStringLiteral("123");
    if (test.cancelled) {
        ASSERT_TRUE(compose(QStringLiteral("hao")));
        ASSERT_TRUE(atPace({QStringLiteral("Escape")}));
    } else {
        ASSERT_TRUE(compose(QStringLiteral("nihao")));
        expected += QStringLiteral("ni hao"); // as Fcitx's pinyin shows it
    }

    switch (test.trigger) {
    case Trigger::Close:
        ASSERT_TRUE(input().key(QStringLiteral("ctrl+w")));
        ASSERT_TRUE(waitForGone(m_note));
        break;
    case Trigger::LayerButton:
        ASSERT_TRUE(input().click(geometry(m_note).topLeft() + QPoint(230, 37)));
        ASSERT_TRUE(waitFor([&] { return storedPreferences().value(QStringLiteral("alwaysOnTop")).toBool(); }));
        // The next key is typing again, no candidate of a composition left open.
        ASSERT_TRUE(atPace({QStringLiteral("4")}));
        expected += QStringLiteral("4");
        break;
    case Trigger::Delete:
    case Trigger::DeleteCancelled: {
        ASSERT_TRUE(input().click(geometry(m_note).topLeft() + QPoint(285, 37)));
        ASSERT_TRUE(waitFor([&] { return !app().popups().empty(); }));
        QStringList keys(10, QStringLiteral("Down")); // 删除便笺…
        keys << QStringLiteral("Return");
        ASSERT_TRUE(atPace(keys));
        const WindowId alert = waitForOtherWindow({});
        ASSERT_NE(alert, 0u);
        if (test.trigger == Trigger::Delete) {
            ASSERT_TRUE(atPace({QStringLiteral("Return")}));
            ASSERT_TRUE(waitForGone(m_note));
            break;
        }
        ASSERT_TRUE(atPace({QStringLiteral("Escape")}));
        ASSERT_TRUE(waitForGone(alert));
        ASSERT_TRUE(waitForActive(m_note));
        ASSERT_TRUE(atPace({QStringLiteral("4")}));
        expected += QStringLiteral("4");
        break;
    }
    case Trigger::Quit:
        ASSERT_TRUE(input().key(QStringLiteral("ctrl+q")));
        ASSERT_TRUE(app().waitForExit(20s));
        break;
    case Trigger::Terminate:
        ASSERT_TRUE(app().terminate());
        break;
    case Trigger::SwitchNote:
        clickIntoText(other);
        ASSERT_TRUE(atPace({QStringLiteral("5")}));
        break;
    case Trigger::Reminder: {
        // The todo's handle keeps its block menu closed while composing.
        ASSERT_TRUE(chooseInTrayMenu(blockSubmenu, 7)); // 待办提醒…
        const WindowId panel = waitForWindowNamed(QStringLiteral("待办提醒"));
        ASSERT_NE(panel, 0u) << "no reminder panel";
        ASSERT_TRUE(waitForActive(panel));
        ASSERT_TRUE(atPace({QStringLiteral("Escape")}));
        ASSERT_TRUE(waitForGone(panel));
        ASSERT_TRUE(waitForActive(m_note));
        ASSERT_TRUE(atPace({QStringLiteral("4")}));
        expected += QStringLiteral("4");
        break;
    }
    case Trigger::Backup: {
        const std::vector<WindowId> known = app().windows();
        ASSERT_TRUE(chooseInTrayMenu(fileSubmenu, 5)); // 完整备份…
        // Where and under what name it suggests: a path typed would go
        // through the input method.
        ASSERT_TRUE(answerFileDialog(known));
        const QDir home(session().environment().value(QStringLiteral("HOME")));
        QString backup;
        EXPECT_TRUE(waitFor([&] {
            const QStringList written = home.entryList({QStringLiteral("*.quorrinbackup")}, QDir::Dirs);
            backup = written.isEmpty() ? QString() : home.filePath(written.constFirst());
            return !backup.isEmpty() && textInPackage(backup).has_value();
        })) << "no backup in " << home.path().toStdString();
        EXPECT_EQ(textInPackage(backup), std::optional(expected)) << "in the backup";
        break;
    }
    case Trigger::Restore: {
        const std::vector<WindowId> known = app().windows();
        ASSERT_TRUE(chooseInTrayMenu(fileSubmenu, 6)); // 从备份恢复…
        ASSERT_TRUE(answerFileDialog(known, package));
        const WindowId question = waitForOtherWindow({});
        ASSERT_NE(question, 0u);
        ASSERT_TRUE(atPace({QStringLiteral("Return")}));
        // The notes as they were before the restore are kept aside first.
        const QDir recovery(app().dataDirectory() + QStringLiteral("/Recovery"));
        QString safetyCopy;
        EXPECT_TRUE(waitFor([&] {
            const QStringList copies = recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            safetyCopy = copies.isEmpty() ? QString() : recovery.filePath(copies.constFirst());
            return !safetyCopy.isEmpty() && textInPackage(safetyCopy).has_value();
        })) << "no copy of the notes before the restore";
        EXPECT_EQ(textInPackage(safetyCopy), std::optional(expected)) << "in the copy made before restoring";
        expected = restoredText;
        break;
    }
    }
    EXPECT_TRUE(waitForStored(m_id, [&](const Note& note) { return blockTexts(note).join(u'|') == expected; }))
        << "stored: " << storedText().value_or(QStringLiteral("(no note)")).toStdString()
        << ", shown: " << expected.toStdString();
    // Nothing comes back once the window lost the keyboard or the input method settled.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(storedText(), std::optional(expected));
}

// Every road on which the application settles pending input, with each
// input method as it loses what the screen showed: IBus keeps the last
// preedit of a composition the user cancelled and hands it over when the
// focus leaves; Fcitx keeps a composition the application committed itself
// and commits it again while the window keeps the keyboard. Fcitx commits its
// composition itself when the focus goes to a menu (the note's, the tray's;
// handed over as shown) and when another note takes the keyboard, so
// switching notes is IBus's road alone. IBus's pinyin engine takes Ctrl+W
// and Ctrl+Q while it composes.
std::vector<Composition> everyComposition()
{
    std::vector<Composition> all;
    for (const Trigger trigger : {Trigger::Close, Trigger::LayerButton, Trigger::Delete, Trigger::DeleteCancelled,
                                  Trigger::Quit, Trigger::Terminate, Trigger::SwitchNote, Trigger::Reminder,
                                  Trigger::Backup, Trigger::Restore})
        all.push_back({Daemon::IBus, trigger, true});
    for (const Trigger trigger : {Trigger::Close, Trigger::LayerButton, Trigger::Delete, Trigger::DeleteCancelled,
                                  Trigger::Quit, Trigger::Terminate, Trigger::Reminder, Trigger::Backup,
                                  Trigger::Restore})
        all.push_back({Daemon::Fcitx, trigger, false});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Composing, PinyinInput, ::testing::ValuesIn(everyComposition()), nameOf);

// The title's format bar, shown while the title is edited, is off the screen
// while the input method composes there: no format applies to a composition.
class PinyinTitle : public PinyinDesktop, public ::testing::WithParamInterface<Daemon> {
protected:
    Daemon daemon() const override { return GetParam(); }
};

TEST_P(PinyinTitle, TheFormatBarStaysHiddenWhileComposing)
{
    ASSERT_TRUE(input().click(geometry(m_note).topLeft() + QPoint(60, 37)));
    const WindowId bar = waitForWindowNamed(QStringLiteral("字体格式"));
    ASSERT_NE(bar, 0u) << "editing the title showed no format bar";
    const auto barShown = [&] { return x().viewable(bar); };

    ASSERT_TRUE(compose(QStringLiteral("nihao")));
    EXPECT_TRUE(waitFor([&] { return !barShown(); })) << "the bar stays beside the composition";
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(barShown()) << "the bar came back while composing";

    ASSERT_TRUE(atPace({QStringLiteral("space")})); // the first candidate
    EXPECT_TRUE(waitFor(barShown)) << "the bar did not come back once the composition ended";
    ASSERT_TRUE(atPace({QStringLiteral("Return")}));
    EXPECT_TRUE(waitForStored(m_id, [](const Note& note) { return note.title() == QStringLiteral("你好"); }))
        << "title: " << stored(m_id).value_or(Note()).title().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Composing, PinyinTitle, ::testing::Values(Daemon::IBus, Daemon::Fcitx),
                         [](const ::testing::TestParamInfo<Daemon>& info) {
                             return std::string(info.param == Daemon::IBus ? "IBus" : "Fcitx");
                         });

} // namespace
} // namespace quorrin::desktop

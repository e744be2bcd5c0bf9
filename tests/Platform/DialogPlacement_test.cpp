#include "Platform/DialogPlacement.h"

#include "Platform/AlertPresenter.h"
#include "Platform/WindowLevel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace quorrin {
namespace {

// Whether a shown dialog is in front of a note on the highest note level.
void expectInFrontOfNotes(const QWidget& dialog, const QWidget* concerned)
{
    EXPECT_GT(WindowLevelAdapter::levelOf(dialog), windowLevel::floating);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.isWindow());
    if (concerned) {
        EXPECT_EQ(dialog.parentWidget(), concerned);
    }
}

TEST(DialogPlacement, DialogsGoAboveTheNoteLevelsAndBelongToTheirNote)
{
    QWidget note;
    WindowLevelAdapter::apply(note, windowLevel::floating);
    note.show();

    QMessageBox box;
    placeInFrontOfNotes(box, &note);
    expectInFrontOfNotes(box, &note);

    QFileDialog dialog(nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    placeInFrontOfNotes(dialog, &note);
    expectInFrontOfNotes(dialog, &note);

    QMessageBox withoutNote;
    placeInFrontOfNotes(withoutNote, nullptr);
    expectInFrontOfNotes(withoutNote, nullptr);
}

TEST(DialogPlacement, TheAlertOfTheActiveNoteOpensInFrontOfIt)
{
    QWidget note;
    WindowLevelAdapter::apply(note, windowLevel::floating);
    note.show();
    QApplication::setActiveWindow(&note);

    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        seen = true;
        expectInFrontOfNotes(*modal, &note);
        modal->close();
    });
    MessageBoxAlertPresenter().present(QStringLiteral("无法写入文件"), QString());
    EXPECT_TRUE(seen);
}

// Right after a file dialog closed no window of ours is active: the alert
// that follows still belongs to the note the user worked in, the most
// recently active one that is shown.
TEST(DialogPlacement, WithNoActiveWindowADialogConcernsTheMostRecentShownNote)
{
    QWidget active;
    QWidget recent;
    QWidget older;
    QWidget hidden;
    recent.show();
    older.show();
    struct Case {
        const char* name;
        QWidget* active;
        std::vector<QWidget*> recentFirst;
        QWidget* expected;
    };
    const Case cases[] = {
        {"the active window", &active, {&recent, &older}, &active},
        {"none active: the most recent", nullptr, {&recent, &older}, &recent},
        {"none active: the most recent shown", nullptr, {&hidden, &older}, &older},
        {"nothing shown", nullptr, {&hidden}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(concernedWindow(c.active, c.recentFirst), c.expected);
    }
}

} // namespace
} // namespace quorrin

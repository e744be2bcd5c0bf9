/*
 * Checks the settings form, SettingsView, built over the store and a Services bundle whose two
 * callbacks the fixture records: the file-persistence setter and a confirmation dialog. The form
 * reads the preferences when it is built. save writes only the fields that were edited and reports
 * its result through message(). The file-link switch acts at once through setFilePersistence and
 * asks for confirmation only when turning it off. reopenedPreferences closes the store and opens
 * it again from its directory, so assertions see what was written to storage.
 */
#include "Features/Panels/SettingsView.h"

#include "Features/Panels/PanelTestSupport.h"
#include "Domain/AppError.h"
#include "Support/DatabaseHeldElsewhere.h"
#include "Support/Eventually.h"
#include "Widgets/ButtonCursorSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

namespace quorrin {
namespace {

using testing::DatabaseHeldElsewhere;
using testing::eventually;
using testing::PanelStore;

class SettingsTest : public ::testing::Test, protected PanelStore {
protected:
    // Every value passed to the persistence setter, in call order, including calls that then
    // throw.
    std::vector<bool> persistenceCalls;
    QStringList confirmations;
    bool confirmAnswer = true;
    // When set, the setter throws AppError before the store is touched, so the preference stays
    // unchanged.
    bool persistenceFails = false;

    std::unique_ptr<SettingsView> makeView()
    {
        SettingsView::Services services;
        services.setFilePersistence = [this](bool enabled) {
            // The call is recorded before the possible throw, so failed attempts are counted too.
            persistenceCalls.push_back(enabled);
            if (persistenceFails)
                throw AppError(QStringLiteral("无法保存"));
            store->setFilePersistence(enabled);
        };
        services.confirm = [this](const QString& message, const QString& informative, const QString& accept,
                                  const QString& reject) {
            // The four dialog texts are joined with '|' so a single string comparison checks them
            // all.
            confirmations << message + '|' + informative + '|' + accept + '|' + reject;
            return confirmAnswer;
        };
        return std::make_unique<SettingsView>(*store, std::move(services));
    }

    Preferences reopenedPreferences()
    {
        // The old store is released before opening again, so the returned preferences come from
        // storage.
        store.reset();
        store = directory.open();
        return store->preferences();
    }
};

TEST_F(SettingsTest, TheFormShowsThePreferencesAbsentSwitchesOff)
{
    store->preferences().fontSize = 13.5;
    store->preferences().color = NoteColor::Sage;
    store->preferences().confirmDeletion = false;
    auto view = makeView();
    // Switches whose preference was never set start off, while animations start on.
    EXPECT_FALSE(view->persistFilesSwitch()->isChecked());
    EXPECT_FALSE(view->privateRemindersSwitch()->isChecked());
    EXPECT_FALSE(view->confirmSwitch()->isChecked());
    EXPECT_TRUE(view->animationsSwitch()->isChecked());
    EXPECT_EQ(view->colorPicker()->currentText(), "鼠尾草绿");
    // A stored size of 13.5 shows as "13 pt".
    EXPECT_EQ(view->fontSizeText(), "13 pt");
    EXPECT_EQ(view->message(), "");
    QStringList labels;
    for (int i = 0; i < view->colorPicker()->count(); ++i)
        labels << view->colorPicker()->itemText(i);
    // Eight colours in this fixed order. Index 3 here is the colour saved as Pink in the next
    // test.
    EXPECT_EQ(labels, QStringList({"奶油黄", "雾霾蓝", "鼠尾草绿", "樱花粉", "淡薰衣草紫", "杏仁橙", "珍珠灰", "纯净白"}));
}

TEST_F(SettingsTest, SavingWritesTheEditedFieldsOnly)
{
    store->preferences().fontSize = 13.5;
    store->preferences().opacity = 0.8;
    auto view = makeView();
    view->privateRemindersSwitch()->setChecked(true);
    view->animationsSwitch()->setChecked(false);
    // Only these four fields are edited. The untouched opacity of 0.8 and the file-link switch
    // must keep their stored values after saving.
    view->colorPicker()->setCurrentIndex(3);
    view->fontSizeSlider()->setValue(20);
    EXPECT_EQ(view->fontSizeText(), "20 pt");
    view->saveButton()->click();
    EXPECT_EQ(view->message(), "已保存");

    const Preferences saved = reopenedPreferences();
    EXPECT_EQ(saved.privateReminderContent, true);
    EXPECT_FALSE(saved.animations);
    EXPECT_EQ(saved.color, NoteColor::Pink);
    EXPECT_EQ(saved.fontSize, 20);
    EXPECT_EQ(saved.opacity, 0.8);
    EXPECT_FALSE(saved.persistFileLinks);
}

TEST_F(SettingsTest, AnUntouchedSliderKeepsAFractionalSize)
{
    store->preferences().fontSize = 13.5;
    auto view = makeView();
    // The slider holds whole points, so saving without moving it must not replace 13.5 with the
    // slider's value.
    view->save();
    EXPECT_EQ(reopenedPreferences().fontSize, 13.5);
}

TEST_F(SettingsTest, AFailedSaveReportsAndKeepsTheStatusLine)
{
    auto view = makeView();
    // A first successful save sets the status line. The failed save that follows must leave that
    // line as it is.
    view->save();
    breakSaving();
    view->confirmSwitch()->setChecked(false);
    view->save();
    EXPECT_EQ(view->message(), "已保存");
    EXPECT_EQ(errors.size(), 1u);
    // Told as a save that waits, in the notice, never as an alert.
    EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
    // The edited value is kept in memory for a later save.
    EXPECT_FALSE(store->preferences().confirmDeletion); // kept in memory for a later save
}

// Saved while another program holds the database, the settings are written
// without waiting for it: the status line says saved only once they are, and
// the failure is told as changes that wait, written once the database is free.
TEST_F(SettingsTest, SavingWhileTheDatabaseIsHeldNeitherWaitsNorSaysSaved)
{
    store.reset();
    // Reopened with other open arguments, and the error handler is set again so failures from this
    // store are collected.
    store = directory.open(true, true);
    store->setOnError([this](std::exception_ptr error) { errors.push_back(describeError(error)); });
    auto view = makeView();
    // Holds the database file at the store's path until release is called.
    DatabaseHeldElsewhere holder(directory.storePath());
    view->confirmSwitch()->setChecked(false);
    view->save();
    EXPECT_FALSE(store->lastError()); // not waited for
    EXPECT_EQ(view->message(), "");
    // The background write fails later, so the test waits up to 20 seconds for the error to
    // arrive.
    ASSERT_TRUE(eventually([&] { return !errors.empty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
    EXPECT_EQ(view->message(), "");
    EXPECT_FALSE(store->preferences().confirmDeletion);

    holder.release();
    view->save();
    // After release the same save succeeds in the background, and the status line changes only
    // once it is done.
    ASSERT_TRUE(eventually([&] { return view->message() == "已保存"; }));
    EXPECT_FALSE(reopenedPreferences().confirmDeletion);
    // Still the single error from the held attempt: the successful write adds none.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SettingsTest, TurningFileLinksOffAsksFirstAndOnNever)
{
    auto view = makeView();
    // Turning the switch on asks nothing and calls the setter once with true.
    view->persistFilesSwitch()->click(); // on: no question
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_EQ(persistenceCalls, std::vector<bool>{true});
    EXPECT_TRUE(store->preferences().keepsFileLinks());

    confirmAnswer = false;
    view->persistFilesSwitch()->click();
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(confirmations[0], "关闭文件关联持久化？|当前暂存项本次运行仍可使用，退出后不再恢复。仅清除持久关联记录，"
                                "不删除原文件。|关闭并清除记录|取消");
    // A refused confirmation leaves the switch checked and makes no setter call.
    EXPECT_TRUE(view->persistFilesSwitch()->isChecked());
    EXPECT_EQ(persistenceCalls.size(), 1u);

    confirmAnswer = true;
    view->persistFilesSwitch()->click();
    EXPECT_FALSE(view->persistFilesSwitch()->isChecked());
    // An accepted confirmation calls the setter with false, and the change is found after
    // reopening.
    EXPECT_EQ(persistenceCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(reopenedPreferences().keepsFileLinks());
}

TEST_F(SettingsTest, AFailedSwitchReportsAndStaysPut)
{
    auto view = makeView();
    persistenceFails = true;
    view->persistFilesSwitch()->click();
    // The setter threw, so the switch goes back to unchecked and the AppError text is reported as
    // the error.
    EXPECT_FALSE(view->persistFilesSwitch()->isChecked());
    EXPECT_EQ(errors, std::vector<QString>{"无法保存"});

    // Saving the form afterwards does not write the switch a second time.
    persistenceFails = false;
    view->persistFilesSwitch()->click();
    view->save();
    // Two setter calls, the failed one and the retry, so save does not call the setter again for
    // the switch.
    EXPECT_EQ(persistenceCalls.size(), 2u);
    EXPECT_TRUE(reopenedPreferences().keepsFileLinks());
}

TEST_F(SettingsTest, TheFileAndNotificationSwitchesKeepTheArrow)
{
    auto view = makeView();
    // These two switches carry the arrow-only property. The confirmation switch does not.
    EXPECT_EQ(view->persistFilesSwitch()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(view->persistFilesSwitch()->property(ButtonCursorSupport::arrowOnlyProperty).toBool());
    EXPECT_TRUE(view->privateRemindersSwitch()->property(ButtonCursorSupport::arrowOnlyProperty).toBool());
    EXPECT_FALSE(view->confirmSwitch()->property(ButtonCursorSupport::arrowOnlyProperty).toBool());
}

} // namespace
} // namespace quorrin

/*
 * Tests SaveFailureNotice through RecordingNotices, which records every title and message shown
 * and lets a test close the notice. A saved notice appears only after a failure was shown, closing
 * a failure notice while unsaved asks for a retry through onClosedUnsaved, and a put-off quit adds
 * its message to every failure until the next save, which then says the quit goes ahead.
 */
#include "App/SaveFailureNotice.h"

#include "RecordingAlerts.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

using testing::RecordingNotices;

class SaveFailureNoticeTest : public ::testing::Test {
protected:
    RecordingNotices notices;
    SaveFailureNotice notice{notices};
    int retries = 0;

    // retries counts each call of onClosedUnsaved.
    void SetUp() override { notice.onClosedUnsaved = [this] { ++retries; }; }
};

TEST_F(SaveFailureNoticeTest, TheNoticeSaysWhenTheChangesAreSavedAndOnlyThen)
{
    notice.saved(); // nothing had failed: nothing to tell
    EXPECT_TRUE(notices.titles.isEmpty());

    notice.failed(QStringLiteral("磁盘空间不足"));
    // One saved notice follows the failure; the second save adds nothing.
    notice.saved();
    notice.saved();
    EXPECT_EQ(notices.titles, (QStringList{SaveFailureNotice::failedTitle, SaveFailureNotice::savedTitle}));
    EXPECT_EQ(notices.messages, (QStringList{QStringLiteral("磁盘空间不足"), SaveFailureNotice::savedMessage}));

    notices.close(); // read and closed: no attempt is due
    EXPECT_EQ(retries, 0);
    notice.saved();
    EXPECT_EQ(notices.titles.size(), 2);
}

TEST_F(SaveFailureNoticeTest, ClosingItUnsavedTriesAgainAndALaterSaveIsToldOnceMore)
{
    notice.failed(QStringLiteral("磁盘空间不足"));
    // Closing the failure while still unsaved asks for one retry and leaves no notice shown.
    notices.close();
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(notices.shown);

    // The later save shows the saved notice again.
    notice.saved();
    EXPECT_TRUE(notices.shown);
    EXPECT_EQ(notices.titles.last(), SaveFailureNotice::savedTitle);

    // Failing again after the saved notice tells the failure again.
    notice.failed(QStringLiteral("便笺未能保存"));
    EXPECT_EQ(notices.titles.last(), SaveFailureNotice::failedTitle);
    notices.close();
    EXPECT_EQ(retries, 2);
}

TEST_F(SaveFailureNoticeTest, AQuitPutOffIsToldWithEveryFailureUntilSavedAndThenThatItGoesAhead)
{
    notice.quitPutOff(); // nothing unsaved: nothing to tell
    EXPECT_TRUE(notices.titles.isEmpty());
    notice.saved();

    notice.failed(QStringLiteral("磁盘空间不足"));
    notice.quitPutOff();
    // The message is the failure text, a newline, then quitPutOffMessage.
    EXPECT_EQ(notices.messages.last(), QStringLiteral("磁盘空间不足\n") + SaveFailureNotice::quitPutOffMessage);
    // A new failure while the quit is put off keeps the quit line under the new text.
    notice.failed(QStringLiteral("便笺数据库正被其他程序占用"));
    EXPECT_EQ(notices.messages.last(),
              QStringLiteral("便笺数据库正被其他程序占用\n") + SaveFailureNotice::quitPutOffMessage);

    notice.saved();
    EXPECT_EQ(notices.titles.last(), SaveFailureNotice::savedTitle);
    // The save ends the put-off quit and says quittingMessage instead of savedMessage.
    EXPECT_EQ(notices.messages.last(), SaveFailureNotice::quittingMessage);

    // That quit is over: a later failure says nothing of one.
    notice.failed(QStringLiteral("磁盘空间不足"));
    EXPECT_EQ(notices.messages.last(), QStringLiteral("磁盘空间不足"));
    notice.saved();
    EXPECT_EQ(notices.messages.last(), SaveFailureNotice::savedMessage);
}

} // namespace
} // namespace quorrin

#include "Platform/AlertPresenter.h"

#include "Support/MessageBoxLook.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

// An alert reads as a message: never narrower than 300 pixels, its
// explanation over at most two lines as the label's font draws it, unless
// it is too long to be that and no wider than a message should be.
TEST(MessageBoxFitTest, AnAlertIsWideEnoughForItsExplanationToReadOverTwoLines)
{
    const struct {
        const char* name;
        QString explanation;
        bool twoLinesAtMost;
    } cases[] = {
        {"a word", QStringLiteral("原文件未改动。"), true},
        {"a sentence", QStringLiteral("只有此操作会将便笺移至最近删除。关闭或退出会保留有内容的便笺；空白草稿不保存。"), true},
        {"a paragraph", QStringLiteral("请保留数据文件夹，可从备份恢复。").repeated(8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MessageBoxLook look;
        testing::lookAtMessageBox(look);
        MessageBoxAlertPresenter().present(QStringLiteral("无法保存"), c.explanation);
        ASSERT_TRUE(look.shown);
        EXPECT_GE(look.width, 300);
        EXPECT_LT(look.width, 700);
        EXPECT_TRUE(look.explanationWhole);
        EXPECT_EQ(look.explanationLines <= 2, c.twoLinesAtMost) << look.explanationLines;
    }
}

} // namespace
} // namespace quorrin

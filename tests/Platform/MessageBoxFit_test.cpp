#include "Platform/AlertPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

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
        int width = 0;
        int lines = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->width();
            if (const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
                const QFontMetrics metrics(text->font());
                const int line = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextWordWrap, text->text()).height();
                const int shown = metrics.boundingRect(QRect(0, 0, text->contentsRect().width(), 10000),
                                                       Qt::TextWordWrap, text->text())
                                      .height();
                lines = (shown + line / 2) / line;
            }
            box->reject();
        });
        MessageBoxAlertPresenter().present(QStringLiteral("无法保存"), c.explanation);
        EXPECT_GE(width, 300);
        EXPECT_LT(width, 700);
        EXPECT_GE(lines, 1);
        EXPECT_EQ(lines <= 2, c.twoLinesAtMost) << lines;
    }
}

} // namespace
} // namespace quorrin

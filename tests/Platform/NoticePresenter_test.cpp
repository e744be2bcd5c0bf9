/*
 * Checks that a notice window resizes to fit new text each time it is shown again. The test shows
 * one sentence, then three copies of it, then the single sentence again. After each show it finds
 * the visible window by title and the label holding the message. It then checks that the label is
 * tall enough to wrap the whole message, lies inside the window, and that the window is not taller
 * than its size hint.
 */
#include "Platform/NoticePresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace quorrin {
namespace {

// Returns the first visible top-level window whose title matches exactly, or nullptr, which the
// caller's ASSERT turns into a failure.
QWidget* shownNotice(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

// A notice told something longer while on screen grows to show all of it:
// no line of the message is cut off.
TEST(WindowNoticePresenter, ALongerMessageOnScreenIsShownWhole)
{
    WindowNoticePresenter notices;
    const QString title = QStringLiteral("便笺未能保存");
    const QString sentence = QStringLiteral("便笺数据库正被其他程序占用，更改未能保存。所有更改仍保留在 Quorrin 中。");
    notices.show(title, sentence);
    // Lets pending show and layout events run before any geometry is read.
    QApplication::processEvents();
    // The three-line message makes the notice grow, and the single sentence after it checks that
    // the notice shrinks back.
    for (const QString& message : {sentence + u'\n' + sentence + u'\n' + sentence, sentence}) {
        SCOPED_TRACE(message.size());
        notices.show(title, message);
        QApplication::processEvents();
        QWidget* window = shownNotice(title);
        ASSERT_NE(window, nullptr);
        const QLabel* text = nullptr;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() == message)
                text = label;
        }
        ASSERT_NE(text, nullptr);
        // heightForWidth is the height the label needs to wrap its text at its current width, so
        // anything shorter would cut off lines.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        EXPECT_TRUE(window->rect().contains(text->geometry()));
        // One pixel over the size hint is tolerated.
        EXPECT_LE(window->height(), window->sizeHint().height() + 1) << "the notice kept a height it no longer needs";
    }
}

} // namespace
} // namespace quorrin

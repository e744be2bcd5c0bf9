/*
 * Checks that, while a HiddenWindowActivation object exists, asking the toolkit to activate a
 * window that is not shown leaves no active window and gives that window only a deactivation
 * event. Once the window is shown, activation works as usual. ActivationLog records the activation
 * events a window receives, and the fixture clears the active window after each test.
 */
#include "Platform/HiddenWindowActivation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <vector>

namespace quorrin {
namespace {

// The activation news a window hears, in order.
class ActivationLog final : public QObject {
public:
    explicit ActivationLog(QWidget& window) { window.installEventFilter(this); }
    std::vector<QEvent::Type> heard;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)
            heard.push_back(type);
        // Returning false passes every event on to the window, so the log only watches and never
        // changes what the window gets.
        return false;
    }
};

class HiddenWindowActivationTest : public ::testing::Test {
protected:
    // The active window is application-wide, so it is cleared here so that one test's activation
    // does not carry into the next.
    void TearDown() override { QApplication::setActiveWindow(nullptr); }
    HiddenWindowActivation watch;
    QWidget window;
};

TEST_F(HiddenWindowActivationTest, AHiddenWindowReportedActiveIsNotAndNeverHearsItWas)
{
    ActivationLog log(window);
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    // Exactly one event arrives, a deactivation, with no activation before it.
    EXPECT_EQ(log.heard, std::vector<QEvent::Type>{QEvent::WindowDeactivate});

    // Shown, its activations are the toolkit's as ever.
    window.show();
    // This is the same call on the same window, now visible, so only visibility differs from the
    // first attempt.
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

} // namespace
} // namespace quorrin

#include "Widgets/FocusParking.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

using namespace quorrin;

namespace {

// A window as a note is built: a title field first in the focus chain, then
// a text that gets hidden.
struct TitledWindow {
    QWidget window;
    QLineEdit* title = new QLineEdit(&window);
    QTextEdit* text = new QTextEdit(&window);
    QWidget* holder = &window;
};

TEST(FocusParking, HidingTheFocusedPartParksTheFocusAndShowingItGivesItBack)
{
    struct Case {
        const char* name;
        bool focusInText;       // where the focus is before hiding
        bool titleChosenMeanwhile; // the user clicks the title while hidden
        const char* expectedAfter; // "text", "title"
    };
    const Case cases[] = {
        {"the text had it", true, false, "text"},
        {"the title was chosen while hidden", true, true, "title"},
        {"the title had it", false, false, "title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitledWindow w;
        (c.focusInText ? static_cast<QWidget*>(w.text) : w.title)->setFocus();
        FocusParking parking;

        parking.park(*w.text, *w.holder);
        w.text->hide();
        EXPECT_EQ(parking.isParked(), c.focusInText);
        if (c.focusInText) {
            EXPECT_EQ(w.window.focusWidget(), w.holder) << "the title took the focus of the hidden text";
        }
        if (c.titleChosenMeanwhile)
            w.title->setFocus();

        w.text->show();
        parking.restore();
        const QWidget* expected = QByteArray(c.expectedAfter) == "text" ? static_cast<QWidget*>(w.text) : w.title;
        EXPECT_EQ(w.window.focusWidget(), expected);
        EXPECT_FALSE(parking.isParked());
    }
}

// Leaving the title for the hidden text: the keyboard waits on the holder,
// not in the title, and reaches the text once it shows.
TEST(FocusParking, FocusHandedToAHiddenPartArrivesWhenItShows)
{
    TitledWindow w;
    w.title->setFocus();
    w.text->hide();
    FocusParking parking;
    parking.handOver(*w.text, *w.holder);
    EXPECT_EQ(w.window.focusWidget(), w.holder);
    w.text->show();
    parking.restore();
    EXPECT_EQ(w.window.focusWidget(), w.text);
}

TEST(FocusParking, APartStillHiddenDoesNotTakeTheFocusBack)
{
    TitledWindow w;
    w.text->setFocus();
    FocusParking parking;
    parking.park(*w.text, *w.holder);
    w.text->hide();
    parking.restore();
    EXPECT_EQ(w.window.focusWidget(), w.holder);
}

} // namespace

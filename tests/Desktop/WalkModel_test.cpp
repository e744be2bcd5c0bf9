/*
 * Checks the walk model's helpers: edits at the end of empty, one-line and newline-ended text,
 * case-insensitive replacement over several lines and with an empty query, and the chooser's
 * replay, its skipping of zero weights and its proportions.
 */
#include "Desktop/WalkModel.h"

#include <gtest/gtest.h>

#include <map>

namespace quorrin::desktop::walk {
namespace {

TEST(WalkModel, TextEditsAtTheEnd)
{
    struct Case {
        QString text;
        bool lastLineHoldsText;
        QString backspaced;
    };
    // "ab\n" ends in an empty line, so its last line holds no text, and Backspace removes just the
    // newline.
    const std::vector<Case> cases = {
        {QString(), false, QString()},
        {QStringLiteral("a"), true, QString()},
        {QStringLiteral("ab\n"), false, QStringLiteral("ab")},
        {QStringLiteral("ab\nc"), true, QStringLiteral("ab\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(lastLineHoldsText(c.text), c.lastLineHoldsText);
        EXPECT_EQ(backspacedAtEnd(c.text), c.backspaced);
    }
    EXPECT_EQ(typedAtEnd(QStringLiteral("ab"), QStringLiteral("\nc")), QStringLiteral("ab\nc"));
}

TEST(WalkModel, ReplaceAllIgnoresCaseAndReachesEveryLine)
{
    EXPECT_EQ(replacedEverywhere(QStringLiteral("Apple pie\napple"), QStringLiteral("apple"), QStringLiteral("river")),
              QStringLiteral("river pie\nriver"));
    EXPECT_EQ(replacedEverywhere(QStringLiteral("stone"), QStringLiteral("apple"), QStringLiteral("river")),
              QStringLiteral("stone"));
    EXPECT_EQ(replacedEverywhere(QStringLiteral("stone"), QString(), QStringLiteral("river")), QStringLiteral("stone"));
}

// A seed replays its walk; steps not possible now are never chosen, and
// the others are chosen as often as their weights say.
TEST(WalkModel, TheChooserFollowsSeedAndWeights)
{
    const std::vector<int> weights = {3, 0, 1};
    StepChooser first(7);
    StepChooser again(7);
    StepChooser other(8);
    std::map<int, int> counts;
    bool differs = false;
    for (int draw = 0; draw < 4000; ++draw) {
        const int chosen = first.choose(weights);
        // The same seed must give the same draw at every step; ASSERT ends the test at the first
        // divergence.
        ASSERT_EQ(chosen, again.choose(weights));
        // Seed 8 need differ from seed 7 only once in 4000 draws.
        differs = differs || other.choose(weights) != chosen;
        ++counts[chosen];
    }
    EXPECT_TRUE(differs) << "another seed took the same walk";
    EXPECT_EQ(counts[1], 0);
    // Weights 3 and 1 expect about 3000 and 1000 draws, a ratio of 3 within 0.4.
    EXPECT_NEAR(double(counts[0]) / counts[2], 3.0, 0.4);
    EXPECT_EQ(first.choose({0, 0}), -1);
    EXPECT_EQ(first.choose({}), -1);
    // The only nonzero weight is chosen whatever the draw.
    EXPECT_EQ(first.choose({0, 5}), 1);
}

} // namespace
} // namespace quorrin::desktop::walk

#pragma once

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace quorrin::desktop::walk {

// What the user expects a note to hold: its blocks' text joined by newlines,
// and the title typed into its header.
struct ExpectedNote {
    QUuid id;
    QString text;
    std::optional<QString> title;
    bool collapsed = false;
    bool hidden = false;
    // The note this one is docked to by a header drag.
    std::optional<QUuid> dockedTo;
};

// Text as the user changes it with the caret at its end.
QString typedAtEnd(const QString& text, const QString& typed);
QString backspacedAtEnd(const QString& text);
// Whether Return and Backspace at the end have one plain meaning: the last
// line holds text (an empty line of a list ends the list instead).
bool lastLineHoldsText(const QString& text);
// Every match replaced, as the find bar does without "match case".
QString replacedEverywhere(const QString& text, const QString& found, const QString& replacement);

// The seeded choice of the next step: the same seed and the same weights
// give the same choices on every machine (no standard distribution, whose
// arithmetic the library may choose).
class StepChooser {
public:
    explicit StepChooser(std::uint64_t seed)
        : m_random(seed)
    {
    }
    // The index of a step drawn with probability proportional to its
    // weight (0: not possible now); -1 when no step is possible.
    int choose(const std::vector<int>& weights);
    // A number in [0, count).
    int below(int count);

private:
    std::mt19937_64 m_random;
};

} // namespace quorrin::desktop::walk

/*
 * Pure helpers for the walk's expectations: text edits at the caret's end, and a seeded weighted
 * draw of the next step.
 */
#include "Desktop/WalkModel.h"

#include <numeric>

namespace quorrin::desktop::walk {

QString typedAtEnd(const QString& text, const QString& typed)
{
    return text + typed;
}

QString backspacedAtEnd(const QString& text)
{
    return text.isEmpty() ? text : text.chopped(1);
}

bool lastLineHoldsText(const QString& text)
{
    return !text.isEmpty() && !text.endsWith(QLatin1Char('\n'));
}

QString replacedEverywhere(const QString& text, const QString& found, const QString& replacement)
{
    if (found.isEmpty())
        return text;
    return QString(text).replace(found, replacement, Qt::CaseInsensitive);
}

int StepChooser::choose(const std::vector<int>& weights)
{
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    if (total <= 0)
        return -1;
    // With weights {3, 0, 1} the total is 4. A draw of 2 is below 3, so index 0. A draw of 3 drops
    // to 0 past the first weight, fails 0 < 0 on the zero weight, and picks index 2.
    int drawn = below(total);
    for (std::size_t index = 0; index < weights.size(); ++index) {
        if (drawn < weights[index])
            return int(index);
        drawn -= weights[index];
    }
    return -1;
}

int StepChooser::below(int count)
{
    return count <= 0 ? 0 : int(m_random() % std::uint64_t(count));
}

} // namespace quorrin::desktop::walk

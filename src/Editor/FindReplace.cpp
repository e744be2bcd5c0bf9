/*
 * Finds every occurrence of a needle in the shown text with the same comparison as the search
 * across notes, drops any match that crosses a line or paragraph break, and returns the rest as a
 * sorted, non-overlapping list of start and length pairs. The other functions work on that list:
 * stepping to the next or previous match with wraparound, binary-searching the matches that touch
 * a span, finding the index of an exact selection, and formatting the counter label.
 */
#include "Editor/FindReplace.h"

#include "Core/Text/TextSearch.h"

#include <algorithm>

namespace quorrin::findreplace {

std::vector<TextMatch> findAll(const QString& text, const QString& needle, bool matchCase)
{
    std::vector<TextMatch> matches;
    if (needle.isEmpty())
        return matches;
    // The same comparison as the search across notes, so both find the same
    // words (canonical equivalence, full case folding).
    const SearchCase searchCase = matchCase ? SearchCase::Sensitive : SearchCase::Insensitive;
    const SearchableText haystack(text, searchCase);
    const SearchableText query(needle, searchCase);
    qsizetype from = 0;
    // After a kept match the search resumes at its end, so kept matches never overlap; after a
    // rejected one it resumes one character on, so a match starting inside it can still be found.
    while (const std::optional<TextRange> found = haystack.find(query, from)) {
        const QStringView matched = QStringView(text).mid(found->start, found->length);
        if (!matched.contains(QLatin1Char('\n')) && !matched.contains(QChar::ParagraphSeparator)) {
            matches.push_back({int(found->start), int(found->length)});
            from = found->end();
        } else {
            from = found->start + 1;
        }
        // A zero-length match would leave `from` where it was and loop forever.
        if (found->length == 0)
            break;
    }
    return matches;
}

std::optional<std::size_t> nextIndex(const std::vector<TextMatch>& matches, int from, bool forward)
{
    if (matches.empty())
        return std::nullopt;
    if (forward) {
        const auto found = std::find_if(matches.begin(), matches.end(), [&](const TextMatch& m) { return m.start >= from; });
        // No match starts at or after `from`, so the search wraps to the first: with starts 2, 8
        // and 15 and `from` 16, index 0.
        return found == matches.end() ? 0 : std::size_t(found - matches.begin());
    }
    const auto found =
        std::find_if(matches.rbegin(), matches.rend(), [&](const TextMatch& m) { return m.start < from; });
    // Turns the reverse iterator into a forward index: with starts 2, 8 and 15 and `from` 8, the
    // match at 2 is found, rend minus it is 1, so index 0; with `from` 1 nothing is found and the
    // last match, index 2, is chosen.
    return found == matches.rend() ? matches.size() - 1 : std::size_t(matches.rend() - found - 1);
}

std::pair<std::size_t, std::size_t> matchesWithin(const std::vector<TextMatch>& matches, int from, int to)
{
    // Both searches rely on the list being sorted and non-overlapping. A match ending exactly at
    // `from` lies outside: with [2,5) and [8,11), from 5 to 8 gives the empty range [1,1).
    const auto first = std::partition_point(matches.begin(), matches.end(),
                                            [from](const TextMatch& m) { return m.end() <= from; });
    const auto last = std::partition_point(first, matches.end(), [to](const TextMatch& m) { return m.start < to; });
    return {std::size_t(first - matches.begin()), std::size_t(last - matches.begin())};
}

std::optional<std::size_t> indexOf(const std::vector<TextMatch>& matches, int start, int length)
{
    // Only an exact start and length count, so a selection covering part of a match, or more than
    // one, has no index.
    const auto found = std::find(matches.begin(), matches.end(), TextMatch{start, length});
    if (found == matches.end())
        return std::nullopt;
    return std::size_t(found - matches.begin());
}

QString counterText(const QString& needle, std::size_t count, std::optional<std::size_t> current)
{
    if (needle.isEmpty())
        return {};
    if (count == 0)
        return QStringLiteral("无结果");
    if (!current)
        return QStringLiteral("%1 个").arg(count);
    // Shown one-based: index 1 of 5 reads "2 / 5".
    return QStringLiteral("%1 / %2").arg(*current + 1).arg(count);
}

} // namespace quorrin::findreplace

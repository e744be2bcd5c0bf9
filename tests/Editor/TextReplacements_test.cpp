/*
 * Tests TextReplacements, a list of replacements that each hold a stored position, the text
 * expected there and the pieces to put in its place. locate maps the stored positions onto a
 * document's plain text and returns where each stretch starts, or nothing when any stretch no
 * longer matches. swap takes those starts and exchanges each stretch with its pieces through a
 * cursor, keeping formats. It also updates the stored positions and texts, so locating and
 * swapping again restores the document.
 */
#include "Editor/TextReplacements.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quorrin {
namespace {

using Replacement = TextReplacements::Replacement;

TEST(TextReplacements, LocatesStretchesByStoredPositionsPastPlaceholders)
{
    // "ab\n\u200B\ncd ab": the placeholder of the empty line is not counted.
    const QString text = QStringLiteral("ab\n\u200B\ncd ab");
    struct Case {
        const char* name;
        std::vector<Replacement> replacements;
        std::optional<std::vector<int>> starts;
    };
    // In the stored text, without the placeholder, "ab\n\ncd ab" puts the second "ab" at 7; in the
    // document it sits at 8, after the placeholder. Likewise stored 4 becomes 5 and stored 3
    // becomes 4. Stored 8 leaves room for only one character, so "bc" cannot fit there; 12 lies
    // beyond the stored length of 9.
    const Case cases[] = {
        {"both", {{0, QStringLiteral("ab"), {}}, {7, QStringLiteral("ab"), {}}}, std::vector<int>{0, 8}},
        {"after the placeholder", {{4, QStringLiteral("cd"), {}}}, std::vector<int>{5}},
        {"empty, past the placeholder", {{3, QString(), {}}}, std::vector<int>{4}},
        {"one no longer there", {{0, QStringLiteral("ab"), {}}, {7, QStringLiteral("ax"), {}}}, std::nullopt},
        {"past the end", {{8, QStringLiteral("bc"), {}}}, std::nullopt},
        {"beyond the text", {{12, QString(), {}}}, std::nullopt},
    };
    // When a single stretch fails, the whole list gets nothing back, as the case where one stretch
    // is no longer there shows.
    for (const Case& c : cases)
        EXPECT_EQ(TextReplacements(c.replacements).locate(text), c.starts) << c.name;
}

QTextCharFormat weighted(int weight)
{
    // A char format whose only property is its font weight.
    QTextCharFormat format;
    format.setFontWeight(weight);
    return format;
}

// The text of the document with each character's weight, e.g. "a4b7".
QString withWeights(const QTextDocument& document)
{
    QString shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QChar c : it.fragment().text())
                shown += c + QString::number(it.fragment().charFormat().fontWeight() / 100);
        }
        shown += QLatin1Char('|');
    }
    return shown;
}

TEST(TextReplacements, SwapsBackAndForthWithFormatsAndPositions)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("xy"), weighted(400));
    cursor.insertText(QStringLiteral("Z"), weighted(700)); // the first match ends in bold
    cursor.insertText(QStringLiteral(" xy"), weighted(400));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("xy"), weighted(400));
    const QString before = withWeights(document);

    // "xyZ" becomes "long" (light), " xy" an empty stretch, the last "xy" "q".
    TextReplacements replacements({{0, QStringLiteral("xyZ"), {{QStringLiteral("long"), weighted(300)}}},
                                   {4, QStringLiteral("xy"), {}},
                                   {7, QStringLiteral("xy"), {{QStringLiteral("q"), weighted(900)}}}});
    // The stretches match the text just built, so locate gives starts here.
    replacements.swap(cursor, *replacements.locate(document.toPlainText()));
    // The "xy" after the space is removed and the space stays in weight 400; the first line
    // becomes "long " in weight 300, and "q" takes weight 900.
    EXPECT_EQ(withWeights(document), QStringLiteral("l3o3n3g3 4|q9|"));
    // "long " and its separator fill positions 0 to 5, so "q" sits at 6 and the cursor ends after
    // it at 7.
    EXPECT_EQ(cursor.position(), 7); // after the last one
    const std::vector<Replacement>& swapped = replacements.replacements();
    ASSERT_EQ(swapped.size(), 3u);
    // Each replacement now records where its new stretch begins, and its expected text becomes
    // what was put in, so the same list can find and undo it.
    EXPECT_EQ(swapped[0].position, 0);
    EXPECT_EQ(swapped[1].position, 5);
    EXPECT_EQ(swapped[2].position, 6);
    EXPECT_EQ(swapped[2].shown, QStringLiteral("q"));

    const std::optional<std::vector<int>> starts = replacements.locate(document.toPlainText());
    ASSERT_TRUE(starts);
    replacements.swap(cursor, *starts);
    // Swapping back restores "xyZ" with its bold Z and both "xy" stretches, each in its old
    // weight.
    EXPECT_EQ(withWeights(document), before);
    replacements.swap(cursor, *replacements.locate(document.toPlainText()));
    EXPECT_EQ(withWeights(document), QStringLiteral("l3o3n3g3 4|q9|"));
}

TEST(TextReplacements, SwappingIsOneEditOfTheDocument)
{
    QTextDocument document;
    document.documentLayout(); // a document reports changes once it has a layout
    document.setPlainText(QStringLiteral("ab ab\nab"));
    int changes = 0;
    // Counts every contentsChange the document emits from here on.
    QObject::connect(&document, &QTextDocument::contentsChange, [&](int, int, int) { ++changes; });
    TextReplacements replacements({{0, QStringLiteral("ab"), {{QStringLiteral("c"), {}}}},
                                   {3, QStringLiteral("ab"), {{QStringLiteral("c"), {}}}},
                                   {6, QStringLiteral("ab"), {{QStringLiteral("c"), {}}}}});
    QTextCursor cursor(&document);
    replacements.swap(cursor, *replacements.locate(document.toPlainText()));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("c c\nc"));
    // All three stretches are replaced under a single reported change.
    EXPECT_EQ(changes, 1);
}

TEST(TextReplacements, TellsBeforeTheReportWhetherWhatItPutInTookFormatsShownThereAndWhere)
{
    using Pieces = std::vector<TextReplacements::Piece>;
    struct Case {
        const char* name;
        Pieces instead;
        bool formatsKept;
        std::vector<int> from; // where a character of each one's format stood
    };
    // In "aB c", 'a' has weight 400 at 0 and 'B' has 700 at 1. A piece counts as keeping formats
    // only if its format is one of these, and from names that position. An empty list of pieces
    // counts as kept.
    const Case cases[] = {
        {"the first one's", {{QStringLiteral("x"), weighted(400)}}, true, {0}},
        {"the second one's", {{QStringLiteral("x"), weighted(700)}}, true, {1}},
        {"another", {{QStringLiteral("x"), weighted(300)}}, false, {}},
        {"one shown and another", {{QStringLiteral("x"), weighted(400)}, {QStringLiteral("y"), weighted(300)}}, false, {}},
        {"nothing put in", {}, true, {}},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        document.documentLayout();
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("a"), weighted(400));
        cursor.insertText(QStringLiteral("B c"), weighted(700));
        std::optional<bool> told;
        std::optional<bool> toldAtReport;
        // Copies whatever the callback has reported so far, so toldAtReport shows whether swap
        // called back before the document announced its change.
        QObject::connect(&document, &QTextDocument::contentsChange, [&](int, int, int) { toldAtReport = told; });
        TextReplacements replacements({{0, QStringLiteral("aB"), c.instead}});
        replacements.swap(cursor, *replacements.locate(document.toPlainText()), [&](bool kept) { told = kept; });
        EXPECT_EQ(toldAtReport, std::optional(c.formatsKept)) << c.name;
        std::vector<int> from;
        for (const editortext::ReplacedSpan::Piece& piece : replacements.putIn().at(0))
            from.push_back(piece.from);
        EXPECT_EQ(from, c.from) << c.name;
    }
}

} // namespace
} // namespace quorrin

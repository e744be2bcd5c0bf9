/*
 * Checks paragraphmarks::carriedMark, which reads the block id and the remarks role that an
 * AttributedString paragraph carries, against hand-built runs. A mark is expected only when every
 * character carries the same id, written as editortext::idString writes it, and the same role.
 */
#include "Editor/ParagraphMarks.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

const QUuid someID("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}");
const QUuid otherID("{0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d}");

// Builds attributes with a 14-point system font plus each custom attribute whose argument is not
// null; the empty default leaves the character unmarked.
TextAttributes marked(const QString& id, const QString& role = {})
{
    TextAttributes attributes;
    attributes.font = TextFont::system(14);
    if (!id.isNull())
        attributes.custom[EditorAttribute::blockID] = id;
    if (!role.isNull())
        attributes.custom[EditorAttribute::blockRole] = role;
    return attributes;
}

// What a paragraph carries of its mark decides whether it is marked again.
TEST(ParagraphMarks, AParagraphCarriesAMarkOnlyWhenEveryCharacterCarriesIt)
{
    using Mark = editortext::WriteBack::Mark;
    const QString id = editortext::idString(someID);
    struct Case {
        const char* name;
        std::vector<std::pair<QString, TextAttributes>> runs;
        std::optional<Mark> expected;
    };
    TextAttributes bold = marked(id);
    bold.font->bold = true;
    // A paragraph's line break counts like its other characters, and differing fonts do not
    // matter, only id and role. A lowercased id string is not recognised, and an empty paragraph
    // carries no mark.
    const Case cases[] = {
        {"line and break", {{"ab", marked(id)}, {"\n", marked(id)}}, Mark{someID, false}},
        {"formats differ, mark alike", {{"ab", marked(id)}, {"c", bold}}, Mark{someID, false}},
        {"remarks", {{"ab", marked(id, editortext::remarksRole)}}, Mark{someID, true}},
        {"break of another block", {{"ab", marked(id)}, {"\n", marked(editortext::idString(otherID))}}, std::nullopt},
        {"last character unmarked", {{"ab", marked(id)}, {"c", marked({})}}, std::nullopt},
        {"first character unmarked", {{"a", marked({})}, {"bc", marked(id)}}, std::nullopt},
        {"remarks and line", {{"ab", marked(id, editortext::remarksRole)}, {"\n", marked(id)}}, std::nullopt},
        {"line and remarks", {{"ab", marked(id)}, {"\n", marked(id, editortext::remarksRole)}}, std::nullopt},
        {"another role", {{"ab", marked(id, QStringLiteral("other"))}}, std::nullopt},
        {"id written otherwise", {{"ab", marked(id.toLower())}}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        AttributedString paragraph;
        for (const auto& [text, attributes] : test.runs)
            paragraph.append(text, attributes);
        // A null result means the paragraph is to be treated as unmarked; a Mark pairs the id with
        // whether the text belongs to the remarks.
        EXPECT_EQ(paragraphmarks::carriedMark(paragraph), test.expected);
    }
}

} // namespace
} // namespace quorrin

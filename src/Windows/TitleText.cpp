/*
 * Turns typed or rich text into a note's name: zero-width spaces go, text is cut on grapheme
 * boundaries to maximumLength, and rename keeps a rich form only when it matches the plain title;
 * windowTitle builds the window's caption.
 */
#include "Windows/TitleText.h"

#include "Core/Text/Rtf.h"
#include "Domain/RichText.h"
#include "Editor/EditorText.h"

#include <QTextBoundaryFinder>

namespace quorrin::TitleText {
namespace {

using editortext::zeroWidthSpace;

// The zero-width space holds an empty line open in the note's text; it is
// nothing a name shows.
AttributedString withoutZeroWidthSpaces(const AttributedString& text)
{
    AttributedString result = text;
    const QString& characters = text.string();
    // Walks backwards so removing a character never shifts the indices still to visit.
    for (qsizetype at = characters.size() - 1; at >= 0; --at) {
        if (characters.at(at) == zeroWidthSpace)
            result.replace(int(at), 1, AttributedString());
    }
    return result;
}

} // namespace

int lengthOfFirstCharacters(const QString& text, int count)
{
    if (count <= 0)
        return 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    // Each boundary after position 0 ends one grapheme; for "e" plus a combining accent then "x",
    // a count of 1 returns 2.
    while (graphemes.toNextBoundary() != -1) {
        if (++characters == count)
            return int(graphemes.position());
    }
    // Text with fewer than count graphemes is kept whole.
    return int(text.size());
}

QString firstCharacters(const QString& text, int count)
{
    return text.left(lengthOfFirstCharacters(text, count));
}

QString plainTitle(const QString& typed)
{
    QString flattened = typed;
    flattened.remove(zeroWidthSpace);
    // Only line feeds become blanks here; other breaks inside the text stay.
    flattened.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // trimmed() drops blanks and every kind of line break at both ends.
    return firstCharacters(flattened.trimmed(), maximumLength);
}

AttributedString sanitized(const AttributedString& source, const TextFont& titleFont)
{
    AttributedString title = withoutZeroWidthSpaces(source);
    const int length = title.length();
    title.setParagraphStyle(0, length, std::nullopt);
    for (const QString& mark : {EditorAttribute::blockID, EditorAttribute::blockRole,
                                EditorAttribute::presentationSpacing, EditorAttribute::presentationIndent,
                                EditorAttribute::presentationTail})
        title.removeCustom(0, length, mark);
    // A name holds no embedded file: a picture pasted into the first line
    // stays a plain placeholder character, not a file the title would name.
    title.removeCustom(0, length, rtf::attachmentAttribute);

    // Cut at the same grapheme limit plainTitle uses, on a grapheme boundary.
    const int kept = lengthOfFirstCharacters(title.string(), maximumLength);
    if (kept < title.length())
        title.replace(kept, title.length() - kept, AttributedString());

    if (!title.isEmpty()) {
        // Only the first character's attributes are checked; if it lacks a font, the whole title
        // gets titleFont, over any fonts later characters carried.
        const TextAttributes first = title.attributesAt(0);
        if (!first.font)
            title.setFont(0, title.length(), titleFont);
        if (!first.foreground)
            title.setForeground(0, title.length(), TextColor::dynamicText());
    }
    return title;
}

Rename rename(const AttributedString& typedText, const TextFont& titleFont)
{
    const AttributedString typed = withoutZeroWidthSpaces(typedText);
    const QString plain = plainTitle(typed.string());
    if (plain.isEmpty())
        return {};
    Rename result{plain, std::nullopt};
    // Equal only when trimming was all plainTitle did: a line feed turned to a blank or a cut
    // makes them differ, and the rich form is dropped.
    if (typed.string().trimmed() == plain) {
        AttributedString rich = sanitized(typed, titleFont);
        if (!rich.isEmpty())
            result.rich = std::move(rich);
    }
    return result;
}

QString windowTitle(const Note& note)
{
    // An empty custom title counts as none.
    if (note.customTitle && !note.customTitle->isEmpty())
        return QStringLiteral("Quorrin — ") + note.title();
    return QStringLiteral("Quorrin");
}

} // namespace quorrin::TitleText

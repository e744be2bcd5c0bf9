/*
 * Reads a QTextDocument for the editor: the character format at a position, the text length
 * without the document's closing character, and paragraphs with their start positions.
 * readParagraphs walks the blocks in order and gives each one to a callback. A ParagraphReader
 * adds the block format's presentation amounts to every character's attributes. addPresentation
 * and samePresentation copy and compare the same four presentation properties between formats.
 */
#include "Editor/EditorDocument.h"

#include "Editor/TextDocumentConversion.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace quorrin::editordoc {

QTextCharFormat charFormatAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid())
        return {};
    // The position of a block's last character is its separator, so it takes the next block's
    // character format, or a default one at the document's end.
    if (position == block.position() + block.length() - 1)
        return block.next().isValid() ? block.next().charFormat() : QTextCharFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat();
    }
    return {};
}

int textLength(const QTextDocument& document)
{
    // characterCount includes the closing paragraph separator: for "ab" it is 3, and the text
    // length is 2.
    return document.characterCount() - 1;
}

namespace {

constexpr std::array presentationProperties{textdoc::PresentationIndent, textdoc::PresentationTail,
                                            textdoc::PresentationSpacing, textdoc::PresentationBase};

} // namespace

void addPresentation(QTextBlockFormat& format, const QTextCharFormat& marks)
{
    for (const int property : presentationProperties)
        format.setProperty(property, marks.property(property));
}

bool samePresentation(const QTextFormat& a, const QTextFormat& b)
{
    return std::all_of(presentationProperties.begin(), presentationProperties.end(), [&](int property) {
        return a.property(property) == b.property(property);
    });
}

namespace {

// The block's presentation amounts, over whatever the characters carry.
// Paragraphs mostly share their block format: its amounts are converted
// once for a row of them.
class PresentationAttributes {
public:
    void operator()(TextAttributes& attributes, const QTextBlockFormat& format)
    {
        // Amounts are converted again only when the block format changes, so a row of paragraphs
        // sharing one format converts them once.
        if (!m_format || *m_format != format) {
            m_format = format;
            m_amounts.clear();
            // Without a tail property no amounts are kept, and the characters get none.
            if (format.hasProperty(textdoc::PresentationTail)) {
                const std::array<std::pair<const QString&, int>, 4> keys{{
                    {EditorAttribute::presentationIndent, textdoc::PresentationIndent},
                    {EditorAttribute::presentationTail, textdoc::PresentationTail},
                    {EditorAttribute::presentationSpacing, textdoc::PresentationSpacing},
                    {EditorAttribute::presentationBase, textdoc::PresentationBase},
                }};
                for (const auto& [name, property] : keys) {
                    // A property that fromVariant cannot convert is left out.
                    if (auto value = textdoc::fromVariant(format.property(property)))
                        m_amounts.emplace_back(name, std::move(*value));
                }
            }
        }
        for (const auto& [name, value] : m_amounts)
            attributes.custom[name] = value;
    }

private:
    std::optional<QTextBlockFormat> m_format;
    std::vector<std::pair<QString, CustomAttributeValue>> m_amounts;
};

} // namespace

ParagraphReader::ParagraphReader()
    : m_formats(PresentationAttributes())
{
}

// This reader shares `formats` with other reads instead of keeping a cache of its own.
ParagraphReader::ParagraphReader(textdoc::FormatCache& formats)
    : m_formats(formats, PresentationAttributes())
{
}

AttributedString ParagraphReader::read(const QTextBlock& block, int position, bool withSeparator)
{
    return textdoc::readBlock(block, position, withSeparator, m_formats);
}

void readParagraphs(const QTextDocument& document, const std::function<void(editortext::Paragraph)>& take)
{
    ParagraphReader reader;
    int position = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        const bool hasSeparator = block.next().isValid();
        // A final empty block after a line break is the editor's line, not a paragraph. In an
        // empty document position is 0, so its one empty block is still given.
        if (!hasSeparator && block.length() == 1 && position > 0)
            break;
        take({reader.read(block, position, hasSeparator), position});
        // block.length() includes the separator, so position becomes the next block's start.
        position += block.length();
    }
}

std::vector<editortext::Paragraph> readParagraphs(const QTextDocument& document)
{
    std::vector<editortext::Paragraph> paragraphs;
    readParagraphs(document, [&](editortext::Paragraph paragraph) { paragraphs.push_back(std::move(paragraph)); });
    return paragraphs;
}

QString fontFamilyFor(const QString& name)
{
    // A family that is not installed falls back to the system family.
    if (name == TextFont::systemFamily() || !QFontDatabase::families().contains(name))
        return TextFont::systemFamily();
    return name;
}

} // namespace quorrin::editordoc

/*
 * Converts between the editor's AttributedString, runs of TextAttributes over one QString, and a
 * QTextDocument. On the way in, charFormat and blockFormat map attributes onto Qt formats, storing
 * the editor's own values in user properties beside the Qt values they show, and insert walks runs
 * and paragraph separators, giving each block its format before its text goes in. On the way out,
 * attributes and paragraphStyle map formats back, preferring the stored values, while
 * appendFragments walks a block's fragments and FormatCache keeps conversions by format index,
 * optionally layered on a base cache and finished by a completion callback. Custom attributes with
 * a known name get their own property; all others travel in one map property.
 */
#include "Editor/TextDocumentConversion.h"
#include "Editor/LinkDetection.h"

#include "Domain/RichText.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace quorrin::textdoc {
namespace {

struct NamedProperty {
    // Held by reference: the entries refer to the attribute-name strings themselves, which must
    // outlive this static table.
    const QString& name;
    int property;
};

const std::array<NamedProperty, 7>& namedProperties()
{
    // attributes() reads these in table order.
    static const std::array<NamedProperty, 7> table = {{
        {links::attribute, Link},
        {EditorAttribute::blockID, BlockID},
        {EditorAttribute::blockRole, BlockRole},
        {EditorAttribute::presentationBase, PresentationBase},
        {EditorAttribute::presentationTail, PresentationTail},
        {EditorAttribute::presentationIndent, PresentationIndent},
        {EditorAttribute::presentationSpacing, PresentationSpacing},
    }};
    return table;
}

Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    // Natural follows the text's direction; Left and Right add AlignAbsolute, so right-to-left
    // text does not mirror them.
    case TextAlignment::Natural: return Qt::AlignLeading;
    case TextAlignment::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Justified: return Qt::AlignJustify;
    }
    return Qt::AlignLeading;
}

// Checked from justify down to absolute left; plain AlignLeft without AlignAbsolute reads as
// Natural, so each of the five values qtAlignment makes comes back as itself.
TextAlignment alignmentFromQt(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignJustify)
        return TextAlignment::Justified;
    if (alignment & Qt::AlignHCenter)
        return TextAlignment::Center;
    if (alignment & Qt::AlignRight)
        return TextAlignment::Right;
    if ((alignment & Qt::AlignLeft) && (alignment & Qt::AlignAbsolute))
        return TextAlignment::Left;
    return TextAlignment::Natural;
}

QString applicationFontFamily()
{
    // What the system family stands for inside Qt.
    return QGuiApplication::font().family();
}

std::array<double, 4> clampedComponents(const Rgba& color)
{
    // Each component is held to [0, 1]: a red of 1.2 becomes 1.0 both in the shown color and in
    // the exact components stored beside it.
    return {std::clamp(color.red, 0.0, 1.0), std::clamp(color.green, 0.0, 1.0),
            std::clamp(color.blue, 0.0, 1.0), std::clamp(color.alpha, 0.0, 1.0)};
}

QColor qtColor(const std::array<double, 4>& c)
{
    // Converts to float, so the shown color can lose precision the stored doubles keep.
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

// Appends the characters [start, end) of the block that starts at
// `position`, and its separator when that lies inside, one fragment after
// another: each fragment's attributes are made once and either extend the
// last run or start a new one. Positions are counted along, not asked of the
// document, which finds each in a tree.
void appendFragments(const QTextBlock& block, int position, int start, int end, AttributedString& text,
                     FormatCache& cache)
{
    // The block's last position, its separator.
    const int separator = position + block.length() - 1;
    const int blockIndex = block.blockFormatIndex();
    // Deferred: the block format is fetched only when the cache has to convert.
    const auto blockFormat = [&block] { return block.blockFormat(); };
    for (auto it = block.begin(); !it.atEnd() && position < end; ++it) {
        const QTextFragment fragment = it.fragment();
        const int length = fragment.length();
        // Clips the fragment to [start, end): a fragment of 10 at position 100 with start 105
        // gives [105, 110), taken from its text at offset 5.
        const int from = std::max(start, position);
        const int to = std::min(end, position + length);
        if (from < to) {
            const TextAttributes& attributes = cache.attributes(
                fragment.charFormatIndex(), [&fragment] { return fragment.charFormat(); }, blockIndex, blockFormat);
            text.append(fragment.text().mid(from - position, to - from), attributes);
        }
        position += length;
    }
    // The separator is read only when it lies inside the range.
    if (separator < start || separator >= end)
        return;
    const QTextBlock next = block.next();
    // The last block has no next block, so its separator is never read as "\n".
    if (next.isValid())
        text.append(QStringLiteral("\n"),
                    cache.attributes(next.charFormatIndex(), [&next] { return next.charFormat(); }, blockIndex,
                                     blockFormat));
}

} // namespace

bool isParagraphSeparator(QChar c)
{
    // Line feed, carriage return and U+2029 all count as paragraph separators.
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

namespace {

// The last paragraph separator in [from, to), or `from`.
int lastParagraphSeparator(const QString& s, int from, int to)
{
    // Stops above `from`, which is returned when nothing is found; for "a\nb\nc" with from 1 and
    // to 5 the result is 3.
    for (int i = to - 1; i > from; --i) {
        if (isParagraphSeparator(s.at(i)))
            return i;
    }
    return from;
}

// Whether QTextCursor::insertText splits [from, to) into paragraphs where
// insert does: it takes "\r\n" as one separator, and frame marks as
// separators too.
bool splitsAsHere(const QString& s, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const QChar c = s.at(i);
        // Any of these makes one insertText split differently from insert, so the caller inserts
        // those paragraphs one at a time.
        if (c == QLatin1Char('\r') || c == QChar(0xfdd0) || c == QChar(0xfdd1))
            return false;
    }
    return true;
}

} // namespace

std::optional<int> propertyOf(const QString& customName)
{
    // A linear search over the seven entries, comparing names by value.
    for (const NamedProperty& entry : namedProperties()) {
        if (entry.name == customName)
            return entry.property;
    }
    return std::nullopt;
}

QVariant toVariant(const CustomAttributeValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    // Anything that is neither text nor a number is taken as the list of numbers.
    return QVariant::fromValue(std::get<QList<double>>(value));
}

std::optional<CustomAttributeValue> fromVariant(const QVariant& value)
{
    // Whole and floating numbers alike come back as doubles.
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toDouble();
    default: break;
    }
    // A stored QList<double> is taken as it is.
    if (value.canConvert<QList<double>>() && value.metaType() == QMetaType::fromType<QList<double>>())
        return value.value<QList<double>>();
    // A generic variant list is taken only when every item converts to a number; one that does not
    // rejects the whole value.
    if (value.typeId() == QMetaType::QVariantList) {
        QList<double> numbers;
        for (const QVariant& item : value.toList()) {
            bool ok = false;
            numbers.append(item.toDouble(&ok));
            if (!ok)
                return std::nullopt;
        }
        return numbers;
    }
    // Callers skip an attribute whose value yields nothing.
    return std::nullopt;
}

QTextCharFormat charFormat(const TextAttributes& a)
{
    QTextCharFormat format;
    if (a.font) {
        // The system family is written as the application's font family plus a flag, so reading
        // gives the system family back rather than the resolved name.
        const bool system = a.font->family == TextFont::systemFamily();
        format.setFontFamilies(QStringList{system ? applicationFontFamily() : a.font->family});
        if (system)
            format.setProperty(SystemFont, true);
        // A size of zero or less leaves Qt's size unset; since the family is always set,
        // attributes() then reads the size as 14.
        if (a.font->pointSize > 0)
            format.setFontPointSize(a.font->pointSize);
        // Only bold or normal is written; reading counts DemiBold and heavier as bold.
        format.setFontWeight(a.font->bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(a.font->italic);
    }
    if (a.foreground) {
        // A dynamic color sets no brush; foreground() checks this flag first.
        if (a.foreground->isDynamic()) {
            format.setProperty(DynamicTextColor, true);
        } else {
            const auto components = clampedComponents(*a.foreground->rgba);
            format.setForeground(qtColor(components));
            // The clamped doubles are kept so that reading back can return them rather than the
            // float-rounded QColor.
            format.setProperty(ExactColor, QVariant::fromValue(QList<double>(components.begin(), components.end())));
        }
    }
    // Qt knows only on or off; the style number has its own property, and reading takes 1 when
    // that property is absent.
    if (a.underlineStyle != 0) {
        format.setFontUnderline(true);
        format.setProperty(UnderlineStyle, a.underlineStyle);
    }
    if (a.strikethroughStyle != 0) {
        format.setFontStrikeOut(true);
        format.setProperty(StrikethroughStyle, a.strikethroughStyle);
    }
    QVariantMap others;
    // Known names get their own property; all others gather into one map.
    for (const auto& [name, value] : a.custom) {
        if (const auto property = propertyOf(name))
            format.setProperty(*property, toVariant(value));
        else
            others.insert(name, toVariant(value));
    }
    if (!others.isEmpty())
        format.setProperty(OtherCustom, others);
    return format;
}

QTextBlockFormat blockFormat(const std::optional<ParagraphStyle>& style)
{
    QTextBlockFormat format;
    if (!style)
        return format;
    // Marks a block whose style values are stored, so paragraphStyle reads them back as given
    // rather than from Qt's clipped margins.
    format.setProperty(ParagraphStyleSet, true);
    format.setProperty(Alignment, int(style->alignment));
    format.setProperty(FirstLineHeadIndent, style->firstLineHeadIndent);
    format.setProperty(HeadIndent, style->headIndent);
    format.setProperty(TailIndent, style->tailIndent);
    format.setProperty(ParagraphSpacing, style->paragraphSpacing);
    format.setProperty(ParagraphSpacingBefore, style->paragraphSpacingBefore);
    format.setProperty(LineSpacing, style->lineSpacing);

    // What Qt shows: head indent as the left margin, the first line relative to it.
    const double head = std::max(style->headIndent, 0.0);
    format.setAlignment(qtAlignment(style->alignment));
    format.setLeftMargin(head);
    format.setTextIndent(std::max(style->firstLineHeadIndent, 0.0) - head);
    format.setRightMargin(style->tailIndent < 0 ? -style->tailIndent : 0);
    format.setBottomMargin(std::max(style->paragraphSpacing, 0.0));
    format.setTopMargin(std::max(style->paragraphSpacingBefore, 0.0));
    // A spacing of zero or less keeps Qt's default line height.
    if (style->lineSpacing > 0)
        format.setLineHeight(style->lineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

std::optional<ParagraphStyle> paragraphStyle(const QTextBlockFormat& format)
{
    if (format.boolProperty(ParagraphStyleSet)) {
        ParagraphStyle style;
        const int alignment = format.intProperty(Alignment);
        // An out-of-range stored number falls back to Natural.
        style.alignment = alignment >= int(TextAlignment::Natural) && alignment <= int(TextAlignment::Justified)
            ? TextAlignment(alignment) : TextAlignment::Natural;
        style.firstLineHeadIndent = format.doubleProperty(FirstLineHeadIndent);
        style.headIndent = format.doubleProperty(HeadIndent);
        style.tailIndent = format.doubleProperty(TailIndent);
        style.paragraphSpacing = format.doubleProperty(ParagraphSpacing);
        style.paragraphSpacingBefore = format.doubleProperty(ParagraphSpacingBefore);
        style.lineSpacing = format.doubleProperty(LineSpacing);
        return style;
    }
    // A block made by Qt itself (pasted HTML, for example): read what it shows.
    const bool hasNative = format.hasProperty(QTextFormat::BlockLeftMargin)
        || format.hasProperty(QTextFormat::TextIndent) || format.hasProperty(QTextFormat::BlockRightMargin)
        || format.hasProperty(QTextFormat::BlockBottomMargin) || format.hasProperty(QTextFormat::BlockTopMargin)
        || format.hasProperty(QTextFormat::BlockAlignment) || format.hasProperty(QTextFormat::LineHeight);
    // With neither stored values nor Qt's own, the block has no style.
    if (!hasNative)
        return std::nullopt;
    ParagraphStyle style;
    style.alignment = alignmentFromQt(format.alignment());
    style.headIndent = format.leftMargin();
    // The inverse of blockFormat's mapping: first line = left margin + text indent, tail = minus
    // the right margin.
    style.firstLineHeadIndent = format.leftMargin() + format.textIndent();
    style.tailIndent = -format.rightMargin();
    style.paragraphSpacing = format.bottomMargin();
    style.paragraphSpacingBefore = format.topMargin();
    if (format.lineHeightType() == QTextBlockFormat::LineDistanceHeight)
        style.lineSpacing = format.lineHeight();
    return style;
}

FormatCache::FormatCache(Completion complete)
    : m_complete(std::move(complete))
{
}

// Layers on `base`, which is not owned and must outlive this cache.
FormatCache::FormatCache(FormatCache& base, Completion complete)
    : m_complete(std::move(complete))
    , m_base(&base)
{
}

// The key packs the character format index in its high 32 bits and the block format index in its
// low 32 bits.
FormatCache::Seen& FormatCache::met(quint64 key, const QTextCharFormat& charFormat,
                                    const QTextBlockFormat& blockFormat)
{
    Seen& seen = m_seen[key];
    if (m_base) {
        // The base does the conversion and caches it; this cache copies the result and runs its
        // own completion on the copy.
        seen.attributes = m_base->attributes(
            int(key >> 32), [&charFormat] { return charFormat; }, int(quint32(key)), [&blockFormat] { return blockFormat; });
        if (m_complete)
            m_complete(seen.attributes, blockFormat);
    } else {
        seen.attributes = converted(charFormat, blockFormat);
    }
    seen.charFormat = charFormat;
    seen.blockFormat = blockFormat;
    return seen;
}

TextAttributes FormatCache::converted(const QTextCharFormat& charFormat, const QTextBlockFormat& blockFormat)
{
    // Formats that differ only in their block id share one conversion of the rest.
    if (charFormat.hasProperty(BlockID)) {
        QTextCharFormat without = charFormat;
        without.clearProperty(BlockID);
        // A reference into m_unmarked, which the next miss may overwrite; it is copied below
        // before that can happen.
        const TextAttributes& shared = unmarked(without, blockFormat);
        // The mark goes on last; where the rest names a block id already (in
        // a table of other attributes, say), the whole conversion decides.
        if (!shared.custom.contains(EditorAttribute::blockID)) {
            TextAttributes marked = shared;
            // A mark whose value cannot be read is dropped.
            if (auto mark = fromVariant(charFormat.property(BlockID)))
                m_marks.set(marked.custom, *mark);
            return marked;
        }
    }
    // With no id, or where the rest already names a block id, the whole format is converted.
    return convert(charFormat, blockFormat);
}

const TextAttributes& FormatCache::unmarked(const QTextCharFormat& charFormat, const QTextBlockFormat& blockFormat)
{
    // Holds up to 32 entries; once full, m_replaced cycles through the slots, so the 33rd new
    // format goes in slot 0 and the 34th in slot 1.
    constexpr std::size_t kept = 32;
    // A linear search comparing both formats by value.
    for (const Unmarked& entry : m_unmarked) {
        if (entry.blockFormat == blockFormat && entry.charFormat == charFormat)
            return entry.attributes;
    }
    Unmarked made{charFormat, blockFormat, convert(charFormat, blockFormat)};
    if (m_unmarked.size() < kept) {
        m_unmarked.push_back(std::move(made));
        // The reference stays valid only until the next miss adds or replaces an entry.
        return m_unmarked.back().attributes;
    }
    Unmarked& slot = m_unmarked[m_replaced];
    m_replaced = (m_replaced + 1) % kept;
    slot = std::move(made);
    return slot.attributes;
}

TextAttributes FormatCache::convert(const QTextCharFormat& charFormat, const QTextBlockFormat& blockFormat) const
{
    // The completion runs on every fresh conversion.
    TextAttributes converted = textdoc::attributes(charFormat, blockFormat);
    if (m_complete)
        m_complete(converted, blockFormat);
    return converted;
}

std::optional<TextColor> foreground(const QTextCharFormat& format)
{
    // Checked before the brush, since a dynamic color sets none.
    if (format.boolProperty(DynamicTextColor))
        return TextColor::dynamicText();
    // No brush means no color attribute.
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return std::nullopt;
    const QColor shown = format.foreground().color();
    const QList<double> exact = format.property(ExactColor).value<QList<double>>();
    // The exact components are used only while they still make the shown color; a brush changed
    // since, by a paste or an edit, is read as shown.
    if (exact.size() == 4 && qtColor({exact[0], exact[1], exact[2], exact[3]}) == shown)
        return TextColor::fixed(Rgba{exact[0], exact[1], exact[2], exact[3]});
    return TextColor::fixed(Rgba{shown.redF(), shown.greenF(), shown.blueF(), shown.alphaF()});
}

TextAttributes attributes(const QTextCharFormat& format, const QTextBlockFormat& block)
{
    TextAttributes a;
    // Without a family or size the run has no font attribute at all.
    if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize)) {
        TextFont font;
        const QStringList families = format.fontFamilies().toStringList();
        // The system flag, or no family, gives the system family.
        font.family = format.boolProperty(SystemFont) || families.isEmpty() ? TextFont::systemFamily()
                                                                              : families.front();
        font.pointSize = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 14;
        // DemiBold and heavier count as bold.
        font.bold = format.fontWeight() >= QFont::DemiBold;
        font.italic = format.fontItalic();
        a.font = font;
    }
    a.foreground = foreground(format);
    if (format.fontUnderline())
        a.underlineStyle = format.hasProperty(UnderlineStyle) ? format.intProperty(UnderlineStyle) : 1;
    if (format.fontStrikeOut())
        a.strikethroughStyle = format.hasProperty(StrikethroughStyle) ? format.intProperty(StrikethroughStyle) : 1;
    // Values that fromVariant cannot read are skipped.
    for (const NamedProperty& entry : namedProperties()) {
        if (!format.hasProperty(entry.property))
            continue;
        if (auto value = fromVariant(format.property(entry.property)))
            a.custom[entry.name] = std::move(*value);
    }
    // Read after the named properties, so a map entry with the same name replaces one of them.
    const QVariantMap others = format.property(OtherCustom).toMap();
    for (auto it = others.begin(); it != others.end(); ++it) {
        if (auto value = fromVariant(it.value()))
            a.custom[it.key()] = std::move(*value);
    }
    // Read from the block, so every run of a paragraph carries that paragraph's style.
    a.paragraphStyle = paragraphStyle(block);
    return a;
}

namespace {

// The formats of the runs of one insert. The paragraphs of a long text
// differ mostly in nothing but the block id each is marked with: the formats
// a run's attributes make are worked out once for all runs that differ only
// in that mark, which is then set on a copy. A property set again keeps its
// place among the others, so each format is the very one charFormat() makes.
class RunFormats {
public:
    // The table keys attributes apart from their block id.
    explicit RunFormats(const BlockFormatCompletion& complete)
        : m_complete(complete)
        , m_made(EditorAttribute::blockID)
    {
    }

    QTextCharFormat charFormat(const TextAttributes& attributes)
    {
        const Made& made = madeFor(attributes);
        QTextCharFormat format = made.chars;
        const auto mark = attributes.custom.find(EditorAttribute::blockID);
        // The cached format holds the mark of the run that made it; only a different mark is set
        // over it.
        if (mark != attributes.custom.end() && !(made.mark && *made.mark == mark->second))
            format.setProperty(BlockID, toVariant(mark->second));
        return format;
    }

    // The format of a paragraph that starts with such a run, completed with
    // the format of the first run that made it: a completion takes nothing
    // from the mark.
    const QTextBlockFormat& blockFormat(const TextAttributes& attributes)
    {
        Made& made = madeFor(attributes);
        // Built once per entry and completed with the format of the run that made it.
        if (!made.block) {
            QTextBlockFormat block = textdoc::blockFormat(attributes.paragraphStyle);
            if (m_complete)
                m_complete(block, made.chars);
            made.block = std::move(block);
        }
        return *made.block;
    }

private:
    struct Made {
        QTextCharFormat chars;                    // with the mark of the attributes that made it
        std::optional<CustomAttributeValue> mark; // that mark
        std::optional<QTextBlockFormat> block;
    };

    Made& madeFor(const TextAttributes& attributes)
    {
        // Stores the full format of the first attributes that reach this entry, with their mark.
        return m_made.entry(attributes, [&] {
            const auto mark = attributes.custom.find(EditorAttribute::blockID);
            return Made{textdoc::charFormat(attributes),
                        mark == attributes.custom.end() ? std::nullopt : std::optional(mark->second), std::nullopt};
        });
    }

    // A reference to the caller's completion; a RunFormats lives only for one insert.
    const BlockFormatCompletion& m_complete;
    AttributesApartTable<Made> m_made;
};

} // namespace

void insert(QTextCursor& cursor, const AttributedString& text, const BlockFormatCompletion& complete)
{
    // Inserted text replaces the selection.
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    // A paragraph that starts at a block start gives that block its style; a
    // block split off by a separator first keeps the format the rest of the
    // original block had.
    const QTextBlockFormat original = cursor.blockFormat();
    bool atParagraphStart = cursor.atBlockStart();
    // Whether the cursor's block was inserted with the format of the
    // paragraph that starts there, which then needs no setting.
    bool formatted = false;
    RunFormats formats(complete);
    const QString& s = text.string();
    const std::vector<AttributedString::Run>& runs = text.runs();
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const AttributedString::Run& run = runs[index];
        const QTextCharFormat format = formats.charFormat(run.attributes);
        const int end = run.start + run.length;
        int position = run.start;
        while (position < end) {
            int separator = position;
            // Scans only to the end of the run: a run's text is inserted with one format.
            while (separator < end && !isParagraphSeparator(s.at(separator)))
                ++separator;
            if (atParagraphStart && separator >= position) {
                // insertBlock may already have given this block its paragraph's format.
                if (!formatted)
                    cursor.setBlockFormat(formats.blockFormat(run.attributes));
                // The run's further paragraphs take the same format: up to its
                // last separator Qt splits them off itself, in one insert.
                const int last = lastParagraphSeparator(s, separator, end);
                if (last > separator && splitsAsHere(s, position, last))
                    separator = last;
            }
            if (separator > position) {
                cursor.insertText(s.mid(position, separator - position), format);
                atParagraphStart = false;
            }
            if (separator < end) {
                // A paragraph follows in the text: its block goes in with its format.
                const int next = separator + 1;
                // The next paragraph's first character lies in this run unless the separator is
                // its last character; then it lies in the next run, and after the last run there
                // is none.
                const AttributedString::Run* following
                    = next < end ? &run : index + 1 < runs.size() ? &runs[index + 1] : nullptr;
                // Records that the new block already has its paragraph's format.
                formatted = following != nullptr;
                // The separator itself takes the current run's character format.
                cursor.insertBlock(following ? formats.blockFormat(following->attributes) : original, format);
                atParagraphStart = true;
                position = next;
            } else {
                position = end;
            }
        }
    }
    // What followed the cursor moved on into the last block, which took the
    // last paragraph's format as it went in: set once more, so that the
    // document reports those characters as changed too.
    if (formatted)
        cursor.setBlockFormat(cursor.blockFormat());
}

void setContents(QTextDocument& document, const AttributedString& text, const std::function<void()>& prepare,
                 const BlockFormatCompletion& complete)
{
    // prepare runs on the emptied document, before any text goes in.
    document.clear();
    if (prepare)
        prepare();
    QTextCursor cursor(&document);
    // The whole insert is one edit block.
    cursor.beginEditBlock();
    insert(cursor, text, complete);
    cursor.endEditBlock();
}

AttributedString read(const QTextDocument& document, int start, int length)
{
    FormatCache cache;
    return read(document, start, length, cache);
}

AttributedString read(const QTextDocument& document, int start, int length, FormatCache& cache)
{
    // Leaves out the final separator Qt always keeps: a document of 50 characters has
    // characterCount 51, so read(40, 20) ends at 50.
    const int total = document.characterCount() - 1;
    start = std::clamp(start, 0, total);
    const int end = std::clamp(start + std::max(length, 0), start, total);
    AttributedString text;
    QTextBlock block = document.findBlock(start);
    // Positions are counted along from the first block's start; the loop ends once a block starts
    // at or past `end`.
    for (int position = block.position(); block.isValid() && position < end; block = block.next()) {
        appendFragments(block, position, start, end, text, cache);
        position += block.length();
    }
    return text;
}

AttributedString contents(const QTextDocument& document)
{
    // The whole text, without Qt's final separator.
    return read(document, 0, document.characterCount() - 1);
}

AttributedString readBlock(const QTextBlock& block, bool withSeparator)
{
    FormatCache cache;
    return readBlock(block, block.position(), withSeparator, cache);
}

AttributedString readBlock(const QTextBlock& block, int position, bool withSeparator, FormatCache& cache)
{
    AttributedString text;
    // Ends before the separator, or includes it; with it, "\n" appears only when a next block
    // exists.
    const int end = position + block.length() - (withSeparator ? 0 : 1);
    appendFragments(block, position, position, end, text, cache);
    return text;
}

QString plainText(const QTextDocument& document, int start, int length)
{
    const int total = document.characterCount() - 1;
    start = std::clamp(start, 0, total);
    const int end = std::clamp(start + std::max(length, 0), start, total);
    // QTextCursor takes a non-const document; the cursor here only selects and reads.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // selectedText gives U+2029 between paragraphs; "\n" matches what read() gives.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace quorrin::textdoc

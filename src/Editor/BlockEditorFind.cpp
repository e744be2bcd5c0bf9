// Find and replace over the note's shown text.
#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Editor/DocumentMirror.h"
#include "Editor/EditorDocument.h"
#include "Editor/EditorHistory.h"
#include "Editor/FindReplaceBar.h"
#include "Editor/MatchHighlights.h"
#include "Editor/TextDocumentConversion.h"
#include "Editor/TextReplacements.h"
#include "Platform/SystemAppearance.h"
#include "Platform/TextStyleConversion.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace quorrin {

QString BlockEditor::searchableText()
{
    showWholeText();
    // The mirror follows every edit of the document: its copy costs nothing
    // to hand over, where the document would be walked fragment by fragment.
    if (m_mirror->isCurrent())
        return m_mirror->text().string();
    return textdoc::plainText(*document(), 0, editordoc::textLength(*document()));
}

FindReplaceBar* BlockEditor::findBar()
{
    if (!m_findBar) {
        m_findBar = new FindReplaceBar(this, this);
        m_findBar->onVisibilityChange = [this] { layoutViews(); };
        // A render rebuilds the document, and reports its contents changed
        // while Qt holds the document's cursors aside: the highlights are
        // replaced only after it, never from inside.
        connect(document(), &QTextDocument::contentsChanged, m_findBar, &FindReplaceBar::refreshLater);
    }
    return m_findBar;
}

void BlockEditor::showFindBar()
{
    FindReplaceBar* bar = findBar();
    QPalette colours = bar->palette();
    colours.setColor(QPalette::Window, toQColor(noteTheme().surface, SystemAppearance::of(palette())));
    bar->setPalette(colours);
    bar->open();
}

void BlockEditor::selectMatch(const TextMatch& match)
{
    if (match.start < 0 || match.end() > editordoc::textLength(*document()))
        return;
    QTextCursor cursor(document());
    cursor.setPosition(match.start);
    cursor.setPosition(match.end(), QTextCursor::KeepAnchor);
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

void BlockEditor::highlightMatches(const std::vector<TextMatch>& matches)
{
    if (!m_matchHighlights)
        m_matchHighlights = new MatchHighlights(*m_textView);
    QColor fill = toQColor(noteTheme().accent, SystemAppearance::of(palette()));
    fill.setAlphaF(0.28f);
    m_matchHighlights->show(matches, fill);
}

int BlockEditor::replaceMatches(const std::vector<TextMatch>& matches, const QString& replacement,
                                const QString& actionName)
{
    if (hasMarkedText() || m_rendering || m_textView->isReadOnly()) {
        QApplication::beep();
        return 0;
    }
    flush(); // typing not yet written back belongs to its own step
    const QString text = searchableText();
    std::vector<TextMatch> changing;
    for (const TextMatch& match : matches) {
        if (match.start >= 0 && match.end() <= text.size() && match.length > 0
            && text.mid(match.start, match.length) != replacement
            && (changing.empty() || changing.back().end() <= match.start))
            changing.push_back(match);
    }
    if (changing.empty())
        return 0;
    // One undo step for all of them, and one change of the text: the text is
    // laid out, read back and searched again once, not once a replacement.
    // Each replacement takes the format of the match's first character.
    // The highlights are cursors the document moves along on every
    // insertion: they go first, and the bar marks the new matches after.
    std::vector<TextReplacements::Replacement> replacements;
    std::vector<int> starts;
    replacements.reserve(changing.size());
    starts.reserve(changing.size());
    QTextCursor cursor(document());
    int at = 0;
    int placeholders = 0; // before `at`, which stored positions leave out
    for (const TextMatch& match : changing) {
        for (; at < match.start; ++at)
            placeholders += text[at] == editortext::zeroWidthSpace ? 1 : 0;
        std::vector<TextReplacements::Piece> instead;
        if (!replacement.isEmpty()) {
            // What a caret after the first character would type with; asked
            // of the fragment, since a cursor placed outside an edit lays
            // out the line to find its x.
            QTextCharFormat format = editordoc::charFormatAt(*document(), match.start);
            format.clearProperty(QTextFormat::ObjectIndex);
            instead.push_back({replacement, format});
        }
        replacements.push_back({match.start - placeholders, text.mid(match.start, match.length), std::move(instead)});
        starts.push_back(match.start);
    }
    TextReplacements made(std::move(replacements));
    if (m_matchHighlights)
        m_matchHighlights->clear();
    swapInText(made, starts, cursor, true); // the step is the replacements, recorded whole below
    m_history->beginMacro(actionName);
    m_history->push(new TextReplacementsCommand(this, std::move(made)));
    m_history->endMacro();
    flush();
    return int(changing.size());
}

bool BlockEditor::swapReplacements(TextReplacements& replacements)
{
    if (hasMarkedText()) {
        QApplication::beep();
        return false;
    }
    if (m_rendering)
        return false;
    const std::optional<std::vector<int>> starts = replacements.locate(m_mirror->text().string());
    if (!starts || starts->empty()
        || starts->back() + replacements.replacements().back().shown.size() > editordoc::textLength(*document()))
        return false;
    QTextCursor cursor(document());
    swapInText(replacements, *starts, cursor, false);
    m_textView->setTextCursor(cursor);
    return true;
}

void BlockEditor::swapInText(TextReplacements& replacements, const std::vector<int>& starts, QTextCursor& cursor,
                             bool formatsKept)
{
    m_replacedSpans = replacements.spansAfterSwap(starts);
    m_applyingHistory = true;
    // An undo puts back the formats of its time: they hold only where they
    // are still the ones shown.
    replacements.swap(cursor, starts, [&](bool taken) {
        m_replacingInFormats = formatsKept || taken;
        // The mirror takes what came in from the formats it knows there.
        const auto& putIn = replacements.putIn();
        for (std::size_t i = 0; i < m_replacedSpans.size() && i < putIn.size(); ++i)
            m_replacedSpans[i].pieces = putIn[i];
    });
    m_applyingHistory = false;
    m_replacingInFormats = false;
    m_replacedSpans.clear();
}

} // namespace quorrin

/*
 * Builds the bar's two-row grid and wires its fields and buttons so that typing or toggling case
 * searches again from m_anchor. The matches live in m_matches, recomputed from the editor's
 * searchable text by search, which also pushes the highlights and updates the counter. The current
 * match is never stored: it is read from whether the editor's selection exactly covers one.
 * Stepping and replacing go through the editor's selection and replaceMatches, and refreshLater
 * defers a search to a zero-interval timer. The editor is held by a QPointer, so methods that
 * reach it first check it is still there.
 */
#include "Editor/FindReplaceBar.h"

#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Widgets/InputComposition.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTextCursor>
#include <QToolButton>

namespace quorrin {
namespace {

// The labels are symbols or short words, so the tip doubles as the accessible name; tab-only focus
// keeps a click from taking focus away from the fields.
QToolButton* smallButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

FindReplaceBar::FindReplaceBar(BlockEditor* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("查找"));
    m_find->setAccessibleName(QStringLiteral("查找"));
    m_find->setClearButtonEnabled(true);
    m_counter = new QLabel(this);
    m_counter->setMinimumWidth(40);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QToolButton* previous = smallButton(QStringLiteral("‹"), QStringLiteral("上一个"), this);
    QToolButton* next = smallButton(QStringLiteral("›"), QStringLiteral("下一个"), this);
    QToolButton* done = smallButton(QStringLiteral("完成"), QStringLiteral("关闭查找栏"), this);
    QToolButton* matchCase = smallButton(QStringLiteral("Aa"), QStringLiteral("区分大小写"), this);
    matchCase->setCheckable(true);
    m_matchCase = matchCase;
    m_replace = new QLineEdit(this);
    m_replace->setPlaceholderText(QStringLiteral("替换为"));
    m_replace->setAccessibleName(QStringLiteral("替换为"));
    QToolButton* replaceOne = smallButton(QStringLiteral("替换"), QStringLiteral("替换当前结果"), this);
    QToolButton* replaceEvery = smallButton(QStringLiteral("全部替换"), QStringLiteral("全部替换"), this);

    grid->addWidget(m_find, 0, 0);
    grid->addWidget(m_counter, 0, 1);
    grid->addWidget(m_matchCase, 0, 2);
    grid->addWidget(previous, 0, 3);
    grid->addWidget(next, 0, 4);
    grid->addWidget(done, 0, 5);
    // The replace field spans the find field, counter and case columns, and the replace button
    // spans the two step buttons' columns.
    grid->addWidget(m_replace, 1, 0, 1, 3);
    grid->addWidget(replaceOne, 1, 3, 1, 2);
    grid->addWidget(replaceEvery, 1, 5);
    // Only the first column stretches, so the fields take any extra width.
    grid->setColumnStretch(0, 1);

    // textEdited fires only for the user's edits, not setText, so open searches for itself after
    // seeding the field.
    connect(m_find, &QLineEdit::textEdited, this, [this] { search(true); });
    connect(m_find, &QLineEdit::returnPressed, this, &FindReplaceBar::findNext);
    connect(m_replace, &QLineEdit::returnPressed, this, &FindReplaceBar::replaceCurrent);
    connect(m_matchCase, &QAbstractButton::toggled, this, [this] { search(true); });
    connect(previous, &QToolButton::clicked, this, &FindReplaceBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindReplaceBar::findNext);
    connect(done, &QToolButton::clicked, this, &FindReplaceBar::close);
    connect(replaceOne, &QToolButton::clicked, this, &FindReplaceBar::replaceCurrent);
    connect(replaceEvery, &QToolButton::clicked, this, &FindReplaceBar::replaceAll);

    // Both fields pass their keys through eventFilter for Escape and Shift+Enter.
    m_find->installEventFilter(this);
    m_replace->installEventFilter(this);
    m_findComposition = new InputComposition(*m_find);
    m_replaceComposition = new InputComposition(*m_replace);
    // A zero-interval single-shot timer fires once the event loop turns; starting it again while
    // active makes many refresh requests one search.
    m_refreshWork.setSingleShot(true);
    m_refreshWork.setInterval(0);
    connect(&m_refreshWork, &QTimer::timeout, this, &FindReplaceBar::refresh);
    hide();
}

void FindReplaceBar::open()
{
    if (!m_editor)
        return;
    const QTextCursor selection = m_editor->textView()->textCursor();
    // Searching starts at the selection's start, so a selection that is itself a match is selected
    // again.
    m_anchor = selection.selectionStart();
    const QString selected = selection.selectedText();
    // A multi-line selection can never be matched, since matches never span a break, so it leaves
    // the field as it was.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) && !selected.contains(QLatin1Char('\n')))
        m_find->setText(selected);
    const bool wasHidden = isHidden();
    show();
    raise();
    // The callback runs only when the bar was hidden, not when open is called on a bar already
    // shown.
    if (wasHidden && onVisibilityChange)
        onVisibilityChange();
    m_find->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old query lets typing replace it at once.
    m_find->selectAll();
    search(true);
}

void FindReplaceBar::commitPendingInput()
{
    m_findComposition->commit();
    m_replaceComposition->commit();
}

void FindReplaceBar::close()
{
    // Closing a hidden bar does nothing, so the callback is not run twice.
    if (isHidden())
        return;
    // Pending composition is committed before hiding, so what the input method showed in a field
    // is kept.
    commitPendingInput();
    hide();
    // Stops a pending refresh and drops the matches and highlights so nothing of the search stays
    // behind.
    m_refreshWork.stop();
    m_matches.clear();
    if (m_editor) {
        m_editor->highlightMatches({});
        m_editor->textView()->setFocus(Qt::OtherFocusReason);
    }
    if (onVisibilityChange)
        onVisibilityChange();
}

bool FindReplaceBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            // Returning true keeps the key from the line edit.
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Shift+Enter in the find field steps backward; plain Enter is left to returnPressed,
        // which steps forward.
        if (enter && watched == m_find && (key->modifiers() & Qt::ShiftModifier)) {
            findPrevious();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString FindReplaceBar::counter() const
{
    return m_counter->text();
}

std::optional<std::size_t> FindReplaceBar::currentIndex() const
{
    if (!m_editor)
        return std::nullopt;
    const QTextCursor selection = m_editor->textView()->textCursor();
    // The selection must equal a match exactly to count as the current one.
    return findreplace::indexOf(m_matches, selection.selectionStart(),
                                selection.selectionEnd() - selection.selectionStart());
}

void FindReplaceBar::updateCounter()
{
    m_counter->setText(findreplace::counterText(m_find->text(), m_matches.size(), currentIndex()));
}

void FindReplaceBar::search(bool moveToMatch)
{
    if (!m_editor)
        return;
    // This search supersedes any refresh still pending.
    m_refreshWork.stop(); // this search is the one pending
    m_matches = findreplace::findAll(m_editor->searchableText(), m_find->text(), m_matchCase->isChecked());
    m_editor->highlightMatches(m_matches);
    if (moveToMatch) {
        // Forward from the anchor, wrapping to the first match when none starts at or after it.
        if (const auto index = findreplace::nextIndex(m_matches, m_anchor, true))
            m_editor->selectMatch(m_matches[*index]);
    }
    updateCounter();
}

void FindReplaceBar::refresh()
{
    if (!isHidden())
        search(false);
}

void FindReplaceBar::refreshLater()
{
    if (!isHidden())
        m_refreshWork.start();
}

void FindReplaceBar::go(bool forward)
{
    if (!m_editor)
        return;
    // With no matches, searches once more; if there are still none, nextIndex gives nothing and
    // the selection stays.
    if (m_matches.empty())
        search(false);
    const QTextCursor selection = m_editor->textView()->textCursor();
    // Forward from the selection's end skips the selected match: with [8,11) selected, it looks
    // for a start at 11 or later; backward from its start.
    const int from = forward ? selection.selectionEnd() : selection.selectionStart();
    if (const auto index = findreplace::nextIndex(m_matches, from, forward)) {
        m_editor->selectMatch(m_matches[*index]);
        // Moving the anchor makes later typing search on from this match.
        m_anchor = m_matches[*index].start;
    }
    updateCounter();
}

void FindReplaceBar::findNext()
{
    go(true);
}

void FindReplaceBar::findPrevious()
{
    go(false);
}

void FindReplaceBar::replaceCurrent()
{
    if (!m_editor)
        return;
    // The matches are recomputed first, so the selection is compared with the current text.
    search(false);
    const auto index = currentIndex();
    if (!index) {
        // A press with no match selected only selects the next one, so the user sees what will be
        // replaced.
        go(true); // the first press only goes to a match
        return;
    }
    const TextMatch match = m_matches[*index];
    // When nothing was replaced the selection and counter stay as they were.
    if (m_editor->replaceMatches({match}, m_replace->text(), QStringLiteral("替换")) == 0)
        return;
    // The anchor moves past the inserted text, so a replacement containing the needle is not
    // matched next: a match at 10 replaced by three characters gives anchor 13.
    m_anchor = match.start + int(m_replace->text().size());
    search(false);
    if (const auto next = findreplace::nextIndex(m_matches, m_anchor, true))
        m_editor->selectMatch(m_matches[*next]);
    updateCounter();
}

void FindReplaceBar::replaceAll()
{
    if (!m_editor)
        return;
    // Found again, not highlighted: the highlights follow the replacements.
    m_matches = findreplace::findAll(m_editor->searchableText(), m_find->text(), m_matchCase->isChecked());
    if (!m_matches.empty())
        m_editor->replaceMatches(m_matches, m_replace->text(), QStringLiteral("全部替换"));
    // One search after the replacement rehighlights and recounts the text as it now is.
    search(false);
}

} // namespace quorrin

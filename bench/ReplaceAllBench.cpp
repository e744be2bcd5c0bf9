// Replacing every match in a note of 3,000 lines, one match a line, and
// undoing it, against the same 3,000 insertText calls in one edit block on a
// plain QTextDocument holding the same text, and that document's undo().
// "ratio" and "undo_ratio" are the editor's times divided by those. The note
// has been written back once before: the first write-back after opening a
// note marks every line, whatever the edit.
#include "Editor/BlockEditor.h"
#include "Editor/FindReplaceBar.h"
#include "MemoryEditorStore.h"
#include "OffscreenApplication.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <chrono>
#include <memory>

namespace quorrin {
namespace {

constexpr int lines = 3000;
const QString needle = QStringLiteral("alpha");
const QString replacement = QStringLiteral("omega");

Note noteOfMatches()
{
    Note note;
    note.blocks.clear();
    for (int i = 0; i < lines; ++i) {
        Block block;
        block.text = RichText(QStringLiteral("line %1 with alpha in it").arg(i), TextFont::system(14));
        note.blocks.push_back(block);
    }
    return note;
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: the same replacements on a plain document, last first.
struct PlainDocument {
    QTextDocument document;
    std::vector<TextMatch> matches;

    explicit PlainDocument(const QString& text)
    {
        document.setPlainText(text);
        matches = findreplace::findAll(text, needle, false);
    }
    void replaceAll()
    {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
            cursor.setPosition(match->start);
            cursor.setPosition(match->end(), QTextCursor::KeepAnchor);
            cursor.insertText(replacement);
        }
        cursor.endEditBlock();
    }
};

void BM_ReplaceAll3000(benchmark::State& state)
{
    bench::offscreenApplication("ReplaceAllBench");
    double total = 0, plainTotal = 0, undoTotal = 0, plainUndoTotal = 0;
    for (auto _ : state) {
        auto store = std::make_shared<bench::MemoryEditorStore>();
        store->stored = noteOfMatches();
        BlockEditor editor(store, store->stored.id);
        editor.resize(320, 600);
        editor.flush();
        editor.showFindBar();
        FindReplaceBar* bar = editor.findBar();
        bar->findField()->setText(needle);
        bar->replaceField()->setText(replacement);
        PlainDocument plain(editor.searchableText());
        if (plain.matches.size() != std::size_t(lines)) {
            state.SkipWithError("the note does not hold one match a line");
            return;
        }

        const double seconds = secondsOf([&] {
            bar->replaceAll();
            QCoreApplication::processEvents(); // a refresh left for later is part of it
        });
        const double plainSeconds = secondsOf([&] { plain.replaceAll(); });
        const double undoSeconds = secondsOf([&] {
            editor.undo();
            QCoreApplication::processEvents();
        });
        const double plainUndoSeconds = secondsOf([&] { plain.document.undo(); });
        if (editor.searchableText() != plain.document.toPlainText()) {
            state.SkipWithError("the undo did not restore the text");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        plainTotal += plainSeconds;
        undoTotal += undoSeconds;
        plainUndoTotal += plainUndoSeconds;
    }
    const double runs = double(state.iterations());
    state.counters["ms"] = total * 1000 / runs;
    state.counters["plain_ms"] = plainTotal * 1000 / runs;
    state.counters["ratio"] = total / plainTotal;
    state.counters["undo_ms"] = undoTotal * 1000 / runs;
    state.counters["plain_undo_ms"] = plainUndoTotal * 1000 / runs;
    state.counters["undo_ratio"] = undoTotal / plainUndoTotal;
}

BENCHMARK(BM_ReplaceAll3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorrin

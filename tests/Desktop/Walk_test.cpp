#include "Desktop/DesktopTest.h"
#include "Desktop/WalkModel.h"

#include <QDateTime>

#include <algorithm>
#include <iostream>
#include <thread>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;
using walk::ExpectedNote;

// A walk through the app taken by a seeded generator: user steps drawn from
// a weighted table, each followed by the checks of what a user relies on.
// QUORRIN_WALK_SEED replays a walk, QUORRIN_WALK_SECONDS sets how long it
// goes on (scripts/walk.sh sets both).
class Walk : public FirstNoteTest {
protected:
    // Where the user last put the keyboard.
    enum class Place { Nobody, NoteText, Panel, OtherProgram };

    struct Step {
        const char* name;
        int weight;
        std::function<bool()> possible;
        std::function<void()> take;
    };
    struct Invariant {
        const char* name;
        std::function<QString()> broken; // what is wrong; empty when it holds
    };

    void prepare(QuorrinApp&) override { openForeignWindow(); }

    void SetUp() override
    {
        FirstNoteTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(foreignWindow(), 0u) << "no other program's window";
        m_notes.push_back({m_id, {}, {}, false, false, {}});
        adoptStoredText(m_notes.back());
        m_place = Place::NoteText;
        m_current = m_id;
        m_clicksActivate = clickActivationUnseen().empty();
    }

    void run();

private:
    std::vector<Step> steps();
    std::vector<Invariant> invariants();

    // Problems found while taking a step: the step did not do what the user asked.
    void fault(const QString& what)
    {
        if (m_fault.isEmpty())
            m_fault = what;
    }
    ExpectedNote* expected(const QUuid& id)
    {
        const auto found = std::find_if(m_notes.begin(), m_notes.end(), [&](const ExpectedNote& n) { return n.id == id; });
        return found == m_notes.end() ? nullptr : &*found;
    }
    ExpectedNote& current() { return *expected(m_current); }
    bool typingInNote() { return m_place == Place::NoteText && !current().collapsed; }
    std::vector<ExpectedNote*> shownNotes()
    {
        std::vector<ExpectedNote*> shown;
        for (ExpectedNote& note : m_notes) {
            if (!note.hidden)
                shown.push_back(&note);
        }
        return shown;
    }
    QString word() { return m_words[std::size_t(m_chooser->below(int(m_words.size())))]; }
    // The window a click at `point` lands in: the topmost shown window there.
    WindowId windowAt(QPoint point);
    bool clickIfUncovered(WindowId window, QPoint point);
    // Nothing covers the ⋯ button in the note's header.
    bool menuButtonUncovered(WindowId note)
    {
        const QRect rect = geometry(note);
        return windowAt(rect.topLeft() + QPoint(rect.width() - 26, 36)) == note;
    }
    QString storedText(const QUuid& id);
    // Waits until the store holds what the user expects of the note.
    void expectStored(const ExpectedNote& note);
    // Takes the store's text, collapse and title as the expectation once they rest
    // (after undo and redo, whose extent the walk does not model).
    void adoptStoredText(ExpectedNote& note);

    void typeWord();
    void pressAtEnd(const QString& key);
    void replaceAll();
    void openPanel();
    void closePanel();
    void clickIntoNote(bool title);
    void collapse(bool byMenu);
    void hideAndShowAll();
    // Docks the current note beside another by a drag of its header.
    void dock();
    // Drags a docked note's header far from its target.
    void undock();
    void resizeRightEdge();
    bool inDocking(const QUuid& id)
    {
        return std::any_of(m_notes.begin(), m_notes.end(), [&](const ExpectedNote& n) {
            return n.id == id ? n.dockedTo.has_value() : n.dockedTo == id;
        });
    }
    void quitAndComeBack();
    // What the store holds that the screen did not show before the quit;
    // the notes not kept (empty ones) leave the expectation.
    QString storeAfterQuit();

    const QStringList m_words = {QStringLiteral("apple"), QStringLiteral("river"), QStringLiteral("stone"),
                                 QStringLiteral("cloud"), QStringLiteral("ember"), QStringLiteral("maple")};
    std::unique_ptr<walk::StepChooser> m_chooser;
    std::vector<ExpectedNote> m_notes;
    Place m_place = Place::Nobody;
    QUuid m_current;
    WindowId m_panel = 0;
    bool m_otherProgramClickedLast = false;
    bool m_clicksActivate = true;
    QString m_fault;
    // How the last step went about it, for the replay's list of steps.
    QString m_detail;
};

WindowId Walk::windowAt(QPoint point)
{
    // Off the screen (a note docked beyond its edge) nothing can be clicked.
    if (!QRect(QPoint(), x().screenSize()).contains(point))
        return 0;
    const std::vector<WindowId> order = x().stacking();
    for (auto window = order.rbegin(); window != order.rend(); ++window) {
        if (x().viewable(*window) && geometry(*window).contains(point))
            return *window;
    }
    return 0;
}

bool Walk::clickIfUncovered(WindowId window, QPoint point)
{
    for (WindowId popup : app().popups()) {
        if (geometry(popup).contains(point))
            return false;
    }
    if (windowAt(point) != window)
        return false;
    return input().click(point);
}

QString Walk::storedText(const QUuid& id)
{
    const std::optional<Note> note = stored(id);
    // A note never written to is not stored: it shows no text.
    return note ? blockTexts(*note).join(u'\n') : QString();
}

void Walk::expectStored(const ExpectedNote& note)
{
    // A note left empty need not be stored at all.
    if (!waitFor([&] { return storedText(note.id) == note.text; }, 5s))
        fault(QStringLiteral("the store holds \"%1\" where \"%2\" was typed").arg(storedText(note.id), note.text));
}

void Walk::adoptStoredText(ExpectedNote& note)
{
    QString previous = storedText(note.id);
    int unchanged = 0;
    waitFor([&] {
        const QString now = storedText(note.id);
        unchanged = now == previous ? unchanged + 1 : 0;
        previous = now;
        return unchanged >= 8;
    }, 5s, 100ms);
    note.text = previous;
    // Undo and redo go back over a collapse and a title too.
    if (const std::optional<Note> kept = stored(note.id)) {
        note.collapsed = kept->isCollapsed;
        note.title = kept->customTitle;
    } else {
        // A note never stored shows its collapse on the screen alone: the
        // user sees its header only, far shorter than any expanded note.
        note.collapsed = restingGeometry(app().windowOf(note.id)).height() < 100;
    }
}

void Walk::typeWord()
{
    ExpectedNote& note = current();
    const QString typed = (walk::lastLineHoldsText(note.text) ? QStringLiteral(" ") : QString()) + word();
    m_detail = typed.trimmed();
    input().key(QStringLiteral("ctrl+End"));
    input().type(typed);
    note.text = walk::typedAtEnd(note.text, typed);
    expectStored(note);
}

void Walk::pressAtEnd(const QString& key)
{
    ExpectedNote& note = current();
    input().key({QStringLiteral("ctrl+End"), key});
    note.text = key == QStringLiteral("Return") ? walk::typedAtEnd(note.text, QStringLiteral("\n"))
                                                 : walk::backspacedAtEnd(note.text);
    expectStored(note);
}

void Walk::replaceAll()
{
    ExpectedNote& note = current();
    const QString found = word();
    const QString replacement = word();
    input().key(QStringLiteral("ctrl+f"));
    input().type(found);
    // From the query over its buttons to the replacement, then on to
    // "全部替换"; back to the replacement, where Escape closes the bar.
    input().key(QStringList(5, QStringLiteral("Tab")));
    input().type(replacement);
    input().key({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    input().key({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Escape")});
    note.text = walk::replacedEverywhere(note.text, found, replacement);
    expectStored(note);
}

void Walk::openPanel()
{
    struct Panel {
        QString title;
        std::function<bool()> open;
    };
    // Without a tray the note's menu carries the status menu's rows: the
    // fifteenth is 归档事项…, the sixteenth 最近删除….
    const auto fromNoteMenu = [this](int row) {
        return [this, row] {
            const WindowId window = app().windowOf(m_current);
            return menuButtonUncovered(window) && openNoteMenu(window) && chooseMenuRow(row);
        };
    };
    std::vector<Panel> panels = {
        {QStringLiteral("Quorrin — 设置"), [this] { return input().key(QStringLiteral("ctrl+comma")); }},
        {QStringLiteral("Quorrin — 搜索全部便笺"),
         [this] { return input().key(QStringLiteral("ctrl+shift+f")); }},
    };
    if (m_clicksActivate) {
        panels.push_back({QStringLiteral("Quorrin — 归档事项"), fromNoteMenu(15)});
        panels.push_back({QStringLiteral("Quorrin — 最近删除"), fromNoteMenu(16)});
    }
    const Panel& panel = panels[std::size_t(m_chooser->below(int(panels.size())))];
    m_detail = panel.title;
    if (!panel.open())
        return; // the note's menu button was covered: the step is not taken
    m_otherProgramClickedLast = false;
    m_panel = waitForWindowNamed(panel.title);
    if (!m_panel)
        return fault(QStringLiteral("%1 did not open").arg(panel.title));
    m_place = Place::Panel;
}

void Walk::closePanel()
{
    m_detail = m_chooser->below(2) == 0 ? QStringLiteral("Escape") : QStringLiteral("ctrl+w");
    input().key(m_detail);
    if (!waitForGone(m_panel))
        fault(QStringLiteral("the panel stayed open"));
    m_panel = 0;
    m_place = Place::NoteText;
}

void Walk::clickIntoNote(bool title)
{
    std::vector<ExpectedNote*> shown = shownNotes();
    ExpectedNote& note = *shown[std::size_t(m_chooser->below(int(shown.size())))];
    const WindowId window = app().windowOf(note.id);
    const QRect rect = geometry(window);
    const QPoint point = rect.topLeft() + (title ? QPoint(60, 37) : QPoint(rect.width() / 2, 75));
    m_detail = QStringLiteral("note %1").arg(&note - m_notes.data() + 1);
    if ((!title && note.collapsed) || !clickIfUncovered(window, point)) {
        m_detail += QStringLiteral(", covered");
        return; // nothing a user would click there: the step is not taken
    }
    m_place = Place::NoteText;
    m_current = note.id;
    m_otherProgramClickedLast = false;
    if (!title)
        return;
    // The title, then Return: typing goes on in the text.
    const QString typed = word();
    m_detail += QStringLiteral(", ") + typed;
    input().key(QStringLiteral("End"));
    input().type(typed);
    input().key(QStringLiteral("Return"));
    note.title = note.title.value_or(QString()) + typed;
    if (!waitForStored(note.id, [&](const Note& n) { return n.customTitle == note.title; }, 5s))
        fault(QStringLiteral("the stored title is \"%1\" where \"%2\" was typed")
                  .arg(stored(note.id) ? stored(note.id)->customTitle.value_or(QString()) : QString(), *note.title));
}

void Walk::collapse(bool byMenu)
{
    ExpectedNote& note = current();
    const WindowId window = app().windowOf(note.id);
    const QRect rect = geometry(window);
    if (byMenu) {
        if (!menuButtonUncovered(window))
            return;
        if (!openNoteMenu(window))
            return fault(QStringLiteral("the note's menu did not open"));
        chooseMenuRow(1);
    } else if (!clickIfUncovered(window, rect.topLeft() + QPoint(rect.width() - 51, 37))) {
        return;
    }
    note.collapsed = !note.collapsed;
    m_otherProgramClickedLast = false;
    if (stored(note.id) && !waitForStored(note.id, [&](const Note& n) { return n.isCollapsed == note.collapsed; }, 5s))
        fault(QStringLiteral("the note's collapse was not stored"));
}

void Walk::hideAndShowAll()
{
    ExpectedNote& hidden = current();
    const WindowId window = app().windowOf(hidden.id);
    if (shownNotes().size() < 2 || !menuButtonUncovered(window))
        return;
    if (!openNoteMenu(window))
        return fault(QStringLiteral("the note's menu did not open"));
    chooseMenuRow(2); // 隐藏这张便笺
    hidden.hidden = true;
    if (!waitForGone(window))
        return fault(QStringLiteral("the hidden note stayed on the screen"));
    // The note that takes the keyboard comes forward and may cover the
    // others: the menu used is one the user sees, else a click on a note's
    // header brings that note up first.
    ExpectedNote* other = nullptr;
    const auto menuAtHand = [&] {
        for (ExpectedNote* note : shownNotes()) {
            if (menuButtonUncovered(app().windowOf(note->id)))
                other = note;
        }
        return other != nullptr;
    };
    if (!waitFor(menuAtHand, 2s)) {
        for (ExpectedNote* note : shownNotes()) {
            const WindowId shown = app().windowOf(note->id);
            if (windowAt(headerPoint(shown)) == shown && input().click(headerPoint(shown))) {
                waitFor([&] { return menuButtonUncovered(shown); }, 2s);
                break;
            }
        }
        if (!menuAtHand())
            return fault(QStringLiteral("no shown note's menu is at hand to show the hidden note again"));
    }
    const WindowId shownWindow = app().windowOf(other->id);
    m_detail = QStringLiteral("%1, then the menu of %2").arg(describe(window), describe(shownWindow));
    if (!openNoteMenu(shownWindow))
        return fault(QStringLiteral("the other note's menu did not open"));
    chooseMenuRow(13); // 显示全部便笺, among the status menu's rows
    hidden.hidden = false;
    if (!waitFor([&] { return x().viewable(app().windowOf(hidden.id)); }))
        return fault(QStringLiteral("显示全部便笺 did not bring the hidden note back"));
    m_current = other->id;
    m_place = Place::NoteText;
    m_otherProgramClickedLast = false;
}

void Walk::dock()
{
    ExpectedNote& moving = current();
    ExpectedNote* target = nullptr;
    for (ExpectedNote* note : shownNotes()) {
        // Empty notes are not kept, and with them no docking to them.
        if (note->id != moving.id && !note->collapsed && !inDocking(note->id) && !note->text.isEmpty())
            target = note;
    }
    if (!target)
        return;
    const WindowId window = app().windowOf(moving.id);
    const QRect from = geometry(window);
    const QRect to = geometry(app().windowOf(target->id));
    const QPoint grip = headerPoint(window);
    if (windowAt(grip) != window)
        return;
    // Beside a note at the screen's right edge there is no room: some window
    // managers (mutter) keep the whole note on the screen, over its target.
    if (to.right() + 1 + from.width() > x().screenSize().width()) {
        m_detail = QStringLiteral("no room beside it");
        return;
    }
    // Its left edge a few pixels off the target's right one: it snaps and docks.
    input().drag(grip, grip + QPoint(to.right() + 4 - from.left(), to.top() - from.top()));
    m_otherProgramClickedLast = false;
    moving.dockedTo = target->id;
    const WindowId targetWindow = app().windowOf(target->id);
    if (!waitFor([&] { return geometry(window).left() == geometry(targetWindow).right() + 1; }, 5s))
        return fault(QStringLiteral("the note dragged beside another stands apart from it: %1 / %2")
                         .arg(describe(window), describe(targetWindow)));
    if (!waitForStored(moving.id, [&](const Note& n) { return n.docking && n.docking->targetID == target->id; }, 5s))
        fault(QStringLiteral("the note docked to another was not stored so"));
}

void Walk::undock()
{
    ExpectedNote& moving = current();
    const WindowId window = app().windowOf(moving.id);
    const QPoint grip = headerPoint(window);
    if (windowAt(grip) != window)
        return;
    // Down and away from the note it was docked to, still on the screen.
    const QPoint away(geometry(window).left() > x().screenSize().width() / 2 ? 240 : -240, 160);
    input().drag(grip, grip + away);
    m_otherProgramClickedLast = false;
    moving.dockedTo.reset();
    if (!waitForStored(moving.id, [&](const Note& n) { return !n.docking; }, 5s))
        fault(QStringLiteral("the note dragged away stayed docked"));
}

void Walk::resizeRightEdge()
{
    ExpectedNote& note = current();
    const WindowId window = app().windowOf(note.id);
    const QRect before = geometry(window);
    const QPoint edge(before.right() - 1, before.top() + before.height() / 2);
    if (note.collapsed || inDocking(note.id) || windowAt(edge) != window)
        return;
    const int wider = m_chooser->below(2) == 0 ? 40 : -40;
    input().drag(edge, edge + QPoint(wider, 0));
    m_otherProgramClickedLast = false;
    // A note is never narrower than 250 pixels.
    const int width = std::max(250, before.width() + wider);
    if (!waitFor([&] { return geometry(window).width() == width; }, 5s))
        return fault(QStringLiteral("the edge dragged by %1 left the note %2 wide where it was %3")
                         .arg(wider).arg(geometry(window).width()).arg(before.width()));
    // A note never written to is not stored, its frame with it.
    if (stored(note.id) && !waitFor([&] { return storedRect(note.id).size() == geometry(window).size(); }, 5s))
        fault(QStringLiteral("the resized note stored %1 wide where it shows %2")
                  .arg(storedRect(note.id).width()).arg(geometry(window).width()));
}

QString Walk::storeAfterQuit()
{
    // An empty note never written to is not kept.
    std::erase_if(m_notes, [&](const ExpectedNote& note) { return note.text.isEmpty() && !stored(note.id); });
    for (const ExpectedNote& note : m_notes) {
        const std::optional<Note> kept = stored(note.id);
        if (!kept)
            return QStringLiteral("after quitting the store lost a note");
        const QString text = blockTexts(*kept).join(u'\n');
        const std::optional<QUuid> dockedTo = kept->docking ? std::optional(kept->docking->targetID) : std::nullopt;
        if (dockedTo != note.dockedTo)
            return QStringLiteral("after quitting the store has a note docked %1 where the screen showed it %2")
                .arg(dockedTo ? QStringLiteral("to another") : QStringLiteral("nowhere"),
                     note.dockedTo ? QStringLiteral("docked") : QStringLiteral("free"));
        if (text != note.text || kept->customTitle != note.title || kept->isCollapsed != note.collapsed)
            return QStringLiteral("after quitting the store holds \"%1\" titled \"%2\"%3 where the screen showed "
                                  "\"%4\" titled \"%5\"%6")
                .arg(text, kept->customTitle.value_or(QString()),
                     kept->isCollapsed ? QStringLiteral(" collapsed") : QString(), note.text,
                     note.title.value_or(QString()), note.collapsed ? QStringLiteral(" collapsed") : QString());
    }
    return QString();
}

void Walk::quitAndComeBack()
{
    input().key(QStringLiteral("ctrl+q"));
    if (!app().waitForExit(15s))
        return fault(QStringLiteral("Ctrl+Q did not end quorrin"));
    if (const QString differs = storeAfterQuit(); !differs.isEmpty())
        return fault(differs);
    if (!relaunch())
        return fault(QStringLiteral("quorrin did not start again"));
    if (!waitFor([&] { return app().noteWindows().size() == m_notes.size(); }))
        fault(QStringLiteral("the relaunch showed %1 of %2 notes").arg(app().noteWindows().size()).arg(m_notes.size()));
    // No note is active until the user clicks one.
    m_place = Place::Nobody;
    m_panel = 0;
}

std::vector<Walk::Step> Walk::steps()
{
    const auto typing = [this] { return typingInNote(); };
    const auto clicks = [this] { return m_clicksActivate; };
    return {
        {"new note", 2, [this] { return m_place == Place::NoteText && m_notes.size() < 4; },
         [this] {
             const WindowId window = newNoteFromKeyboard();
             if (!window)
                 return fault(QStringLiteral("Ctrl+N showed no new, active note"));
             m_notes.push_back({app().noteOf(window), {}, {}, false, false, {}});
             m_current = m_notes.back().id;
         }},
        {"type a word", 8, typing, [this] { typeWord(); }},
        {"Return", 2, [this] { return typingInNote() && walk::lastLineHoldsText(current().text); },
         [this] { pressAtEnd(QStringLiteral("Return")); }},
        {"Backspace", 2, [this] { return typingInNote() && walk::lastLineHoldsText(current().text); },
         [this] { pressAtEnd(QStringLiteral("BackSpace")); }},
        {"Ctrl+A and a word", 1, [this] { return typingInNote() && !current().text.isEmpty(); },
         [this] {
             const QString typed = word();
             input().key(QStringLiteral("ctrl+a"));
             input().type(typed);
             current().text = typed;
             expectStored(current());
         }},
        {"Ctrl+Z", 1, typing,
         [this] {
             input().key({QStringLiteral("ctrl+z"), QStringLiteral("ctrl+End")});
             adoptStoredText(current());
         }},
        {"Ctrl+Shift+Z", 1, typing,
         [this] {
             input().key({QStringLiteral("ctrl+shift+z"), QStringLiteral("ctrl+End")});
             adoptStoredText(current());
         }},
        {"Ctrl+Shift+T", 1, typing,
         [this] {
             input().key(QStringLiteral("ctrl+shift+t"));
             expectStored(current());
         }},
        {"find a word and close the bar", 1, typing,
         [this] {
             input().key(QStringLiteral("ctrl+f"));
             input().type(word());
             input().key(QStringLiteral("Escape"));
         }},
        {"replace all", 1, [this] { return typingInNote() && !current().text.isEmpty(); }, [this] { replaceAll(); }},
        {"open a panel", 1, [this] { return m_place == Place::NoteText && !m_panel; }, [this] { openPanel(); }},
        {"close the panel", 3, [this] { return m_place == Place::Panel; }, [this] { closePanel(); }},
        {"click into the open panel", 2, [this] { return m_clicksActivate && m_panel && m_place != Place::Panel; },
         [this] {
             const QRect rect = geometry(m_panel);
             // The strip along its top, above what the panel lists.
             if (!clickIfUncovered(m_panel, rect.topLeft() + QPoint(rect.width() / 2, 6)))
                 return;
             m_place = Place::Panel;
             m_otherProgramClickedLast = false;
         }},
        {"click into a note's text", 3, clicks, [this] { clickIntoNote(false); }},
        {"click into a note's title", 1, clicks, [this] { clickIntoNote(true); }},
        {"collapse button", 1, [this] { return m_clicksActivate && m_place == Place::NoteText; },
         [this] { collapse(false); }},
        {"collapse from the menu", 1, [this] { return m_clicksActivate && m_place == Place::NoteText; },
         [this] { collapse(true); }},
        {"hide a note, show all", 1,
         [this] { return m_clicksActivate && m_place == Place::NoteText && shownNotes().size() >= 2; },
         [this] { hideAndShowAll(); }},
        {"dock by a header drag", 1,
         [this] {
             return m_clicksActivate && m_place == Place::NoteText && !current().text.isEmpty() && !inDocking(m_current)
                 && shownNotes().size() >= 2;
         },
         [this] { dock(); }},
        {"undock by a header drag", 1,
         [this] { return m_clicksActivate && m_place == Place::NoteText && current().dockedTo.has_value(); },
         [this] { undock(); }},
        {"resize the right edge", 1, [this] { return m_clicksActivate && m_place == Place::NoteText; },
         [this] { resizeRightEdge(); }},
        {"click the other program", 1, clicks,
         [this] {
             if (!clickIfUncovered(foreignWindow(), geometry(foreignWindow()).topLeft() + QPoint(12, 10)))
                 return;
             m_place = Place::OtherProgram;
             m_otherProgramClickedLast = true;
         }},
        // A launch with no note kept opens none, and leaves the user no step
        // of this table to take.
        {"Ctrl+Q and launch again", 1,
         [this] {
             return m_clicksActivate && m_place == Place::NoteText
                 && std::any_of(m_notes.begin(), m_notes.end(),
                                [&](const ExpectedNote& note) { return !note.text.isEmpty() || stored(note.id); });
         },
         [this] { quitAndComeBack(); }},
    };
}

std::vector<Walk::Invariant> Walk::invariants()
{
    return {
        {"the app is alive", [this] { return app().running() ? QString() : QStringLiteral("quorrin ended"); }},
        {"the keyboard is where the user last put it",
         [this] {
             WindowId wanted = 0;
             switch (m_place) {
             case Place::NoteText: wanted = app().windowOf(m_current); break;
             case Place::Panel: wanted = m_panel; break;
             case Place::OtherProgram: wanted = foreignWindow(); break;
             case Place::Nobody: {
                 const std::vector<WindowId> ours = app().windows();
                 const bool none = !waitFor([&] {
                     return std::find(ours.begin(), ours.end(), x().activeWindow()) != ours.end();
                 }, 500ms);
                 return none ? QString() : QStringLiteral("%1 is active").arg(describe(x().activeWindow()));
             }
             }
             if (waitForActive(wanted, 5s))
                 return QString();
             return QStringLiteral("%1 is active, %2 should be").arg(describe(x().activeWindow()), describe(wanted));
         }},
        {"nothing of ours below the other program's window unless it was clicked last",
         [this] {
             if (m_otherProgramClickedLast)
                 return QString();
             WindowId below = 0;
             const bool above = waitFor([&] {
                 below = 0;
                 // Notes not on top sit at the desktop while a panel of
                 // ours is in use; the panel stands above the program.
                 const std::vector<WindowId> ours = m_place == Place::Panel ? std::vector<WindowId>{m_panel}
                                                                             : app().windows();
                 for (WindowId window : ours) {
                     if (x().viewable(window) && !isAbove(window, foreignWindow()))
                         below = window;
                 }
                 return below == 0;
             }, 3s);
             if (above)
                 return QString();
             QStringList order;
             for (WindowId window : x().stacking()) {
                 if (x().viewable(window))
                     order << describe(window);
             }
             return describe(below) + QStringLiteral(" is below it; from the bottom up:\n    ")
                 + order.join(QStringLiteral("\n    "));
         }},
        {"no helper window asks for attention or sits in a task bar",
         [this] {
             const std::vector<WindowId> notes = noteWindowIds();
             for (WindowId window : app().windows()) {
                 if (!x().viewable(window))
                     continue;
                 std::vector<QString> states;
                 const auto has = [&](const char* state) {
                     return std::find(states.begin(), states.end(), QLatin1String(state)) != states.end();
                 };
                 // KWin marks a window it maps without activating it; ours
                 // take the mark back as soon as they are drawn.
                 const bool calm = waitFor([&] {
                     states = x().states(window);
                     return !has("_NET_WM_STATE_DEMANDS_ATTENTION");
                 }, 2s);
                 if (!calm)
                     return describe(window) + QStringLiteral(" asks for attention");
                 const bool helper = std::find(notes.begin(), notes.end(), window) == notes.end()
                     && !x().name(window).startsWith(QStringLiteral("Quorrin"));
                 // Task bars and pagers leave out utility windows, tool bars
                 // and menus by their type alone.
                 const std::vector<QString> types = x().types(window);
                 const bool listedByType = std::none_of(types.begin(), types.end(), [](const QString& type) {
                     return type.endsWith(QLatin1String("_UTILITY")) || type.endsWith(QLatin1String("_TOOLBAR"))
                         || type.endsWith(QLatin1String("_MENU"));
                 });
                 if (helper && listedByType && (!has("_NET_WM_STATE_SKIP_TASKBAR") || !has("_NET_WM_STATE_SKIP_PAGER")))
                     return describe(window) + QStringLiteral(" sits in the task bar or the pager (type %1)")
                                                   .arg(QStringList(types.begin(), types.end()).join(u' '));
             }
             return QString();
         }},
    };
}

void Walk::run()
{
    const std::uint64_t seed = qEnvironmentVariableIsSet("QUORRIN_WALK_SEED")
        ? qEnvironmentVariable("QUORRIN_WALK_SEED").toULongLong()
        : 20260;
    const int seconds = qEnvironmentVariableIntValue("QUORRIN_WALK_SECONDS") > 0
        ? qEnvironmentVariableIntValue("QUORRIN_WALK_SECONDS")
        : 35;
    std::cout << "walk seed " << seed << " under " << windowManager().name.toStdString() << std::endl;
    m_chooser = std::make_unique<walk::StepChooser>(seed);
    const std::vector<Step> table = steps();
    const std::vector<Invariant> checks = invariants();
    QStringList taken;
    const auto report = [&](const QString& invariant, const QString& what) {
        ADD_FAILURE() << "walk seed " << seed << " under " << windowManager().name.toStdString() << ", after "
                      << taken.size() << " steps:\n  " << taken.join(QStringLiteral("\n  ")).toStdString()
                      << "\nbroken: " << invariant.toStdString() << ": " << what.toStdString()
                      << "\nreplay: scripts/walk.sh --seed " << seed << " --wm " << windowManager().name.toStdString();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<int> weights;
        for (const Step& step : table)
            weights.push_back(step.possible() ? step.weight : 0);
        const int chosen = m_chooser->choose(weights);
        ASSERT_GE(chosen, 0) << "no step is possible";
        const Step& step = table[std::size_t(chosen)];
        taken << QString::fromLatin1(step.name);
        m_detail.clear();
        step.take();
        if (!m_detail.isEmpty())
            taken.last() += QStringLiteral(" (%1)").arg(m_detail);
        if (qEnvironmentVariableIsSet("QUORRIN_WALK_VERBOSE"))
            std::cout << "  " << taken.size() << ' ' << taken.last().toStdString() << std::endl;
        if (!m_fault.isEmpty())
            return report(QStringLiteral("the step did what the user asked"), m_fault);
        for (const Invariant& check : checks) {
            if (const QString broken = check.broken(); !broken.isEmpty())
                return report(QString::fromLatin1(check.name), broken);
        }
        // A person's pace between steps, slower than a double click.
        std::this_thread::sleep_for(600ms);
    }
    // The walk ends as a user's session does: quitting keeps what was shown.
    if (m_place == Place::NoteText) {
        taken << QStringLiteral("Ctrl+Q at the end");
        input().key(QStringLiteral("ctrl+q"));
        if (!app().waitForExit(15s))
            return report(QStringLiteral("the app ends when asked"), QStringLiteral("Ctrl+Q did not end quorrin"));
        if (const QString differs = storeAfterQuit(); !differs.isEmpty())
            return report(QStringLiteral("after a quit the store holds what the screen showed"), differs);
    }
    // How often each step was taken, in the table's order.
    QStringList tally;
    for (const Step& step : table) {
        const auto times = std::count_if(taken.begin(), taken.end(), [&](const QString& name) {
            return name == QLatin1String(step.name) || name.startsWith(QLatin1String(step.name) + QLatin1String(" ("));
        });
        if (times > 0)
            tally << QStringLiteral("%1 %2").arg(times).arg(QString::fromLatin1(step.name));
    }
    std::cout << taken.size() << " steps: " << tally.join(QStringLiteral(", ")).toStdString() << std::endl;
}

TEST_F(Walk, SeededSteps)
{
    run();
}

} // namespace
} // namespace quorrin::desktop

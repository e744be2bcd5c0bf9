/*
 * Serves as both the registry's note window and the workspace's window, so layout() hands back the
 * same object and both sides see one set of fields. Only the editor is real: a BlockEditor over
 * the store for the note's id, owned by the fake. Every other window action is either recorded in
 * a public field or counter that a test reads, or read back from a field that a test sets. Calls
 * that show or focus the window only flip visible and key, which isVisible and isKeyWindow report
 * back.
 */
#pragma once

#include "App/RegisteredNoteWindow.h"
#include "Editor/BlockEditor.h"
#include "Persistence/NoteStore.h"
#include "Windows/WorkspaceWindow.h"

#include <QRect>

#include <memory>
#include <vector>

namespace quorrin::testing {

// A note window with a real editor over the store; the window itself is
// played by fields.
class FakeNoteWindow final : public RegisteredNoteWindow, public WorkspaceWindow {
public:
    // The shown frame copies the note's stored frame as is, with no screen recovery. For example,
    // a note at (40, 60) sized 200 by 150 starts with shown = QRectF(40, 60, 200, 150).
    FakeNoteWindow(NoteStore& store, const Note& note)
        : shown(note.frame.x, note.frame.y, note.frame.width, note.frame.height)
        , m_id(note.id)
        , m_editor(std::make_unique<BlockEditor>(store, note.id))
    {
    }

    QUuid noteID() const override { return m_id; }
    // Returns this object, so workspace calls land in the same fields the registry side reads.
    WorkspaceWindow& layout() override { return *this; }
    bool isKeyWindow() const override { return key; }
    BlockEditor* editor() const override { return m_editor.get(); }
    // archiveBlock and showReminder append block ids in call order and keep duplicates.
    void archiveBlock(const QUuid& blockID) override { archived.push_back(blockID); }
    void showReminder(const QUuid& blockID, const ReminderCallbacks&) override { reminders.push_back(blockID); }
    void commitPendingInput() override { ++commits; }
    // Each request appends its flag, so a test checks the whole sequence, for example {true,
    // false} for asking for attention and then withdrawing it.
    void setDemandsAttention(bool demands) override { attentionRequests.push_back(demands); }
    std::vector<bool> attentionRequests;
    void restoreSavedFrame() override { ++frameRestores; }
    QString windowTitle() const override { return title; }
    bool panelContains(const QPoint& point) const override { return panel.contains(point); }
    // A null window never counts as related, even while ownWindow is still null.
    bool containsRelatedWindow(const QWidget* window) const override { return window && window == ownWindow; }
    void dismissReminderPanel() override { ++reminderDismissals; }
    // Only a drag on the widget set as ownWindow is counted; drags on any other widget are
    // ignored.
    void prepareWindowDrag(const QWidget& window, const QMouseEvent&) override
    {
        if (&window == ownWindow)
            ++dragsPrepared;
    }
    int commits = 0;
    int frameRestores = 0;
    int reminderDismissals = 0;
    int dragsPrepared = 0;
    QString title;
    // A shown format bar or reminder editor, in Qt global coordinates.
    QRect panel;
    // The widget that plays the note's window.
    const QWidget* ownWindow = nullptr;

    // Null until setHost is called; afterwards it returns whatever host was last set.
    NoteWindowHost* host() const override { return workspace; }
    void setHost(NoteWindowHost* host) override { workspace = host; }
    QRectF frame() const override { return shown; }
    void applyFrame(const QRectF& frame) override { shown = frame; }
    // Writes nothing to the store, so the frame lives only in shown.
    void saveFrame() override {}
    bool isVisible() const override { return visible; }
    bool isUserResizing() const override { return false; }
    bool isMovedByWindowManager() const override { return false; }
    double backingScale() const override { return 1; }
    int level() const override { return levelValue; }
    void setLevel(int level) override { levelValue = level; }
    void setPanelLevels(int, int) override {}
    bool isTemporarilyRaised() const override { return raised; }
    void setTemporarilyRaised(bool value) override { raised = value; }
    // Ordering front only makes the window visible; level and raised are left as they were.
    void orderFrontRegardless() override { visible = true; }
    // Sets key, which isKeyWindow reads back; nothing in this class clears it.
    void makeKeyAndFocusText() override { key = true; }
    void setRole(bool, bool) override {}
    void refresh() override {}
    void setSnapFeedback(std::optional<DockEdge>, double) override {}
    void setLinkParent(WorkspaceWindow*, LinkStacking) override {}
    void collapseTextSelection() override {}

    NoteWindowHost* workspace = nullptr;
    QRectF shown;
    bool visible = false;
    bool key = false;
    bool raised = false;
    int levelValue = 0;
    std::vector<QUuid> archived;
    std::vector<QUuid> reminders;

private:
    QUuid m_id;
    std::unique_ptr<BlockEditor> m_editor;
};

} // namespace quorrin::testing

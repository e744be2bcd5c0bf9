/*
 * Implements MenuFocus on menu state stored in the NoteRegistry: trackingOwnMenu,
 * pendingMenuFocusID and pendingMenuActivation. menuWillOpen turns tracking on, clears the pending
 * values and presents every note in front of a focus candidate. While tracking is on, the
 * registry's open and raise commands record focus and activation requests instead of relying on
 * them. menuDidClose turns tracking off and applies what was recorded, focusing a note at once and
 * again on a later turn.
 */
#include "App/MenuFocus.h"

#include "App/NoteRegistry.h"
#include "Persistence/NoteStore.h"
#include "Windows/PresentedNotes.h"
#include "Windows/WorkspaceWindow.h"

#include <QPointer>
#include <QTimer>

namespace quorrin {

namespace {

// Nothing happens for a note without a window. The window is ordered front before it is made key,
// so the caret lands in a window that is already visible.
void focusNoteIn(NoteRegistry& registry, const QUuid& noteID)
{
    if (RegisteredNoteWindow* window = registry.controller(noteID)) {
        window->layout().orderFrontRegardless();
        window->layout().makeKeyAndFocusText();
    }
}

} // namespace

MenuFocus::MenuFocus(NoteRegistry& registry)
    : m_registry(registry)
{
}

// The zero-delay Qt timer uses the registry as its context, so the work is dropped if the registry
// is destroyed before it runs.
void MenuFocus::later(std::function<void()> work) const
{
    if (defer)
        defer(std::move(work));
    else
        QTimer::singleShot(0, &m_registry, std::move(work));
}

std::optional<QUuid> MenuFocus::focusCandidate() const
{
    if (const RegisteredNoteWindow* current = m_registry.current())
        return current->noteID();
    // The note a pass leaves in front anyway: opening a menu reorders nothing.
    if (const NoteStore* store = m_registry.noteStore())
        return noteLeftInFront(store->notes(), false);
    return std::nullopt;
}

void MenuFocus::menuNeedsUpdate()
{
    m_registry.workspace().presentAll(focusCandidate(), false, false);
}

void MenuFocus::menuWillOpen()
{
    m_registry.trackingOwnMenu = true;
    m_registry.pendingMenuFocusID.reset();
    m_registry.pendingMenuActivation = false;
    m_registry.workspace().presentAll(focusCandidate(), false, false);
}

void MenuFocus::menuDidClose()
{
    m_registry.trackingOwnMenu = false;
    applyPendingMenuFocus();
}

void MenuFocus::applyPendingMenuFocus()
{
    // std::exchange reads and clears both pending values, so a repeated call finds nothing left to
    // do.
    const std::optional<QUuid> note = std::exchange(m_registry.pendingMenuFocusID, std::nullopt);
    const bool activation = std::exchange(m_registry.pendingMenuActivation, false);
    if (note) {
        if (m_registry.activateApplication)
            m_registry.activateApplication(m_registry.controller(*note));
        focusNote(*note);
        // The window manager may still be busy with the closing menu: try
        // once more when it is done.
        const QPointer<NoteRegistry> registry(&m_registry);
        const QUuid id = *note;
        // The lambda captures a QPointer and the id instead of this, and rechecks both because the
        // registry or the note's window may be gone by the later turn.
        later([registry, id] {
            if (!registry || !registry->controller(id))
                return;
            if (registry->activateApplication)
                registry->activateApplication(registry->controller(id));
            focusNoteIn(*registry, id);
        });
    } else if (activation && m_registry.activateApplication) {
        // An activation with no recorded note brings the application forward without picking a
        // window.
        m_registry.activateApplication(nullptr);
    }
}

void MenuFocus::focusNote(const QUuid& noteID)
{
    focusNoteIn(m_registry, noteID);
}

} // namespace quorrin

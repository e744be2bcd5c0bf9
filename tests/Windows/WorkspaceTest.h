/*
 * Sets up a NoteWorkspace over a real store opened in a fresh directory, with a fake host and a
 * single fixed screen. SetUp wires the store and the workspace into the host. Tests then add notes
 * through addNote and a chained NoteSetup, and read results back with stored and window.
 */
#pragma once

#include "FakeWorkspaceHost.h"
#include "Persistence/StoreFixtures.h"

#include "Core/Screens/ScreenProvider.h"
#include "Windows/NoteWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorrin::testing {

// A workspace over a real store in a fresh data directory, with fake windows
// and screens.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = directory.open(true, writeInBackground);
        host.store = store.get();
        // The lambda reads mouseDown on each call, so a test can flip it between steps.
        workspace = std::make_unique<NoteWorkspace>(host, screens, [this] { return mouseDown; });
        host.workspace = workspace.get();
    }
    void TearDown() override
    {
        // The workspace is destroyed while the host's windows still exist; only then are they
        // cleared.
        workspace.reset();
        host.windows.clear();
    }

    // Each setter returns *this, so setups chain, e.g. NoteSetup().hide().at({0, 0, 200, 200}).
    struct NoteSetup {
        bool hidden = false;
        bool onTop = false;
        bool collapsed = false;
        WindowFrame frame{100, 100, 300, 300};
        std::optional<NoteDock> docking;

        NoteSetup& hide() { return hidden = true, *this; }
        NoteSetup& top() { return onTop = true, *this; }
        NoteSetup& collapse() { return collapsed = true, *this; }
        NoteSetup& at(WindowFrame value) { return frame = value, *this; }
        NoteSetup& dock(QUuid target, DockEdge edge) { return docking = NoteDock{target, edge}, *this; }
    };

    QUuid addNote(const NoteSetup& setup)
    {
        Note note = store->create();
        note.blocks.front().text = RichText(QStringLiteral("text"), TextFont::system(14));
        note.isHidden = setup.hidden;
        note.alwaysOnTop = setup.onTop;
        note.isCollapsed = setup.collapsed;
        note.frame = setup.frame;
        note.docking = setup.docking;
        store->update(note, true, false);
        return note.id;
    }
    // Dereferences without a check, so id must be in the store.
    Note stored(const QUuid& id) const { return *store->note(id); }
    FakeWorkspaceWindow* window(const QUuid& id) const { return host.find(id); }

    // Read in SetUp, so a derived fixture's constructor can still change it.
    bool writeInBackground = false; // as the application's store does
    StoreDirectory directory;
    std::unique_ptr<NoteStore> store;
    FixedScreenProvider screens{{QRectF(0, 0, 1600, 1000)}};
    bool mouseDown = false;
    FakeWorkspaceHost host;
    std::unique_ptr<NoteWorkspace> workspace;
};

} // namespace quorrin::testing

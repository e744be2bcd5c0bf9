#pragma once

#include <vector>

class QWidget;

namespace quorrin {

// The window a dialog or alert opened now concerns: the active window, else
// the most recently active of `recentFallBacks` that is shown (right after a
// file dialog closed no window of ours is active yet).
QWidget* concernedWindow(QWidget* active, const std::vector<QWidget*>& recentFallBacks);
// The same for the application as it is now.
QWidget* windowInUse();

// Makes a window the user must act on (an alert, a confirmation, a file
// dialog, an auxiliary panel, the attachment preview) reachable in front of
// every note, floating or not:
// - a child of the window it concerns when there is one, so the window
//   manager keeps it above that window;
// - on a level above the notes' own levels while the application is active,
//   among the other applications' windows while another one is;
// - raised and activated when it opens and whenever it is activated or
//   clicked (a note raised meanwhile never keeps covering it);
// - when it closes, the window it concerns is active again with its focus
//   where it was.
// Call before showing the window; calling again is harmless.
void placeInFrontOfNotes(QWidget& window, QWidget* concernedWindow);

// Keeps a window beside a note (its reminder panel) above the panels placed
// in front of the notes that are not dialogs: each time one of those comes
// to the front, the window is put back above it. Dialogs the user must
// answer stay above it.
void keepAbovePanels(QWidget& window);

} // namespace quorrin

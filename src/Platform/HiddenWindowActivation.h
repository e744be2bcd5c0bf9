#pragma once

#include <QObject>

namespace quorrin {

// Keeps the application from taking a hidden window for its active one. The
// window system's news that a window took the keyboard can arrive after the
// window hid (a window manager hands the focus to a window just closing),
// and a window that hides while active may lose the keyboard to nobody
// without the toolkit hearing of it: Qt would go on naming a window nobody
// sees as active, and the keys, the menus' current note and the format bar
// would follow it. Such an activation is dropped where the application
// learns of it, before any window's own handling sees it.
class HiddenWindowActivation final : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application for as long as it lives.
    explicit HiddenWindowActivation(QObject* parent = nullptr);
    // One watch kept by the application object; later calls change nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quorrin

#pragma once

#include <QObject>

class QWidget;

namespace quorrin {

// Marks a top-level window as wanting the user's attention (the task bar
// flashes or highlights it) or clears the mark. Unlike QApplication::alert,
// the mark can be taken back before the user looks at the window.
void setDemandsAttention(QWidget& window, bool demands);

// Keeps a top-level window's attention mark as the application wants it. A
// window manager may mark a window it maps without activating it, and keep the
// mark (KWin does), and it only takes requests for a window it manages: so the
// wish is told again each time the window is first drawn after being shown.
// Lives as a child of the window it watches.
class AttentionMark final : public QObject {
public:
    explicit AttentionMark(QWidget& window);

    void setWanted(bool wanted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    bool m_wanted = false;
    bool m_awaitingFirstPaint = false;
};

} // namespace quorrin

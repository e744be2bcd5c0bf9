#pragma once

#include <QPointer>

class QWidget;

namespace quorrin {

// Keeps the keyboard where it was while the part of a window that holds it
// is hidden. Qt hands the focus of a hidden widget to the next one in the
// window's chain, which may be a field the user never chose (a title that
// then takes every letter typed); parked, the focus rests on a holder that
// takes no text, and goes back to the widget that had it once that is shown
// again, unless the user put it somewhere else meanwhile.
class FocusParking {
public:
    // Before `hiding` is hidden: when its window's focus is in it, the
    // focus moves to `holder` (a widget of the same window) and the widget
    // that had it is remembered.
    void park(QWidget& hiding, QWidget& holder);
    // The user sends the keyboard to `hidden`, a widget not shown now: it
    // waits on `holder` and goes to `hidden` once that is shown again.
    void handOver(QWidget& hidden, QWidget& holder);
    // After the parked part is shown again: the remembered widget takes the
    // focus back when the holder still has it. Forgets either way.
    void restore();

    bool isParked() const { return !m_parked.isNull(); }

private:
    QPointer<QWidget> m_parked;
    QPointer<QWidget> m_holder;
};

} // namespace quorrin

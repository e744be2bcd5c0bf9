/*
 * Parks a window's focus on a holder while the focused part is hidden, and restore returns it only
 * if the holder still has it.
 */
#include "Widgets/FocusParking.h"

#include <QWidget>

#include <utility>

namespace quorrin {

void FocusParking::park(QWidget& hiding, QWidget& holder)
{
    QWidget* focus = hiding.window()->focusWidget();
    // Focus elsewhere in the window, or none at all, is left alone.
    if (!focus || !(focus == &hiding || hiding.isAncestorOf(focus)))
        return;
    handOver(*focus, holder);
}

void FocusParking::handOver(QWidget& hidden, QWidget& holder)
{
    m_parked = &hidden;
    m_holder = &holder;
    holder.setFocus(Qt::OtherFocusReason);
}

void FocusParking::restore()
{
    // Cleared first, so an early return forgets the parking too.
    const QPointer<QWidget> parked = std::exchange(m_parked, nullptr);
    const QPointer<QWidget> holder = std::exchange(m_holder, nullptr);
    if (!parked || !holder || !parked->isVisibleTo(parked->window()))
        return;
    if (holder->window()->focusWidget() == holder)
        parked->setFocus(Qt::OtherFocusReason);
}

} // namespace quorrin

#include "Widgets/FloatingPanel.h"

#include "Platform/AttentionRequest.h"
#include "Platform/FocusReturn.h"
#include "Platform/WindowLevel.h"
#include "Platform/X11WindowBehaviour.h"

#include <QEvent>
#include <QWindow>

namespace quorrin {

FloatingPanel::FloatingPanel(Focus focus)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
                           | (focus == Focus::Never ? Qt::WindowDoesNotAcceptFocus : Qt::WindowFlags{}))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    // A helper of its note never wants attention.
    new AttentionMark(*this);
    if (focus == Focus::Never)
        setFocusPolicy(Qt::NoFocus);
}

void FloatingPanel::attach(QWidget& noteWindow, int level)
{
    m_attachedTo = &noteWindow;
    // Closing the panel gives the note back the focus the panel may have
    // taken (or that the window manager took away on a click into it).
    FocusReturn::watch(*this, noteWindow);
    WindowLevelAdapter::apply(*this, level);
    linkTransientParent();
}

void FloatingPanel::detach()
{
    m_attachedTo = nullptr;
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(nullptr);
}

void FloatingPanel::linkTransientParent()
{
    if (!m_attachedTo)
        return;
    // The native windows exist from here on; the link needs both.
    winId();
    m_attachedTo->winId();
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(m_attachedTo->windowHandle());
}

void FloatingPanel::orderFront()
{
    linkTransientParent();
    show();
    raise();
}

bool FloatingPanel::event(QEvent* event)
{
    // A helper of its note: no task bar or pager lists it. Asked for each
    // time it maps, before it does (window managers drop the states of a
    // window that was hidden).
    if (event->type() == QEvent::Show) {
        if (QWindow* handle = windowHandle(); handle && handle->handle())
            X11WindowBehaviour::apply(*handle, X11WindowBehaviour::helper);
    }
    // Mutter moves an activated transient window and every window it
    // belongs to onto the current desktop, taking the note off the others.
    // The note asks for every desktop again once the window manager has
    // handled the activation (the panel hears of it last); joining them
    // takes the panel along.
    if (event->type() == QEvent::WindowActivate && m_attachedTo) {
        if (QWindow* note = m_attachedTo->windowHandle(); note && note->handle())
            X11WindowBehaviour::apply(*note, X11WindowBehaviour::note);
    }
    return QWidget::event(event);
}

void FloatingPanel::orderOut()
{
    hide();
}

} // namespace quorrin

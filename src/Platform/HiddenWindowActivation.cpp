#include "Platform/HiddenWindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace quorrin {

namespace {

constexpr const char* watchName = "quorrinHiddenWindowActivation";

bool isHiddenWindow(const QObject* object)
{
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && !widget->isVisible();
}

} // namespace

HiddenWindowActivation::HiddenWindowActivation(QObject* parent)
    : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

void HiddenWindowActivation::install()
{
    if (!qApp || qApp->findChild<HiddenWindowActivation*>(QLatin1String(watchName), Qt::FindDirectChildrenOnly))
        return;
    auto* watch = new HiddenWindowActivation(qApp);
    watch->setObjectName(QLatin1String(watchName));
}

bool HiddenWindowActivation::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::WindowActivate && type != QEvent::Hide) || !isHiddenWindow(watched))
        return false;
    if (QApplication::activeWindow() != watched)
        return false;
    // No window is active instead. A window that hid while active hears of
    // its deactivation before its hiding, as on platforms that take the
    // activation away first; an activation of a hidden window is dropped,
    // and the toolkit, seeing no active window once it is done, gives no
    // widget of it the keyboard.
    QApplication::setActiveWindow(nullptr);
    return type == QEvent::WindowActivate;
}

} // namespace quorrin

/*
 * Sends an error reply to a held D-Bus call so that the reply, and the last copy of the call, go
 * on the thread of connection.interface(). If that is the current thread, or there is no interface
 * object, it replies at once. Otherwise it waits one turn of context's event loop, then queues the
 * reply onto that thread.
 */
#include "Platform/BusCallRefusal.h"

#include <QDBusConnectionInterface>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <utility>

namespace quorrin {

void refuseOnConnectionThread(const QDBusConnection& connection, const QDBusMessage& call, const QString& errorName,
                              const QString& errorMessage, QObject* context)
{
    const auto refuse = [connection, errorName, errorMessage](QDBusMessage held) {
        QDBusConnection bus = connection;
        bus.send(held.createErrorReply(errorName, errorMessage));
    };
    const QPointer<QObject> readingThreadObject = connection.interface();
    if (!readingThreadObject || readingThreadObject->thread() == QThread::currentThread()) {
        refuse(call);
        return;
    }
    QTimer::singleShot(0, context, [call, refuse, readingThreadObject]() mutable {
        // If the interface object was destroyed in the meantime, the reply is sent from here.
        if (!readingThreadObject) {
            refuse(std::move(call));
            return;
        }
        // The functor, and the call it holds, end on that thread.
        QMetaObject::invokeMethod(
            readingThreadObject, [held = std::move(call), refuse]() mutable { refuse(std::exchange(held, {})); },
            Qt::QueuedConnection);
    });
}

} // namespace quorrin

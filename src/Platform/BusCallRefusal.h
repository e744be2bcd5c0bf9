#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

class QObject;

namespace quorrin {

// Refuses a call received on `connection` with an error reply, answering and
// letting go of the call on the thread that reads the connection, once the
// current turn of `context`'s thread has ended. The caller must have marked
// its reply as delayed.
//
// libdbus stops reading a connection while the messages it received and
// still holds add up past its limit (63 MB), and reads again once they are
// let go, switching its watch on the socket from whichever thread lets go of
// the last of them or sends on the connection meanwhile. Qt watches that
// socket from the connection's own thread and ignores a switch from any
// other: a large call answered and let go on the main thread would leave the
// application deaf on the bus. The main thread's own copies of the call go
// with the turn that delivered it; the copy kept here then goes on the
// connection's thread, the bus's interface object being one that lives there.
void refuseOnConnectionThread(const QDBusConnection& connection, const QDBusMessage& call, const QString& errorName,
                              const QString& errorMessage, QObject* context);

} // namespace quorrin

/*
 * Tests TextServiceEndpoint, which takes NewFromSelection calls over D-Bus and passes their text
 * to a handler. If the handler returns a message, the caller gets a refusedError error carrying
 * that message. Text longer than maximumTextBytes as UTF-8 is refused before the handler runs and
 * is also reported through onTooLong. A call larger than the bus will hold at once must still
 * leave the service answering later calls. PrivateBus starts a dbus-daemon for each test, and
 * tests skip when none can be started.
 */
#include "Platform/TextServiceEndpoint.h"

#include <gtest/gtest.h>

#include "Support/Eventually.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>

using namespace quorrin;

namespace {

// A private session bus for the length of one test.
class PrivateBus {
public:
    // If dbus-daemon is not found, or does not start and print within five seconds each, m_address
    // stays empty and isUp reports false.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // --nofork keeps the daemon as this process's child so kill reaches it, and
        // --print-address=1 writes the bus address to standard output.
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")});
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(5000))
            return;
        // The first line the daemon prints is taken as the address.
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Each named connection is closed before the daemon is killed.
        for (const QString& name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QDBusConnection connect(const QString& name)
    {
        // The name is recorded so the destructor can disconnect it. This is called only after isUp
        // has been checked.
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }
    bool isUp() const { return !m_address.isEmpty(); }

private:
    QProcess m_process;
    QString m_address;
    QStringList m_names;
};

TEST(TextServiceEndpointTest, WithoutABusNothingIsOffered)
{
    TextServiceEndpoint endpoint([](const QString&) { return std::nullopt; });
    // A connection name that was never opened gives a disconnected connection, so registration
    // fails.
    EXPECT_FALSE(endpoint.registerOn(QDBusConnection(QStringLiteral("no such connection"))));
    EXPECT_FALSE(endpoint.isRegistered());
}

TEST(TextServiceEndpointTest, CallsReachTheHandlerAndARefusalIsAnError)
{
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "no dbus-daemon here";
    QDBusConnection connection = bus.connect(QStringLiteral("text-service-test"));
    ASSERT_TRUE(connection.isConnected());

    QStringList received;
    // The handler refuses empty text by returning a message and accepts anything else with
    // nullopt.
    TextServiceEndpoint endpoint([&](const QString& text) -> std::optional<QString> {
        received << text;
        if (text.isEmpty())
            return QStringLiteral("未收到选中文字");
        return std::nullopt;
    });
    ASSERT_TRUE(endpoint.registerOn(connection));

    QDBusInterface service(TextServiceEndpoint::serviceName, TextServiceEndpoint::objectPath,
                           TextServiceEndpoint::interfaceName, connection);
    const QDBusReply<void> accepted = service.call(QStringLiteral("NewFromSelection"), QStringLiteral("选中的文字"));
    EXPECT_TRUE(accepted.isValid()) << accepted.error().message().toStdString();
    const QDBusReply<void> refused = service.call(QStringLiteral("NewFromSelection"), QString());
    EXPECT_FALSE(refused.isValid());
    EXPECT_EQ(refused.error().name(), TextServiceEndpoint::refusedError);
    EXPECT_EQ(refused.error().message(), QStringLiteral("未收到选中文字"));
    // Both calls reached the handler, including the empty one, so the refusal came from the
    // handler's answer and not from the endpoint.
    EXPECT_EQ(received, (QStringList{QStringLiteral("选中的文字"), QString()}));

    // A second instance cannot take the name.
    TextServiceEndpoint second([](const QString&) { return std::nullopt; });
    // The service name is already held on this bus, so a second endpoint's registration fails.
    EXPECT_FALSE(second.registerOn(connection));
}

TEST(TextServiceEndpointTest, TextOverAMegabyteIsRefusedBeforeAnythingIsMadeOfIt)
{
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "no dbus-daemon here";
    QDBusConnection connection = bus.connect(QStringLiteral("text-service-limit-test"));
    ASSERT_TRUE(connection.isConnected());
    // handled is reset before each case and stays 0 when the handler never runs, which is how a
    // refusal is told apart from a call that was handled.
    qsizetype handled = 0;
    QStringList told;
    TextServiceEndpoint endpoint([&](const QString& text) -> std::optional<QString> {
        handled = text.size();
        return std::nullopt;
    });
    endpoint.onTooLong = [&](const QString& message) { told << message; };
    ASSERT_TRUE(endpoint.registerOn(connection));
    QDBusInterface service(TextServiceEndpoint::serviceName, TextServiceEndpoint::objectPath,
                           TextServiceEndpoint::interfaceName, connection);

    // Sizes are in UTF-8 bytes. limit copies of 'a' come to exactly limit bytes. '字' takes 3
    // bytes, so (limit/3 + 1) × 3 exceeds limit even though there are fewer characters, while
    // (limit/3) × 3 does not.
    constexpr qsizetype limit = TextServiceEndpoint::maximumTextBytes;
    const struct {
        const char* label;
        QString text;
        bool accepted;
    } cases[] = {
        {"exactly the limit", QString(limit, u'a'), true},
        {"one byte more", QString(limit + 1, u'a'), false},
        {"fewer characters, more bytes", QString(limit / 3 + 1, u'字'), false},
        {"the same characters, fewer bytes", QString(limit / 3, u'字'), true},
        {"thirty million", QString(30'000'000, u'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        handled = 0;
        told.clear();
        const QDBusReply<void> reply = service.call(QStringLiteral("NewFromSelection"), c.text);
        EXPECT_EQ(reply.isValid(), c.accepted) << reply.error().message().toStdString();
        // An accepted text reaches the handler at its full length, and a refused one never reaches
        // it.
        EXPECT_EQ(handled, c.accepted ? c.text.size() : 0);
        if (!c.accepted) {
            EXPECT_EQ(reply.error().message(), QStringLiteral("选中的文字过长（超过 1 MB），未建立便笺。"));
            // Each refusal calls onTooLong exactly once with textTooLongMessage.
            EXPECT_EQ(told, QStringList{TextServiceEndpoint::textTooLongMessage});
        }
    }
}

// Past about 63 MB received and not yet let go, the bus library stops
// reading the connection until the call is let go; the application must
// hear the next call all the same, as another program makes it.
TEST(TextServiceEndpointTest, ACallTooLargeForTheBusToHoldAtOnceLeavesTheServiceListening)
{
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "no dbus-daemon here";
    QDBusConnection connection = bus.connect(QStringLiteral("text-service-large-test"));
    // A second connection makes the call, so it arrives from a separate bus client.
    QDBusConnection caller = bus.connect(QStringLiteral("text-service-large-caller"));
    ASSERT_TRUE(connection.isConnected() && caller.isConnected());
    QStringList handled;
    TextServiceEndpoint endpoint([&](const QString& text) -> std::optional<QString> {
        handled << text;
        return std::nullopt;
    });
    ASSERT_TRUE(endpoint.registerOn(connection));

    const auto call = [&](const QString& text) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            TextServiceEndpoint::serviceName, TextServiceEndpoint::objectPath, TextServiceEndpoint::interfaceName,
            QStringLiteral("NewFromSelection"));
        message << text;
        // The call has a 10-second timeout and is polled for up to 15 seconds, so a call that is
        // never answered still finishes, with an error.
        QDBusPendingCall pending = caller.asyncCall(message, 10000);
        EXPECT_TRUE(quorrin::testing::eventually([&] { return pending.isFinished(); }, std::chrono::seconds(15)));
        return pending.error().name();
    };
    // 70 million characters is past the roughly 63 MB noted above. The service must refuse it and
    // then answer the next small call with no error name.
    EXPECT_EQ(call(QString(70'000'000, u'a')), TextServiceEndpoint::refusedError);
    EXPECT_EQ(call(QStringLiteral("听得见")), QString());
    // Only the small text reached the handler.
    EXPECT_EQ(handled, QStringList{QStringLiteral("听得见")});
}

} // namespace

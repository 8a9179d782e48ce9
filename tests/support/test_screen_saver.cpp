/*
 * Plays a desktop's screen saver service on a private bus. A virtual object at
 * /org/freedesktop/ScreenSaver decodes each call and hands it to TestScreenSaver, which logs it,
 * counts the inhibitions held and issues cookies, all under its mutex. The object runs on the
 * service's own thread while the test reads calls() and inhibitions() from its own, so the mutex
 * guards every piece of shared state.
 */
#include "support/test_screen_saver.h"

#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace {

const QString k_service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString k_path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString k_interface = QStringLiteral("org.freedesktop.ScreenSaver");

}  // namespace

class TestScreenSaver::Object : public QDBusVirtualObject {
public:
    explicit Object(TestScreenSaver *service) : service_(service) {}

    QString introspect(const QString &) const override
    {
        return QStringLiteral(R"(<interface name="org.freedesktop.ScreenSaver">
  <method name="SimulateUserActivity"/>
  <method name="Inhibit"><arg name="application_name" type="s" direction="in"/>
    <arg name="reason_for_inhibit" type="s" direction="in"/><arg name="cookie" type="u" direction="out"/></method>
  <method name="UnInhibit"><arg name="cookie" type="u" direction="in"/></method>
</interface>
)");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Messages for any other interface are left to Qt by returning false.
        if (message.interface() != k_interface)
            return false;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("SimulateUserActivity")) {
            service_->record(member);
            connection.send(message.createReply());
        } else if (member == QLatin1String("Inhibit") && args.size() == 2) {
            // Only the application name is logged; the reason given is not kept.
            const uint cookie = service_->record_inhibit(args.at(0).toString());
            connection.send(message.createReply(QVariant::fromValue(cookie)));
        } else if (member == QLatin1String("UnInhibit") && args.size() == 1) {
            service_->record(member, args.at(0).toUInt());
            connection.send(message.createReply());
        } else {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        }
        return true;
    }

private:
    TestScreenSaver *service_;
};

TestScreenSaver::TestScreenSaver(const QString &bus_address)
    : host_(std::make_unique<BusObjectHost>(bus_address, k_path, std::make_unique<Object>(this),
                                            QStringList{k_service}))
{
    error_ = host_->error();
}

TestScreenSaver::~TestScreenSaver() = default;

QStringList TestScreenSaver::calls() const
{
    QMutexLocker lock(&mutex_);
    return calls_;
}

int TestScreenSaver::inhibitions() const
{
    QMutexLocker lock(&mutex_);
    return held_;
}

uint TestScreenSaver::record_inhibit(const QString &application)
{
    QMutexLocker lock(&mutex_);
    calls_.append(QStringLiteral("Inhibit ") + application);
    ++held_;
    // Cookies come out 1, 2, 3 in order and are never reused, and each one raises the held count.
    return next_cookie_++;
}

void TestScreenSaver::record(const QString &call, uint cookie_returned)
{
    QMutexLocker lock(&mutex_);
    if (call == QLatin1String("UnInhibit")) {
        calls_.append(QStringLiteral("UnInhibit %1").arg(cookie_returned));
        // Only a cookie in the range handed out lowers the count: with 1 and 2 given out,
        // UnInhibit 2 lowers it, while UnInhibit 0 or 3 is only logged.
        if (cookie_returned > 0 && cookie_returned < next_cookie_)
            --held_;
    } else {
        calls_.append(call);
    }
}

/*
 * Runs a D-Bus daemon of the test's own on a unix socket in a temporary directory and opens
 * connections to it, including one that serves a test object on its own thread. PrivateBus writes
 * the bus configuration, starts dbus-daemon and reads the address it prints. connect() and
 * BusObjectHost take their connection names from one shared counter. Each constructor stores its
 * first failure in error_ and stops there. Each destructor takes its connections off the bus
 * before it stops the daemon or the thread.
 */
#include "support/private_bus.h"

#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace {

// One counter for both kinds of connection keeps every connection name in the process distinct.
// QDBusConnection::connectToBus returns the connection already open under a name that is reused.
int next_connection = 0;

}  // namespace

PrivateBus::PrivateBus()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    const QString config_path = dir_.filePath(QStringLiteral("bus.conf"));
    QFile config(config_path);
    if (!config.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write ") + config_path;
        return;
    }
    // %1 becomes the temporary directory, so the daemon makes its socket there. The policy lets
    // any connection own any name and send to any destination.
    config.write(
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(dir_.path())
            .toUtf8());
    config.close();

    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--config-file=") + config_path, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address")});
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start (is the dbus-daemon package installed?)");
        return;
    }
    // --print-address makes the daemon write its address and a newline to stdout. The loop reads
    // until a newline comes, 10 s pass or the daemon exits. The max with 1 matters because
    // remainingTime() returns 0 once the deadline has passed, and -1 would make waitForReadyRead
    // block with no limit.
    const QDeadlineTimer deadline(10000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && daemon_.state() == QProcess::Running) {
        daemon_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        out += daemon_.readAllStandardOutput();
    }
    // Only the first line is kept. If the daemon printed nothing before exiting or timing out,
    // address_ stays empty and that becomes the error.
    address_ = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (address_.isEmpty())
        error_ = QStringLiteral("dbus-daemon printed no address");
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : connections_)
        QDBusConnection::disconnectFromBus(name);
    // The daemon gets 5 s to stop after SIGTERM and is killed only if it is still running after
    // that.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateBus::connect()
{
    // The name is remembered so that the destructor can disconnect it.
    const QString name = QStringLiteral("lumaroo-test-%1").arg(++next_connection);
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

BusObjectHost::BusObjectHost(const QString &bus_address, const QString &path,
                             std::unique_ptr<QDBusVirtualObject> object, const QStringList &names)
    : connection_name_(QStringLiteral("lumaroo-test-service-%1").arg(++next_connection)), path_(path),
      names_(names), object_(std::move(object))
{
    // The connection is opened here, but the object is moved to a running thread, so its calls are
    // answered there while the test's main thread blocks on the bus.
    QDBusConnection bus = QDBusConnection::connectToBus(bus_address, connection_name_);
    if (!bus.isConnected()) {
        error_ = QStringLiteral("cannot connect to ") + bus_address;
        return;
    }
    thread_ = std::make_unique<QThread>();
    thread_->start();
    object_->moveToThread(thread_.get());
    if (!bus.registerVirtualObject(path_, object_.get())) {
        error_ = QStringLiteral("cannot register an object at ") + path_;
        return;
    }
    // Names are claimed in order, and the first refusal stops the loop. Names claimed before it
    // stay owned until the destructor releases them.
    for (const QString &name : names_) {
        if (!bus.registerService(name)) {
            error_ = QStringLiteral("cannot own ") + name;
            return;
        }
    }
}

BusObjectHost::~BusObjectHost()
{
    // This looks up the constructor's connection by its name. If it never connected, only the
    // disconnect below runs. The thread is quit and joined last, after the object is off the bus.
    QDBusConnection bus(connection_name_);
    if (bus.isConnected()) {
        for (const QString &name : names_)
            bus.unregisterService(name);
        bus.unregisterObject(path_);
    }
    QDBusConnection::disconnectFromBus(connection_name_);
    if (thread_) {
        thread_->quit();
        thread_->wait();
    }
}

// baseService is the unique name the bus gave this connection.
QString BusObjectHost::unique_name() const
{
    return QDBusConnection(connection_name_).baseService();
}

#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QDBusVirtualObject;
class QThread;

// A D-Bus bus of the test's own: a dbus-daemon started with a configuration in
// a temporary directory, so nothing on the developer's session bus is read or
// pressed. Ended with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }  // what failed, for QVERIFY2
    QString address() const { return address_; }

    // A new connection of its own to this bus.
    QDBusConnection connect();

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
    QStringList connections_;
};

// A test service's object on a bus: served at `path` under `names`, on a
// connection of its own, and answered on a thread of its own so that a test may
// block on the bus from its main thread. Leaves the bus when it goes; the
// object goes with it, and is never called afterwards.
class BusObjectHost {
public:
    BusObjectHost(const QString &bus_address, const QString &path, std::unique_ptr<QDBusVirtualObject> object,
                  const QStringList &names);
    ~BusObjectHost();
    BusObjectHost(const BusObjectHost &) = delete;
    BusObjectHost &operator=(const BusObjectHost &) = delete;

    QString error() const { return error_; }  // empty when it is served
    QString unique_name() const;              // its connection's, ":1.42"

private:
    QString connection_name_;
    QString path_;
    QStringList names_;
    QString error_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QDBusVirtualObject> object_;
};

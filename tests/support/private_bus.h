#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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

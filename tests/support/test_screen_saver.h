#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class BusObjectHost;

// A desktop's org.freedesktop.ScreenSaver service on a test's bus: records
// SimulateUserActivity, Inhibit and UnInhibit, hands out cookies from 1 up, and
// answers on a thread of its own.
class TestScreenSaver {
public:
    explicit TestScreenSaver(const QString &bus_address);
    ~TestScreenSaver();
    TestScreenSaver(const TestScreenSaver &) = delete;
    TestScreenSaver &operator=(const TestScreenSaver &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // "SimulateUserActivity", "Inhibit Lumaroo" (the application name given),
    // "UnInhibit 1" (the cookie given back), in order.
    QStringList calls() const;
    // Inhibitions given out and not yet returned.
    int inhibitions() const;

    // Used by the service's own thread.
    uint record_inhibit(const QString &application);
    void record(const QString &call, uint cookie_returned = 0);

private:
    class Object;

    mutable QMutex mutex_;
    QStringList calls_;
    uint next_cookie_ = 1;
    int held_ = 0;
    QString error_;
    // Last, so that it goes first: nothing answers on the bus any more while
    // the state above is destroyed.
    std::unique_ptr<BusObjectHost> host_;
};

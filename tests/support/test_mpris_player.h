#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class BusObjectHost;

// A small MPRIS player: owns one or more org.mpris.MediaPlayer2.* names on its
// own connection (dozens, for a player that squats names) and answers
// PlaybackStatus and Metadata of org.mpris.MediaPlayer2.Player, recording the
// methods called on it. Pause and Play change its status as a real player's
// would (Pause only while playing); the other methods change nothing. It answers
// on a thread of its own, so a test may block on the bus from its main thread.
// Everything may be changed from any thread while it runs.
class TestMprisPlayer {
public:
    // `bus_address` as dbus-daemon prints it; `names` in full
    // ("org.mpris.MediaPlayer2.vlc").
    TestMprisPlayer(const QString &bus_address, const QStringList &names);
    ~TestMprisPlayer();  // leaves the bus, as a player that quits
    TestMprisPlayer(const TestMprisPlayer &) = delete;
    TestMprisPlayer &operator=(const TestMprisPlayer &) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString unique_name() const;

    void set_status(const QString &status);  // "Playing", "Paused", "Stopped"
    QString status() const;
    // xesam:title and mpris:artUrl; an empty art URL is left out of Metadata.
    void set_track(const QString &title, const QString &art_url = {});
    // Raw property values, for players that answer with the wrong types.
    void set_properties(const QVariant &status, const QVariant &metadata);
    // Takes calls and never answers them, as a hung player.
    void set_silent(bool silent);

    // Methods called on org.mpris.MediaPlayer2.Player, in order.
    QStringList calls() const;
    // Properties asked for with Get, in order, under whichever of the names,
    // answered or not: "PlaybackStatus", "Metadata".
    QStringList property_reads() const;

    // Used by the player's own thread.
    struct Answer {
        bool silent = false;
        QVariant status;
        QVariant metadata;
    };
    Answer answer() const;
    // Records the call and applies what it does to the status.
    void record_call(const QString &method);
    void record_read(const QString &property);

private:
    class Object;

    mutable QMutex mutex_;
    Answer answer_;
    QStringList calls_;
    QStringList reads_;
    QString error_;
    // Last, so that it goes first: nothing answers on the bus any more while
    // the state above is destroyed.
    std::unique_ptr<BusObjectHost> host_;
};

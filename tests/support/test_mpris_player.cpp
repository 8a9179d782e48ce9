/*
 * Serves a test MPRIS player on a private bus. A virtual object at /org/mpris/MediaPlayer2 takes
 * each message on the player's own thread and reads a locked snapshot of the player's Answer. It
 * records Player method calls and property Gets, then replies from that snapshot or stays silent.
 * The test's thread changes the Answer through the setters while the object reads it, so answer_,
 * calls_ and reads_ are only touched under one mutex. A recorded Pause or Play also moves the
 * status, so the next property read sees the new state.
 */
#include "support/test_mpris_player.h"

#include "support/private_bus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace {

const QString k_path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString k_root = QStringLiteral("org.mpris.MediaPlayer2");
const QString k_player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString k_properties = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

// Answers every message to the player's path by hand, which lets a test player
// also answer wrongly or not at all.
class TestMprisPlayer::Object : public QDBusVirtualObject {
public:
    explicit Object(TestMprisPlayer *player) : player_(player) {}

    QString introspect(const QString &) const override
    {
        // The same XML is returned whatever path is asked about; it only describes what
        // handleMessage answers and takes no part in dispatch.
        return QStringLiteral(R"(<interface name="org.mpris.MediaPlayer2.Player">
  <method name="Previous"/><method name="PlayPause"/><method name="Next"/>
  <method name="Play"/><method name="Pause"/><method name="Stop"/>
  <property name="PlaybackStatus" type="s" access="read"/>
  <property name="Metadata" type="a{sv}" access="read"/>
</interface>
<interface name="org.mpris.MediaPlayer2">
  <property name="Identity" type="s" access="read"/>
</interface>
)");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // One locked copy per message, so a setter running meanwhile cannot leave this reply half
        // old and half new.
        const Answer answer = player_->answer();
        const QString interface = message.interface();
        const QString member = message.member();
        const QVariantList args = message.arguments();
        // Every Player member, known or not, is recorded and gets an empty reply; arguments are
        // not checked.
        if (interface == k_player) {
            player_->record_call(member);
            if (!answer.silent)
                connection.send(message.createReply());
            return true;
        }
        // Returning false tells Qt the message was not handled here.
        if (interface != k_properties)
            return false;
        // A Get is recorded before the silent check, so a hung player's reads still show in
        // property_reads; GetAll is never recorded.
        if (member == QLatin1String("Get"))
            player_->record_read(args.value(1).toString());
        if (answer.silent)
            return true;
        // Properties are built only for the interface asked about. Player gives PlaybackStatus and
        // Metadata, the root gives Identity, and any other leaves the map empty, so GetAll answers
        // an empty map and each Get gets the error below.
        const QString target = args.value(0).toString();
        QVariantMap all;
        if (target == k_player) {
            all.insert(QStringLiteral("PlaybackStatus"), answer.status);
            all.insert(QStringLiteral("Metadata"), answer.metadata);
        } else if (target == k_root) {
            all.insert(QStringLiteral("Identity"), QStringLiteral("Lumaroo test player"));
        }
        if (member == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        if (member == QLatin1String("Get") && all.contains(args.value(1).toString())) {
            const QVariant value = all.value(args.value(1).toString());
            // Get wraps the value in QDBusVariant so it goes out as a variant; a raw value from
            // set_properties goes out with whatever type it holds.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        // Reached by a Get of a property not in the map, or by Set or any other Properties member;
        // for example Get(Player, "Volume") ends here.
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                 QStringLiteral("no such property")));
        return true;
    }

private:
    TestMprisPlayer *player_;
};

TestMprisPlayer::TestMprisPlayer(const QString &bus_address, const QStringList &names)
{
    // Set before the host is made, because the object can be called as soon as the host is up.
    answer_.status = QStringLiteral("Playing");
    answer_.metadata = QVariantMap();
    host_ = std::make_unique<BusObjectHost>(bus_address, k_path, std::make_unique<Object>(this), names);
    // The host's error is copied once, so ok() reports only how the start went.
    error_ = host_->error();
}

TestMprisPlayer::~TestMprisPlayer() = default;

QString TestMprisPlayer::unique_name() const
{
    return host_->unique_name();
}

void TestMprisPlayer::set_status(const QString &status)
{
    QMutexLocker lock(&mutex_);
    answer_.status = status;
}

QString TestMprisPlayer::status() const
{
    QMutexLocker lock(&mutex_);
    // A raw status from set_properties that is not a string reads back as QVariant's string
    // conversion of it.
    return answer_.status.toString();
}

void TestMprisPlayer::set_track(const QString &title, const QString &art_url)
{
    // The map is built before locking and swapped in whole, so a reply sees either the old track
    // or the new one.
    QVariantMap metadata;
    metadata.insert(QStringLiteral("xesam:title"), title);
    metadata.insert(QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Lumaroo")});
    if (!art_url.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"), art_url);
    QMutexLocker lock(&mutex_);
    answer_.metadata = metadata;
}

void TestMprisPlayer::set_properties(const QVariant &status, const QVariant &metadata)
{
    QMutexLocker lock(&mutex_);
    answer_.status = status;
    answer_.metadata = metadata;
}

void TestMprisPlayer::set_silent(bool silent)
{
    QMutexLocker lock(&mutex_);
    answer_.silent = silent;
}

QStringList TestMprisPlayer::calls() const
{
    QMutexLocker lock(&mutex_);
    return calls_;
}

TestMprisPlayer::Answer TestMprisPlayer::answer() const
{
    QMutexLocker lock(&mutex_);
    return answer_;
}

void TestMprisPlayer::record_call(const QString &method)
{
    QMutexLocker lock(&mutex_);
    calls_.append(method);
    // Pause changes only Playing, so Pause while Stopped stays Stopped. Play sets Playing from any
    // state, and PlayPause, Next, Previous and Stop leave the status as it is.
    if (method == QLatin1String("Pause") && answer_.status == QStringLiteral("Playing"))
        answer_.status = QStringLiteral("Paused");
    else if (method == QLatin1String("Play"))
        answer_.status = QStringLiteral("Playing");
}

QStringList TestMprisPlayer::property_reads() const
{
    QMutexLocker lock(&mutex_);
    return reads_;
}

void TestMprisPlayer::record_read(const QString &property)
{
    QMutexLocker lock(&mutex_);
    reads_.append(property);
}

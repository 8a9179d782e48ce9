#include "platform/mpris/mpris_bus.h"

#include "media/player_choice.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QVariantMap>

#include <vector>

namespace {

const QString k_bus_service = QStringLiteral("org.freedesktop.DBus");
const QString k_bus_path = QStringLiteral("/org/freedesktop/DBus");
const QString k_player_path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString k_player_interface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString k_properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Names whose owner is asked for in one poll. The bus itself answers these,
// quickly, and they are sent together, so the lot costs at most one wait; a
// desktop has a handful. A connection that takes more names than this, all
// sorting before a real player's, can still hide it.
constexpr qsizetype k_max_mpris_names = 512;
// Players (owners, each asked through one name) whose PlaybackStatus is asked
// for in one poll: more than any desktop runs. Their calls go out together, so
// players that never answer cost the poll one wait however many they are.
constexpr qsizetype k_max_players = 64;

QDBusMessage bus_method(const QString &member, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(k_bus_service, k_bus_path, k_bus_service, member);
    m.setArguments(args);
    return m;
}

QDBusMessage property_get(const QString &player, const QString &property)
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(player, k_player_path, k_properties, QStringLiteral("Get"));
    m.setArguments({k_player_interface, property});
    // A player that has gone must not be started again by the bus.
    m.setAutoStartService(false);
    return m;
}

// The single argument of a method reply, or nothing for errors, time-outs and
// replies of another shape.
std::optional<QVariant> single_reply(QDBusPendingCall &call)
{
    call.waitForFinished();
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return reply.arguments().front();
}

// A property's value out of the variant that Properties.Get returns.
std::optional<QVariant> property_value(QDBusPendingCall &call)
{
    const std::optional<QVariant> v = single_reply(call);
    if (!v || v->metaType() != QMetaType::fromType<QDBusVariant>())
        return std::nullopt;
    return v->value<QDBusVariant>().variant();
}

std::optional<QString> string_of(const std::optional<QVariant> &v)
{
    if (!v || v->metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return v->toString();
}

}  // namespace

std::optional<QString> follow_mpris_player(const QDBusConnection &bus, int timeout_ms)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusPendingCall listing = bus.asyncCall(bus_method(QStringLiteral("ListNames")), timeout_ms);
    const std::optional<QVariant> listed = single_reply(listing);
    if (!listed || listed->metaType() != QMetaType::fromType<QStringList>())
        return std::nullopt;
    QStringList names;
    for (const QString &name : listed->toStringList())
        if (is_mpris_name(name))
            names.append(name);
    names.sort();
    if (names.size() > k_max_mpris_names)
        names.resize(k_max_mpris_names);

    // Owners first, so that one player under several names counts once: a
    // connection holding many names is one player, asked once.
    std::vector<QDBusPendingCall> owner_calls;
    owner_calls.reserve(names.size());
    for (const QString &name : names)
        owner_calls.push_back(bus.asyncCall(bus_method(QStringLiteral("GetNameOwner"), {name}), timeout_ms));
    std::vector<BusName> owned;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::optional<QVariant> owner = single_reply(owner_calls[std::size_t(i)]);
        owned.push_back({names[i], string_of(owner).value_or(QString())});
    }
    const QStringList players = players_of(std::move(owned), k_max_players);

    // A player that does not answer for its status is left out.
    std::vector<QDBusPendingCall> status_calls;
    status_calls.reserve(players.size());
    for (const QString &player : players)
        status_calls.push_back(
            bus.asyncCall(property_get(player, QStringLiteral("PlaybackStatus")), timeout_ms));
    QStringList answering;
    QStringList statuses;
    for (qsizetype i = 0; i < players.size(); ++i) {
        if (const std::optional<QString> status = string_of(property_value(status_calls[std::size_t(i)]))) {
            answering.append(players[i]);
            statuses.append(*status);
        }
    }
    const std::optional<qsizetype> chosen = choose_player(statuses);
    if (!chosen)
        return std::nullopt;
    return answering[*chosen];
}

std::optional<MprisTrack> read_mpris_track(const QDBusConnection &bus, const QString &player, int timeout_ms)
{
    QDBusPendingCall call = bus.asyncCall(property_get(player, QStringLiteral("Metadata")), timeout_ms);
    const std::optional<QVariant> value = property_value(call);
    // Metadata is a{sv}; Qt leaves a map inside a variant unread.
    if (!value || value->metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sv}"))
        return std::nullopt;
    QVariantMap metadata;
    argument >> metadata;
    MprisTrack track;
    track.title = string_of(metadata.value(QStringLiteral("xesam:title")));
    track.art_url = string_of(metadata.value(QStringLiteral("mpris:artUrl"))).value_or(QString());
    return track;
}

QString mpris_name_owner(const QDBusConnection &bus, const QString &name, int timeout_ms)
{
    QDBusPendingCall call = bus.asyncCall(bus_method(QStringLiteral("GetNameOwner"), {name}), timeout_ms);
    return string_of(single_reply(call)).value_or(QString());
}

std::optional<QString> read_mpris_status(const QDBusConnection &bus, const QString &player, int timeout_ms)
{
    QDBusPendingCall call = bus.asyncCall(property_get(player, QStringLiteral("PlaybackStatus")), timeout_ms);
    return string_of(property_value(call));
}

namespace {

QDBusMessage player_method(const QString &player, const QString &method)
{
    QDBusMessage m = QDBusMessage::createMethodCall(player, k_player_path, k_player_interface, method);
    m.setAutoStartService(false);
    return m;
}

}  // namespace

bool call_mpris_player(const QDBusConnection &bus, const QString &player, const QString &method)
{
    return bus.send(player_method(player, method));
}

bool call_mpris_player_and_wait(const QDBusConnection &bus, const QString &player, const QString &method,
                                int timeout_ms)
{
    QDBusPendingCall call = bus.asyncCall(player_method(player, method), timeout_ms);
    call.waitForFinished();
    return call.reply().type() == QDBusMessage::ReplyMessage;
}

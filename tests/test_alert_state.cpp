#include "quake/alert_state.h"
#include "support/test_data.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <cstdio>

// The alert rules over runs of messages as real earthquakes bring them:
// several quakes minutes apart, late reports of older ones, serials of two
// early warnings at once, tsunami forecasts raised, lowered and lifted, late
// catch-ups, the user closing windows and changing the settings. No window:
// what the state says the screen must do is checked after every step.

namespace {

const QString k_format = QStringLiteral("yyyy/MM/dd HH:mm:ss");

QDateTime jst(const QString &text)
{
    return *service_time(text);
}

QString jst_text(const QDateTime &t)
{
    return t.toTimeZone(QTimeZone(9 * 3600)).toString(k_format);
}

// A record from tests/data: quake-push/ holds frames, quake/ the poll's
// bodies (an array of one report).
QJsonObject record(const QString &file)
{
    const QString folder =
        file.startsWith(QLatin1String("55")) ? QStringLiteral("quake-push/") : QStringLiteral("quake/");
    const QJsonDocument doc = QJsonDocument::fromJson(test_data(folder + file));
    return doc.isArray() ? doc.array().at(0).toObject() : doc.object();
}

QJsonObject member(const QJsonObject &o, const char *name)
{
    return o.value(QLatin1String(name)).toObject();
}

void set_member(QJsonObject &o, const char *name, const char *inner, const QJsonValue &value)
{
    QJsonObject m = member(o, name);
    m.insert(QLatin1String(inner), value);
    o.insert(QLatin1String(name), m);
}

// A record changed as a step says: "file#change=value#…". Every change makes
// a message of its own, with an id of its own.
//   all:  issued=T (issue.time)
//   551:  time=T (earthquake.time), epicentre=X, pref=X (the first point's
//         prefecture), scale=N (the first point's and the report's maximum)
//   556:  event=X, serial=N, scale=F-T (every area), place=X, arrival=+Ns
//         (every arrival, counted from the issue), cancelled
//   552:  grade=G (every area)
QJsonObject changed(const QString &spec)
{
    const QStringList parts = spec.split(u'#');
    QJsonObject body = record(parts[0]);
    for (const QString &change : parts.mid(1)) {
        const QString name = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        if (name == QLatin1String("issued")) {
            set_member(body, "issue", "time", value);
        } else if (name == QLatin1String("time")) {
            set_member(body, "earthquake", "time", value);
        } else if (name == QLatin1String("epicentre")) {
            QJsonObject earthquake = member(body, "earthquake");
            set_member(earthquake, "hypocenter", "name", value);
            body.insert(QLatin1String("earthquake"), earthquake);
        } else if (name == QLatin1String("place")) {
            QJsonObject earthquake = member(body, "earthquake");
            set_member(earthquake, "hypocenter", "name", value);
            body.insert(QLatin1String("earthquake"), earthquake);
        } else if (name == QLatin1String("pref") || name == QLatin1String("scale")) {
            if (body.value(QLatin1String("code")).toInt() == 556) {
                const int from = value.section(u'-', 0, 0).toInt();
                const int to = value.section(u'-', 1).isEmpty() ? from : value.section(u'-', 1).toInt();
                QJsonArray areas = body.value(QLatin1String("areas")).toArray();
                for (qsizetype i = 0; i < areas.size(); ++i) {
                    QJsonObject a = areas.at(i).toObject();
                    a.insert(QLatin1String("scaleFrom"), from);
                    a.insert(QLatin1String("scaleTo"), to);
                    areas.replace(i, a);
                }
                body.insert(QLatin1String("areas"), areas);
                continue;
            }
            QJsonArray points = body.value(QLatin1String("points")).toArray();
            QJsonObject first = points.at(0).toObject();
            if (name == QLatin1String("pref")) {
                first.insert(QLatin1String("pref"), value);
            } else {
                first.insert(QLatin1String("scale"), value.toInt());
                set_member(body, "earthquake", "maxScale", value.toInt());
            }
            points.replace(0, first);
            body.insert(QLatin1String("points"), points);
        } else if (name == QLatin1String("event")) {
            set_member(body, "issue", "eventId", value);
        } else if (name == QLatin1String("serial")) {
            set_member(body, "issue", "serial", value);
        } else if (name == QLatin1String("arrival")) {
            const QDateTime issued = jst(member(body, "issue").value(QLatin1String("time")).toString());
            QJsonArray areas = body.value(QLatin1String("areas")).toArray();
            for (qsizetype i = 0; i < areas.size(); ++i) {
                QJsonObject a = areas.at(i).toObject();
                a.insert(QLatin1String("arrivalTime"), jst_text(issued.addSecs(value.toInt())));
                a.insert(QLatin1String("kindCode"), QStringLiteral("10"));
                areas.replace(i, a);
            }
            body.insert(QLatin1String("areas"), areas);
        } else if (name == QLatin1String("cancelled")) {
            body.insert(QLatin1String("cancelled"), true);
            body.insert(QLatin1String("areas"), QJsonValue::Null);
            body.insert(QLatin1String("earthquake"), QJsonValue::Null);
        } else if (name == QLatin1String("run")) {
            // Only tells two otherwise equal messages apart.
        } else if (name == QLatin1String("grade")) {
            QJsonArray areas = body.value(QLatin1String("areas")).toArray();
            for (qsizetype i = 0; i < areas.size(); ++i) {
                QJsonObject a = areas.at(i).toObject();
                a.insert(QLatin1String("grade"), value);
                areas.replace(i, a);
            }
            body.insert(QLatin1String("areas"), areas);
        } else {
            qFatal("unknown change %s", qPrintable(change));
        }
    }
    // Bodies from outside the frames (the converter's output) get what a frame carries.
    if (!body.contains(QLatin1String("code")))
        body.insert(QLatin1String("code"), parts[0].left(3).toInt());
    body.remove(QLatin1String("id"));
    body.insert(
        QLatin1String("_id"),
        QString::fromLatin1(QCryptographicHash::hash(spec.toUtf8(), QCryptographicHash::Md5).toHex()));
    return body;
}

PushMessage message_of(const QJsonObject &body)
{
    const std::optional<PushMessage> m = read_push_message(body);
    if (!m)
        qFatal("not a message: %s", QJsonDocument(body).toJson(QJsonDocument::Compact).constData());
    return *m;
}

QString countdown(const EarlyWarningView &view, const QDateTime &now)
{
    return view.cancelled ? QString() : arrival_text(view.warning, now);
}

// The screen in one line: each window on it and its texts.
QString screen_of(const AlertState &state, const QDateTime &now)
{
    QStringList windows;
    if (const std::optional<ReportView> r = state.report_on_screen())
        windows << QStringLiteral("%1: %2 | %3 | %4")
                       .arg(r->full ? QStringLiteral("full") : QStringLiteral("popup"), r->place_text,
                            r->max_text, r->local_text);
    if (const std::optional<EarlyWarningView> e = state.early_warning_on_screen())
        windows << QStringLiteral("eew: %1 | %2 | %3 | %4")
                       .arg(e->status_text, e->place_text, e->intensity_text, countdown(*e, now));
    if (const std::optional<TsunamiView> t = state.tsunami_on_screen())
        windows << QStringLiteral("tsunami: %1 | %2").arg(t->heading_text, t->area_lines.value(0)) +
                       (t->status_text.isEmpty() ? QString() : QStringLiteral(" | ") + t->status_text);
    return windows.join(QStringLiteral(" ; "));
}

QString sounds_of(const ScreenChanges &changes)
{
    QStringList kinds;
    for (const ScreenChange &c : changes) {
        if (!c.sound)
            continue;
        switch (alarm_of(c)) {
        case AlarmKind::Popup:
            kinds << QStringLiteral("popup");
            break;
        case AlarmKind::Full:
            kinds << QStringLiteral("full");
            break;
        case AlarmKind::EarlyWarning:
            kinds << QStringLiteral("eew");
            break;
        case AlarmKind::Tsunami:
            kinds << QStringLiteral("tsunami");
            break;
        }
    }
    return kinds.isEmpty() ? QStringLiteral("-") : kinds.join(u',');
}

}  // namespace

class TestAlertState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_data();
    void runs();
    void random_runs_keep_their_promises();
};

void TestAlertState::runs_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("min_intensity");
    // Each step "what happens ⇒ what sounds ⇒ the screen after it". What happens:
    //   a message: a record of tests/data with changes (see changed()), by push
    //     at its issue time and two seconds, "@+N" N seconds after it;
    //   "poll: …" the same by the poll;
    //   "close report|eew|tsunami": the user closes that window;
    //   "+N": the clock moves on N seconds;
    //   "area X", "min N", "off", "on": the settings change.
    // What sounds: "-", or the alarms (full, popup, eew, tsunami).
    QTest::addColumn<QStringList>("steps");

    // 2024-01-01, 能登: quakes two minutes apart with one epicentre.
    const QString a_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:10:00"
                                            "#issued=2024/01/01 16:11:30#pref=石川県#scale=70");
    const QString a_destination = QStringLiteral("551-02-ws-sandbox-destination.json#time=2024/01/01 16:10:00"
                                                 "#issued=2024/01/01 16:12:30#epicentre=石川県能登地方");
    const QString b_destination = QStringLiteral("551-02-ws-sandbox-destination.json#time=2024/01/01 16:12:00"
                                                 "#issued=2024/01/01 16:14:30#epicentre=石川県能登地方");
    const QString b_detail = QStringLiteral("551-03-ws-sandbox-detailscale.json#time=2024/01/01 16:12:00"
                                            "#issued=2024/01/01 16:15:30#epicentre=石川県能登地方#pref=石川県"
                                            "#scale=55");
    const QString c_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:14:00"
                                            "#issued=2024/01/01 16:15:40#pref=石川県#scale=50");
    const QString a_shown = QStringLiteral("full: 震源: 石川県能登地方 | 最大震度 7 | 石川県 震度7");
    QTest::newRow("1: a third quake two minutes after the second, the window closed")
        << "石川県" << 3
        << QStringList{a_prompt + " ⇒ full ⇒ full: 震源: 不明 | 最大震度 7 | 石川県 震度7",
                       a_destination + " ⇒ - ⇒ " + a_shown, "close report ⇒ - ⇒ ", b_destination + " ⇒ - ⇒ ",
                       c_prompt + " ⇒ full ⇒ full: 震源: 不明 | 最大震度 5強 | 石川県 震度5強"};
    QTest::newRow("1: the second quake's texts never stand under the first's epicentre")
        << "石川県" << 3
        << QStringList{a_prompt + " ⇒ full ⇒ full: 震源: 不明 | 最大震度 7 | 石川県 震度7",
                       a_destination + " ⇒ - ⇒ " + a_shown, b_destination + " ⇒ - ⇒ " + a_shown,
                       b_detail + " ⇒ full ⇒ full: 震源: 石川県能登地方 | 最大震度 6弱 | 石川県 震度6弱",
                       c_prompt + " ⇒ full ⇒ full: 震源: 不明 | 最大震度 5強 | 石川県 震度5強"};

    const QString b_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:18:00"
                                            "#issued=2024/01/01 16:19:30#pref=石川県#scale=50");
    const QString a_detail = QStringLiteral("551-03-ws-sandbox-detailscale.json#time=2024/01/01 16:10:00"
                                            "#issued=2024/01/01 16:22:00#epicentre=石川県能登地方#pref=石川県"
                                            "#scale=70");
    const QString b_shown = QStringLiteral("full: 震源: 不明 | 最大震度 5強 | 石川県 震度5強");
    const QString a_weaker_prompt =
        QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:10:00"
                       "#issued=2024/01/01 16:11:30#pref=石川県#scale=60");
    QTest::newRow("2: a late report of an older quake does not take the screen")
        << "石川県" << 3
        << QStringList{a_prompt + " ⇒ full ⇒ full: 震源: 不明 | 最大震度 7 | 石川県 震度7",
                       b_prompt + " ⇒ full ⇒ " + b_shown, a_detail + " ⇒ - ⇒ " + b_shown,
                       "close report ⇒ - ⇒ ", a_detail + "#issued=2024/01/01 16:23:00 ⇒ - ⇒ "};
    QTest::newRow("2: not even when it is stronger than the older quake's first report")
        << "石川県" << 3
        << QStringList{a_weaker_prompt + " ⇒ full ⇒ full: 震源: 不明 | 最大震度 6強 | 石川県 震度6強",
                       b_prompt + " ⇒ full ⇒ " + b_shown, a_detail + " ⇒ - ⇒ " + b_shown,
                       "close report ⇒ - ⇒ ", a_detail + "#issued=2024/01/01 16:23:00 ⇒ - ⇒ "};
    QTest::newRow("2: by the poll too")
        << "石川県" << 3
        << QStringList{
               "poll: " + a_weaker_prompt + " ⇒ full ⇒ full: 震源: 不明 | 最大震度 6強 | 石川県 震度6強",
               "poll: " + b_prompt + " ⇒ full ⇒ " + b_shown, "poll: " + a_detail + " ⇒ - ⇒ " + b_shown};

    // Two early warnings for Tokyo at once, their serials a second apart, each
    // arriving 30 s after it was issued.
    const auto eew = [](const char *place, const char *event, int serial, int scale, const char *issued) {
        return QStringLiteral("556-tokyo-serial1.json#issued=2026/04/01 10:%1#arrival=30#place=%2#event=%3"
                              "#serial=%4#scale=%5")
            .arg(QLatin1String(issued), QString::fromUtf8(place), QLatin1String(event))
            .arg(serial)
            .arg(scale);
    };
    const QString a1 = eew("茨城県南部", "A", 1, 45, "06:39");
    const QString b1 = eew("千葉県北西部", "B", 1, 40, "06:40");
    const QString a2 = eew("茨城県南部", "A", 2, 45, "06:41");
    const QString b2 = eew("千葉県北西部", "B", 2, 40, "06:42");
    const QString a3 = eew("茨城県南部", "A", 3, 55, "06:43");
    const QString a_eew =
        QStringLiteral("eew: %1 | 震源: 茨城県南部 | 東京都 予想震度 %2 | 到達まで あと %3 秒");
    QTest::newRow("3: two early warnings at once: one window, the stronger, sounding once")
        << "東京都" << 3
        << QStringList{a1 + " ⇒ eew ⇒ " + a_eew.arg("第1報", "5弱").arg(28),
                       b1 + " ⇒ - ⇒ " + a_eew.arg("第1報", "5弱").arg(27),
                       a2 + " ⇒ - ⇒ " + a_eew.arg("第2報", "5弱").arg(28),
                       b2 + " ⇒ - ⇒ " + a_eew.arg("第2報", "5弱").arg(27),
                       a3 + " ⇒ eew ⇒ " + a_eew.arg("第3報", "6弱").arg(28)};
    QTest::newRow("3: the weaker takes over when the stronger is cancelled, quietly")
        << "東京都" << 3
        << QStringList{
               a1 + " ⇒ eew ⇒ " + a_eew.arg("第1報", "5弱").arg(28),
               b1 + " ⇒ - ⇒ " + a_eew.arg("第1報", "5弱").arg(27),
               "556-tokyo-cancelled.json#event=A#issued=2026/04/01 10:06:45 ⇒ - ⇒ eew: 第1報 | 震源: "
               "千葉県北西部 | 東京都 予想震度 4 | 到達まで あと 23 秒",
               "556-tokyo-cancelled.json#event=B#issued=2026/04/01 10:06:46 ⇒ - ⇒ eew: 取り消されました | "
               "震源: 千葉県北西部 | 東京都 予想震度 4 | ",
               "+10 ⇒ - ⇒ "};
    QTest::newRow("3: a warning two minutes late opens nothing")
        << "東京都" << 3
        << QStringList{a1 + "@+121 ⇒ - ⇒ ",
                       eew("千葉県北西部", "B", 1, 40, "08:45") +
                           " ⇒ eew ⇒ eew: 第1報 | 震源: 千葉県北西部 | 東京都 予想震度 4 | "
                           "到達まで あと 28 秒"};
    QTest::newRow("3: a late serial of the warning on screen still updates it")
        << "東京都" << 3
        << QStringList{a1 + " ⇒ eew ⇒ " + a_eew.arg("第1報", "5弱").arg(28),
                       a2 + "@+130 ⇒ - ⇒ eew: 第2報 | 震源: 茨城県南部 | 東京都 予想震度 5弱 | 到達"};

    // The strongest shaking still to come where another area has shaken.
    QTest::newRow("4: 北海道, 上川地方北部 still to come")
        << "北海道" << 3
        << QStringList{
               "556-01-history-2022-08-11-soya-serial1.json ⇒ eew ⇒ eew: 第1報 | 震源: 宗谷地方北部 | 北海道 "
               "予想震度 5弱 | 到達まで あと 33 秒",
               "+33 ⇒ - ⇒ eew: 第1報 | 震源: 宗谷地方北部 | 北海道 予想震度 5弱 | 到達"};
    QTest::newRow("4: 石川県, 加賀 still to come")
        << "石川県" << 3
        << QStringList{"556-body-converter-2024-01-16-noto-oki-serial1.json@+1 ⇒ eew ⇒ eew: 第1報 | 震源: "
                       "能登半島沖 | 石川県 予想震度 4～5弱 | 到達まで あと 5 秒"};

    const QString warning = QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json");
    const QString watch_only = QStringLiteral("552-03-jma-2025-07-30-2045-kamchatka-watch-only.json");
    const QString lifted = QStringLiteral("552-04-jma-2025-07-31-1630-kamchatka-cancelled.json");
    const QString chiba_warning =
        QStringLiteral("tsunami: 津波警報 | 千葉県九十九里・外房　第1波 10:30　最大 ３ｍ");
    QTest::newRow("5: a lifting brought eleven minutes late by the catch-up")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning,
                       lifted + "@+660 ⇒ - ⇒ " + chiba_warning + " | 解除", "+10 ⇒ - ⇒ "};
    QTest::newRow("5: a lifting while alerts are off")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, "off ⇒ - ⇒ " + chiba_warning,
                       lifted + "@+660 ⇒ - ⇒ " + chiba_warning + " | 解除", "+10 ⇒ - ⇒ "};

    const QString chiba_watch =
        QStringLiteral("tsunami: 津波注意報 | 千葉県九十九里・外房　第１波の到達を確認　最大 １ｍ");
    QTest::newRow("6: a warning renewed after a watch the user closed")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, "close tsunami ⇒ - ⇒ ",
                       watch_only + " ⇒ - ⇒ ",
                       warning + "#issued=2025/07/30 21:30:00 ⇒ tsunami ⇒ " + chiba_warning};
    QTest::newRow("6: a warning lowered to a watch on screen, then raised again")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, watch_only + " ⇒ - ⇒ " + chiba_watch,
                       warning + "#issued=2025/07/30 21:30:00 ⇒ tsunami ⇒ " + chiba_warning};
    QTest::newRow("6: a watch the user closed, then a watch naming another coast of Tokyo")
        << "東京都" << 3
        << QStringList{
               "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json ⇒ tsunami ⇒ tsunami: 津波注意報 | "
               "小笠原諸島　第1波 11:30　最大 １ｍ",
               "close tsunami ⇒ - ⇒ ",
               "552-05-history-2023-10-09-watch-conditions.json#issued=2025/07/30 08:50:00 ⇒ tsunami ⇒ "
               "tsunami: 津波注意報 | 伊豆諸島　第１波の到達を確認　最大 １ｍ"};

    QTest::newRow("7: 高知県, the condition the message gives")
        << "高知県" << 3
        << QStringList{"552-05-history-2023-10-09-watch-conditions.json ⇒ tsunami ⇒ tsunami: 津波注意報 | "
                       "高知県　津波到達中と推測　最大 １ｍ"};
    QTest::newRow("7: 兵庫県, the condition the message gives")
        << "兵庫県" << 3
        << QStringList{watch_only +
                       " ⇒ tsunami ⇒ tsunami: 津波注意報 | 兵庫県瀬戸内海沿岸　津波到達中と推測　最大 １ｍ"};

    QTest::newRow("8: an unknown grade, then a watch: it sounded as a watch does")
        << "千葉県" << 3
        << QStringList{
               "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json#grade=Unknown ⇒ tsunami ⇒ tsunami: "
               "津波 不明 | 千葉県九十九里・外房　第1波 11:00　最大 １ｍ",
               "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json#issued=2025/07/30 08:40:00 ⇒ - ⇒ "
               "tsunami: 津波注意報 | 千葉県九十九里・外房　第1波 11:00　最大 １ｍ",
               warning + " ⇒ tsunami ⇒ " + chiba_warning};

    // 2024-08-10 オホーツク海南部, deep: 3 in 北海道, 青森県 and 岩手県 alike.
    const QString okhotsk = QStringLiteral("h07-detailscale-okhotsk-2024-30-hokkaido.json");
    const QString okhotsk_again = okhotsk + "#issued=2024/08/10 12:40:00";
    const QString okhotsk_shown = QStringLiteral("popup: 震源: オホーツク海南部 | 最大震度 3 | %1 震度3");
    QTest::newRow("10: another prefecture starts afresh")
        << "北海道" << 1
        << QStringList{okhotsk + " ⇒ popup ⇒ " + okhotsk_shown.arg("北海道"), "close report ⇒ - ⇒ ",
                       "area 青森県 ⇒ - ⇒ ", okhotsk_again + " ⇒ popup ⇒ " + okhotsk_shown.arg("青森県")};
    QTest::newRow("10: another minimum starts afresh, the window still open")
        << "岩手県" << 3
        << QStringList{okhotsk + " ⇒ popup ⇒ " + okhotsk_shown.arg("岩手県"),
                       okhotsk + "#issued=2024/08/10 12:36:00 ⇒ - ⇒ " + okhotsk_shown.arg("岩手県"),
                       "min 2 ⇒ - ⇒ " + okhotsk_shown.arg("岩手県"),
                       okhotsk_again + " ⇒ popup ⇒ " + okhotsk_shown.arg("岩手県")};
}

void TestAlertState::runs()
{
    QFETCH(QString, area);
    QFETCH(int, min_intensity);
    QFETCH(QStringList, steps);
    AlertState state;
    AlertSettings settings{true, {area, min_intensity}};
    QDateTime now = QDateTime::currentDateTime();
    for (const QString &step : steps) {
        const QStringList parts = step.split(QStringLiteral(" ⇒ "));
        QCOMPARE(parts.size(), 3);
        const QString what = parts[0];
        ScreenChanges changes;
        if (what.startsWith(QLatin1String("close "))) {
            const QString slot = what.mid(6);
            state.window_closed(slot == QLatin1String("report") ? AlertSlot::Report
                                : slot == QLatin1String("eew")  ? AlertSlot::EarlyWarning
                                                                : AlertSlot::Tsunami);
        } else if (what.startsWith(u'+')) {
            now = now.addSecs(what.mid(1).toInt());
            changes = state.tick(now);
        } else if (what.startsWith(QLatin1String("area "))) {
            settings.area.my_area = what.mid(5);
        } else if (what.startsWith(QLatin1String("min "))) {
            settings.area.min_intensity = what.mid(4).toInt();
        } else if (what == QLatin1String("off") || what == QLatin1String("on")) {
            settings.enabled = what == QLatin1String("on");
        } else {
            const bool poll = what.startsWith(QLatin1String("poll: "));
            QString spec = poll ? what.mid(6) : what;
            qint64 after = 2;
            if (const qsizetype at = spec.indexOf(QLatin1String("@+")); at >= 0) {
                after = spec.mid(at + 2).toLongLong();
                spec = spec.left(at);
            }
            const PushMessage message = message_of(changed(spec));
            now = message.issue_time.addSecs(after);
            changes = poll ? state.take_polled_report(message.body, settings)
                           : state.take_message(message, now, settings);
        }
        QCOMPARE(QStringLiteral("%1 ⇒ %2").arg(sounds_of(changes), screen_of(state, now)),
                 QStringLiteral("%1 ⇒ %2").arg(parts[1], parts[2]));
    }
}

namespace {

// What the random runs know of the world they make, to hold the state to it.
struct TruthQuake {
    QDateTime time;
    QString epicentre;
    QSet<QString> max_texts;    // of the reports delivered so far
    QSet<QString> local_texts;  // likewise, "" among them
    bool alerted = false;
    int sounded = -1;
};

struct TruthEvent {
    QString place;
    QSet<QString> intensity_texts;
    int latest_serial = 0;
    QList<QDateTime> latest_arrivals;
    int sounded = -1;
};

struct Delivery {
    QJsonObject body;
    QDateTime at;
    bool poll = false;
    int quake = -1;  // the quake a report is of
    QString event;   // the early warning event
    int level = -1;  // what the message says for Tokyo: ten times the intensity, the prediction, the grade
    bool cancels = false;
};

const QString k_tokyo = QStringLiteral("東京都");

// The service's scale codes a report or a warning may give Tokyo (0: none).
const QList<int> k_scales = {0, 10, 20, 30, 40, 45, 50, 55, 60, 70};

// Runs of real records (quake reports, early warnings, tsunami forecasts for
// Tokyo) with their ids, times and intensities shuffled, some delivered
// twice, late or by the poll, with the user closing windows and switching
// alerts off and on between them.
std::vector<Delivery> random_run(QRandomGenerator &rng, std::vector<TruthQuake> &quakes,
                                 std::map<QString, TruthEvent> &events)
{
    std::vector<Delivery> out;
    const QDateTime base = jst(QStringLiteral("2025/03/01 12:00:00")).addSecs(60 * rng.bounded(10'000));
    QStringList epicentres = {"千葉県北西部", "茨城県南部", "東京湾",
                              "神奈川県東部", "埼玉県南部", "伊豆大島近海"};
    const auto text = [](const QDateTime &t) { return jst_text(t); };

    const int quake_count = rng.bounded(1, 5);
    QDateTime t = base;
    for (int q = 0; q < quake_count; ++q) {
        t = t.addSecs(60 * rng.bounded(3, 9));
        TruthQuake truth;
        truth.time = t;
        truth.epicentre = epicentres.takeAt(rng.bounded(int(epicentres.size())));
        quakes.push_back(truth);
        const auto report = [&](const char *file, int issued_after_s, int scale, bool epicentre) {
            QString spec = QStringLiteral("%1#time=%2#issued=%3")
                               .arg(QLatin1String(file), text(t), text(t.addSecs(issued_after_s)));
            if (epicentre)
                spec += QStringLiteral("#epicentre=") + truth.epicentre;
            if (scale > 0)
                spec += QStringLiteral("#pref=東京都#scale=%1").arg(scale);
            spec += QStringLiteral("#run=%1").arg(rng.generate());
            Delivery d;
            d.body = changed(spec);
            d.quake = q;
            d.level = scale > 0 ? scale_to_intensity(scale) : -1;
            return d;
        };
        out.push_back(report("551-01-ws-sandbox-scaleprompt.json", 90,
                             k_scales[rng.bounded(int(k_scales.size()))], false));
        if (rng.bounded(3) > 0)
            out.push_back(report("551-02-ws-sandbox-destination.json", 180, 0, true));
        out.push_back(report("551-03-ws-sandbox-detailscale.json", 300,
                             k_scales[rng.bounded(int(k_scales.size()))], true));
        if (rng.bounded(3) == 0)
            out.push_back(report("551-03-ws-sandbox-detailscale.json", 420,
                                 k_scales[rng.bounded(int(k_scales.size()))], true));
    }

    QStringList places = {"相模湾", "房総半島南方沖", "山梨県東部・富士五湖"};
    const int event_count = rng.bounded(3);
    for (int e = 0; e < event_count; ++e) {
        const QString id = QStringLiteral("E%1").arg(e);
        TruthEvent truth;
        truth.place = places.takeAt(rng.bounded(int(places.size())));
        events[id] = truth;
        QDateTime issued = base.addSecs(60 * rng.bounded(0, 20));
        const int serials = rng.bounded(1, 6);
        for (int serial = 1; serial <= serials; ++serial) {
            issued = issued.addSecs(rng.bounded(1, 4));
            const int from = QList<int>{30, 40, 45, 50, 55}[rng.bounded(5)];
            Delivery d;
            d.body = changed(
                QStringLiteral("556-tokyo-serial1.json#issued=%1#arrival=%2#place=%3#event=%4#serial=%5"
                               "#scale=%6")
                    .arg(text(issued))
                    .arg(rng.bounded(3, 40))
                    .arg(truth.place, id)
                    .arg(serial)
                    .arg(from));
            d.event = id;
            d.level = from;
            out.push_back(d);
        }
        if (rng.bounded(3) == 0) {
            Delivery d;
            d.body = changed(QStringLiteral("556-tokyo-cancelled.json#issued=%1#event=%2")
                                 .arg(text(issued.addSecs(rng.bounded(1, 10))), id));
            d.event = id;
            d.cancels = true;
            out.push_back(d);
        }
    }

    // Tokyo: 1 watch (小笠原諸島), 2 warning, 3 watch (three coasts), 4 lifted.
    const QStringList forecasts = {"552-01-jma-2025-07-30-0837-kamchatka-warning-first.json",
                                   "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json",
                                   "552-03-jma-2025-07-30-2045-kamchatka-watch-only.json",
                                   "552-04-jma-2025-07-31-1630-kamchatka-cancelled.json"};
    QDateTime issued = base.addSecs(60 * rng.bounded(0, 30));
    const int forecast_count = rng.bounded(4);
    for (int f = 0; f < forecast_count; ++f) {
        issued = issued.addSecs(60 * rng.bounded(1, 20));
        const int which = rng.bounded(4);
        Delivery d;
        d.body = changed(QStringLiteral("%1#issued=%2").arg(forecasts[which], text(issued)));
        d.level = which;
        d.cancels = which == 3;
        out.push_back(d);
    }

    for (Delivery &d : out) {
        const QDateTime issue = jst(member(d.body, "issue").value(QLatin1String("time")).toString());
        d.at = issue.addSecs(rng.bounded(0, 4));
        // A catch-up after the connection was down.
        if (rng.bounded(10) == 0)
            d.at = issue.addSecs(rng.bounded(600, 720));
        d.poll = d.quake >= 0 && rng.bounded(5) == 0;
    }
    // Repeats, by the other road or the catch-up.
    const std::size_t made = out.size();
    for (std::size_t i = 0; i < made; ++i)
        if (rng.bounded(6) == 0) {
            Delivery again = out[i];
            again.at = again.at.addSecs(rng.bounded(1, 120));
            out.push_back(again);
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const Delivery &a, const Delivery &b) { return a.at < b.at; });
    return out;
}

QString tsunami_key_level(int which, QSet<QString> &regions)
{
    // Tokyo's coasts and grade in each of the four forecasts.
    switch (which) {
    case 0:
        regions = {QStringLiteral("小笠原諸島")};
        return QStringLiteral("1");
    case 1:
        regions = {QStringLiteral("伊豆諸島"), QStringLiteral("小笠原諸島"), QStringLiteral("東京湾内湾")};
        return QStringLiteral("2");
    case 2:
        regions = {QStringLiteral("伊豆諸島"), QStringLiteral("小笠原諸島"), QStringLiteral("東京湾内湾")};
        return QStringLiteral("1");
    default:
        regions.clear();
        return QString();
    }
}

}  // namespace

void TestAlertState::random_runs_keep_their_promises()
{
    // Each run is fixed by its seed: a failure names it, and running the
    // test again runs the same runs.
    for (quint32 seed = 1; seed <= 400; ++seed) {
        QRandomGenerator rng(seed);
        std::vector<TruthQuake> quakes;
        std::map<QString, TruthEvent> events;
        const std::vector<Delivery> run = random_run(rng, quakes, events);
        AlertState state;
        AlertSettings settings{true, {k_tokyo, rng.bounded(1, 5)}};
        QDateTime now = run.empty() ? QDateTime::currentDateTime() : run.front().at;
        QDateTime newest_alerted;
        int tsunami_sounded = -1;
        QSet<QString> tsunami_regions_sounded;
        std::optional<QDateTime> lifted_at;
        QStringList log;
        // On failure: the seed and every step of the run so far.
        const auto fail = [&](const QString &why) {
            const QByteArray report = QStringLiteral("seed %1, min %2: %3\n  %4\n")
                                          .arg(seed)
                                          .arg(settings.area.min_intensity)
                                          .arg(why, log.join(QStringLiteral("\n  ")))
                                          .toUtf8();
            std::fputs(report.constData(), stderr);
            return QStringLiteral("seed %1: %2").arg(seed).arg(why).toUtf8();
        };
#define CHECK(condition, why)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            QFAIL(fail(QStringLiteral(why)).constData());                                                    \
    } while (false)

        for (const Delivery &d : run) {
            // The user, between two messages.
            if (rng.bounded(7) == 0) {
                const AlertSlot slot = std::array{AlertSlot::Report, AlertSlot::EarlyWarning,
                                                  AlertSlot::Tsunami}[rng.bounded(3)];
                state.window_closed(slot);
                log << QStringLiteral("close %1").arg(int(slot));
            }
            if (rng.bounded(30) == 0) {
                settings.enabled = !settings.enabled;
                log << (settings.enabled ? QStringLiteral("on") : QStringLiteral("off"));
            }
            if (d.at > now) {
                now = d.at;
                state.tick(now);
                log << QStringLiteral("tick %1").arg(jst_text(now));
                if (lifted_at && lifted_at->secsTo(now) >= AlertState::k_closes_after_s)
                    CHECK(!state.tsunami_on_screen(), "a lifted forecast stays");
            }

            const PushMessage message = message_of(d.body);
            const ScreenChanges changes = d.poll ? state.take_polled_report(d.body, settings)
                                                 : state.take_message(message, now, settings);
            log << QStringLiteral("%1 %2 %3 q%4 %5 level %6 ⇒ %7 ⇒ %8")
                       .arg(d.poll ? QStringLiteral("poll") : QStringLiteral("push"), jst_text(now))
                       .arg(message.code)
                       .arg(d.quake)
                       .arg(d.event)
                       .arg(d.level)
                       .arg(sounds_of(changes), screen_of(state, now));
            const bool fresh = d.poll || !is_stale(message.issue_time, now);
            const auto sounded = [&changes](AlertSlot slot, bool opened) {
                return std::any_of(changes.begin(), changes.end(), [slot, opened](const ScreenChange &c) {
                    return c.slot == slot && c.sound && (!opened || c.op == ScreenChange::Op::Open);
                });
            };
            for (const ScreenChange &c : changes)
                CHECK(!c.sound || settings.enabled, "a sound while alerts are off");

            if (d.quake >= 0) {
                TruthQuake &q = quakes[std::size_t(d.quake)];
                q.local_texts << QString() << alert_local_text(k_tokyo, d.level);
                if (d.level > 0)
                    q.max_texts << alert_max_text(QString::number(d.level));
                else
                    q.max_texts << alert_max_text(QStringLiteral("40"));  // the templates' own maximum
                const bool calls = d.level >= 10 * settings.area.min_intensity;
                // No alert for a new quake at or above the threshold is missed.
                if (calls && settings.enabled && fresh && !q.alerted &&
                    (!newest_alerted.isValid() || q.time > newest_alerted))
                    CHECK(sounded(AlertSlot::Report, true), "a new quake was missed");
                // A report of an older quake never takes the screen from a newer one.
                if (sounded(AlertSlot::Report, true))
                    CHECK(!newest_alerted.isValid() || q.time >= newest_alerted,
                          "an older quake took the screen");
                // No sound twice for one quake at one level, unless it fell in between.
                if (sounded(AlertSlot::Report, false)) {
                    CHECK(d.level > q.sounded, "sounded twice for one level");
                    q.sounded = d.level;
                    if (!q.alerted && (!newest_alerted.isValid() || q.time > newest_alerted))
                        newest_alerted = q.time;
                    q.alerted = true;
                } else if (d.level > 0 && d.level < q.sounded) {
                    q.sounded = d.level;
                }
            }
            if (!d.event.isEmpty()) {
                TruthEvent &e = events[d.event];
                const std::optional<EarlyWarning> w = read_early_warning(d.body, k_tokyo);
                QVERIFY(w);
                if (!d.cancels) {
                    e.intensity_texts << early_warning_view(k_tokyo, *w, false).intensity_text;
                    if (w->serial >= e.latest_serial) {
                        e.latest_serial = w->serial;
                        e.latest_arrivals = w->arrivals;
                    }
                    const int level = (w->scale_from + 1) * 1000 + w->scale_to + 1;
                    if (sounded(AlertSlot::EarlyWarning, false)) {
                        CHECK(level > e.sounded, "an early warning sounded twice");
                        e.sounded = level;
                    } else if (w->serial >= e.latest_serial && level < e.sounded) {
                        e.sounded = level;
                    }
                } else {
                    CHECK(!sounded(AlertSlot::EarlyWarning, false), "a cancellation sounded");
                    // A cancellation closes what it cancels.
                    if (const std::optional<EarlyWarningView> v = state.early_warning_on_screen())
                        CHECK(v->place_text != QStringLiteral("震源: ") + e.place || v->cancelled,
                              "a cancelled warning stays");
                }
            }
            if (message.code == k_code_tsunami) {
                QSet<QString> regions;
                const QString level = tsunami_key_level(d.level, regions);
                if (d.cancels) {
                    CHECK(!sounded(AlertSlot::Tsunami, false), "a lifting sounded");
                    if (const std::optional<TsunamiView> v = state.tsunami_on_screen())
                        CHECK(v->status_text == QStringLiteral("解除"), "a lifting was missed");
                    if (!lifted_at && state.tsunami_on_screen())
                        lifted_at = now;
                    tsunami_sounded = -1;
                    tsunami_regions_sounded.clear();
                } else {
                    if (!state.tsunami_on_screen() || state.tsunami_on_screen()->status_text.isEmpty())
                        lifted_at.reset();
                    const int grade = level.toInt();
                    const bool rises = grade > tsunami_sounded || !tsunami_regions_sounded.contains(regions);
                    if (sounded(AlertSlot::Tsunami, false)) {
                        CHECK(rises, "a forecast sounded twice");
                        tsunami_sounded = grade;
                        tsunami_regions_sounded = regions;
                    } else {
                        // Lowered, or a coast no longer named: it may rise again.
                        tsunami_sounded = std::min(tsunami_sounded, grade);
                        tsunami_regions_sounded.intersect(regions);
                    }
                }
            }

            // One window's texts come from one event.
            if (const std::optional<ReportView> r = state.report_on_screen()) {
                const bool one = std::any_of(quakes.begin(), quakes.end(), [&r](const TruthQuake &q) {
                    return (r->place_text == QStringLiteral("震源: ") + q.epicentre ||
                            r->place_text == QStringLiteral("震源: 不明")) &&
                           q.max_texts.contains(r->max_text) && q.local_texts.contains(r->local_text);
                });
                CHECK(one, "a report window mixes quakes");
            }
            if (const std::optional<EarlyWarningView> v = state.early_warning_on_screen()) {
                const auto e = std::find_if(events.begin(), events.end(), [&v](const auto &pair) {
                    return v->place_text == QStringLiteral("震源: ") + pair.second.place;
                });
                CHECK(e != events.end() && e->second.intensity_texts.contains(v->intensity_text),
                      "an early warning window mixes events");
                // The countdown never says 到達 while the shaking is still to come.
                const bool to_come =
                    std::any_of(e->second.latest_arrivals.begin(), e->second.latest_arrivals.end(),
                                [&now](const QDateTime &a) { return a > now; });
                if (!v->cancelled && to_come)
                    CHECK(countdown(*v, now) != QStringLiteral("到達"), "到達 too early");
            }
        }
    }
}

#undef CHECK

QTEST_GUILESS_MAIN(TestAlertState)
#include "test_alert_state.moc"

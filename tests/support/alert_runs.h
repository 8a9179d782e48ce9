/*
 * Fills the data table of a data-driven QTest. add_alert_runs declares three columns and adds one
 * row per scenario, each holding a list of step strings in the format described below.
 * message_step splits a message step's text into its recipe, its road and its delay. Rows share
 * recipe strings built once, then extended with "#key=value" overrides or an "@+N" suffix, so
 * several rows replay one message with only its issue time or arrival changed. Expected screens
 * come from shared templates filled with QString::arg, so rows that expect the same window stay in
 * step.
 */
#pragma once

#include <QStringList>
#include <QTest>

// Runs of messages as real earthquakes bring them, each with what must sound
// and what must be on screen after every step: the alert state is held to
// them alone, and the running program to the same runs through the service.
// Columns: the prefecture, the minimum, and the steps.
//
// Each step is "what happens ⇒ what sounds ⇒ the screen after it". What happens:
//   a message: a record of tests/data with changes (see messages::changed), by
//     push at its issue time and two seconds, "@+N" N seconds after it;
//   "poll: …" the same by the poll;
//   "close report|eew|tsunami": the user closes that window;
//   "+N": the clock moves on N seconds;
//   "clock ±N": the time of day is set N seconds on or back, as by hand;
//   "area X", "min N", "off", "on": the settings change.
// What sounds: "-", or the alarms (full, popup, eew, tsunami). The screen:
// each window on it and its texts, "full|popup: place | maximum | local",
// "eew: status | place | intensity | countdown", "tsunami: heading | first
// coast[ | 解除]", joined by " ; ".
// A message step: which message, by which road, and when it is taken.
struct MessageStep {
    // The message text with any "poll: " prefix and "@+N" suffix removed; its "#" overrides stay
    // in it.
    QString recipe;  // for messages::changed
    // True when the step began with "poll: ", so the message comes by the poll instead of by push.
    bool poll = false;
    // Seconds after the issue time at which the message is taken; an "@+N" suffix replaces the
    // default of two.
    qint64 after_s = 2;  // after its issue time
};

// Parses one step's "what happens" part. For example "poll: x.json#scale=50@+660" gives poll true,
// recipe "x.json#scale=50" and after_s 660, while a bare "x.json" gives poll false and after_s 2.
inline MessageStep message_step(const QString &what)
{
    MessageStep step;
    step.poll = what.startsWith(QLatin1String("poll: "));
    // Six characters are dropped because that is the length of "poll: ", its space included.
    step.recipe = step.poll ? what.mid(6) : what;
    // The first "@+" ends the recipe, and everything after it is read as the delay. toLongLong
    // yields 0 for text that is not a number, so a malformed suffix takes the message at its issue
    // time.
    if (const qsizetype at = step.recipe.indexOf(QLatin1String("@+")); at >= 0) {
        step.after_s = step.recipe.mid(at + 2).toLongLong();
        step.recipe = step.recipe.left(at);
    }
    return step;
}

// Must run inside a QTest data function, since addColumn and newRow fill the current test's data
// table. Each row name starts with a group number, and the rows of a group reuse that group's
// recipes, so editing one recipe string changes every row that uses it.
inline void add_alert_runs()
{
    // The column names and types must match those the test fetches: a QString, an int and a
    // QStringList.
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("min_intensity");
    QTest::addColumn<QStringList>("steps");

    // 2024-01-01, 能登: quakes two minutes apart with one epicentre.
    const QString a_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:10:00"
                                            "#issued=2024/01/01 16:11:30#pref=石川県#scale=70");
    // Same origin time as a_prompt and issued a minute later, adding the epicentre. The rows
    // expect it to fill in 震源 in the open window without sounding.
    const QString a_destination = QStringLiteral("551-02-ws-sandbox-destination.json#time=2024/01/01 16:10:00"
                                                 "#issued=2024/01/01 16:12:30#epicentre=石川県能登地方");
    // A second quake, whose origin time is two minutes later, with the same epicentre. The rows
    // expect it neither to sound nor to change a window that shows the first quake.
    const QString b_destination = QStringLiteral("551-02-ws-sandbox-destination.json#time=2024/01/01 16:12:00"
                                                 "#issued=2024/01/01 16:14:30#epicentre=石川県能登地方");
    const QString b_detail = QStringLiteral("551-03-ws-sandbox-detailscale.json#time=2024/01/01 16:12:00"
                                            "#issued=2024/01/01 16:15:30#epicentre=石川県能登地方#pref=石川県"
                                            "#scale=55");
    // A third origin time, issued after b_detail. Both rows expect it to sound full and put its
    // own 5強 texts on the screen.
    const QString c_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:14:00"
                                            "#issued=2024/01/01 16:15:40#pref=石川県#scale=50");
    const QString a_shown = QStringLiteral("full: 震源: 石川県能登地方 | 最大震度 7 | 石川県 震度7");
    // After the user closes the window, b's destination report opens nothing, yet c's prompt
    // report, a new quake, sounds again.
    QTest::newRow("1: a third quake two minutes after the second, the window closed")
        << "石川県" << 3
        << QStringList{a_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 7 | 石川県 震度7",
                       a_destination + " ⇒ - ⇒ " + a_shown, "close report ⇒ - ⇒ ", b_destination + " ⇒ - ⇒ ",
                       c_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 5強 | 石川県 震度5強"};
    // b_destination leaves a_shown as it is, so the second quake's epicentre never appears beside
    // the first quake's maximum. b_detail then takes the window with its own 6弱.
    QTest::newRow("1: the second quake's texts never stand under the first's epicentre")
        << "石川県" << 3
        << QStringList{a_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 7 | 石川県 震度7",
                       a_destination + " ⇒ - ⇒ " + a_shown, b_destination + " ⇒ - ⇒ " + a_shown,
                       b_detail + " ⇒ full ⇒ full: 震源: 石川県能登地方 | 最大震度 6弱 | 石川県 震度6弱",
                       c_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 5強 | 石川県 震度5強"};

    // A quake eight minutes after a_prompt's, issued before a_detail, which reports the older
    // quake.
    const QString b_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:18:00"
                                            "#issued=2024/01/01 16:19:30#pref=石川県#scale=50");
    // A detail report of the older quake that is issued after b_prompt, so it arrives late.
    const QString a_detail = QStringLiteral("551-03-ws-sandbox-detailscale.json#time=2024/01/01 16:10:00"
                                            "#issued=2024/01/01 16:22:00#epicentre=石川県能登地方#pref=石川県"
                                            "#scale=70");
    const QString b_shown = QStringLiteral("full: 震源: 調査中 | 最大震度 5強 | 石川県 震度5強");
    // The older quake's first report at a lower intensity than a_detail, which makes a_detail a
    // rise.
    const QString a_weaker_prompt =
        QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:10:00"
                       "#issued=2024/01/01 16:11:30#pref=石川県#scale=60");
    // a_detail, arriving while b's window is up, leaves b_shown. It brings no rise over a_prompt's
    // 7, and unlike the row with a_weaker_prompt, its reissue after the close opens nothing.
    QTest::newRow("2: a late report of an older quake does not take the screen")
        << "石川県" << 3
        << QStringList{a_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 7 | 石川県 震度7",
                       b_prompt + " ⇒ full ⇒ " + b_shown, a_detail + " ⇒ - ⇒ " + b_shown,
                       "close report ⇒ - ⇒ ", a_detail + "#issued=2024/01/01 16:23:00 ⇒ - ⇒ "};
    QTest::newRow("2: not even when it is stronger than the older quake's first report")
        << "石川県" << 3
        << QStringList{a_weaker_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 6強 | 石川県 震度6強",
                       b_prompt + " ⇒ full ⇒ " + b_shown, a_detail + " ⇒ - ⇒ " + b_shown};
    // Once b's window is closed, the reissue with a later issue time shows the rise from 6強 to 7
    // and sounds full.
    QTest::newRow("2: once the newer quake's window is closed, the older one's rise is shown")
        << "石川県" << 3
        << QStringList{a_weaker_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 6強 | 石川県 震度6強",
                       b_prompt + " ⇒ full ⇒ " + b_shown, a_detail + " ⇒ - ⇒ " + b_shown,
                       "close report ⇒ - ⇒ ", a_detail + "#issued=2024/01/01 16:23:00 ⇒ full ⇒ " + a_shown};
    // The same three messages as the row before, each one taken by the poll instead of by push.
    QTest::newRow("2: by the poll too")
        << "石川県" << 3
        << QStringList{
               "poll: " + a_weaker_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 6強 | 石川県 震度6強",
               "poll: " + b_prompt + " ⇒ full ⇒ " + b_shown, "poll: " + a_detail + " ⇒ - ⇒ " + b_shown};

    // Two early warnings for Tokyo at once, their serials a second apart, each
    // arriving 30 s after it was issued.
    const auto eew = [](const char *place, const char *event, int serial, int scale, const char *issued) {
        // The "issued" argument fills the minutes and seconds after 10 o'clock, so "06:39" means
        // 10:06:39, and arrival=30 puts the arrival 30 s after issue. The first arg call fills %1
        // to %3 with strings, and each later call fills the lowest marker left: %4 with the
        // serial, %5 with the scale.
        return QStringLiteral("556-tokyo-serial1.json#issued=2026/04/01 10:%1#arrival=30#place=%2#event=%3"
                              "#serial=%4#scale=%5")
            .arg(QLatin1String(issued), QString::fromUtf8(place), QLatin1String(event))
            .arg(serial)
            .arg(scale);
    };
    // Events A and B alternate a second apart. A predicts the stronger shaking, and a3 raises A's
    // prediction further.
    const QString a1 = eew("茨城県南部", "A", 1, 45, "06:39");
    const QString b1 = eew("千葉県北西部", "B", 1, 40, "06:40");
    const QString a2 = eew("茨城県南部", "A", 2, 45, "06:41");
    const QString b2 = eew("千葉県北西部", "B", 2, 40, "06:42");
    const QString a3 = eew("茨城県南部", "A", 3, 55, "06:43");
    // %1 is the serial's label, %2 the predicted intensity and %3 the seconds left. a1, issued at
    // 10:06:39 with arrival 30, arrives at 10:07:09. Taken two seconds after issue it shows 28.
    // When b1 is taken a second later, A is still on screen and shows 27.
    const QString a_eew =
        QStringLiteral("eew: %1 | 震源: 茨城県南部 | 東京都 予想震度 %2 | 到達まで あと %3 秒");
    // Only a1 and a3 sound. B's weaker messages leave A's window in place, a2 repeats A's
    // prediction quietly, and a3 raises it to 6弱 and sounds.
    QTest::newRow("3: two early warnings at once: one window, the stronger, sounding once")
        << "東京都" << 3
        << QStringList{a1 + " ⇒ eew ⇒ " + a_eew.arg("第1報", "5弱").arg(28),
                       b1 + " ⇒ - ⇒ " + a_eew.arg("第1報", "5弱").arg(27),
                       a2 + " ⇒ - ⇒ " + a_eew.arg("第2報", "5弱").arg(28),
                       b2 + " ⇒ - ⇒ " + a_eew.arg("第2報", "5弱").arg(27),
                       a3 + " ⇒ eew ⇒ " + a_eew.arg("第3報", "6弱").arg(28)};
    // Cancelling A hands the window to B without a sound. The 23 shown is B's arrival at 10:07:10
    // less 10:06:47, when the cancel is taken. Once B is cancelled too, the window shows the
    // cancel and is gone ten seconds later.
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
    // a1 taken 121 s after issue opens nothing, and it does not keep the later warning for B from
    // opening a window and sounding.
    QTest::newRow("3: a warning two minutes late opens nothing")
        << "東京都" << 3
        << QStringList{a1 + "@+121 ⇒ - ⇒ ",
                       eew("千葉県北西部", "B", 1, 40, "08:45") +
                           " ⇒ eew ⇒ eew: 第1報 | 震源: 千葉県北西部 | 東京都 予想震度 4 | "
                           "到達まで あと 28 秒"};
    // With arrival 200, a1 shows 198. a2 is taken 130 s after its issue at 10:06:41, which is
    // 10:08:51, and its arrival is 10:10:01, so the open window updates to 70.
    QTest::newRow("3: a late serial of the warning on screen still updates it")
        << "東京都" << 3
        << QStringList{a1 + "#arrival=200 ⇒ eew ⇒ " + a_eew.arg("第1報", "5弱").arg(198),
                       a2 + "#arrival=200@+130 ⇒ - ⇒ " + a_eew.arg("第2報", "5弱").arg(70)};

    // The strongest shaking still to come where another area has shaken.
    QTest::newRow("4: 北海道, 上川地方北部 still to come")
        << "北海道" << 3
        << QStringList{
               "556-01-history-2022-08-11-soya-serial1.json ⇒ eew ⇒ eew: 第1報 | 震源: 宗谷地方北部 | 北海道 "
               "予想震度 5弱 | 到達まで あと 33 秒",
               "+33 ⇒ - ⇒ eew: 第1報 | 震源: 宗谷地方北部 | 北海道 予想震度 5弱 | 到達"};
    // Taken one second after issue, the warning shows a range of intensities and 5 seconds left.
    QTest::newRow("4: 石川県, 加賀 still to come")
        << "石川県" << 3
        << QStringList{"556-body-converter-2024-01-16-noto-oki-serial1.json@+1 ⇒ eew ⇒ eew: 第1報 | 震源: "
                       "能登半島沖 | 石川県 予想震度 4～5弱 | 到達まで あと 5 秒"};

    // The tsunami rows reuse three recorded messages: a warning, a watch only, and a lifting whose
    // issue time the recipe overrides.
    const QString warning = QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json");
    const QString watch_only = QStringLiteral("552-03-jma-2025-07-30-2045-kamchatka-watch-only.json");
    const QString lifted =
        QStringLiteral("552-04-jma-2025-07-31-1630-kamchatka-cancelled.json#issued=2025/07/30 20:00:00");
    // Heading, then the first coast with its first-wave time and maximum height; a lifting appends
    // " | 解除".
    const QString chiba_warning =
        QStringLiteral("tsunami: 津波警報 | 千葉県九十九里・外房　第1波 10:30　最大 ３ｍ");
    // The lifting, taken 660 s after its issue, still marks the window lifted without a sound, and
    // the window is gone ten seconds later.
    QTest::newRow("5: a lifting brought eleven minutes late by the catch-up")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning,
                       lifted + "@+660 ⇒ - ⇒ " + chiba_warning + " | 解除", "+10 ⇒ - ⇒ "};
    // Turning alerts off leaves the open tsunami window as it is, and a lifting still reaches it.
    QTest::newRow("5: a lifting while alerts are off")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, "off ⇒ - ⇒ " + chiba_warning,
                       lifted + "@+660 ⇒ - ⇒ " + chiba_warning + " | 解除", "+10 ⇒ - ⇒ "};

    // The watch's coast line states that the first wave has been seen instead of giving a time.
    const QString chiba_watch =
        QStringLiteral("tsunami: 津波注意報 | 千葉県九十九里・外房　第１波の到達を確認　最大 １ｍ");
    // After the user closes the warning, the watch that lowers it opens nothing. The renewed
    // warning sounds and opens the window again.
    QTest::newRow("6: a warning renewed after a watch the user closed")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, "close tsunami ⇒ - ⇒ ",
                       watch_only + " ⇒ - ⇒ ",
                       warning + "#issued=2025/07/30 21:30:00 ⇒ tsunami ⇒ " + chiba_warning};
    // With the window open, the watch replaces its texts quietly, and the warning raised again
    // sounds.
    QTest::newRow("6: a warning lowered to a watch on screen, then raised again")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, watch_only + " ⇒ - ⇒ " + chiba_watch,
                       warning + "#issued=2025/07/30 21:30:00 ⇒ tsunami ⇒ " + chiba_warning};
    // A watch the user closed for one coast does not silence a later watch that names another
    // coast of the same prefecture.
    QTest::newRow("6: a watch the user closed, then a watch naming another coast of Tokyo")
        << "東京都" << 3
        << QStringList{
               "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json ⇒ tsunami ⇒ tsunami: 津波注意報 | "
               "小笠原諸島　第1波 11:30　最大 １ｍ",
               "close tsunami ⇒ - ⇒ ",
               "552-05-history-2023-10-09-watch-conditions.json#issued=2025/07/30 08:50:00 ⇒ tsunami ⇒ "
               "tsunami: 津波注意報 | 伊豆諸島　第１波の到達を確認　最大 １ｍ"};

    // Here the coast line shows the condition the message gives in place of a first-wave time.
    QTest::newRow("7: 高知県, the condition the message gives")
        << "高知県" << 3
        << QStringList{"552-05-history-2023-10-09-watch-conditions.json ⇒ tsunami ⇒ tsunami: 津波注意報 | "
                       "高知県　津波到達中と推測　最大 １ｍ"};
    QTest::newRow("7: 兵庫県, the condition the message gives")
        << "兵庫県" << 3
        << QStringList{watch_only +
                       " ⇒ tsunami ⇒ tsunami: 津波注意報 | 兵庫県瀬戸内海沿岸　津波到達中と推測　最大 １ｍ"};

    // The Unknown grade is shown as "不明" and sounds. The watch that follows replaces the texts
    // quietly, and the warning after it sounds.
    QTest::newRow("8: an unknown grade, then a watch: it sounded as a watch does")
        << "千葉県" << 3
        << QStringList{
               "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json#grade=Unknown ⇒ tsunami ⇒ tsunami: "
               "津波 不明 | 千葉県九十九里・外房　第1波 11:00　最大 １ｍ",
               "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json#issued=2025/07/30 08:40:00 ⇒ - ⇒ "
               "tsunami: 津波注意報 | 千葉県九十九里・外房　第1波 11:00　最大 １ｍ",
               warning + " ⇒ tsunami ⇒ " + chiba_warning};

    // Aftershocks and swarms: each quake its own window and chime, none folded
    // into another, none rung twice.
    QTest::newRow("11: a second event's early warning after the first was closed")
        << "東京都" << 3
        << QStringList{
               eew("茨城県南部", "A", 1, 40, "06:39") + " ⇒ eew ⇒ " + a_eew.arg("第1報", "4").arg(28),
               "close eew ⇒ - ⇒ ",
               eew("千葉県北西部", "B", 1, 40, "36:39") +
                   " ⇒ eew ⇒ eew: 第1報 | 震源: 千葉県北西部 | 東京都 予想震度 4 | 到達まで あと 28 秒"};
    // Event B, an hour after A, opens its own window and sounds although A's window was left open.
    // In the row before, "36:39" puts B half an hour after A.
    QTest::newRow("11: a second event's early warning an hour later, the first left open")
        << "東京都" << 3
        << QStringList{
               eew("茨城県南部", "A", 1, 40, "06:39") + " ⇒ eew ⇒ " + a_eew.arg("第1報", "4").arg(28),
               "556-tokyo-serial1.json#issued=2026/04/01 11:06:39#arrival=30#place=千葉県北西部#event=B"
               "#serial=1#scale=30 ⇒ eew ⇒ eew: 第1報 | 震源: 千葉県北西部 | 東京都 予想震度 3 | "
               "到達まで あと 28 秒"};
    // A arrives at 10:07:09. At +87 it is 10:08:08, within the minute after arrival, so the window
    // stays with the countdown reading 到達. One second more reaches 10:08:09, and the window
    // closes.
    QTest::newRow("11: the window closes a minute after the last arrival")
        << "東京都" << 3
        << QStringList{eew("茨城県南部", "A", 1, 40, "06:39") + " ⇒ eew ⇒ " + a_eew.arg("第1報", "4").arg(28),
                       "+87 ⇒ - ⇒ eew: 第1報 | 震源: 茨城県南部 | 東京都 予想震度 4 | 到達", "+1 ⇒ - ⇒ "};

    const QString noto_prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:10:00"
                                               "#issued=2024/01/01 16:11:30#pref=石川県#scale=70");
    // The same prefecture a minute after noto_prompt's origin time, so the rows treat it as
    // another quake.
    const QString noto_prompt_b = QStringLiteral("551-01-ws-sandbox-scaleprompt.json#time=2024/01/01 16:11:00"
                                                 "#issued=2024/01/01 16:12:10#pref=石川県#scale=50");
    const QString noto_destination = QStringLiteral(
        "551-02-ws-sandbox-destination.json#time=2024/01/01 16:10:00#issued=2024/01/01 16:12:30"
        "#epicentre=石川県能登地方#at=37.5,137.2");
    const QString noto_detail = QStringLiteral(
        "551-03-ws-sandbox-detailscale.json#time=2024/01/01 16:10:00#issued=2024/01/01 16:22:00"
        "#epicentre=石川県能登地方#at=37.5,137.2#pref=石川県#scale=70");
    const QString b_prompt_shown = QStringLiteral("full: 震源: 調査中 | 最大震度 5強 | 石川県 震度5強");
    // The second prompt report sounds as a new quake. The first quake's destination and detail
    // reports, which carry a position, leave the second quake's screen alone.
    QTest::newRow("12: two prompt reports a minute apart are two quakes")
        << "石川県" << 3
        << QStringList{noto_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 7 | 石川県 震度7",
                       noto_prompt_b + " ⇒ full ⇒ " + b_prompt_shown,
                       noto_destination + " ⇒ - ⇒ " + b_prompt_shown,
                       noto_detail + " ⇒ - ⇒ " + b_prompt_shown};
    // A detail report a minute later with an epicentre in another region is not merged into the
    // open prompt report. The screen keeps 調査中 and its 4.
    QTest::newRow("12: another region's report a minute later lends nothing")
        << "東京都" << 3
        << QStringList{
               "551-01-ws-sandbox-scaleprompt.json#time=2024/05/01 12:00:00#issued=2024/05/01 12:01:30"
               "#pref=東京都#scale=40 ⇒ popup ⇒ popup: 震源: 調査中 | 最大震度 4 | 東京都 震度4",
               "551-03-ws-sandbox-detailscale.json#time=2024/05/01 12:01:00#issued=2024/05/01 12:05:00"
               "#epicentre=茨城県北部#pref=東京都#scale=10 ⇒ - ⇒ popup: 震源: 調査中 | 最大震度 4 | 東京都 "
               "震度4"};
    // A detail report with the same origin time but a different epicentre and position updates the
    // open window's 震源 instead of opening a new window.
    QTest::newRow("12: a renamed epicentre is the same quake")
        << "石川県" << 3
        << QStringList{
               noto_prompt + " ⇒ full ⇒ full: 震源: 調査中 | 最大震度 7 | 石川県 震度7",
               noto_destination + " ⇒ - ⇒ " + a_shown,
               "551-03-ws-sandbox-detailscale.json#time=2024/01/01 16:10:00#issued=2024/01/01 16:16:00"
               "#epicentre=能登半島沖#at=37.2,136.7#pref=石川県#scale=70 ⇒ - ⇒ full: 震源: 能登半島沖 | "
               "最大震度 7 | 石川県 震度7"};
    const QString tokyo_detail = QStringLiteral(
        "551-03-ws-sandbox-detailscale.json#time=2024/02/01 10:00:00#issued=2024/02/01 10:06:00"
        "#epicentre=千葉県北西部#at=35.6,140.1#pref=東京都#scale=45");
    const QString tokyo_detail_shown =
        QStringLiteral("full: 震源: 千葉県北西部 | 最大震度 5弱 | 東京都 震度5弱");
    // A prompt report issued four minutes before the open detail report and taken 250 s late, and
    // then the detail reissued, both leave its screen as it is and sound nothing.
    QTest::newRow("12: a report issued earlier and brought late lowers nothing")
        << "東京都" << 3
        << QStringList{
               tokyo_detail + " ⇒ full ⇒ " + tokyo_detail_shown,
               "551-01-ws-sandbox-scaleprompt.json#time=2024/02/01 10:00:00#issued=2024/02/01 10:02:00"
               "#pref=東京都#scale=40@+250 ⇒ - ⇒ " +
                   tokyo_detail_shown,
               tokyo_detail + "#issued=2024/02/01 10:10:00 ⇒ - ⇒ " + tokyo_detail_shown};
    // The poll's report taken 259200 s, three days, after issue opens nothing. The same file with
    // its times overridden and taken two seconds after issue sounds full.
    QTest::newRow("12: the poll's first report three days late opens nothing")
        << "東京都" << 3
        << QStringList{"poll: 551-tokyo-5plus-ws.json@+259200 ⇒ - ⇒ ",
                       "poll: 551-tokyo-5plus-ws.json#time=2021/10/10 22:41:00#issued=2021/10/10 22:50:47 ⇒ "
                       "full ⇒ full: 震源: 千葉県北西部 | 最大震度 5強 | 東京都 震度5強"};

    // Both events predict 4. By the time B is taken at 10:07:01, A's arrival at 10:06:44 has
    // passed, so B, with its shaking still to come, takes the window and sounds.
    QTest::newRow("13: the tie goes to the shaking still to come")
        << "東京都" << 3
        << QStringList{
               "556-tokyo-serial1.json#issued=2026/04/01 10:06:39#arrival=5#place=茨城県南部#event=A#serial=1"
               "#scale=40 ⇒ eew ⇒ eew: 第1報 | 震源: 茨城県南部 | 東京都 予想震度 4 | 到達まで あと 3 秒",
               "556-tokyo-serial1.json#issued=2026/04/01 "
               "10:06:59#arrival=30#place=千葉県北西部#event=B#serial=1"
               "#scale=40 ⇒ eew ⇒ eew: 第1報 | 震源: 千葉県北西部 | 東京都 予想震度 4 | 到達まで あと 28 秒"};
    // With a minimum of 4, scale 0 and "30-30" raise nothing. "30-45" is shown as 3～5弱 and sounds,
    // and "30-99" is shown as 3程度以上 and sounds again.
    QTest::newRow("13: predictions below the minimum raise nothing")
        << "熊本県" << 4
        << QStringList{
               "556-02-history-2026-07-29-kumamoto-plum-serial1.json#scale=0 ⇒ - ⇒ ",
               "556-02-history-2026-07-29-kumamoto-plum-serial1.json#serial=2#scale=30-30 ⇒ - ⇒ ",
               "556-02-history-2026-07-29-kumamoto-plum-serial1.json#serial=3#scale=30-45 ⇒ eew ⇒ eew: "
               "第3報 | 震源: 熊本県天草・芦北地方 | 熊本県 予想震度 3～5弱 | 到達",
               "556-02-history-2026-07-29-kumamoto-plum-serial1.json#serial=4#scale=30-99 ⇒ eew ⇒ eew: "
               "第4報 | 震源: 熊本県天草・芦北地方 | 熊本県 予想震度 3程度以上 | 到達"};
    // Setting the time of day back an hour leaves the cancelled window up, and ten seconds on it
    // closes all the same.
    QTest::newRow("13: a clock set back closes a cancelled warning all the same")
        << "東京都" << 3
        << QStringList{
               a1 + " ⇒ eew ⇒ " + a_eew.arg("第1報", "5弱").arg(28),
               "556-tokyo-cancelled.json#event=A#issued=2026/04/01 10:06:45 ⇒ - ⇒ eew: 取り消されました | "
               "震源: 茨城県南部 | 東京都 予想震度 5弱 | ",
               "clock -3600 ⇒ - ⇒ eew: 取り消されました | 震源: 茨城県南部 | 東京都 予想震度 5弱 | ",
               "+10 ⇒ - ⇒ "};
    // Changing the prefecture to 千葉県 keeps the open window's 東京都 texts, and the cancel that
    // follows still shows them.
    QTest::newRow("13: a warning cancelled after the prefecture changed keeps its texts")
        << "東京都" << 3
        << QStringList{
               a1 + " ⇒ eew ⇒ " + a_eew.arg("第1報", "5弱").arg(28),
               "area 千葉県 ⇒ - ⇒ " + a_eew.arg("第1報", "5弱").arg(28),
               "556-tokyo-cancelled.json#event=A#issued=2026/04/01 10:06:45 ⇒ - ⇒ eew: 取り消されました | "
               "震源: 茨城県南部 | 東京都 予想震度 5弱 | ",
               "+10 ⇒ - ⇒ "};
    // 2147483648 is 2^31, one past the largest 32-bit signed int. The row expects it to count as a
    // rise over serial 1 and to appear whole in the label.
    QTest::newRow("13: a serial past 2^31 still rises")
        << "東京都" << 3
        << QStringList{eew("茨城県南部", "A", 1, 40, "06:39") + " ⇒ eew ⇒ " + a_eew.arg("第1報", "4").arg(28),
                       "556-tokyo-serial1.json#issued=2026/04/01 10:06:41#arrival=30#place=茨城県南部#event=A"
                       "#serial=2147483648#scale=45 ⇒ eew ⇒ " +
                           a_eew.arg("第2147483648報", "5弱").arg(28)};

    // Both messages were issued before the warning on screen and are taken 3760 s and 2500 s after
    // issue; both leave the warning as it is.
    QTest::newRow("14: a tsunami forecast issued earlier, brought late, changes nothing")
        << "千葉県" << 3
        << QStringList{
               warning + " ⇒ tsunami ⇒ " + chiba_warning,
               "552-01-jma-2025-07-30-0837-kamchatka-warning-first.json@+3760 ⇒ - ⇒ " + chiba_warning,
               "552-04-jma-2025-07-31-1630-kamchatka-cancelled.json#issued=2025/07/30 09:00:00@+2500 ⇒ - ⇒ " +
                   chiba_warning};
    // At 86390 s on, the window stays. Ten seconds more makes a day, 86400 s, and the window goes.
    QTest::newRow("14: a missed lifting: a day later the window goes")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, "+86390 ⇒ - ⇒ " + chiba_warning,
                       "+10 ⇒ - ⇒ "};
    // The same warning issued weeks later, after the user closed the window, sounds and opens it
    // again.
    QTest::newRow("14: a missed lifting: weeks later the same coasts warned again")
        << "千葉県" << 3
        << QStringList{warning + " ⇒ tsunami ⇒ " + chiba_warning, "close tsunami ⇒ - ⇒ ",
                       warning + "#issued=2025/08/20 09:40:00 ⇒ tsunami ⇒ " + chiba_warning};

    // A weak quake reported late, after a newer quake's report.
    const QString weak_older = QStringLiteral(
        "551-03-ws-sandbox-detailscale.json#time=2024/03/01 16:12:00#issued=2024/03/01 16:25:00"
        "#epicentre=石川県能登地方#at=37.5,137.2#pref=石川県#scale=20");
    // %1 is the scale, filled per row. The origin time is after weak_older's, but weak_older is
    // issued a minute later, so it arrives after this report.
    const QString newer = QStringLiteral("551-03-ws-sandbox-detailscale.json#time=2024/03/01 16:20:00"
                                         "#issued=2024/03/01 16:24:00#epicentre=能登半島沖#at=37.2,136.7"
                                         "#pref=石川県#scale=%1");
    const QString newer_shown = QStringLiteral("popup: 震源: 能登半島沖 | 最大震度 4 | 石川県 震度4");
    const QString weak_shown = QStringLiteral("popup: 震源: 石川県能登地方 | 最大震度 2 | 石川県 震度2");
    // Once the newer quake's window is closed, the older weak quake reported afterwards opens its
    // own popup and sounds.
    QTest::newRow("15: an older weak quake after the newer quake's window was closed")
        << "石川県" << 1
        << QStringList{newer.arg(40) + " ⇒ popup ⇒ " + newer_shown, "close report ⇒ - ⇒ ",
                       weak_older + " ⇒ popup ⇒ " + weak_shown};
    // While the newer quake's window is up, the older weak report changes nothing.
    QTest::newRow("15: an older weak quake while the newer quake's window is up")
        << "石川県" << 1
        << QStringList{newer.arg(40) + " ⇒ popup ⇒ " + newer_shown, weak_older + " ⇒ - ⇒ " + newer_shown};
    // The newer quake, below the minimum of 2, opens nothing, so the older quake still sounds.
    QTest::newRow("15: an older quake after a newer one below the minimum")
        << "石川県" << 2 << QStringList{newer.arg(10) + " ⇒ - ⇒ ", weak_older + " ⇒ popup ⇒ " + weak_shown};

    // 2024-08-10 オホーツク海南部, deep: 3 in 北海道, 青森県 and 岩手県 alike.
    const QString okhotsk = QStringLiteral("h07-detailscale-okhotsk-2024-30-hokkaido.json");
    // The same report issued again later, so it reaches the screen as a new message of the same
    // quake.
    const QString okhotsk_again = okhotsk + "#issued=2024/08/10 12:40:00";
    const QString okhotsk_shown = QStringLiteral("popup: 震源: オホーツク海南部 | 最大震度 3 | %1 震度3");
    // After the prefecture changes, the reissued report opens a popup for 青森県 and sounds, although
    // the user closed the same quake's window for 北海道.
    QTest::newRow("10: another prefecture starts afresh")
        << "北海道" << 1
        << QStringList{okhotsk + " ⇒ popup ⇒ " + okhotsk_shown.arg("北海道"), "close report ⇒ - ⇒ ",
                       "area 青森県 ⇒ - ⇒ ", okhotsk_again + " ⇒ popup ⇒ " + okhotsk_shown.arg("青森県")};
    // The reissue before the minimum changes is quiet. After the minimum is lowered to 2 with the
    // window still open, the next reissue sounds the popup again.
    QTest::newRow("10: another minimum starts afresh, the window still open")
        << "岩手県" << 3
        << QStringList{okhotsk + " ⇒ popup ⇒ " + okhotsk_shown.arg("岩手県"),
                       okhotsk + "#issued=2024/08/10 12:36:00 ⇒ - ⇒ " + okhotsk_shown.arg("岩手県"),
                       "min 2 ⇒ - ⇒ " + okhotsk_shown.arg("岩手県"),
                       okhotsk_again + " ⇒ popup ⇒ " + okhotsk_shown.arg("岩手県")};
}

/*
 * Drives a QuakeMonitor with canned push messages under a test clock, then checks which alert
 * windows are on screen, what their labels read, and how often the monitor's alerted signal fired.
 * Before each row, init builds a fresh main widget, settings, scheduler and clock. start then
 * builds the monitor on them and numbers each window the first time it is raised. messages replays
 * a row's steps and compares the visible alert children of the main widget with the row.
 * windows_fit_the_screen feeds oversized outside texts and checks that the window and its visible
 * parts stay on the screen.
 */
#include "app/early_warning_window.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "app/tsunami_window.h"
#include "common/scheduler.h"
#include "common/settings_record.h"
#include "quake/quake_message.h"
#include "support/test_clock.h"
#include "support/test_data.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <memory>

// Which windows the earthquake monitor shows for a run of messages from the
// push roads, and when it brings one up again (which sounds its alarm): one
// window per quake, updated in place; early warnings counted down, updated by
// later serials, closed after a cancellation; tsunami forecasts updated and
// lifted.

namespace {

// A message from tests/data/quake-push, changed by "#scale=N" (the first
// point's scale and the report's maximum), "#pref=X" (the first point's
// prefecture), "#time=T" (the quake's time, and the message's issue time a
// minute later) or "#issued=T" (the issue time alone).
QuakeMessage message_of(const QString &step)
{
    // parts[0] is the file name and the rest are changes, applied in order; "detail#scale=45"
    // gives the file plus one change, "scale=45".
    const QStringList parts = step.split(u'#');
    QJsonObject body = QJsonDocument::fromJson(test_data(QStringLiteral("quake-push/") + parts[0])).object();
    for (const QString &change : parts.mid(1)) {
        // The name is the text before the first '=' and the value is everything after it, so
        // "scale=45" gives "scale" and "45".
        const QString name = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        // These are copies of the JSON values, so each change must be written back with replace
        // and insert at the end of the pass.
        QJsonArray points = body.value(QLatin1String("points")).toArray();
        QJsonObject first = points.at(0).toObject();
        if (name == QLatin1String("scale")) {
            first.insert(QLatin1String("scale"), value.toInt());
            QJsonObject earthquake = body.value(QLatin1String("earthquake")).toObject();
            earthquake.insert(QLatin1String("maxScale"), value.toInt());
            body.insert(QLatin1String("earthquake"), earthquake);
        } else if (name == QLatin1String("issued")) {
            QJsonObject issue = body.value(QLatin1String("issue")).toObject();
            issue.insert(QLatin1String("time"), value);
            body.insert(QLatin1String("issue"), issue);
            // An issue-time change touches no point, so it skips the write-back of the first
            // point.
            continue;
        } else if (name == QLatin1String("time")) {
            QJsonObject earthquake = body.value(QLatin1String("earthquake")).toObject();
            earthquake.insert(QLatin1String("time"), value);
            body.insert(QLatin1String("earthquake"), earthquake);
            QJsonObject issue = body.value(QLatin1String("issue")).toObject();
            // The issue time becomes the quake's time plus 60 seconds, written in the same
            // "yyyy/MM/dd HH:mm:ss" layout that service_time read it from.
            issue.insert(QLatin1String("time"),
                         service_time(value)->addSecs(60).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
            body.insert(QLatin1String("issue"), issue);
        } else {
            // Any name other than scale, issued or time is taken as a prefecture change.
            first.insert(QLatin1String("pref"), value);
        }
        points.replace(0, first);
        body.insert(QLatin1String("points"), points);
    }
    // A body that read_message rejects stops the whole run with qFatal rather than failing one
    // row.
    const std::optional<QuakeMessage> message = read_message(body);
    if (!message)
        qFatal("not a message: %s", qPrintable(step));
    return *message;
}

}  // namespace

// Each data row gets a fresh init, start and cleanup, so no window, count or setting carries over
// between rows.
class TestQuakeWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void messages_data();
    void messages();
    void windows_fit_the_screen_data();
    void windows_fit_the_screen();

private:
    QList<QWidget *> visible_alerts() const;
    void start(const QString &my_area, int min_intensity);

    // visible_alerts looks only at this widget's direct children, so the checks rely on alert
    // windows being parented to it.
    std::unique_ptr<QWidget> main_;
    std::shared_ptr<SettingsRecord> config_;
    std::shared_ptr<Scheduler> scheduler_;
    std::shared_ptr<TestClock> clock_;
    // Built per row by start rather than in init, because the row's area and minimum intensity
    // must be in config_ first.
    std::unique_ptr<QuakeMonitor> monitor_;
    QList<int> shown_;  // every time a window was brought up: which window it was
    // The last number handed out by the alerted handler, so it ends as the count of different
    // windows raised.
    int windows_ = 0;
};

void TestQuakeWindows::init()
{
    main_ = std::make_unique<QWidget>();
    // A fixed size keeps the main window's geometry the same for every row.
    main_->resize(1280, 720);
    main_->show();
    config_ = std::make_shared<SettingsRecord>();
    scheduler_ = Scheduler::create(main_.get());
    clock_ = TestClock::create();
    // Counters are reset here because the alerted handler only appends and increments.
    shown_.clear();
    windows_ = 0;
}

void TestQuakeWindows::cleanup()
{
    // The scheduler is closed first and the monitor dropped before main_, the widget it was given;
    // dropping main_ last also deletes widgets parented to it.
    scheduler_->close();
    monitor_.reset();
    main_.reset();
}

void TestQuakeWindows::start(const QString &my_area, int min_intensity)
{
    // Settings are written before the monitor is built, so it starts with this row's area and
    // minimum intensity.
    config_->set_my_area(my_area);
    config_->set_min_intensity(min_intensity);
    // now and steady_ms come from the test clock, so set and advance_s decide the time the monitor
    // sees. The 10 ms tick lets countdowns move soon enough for the QTRY waits to catch them.
    QuakeMonitor::Setup setup{
        .config = config_,
        .last_eq_id = std::make_shared<QJsonValue>(QJsonValue::Undefined),
        .https = nullptr,
        .url = QUrl(),
        .scheduler = scheduler_,
        .period_ms = 10'000,
        .main_window = main_.get(),
        .push_url = QUrl(),
        .history_url = QUrl(),
        .now = clock_->function(),
        .steady_ms = clock_->steady_function(),
        .push_timings = PushTimings{},
        .tick_ms = 10,
        .status_label = nullptr,
    };
    monitor_ = std::make_unique<QuakeMonitor>(setup);
    // The first time a window is raised it gets the next number as a dynamic property. Later
    // raises of the same window append that same number, so serial1 then serial2 on one window
    // gives shown_ {1, 1} and windows_ 1.
    connect(monitor_.get(), &QuakeMonitor::alerted, this, [this](AlertWindow *w) {
        if (!w->property("test_number").isValid())
            w->setProperty("test_number", ++windows_);
        shown_ << w->property("test_number").toInt();
    });
}

QList<QWidget *> TestQuakeWindows::visible_alerts() const
{
    // Only visible AlertWindow children count; closed or hidden windows, and other widgets, are
    // skipped.
    QList<QWidget *> out;
    for (QWidget *w : main_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && qobject_cast<AlertWindow *>(w))
            out << w;
    return out;
}

void TestQuakeWindows::messages_data()
{
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<int>("min_intensity");
    // A message file (at its issue time and two seconds, or "@late" eleven
    // minutes after), "close" (the user closes what is on screen), "+10s" (the
    // clock moves on), "off" (alerts switched off in the settings).
    QTest::addColumn<QStringList>("steps");
    // Its objectName, such as "emergency_popup" or "tsunami".
    QTest::addColumn<QString>("window");     // the one window on screen at the end, or ""
    QTest::addColumn<QStringList>("texts");  // "label=text" in that window
    QTest::addColumn<int>("shown");          // how often a window was brought up (each sounds)
    QTest::addColumn<int>("made");           // how many different windows that was

    // Three reports of one quake, sent in this order in most rows below.
    const QString prompt = QStringLiteral("551-01-ws-sandbox-scaleprompt.json");
    const QString epicentre = QStringLiteral("551-02-ws-sandbox-destination.json");
    const QString detail = QStringLiteral("551-03-ws-sandbox-detailscale.json");
    const QString kagoshima = QStringLiteral("鹿児島県");
    QTest::newRow("one quake in three reports: one window, updated")
        << kagoshima << 1 << QStringList{prompt, epicentre, detail} << "emergency_popup"
        << QStringList{"emergency_popup_place_label=震源: トカラ列島近海",
                       "emergency_popup_max_label=最大震度 4", "emergency_popup_local_label=鹿児島県 震度4"}
        << 1 << 1;
    // Raising the detailed report's scale to 50 makes the row expect a second raise and a second,
    // different window (emergency_full), not the popup updated.
    QTest::newRow("stronger detailed report: full screen, sounds again")
        << kagoshima << 1 << QStringList{prompt, epicentre, detail + "#scale=50"} << "emergency_full"
        << QStringList{"emergency_full_place_label=震源: トカラ列島近海",
                       "emergency_full_max_label=最大震度 5強", "emergency_full_local_label=鹿児島県 震度5強"}
        << 2 << 2;
    // The stronger scale comes first here and the weaker detailed report second. The full-screen
    // window keeps showing with the weaker local intensity, and is raised only once.
    QTest::newRow("full screen stays for a weaker update")
        << kagoshima << 1 << QStringList{prompt + "#scale=50#time=2023/09/11 00:02:00", detail}
        << "emergency_full"
        << QStringList{"emergency_full_place_label=震源: トカラ列島近海",
                       "emergency_full_local_label=鹿児島県 震度4"}
        << 1 << 1;
    // After the user closes the window, a weaker report raises nothing, so the count stays at one.
    QTest::newRow("closed, a weaker report of the quake stays closed")
        << kagoshima << 1 << QStringList{prompt, "close", detail} << "" << QStringList{} << 1 << 1;
    // A stronger report after a close counts as a second window, not the closed one shown again.
    QTest::newRow("closed, a stronger report of the quake opens it again")
        << kagoshima << 1 << QStringList{prompt, "close", detail + "#scale=45"} << "emergency_full"
        << QStringList{"emergency_full_local_label=鹿児島県 震度5弱"} << 2 << 2;
    // The Tokyo file is moved to this prefecture and a later time, so it counts as a newer quake
    // and a second window.
    QTest::newRow("a newer quake replaces the window")
        << kagoshima << 1
        << QStringList{prompt, "551-tokyo-5plus-ws.json#pref=鹿児島県#time=2023/09/11 00:30:00"}
        << "emergency_full"
        << QStringList{"emergency_full_place_label=震源: 千葉県北西部",
                       "emergency_full_max_label=最大震度 5強", "emergency_full_local_label=鹿児島県 震度5強"}
        << 2 << 2;
    // With a minimum of 4 and every report's scale set to 30, nothing is raised at all.
    QTest::newRow("below the minimum")
        << kagoshima << 4 << QStringList{prompt + "#scale=30", epicentre, detail + "#scale=30"} << ""
        << QStringList{} << 0 << 0;
    // A repeated message must not raise the window a second time.
    QTest::newRow("the same message twice")
        << kagoshima << 1 << QStringList{prompt, prompt} << "emergency_popup" << QStringList{} << 1 << 1;
    // "@late" delivers the message 660 seconds after its issue time instead of two seconds after,
    // and nothing may show.
    QTest::newRow("eleven minutes late")
        << kagoshima << 1 << QStringList{prompt + "@late"} << "" << QStringList{} << 0 << 0;
    QTest::newRow("alerts off: report")
        << kagoshima << 1 << QStringList{"off", prompt} << "" << QStringList{} << 0 << 0;
    QTest::newRow("pushed Tokyo 5強")
        << "東京都" << 3 << QStringList{"551-tokyo-5plus-ws.json"} << "emergency_full"
        << QStringList{"emergency_full_local_label=東京都 震度5強"} << 1 << 1;

    const QString tokyo = QStringLiteral("東京都");
    const QString serial1 = QStringLiteral("556-tokyo-serial1.json");
    const QString serial2 = QStringLiteral("556-tokyo-serial2.json");
    const QString cancelled = QStringLiteral("556-tokyo-cancelled.json");
    // Read at two seconds past the issue time, the countdown label shows 10 seconds left.
    QTest::newRow("early warning: countdown")
        << tokyo << 3 << QStringList{serial1} << "early_warning"
        << QStringList{"early_warning_heading_label=緊急地震速報", "early_warning_status_label=第1報",
                       "early_warning_place_label=震源: 茨城県南部",
                       "early_warning_intensity_label=東京都 予想震度 4～5弱",
                       "early_warning_countdown_label=到達まで あと 10 秒"}
        << 1 << 1;
    // A later serial updates the same window: two raises but one window.
    QTest::newRow("early warning: next serial updates it, sounds again")
        << tokyo << 3 << QStringList{serial1, serial2} << "early_warning"
        << QStringList{"early_warning_status_label=第2報",
                       "early_warning_intensity_label=東京都 予想震度 5弱程度以上",
                       "early_warning_countdown_label=到達まで あと 4 秒"}
        << 2 << 1;
    // After two 10-second steps the countdown reads only its arrival text; the comparison waits
    // for the monitor's next tick.
    QTest::newRow("early warning: the countdown runs out")
        << tokyo << 3 << QStringList{serial1, "+10s", "+10s"} << "early_warning"
        << QStringList{"early_warning_countdown_label=到達"} << 1 << 1;
    // On cancellation the countdown label must be empty; the visibility check below accepts a
    // hidden label when its text is empty.
    QTest::newRow("early warning: cancelled")
        << tokyo << 3 << QStringList{serial1, serial2, cancelled} << "early_warning"
        << QStringList{"early_warning_status_label=取り消されました", "early_warning_countdown_label="} << 2
        << 1;
    QTest::newRow("early warning: closed ten seconds after the cancellation")
        << tokyo << 3 << QStringList{serial1, cancelled, "+10s"} << "" << QStringList{} << 1 << 1;
    // Once closed, the next serial counts as a second window.
    QTest::newRow("early warning: closed, a stronger serial brings it back")
        << tokyo << 3 << QStringList{serial1, "close", serial2} << "early_warning"
        << QStringList{"early_warning_status_label=第2報"} << 2 << 2;
    QTest::newRow("early warning: test transmission")
        << tokyo << 3 << QStringList{"556-tokyo-test.json"} << "" << QStringList{} << 0 << 0;
    QTest::newRow("early warning: other prefectures only")
        << tokyo << 3 << QStringList{"556-02-history-2026-07-29-kumamoto-plum-serial1.json"} << ""
        << QStringList{} << 0 << 0;
    // A cancellation with nothing on screen raises nothing.
    QTest::newRow("early warning: a cancellation alone")
        << tokyo << 3 << QStringList{cancelled} << "" << QStringList{} << 0 << 0;
    QTest::newRow("alerts off: early warning")
        << tokyo << 3 << QStringList{"off", serial1} << "" << QStringList{} << 0 << 0;

    const QString chiba = QStringLiteral("千葉県");
    const QString watch = QStringLiteral("552-01-jma-2025-07-30-0837-kamchatka-warning-first.json");
    const QString warning = QStringLiteral("552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json");
    const QString watch_only = QStringLiteral("552-03-jma-2025-07-30-2045-kamchatka-watch-only.json");
    const QString lifted = QStringLiteral("552-04-jma-2025-07-31-1630-kamchatka-cancelled.json");
    // Area labels are numbered from 1, one per area listed for the prefecture.
    QTest::newRow("tsunami warning for Chiba")
        << chiba << 3 << QStringList{warning} << "tsunami"
        << QStringList{"tsunami_heading_label=津波警報", "tsunami_prefecture_label=千葉県の沿岸",
                       "tsunami_area_label_1=千葉県九十九里・外房　第1波 10:30　最大 ３ｍ",
                       "tsunami_area_label_2=千葉県内房　第1波 11:00　最大 ３ｍ",
                       "tsunami_area_label_3=東京湾内湾　第1波 11:30　最大 １ｍ"}
        << 1 << 1;
    // A watch followed by a warning updates the one window and raises it twice.
    QTest::newRow("tsunami: watch raised to a warning, sounds again")
        << chiba << 3 << QStringList{watch, warning} << "tsunami"
        << QStringList{"tsunami_heading_label=津波警報"} << 2 << 1;
    // Going down to a watch updates the window without raising it again.
    QTest::newRow("tsunami: lowered to a watch, quietly")
        << chiba << 3 << QStringList{warning, watch_only} << "tsunami"
        << QStringList{"tsunami_heading_label=津波注意報",
                       "tsunami_area_label_1=千葉県九十九里・外房　第１波の到達を確認　最大 １ｍ"}
        << 1 << 1;
    QTest::newRow("tsunami: cancelled") << chiba << 3 << QStringList{warning, watch_only, lifted} << "tsunami"
                                        << QStringList{"tsunami_status_label=解除"} << 1 << 1;
    QTest::newRow("tsunami: closed ten seconds after the cancellation")
        << chiba << 3 << QStringList{warning, watch_only, lifted, "+10s"} << "" << QStringList{} << 1 << 1;
    // "#issued" replaces that forecast's issue time, and the clock is then set from it when it is
    // delivered.
    QTest::newRow("tsunami: a forecast without Chiba lifts it")
        << chiba << 3
        << QStringList{warning, "552-05-history-2023-10-09-watch-conditions.json#issued=2025/07/30 10:30:00"}
        << "tsunami" << QStringList{"tsunami_status_label=解除"} << 1 << 1;
    // A prefecture with no tsunami areas in the message gets no window.
    QTest::newRow("tsunami: landlocked prefecture")
        << "山梨県" << 3 << QStringList{warning} << "" << QStringList{} << 0 << 0;
    QTest::newRow("alerts off: tsunami")
        << chiba << 3 << QStringList{"off", warning} << "" << QStringList{} << 0 << 0;
}

void TestQuakeWindows::messages()
{
    QFETCH(QString, my_area);
    QFETCH(int, min_intensity);
    QFETCH(QStringList, steps);
    QFETCH(QString, window);
    QFETCH(QStringList, texts);
    QFETCH(int, shown);
    QFETCH(int, made);
    start(my_area, min_intensity);

    for (const QString &step : steps) {
        // Closes every visible alert, as a user would.
        if (step == QLatin1String("close")) {
            for (QWidget *w : visible_alerts())
                w->close();
        } else if (step == QLatin1String("+10s")) {
            clock_->advance_s(10);
        } else if (step == QLatin1String("off")) {
            config_->set_eq_enabled(false);
        } else {
            // chopped(5) removes the five characters of "@late" to leave the file name and its
            // changes.
            const bool late = step.endsWith(QLatin1String("@late"));
            const QuakeMessage message = message_of(late ? step.chopped(5) : step);
            // The clock is set before delivery, so the monitor sees the message arrive 2 seconds
            // (or 660 seconds) after its issue time.
            clock_->set(message.issue_time.addSecs(late ? 11 * 60 : 2));
            monitor_->take_message(message);
        }
    }

    if (window.isEmpty()) {
        // QTRY polls while processing events, so windows that are closed or raised through the
        // scheduler or a tick have time to settle.
        QTRY_VERIFY(visible_alerts().isEmpty());
    } else {
        QTRY_COMPARE(visible_alerts().size(), 1);
        // The window kind is identified by objectName alone.
        QCOMPARE(visible_alerts().first()->objectName(), window);
        QWidget *w = visible_alerts().first();
        for (const QString &pair : texts) {
            const QString name = pair.section(u'=', 0, 0);
            // The label is found by name anywhere below the window, not only among its direct
            // children.
            const auto *label = w->findChild<QLabel *>(name);
            QVERIFY2(label, qPrintable(name));
            // Countdowns move on the monitor's next tick. A small test screen
            // may break a line.
            QTRY_COMPARE(label->text().remove(u'\n'), pair.section(u'=', 1));
            // A label that has text must be visible; an empty one may be hidden.
            QVERIFY2(label->isVisible() || label->text().isEmpty(), qPrintable(name));
        }
    }
    // Counted after the waits above, so raises that happen late are included.
    QCOMPARE(shown_.size(), shown);
    QCOMPARE(windows_, made);
}

void TestQuakeWindows::windows_fit_the_screen_data()
{
    QTest::addColumn<QString>("my_area");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("window");
    // Each row pairs a message file with the window it must raise for that area.
    QTest::newRow("early warning") << "東京都"
                                   << "556-tokyo-serial2.json"
                                   << "early_warning";
    QTest::newRow("tsunami, three regions") << "千葉県"
                                            << "552-02-jma-2025-07-30-0940-kamchatka-warning-upgraded.json"
                                            << "tsunami";
}

void TestQuakeWindows::windows_fit_the_screen()
{
    QFETCH(QString, my_area);
    QFETCH(QString, file);
    QFETCH(QString, window);
    // The minimum is 3, as in the early-warning and tsunami rows of messages.
    start(my_area, 3);
    // Outside texts as long as a hostile service likes: an epicentre name, and
    // for the tsunami forty regions named the prefecture's way.
    QJsonObject body = QJsonDocument::fromJson(test_data(QStringLiteral("quake-push/") + file)).object();
    if (window == QLatin1String("early_warning")) {
        QJsonObject earthquake = body.value(QLatin1String("earthquake")).toObject();
        QJsonObject hypocenter = earthquake.value(QLatin1String("hypocenter")).toObject();
        // A hypocentre name of 100,000 characters for the early-warning row.
        hypocenter.insert(QLatin1String("name"), QStringLiteral("茨").repeated(100'000));
        earthquake.insert(QLatin1String("hypocenter"), hypocenter);
        body.insert(QLatin1String("earthquake"), earthquake);
    } else {
        QJsonArray areas = body.value(QLatin1String("areas")).toArray();
        // Appends 40 copies of the first area, each named for an area of the prefecture and
        // carrying a 5,000-character height description.
        for (int i = 0; i < 40; ++i) {
            QJsonObject area = areas.at(0).toObject();
            area.insert(QLatin1String("name"), QStringLiteral("千葉県内房"));
            area.insert(QLatin1String("maxHeight"),
                        QJsonObject{{QStringLiteral("description"), QStringLiteral("Ｗ").repeated(5'000)}});
            areas.append(area);
        }
        body.insert(QLatin1String("areas"), areas);
    }
    const std::optional<QuakeMessage> message = read_message(body);
    QVERIFY(message);
    // Delivered two seconds after issue, as in messages.
    clock_->set(message->issue_time.addSecs(2));
    monitor_->take_message(*message);
    QTRY_COMPARE(visible_alerts().size(), 1);
    QWidget *w = visible_alerts().first();
    QCOMPARE(w->objectName(), window);
    // frameGeometry includes the window frame, so the whole window, decorations too, must lie on
    // the window's own screen.
    const QRect screen = w->screen()->geometry();
    QVERIFY2(screen.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1 x %2 at %3,%4 on %5 x %6")
                                                                 .arg(w->width())
                                                                 .arg(w->height())
                                                                 .arg(w->frameGeometry().x())
                                                                 .arg(w->frameGeometry().y())
                                                                 .arg(screen.width())
                                                                 .arg(screen.height())));
    // Every visible descendant must lie inside the window; hidden ones are skipped.
    for (QWidget *part : w->findChildren<QWidget *>()) {
        if (!part->isVisible())
            continue;
        // mapTo gives the part's top-left corner in the window's coordinates, so nested parts are
        // checked against the window and not their own parent.
        const QRect inside(part->mapTo(w, QPoint(0, 0)), part->size());
        QVERIFY2(w->rect().contains(inside), qPrintable(part->objectName()));
    }
    // The tsunami window must sum up the areas it does not list in this label, which is expected
    // to read "ほか 39 区域".
    if (window == QLatin1String("tsunami"))
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("tsunami_more_label"))->text(),
                 QStringLiteral("ほか 39 区域"));
}

LUMAROO_TEST_MAIN(TestQuakeWindows)
#include "test_quake_windows.moc"

#include "app/dashboard_app.h"
#include "app/quake_monitor.h"
#include "app/report_window.h"
#include "platform/sound_platform.h"
#include "quake/chimes.h"
#include "settings/settings_dialog.h"
#include "support/offline_backends.h"
#include "support/private_sound_server.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

// The chimes as they come out of a sound server: a PulseAudio null sink this
// test starts, recorded from its monitor while alerts open and close.

Q_DECLARE_METATYPE(AlertKind)

namespace {

constexpr qsizetype k_rate = SinkRecorder::k_rate;
constexpr qsizetype ms(int milliseconds)
{
    return qsizetype(milliseconds) * k_rate / 1000;
}
// Sound still in the output's buffers when a chime is stopped; beyond this after
// the stop, the sink must be silent.
constexpr int k_tail_ms = 500;
// A stopped chime is checked for this long: longer than any gap inside a chime.
constexpr int k_silence_ms = 3'000;

const std::array k_kinds = {AlertKind::Popup, AlertKind::Full, AlertKind::EarlyWarning, AlertKind::Tsunami};

}  // namespace

class TestAlarmSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void each_kind_its_own_chime_data();
    void each_kind_its_own_chime();
    void full_screen_alert_sounds_until_dismissed();
    void popup_chime_is_short();
    void test_alert_from_the_settings_dialog();

private:
    // The first loud sample at or after `from`, waiting for it.
    qsizetype wait_for_sound(qsizetype from);
    void wait_for_samples(qsizetype count);
    // The chime of `kind` is what sounds in [first, first + length): energy at
    // each of its frequencies, far more than at any other kind's.
    void check_chime(AlertKind kind, qsizetype first, qsizetype length);
    // Nothing loud from `stopped_at` + k_tail_ms on, for k_silence_ms.
    void check_silent_after(qsizetype stopped_at);
    void start_app();

    std::unique_ptr<PrivateSoundServer> server_;
    std::unique_ptr<SinkRecorder> recorder_;
    std::unique_ptr<DashboardApp> app_;
};

void TestAlarmSound::initTestCase()
{
    server_ = std::make_unique<PrivateSoundServer>();
    if (server_->missing())
        QSKIP("pulseaudio is not installed");
    QVERIFY2(server_->ok(), qPrintable(server_->error()));
}

void TestAlarmSound::init()
{
    recorder_ = std::make_unique<SinkRecorder>(*server_);
    QVERIFY2(recorder_->ok(), qPrintable(recorder_->error()));
}

void TestAlarmSound::cleanup()
{
    app_.reset();
    recorder_.reset();
}

void TestAlarmSound::cleanupTestCase()
{
    server_.reset();
}

void TestAlarmSound::start_app()
{
    Backends backends = offline_backends();
    backends.alarm_sound = make_platform_alarm_sound();
    app_ = std::make_unique<DashboardApp>(backends);
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
}

qsizetype TestAlarmSound::wait_for_sound(qsizetype from)
{
    qsizetype at = -1;
    [&] { QTRY_VERIFY_WITH_TIMEOUT((at = sound::first_loud(recorder_->samples(), from)) >= 0, 15'000); }();
    return at;
}

void TestAlarmSound::wait_for_samples(qsizetype count)
{
    QTRY_VERIFY_WITH_TIMEOUT(recorder_->count() >= count, 20'000);
}

void TestAlarmSound::check_chime(AlertKind kind, qsizetype first, qsizetype length)
{
    const std::vector<std::int16_t> &s = recorder_->samples();
    double weakest_own = 1.0;
    for (double hz : chime_frequencies(kind))
        weakest_own = std::min(weakest_own, sound::tone_power(s, first, length, hz));
    double strongest_other = 0.0;
    for (AlertKind other : k_kinds)
        if (other != kind)
            for (double hz : chime_frequencies(other))
                strongest_other = std::max(strongest_other, sound::tone_power(s, first, length, hz));
    QVERIFY2(weakest_own > 20 * strongest_other,
             qPrintable(QStringLiteral("own %1, other %2").arg(weakest_own).arg(strongest_other)));
    // Loud enough to notice: on average no more than 20 dB below full scale.
    QVERIFY2(sound::power(s, first, length) > 0.01,
             qPrintable(QStringLiteral("power %1").arg(sound::power(s, first, length))));
}

void TestAlarmSound::check_silent_after(qsizetype stopped_at)
{
    const qsizetype quiet_from = stopped_at + ms(k_tail_ms);
    wait_for_samples(quiet_from + ms(k_silence_ms));
    const qsizetype loud = sound::first_loud(recorder_->samples(), quiet_from);
    QVERIFY2(
        loud < 0,
        qPrintable(QStringLiteral("sound %1 ms after the stop").arg((loud - stopped_at) * 1000 / k_rate)));
}

void TestAlarmSound::each_kind_its_own_chime_data()
{
    QTest::addColumn<AlertKind>("kind");
    QTest::newRow("pop-up") << AlertKind::Popup;
    QTest::newRow("full screen") << AlertKind::Full;
    QTest::newRow("early warning") << AlertKind::EarlyWarning;
    QTest::newRow("tsunami") << AlertKind::Tsunami;
}

void TestAlarmSound::each_kind_its_own_chime()
{
    QFETCH(AlertKind, kind);
    const ChimePlan plan = chime_plan(kind);
    const std::shared_ptr<AlarmSound> sound = make_platform_alarm_sound();
    const qsizetype before = recorder_->count();
    sound->play(kind);
    const qsizetype start = wait_for_sound(before);
    const qsizetype pass = ms(plan.length_ms);
    if (plan.loops > 1) {
        // Still sounding in its third pass: it repeats.
        const qsizetype third = start + 2 * pass;
        QTRY_VERIFY_WITH_TIMEOUT(sound::first_loud(recorder_->samples(), third) >= 0, 15'000);
        check_chime(kind, start, 2 * pass);
        const qsizetype stopped_at = recorder_->count();
        sound->stop();
        check_silent_after(stopped_at);
    } else {
        wait_for_samples(start + pass);
        check_chime(kind, start, pass);
        // Once, and over by itself.
        check_silent_after(start + pass);
    }
}

void TestAlarmSound::full_screen_alert_sounds_until_dismissed()
{
    start_app();
    const qsizetype before = recorder_->count();
    app_->show_emergency_full(QStringLiteral("千葉県北西部"), QStringLiteral("55"));
    QPointer<AlertWindow> alert = app_->quake_monitor().alert_window();
    QVERIFY(alert);
    const qsizetype start = wait_for_sound(before);
    const qsizetype pass = ms(chime_plan(AlertKind::Full).length_ms);
    // Sounding again in its third pass while the alert is up.
    QTRY_VERIFY_WITH_TIMEOUT(sound::first_loud(recorder_->samples(), start + 2 * pass) >= 0, 15'000);
    check_chime(AlertKind::Full, start, 2 * pass);
    QVERIFY(alert);

    const qsizetype dismissed_at = recorder_->count();
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("emergency_full_close_btn")),
                      Qt::LeftButton);
    QTRY_VERIFY(alert.isNull());
    check_silent_after(dismissed_at);
}

void TestAlarmSound::popup_chime_is_short()
{
    start_app();
    const qsizetype before = recorder_->count();
    app_->show_emergency_popup(QStringLiteral("福島県沖"), QStringLiteral("30"));
    QPointer<AlertWindow> alert = app_->quake_monitor().alert_window();
    const qsizetype start = wait_for_sound(before);
    const qsizetype pass = ms(chime_plan(AlertKind::Popup).length_ms);
    wait_for_samples(start + pass);
    check_chime(AlertKind::Popup, start, pass);
    // Over within its one pass while the pop-up stays.
    check_silent_after(start + pass);
    QVERIFY(alert && alert->isVisible());
}

void TestAlarmSound::test_alert_from_the_settings_dialog()
{
    start_app();
    QTest::mouseClick(app_->settings_btn, Qt::LeftButton);
    auto *dialog = app_->findChild<SettingsDialog *>();
    QVERIFY(dialog);
    const qsizetype before = recorder_->count();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("test_alert_btn")), Qt::LeftButton);
    QPointer<AlertWindow> alert = app_->quake_monitor().alert_window();
    QVERIFY(alert);
    QCOMPARE(alert->windowTitle(), QStringLiteral("【訓練】地震情報"));

    const qsizetype start = wait_for_sound(before);
    const qsizetype pass = ms(chime_plan(AlertKind::Full).length_ms);
    QTRY_VERIFY_WITH_TIMEOUT(sound::first_loud(recorder_->samples(), start + 2 * pass) >= 0, 15'000);
    check_chime(AlertKind::Full, start, 2 * pass);

    const qsizetype dismissed_at = recorder_->count();
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("emergency_full_close_btn")),
                      Qt::LeftButton);
    QTRY_VERIFY(alert.isNull());
    check_silent_after(dismissed_at);
}

LUMAROO_TEST_MAIN(TestAlarmSound)
#include "test_alarm_sound.moc"

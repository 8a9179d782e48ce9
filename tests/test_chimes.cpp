#include "quake/chimes.h"

#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The chimes as rendered, before any sound device: their files, lengths,
// loudness and how often they repeat.

Q_DECLARE_METATYPE(AlertKind)

namespace {

const std::array k_kinds = {AlertKind::Popup, AlertKind::Full, AlertKind::EarlyWarning, AlertKind::Tsunami};

quint32 u32_at(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16_at(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

}  // namespace

class TestChimes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chime_data();
    void chime();
    void kinds_sound_apart();
    void wav_file_format();
};

void TestChimes::chime_data()
{
    QTest::addColumn<AlertKind>("kind");
    QTest::addColumn<bool>("repeats");
    QTest::newRow("pop-up") << AlertKind::Popup << false;
    QTest::newRow("full screen") << AlertKind::Full << true;
    QTest::newRow("early warning") << AlertKind::EarlyWarning << true;
    QTest::newRow("tsunami") << AlertKind::Tsunami << true;
}

void TestChimes::chime()
{
    QFETCH(AlertKind, kind);
    QFETCH(bool, repeats);
    const ChimePlan plan = chime_plan(kind);
    QVERIFY(plan.file_name.endsWith(QLatin1String(".wav")));
    if (repeats) {
        // Until the window goes, and never past a minute.
        QVERIFY(plan.loops * plan.length_ms <= k_max_alarm_ms);
        QVERIFY(plan.loops * plan.length_ms > k_max_alarm_ms - plan.length_ms);
    } else {
        QCOMPARE(plan.loops, 1);
        QVERIFY(plan.length_ms <= 1'500);
    }

    const std::vector<std::int16_t> samples = render_chime(kind);
    QCOMPARE(qsizetype(samples.size()), qsizetype(plan.length_ms) * k_chime_sample_rate / 1000);
    // Loud: peaks close to full scale, and never clipped.
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    QVERIFY2(peak > 0.8 * 32767 && peak < 32767, qPrintable(QString::number(peak)));
    // Every tone ends inside the pass, and it starts and ends at rest: no click
    // at the seam when it repeats.
    for (const ChimeTone &tone : chime_score(kind))
        QVERIFY(tone.start_ms + tone.length_ms <= plan.length_ms);
    QVERIFY(std::abs(int(samples.front())) < 200);
    QVERIFY(std::abs(int(samples.back())) < 200);
}

void TestChimes::kinds_sound_apart()
{
    // No two kinds share a frequency: the ear, and the sound tests, tell them
    // apart. Pure tones, so there are no overtones to collide.
    std::vector<std::pair<double, AlertKind>> all;
    for (AlertKind kind : k_kinds)
        for (double hz : chime_frequencies(kind))
            all.emplace_back(hz, kind);
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < all.size(); ++i)
        if (all[i].second != all[i - 1].second)
            QVERIFY2(all[i].first - all[i - 1].first > 60.0, qPrintable(QString::number(all[i].first)));
    // In the range a small loudspeaker plays well and the ear hears best.
    QVERIFY(all.front().first >= 400.0);
    QVERIFY(all.back().first <= 2'000.0);
}

void TestChimes::wav_file_format()
{
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768};
    const QByteArray wav = wav_file(samples, 48'000);
    QCOMPARE(wav.size(), 44 + 10);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(u32_at(wav, 4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u32_at(wav, 16), 16u);
    QCOMPARE(u16_at(wav, 20), quint16(1));  // PCM
    QCOMPARE(u16_at(wav, 22), quint16(1));  // mono
    QCOMPARE(u32_at(wav, 24), 48'000u);
    QCOMPARE(u32_at(wav, 28), 96'000u);
    QCOMPARE(u16_at(wav, 32), quint16(2));
    QCOMPARE(u16_at(wav, 34), quint16(16));
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32_at(wav, 40), 10u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        QCOMPARE(qint16(u16_at(wav, 44 + qsizetype(i) * 2)), samples[i]);
}

QTEST_GUILESS_MAIN(TestChimes)
#include "test_chimes.moc"

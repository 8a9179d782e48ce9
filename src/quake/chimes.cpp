#include "quake/chimes.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Bell tones: struck, then fading. Each kind keeps to frequencies of its own.
// A short descending two-note "ding-dong" for the pop-up.
constexpr std::array k_popup = {
    ChimeTone{1318.5, 0, 650, true},    // E6
    ChimeTone{1108.7, 220, 700, true},  // C#6
};
// A rising G-B-D arpeggio struck twice a pass for the full-screen alert.
constexpr std::array k_full = {
    ChimeTone{784.0, 0, 450, true},     // G5
    ChimeTone{987.8, 150, 450, true},   // B5
    ChimeTone{1174.7, 300, 450, true},  // D6
    ChimeTone{784.0, 750, 450, true},  ChimeTone{987.8, 900, 450, true}, ChimeTone{1174.7, 1050, 400, true},
};
// Fast alternating high beeps for an early warning: the most urgent of the four.
constexpr std::array k_early_warning = {
    ChimeTone{1396.9, 0, 100, false},   ChimeTone{1760.0, 120, 100, false},
    ChimeTone{1396.9, 240, 100, false}, ChimeTone{1760.0, 360, 100, false},
    ChimeTone{1396.9, 480, 100, false}, ChimeTone{1760.0, 600, 100, false},
    ChimeTone{1396.9, 720, 100, false}, ChimeTone{1760.0, 840, 100, false},
};
// Two low long tones, falling, for a tsunami forecast.
constexpr std::array k_tsunami = {
    ChimeTone{622.3, 0, 600, false},    // D#5
    ChimeTone{466.2, 650, 600, false},  // A#4
};

constexpr double k_peak = 0.85;        // of full scale: loud, and no clipping
constexpr double k_attack_ms = 5.0;    // a softer start would blur the beeps
constexpr double k_release_ms = 15.0;  // every tone ends at zero: no click

double envelope(const ChimeTone &tone, double t_ms)
{
    if (t_ms < 0 || t_ms >= tone.length_ms)
        return 0.0;
    const double attack = std::min(1.0, t_ms / k_attack_ms);
    const double release = std::min(1.0, (tone.length_ms - t_ms) / k_release_ms);
    // A bell loses about 26 dB over its length.
    const double decay = tone.bell ? std::exp(-3.0 * t_ms / tone.length_ms) : 1.0;
    return attack * release * decay;
}

}  // namespace

std::span<const ChimeTone> chime_score(AlertKind kind)
{
    switch (kind) {
    case AlertKind::Popup:
        return k_popup;
    case AlertKind::Full:
        return k_full;
    case AlertKind::EarlyWarning:
        return k_early_warning;
    case AlertKind::Tsunami:
        return k_tsunami;
    }
    return {};
}

ChimePlan chime_plan(AlertKind kind)
{
    // Every kind but the pop-up calls for action and repeats until its window
    // goes, for at most k_max_alarm_ms.
    switch (kind) {
    case AlertKind::Popup:
        return {QStringLiteral("popup.wav"), 1'000, 1};
    case AlertKind::Full:
        return {QStringLiteral("full.wav"), 1'500, k_max_alarm_ms / 1'500};
    case AlertKind::EarlyWarning:
        return {QStringLiteral("early_warning.wav"), 1'000, k_max_alarm_ms / 1'000};
    case AlertKind::Tsunami:
        return {QStringLiteral("tsunami.wav"), 1'500, k_max_alarm_ms / 1'500};
    }
    return {};
}

std::vector<double> chime_frequencies(AlertKind kind)
{
    std::vector<double> hz;
    for (const ChimeTone &tone : chime_score(kind))
        if (std::find(hz.begin(), hz.end(), tone.hz) == hz.end())
            hz.push_back(tone.hz);
    std::sort(hz.begin(), hz.end());
    return hz;
}

std::vector<std::int16_t> render_chime(AlertKind kind)
{
    const std::size_t count = std::size_t(chime_plan(kind).length_ms) * k_chime_sample_rate / 1000;
    std::vector<double> mix(count, 0.0);
    for (const ChimeTone &tone : chime_score(kind)) {
        const double step = 2.0 * std::numbers::pi * tone.hz / k_chime_sample_rate;
        const std::size_t first = std::size_t(tone.start_ms) * k_chime_sample_rate / 1000;
        for (std::size_t i = first; i < count; ++i) {
            const double t_ms = double(i - first) * 1000.0 / k_chime_sample_rate;
            if (t_ms >= tone.length_ms)
                break;
            mix[i] += envelope(tone, t_ms) * std::sin(step * double(i - first));
        }
    }
    double loudest = 0.0;
    for (double v : mix)
        loudest = std::max(loudest, std::abs(v));
    const double gain = loudest > 0 ? k_peak * 32767.0 / loudest : 0.0;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = std::int16_t(std::lround(mix[i] * gain));
    return samples;
}

QByteArray wav_file(const std::vector<std::int16_t> &samples, int sample_rate)
{
    const auto data_bytes = quint32(samples.size() * 2);
    QByteArray out;
    out.reserve(44 + qsizetype(data_bytes));
    const auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    u32(36 + data_bytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    u32(16);  // size of the PCM format block
    u16(1);   // PCM
    u16(1);   // channels
    u32(quint32(sample_rate));
    u32(quint32(sample_rate) * 2);  // bytes a second
    u16(2);                         // bytes a frame
    u16(16);                        // bits a sample
    out.append("data", 4);
    u32(data_bytes);
    for (std::int16_t s : samples)
        u16(quint16(s));
    return out;
}

#pragma once

#include "quake/alert_kind.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// The alarm chimes, synthesised from the scores below: pure sine tones, so that
// each kind's chime has energy at its own frequencies only and the four can be
// told apart by ear and by measurement. tools/make_chimes renders them into WAV
// files at build time; the program plays those.

inline constexpr int k_chime_sample_rate = 48'000;  // Hz, mono, 16-bit PCM
// A repeating chime stops by itself after this long, whatever happens to its window.
inline constexpr int k_max_alarm_ms = 60'000;

struct ChimeTone {
    double hz;
    int start_ms;   // from the start of one pass of the chime
    int length_ms;  // until the tone has died away
    bool bell;      // struck and fading (a bell), or held at one level (a beep)
};

struct ChimePlan {
    QString file_name;  // "full.wav": the rendered chime's name among the resources
    int length_ms;      // one pass, silence at its end included
    int loops;          // passes played in a row; one for a chime that does not repeat
};

std::span<const ChimeTone> chime_score(AlertKind kind);
ChimePlan chime_plan(AlertKind kind);
// Every frequency the kind's chime sounds, in Hz, lowest first.
std::vector<double> chime_frequencies(AlertKind kind);

// One pass of the chime, as samples at k_chime_sample_rate, peaking a little
// below full scale.
std::vector<std::int16_t> render_chime(AlertKind kind);

// A RIFF/WAVE file of 16-bit mono PCM.
QByteArray wav_file(const std::vector<std::int16_t> &samples, int sample_rate);

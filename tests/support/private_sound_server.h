#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

// A PulseAudio server of the test's own: a null sink as its only output, a
// socket in a temporary directory, no cookie, nothing of the developer's sound
// server touched. PULSE_SERVER is pointed at it, so that whatever this process
// plays from then on goes to the null sink. Ended with the object.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // False with missing() true when pulseaudio is not installed.
    bool ok() const { return error_.isEmpty(); }
    bool missing() const { return missing_; }
    QString error() const { return error_; }
    QString server() const { return QStringLiteral("unix:") + socket_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString socket_;
    QString error_;
    bool missing_ = false;
};

// Records what the null sink plays (its monitor) with parec, as 16-bit mono at
// k_rate, from the moment it starts. The samples arrive while the event loop
// runs.
class SinkRecorder {
public:
    static constexpr int k_rate = 48'000;

    // `latency_ms`: how far behind the sink the samples may arrive.
    explicit SinkRecorder(const PrivateSoundServer &server, int latency_ms = 20);
    ~SinkRecorder();

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // Everything recorded so far; reading also takes in what parec has sent.
    const std::vector<std::int16_t> &samples();
    qsizetype count() { return qsizetype(samples().size()); }

private:
    QProcess parec_;
    QByteArray pending_;
    std::vector<std::int16_t> samples_;
    QString error_;
};

// Signal analysis on recorded samples.
namespace sound {

// Power of `hz` in samples [first, first + length), by the Goertzel algorithm,
// normalised so that a full-scale sine at that frequency gives about 0.25.
double tone_power(const std::vector<std::int16_t> &samples, qsizetype first, qsizetype length, double hz);

// Mean square of the samples, full scale 1.
double power(const std::vector<std::int16_t> &samples, qsizetype first, qsizetype length);

// Index of the first (last) sample louder than `threshold` (of full scale) at
// or after `from`; -1 when none.
qsizetype first_loud(const std::vector<std::int16_t> &samples, qsizetype from, double threshold = 0.05);
qsizetype last_loud(const std::vector<std::int16_t> &samples, double threshold = 0.05);

}  // namespace sound

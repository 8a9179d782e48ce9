/*
 * Runs a private pulseaudio server with a null sink and a socket in a temporary directory, records
 * that sink through parec, and measures what was recorded. PrivateSoundServer must succeed first.
 * It then sets PULSE_SERVER for this process, and SinkRecorder passes the same address to parec in
 * parec's own environment. samples() turns parec's raw bytes into int16 values as they are read.
 * The functions in sound take index ranges into that vector and clamp them to its size.
 */
#include "support/private_sound_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <numbers>

PrivateSoundServer::PrivateSoundServer()
{
    // missing_ is set only here, so missing() tells an absent program apart from a server that
    // failed to start.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        missing_ = true;
        error_ = QStringLiteral("pulseaudio is not installed");
        return;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    socket_ = dir_.filePath(QStringLiteral("native"));
    const QString script_path = dir_.filePath(QStringLiteral("server.pa"));
    QFile script(script_path);
    if (!script.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write ") + script_path;
        return;
    }
    // The sink is mono at 48000 Hz under the name lumaroo_test, matching parec's device
    // lumaroo_test.monitor and SinkRecorder::k_rate. auth-anonymous=1 lets clients connect without
    // a cookie.
    script.write(QStringLiteral("load-module module-null-sink sink_name=lumaroo_test rate=48000 channels=1\n"
                                "load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                "set-default-sink lumaroo_test\n")
                     .arg(socket_)
                     .toUtf8());
    script.close();

    // Its home, runtime and state folders all in the temporary directory.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every home, runtime and state path points into the temporary directory. Removing
    // PULSE_SERVER, DBUS_SESSION_BUS_ADDRESS and DISPLAY gives the daemon no address of the
    // session's sound server, bus or display.
    for (const char *name :
         {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        env.insert(QLatin1String(name), dir_.path());
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    daemon_.setProcessEnvironment(env);
    daemon_.setProgram(program);
    // -n skips the default startup script, so only the script given with -F is loaded.
    // --exit-idle-time=-1 keeps the server running while no client is connected.
    daemon_.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                          QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                          QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                          QStringLiteral("--log-level=error"), QStringLiteral("-F"), script_path});
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("pulseaudio did not start");
        return;
    }
    // Ready once its socket exists.
    const QDeadlineTimer deadline(15000);
    // waitForFinished(50) works as a 50 ms sleep that returns early if the daemon exits. The loop
    // ends when the socket appears, 15 s pass or the daemon dies.
    while (!QFileInfo::exists(socket_) && !deadline.hasExpired() && daemon_.state() == QProcess::Running)
        daemon_.waitForFinished(50);
    if (!QFileInfo::exists(socket_)) {
        error_ = QStringLiteral("pulseaudio made no socket");
        return;
    }
    // This is set only after the socket exists, so whatever this process starts playing from now
    // on connects to the private server.
    qputenv("PULSE_SERVER", server().toUtf8());
    // The client library reads no cookie or settings of the developer's.
    qputenv("PULSE_COOKIE", dir_.filePath(QStringLiteral("cookie")).toUtf8());
    qputenv("PULSE_CLIENTCONFIG", dir_.filePath(QStringLiteral("client.conf")).toUtf8());
}

PrivateSoundServer::~PrivateSoundServer()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

// parec gets the server address in its own environment, so it reaches the private server whatever
// this process's PULSE_SERVER says.
SinkRecorder::SinkRecorder(const PrivateSoundServer &server, int latency_ms)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (program.isEmpty()) {
        error_ = QStringLiteral("parec is not installed (pulseaudio-utils)");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server.server());
    parec_.setProcessEnvironment(env);
    parec_.setProgram(program);
    // Low latency: the samples arrive within a few tens of milliseconds of being played.
    parec_.setArguments({QStringLiteral("--device=lumaroo_test.monitor"), QStringLiteral("--raw"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(k_rate),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=%1").arg(latency_ms)});
    parec_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    parec_.start();
    if (!parec_.waitForStarted(5000))
        error_ = QStringLiteral("parec did not start");
}

SinkRecorder::~SinkRecorder()
{
    // parec is killed with no grace period, so bytes that samples() has not yet read are dropped.
    if (parec_.state() != QProcess::NotRunning) {
        parec_.kill();
        parec_.waitForFinished(5000);
    }
}

const std::vector<std::int16_t> &SinkRecorder::samples()
{
    // An odd trailing byte stays in pending_ until its partner arrives. For example, 5 bytes give
    // whole = 4, which makes two samples and carries one byte over.
    pending_ += parec_.readAllStandardOutput();
    const qsizetype whole = pending_.size() / 2 * 2;
    // The data is little-endian, low byte first. Going through quint8 stops a negative char from
    // sign-extending. For example, the bytes 0x00 0x80 give 0x8000, which becomes -32768.
    for (qsizetype i = 0; i < whole; i += 2)
        samples_.push_back(
            std::int16_t(quint16(quint8(pending_[i])) | quint16(quint8(pending_[i + 1])) << 8));
    pending_.remove(0, whole);
    return samples_;
}

namespace sound {

double tone_power(const std::vector<std::int16_t> &samples, qsizetype first, qsizetype length, double hz)
{
    // first is clamped to [0, size] and length to what remains after it. For example, with size
    // 100, first 90 and length 50, length becomes 10.
    first = std::clamp<qsizetype>(first, 0, qsizetype(samples.size()));
    length = std::clamp<qsizetype>(length, 0, qsizetype(samples.size()) - first);
    if (length == 0)
        return 0.0;
    // This is the Goertzel recurrence at w = 2π·hz/48000, run over samples scaled so that full
    // scale is 1.
    const double w = 2.0 * std::numbers::pi * hz / SinkRecorder::k_rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (qsizetype i = first; i < first + length; ++i) {
        const double s0 = samples[std::size_t(i)] / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double magnitude2 = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A full-scale sine at hz has a magnitude of about length/2, so dividing the squared magnitude
    // by length² gives about 0.25.
    return magnitude2 / (double(length) * double(length));
}

double power(const std::vector<std::int16_t> &samples, qsizetype first, qsizetype length)
{
    first = std::clamp<qsizetype>(first, 0, qsizetype(samples.size()));
    length = std::clamp<qsizetype>(length, 0, qsizetype(samples.size()) - first);
    if (length == 0)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = first; i < first + length; ++i) {
        const double v = samples[std::size_t(i)] / 32768.0;
        sum += v * v;
    }
    // The result is the mean square. A full-scale sine gives 0.5 and a constant full-scale value
    // gives 1.
    return sum / double(length);
}

qsizetype first_loud(const std::vector<std::int16_t> &samples, qsizetype from, double threshold)
{
    // With the default threshold of 0.05, the limit is int(1638.4) = 1638, and a sample must
    // exceed it strictly. A negative from starts the scan at 0.
    const int limit = int(threshold * 32768);
    for (qsizetype i = std::max<qsizetype>(from, 0); i < qsizetype(samples.size()); ++i)
        if (std::abs(int(samples[std::size_t(i)])) > limit)
            return i;
    return -1;
}

qsizetype last_loud(const std::vector<std::int16_t> &samples, double threshold)
{
    const int limit = int(threshold * 32768);
    // The scan runs backwards from the last sample. An empty vector returns -1 at once.
    for (qsizetype i = qsizetype(samples.size()) - 1; i >= 0; --i)
        if (std::abs(int(samples[std::size_t(i)])) > limit)
            return i;
    return -1;
}

}  // namespace sound

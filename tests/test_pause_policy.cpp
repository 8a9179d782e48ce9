#include "media/pause_policy.h"

#include "support/test_main.h"

#include <QtTest>

#include <atomic>
#include <stdexcept>

// The pause-and-resume rule of every back-end, against a player that records
// what the rule asks of it (the real calls are checked against a test MPRIS
// player and the stand-in Windows Runtime in their own tests).

namespace {

// One player, "a", as the test sets it, or none. A player that accepts a
// request changes its status at once.
class RecordedPlayer final : public PlayerCalls<QString> {
public:
    // Set by the test between requests; the policy's thread reads it.
    QString name = QStringLiteral("a");  // empty: no player
    QString status = QStringLiteral("Playing");
    bool refuses_pause = false;
    bool fails = false;  // every call throws, as a system that does not answer

    QStringList calls;  // what the policy asked, in order

    std::optional<QString> playing_player() override
    {
        note(QStringLiteral("playing?"));
        if (name.isEmpty() || status != QLatin1String("Playing"))
            return std::nullopt;
        return name;
    }
    bool pause(const QString &player) override
    {
        note(QStringLiteral("pause ") + player);
        if (refuses_pause || player != name)
            return false;
        status = QStringLiteral("Paused");
        return true;
    }
    bool is_paused(const QString &player) override
    {
        note(QStringLiteral("paused? ") + player);
        return player == name && status == QLatin1String("Paused");
    }
    void play(const QString &player) override
    {
        note(QStringLiteral("play ") + player);
        if (player == name)
            status = QStringLiteral("Playing");
    }

private:
    void note(const QString &call)
    {
        calls.append(call);
        if (fails)
            throw std::runtime_error("no answer");
    }
};

}  // namespace

class TestPausePolicy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pause_and_resume_data();
    void pause_and_resume();
};

void TestPausePolicy::pause_and_resume_data()
{
    // The player before the first step: "Playing", "Paused", "Stopped", or
    // "none" for no player at all.
    QTest::addColumn<QString>("player");
    // Requests ("pause", "resume") and what happens in between: the user
    // stops or plays the player, the player quits or refuses to pause,
    // the system stops answering or answers again.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("after");  // the player's status at the end

    const QStringList pause_resume{"pause", "resume"};
    QTest::newRow("playing: paused, then played again")
        << "Playing" << pause_resume << QStringList{"playing?", "pause a", "paused? a", "play a"}
        << "Playing";
    QTest::newRow("paused already: left paused")
        << "Paused" << pause_resume << QStringList{"playing?"} << "Paused";
    QTest::newRow("stopped: left stopped")
        << "Stopped" << pause_resume << QStringList{"playing?"} << "Stopped";
    QTest::newRow("no player: nothing asked of one")
        << "none" << pause_resume << QStringList{"playing?"} << "none";
    QTest::newRow("refuses to pause: nothing to resume")
        << "Playing" << QStringList{"player refuses", "pause", "resume"} << QStringList{"playing?", "pause a"}
        << "Playing";
    QTest::newRow("system does not answer: nothing paused")
        << "Playing" << QStringList{"system fails", "pause", "system answers", "resume"}
        << QStringList{"playing?"} << "Playing";
    QTest::newRow("system does not answer the resume: the player is let go")
        << "Playing" << QStringList{"pause", "system fails", "resume", "system answers", "pause", "resume"}
        << QStringList{"playing?", "pause a", "paused? a", "playing?"} << "Paused";
    QTest::newRow("stopped by the user meanwhile: left stopped")
        << "Playing" << QStringList{"pause", "user stops", "resume"}
        << QStringList{"playing?", "pause a", "paused? a"} << "Stopped";
    QTest::newRow("played by the user meanwhile: not asked to play")
        << "Playing" << QStringList{"pause", "user plays", "resume"}
        << QStringList{"playing?", "pause a", "paused? a"} << "Playing";
    QTest::newRow("gone meanwhile: nothing played")
        << "Playing" << QStringList{"pause", "player quits", "resume"}
        << QStringList{"playing?", "pause a", "paused? a"} << "none";
    QTest::newRow("paused twice: the first pause is the one resumed")
        << "Playing" << QStringList{"pause", "pause", "resume"}
        << QStringList{"playing?", "pause a", "paused? a", "play a"} << "Playing";
    QTest::newRow("resumed twice: played once")
        << "Playing" << QStringList{"pause", "resume", "resume"}
        << QStringList{"playing?", "pause a", "paused? a", "play a"} << "Playing";
    QTest::newRow("resumed without a pause: nothing asked")
        << "Playing" << QStringList{"resume"} << QStringList{} << "Playing";
    QTest::newRow("a second alert after the first: paused and played again")
        << "Playing" << QStringList{"pause", "resume", "pause", "resume"}
        << QStringList{"playing?", "pause a", "paused? a", "play a",
                       "playing?", "pause a", "paused? a", "play a"}
        << "Playing";
}

void TestPausePolicy::pause_and_resume()
{
    QFETCH(QString, player);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, calls);
    QFETCH(QString, after);

    auto recorded = std::make_shared<RecordedPlayer>();
    if (player == QLatin1String("none"))
        recorded->name.clear();
    else
        recorded->status = player;
    auto settled = std::make_shared<std::atomic<int>>(0);
    PausePolicy<QString> policy(recorded, [settled] { ++*settled; });

    int requests = 0;
    for (const QString &step : steps) {
        if (step == QLatin1String("pause") || step == QLatin1String("resume")) {
            if (step == QLatin1String("pause"))
                policy.pause();
            else
                policy.resume();
            ++requests;
            // The player is touched again only once the request is dealt with.
            QTRY_COMPARE(settled->load(), requests);
        } else if (step == QLatin1String("user stops")) {
            recorded->status = QStringLiteral("Stopped");
        } else if (step == QLatin1String("user plays")) {
            recorded->status = QStringLiteral("Playing");
        } else if (step == QLatin1String("player quits")) {
            recorded->name.clear();
        } else if (step == QLatin1String("player refuses")) {
            recorded->refuses_pause = true;
        } else if (step == QLatin1String("system fails")) {
            recorded->fails = true;
        } else if (step == QLatin1String("system answers")) {
            recorded->fails = false;
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    QCOMPARE(recorded->calls, calls);
    QCOMPARE(recorded->name.isEmpty() ? QStringLiteral("none") : recorded->status, after);
}

LUMAROO_TEST_MAIN(TestPausePolicy)
#include "test_pause_policy.moc"

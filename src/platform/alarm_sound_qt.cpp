#include "platform/sound_platform.h"

#include "quake/chimes.h"

#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

class QtAlarmSound final : public AlarmSound {
public:
    QtAlarmSound()
    {
        limit_.setSingleShot(true);
        QObject::connect(&limit_, &QTimer::timeout, &limit_, [this] { stop(); });
    }

    void play(AlertKind kind) override
    {
        stop();
        const ChimePlan plan = chime_plan(kind);
        // A new effect for every alert: it opens the default output as it is now,
        // so a device plugged in or switched since the last alert is the one used.
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl(QStringLiteral("qrc:/chimes/") + plan.file_name));
        effect_->setLoopCount(plan.loops);
        // Plays once loaded; with no output device it stays silent and blocks nothing.
        effect_->play();
        // The loop count already ends it then; the timer holds even if a device
        // plays slow.
        if (plan.loops > 1)
            limit_.start(k_max_alarm_ms);
    }

    void stop() override
    {
        limit_.stop();
        if (effect_) {
            effect_->stop();
            effect_.reset();
        }
    }

private:
    std::unique_ptr<QSoundEffect> effect_;
    QTimer limit_;
};

}  // namespace

std::shared_ptr<AlarmSound> make_platform_alarm_sound()
{
    return std::make_shared<QtAlarmSound>();
}

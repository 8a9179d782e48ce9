/*
 * An AlarmSound whose play and stop both do nothing, so no chime ever sounds.
 */
#include "quake/alarm_sound.h"

namespace {

class NullAlarmSound final : public AlarmSound {
public:
    void play(AlertKind) override {}
    void stop() override {}
};

}  // namespace

std::shared_ptr<AlarmSound> make_null_alarm_sound()
{
    return std::make_shared<NullAlarmSound>();
}

/*
 * Two ScreenPower implementations are reached only through the factory functions. One ignores
 * every call; the other forwards each call to its parts in the order the vector gives them.
 */
#include "common/screen_power.h"

#include <algorithm>

namespace {

class NullScreenPower final : public ScreenPower {
public:
    void wake() override {}
    void keep_awake(bool) override {}
};

class ScreenPowerGroup final : public ScreenPower {
public:
    explicit ScreenPowerGroup(std::vector<std::shared_ptr<ScreenPower>> parts) : parts_(std::move(parts))
    {
        // Null parts are removed once here, so wake and keep_awake can call every remaining part
        // without checking for null.
        std::erase(parts_, nullptr);
    }

    void wake() override
    {
        for (const auto &part : parts_)
            part->wake();
    }

    void keep_awake(bool on) override
    {
        for (const auto &part : parts_)
            part->keep_awake(on);
    }

private:
    std::vector<std::shared_ptr<ScreenPower>> parts_;
};

}  // namespace

std::shared_ptr<ScreenPower> make_null_screen_power()
{
    return std::make_shared<NullScreenPower>();
}

std::shared_ptr<ScreenPower> make_screen_power_group(std::vector<std::shared_ptr<ScreenPower>> parts)
{
    return std::make_shared<ScreenPowerGroup>(std::move(parts));
}

#include "platform/freedesktop/screen_power_freedesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

#include <optional>

namespace {

const QString k_service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString k_path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString k_interface = QStringLiteral("org.freedesktop.ScreenSaver");
// A service that has not answered by then never will. Short, since the object
// waits this long for an outstanding Inhibit when it goes.
constexpr int k_reply_timeout_ms = 1'000;

QDBusMessage method(const QString &member, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(k_service, k_path, k_interface, member);
    m.setArguments(args);
    // A desktop without the service must not have one started for us.
    m.setAutoStartService(false);
    return m;
}

// The screen saver's inhibition is held by a cookie that Inhibit returns and
// UnInhibit hands back. Everything runs on the UI thread, replies included, and
// nothing waits for them.
class FreedesktopScreenPower final : public ScreenPower {
public:
    explicit FreedesktopScreenPower(const QDBusConnection &bus) : bus_(bus) {}

    ~FreedesktopScreenPower() override
    {
        wanted_ = false;
        // An Inhibit still unanswered: its cookie is needed to hand it back.
        if (asking_ && pending_) {
            qDeleteAll(context_.children());
            pending_->waitForFinished();
            const QDBusPendingReply<uint> reply = *pending_;
            if (!reply.isError())
                cookie_ = reply.value();
        }
        if (cookie_)
            release();
    }

    void wake() override { bus_.send(method(QStringLiteral("SimulateUserActivity"))); }

    void keep_awake(bool on) override
    {
        wanted_ = on;
        if (on && !cookie_ && !asking_)
            ask();
        else if (!on && cookie_)
            release();
    }

private:
    void ask()
    {
        asking_ = true;
        pending_ = bus_.asyncCall(
            method(QStringLiteral("Inhibit"),
                   {QStringLiteral("Lumaroo"), QStringLiteral("Information display in full screen")}),
            k_reply_timeout_ms);
        auto *watcher = new QDBusPendingCallWatcher(*pending_, &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                         [this](QDBusPendingCallWatcher *w) {
                             w->deleteLater();
                             asking_ = false;
                             pending_.reset();
                             const QDBusPendingReply<uint> reply = *w;
                             if (reply.isError())
                                 return;
                             cookie_ = reply.value();
                             // Full screen left while the service was answering.
                             if (!wanted_)
                                 release();
                         });
    }

    void release()
    {
        bus_.send(method(QStringLiteral("UnInhibit"), {*cookie_}));
        cookie_.reset();
    }

    QDBusConnection bus_;
    QObject context_;                          // replies arriving after this object went are dropped with it
    std::optional<QDBusPendingCall> pending_;  // the Inhibit being answered
    std::optional<uint> cookie_;
    bool asking_ = false;
    bool wanted_ = false;
};

}  // namespace

std::shared_ptr<ScreenPower> make_freedesktop_screen_power(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return nullptr;
    return std::make_shared<FreedesktopScreenPower>(bus);
}

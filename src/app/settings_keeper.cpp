#include "app/settings_keeper.h"

#include "widgets/appearance.h"
#include "common/settings_record.h"
#include "platform/autostart.h"
#include "platform/settings_store.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

QScreen *screen_named(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    const QList<QScreen *> screens = QGuiApplication::screens();
    const auto it =
        std::find_if(screens.cbegin(), screens.cend(), [&name](QScreen *s) { return s->name() == name; });
    return it == screens.cend() ? nullptr : *it;
}

}  // namespace

SettingsKeeper::SettingsKeeper(Setup setup)
    : store_(std::move(setup.store)), autostart_(std::move(setup.autostart)),
      config_(std::move(setup.config)), window_(setup.window), is_fullscreen_(std::move(setup.is_fullscreen)),
      set_fullscreen_(std::move(setup.set_fullscreen))
{}

void SettingsKeeper::restore()
{
    restoring_ = true;
    if (store_)
        written_ = store_->load();
    const SavedSettings &s = written_;
    config_->set_eq_enabled(s.eq_enabled);
    config_->set_my_area(s.my_area);
    config_->set_min_intensity(s.min_intensity);
    start_at_login_ = s.start_at_login;
    screen_ = s.screen;
    Appearance::instance().set_mode(s.appearance);
    if (s.fullscreen) {
        if (QScreen *screen = screen_named(s.screen)) {
            // The normal geometry goes there too, so that leaving full screen
            // stays on that screen.
            window_->setScreen(screen);
            QRect frame(QPoint(), window_->size());
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
        set_fullscreen_(true);
    }
    if (start_at_login_ && autostart_)
        autostart_->set_enabled(true);
    restoring_ = false;

    connect(&Appearance::instance(), &Appearance::mode_changed, this, &SettingsKeeper::save);
    // The window's screen is known once it is shown.
    window_->installEventFilter(this);
}

SavedSettings SettingsKeeper::current() const
{
    SavedSettings s;
    s.appearance = Appearance::instance().mode();
    s.eq_enabled = config_->eq_enabled();
    const AlertArea area = config_->area();
    s.my_area = area.my_area;
    s.min_intensity = area.min_intensity;
    s.fullscreen = is_fullscreen_();
    s.screen = screen_;
    s.start_at_login = start_at_login_;
    return s;
}

void SettingsKeeper::save()
{
    const SavedSettings now = current();
    if (!store_ || now == written_)
        return;
    if (store_->save(now))
        written_ = now;
}

void SettingsKeeper::fullscreen_changed()
{
    // Full screen brought back at start keeps the screen it was saved with,
    // even when that screen is missing for now (a television still off).
    if (QScreen *screen = window_->screen(); !restoring_ && is_fullscreen_() && screen)
        screen_ = screen->name();
    save();
}

void SettingsKeeper::screen_changed(QScreen *screen)
{
    if (!is_fullscreen_() || !screen)
        return;
    // A window whose screen went away is moved by the system, not the user:
    // it goes back to that screen at the next start, if it is there then.
    if (!screen_.isEmpty() && !screen_named(screen_))
        return;
    screen_ = screen->name();
    save();
}

bool SettingsKeeper::set_start_at_login(bool on)
{
    if (!autostart_ || !autostart_->set_enabled(on))
        return false;
    start_at_login_ = on;
    save();
    return true;
}

bool SettingsKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle() != watched_window_) {
        watched_window_ = window_->windowHandle();
        connect(watched_window_, &QWindow::screenChanged, this, &SettingsKeeper::screen_changed);
    }
    return QObject::eventFilter(watched, event);
}

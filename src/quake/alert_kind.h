#pragma once

// The kinds of alert: an earthquake report in a pop-up (weaker shaking) or
// over the whole screen (5弱 or more), an early warning, a tsunami forecast.
// Each has a window and an alarm of its own: its chime, and whether the music
// pauses while it is on screen.
enum class AlertKind { Popup, Full, EarlyWarning, Tsunami };

// The alerts that call for full attention: nothing else may be heard over
// them, so the music pauses while they are on screen.
constexpr bool pauses_music(AlertKind kind)
{
    return kind == AlertKind::Full || kind == AlertKind::EarlyWarning;
}

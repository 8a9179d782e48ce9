#pragma once

// Each kind of alert window has an alarm of its own: its chime, and whether the
// music pauses while it is on screen.
enum class AlarmKind { Popup, Full, EarlyWarning, Tsunami };

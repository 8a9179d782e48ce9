#pragma once

// The global appearance: one colour of every pair is shown.
enum class AppearanceMode { Light, Dark };

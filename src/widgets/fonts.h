#pragma once

#include <QFont>

// The two faces the display is designed with. Either may be missing: each comes
// with fallbacks that exist on Windows and on Debian/Ubuntu and that between them
// cover Japanese and every symbol on the buttons.
enum class FontFace { Hiragino, Arial };

// Sizes are in pixels, so the layout keeps its proportions at any DPI setting
// of the font system.
QFont ui_font(FontFace face, int pixel_size, bool bold = false);

#pragma once

class QWidget;

// Measurement builds only: prints to stderr the wall-clock time (nanoseconds
// since the epoch) at which `window` finished its first frame, so a script that
// noted when it started the process can tell the time to first frame.
void trace_first_frame(QWidget *window);

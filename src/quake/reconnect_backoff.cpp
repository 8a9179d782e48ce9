/*
 * Computes the jittered, doubling wait before a WebSocket reconnect attempt from PushTimings.
 */
#include "quake/reconnect_backoff.h"

#include <algorithm>
#include <cmath>

int reconnect_delay_ms(int step, double jitter, const PushTimings &timings)
{
    jitter = std::clamp(std::isfinite(jitter) ? jitter : 0.0, 0.0, 1.0);
    const double cap = std::max(timings.max_retry_ms, 1);
    double base = std::max(timings.first_retry_ms, 1);
    // With the defaults, step 3 doubles 1000 to 8000 ms, and jitter 1 stretches that to 10000.
    for (int i = 0; i < step && base < cap; ++i)
        base *= 2;
    // At the cap jitter shortens instead: 60000 ms becomes as little as 48000.
    if (base >= cap)
        return static_cast<int>(cap * (1.0 - 0.2 * jitter));
    return static_cast<int>(std::min(cap, base * (1.0 + 0.25 * jitter)));
}

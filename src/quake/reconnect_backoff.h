#pragma once

// How the earthquake service's WebSocket is kept up. All in milliseconds.
struct PushTimings {
    int first_retry_ms = 1'000;  // the wait after the first close or error
    int max_retry_ms = 60'000;   // the waits double up to this
    int ping_ms = 30'000;        // a ping this often keeps an idle connection proven
    int dead_ms = 90'000;        // no frame and no pong this long (or no handshake): dead
    int stable_ms = 60'000;      // a connection up this long starts the waits from the first again
};

// The wait before reconnect attempt `step` (0 for the first after a close):
// first_retry_ms doubled `step` times, at most max_retry_ms, spread by
// `jitter` (0 to 1) so that many clients cut off together do not come back in
// one burst: up to a quarter longer below the cap, up to a fifth shorter at
// it, so that no wait exceeds max_retry_ms.
int reconnect_delay_ms(int step, double jitter, const PushTimings &timings);

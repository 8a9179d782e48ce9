#!/usr/bin/env bash
# Runs every fuzz target for a fixed number of inputs, seeded from the test
# fixtures. Any crash, hang (10 s per input) or allocation over 256 MB fails.
# Usage: scripts/fuzz.sh [runs per target]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

runs=${1:-200000}
targets=(fuzz_quake_report fuzz_push_message fuzz_quake_map fuzz_feed_reader fuzz_thumbnail fuzz_websocket_reader)
available=()
cmake --preset fuzz >/dev/null
for t in "${targets[@]}"; do
    [ -f "fuzz/$t.cpp" ] && available+=("$t")
done
cmake --build --preset fuzz --parallel "$(nproc)" --target "${available[@]}"

out=build/fuzz
seeds() {
    case $1 in
        fuzz_quake_report) echo tests/data/quake ;;
        fuzz_push_message) echo tests/data/quake-push ;;
        fuzz_quake_map) echo tests/data/quake tests/data/quake-push ;;
        fuzz_feed_reader) echo tests/data/rss ;;
        fuzz_thumbnail) echo tests/data/images ;;
    esac
}
# A small quarantine: the default 256 MB alone would pass the memory limit.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=32
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${available[@]}"; do
    corpus=$out/corpus/$t
    mkdir -p "$corpus" "$out/artifacts/$t"
    for seed_dir in $(seeds "$t"); do
        [ -d "$seed_dir" ] && find "$seed_dir" -maxdepth 1 -type f ! -name '*.md' -exec cp -n {} "$corpus/" \;
    done
    # Inputs that once failed are kept beside the target and replayed first.
    crashers=fuzz/regressions/$t
    if [ -d "$crashers" ] && [ -n "$(ls -A "$crashers")" ]; then
        "$out/fuzz/$t" -rss_limit_mb=256 -malloc_limit_mb=256 -timeout=10 "$crashers"/* >/dev/null 2>&1 ||
            { echo "$t: a kept failing input fails again"; status=1; continue; }
    fi
    log=$out/$t.log
    if "$out/fuzz/$t" -runs="$runs" -rss_limit_mb=256 -malloc_limit_mb=256 -timeout=10 -max_len=262144 \
        -artifact_prefix="$out/artifacts/$t/" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        done_runs=$(awk '/stat::number_of_executed_units/ {print $NF}' "$log")
        echo "$t: ${done_runs:-?} inputs, no failure"
    else
        echo "$t: FAILED (log: $log, inputs: $out/artifacts/$t/)"
        tail -n 40 "$log"
        status=1
    fi
done
exit $status

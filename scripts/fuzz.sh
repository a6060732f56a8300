#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (build-fuzz/) and runs
# each on its checked-in seeds plus what earlier runs found
# (build-fuzz/fuzz-corpus/<target>/), for a bounded time:
#   bash scripts/fuzz.sh                  every target 30 s (what CI runs)
#   bash scripts/fuzz.sh --minutes 60     every target an hour
#   options: --seconds S, --runs N (each process of a target stops after N runs),
#            --jobs J (targets at once; default: the cores),
#            --workers K (each target in K processes sharing its corpus, for
#            long runs; their runs are added up),
#            --only NAME[,NAME...], --build DIR (default build-fuzz), --no-build
# A crash, leak, time-out (5 s per input) or sanitizer report fails the run:
# the report and the reproducer (build-fuzz/fuzz-findings/<target>/) are
# printed, with the command that replays it. Put a reproducer into
# tests/fuzz/corpus/<target>/ once its fault is fixed: it stays a test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/.." && pwd)"
build="$top/build-fuzz"
seconds=30
runs=0
workers=1
jobs=$(nproc)
only=""
do_build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --build) build=$(realpath -m "$2"); shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --workers) workers=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        --no-build) do_build=0; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

if [ $do_build -eq 1 ]; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVANE_UNIT_ONLY=ON -DCORVANE_FUZZ=ON -DCORVANE_BENCH=OFF >/dev/null
    ninja -C "$build" -j "$jobs" >/dev/null
fi

logs="$build/fuzz-logs"
# The slowest targets of the last run first, so that a long run ends sooner.
targets=()
while read -r _ name; do targets+=("$name"); done < <(
    for bin in "$build"/tests/fuzz/fuzz_*; do
        name=$(basename "$bin")
        name=${name#fuzz_}
        if [ -n "$only" ] && [[ ",$only," != *",$name,"* ]]; then continue; fi
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$name.0.log" 2>/dev/null | tail -1 || true)
        echo "${rate:-0} $name"
    done | sort -n)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 2; }

mkdir -p "$logs"
# Scratch files of the file targets go to memory when it can.
scratch=$(mktemp -d "${XDG_RUNTIME_DIR:-/dev/shm}/corvane-fuzz.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run_one() {
    local name=$1
    local work="$build/fuzz-corpus/$name" findings="$build/fuzz-findings/$name"
    local seeds="$top/tests/fuzz/corpus/$name" dict="$top/tests/fuzz/dict/$name.dict"
    rm -rf "$findings"
    mkdir -p "$work" "$findings" "$scratch/$name"
    local args=(-max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$findings/")
    [ -f "$dict" ] && args+=(-dict="$dict")
    [ "$runs" -gt 0 ] && args+=(-runs="$runs")
    # The results are written whatever they are: a failing target must not
    # leave an earlier run's result in place.
    rm -f "$logs/$name".*
    local w
    for ((w = 0; w < workers; w++)); do
        (
            local rc=0
            TMPDIR="$scratch/$name" ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                "$build/tests/fuzz/fuzz_$name" "${args[@]}" -seed=$((w + 1 + RANDOM)) "$work" "$seeds" \
                >"$logs/$name.$w.log" 2>&1 || rc=$?
            echo "$rc" >"$logs/$name.$w.rc"
        ) &
    done
    wait
}

echo "Fuzzing ${#targets[@]} targets for $seconds s each$([ "$runs" -gt 0 ] && echo " or $runs runs"), $jobs at a time."
running=0
for name in "${targets[@]}"; do
    run_one "$name" &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

failed=0
printf '%-20s %12s %8s %8s %8s  %s\n' target runs cov ft corpus result
# A target failed when any of its workers did.
target_rc() {
    local rc=0 f
    for ((w = 0; w < workers; w++)); do
        f="$logs/$1.$w.rc"
        [ -f "$f" ] && [ "$(cat "$f")" -eq 0 ] || rc=1
    done
    echo $rc
}

for name in $(printf '%s\n' "${targets[@]}" | sort); do
    total=0 cov="" ft="" corp=""
    for ((w = 0; w < workers; w++)); do
        log="$logs/$name.$w.log"
        n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -1)
        last=$(grep -E '^#[0-9]+' "$log" 2>/dev/null | tail -1 || true)
        [ -n "$n" ] || n=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last")
        total=$((total + ${n:-0}))
        c=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
        # The widest worker's coverage is the target's.
        if [ -n "$c" ] && [ "$c" -gt "${cov:-0}" ]; then
            cov=$c
            ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
            corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
        fi
    done
    result=ok
    [ "$(target_rc "$name")" -eq 0 ] || { result=FAILED; failed=1; }
    printf '%-20s %12s %8s %8s %8s  %s\n' "$name" "$total" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done

if [ $failed -ne 0 ]; then
    for name in "${targets[@]}"; do
        [ "$(target_rc "$name")" -eq 0 ] && continue
        for ((w = 0; w < workers; w++)); do
            [ "$(cat "$logs/$name.$w.rc" 2>/dev/null || echo 1)" -eq 0 ] && continue
            echo
            echo "=== fuzz_$name failed$([ "$workers" -gt 1 ] && echo " in worker $w"); its report:"
            grep -v -E '^(#[0-9]+|INFO:|MS:|BINGO|Done [0-9]+ runs)' "$logs/$name.$w.log" | tail -60
        done
        for artifact in "$build/fuzz-findings/$name"/*; do
            [ -f "$artifact" ] || continue
            echo "--- reproducer $artifact ($(stat -c %s "$artifact") bytes), base64:"
            base64 -w 100 "$artifact" | head -40
            echo "--- replay: $build/tests/fuzz/fuzz_$name $artifact"
        done
    done
    exit 1
fi

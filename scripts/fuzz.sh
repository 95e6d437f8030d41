#!/bin/sh
# Builds the fuzzing harnesses with clang (libFuzzer, ASan, UBSan) into
# build/fuzz, runs each target for FUZZ_SECONDS (default 180) from its
# committed corpus and dictionary, then prints the executions and executions
# per second of every target in a table. Exits non-zero when a target found
# something; the crashing inputs are left in build/fuzz/findings/<target>/.
#
# Every folder fuzz/<target>/ with a CMakeLists.txt is a target;
# FUZZ_TARGETS="a b" runs only those.
set -e
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-180}
build=build/fuzz

cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

if [ -n "$FUZZ_TARGETS" ]; then
    targets=$FUZZ_TARGETS
else
    targets=""
    for dir in fuzz/*/; do
        name=$(basename "$dir")
        [ -f "fuzz/$name/CMakeLists.txt" ] && targets="$targets $name"
    done
fi

mkdir -p "$build/logs"
results="$build/results.txt"
: >"$results"
status=0
for target in $targets; do
    bin="$build/bin/fuzz_$target"
    if [ ! -x "$bin" ]; then
        echo "$target - - not-built" >>"$results"
        status=1
        continue
    fi
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$work" "$findings"
    options=""
    [ -f "fuzz/$target/options" ] && options=$(cat "fuzz/$target/options")
    dict=""
    [ -f "fuzz/$target/$target.dict" ] && dict="-dict=fuzz/$target/$target.dict"
    seeds=""
    [ -d "fuzz/$target/corpus" ] && seeds="fuzz/$target/corpus"
    echo "fuzz: $target for $seconds s (log: $log)"
    # New inputs go to the work folder (the first one); the committed seeds are only read.
    # shellcheck disable=SC2086
    if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
        -print_final_stats=1 -artifact_prefix="$findings/" $dict $options "$work" $seeds >"$log" 2>&1; then
        outcome=clean
    else
        outcome=FINDING
        status=1
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    echo "$target ${execs:--} ${rate:--} $outcome" >>"$results"
done

echo
printf '%-28s %14s %10s  %s\n' target executions exec/s outcome
while read -r target execs rate outcome; do
    printf '%-28s %14s %10s  %s\n' "$target" "$execs" "$rate" "$outcome"
done <"$results"
if [ "$status" -ne 0 ]; then
    echo
    echo "fuzz: findings are in $build/findings/<target>/ (the logs in $build/logs/);"
    echo "fuzz: commit each one under fuzz/<target>/findings/ so that make test replays it."
fi
exit "$status"

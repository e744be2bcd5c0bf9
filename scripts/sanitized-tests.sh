#!/usr/bin/env bash
# Builds the editor, windows and features suites and the quorrin binary with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build directory of
# their own, runs those suites, then runs the desktop cases that drive the
# editor once against the sanitized binary under openbox. Memory corruption
# that a plain build shows only now and then is reported here every time.
# Any report of either sanitizer fails the run, whether or not the test that
# set it off noticed anything.
#
#   scripts/sanitized-tests.sh
#
# The sanitized tree is <root>/build-sanitized (QUORRIN_SANITIZED_BUILD_DIR);
# the desktop suite is the one of the ordinary build, built first when
# missing, and is pointed at the sanitized binary through QUORRIN_BINARY.
# Reports are kept in <sanitized tree>/sanitizer-reports, the desktop cases'
# failures in <sanitized tree>/desktop-failures.
source "$(dirname "$0")/common.sh"

sanitized="${QUORRIN_SANITIZED_BUILD_DIR:-$QUORRIN_ROOT/build-sanitized}"
suites=(EditorTests WindowsTests FeaturesTests)
# The families whose cases type, format, find and restructure a note's text.
desktop_families="MainRoad.*:FocusAfterPanels.*:KeyboardAndPanels.*:KeyboardOnly.*:ForeignWindow.*:FullDisk.*:FindBar.*:DroppedText.*"
jobs=$(nproc)
# Under the sanitizers a desktop case's quorrin is two to three times slower:
# fewer sessions at once keep the cases' waits within their bounds.
desktop_jobs=$(((jobs + 1) / 2))
# A shard that hangs is ended rather than holding the run.
shard_timeout=600

sanitizers=address,undefined
# GCC's flow analysis sees the sanitizers' own checks as paths on which a
# value may be unset, and warns where the ordinary build does not: that
# warning is the ordinary build's to give.
flags="-fsanitize=$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-maybe-uninitialized"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the tree, and the build directory left out of the hash,
  # so that a fresh clone elsewhere hits the cache an earlier clone filled.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QUORRIN_ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
cmake -S "$QUORRIN_ROOT" -B "$sanitized" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
  -DQUORRIN_BUILD_TESTS=ON -DQUORRIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitized" --parallel "$jobs" --target "${suites[@]}" quorrin
cmake --build "$QUORRIN_BUILD" --parallel "$jobs" --target DesktopTests

reports="$sanitized/sanitizer-reports"
logs="$sanitized/sanitized-logs"
rm -rf "$reports" "$logs"
mkdir -p "$reports" "$logs"
# Each sanitized process writes what it finds to a file of its own
# (<reports>/asan.<pid>, ubsan.<pid>): a report is seen even when a desktop
# case's quorrin is the one that stopped.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$QUORRIN_ROOT/scripts/leak-suppressions.txt:print_suppressions=0"

# Runs one shard of a GoogleTest program, its output kept in a log of its own:
#   run_shard PROGRAM SHARD SHARDS [GTEST FILTER]
run_shard() {
  local program=$1 shard=$2 shards=$3 filter=${4:-*}
  local log="$logs/$(basename "$program").$shard.log"
  if GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    timeout --kill-after=10 "$shard_timeout" "$program" --gtest_filter="$filter" --gtest_brief=1 >"$log" 2>&1; then
    return 0
  fi
  echo "--- $(basename "$program"), shard $((shard + 1)) of $shards, failed:"
  cat "$log"
  return 1
}
export -f run_shard
export logs shard_timeout

# Runs every shard of each program, at most `parallel` at a time:
#   run_sharded PARALLEL SHARDS FILTER PROGRAM...
run_sharded() {
  local parallel=$1 shards=$2 filter=$3
  shift 3
  local program shard
  for program in "$@"; do
    for ((shard = 0; shard < shards; shard++)); do
      printf '%s\0%s\0%s\0%s\0' "$program" "$shard" "$shards" "$filter"
    done
  done | xargs -0 -n 4 -P "$parallel" bash -c 'run_shard "$@"' run_shard
}

status=0
started=$SECONDS
echo "Sanitized unit suites: ${suites[*]}"
programs=()
for suite in "${suites[@]}"; do
  programs+=("$sanitized/tests/$suite")
done
# As under ./test.sh, the suites get a private session bus.
QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin dbus-run-session -- \
  bash -c "$(declare -f run_sharded)"'; run_sharded "$@"' run_sharded "$jobs" "$jobs" '*' "${programs[@]}" || status=1
echo "Sanitized unit suites took $((SECONDS - started)) s"

started=$SECONDS
echo "Desktop cases against the sanitized quorrin under openbox: $desktop_families"
QUORRIN_BINARY="$sanitized/quorrin" QUORRIN_DESKTOP_WM=openbox \
  QUORRIN_DESKTOP_ARTIFACTS="$sanitized/desktop-failures" \
  run_sharded "$desktop_jobs" "$desktop_jobs" "$desktop_families" "$QUORRIN_BUILD/tests/DesktopTests" || status=1
echo "Desktop cases against the sanitized quorrin took $((SECONDS - started)) s"

found=("$reports"/*)
if [[ -e ${found[0]} ]]; then
  echo "The sanitizers reported faults:"
  for report in "${found[@]}"; do
    echo "=== $report"
    cat "$report"
  done
  status=1
fi
exit "$status"

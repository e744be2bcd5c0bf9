#!/usr/bin/env bash
# Installs what is missing, builds Quorrin with its tests and benchmarks, runs
# every test, and then the editor's suites and desktop cases once more built
# with the sanitizers (scripts/sanitized-tests.sh). Arguments go to ctest and
# run only the tests they choose, without the sanitized run.
source "$(dirname "$0")/scripts/common.sh"
quorrin_install_missing
quorrin_build -DQUORRIN_BUILD_TESTS=ON -DQUORRIN_BUILD_BENCHMARKS=ON
export QT_QPA_PLATFORM=offscreen

run_every_test() {
  cd "$QUORRIN_BUILD"
  # Tests that need a session bus get a private one.
  local status=0
  dbus-run-session -- ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
  local failed=Testing/Temporary/LastTestsFailed.log
  if ((status == 0)) || [[ ! -s $failed ]] || grep -qv '^[0-9]*:Desktop\.' "$failed"; then
    return "$status"
  fi
  # Only desktop cases failed. Under several window managers at once on a busy
  # machine one of them can lose a race with its window manager now and then:
  # those cases run once more, and are named, so that a fault that repeats still
  # fails the run and one that does not is not lost from sight.
  echo "Desktop cases that failed and run once more:"
  sed 's/^[0-9]*:/  /' "$failed"
  dbus-run-session -- ctest --output-on-failure --rerun-failed || return
  echo "These desktop cases passed only when run a second time (see above)."
}

status=0
(run_every_test "$@") || status=$?
if (($# == 0)); then
  "$QUORRIN_ROOT/scripts/sanitized-tests.sh" || status=1
fi
exit "$status"

#!/usr/bin/env bash
# Walks through quorrin on a private desktop with seeded user steps.
#   scripts/walk.sh --seed N --wm W              replays the walk of seed N under W
#   scripts/walk.sh --wm W --minutes M           walks fresh seeds for M minutes
#   scripts/walk.sh --seed N --wm W --minutes M  the walk of seed N, M minutes long
# A broken expectation stops the walk: it prints the seed, the steps taken
# and what broke, and leaves a screenshot in build/desktop-failures/W.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tests="${QUORRIN_BUILD_DIR:-$root/build}/tests/DesktopTests"
seed="" wm="openbox" minutes=""
while (($#)); do
  case "$1" in
    --seed) seed="$2"; shift 2 ;;
    --wm) wm="$2"; shift 2 ;;
    --minutes) minutes="$2"; shift 2 ;;
    *) echo "usage: $0 [--seed N] [--wm W] [--minutes M]" >&2; exit 2 ;;
  esac
done
[[ -x $tests ]] || { echo "build the tests first: $tests is missing" >&2; exit 2; }
walk() { # seed, seconds
  QUORRIN_DESKTOP_WM="$wm" QUORRIN_WALK_SEED="$1" QUORRIN_WALK_SECONDS="$2" \
    "$tests" --gtest_filter='Walk.SeededSteps' --gtest_brief=1
}
if [[ -n $seed ]]; then
  walk "$seed" "$(( ${minutes:-0} * 60 ))"
  exit
fi
# Fresh seeds, one walk of up to five minutes after another, until the time is up.
end=$(( $(date +%s) + ${minutes:-1} * 60 ))
while (( $(date +%s) < end )); do
  left=$(( end - $(date +%s) ))
  walk "$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')" "$(( left < 300 ? left : 300 ))"
done

#!/usr/bin/env bash
# Checks scripts/test_stages.sh on small CTest folders of its own:
#   no-tests   a call that selects no test fails
#   timeout    a test that hangs is cut off and failed
#   census     the thread census fails below its floor, passes at it
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ctest_log=$work/ctest.log
# shellcheck source=../test_stages.sh
source "$here/../test_stages.sh"

fail() { echo "FAILED: $*"; exit 1; }

# A CTest folder holding the given add_test lines.
ctest_folder() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  printf '%s\n' "$@" >"$dir/CTestTestfile.cmake"
  echo "$dir"
}

case ${1:-} in
  no-tests)
    empty=$(ctest_folder empty)
    run_ctest "$empty" >/dev/null && fail "a folder with no test passed"
    one=$(ctest_folder one 'add_test(plain "true")')
    run_ctest "$one" >/dev/null || fail "a folder with one passing test failed"
    run_ctest "$one" -L threads >/dev/null && fail "a label that selects no test passed"
    run_ctest "$one" -R nothing >/dev/null && fail "a name that selects no test passed"
    ;;
  timeout)
    QV_TEST_TIMEOUT=2
    hangs=$(ctest_folder hangs 'add_test(hangs "sleep" "60")')
    run_ctest "$hangs" >"$work/out" && fail "a hanging test passed"
    grep -q 'Timeout' "$work/out" || fail "the hanging test was not reported as a time-out: $(cat "$work/out")"
    ;;
  census)
    QV_THREAD_CENSUS_FLOOR=3
    check_census "$work/missing.txt" 2>/dev/null && fail "a missing census passed"
    : >"$work/empty.txt"
    check_census "$work/empty.txt" 2>/dev/null && fail "an empty census passed"
    printf 'p a\np b\np a\np b\n' >"$work/repeats.txt"
    check_census "$work/repeats.txt" 2>/dev/null && fail "a census of two tests noted twice passed"
    printf 'p a\np b\nq c\n' >"$work/enough.txt"
    check_census "$work/enough.txt" >/dev/null || fail "a census at the floor failed"
    ;;
  *)
    fail "usage: $0 no-tests|timeout|census"
    ;;
esac
echo "passed: $1"

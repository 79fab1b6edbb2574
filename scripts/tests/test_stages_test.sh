#!/usr/bin/env bash
# Checks scripts/test_stages.sh on small CTest folders of its own:
#   no-tests   a call that selects no test fails
#   timeout    a test that hangs is cut off and failed
#   census     the thread census fails below its floor, passes at it
#   census-run the plain stage's run makes a new census and fails below the floor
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
  census-run)
    QV_THREAD_CENSUS_FLOOR=3
    # A test that starts a thread, as the preload notes it (no preload is
    # built here: the loader only warns).
    printf '%s\n' 'echo "$1" >>"$QV_THREAD_CENSUS"' >"$work/note.sh"
    quiet=$(ctest_folder quiet 'add_test(quiet "true")')
    threads=$(ctest_folder threads "add_test(a \"bash\" \"$work/note.sh\" \"p a\")" \
      "add_test(b \"bash\" \"$work/note.sh\" \"p b\")" "add_test(c \"bash\" \"$work/note.sh\" \"q c\")")
    run_ctest_with_census "$quiet" "$work/quiet.txt" >/dev/null 2>&1 &&
      fail "a run whose tests noted no thread passed"
    run_ctest_with_census "$threads" "$work/threads.txt" >/dev/null 2>&1 ||
      fail "a run whose tests noted the floor's count failed"
    [ "$(sort "$work/threads.txt" | tr '\n' ,)" = "p a,p b,q c," ] ||
      fail "the census holds $(cat "$work/threads.txt")"
    run_ctest_with_census "$quiet" "$work/threads.txt" >/dev/null 2>&1 &&
      fail "a run that noted nothing passed on an earlier run's census"
    ;;
  *)
    fail "usage: $0 no-tests|timeout|census|census-run"
    ;;
esac
echo "passed: $1"

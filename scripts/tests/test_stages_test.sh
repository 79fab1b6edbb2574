#!/usr/bin/env bash
# Checks scripts/test_stages.sh on small CTest folders of its own:
#   no-tests   a call that selects no test fails
#   timeout    a test that hangs is cut off and failed
#   census     the thread census fails below its floor, passes at it
#   census-run the plain stage's run makes a new census and fails below the floor
#   script     scripts/test itself fails when its plain stage notes too few
#              threaded tests (cmake, ctest and xvfb-run stand-ins on PATH)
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
  script)
    # Stand-ins that build nothing and run no test; ctest notes as many
    # threaded tests as QV_FAKE_THREADS says when the census preload is asked for.
    mkdir -p "$work/bin"
    printf '%s\n' '#!/bin/sh' 'exit 0' >"$work/bin/cmake"
    printf '%s\n' '#!/bin/sh' 'while [ "$1" != ctest ]; do shift; done' 'exec "$@"' >"$work/bin/xvfb-run"
    printf '%s\n' '#!/bin/sh' \
      'if [ -n "${QV_THREAD_CENSUS:-}" ]; then i=0; while [ $i -lt "$QV_FAKE_THREADS" ]; do echo "p t$i" >>"$QV_THREAD_CENSUS"; i=$((i + 1)); done; fi' \
      'echo "100% tests passed, 0 tests failed out of 1"' >"$work/bin/ctest"
    chmod +x "$work/bin/"*
    run_script() {
      env PATH="$work/bin:$PATH" QV_BUILD_DIR="$work/build" QV_SKIP_SANITIZERS=1 QV_THREAD_CENSUS_FLOOR=3 \
        QV_FAKE_THREADS="$1" bash "$here/../test" >"$work/script.out" 2>&1
    }
    mkdir -p "$work/build"
    run_script 0 && fail "scripts/test passed with a plain stage that noted no threaded test"
    grep -q 'thread census: 0 tests noted' "$work/script.out" ||
      fail "scripts/test did not fail on the census: $(tail -5 "$work/script.out")"
    run_script 3 || fail "scripts/test failed with the floor's count noted: $(tail -5 "$work/script.out")"
    ;;
  *)
    fail "usage: $0 no-tests|timeout|census|census-run|script"
    ;;
esac
echo "passed: $1"

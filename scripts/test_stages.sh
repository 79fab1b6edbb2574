# The CTest calls and checks of scripts/test, sourced by it and by its own test
# (scripts/tests/test_stages_test.sh). Needs $jobs and $ctest_log.

# A test that hangs (a worker never stopped after a failed check, say) is cut
# off and failed after this many seconds instead of CTest's 1,500; the slowest
# test takes well under a minute, even under the sanitizers.
: "${QV_TEST_TIMEOUT:=300}"

# The thread stage runs the tests the census noted. The tree holds about 700 of
# them; a census below this floor means the preload noted nothing or little,
# and the stage would pass on what it never ran.
: "${QV_THREAD_CENSUS_FLOOR:=600}"

# Every call fails when it selects no test.
ctest_options() {
  printf '%s\n' --output-on-failure --no-tests=error --timeout "$QV_TEST_TIMEOUT" -j "$jobs"
}

# run_ctest DIR [CTEST ARGS...]
run_ctest() {
  local dir=$1
  shift
  local options
  mapfile -t options < <(ctest_options)
  (cd "$dir" && ctest "${options[@]}" "$@") | tee -a "$ctest_log"
}

# check_census FILE: the census names at least the floor's count of tests.
check_census() {
  local file=$1 count=0
  [ -f "$file" ] && count=$(sort -u "$file" | wc -l)
  if [ "$count" -lt "$QV_THREAD_CENSUS_FLOOR" ]; then
    echo "thread census: $count tests noted in $file, fewer than $QV_THREAD_CENSUS_FLOOR; was the preload loaded?" >&2
    return 1
  fi
  echo "$count of these tests start threads ($file)"
}

# run_ctest_with_census DIR FILE [CTEST ARGS...]: runs the tests with
# test_support/thread_census preloaded, which notes in FILE the tests that
# start threads (those the ThreadSanitizer stage runs), and checks the census.
run_ctest_with_census() {
  local dir=$1 census=$2
  shift 2
  : >"$census"
  (export LD_PRELOAD=$dir/libqv_thread_census.so QV_THREAD_CENSUS=$census
   run_ctest "$dir" "$@")
  check_census "$census"
}

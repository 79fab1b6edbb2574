# The checks scripts/test makes around its CTest calls, on small CTest folders:
# a stage that selects no test, a hanging test, a thread census below its floor,
# the plain stage's run that makes the census and checks it, and scripts/test
# itself failing on a census below the floor.
foreach(check no-tests timeout census census-run script)
  string(REPLACE "-" "_" name ${check})
  add_test(NAME TestStages.${name}
    COMMAND bash ${QV_ROOT}/scripts/tests/test_stages_test.sh ${check})
  set_tests_properties(TestStages.${name} PROPERTIES PASS_REGULAR_EXPRESSION "passed: ${check}"
    FAIL_REGULAR_EXPRESSION "FAILED")
endforeach()

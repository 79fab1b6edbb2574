# The tests that start threads carry the CTest label "threads"; the
# ThreadSanitizer stage builds the target thread_tests (every test program that
# holds such a test) and runs `ctest -L threads`. Which tests start threads is
# measured, not guessed from names: scripts/test runs the plain build's tests
# with test_support/thread_census preloaded, which writes "<program> <test>"
# for each test whose process started a thread, and configures the sanitizer
# build with -DQV_THREAD_CENSUS=<that file>. Without a census no test carries
# the label.
set(QV_THREAD_CENSUS "" CACHE FILEPATH "The tests that start threads, as noted by test_support/thread_census")

if(QV_THREAD_CENSUS)
  if(NOT EXISTS "${QV_THREAD_CENSUS}")
    message(FATAL_ERROR "QV_THREAD_CENSUS names ${QV_THREAD_CENSUS}, which does not exist")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_THREAD_CENSUS}")
  file(STRINGS "${QV_THREAD_CENSUS}" qv_census_lines)
  list(REMOVE_DUPLICATES qv_census_lines)
  foreach(line ${qv_census_lines})
    if(line MATCHES "^([^ ]+) ([^ ]+)$")
      set_property(GLOBAL APPEND PROPERTY "QV_THREAD_CENSUS_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

# qv_discover_tests(<target>) registers a GoogleTest program's tests (run from
# the build folder, offscreen), those of the census with the label "threads".
# A program that holds such a test joins thread_tests.
function(qv_discover_tests target)
  get_property(threaded GLOBAL PROPERTY "QV_THREAD_CENSUS_${target}")
  if(NOT threaded)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    return()
  endif()
  list(JOIN threaded ":" filter)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "${filter}"
    PROPERTIES LABELS threads ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "-${filter}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  set_property(GLOBAL APPEND PROPERTY QV_THREAD_TEST_PROGRAMS ${target})
endfunction()

# After every module: the target that builds the programs of labelled tests.
function(qv_add_thread_tests_target)
  get_property(programs GLOBAL PROPERTY QV_THREAD_TEST_PROGRAMS)
  add_custom_target(thread_tests)
  if(programs)
    add_dependencies(thread_tests ${programs})
  endif()
endfunction()

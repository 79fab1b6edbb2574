# The tests that run threads and workers carry the CTest label "threads"; the
# ThreadSanitizer stage builds the target thread_tests (every test program that
# holds such a test) and runs `ctest -L threads`. A test is one of them when
# its full name holds one of these words; this list is the only place that
# says so.
set(QV_THREAD_TEST_WORDS Thread Worker MessageLoop ShadowMgr TrevalinHelper)

# qv_discover_tests(<target>) registers a GoogleTest program's tests (run from
# the build folder, offscreen), those named by QV_THREAD_TEST_WORDS with the
# label "threads". A program whose sources name such a test joins thread_tests.
function(qv_discover_tests target)
  set(patterns "")
  foreach(word ${QV_THREAD_TEST_WORDS})
    list(APPEND patterns "*${word}*")
  endforeach()
  list(JOIN patterns ":" filter)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "${filter}"
    PROPERTIES LABELS threads ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_FILTER "-${filter}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  # The suite and test names (and instantiation prefixes) the sources declare.
  list(JOIN QV_THREAD_TEST_WORDS "|" words)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    if(NOT source MATCHES "\\.cpp$" OR NOT EXISTS ${source})
      continue()
    endif()
    file(READ ${source} text)
    string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P)\\([^,)]*,[^,)]*" names "${text}")
    foreach(name ${names})
      if(name MATCHES "${words}")
        set_property(GLOBAL APPEND PROPERTY QV_THREAD_TEST_PROGRAMS ${target})
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# After every module: the target that builds the programs of labelled tests.
function(qv_add_thread_tests_target)
  get_property(programs GLOBAL PROPERTY QV_THREAD_TEST_PROGRAMS)
  add_custom_target(thread_tests)
  if(programs)
    add_dependencies(thread_tests ${programs})
  endif()
endfunction()

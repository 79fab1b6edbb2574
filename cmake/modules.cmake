# A module is a folder of sources with a tests/ folder beside them. Sources are
# globbed so that parallel work on one module never fights over a list.
#
#   qv_module(NAME layout_core DEPS <libs...> [TEST_DEPS <libs...>])
#
# builds a static library named after the folder (position independent, so the
# plug-in can link it into a shared object), <name>_tests from tests/*.cpp, and
# <name>_display_tests from tests/*_display_test.cpp; the latter need a GL
# context or a window and carry the CTest label "display".
function(qv_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${M_NAME} STATIC ${sources})
  target_include_directories(${M_NAME} PUBLIC ${QV_ROOT})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  add_dependencies(${M_NAME} system_folder)

  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  file(GLOB display_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_display_test.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  if(display_sources)
    list(REMOVE_ITEM test_sources ${display_sources})
  endif()
  if(test_sources)
    add_executable(${M_NAME}_tests ${test_sources} ${support_sources})
    target_link_libraries(${M_NAME}_tests PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    qv_test_compile(${M_NAME}_tests)
    target_compile_definitions(${M_NAME}_tests PRIVATE QV_SYSTEM_DIR="${QV_SYSTEM_DIR}")
    qv_discover_tests(${M_NAME}_tests)
  endif()
  if(display_sources AND NOT QV_SANITIZE)
    add_executable(${M_NAME}_display_tests ${display_sources} ${support_sources})
    target_link_libraries(${M_NAME}_display_tests PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    qv_test_compile(${M_NAME}_display_tests)
    target_compile_definitions(${M_NAME}_display_tests PRIVATE QV_SYSTEM_DIR="${QV_SYSTEM_DIR}")
    gtest_discover_tests(${M_NAME}_display_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS display)
  endif()
endfunction()

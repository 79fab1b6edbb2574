# The build's guard of the one-way tiers (map: library_panel/README.md).
#
#   qv_include_check(TARGET <target> NAME <shown name> DIR <folder>
#                    ALLOWED <path prefixes...> [TEST_ALLOWED <path prefixes...>]
#                    [SKIP <folders under DIR...>])
#
# makes <target> depend on a check that every file under <folder> includes
# only headers under the ALLOWED prefixes (files in tests/ also the
# TEST_ALLOWED ones); a wrong-way include fails the build. A prefix may name a
# single header. Files in the SKIP folders belong to another target and are
# not looked at.
function(qv_include_check)
  cmake_parse_arguments(C "" "TARGET;NAME;DIR" "ALLOWED;TEST_ALLOWED;SKIP" ${ARGN})
  file(GLOB_RECURSE checked_files CONFIGURE_DEPENDS ${C_DIR}/*.cpp ${C_DIR}/*.h)
  foreach(folder ${C_SKIP})
    list(FILTER checked_files EXCLUDE REGEX "^${C_DIR}/${folder}")
  endforeach()
  string(REPLACE ";" "," allowed "${C_ALLOWED}")
  string(REPLACE ";" "," test_allowed "${C_TEST_ALLOWED}")
  string(REPLACE ";" "," skip "${C_SKIP}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${C_TARGET}.includes_checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${C_NAME} -DALLOWED=${allowed} -DTEST_ALLOWED=${test_allowed}
            -DSKIP=${skip} -DROOT=${QV_ROOT} -DDIR=${C_DIR} -DSTAMP=${stamp} -P ${QV_ROOT}/cmake/check_layer_includes.cmake
    DEPENDS ${checked_files} ${QV_ROOT}/cmake/check_layer_includes.cmake
    COMMENT "Checking that ${C_NAME} includes only what lies below it")
  add_custom_target(${C_TARGET}_include_check DEPENDS ${stamp})
  add_dependencies(${C_TARGET} ${C_TARGET}_include_check)
endfunction()

#   qv_link_check(<module>)
#
# links a check-only shared object from the whole static archive of a plug-in
# module and what the module links (the modules below it) with --no-undefined:
# a call into a higher module has no definition there and fails the build.
# The plug-in depends on every check. Left out under the sanitizers, whose
# runtimes the executable brings.
set(QV_LINK_CHECK_SOURCE ${CMAKE_BINARY_DIR}/link_checks/link_check.cpp)
file(WRITE ${QV_LINK_CHECK_SOURCE} "// Nothing of its own: the module's archive is the object.\n")
add_custom_target(plugin_link_checks)
function(qv_link_check module)
  if(QV_SANITIZE OR QV_TSAN)
    return()
  endif()
  add_library(${module}_link_check SHARED ${QV_LINK_CHECK_SOURCE})
  target_link_libraries(${module}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${module}>")
  target_link_options(${module}_link_check PRIVATE -Wl,--no-undefined)
  set_target_properties(${module}_link_check PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_checks CXX_VISIBILITY_PRESET hidden)
  add_dependencies(plugin_link_checks ${module}_link_check)
endfunction()

# What the plug-in modules' tests may include besides their module's own
# allowance: the shared test support (test host, room host, panel fixtures).
set(QV_PLUGIN_TEST_SUPPORT test_support/)

# The include check itself, on small fixtures: a module that looks only down
# passes; an upward include, a sideways one between rooms and the test host in
# a module's own code are refused, naming the file and the line.
set(fixtures ${QV_ROOT}/cmake/tests/tier_fixtures)
set(check ${CMAKE_COMMAND} -DROOT=${QV_ROOT} -DTEST_ALLOWED=host/test_host.h)
set(stamps ${CMAKE_BINARY_DIR}/tier_check_tests)
add_test(NAME TierIncludeCheck.AModuleThatLooksDownPasses
  COMMAND ${check} -DLAYER=frame -DALLOWED=host_sdk/,library_frame/ -DDIR=${fixtures}/frame
          -DSTAMP=${stamps}_frame.stamp -P ${QV_ROOT}/cmake/check_layer_includes.cmake)
# The demo host sees the plug-in through the contract header and the shared
# id names alone; its tests (tests/) are left to their own target.
set(demo_host_allowed host_sdk/,host/,library_panel/library_contract.h,library_panel/command_ids.h)
add_test(NAME TierIncludeCheck.TheDemoHostThroughTheContractPasses
  COMMAND ${check} -DLAYER=host -DALLOWED=${demo_host_allowed} -DSKIP=tests/ -DDIR=${fixtures}/demo_host
          -DSTAMP=${stamps}_demo_host.stamp -P ${QV_ROOT}/cmake/check_layer_includes.cmake)
foreach(case
    "frame_upward|host_sdk/,library_frame/|frame_upward/room_base.cpp:   #  include \"library_panel/library_panel.h\""
    "room_sideways|host_sdk/,library_frame/,rooms/media/|room_sideways/media_room.h: #include <rooms/templates/template_room.h>"
    "frame_test_host|host_sdk/,library_frame/|frame_test_host/room_thumbnails.cpp: #include \"host/test_host.h\""
    "demo_host_frame|${demo_host_allowed}|demo_host_frame/library_host_project.cpp: #include \"library_frame/library_entity.h\""
    "demo_host_panel|${demo_host_allowed}|demo_host_panel/library_host_demo.cpp: #include \"library_panel/library_panel.h\"")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 allowed)
  list(GET case 2 refusal)
  string(REGEX REPLACE "([][.*+?()^$\\\\])" "\\\\\\1" refusal "${refusal}")
  add_test(NAME TierIncludeCheck.Refuses.${name}
    COMMAND ${check} -DLAYER=${name} -DALLOWED=${allowed} -DDIR=${fixtures}/${name}
            -DSTAMP=${stamps}_${name}.stamp -P ${QV_ROOT}/cmake/check_layer_includes.cmake)
  # Refused: the build stops and says which line of which file.
  set_tests_properties(TierIncludeCheck.Refuses.${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${name} may include only.*${refusal}")
endforeach()

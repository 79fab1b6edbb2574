# The tests that may start threads carry the CTest label "threads"; the
# ThreadSanitizer stage builds the target thread_tests (every program that
# holds such tests) and runs `ctest -L threads`. A program's tests are such
# tests when the program, or any library it links (directly or through
# others), has a source that starts a thread: the standard library's threads
# or the background-work pool. What a test is named plays no part.
set(QV_THREAD_STARTERS "std::thread|std::jthread|std::async|background_work\\.h")

# Sets out to ON when the target's own sources, or those of a target it
# links, start threads. Each target is read once per configure.
function(qv_target_starts_threads target out)
  get_property(known GLOBAL PROPERTY QV_STARTS_THREADS_${target} SET)
  if(known)
    get_property(result GLOBAL PROPERTY QV_STARTS_THREADS_${target})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # Marked first, so that a cycle of links ends.
  set_property(GLOBAL PROPERTY QV_STARTS_THREADS_${target} OFF)
  set(result OFF)
  get_target_property(alias ${target} ALIASED_TARGET)
  if(alias)
    qv_target_starts_threads(${alias} result)
  else()
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source ${sources})
        if(NOT IS_ABSOLUTE ${source})
          set(source ${source_dir}/${source})
        endif()
        if(NOT source MATCHES "\\.(cpp|h)$" OR NOT EXISTS ${source})
          continue()
        endif()
        file(READ ${source} text)
        if(text MATCHES "${QV_THREAD_STARTERS}")
          set(result ON)
          break()
        endif()
      endforeach()
      if(NOT result)
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
        foreach(link ${links} ${interface_links})
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
          if(TARGET ${link})
            qv_target_starts_threads(${link} starts)
            if(starts)
              set(result ON)
              break()
            endif()
          endif()
        endforeach()
      endif()
    endif()
  endif()
  set_property(GLOBAL PROPERTY QV_STARTS_THREADS_${target} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# qv_discover_tests(<target>) registers a GoogleTest program's tests (run from
# the build folder, offscreen), with the label "threads" when the program may
# start threads; such a program joins thread_tests. Call it once the
# program's libraries are linked.
function(qv_discover_tests target)
  qv_target_starts_threads(${target} starts)
  if(starts)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES LABELS threads ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set_property(GLOBAL APPEND PROPERTY QV_THREAD_TEST_PROGRAMS ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# After every module: the target that builds the programs of labelled tests.
function(qv_add_thread_tests_target)
  get_property(programs GLOBAL PROPERTY QV_THREAD_TEST_PROGRAMS)
  add_custom_target(thread_tests)
  if(programs)
    add_dependencies(thread_tests ${programs})
  endif()
endfunction()

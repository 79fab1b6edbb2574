# Test programs are compiled for build speed, not run speed: the code under
# test lives in the libraries at the build's optimisation. Most of a test
# file's compile time goes to optimising and describing the expanded test
# bodies, and the rest to GoogleTest, GoogleMock and the standard library,
# which a precompiled header parses once per program.
function(qv_test_compile target)
  target_compile_options(${target} PRIVATE -O0 -g1)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <chrono> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <optional> <set> <sstream> <string> <thread> <vector>)
endfunction()

// A test may use the test host.
#include <gtest/gtest.h>

#include "host/test_host.h"
#include "library_frame/room_base.h"

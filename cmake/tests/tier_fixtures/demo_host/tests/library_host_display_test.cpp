// The demo host's tests are another target's business.
#include "library_frame/library_entity.h"
#include "test_support/display/demo_host_fixture.h"

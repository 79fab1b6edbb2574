// The test host is for tests only.
#include "host/test_host.h"

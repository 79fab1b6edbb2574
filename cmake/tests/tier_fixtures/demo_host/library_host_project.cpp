// The demo host sees the plug-in only through its contract.
#include <vector>

#include "host/library_host_project.h"
#include "host_sdk/storage/archive.h"
#include "library_panel/library_contract.h"

#include "host_sdk/storage/archive.h"
#include "library_panel/library_contract.h"
#include "library_frame/library_entity.h"

// Looks only down: its own module, host_sdk and outside headers.
#include <vector>

#include <QtCore/QString>
#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"
#include "room_base_local.h"

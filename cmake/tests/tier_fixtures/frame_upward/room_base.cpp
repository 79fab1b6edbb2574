#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"
  #  include "library_panel/library_panel.h"

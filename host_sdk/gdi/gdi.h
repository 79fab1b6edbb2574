#pragma once
// Everything the host gives for drawing, in one include.

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/gdi/gdi_paint_tree.h"
#include "host_sdk/gdi/image_list.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/gdi/image_utils.h"

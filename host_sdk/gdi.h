#pragma once
// Everything the host gives for drawing, in one include.

#include "host_sdk/gdi_dc.h"
#include "host_sdk/gdi_objects.h"
#include "host_sdk/gdi_paint_tree.h"
#include "host_sdk/image_list.h"
#include "host_sdk/image_mgr.h"
#include "host_sdk/image_utils.h"

#pragma once

#include <QIcon>

namespace qv {

// The toolbar's image list, drawn rather than shipped. Image 4 is the locked
// design, image 5 the open one.
QIcon ToolIcon(int index);

}  // namespace qv

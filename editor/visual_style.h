#pragma once

#include <QString>

#include "layout_core/user_text.h"

class QApplication;
class QWidget;

namespace qv {

inline const char* const kProgramStyle = "Aqua Light Slate";

// Applies one of the program's visual styles to the whole application. False
// with a reason when the style is unknown or cannot be made; the reason is
// worded once the user's language is known, after the style is in place.
bool ApplyVisualStyle(QApplication& app, const QString& name, UserText& error);

// The plain look that some dialogs keep whatever the program's style is.
void ApplyPlainLook(QWidget& widget);

}  // namespace qv

/*
 * Gives TForm11 a constructor from any parent widget that sets only its object name.
 */
#include "editor/effect_editor_dialog.h"

namespace qv {

TForm11::TForm11(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm11")); }

}  // namespace qv

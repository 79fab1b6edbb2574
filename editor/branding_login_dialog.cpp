#include "editor/branding_login_dialog.h"

namespace qv {

TForm2::TForm2(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm2")); }

}  // namespace qv

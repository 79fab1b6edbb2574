#include "editor/update_form.h"

namespace qv {

TUpdateForm::TUpdateForm(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TUpdateForm")); }

}  // namespace qv

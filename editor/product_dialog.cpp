#include "editor/product_dialog.h"

namespace qv {

TForm3::TForm3(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("TForm3")); }

}  // namespace qv

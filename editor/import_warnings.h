#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "layout_core/layout_document.h"

namespace qv {

// What an import tells the user about lamps no output will write, in the
// main window's language: the report's findings worded from the language
// files, one text each. `warnings` are the import's own texts; those the
// report accounts for are replaced, any other one is kept as it came.
QStringList ImportWarningTexts(const ImportReport& report, const std::vector<std::string>& warnings);

}  // namespace qv

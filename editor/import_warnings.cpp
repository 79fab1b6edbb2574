/*
 * Words an ImportReport for the user as up to three texts, each in a singular or plural wording
 * from the language files. One covers texts that are no port label, one covers labels naming ports
 * the model lacks, and one covers lamps on no port. The import's own warnings follow, except those
 * that ImportReportMessages says the report already covers, matched by exact text.
 */
#include "editor/import_warnings.h"

#include <algorithm>

#include "editor/language_files.h"
#include "layout_core/dxf_reader.h"

namespace qv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "a", "b", "c" closed by a full stop, or by "and more" when `total` is
// larger than what is named.
QString LabelList(const std::vector<std::string>& labels, std::size_t total) {
  QString list;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Each label is quoted and the labels are comma-separated: {"a", "b"} with total 5 gives "a",
    // "b" and more.
    list += (i ? QStringLiteral(", \"") : QStringLiteral("\"")) + Q(labels[i]) + QStringLiteral("\"");
  }
  return total > labels.size() ? UiText("msg_list_more", "%1 and more.").arg(list) : UiText("msg_list_end", "%1.").arg(list);
}

// One of two wordings by count; the plural one takes the count as %1 and
// the rest after it.
QString Counted(std::int64_t n, const char* one, const char* oneText, const char* many, const char* manyText) {
  // With n == 1 the singular text comes back unfilled, so the caller's next arg fills its %1.
  // Otherwise n fills %1 and the caller's arg fills %2; for example, n = 3 gives "3 texts ... %2".
  return n == 1 ? UiText(one, oneText) : UiText(many, manyText).arg(n);
}

}  // namespace

QStringList ImportWarningTexts(const ImportReport& report, const std::vector<std::string>& warnings) {
  QStringList texts;
  if (!report.UnlabelledTexts.empty()) {
    std::vector<std::string> distinct;
    for (const std::string& t : report.UnlabelledTexts)
      if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) distinct.push_back(t);
    const std::size_t total = distinct.size();
    if (distinct.size() > kReportedLabels) distinct.resize(kReportedLabels);
    texts << Counted(static_cast<std::int64_t>(report.UnlabelledTexts.size()), "msg_unlabelled_one",
                     "The drawing has 1 text that is no port label: %1 The lamps wired to it are on controller 0, "
                     "port 0. A port label reads \"C1-P1\": C, the controller number, -P, the port number.",
                     "msg_unlabelled_many",
                     "The drawing has %1 texts that are no port label: %2 The lamps wired to them are on "
                     "controller 0, port 0. A port label reads \"C1-P1\": C, the controller number, -P, the port "
                     "number.")
                 .arg(LabelList(distinct, total));
  }
  if (report.LabelsBeyondModel > 0) {
    texts << Counted(report.LabelsBeyondModel, "msg_beyond_model_one",
                     "The drawing has 1 label that names a port the controller model does not have: %1",
                     "msg_beyond_model_many",
                     "The drawing has %1 labels that name ports the controller model does not have: %2")
                 .arg(LabelList(report.FirstLabelsBeyondModel, static_cast<std::size_t>(report.LabelsBeyondModel)));
  }
  if (report.LampsOnNoPort.Count > 0) {
    texts << Counted(report.LampsOnNoPort.Count, "msg_no_port_one",
                     "1 lamp is on no port and will not be written to the SD card: %1. The view shows it as an "
                     "orange ring. No wire from a port label reaches it, or its label is no port label or names a "
                     "port the controller model does not have. A label sits on the start of its wire.",
                     "msg_no_port_many",
                     "%1 lamps are on no port and will not be written to the SD card: %2. The view shows them as "
                     "orange rings. No wire from a port label reaches them, or their label is no port label or "
                     "names a port the controller model does not have. A label sits on the start of its wire.")
                 .arg(UiText(NoPortLampPlaces(report.LampsOnNoPort)));
  }
  // Texts of the import that the report does not cover stay as they are.
  const std::vector<std::string> covered = ImportReportMessages(report);
  for (const std::string& w : warnings) {
    if (std::find(covered.begin(), covered.end(), w) == covered.end()) texts << Q(w);
  }
  return texts;
}

}  // namespace qv

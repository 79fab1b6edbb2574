/*
 * Turns the document's graphs, controllers and effect managers into an OutputJob for the writers,
 * and after a run words the closing message from that job and the writers' OutputReport.
 * MakeOutputJob lays every graph's nodes end to end in list order, so each port's OutputChain is
 * an offset and a length in the frame buffers. OutputRunComplete and OutputRunSummary read the
 * same report lists, on_no_port and the lampless folders that FoldersWithoutLamps derives, so "OUT
 * OK" appears exactly when the run counts as complete. Message texts pass through an optional
 * lookup, with English fallbacks.
 */
#include "animation_output/output_job.h"

#include <algorithm>
#include <unordered_map>

namespace qv {

namespace {

// How many folders a message lists, in a list and in all.
constexpr std::size_t kFoldersInALine = 10;
// Controllers listed one per line at the end of the summary; any beyond this are folded into a
// single "(N more)" line.
constexpr std::size_t kFolderLines = 20;

// "3 (C5)": a controller's folder number and, when known, its drawing number.
std::string FolderName(const OutputJob& job, int t) {
  // Folder numbers count from 1 while t is 0-based, and a negative number means no port graph gave
  // a drawing number; t = 2 with number 5 gives "3 (C5)".
  std::string s = std::to_string(t + 1);
  const std::int32_t number = job.controllers[static_cast<std::size_t>(t)].number;
  if (number >= 0) s += " (C" + std::to_string(number) + ")";
  return s;
}

// The folders of `controllers` grouped by what `key` says of them, one
// line per group: `head(first controller)` followed by the folders.
template <typename Key, typename Head>
void GroupLines(const OutputJob& job, const std::vector<int>& controllers, Key key, Head head,
                std::string& text) {
  // Each round takes the key of the first controller left, gathers every controller with that key
  // in list order, and carries the others to the next round. Keys A, B, A give two lines, A with
  // the first and third, then B. Each line names at most kFoldersInALine folders.
  std::vector<int> left = controllers;
  while (!left.empty()) {
    const auto k = key(left.front());
    std::string line = head(left.front());
    std::vector<int> rest;
    std::size_t shown = 0;
    for (int t : left) {
      if (key(t) != k) {
        rest.push_back(t);
        continue;
      }
      // On the eleventh match ", ..." is appended once; shown keeps counting, so neither branch
      // adds anything after that.
      if (shown == kFoldersInALine) line += ", ...";
      if (shown < kFoldersInALine) line += (shown == 0 ? " " : ", ") + FolderName(job, t);
      ++shown;
    }
    text += "\n" + line + ".";
    left = std::move(rest);
  }
}

// Controllers whose folder gets files, yet no port of theirs carries a lamp.
std::vector<int> FoldersWithoutLamps(const OutputJob& job, const OutputReport& report) {
  // Controllers already listed in without_files or headers_only get their own lines and are
  // skipped here. An empty port slot adds no lamps, and the count is summed as 64-bit.
  std::vector<int> empty;
  for (std::size_t t = 0; t < job.controllers.size(); ++t) {
    const int i = static_cast<int>(t);
    const auto listed = [i](const std::vector<int>& v) { return std::find(v.begin(), v.end(), i) != v.end(); };
    if (listed(report.without_files) || listed(report.headers_only)) continue;
    std::uint64_t lamps = 0;
    for (const auto& port : job.controllers[t].ports) lamps += port ? port->lamp_count : 0;
    if (lamps == 0) empty.push_back(i);
  }
  return empty;
}

// Only the first "%1" is replaced, and text without one comes back unchanged; used where the
// single value is a ready-made comma list.
std::string Filled(std::string text, const std::string& what) {
  const auto at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, what);
  return text;
}

// A text a lower layer reported, in the user's language, its arguments too.
template <typename Lookup>
std::string Worded(const UserText& text, const Lookup& tr) {
  // An empty key marks a literal value, returned as is. Otherwise the arguments are worded first,
  // recursively, then filled into the looked-up text.
  if (text.Key.empty()) return text.Fallback;
  std::vector<std::string> values;
  for (const UserText& a : text.Args) values.push_back(Worded(a, tr));
  return FillPlaceholders(tr(text.Key.c_str(), text.Fallback.c_str()), values);
}

// At most kFoldersInALine names: twelve names give the first ten followed by ", ...", and an empty
// list gives "".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i == kFoldersInALine) return list + ", ...";
    list += (i == 0 ? "" : ", ") + names[i];
  }
  return list;
}

}  // namespace

// rgb_ord entries are reduced to their channel IDs, so the writers see only the order and not the
// labels.
OutputSettings OutputSettingsFrom(const out_class& output, const TGammaTables& gamma_table, bool pwm,
                                  std::int32_t brightness_pct, TBrightnessMode brightness_mode) {
  OutputSettings s;
  s.gamma_table = gamma_table;
  s.color_max = output.color_max;
  s.rgb_ord = ChannelOrderOf(output.rgb_ord);
  s.pwm = pwm;
  s.brightness_pct = brightness_pct;
  s.brightness_mode = brightness_mode;
  return s;
}

OutputJob MakeOutputJob(const std::filesystem::path& out_path, const TGraphList& graphs,
                        const std::vector<std::unique_ptr<TController_Class>>& controllers,
                        const std::vector<std::unique_ptr<TFrameGraphManager>>* effects,
                        const OutputSettings& settings, const VqmorFirmware& firmware,
                        const TUnwiredLampList& unwired) {
  // Far past any frame, yet small enough that lamp offsets cannot overflow.
  constexpr std::uint64_t kNotInFrames = std::uint64_t{1} << 60;

  // Each graph maps to {offset, node count}: graphs of 3, 5 and 2 nodes get offsets 0, 3 and 8.
  // Null graphs are skipped and take no space.
  std::unordered_map<const TGraph*, OutputChain> place;
  std::uint64_t next = 0;
  for (const auto& g : graphs) {
    if (!g) continue;
    const std::uint64_t n = g->Nodes().size();
    place.emplace(g.get(), OutputChain{next, n});
    next += n;
  }

  OutputJob job;
  job.out_path = out_path;
  job.settings = settings;
  job.firmware = firmware;
  // Null controllers are skipped, so folder numbers and report indices count only the non-null
  // controllers, in list order.
  for (const auto& c : controllers) {
    if (!c) continue;
    OutputController oc;
    for (const TGraph* g : c->portlist) {
      // The first port graph whose GC() is not negative supplies the drawing number; a negative
      // GC() leaves the next port to try.
      if (g != nullptr && oc.number < 0) oc.number = g->GC();
    }
    oc.t_name = c->t_name;
    oc.controllerID = c->controllerID;
    oc.cchip = c->cchip;
    oc.port_n = c->port_n;
    oc.port_nmax_t = c->port_nmax_t;
    for (const TGraph* g : c->portlist) {
      // An empty slot still takes a place, so ports stay index-aligned with portlist.
      if (g == nullptr) {
        oc.ports.emplace_back();
        continue;
      }
      const auto it = place.find(g);
      // A graph absent from `graphs` gets an offset past every frame, with its real length, so its
      // lamps read as outside the buffers.
      oc.ports.emplace_back(it != place.end()
                                ? it->second
                                : OutputChain{kNotInFrames, static_cast<std::uint64_t>(g->Nodes().size())});
    }
    job.controllers.push_back(std::move(oc));
  }

  job.on_no_port = FindLampsOnNoPort(graphs, controllers, unwired);

  // A null list and an empty list stay distinct. A null manager still adds an empty effect, and a
  // null frame an empty entry, so indices match the managers and their frames.
  job.effects_assigned = effects != nullptr;
  if (effects != nullptr) {
    for (const auto& manager : *effects) {
      OutputEffect e;
      if (manager) {
        for (const auto& frame : manager->FrameList()) {
          if (frame)
            e.frames.emplace_back(frame->FrameBuffer());
          else
            e.frames.emplace_back();
        }
      }
      job.effects.push_back(std::move(e));
    }
  }
  return job;
}

// All five conditions must hold; FoldersWithoutLamps is derived here rather than stored in the
// report.
bool OutputRunComplete(const OutputJob& job, const OutputReport& report) {
  return report.without_files.empty() && report.headers_only.empty() && job.on_no_port.Count == 0 &&
         report.earlier_folders.empty() && FoldersWithoutLamps(job, report).empty();
}

std::string OutputRunSummary(const OutputJob& job, const OutputReport& report, const OutputTextLookup& lookup) {
  // With no lookup set, every message falls back to its English text.
  const auto tr = [&](const char* key, const char* fallback) {
    return lookup ? lookup(key, fallback) : std::string(fallback);
  };
  // The wording of `key` with %1, %2, ... filled in one pass.
  const auto say = [&](const char* key, const char* fallback, const std::vector<std::string>& values) {
    return FillPlaceholders(tr(key, fallback), values);
  };
  std::string text;
  if (OutputRunComplete(job, report)) {
    text = "OUT OK";
  } else {
    // The headline is picked in order: nothing written, then lamps missing from the files, else
    // only earlier folders or lampless folders are at fault.
    const bool lamps_left_out =
        !report.without_files.empty() || !report.headers_only.empty() || job.on_no_port.Count > 0;
    text = report.files_written == 0 ? tr("msg_out_no_sd_files", "No SD files were written.")
           : lamps_left_out          ? tr("msg_out_not_every_lamp", "Not every lamp is in the SD files.")
                                     : tr("msg_out_not_ready", "The SD files were written, but the folder is not "
                                                               "ready for the cards.");
    // Folders without files are grouped by model name alone; headers-only folders are grouped by
    // model and controller id together.
    const auto model = [&](int t) { return job.controllers[static_cast<std::size_t>(t)].t_name; };
    GroupLines(
        job, report.without_files, model,
        [&](int t) { return say("msg_out_model_no_sd", "%1 writes no SD files; these folders stay empty:", {model(t)}); },
        text);
    const auto id = [&](int t) {
      const OutputController& c = job.controllers[static_cast<std::size_t>(t)];
      return std::make_pair(c.t_name, c.controllerID);
    };
    GroupLines(
        job, report.headers_only, id,
        [&](int t) {
          return say("msg_out_headers_only",
                     "%1 with controller id %2 takes no frame data; the files in these folders hold headers only:",
                     {model(t), std::to_string(id(t).second)});
        },
        text);
    // A count of exactly 1 takes the singular wording.
    if (job.on_no_port.Count > 0) {
      const std::string count = std::to_string(job.on_no_port.Count);
      const std::string places = Worded(NoPortLampPlaces(job.on_no_port), tr);
      text += "\n" + (job.on_no_port.Count == 1
                          ? say("msg_out_lamp_on_no_port",
                                "%1 lamp lies on no controller's port and is in no file: %2. The view shows it as an "
                                "orange ring.",
                                {count, places})
                          : say("msg_out_lamps_on_no_port",
                                "%1 lamps lie on no controller's port and are in no file: %2. The view shows them as "
                                "orange rings.",
                                {count, places}));
    }
    std::vector<std::string> lampless;
    for (int t : FoldersWithoutLamps(job, report)) lampless.push_back(FolderName(job, t));
    if (!lampless.empty())
      text += "\n" + Filled(tr("msg_out_no_lamps", "These folders hold no lamp data: %1."), NameList(lampless));
    if (!report.earlier_folders.empty())
      text += "\n" + Filled(tr("msg_out_earlier",
                                "These folders hold files of an earlier run, not of this drawing: %1. Remove "
                                "them, or write again and answer Yes to replace the whole folder, before "
                                "copying it to the cards."),
                             NameList(report.earlier_folders));
  }
  // With no controllers, there is no folder list to append.
  if (job.controllers.empty()) return text;
  text += "\n" + say("msg_out_folders_in", "Folders in %1, numbered in the controllers' order:", {job.out_path.string()});
  for (std::size_t t = 0; t < job.controllers.size(); ++t) {
    // With 25 controllers, 20 lines are written and then "... (5 more)".
    if (t == kFolderLines) {
      text += "\n" + say("msg_out_more_folders", "... (%1 more)", {std::to_string(job.controllers.size() - t)});
      break;
    }
    const OutputController& c = job.controllers[t];
    // The drawing number and model name are appended after the worded line: number 5 adds ", C5"
    // before the name, and a negative number adds nothing.
    text += "\n" + say("msg_out_folder_line", "%1: controller %1", {std::to_string(t + 1)});
    if (c.number >= 0) text += ", C" + std::to_string(c.number);
    text += ", " + c.t_name;
  }
  return text;
}

}  // namespace qv

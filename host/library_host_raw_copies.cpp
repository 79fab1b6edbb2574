/*
 * Keeps, in memory and in a text file, what became of each raw picture, keyed by its path and
 * checked against its size and modification time. The constructor parses the file line by line and
 * skips any line that does not fit the format. Find answers only when the picture's current stamp
 * equals the recorded one. Converted and NotConverted go through Record, which stamps the picture,
 * updates the map and rewrites the whole file from it.
 */
#include "host/library_host_raw_copies.h"

#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host_sdk/core/files.h"

namespace library_host {

namespace fs = std::filesystem;

namespace {

// One line a picture: "converted", size, time, raw path, copy path; or
// "failed", size, time, raw path; tab-separated.
constexpr std::string_view kConverted = "converted";
constexpr std::string_view kFailed = "failed";
constexpr std::uintmax_t kMostBytes = 16u << 20;

// Splits at every tab and keeps empty fields: "a\t\tb" gives "a", "" and "b". A line without a tab
// gives one field, the whole line.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// True only when the whole text is a number: "42" passes, "42x" fails because the stream stops
// before the end, and "" fails to read at all.
bool Number(const std::string& text, long long& value) {
  std::istringstream in(text);
  return static_cast<bool>(in >> value) && in.eof();
}

// A path is recorded only when it is non-empty and holds no tab or line break, since either would
// split the field or the line it is written into.
bool Writable(const fs::path& path) {
  const std::string text = path.string();
  return !text.empty() && text.find_first_of("\t\n\r") == std::string::npos;
}

}  // namespace

fs::path RawCopiesPath(const fs::path& dataDir) { return dataDir / "raw_copies"; }

RawCopies::RawCopies(fs::path file) : file_(std::move(file)) {
  const std::optional<std::string> bytes = host_sdk::ReadFileBytes(file_, kMostBytes);
  if (!bytes) return;
  std::istringstream in(*bytes);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = Fields(line);
    long long size = 0, modified = 0;
    if (f.size() < 4 || !Number(f[1], size) || size < 0 || !Number(f[2], modified) || f[3].empty()) continue;
    Entry entry{static_cast<std::uintmax_t>(size), modified, {}};
    // A converted line needs exactly five fields with a non-empty copy path, and a failed line
    // exactly four. Lines with a bad size, time, raw path or first field are skipped without a
    // report, and a later line for a path replaces an earlier one.
    if (f[0] == kConverted && f.size() == 5 && !f[4].empty()) {
      entry.outcome = {true, fs::path(f[4])};
    } else if (f[0] != kFailed || f.size() != 4) {
      continue;
    }
    entries_[fs::path(f[3])] = std::move(entry);
  }
}

bool RawCopies::Stamp(const fs::path& raw, std::uintmax_t& size, std::int64_t& modified) {
  std::error_code error;
  size = fs::file_size(raw, error);
  if (error) return false;
  const fs::file_time_type time = fs::last_write_time(raw, error);
  if (error) return false;
  modified = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  return true;
}

std::optional<RawCopies::Outcome> RawCopies::Find(const fs::path& raw) const {
  const auto found = entries_.find(raw);
  if (found == entries_.end()) return std::nullopt;
  std::uintmax_t size = 0;
  std::int64_t modified = 0;
  // A picture written again since (another card in the same reader) is asked about anew.
  if (!Stamp(raw, size, modified) || size != found->second.size || modified != found->second.modified)
    return std::nullopt;
  return found->second.outcome;
}

bool RawCopies::Converted(const fs::path& raw, const fs::path& copy, std::string* error) {
  if (!Writable(copy)) {
    if (error) *error = "the copy's name cannot be recorded: " + copy.string();
    return false;
  }
  return Record(raw, {true, copy}, error);
}

bool RawCopies::NotConverted(const fs::path& raw, std::string* error) { return Record(raw, {}, error); }

// The map changes before the file is written. When the write fails, Find still answers from the
// new entry for the rest of the run, while the file keeps the old record.
bool RawCopies::Record(const fs::path& raw, Outcome outcome, std::string* error) {
  Entry entry;
  if (!Writable(raw) || !Stamp(raw, entry.size, entry.modified)) {
    if (error) *error = "the raw picture cannot be recorded: " + raw.string();
    return false;
  }
  entry.outcome = std::move(outcome);
  entries_[raw] = std::move(entry);
  std::string bytes;
  // Lines come out in the map's path order, one per picture, in the format the constructor reads.
  for (const auto& [path, e] : entries_) {
    bytes += std::string(e.outcome.converted ? kConverted : kFailed) + '\t' + std::to_string(e.size) + '\t' +
             std::to_string(e.modified) + '\t' + path.string();
    if (e.outcome.converted) bytes += '\t' + e.outcome.copy.string();
    bytes += '\n';
  }
  std::error_code failure;
  if (host_sdk::WriteFileAtomically(file_, bytes, failure)) return true;
  if (error) *error = file_.string() + ": " + failure.message();
  return false;
}

}  // namespace library_host

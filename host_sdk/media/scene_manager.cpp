/*
 * Loads, edits and saves one video's scene marks in its side file. The constructor derives the
 * store path and calls Read, which either fills marks_ at the current frame rate or sets broken_
 * with error_. A broken store refuses reads, adds and writes, so the damaged file stays untouched.
 * Edits change only marks_, and WriteToRV turns them back into text at the current rate, or
 * removes the file when no mark is left.
 */
#include "host_sdk/media/scene_manager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "host_sdk/core/files.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "qv-scenes 1";
constexpr std::uintmax_t kMaxStoreBytes = 1 << 20;
constexpr std::int64_t kMaxRatePart = 0x7FFFFFFF;

// Only a whole decimal number passes: "12" parses, while "", "+12", "12x" or " 12" fail, as does a
// value outside T's range.
template <class T>
bool ParseInt(std::string_view text, T& out) {
  if (text.empty() || text.front() == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits "a b" at its one space.
bool SplitPair(std::string_view line, std::string_view& first, std::string_view& second) {
  // Exactly one space is allowed: "10 1" splits, "10  1" and "10 1 2" fail, and "10 " leaves an
  // empty second part for ParseInt to reject.
  const auto space = line.find(' ');
  if (space == std::string_view::npos || line.find(' ', space + 1) != std::string_view::npos) return false;
  first = line.substr(0, space);
  second = line.substr(space + 1);
  return true;
}

}  // namespace

SceneManager::SceneManager(const CString& mediaName, IMediaProbe* /*media*/)
    : storePath_(StorePathOf(mediaName)) {
  if (storePath_.IsEmpty()) {
    broken_ = true;
    error_ = L"No video was named for the scene marks.";
    return;
  }
  broken_ = !Read();
}

CString SceneManager::StorePathOf(const CString& mediaName) {
  const CString path = DecryptMediaName(mediaName);
  return path.IsEmpty() ? CString() : path + L".scenes";
}

bool SceneManager::Read() {
  const fs::path file = ToPath(storePath_);
  std::error_code ec;
  // No file yet is a healthy store with no marks.
  if (!fs::exists(file, ec)) return true;  // no marks yet
  const auto bytes = host_sdk::ReadFileBytes(file, kMaxStoreBytes);
  if (!bytes) {
    error_.Format(L"The scene marks \"%s\" cannot be read or are too large.", storePath_);
    return false;
  }
  // Each failure clears the marks parsed so far and names a 1-based line, so a broken store
  // exposes no partial data.
  auto fail = [&](int line, const wchar_t* what) {
    error_.Format(L"The scene marks \"%s\" are damaged: line %d %s.", storePath_, line, what);
    marks_.clear();
    return false;
  };

  std::vector<std::string_view> lines;
  std::string_view rest(*bytes);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    // A last line without its newline is a cut-off file, reported under its own number.
    if (end == std::string_view::npos) return fail(static_cast<int>(lines.size()) + 1, L"is not ended");
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (lines.empty() || lines[0] != kHeader) return fail(1, L"is not the scene marks header");

  host_sdk::FrameRate rate;
  std::string_view word, value;
  if (lines.size() < 2 || !SplitPair(lines[1], word, value) || word != "rate")
    return fail(2, L"gives no frame rate");
  const auto slash = value.find('/');
  // The second line must read like "rate 30000/1001"; both parts are capped at kMaxRatePart and
  // must pass IsValid.
  if (slash == std::string_view::npos || !ParseInt(value.substr(0, slash), rate.num) ||
      !ParseInt(value.substr(slash + 1), rate.den) || !rate.IsValid() || rate.num > kMaxRatePart ||
      rate.den > kMaxRatePart)
    return fail(2, L"gives no frame rate");

  std::unordered_set<std::int64_t> seen;
  std::size_t i = 2;
  for (; i < lines.size(); ++i) {
    std::string_view first, second;
    const int lineNo = static_cast<int>(i) + 1;
    if (!SplitPair(lines[i], first, second)) return fail(lineNo, L"is not a mark");
    if (first == "end") break;
    Mark mark;
    if (!ParseInt(first, mark.first) || mark.first < 0 || !ParseInt(second, mark.second))
      return fail(lineNo, L"is not a mark");
    // Two marks at one position make the store broken rather than being merged.
    if (!seen.insert(mark.first).second) return fail(lineNo, L"repeats a mark");
    marks_.push_back(mark);
  }
  // Running out of lines means the closing "end" line is missing.
  if (i == lines.size()) return fail(static_cast<int>(i) + 1, L"is missing (the end of the marks)");
  std::string_view endWord, countText;
  // The split already succeeded in the loop, so its result needs no check here.
  SplitPair(lines[i], endWord, countText);
  std::size_t count = 0;
  // For example "10 1" and "20 2" followed by "end 3" are rejected, which catches edited or
  // truncated files.
  if (!ParseInt(countText, count) || count != marks_.size())
    return fail(static_cast<int>(i) + 1, L"does not match the number of marks");
  if (i + 1 != lines.size()) return fail(static_cast<int>(i) + 2, L"follows the end of the marks");

  const host_sdk::FrameRate current = host_sdk::CurrentFrameRate();
  if (!(rate == current)) {
    // At a coarser rate neighbouring marks may land on one frame: the first
    // in the store's order keeps it, so the store stays one mark a frame.
    seen.clear();
    std::vector<Mark> converted;
    converted.reserve(marks_.size());
    for (const Mark& m : marks_) {
      const std::int64_t frame = FrameNumToFrameNum(m.first, rate, current);
      if (seen.insert(frame).second) converted.emplace_back(frame, m.second);
    }
    marks_ = std::move(converted);
  }
  return true;
}

BOOL SceneManager::GetAllCustomScene(std::vector<Mark>& marks) const {
  if (broken_) return FALSE;
  marks = marks_;
  return TRUE;
}

BOOL SceneManager::AddCustomScene(std::int64_t frame, int value) {
  if (broken_ || frame < 0) return FALSE;
  // The linear search keeps one mark per frame; new marks go to the end, so the store's order is
  // insertion order.
  if (std::any_of(marks_.begin(), marks_.end(), [&](const Mark& m) { return m.first == frame; }))
    return FALSE;
  marks_.emplace_back(frame, value);
  return TRUE;
}

BOOL SceneManager::RemoveScene(std::int64_t frame) {
  const auto it = std::find_if(marks_.begin(), marks_.end(), [&](const Mark& m) { return m.first == frame; });
  if (it == marks_.end()) return FALSE;
  marks_.erase(it);
  return TRUE;
}

BOOL SceneManager::WriteToRV() {
  if (broken_) return FALSE;  // error_ says why; the file is left for the user
  const fs::path file = ToPath(storePath_);
  std::error_code ec;
  if (marks_.empty()) {
    // Removing a file that is already gone sets no error, so an empty store with no file also
    // succeeds.
    fs::remove(file, ec);
    if (ec) {
      error_.Format(L"The scene marks \"%s\" cannot be removed.", storePath_);
      return FALSE;
    }
    return TRUE;
  }
  // Positions were converted to this rate when read, so writing at it lets the next read skip
  // conversion.
  const host_sdk::FrameRate rate = host_sdk::CurrentFrameRate();
  std::string text(kHeader);
  text += "\nrate " + std::to_string(rate.num) + '/' + std::to_string(rate.den) + '\n';
  for (const Mark& m : marks_) text += std::to_string(m.first) + ' ' + std::to_string(m.second) + '\n';
  text += "end " + std::to_string(marks_.size()) + '\n';
  if (!host_sdk::WriteFileAtomically(file, text, ec)) {
    error_.Format(L"The scene marks \"%s\" cannot be written.", storePath_);
    return FALSE;
  }
  return TRUE;
}

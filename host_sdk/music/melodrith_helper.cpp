/*
 * Implements the Melodrith engine over one catalogue folder, generating the catalogue when absent
 * and loading it lazily under mutex_ through EnsureLoadedLocked, which the catalogue queries call
 * first. The style filter and search type pick choices_, while title indexes always count the
 * enabled songs of the style, whatever the search type. GetMelodrithInfo selects a song,
 * GetVariationSelector arranges its variations into variations_, and the render calls copy song
 * and arrangement out of mutex_ before RenderToFile synthesises under renderMutex_ into Renders/,
 * under a name hashed from what the file depends on. KeepRender and PruneRenders share keptMutex_
 * and the kept list, and the dialog edits enabled flags and the sound font through the host's
 * modal presenter.
 */
#include "host_sdk/music/melodrith_helper.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>
#include <unistd.h>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/music/wave_render.h"

using host_sdk::music::Arrangement;
using host_sdk::music::Song;

namespace {

// The installed engine, read by Inst; it is atomic so SetInst and Inst may run on different
// threads, and an engine's destructor clears it only while it still points at that engine.
std::atomic<MelodrithHelper*> g_installed{nullptr};

CString SettingsKey() { return QNV_REG_PATH() + L"\\Melodrith"; }

CString Wide(const std::string& s) { return CString(Utf8ToWide(s)); }

// Folds each byte of s into h by xor then multiply, which wraps modulo 2^64. It then folds one
// 0xFF byte as a field end, so fields "ab","c" and "a","bc" give different hashes.
std::uint64_t Mix(std::uint64_t h, std::string_view s) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return (h ^ 0xFF) * 1099511628211ull;
}

// A sound font is a RIFF file of form "sfbk".
bool LooksLikeSoundFont(const CString& path) {
  // Only bytes 0-3 and 8-11 are compared; the size field between them is not checked, and a file
  // shorter than 12 bytes fails.
  std::FILE* f = std::fopen(ToPath(path).c_str(), "rb");
  if (!f) return false;
  char head[12] = {};
  const bool ok = std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
                  std::memcmp(head + 8, "sfbk", 4) == 0;
  std::fclose(f);
  return ok;
}

// The default engine's folder: in the host's data folder, else in a private
// temporary folder removed at exit (never relative to the current folder).
struct DefaultEngine {
  // Folder() assigns temporary while engine is being built; this works only because temporary is
  // declared before engine and so is constructed first.
  DefaultEngine() : engine(Folder()) {}
  ~DefaultEngine() {
    std::error_code ec;
    // Errors while removing are ignored; the folder is removed when the static fallback is
    // destroyed at exit.
    if (!temporary.empty()) std::filesystem::remove_all(temporary, ec);
  }
  CString Folder() {
    const CString data = WAGetApplicationDataPath();
    if (!data.IsEmpty()) return data + L"Melodrith";
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "melodrith-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder; on any failure an empty folder
    // name is returned.
    if (ec || !::mkdtemp(pattern.data())) return CString();
    temporary = pattern;
    return FromPath(temporary / "Melodrith");
  }
  std::filesystem::path temporary;
  MelodrithHelper engine;
};

}  // namespace

MelodrithHelper* MelodrithHelper::Inst() {
  if (MelodrithHelper* engine = g_installed.load()) return engine;
  // Function-local static: built on the first call that finds no installed engine, once, even with
  // concurrent callers.
  static DefaultEngine fallback;
  return &fallback.engine;
}


// Not owned: the caller keeps the engine alive while installed.
void MelodrithHelper::SetInst(MelodrithHelper* engine) { g_installed.store(engine); }

MelodrithHelper::MelodrithHelper(const CString& folder, int sampleRate)
    : folder_(ToPath(folder)), sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}

MelodrithHelper::~MelodrithHelper() {
  MelodrithHelper* self = this;
  // Clears the installed pointer only if it still names this engine, so destroying a replaced
  // engine leaves its successor installed.
  g_installed.compare_exchange_strong(self, nullptr);
}

// Caller holds mutex_. After one success it returns true without rereading; a failure leaves
// loaded_ false so the next call retries. The catalogue is generated only when catalogue.xml is
// missing, and an error checking for it counts as missing.
bool MelodrithHelper::EnsureLoadedLocked() {
  if (loaded_) return true;
  std::string error;
  std::error_code ec;
  if (!std::filesystem::exists(folder_ / "catalogue.xml", ec) && !host_sdk::music::GenerateCatalogue(folder_, error)) {
    error_ = Wide(error);
    ddumpf(L"music: %s", error_);
    return false;
  }
  std::vector<std::string> warnings;
  if (!host_sdk::music::LoadCatalogue(folder_, catalogue_, error, &warnings)) {
    error_ = Wide(error);
    ddumpf(L"music: %s", error_);
    return false;
  }
  for (const std::string& w : warnings) ddumpf(L"music: %s", w);
  // Warnings do not fail the load; the first one becomes the text GetLastErrorText reports.
  if (!warnings.empty()) error_ = Wide(warnings.front());
  loaded_ = true;
  // The filter or search type may have been set before loading, when choices_ was computed over an
  // empty catalogue.
  choices_ = SongsOfStyleLocked(searchType_ == MELODRITH_SEARCH_COMPOSER);
  return true;
}

BOOL MelodrithHelper::InitCaller() {
  std::lock_guard lock(mutex_);
  return EnsureLoadedLocked() ? TRUE : FALSE;
}

CString MelodrithHelper::GetLastErrorText() const {
  std::lock_guard lock(mutex_);
  return error_;
}

CString MelodrithHelper::GetFolder() const { return FromPath(folder_); }

// Read from the registry on each call, so a change takes effect at once; an empty or absent value
// gives the built-in default.
CString MelodrithHelper::GetSoundFontPath() const {
  StringReg setting(HKEY_CURRENT_USER, SettingsKey(), L"SoundFont");
  const CString chosen = setting;
  return chosen.IsEmpty() ? CString(Utf8ToWide(QV_DEFAULT_SOUNDFONT)) : chosen;
}

void MelodrithHelper::SetSoundFontSetting(const CString& path) {
  StringReg setting(HKEY_CURRENT_USER, SettingsKey(), L"SoundFont");
  // Deleting rather than storing empty lets GetSoundFontPath fall back to the default.
  if (path.IsEmpty())
    setting.Delete();
  else
    setting = path;
}

// Catalogue-order indexes of enabled songs whose style equals the filter. Example: songs 0 (style
// 0, composable), 1 (style 0, not composable), 2 (style 1) with filter 0 give {0,1}, or {0} with
// composerOnly.
std::vector<int> MelodrithHelper::SongsOfStyleLocked(bool composerOnly) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < catalogue_.songs.size(); ++i) {
    const Song& s = catalogue_.songs[i];
    if (s.enabled && s.style == styleFilter_ && (!composerOnly || s.composable)) out.push_back(static_cast<int>(i));
  }
  return out;
}

BOOL MelodrithHelper::EnumFilter(int index, CString& name) {
  std::lock_guard lock(mutex_);
  name.Empty();
  // Style indexes are independent of the search and of the filter.
  if (!EnsureLoadedLocked() || index < 0 || index >= static_cast<int>(catalogue_.styles.size())) return FALSE;
  name = catalogue_.styles[static_cast<std::size_t>(index)];
  return TRUE;
}

void MelodrithHelper::SetSearchType(int type) {
  std::lock_guard lock(mutex_);
  searchType_ = type == MELODRITH_SEARCH_COMPOSER ? MELODRITH_SEARCH_COMPOSER : MELODRITH_SEARCH_ALL;
  choices_ = SongsOfStyleLocked(searchType_ == MELODRITH_SEARCH_COMPOSER);
}

int MelodrithHelper::GetSearchType() const {
  std::lock_guard lock(mutex_);
  return searchType_;
}

void MelodrithHelper::SetStyleFilter(int style) {
  std::lock_guard lock(mutex_);
  styleFilter_ = style;
  choices_ = SongsOfStyleLocked(searchType_ == MELODRITH_SEARCH_COMPOSER);
}

int MelodrithHelper::GetStyleFilter() const {
  std::lock_guard lock(mutex_);
  return styleFilter_;
}

void MelodrithHelper::RefreshStyleSelector() {
  std::lock_guard lock(mutex_);
  // A failed load is ignored here; choices_ then stays empty.
  EnsureLoadedLocked();
  choices_ = SongsOfStyleLocked(searchType_ == MELODRITH_SEARCH_COMPOSER);
}

int MelodrithHelper::GetNumChoices() {
  std::lock_guard lock(mutex_);
  if (!EnsureLoadedLocked()) return 0;
  return static_cast<int>(choices_.size());
}

BOOL MelodrithHelper::EnumComposerFilter(int index, CString& name) {
  std::lock_guard lock(mutex_);
  name.Empty();
  if (!EnsureLoadedLocked() || index < 0 || index >= static_cast<int>(choices_.size())) return FALSE;
  // The index counts the current search (choices_), not title indexes.
  name = catalogue_.songs[static_cast<std::size_t>(choices_[static_cast<std::size_t>(index)])].name;
  return TRUE;
}

// Rebuilds the non-composer list on every call, so title indexes do not depend on the search type.
// The pointer stays valid only until catalogue_ is replaced, as the dialog does.
const Song* MelodrithHelper::TitleLocked(int titleIndex) const {
  const std::vector<int> all = SongsOfStyleLocked(false);
  if (titleIndex < 0 || titleIndex >= static_cast<int>(all.size())) return nullptr;
  return &catalogue_.songs[static_cast<std::size_t>(all[static_cast<std::size_t>(titleIndex)])];
}

BOOL MelodrithHelper::GetMelodrithInfo(int titleIndex, CString& info1, CString& songName, CString& info3,
                                       int& trackCount) {
  std::lock_guard lock(mutex_);
  info1.Empty();
  songName.Empty();
  info3.Empty();
  trackCount = 0;
  // Cleared first so a previous selector's variations never outlive a new selection, even a failed
  // one.
  variations_.clear();
  const Song* song = EnsureLoadedLocked() ? TitleLocked(titleIndex) : nullptr;
  if (!song) {
    selected_ = selectedTitle_ = -1;
    return FALSE;
  }
  // Pointer difference gives the song's catalogue index, which the later calls use.
  selected_ = static_cast<int>(song - catalogue_.songs.data());
  selectedTitle_ = titleIndex;
  info1 = catalogue_.styles[static_cast<std::size_t>(song->style)];
  songName = song->name;
  trackCount = static_cast<int>(song->trackNames.size());
  // Example: tempo 127.5 rounds to 128, giving "128 BPM, 4/3 tracks" style text such as "128 BPM,
  // 4/4, 3 tracks".
  info3.Format(L"%d BPM, %d/4, %d tracks", static_cast<int>(std::lround(song->tempo)), song->beatsPerBar,
               trackCount);
  return TRUE;
}

BOOL MelodrithHelper::GetEntityInfo(int titleIndex, int& placeable, int& seconds) {
  std::lock_guard lock(mutex_);
  placeable = 0;
  seconds = 0;
  const Song* song = EnsureLoadedLocked() ? TitleLocked(titleIndex) : nullptr;
  if (!song) return FALSE;
  placeable = song->placeable;
  // Rounded up: 95.2 seconds as written reports 96. Unlike GetMelodrithInfo, this does not change
  // the selection.
  seconds = static_cast<int>(std::ceil(host_sdk::music::ArrangeAsWritten(*song).seconds));
  return TRUE;
}

int MelodrithHelper::GetSelectedTitle() const {
  std::lock_guard lock(mutex_);
  return selectedTitle_;
}

BOOL MelodrithHelper::GetMeloTrackFromTitle(CString& trackPath) {
  trackPath.Empty();
  Song song;
  {
    std::lock_guard lock(mutex_);
    if (selected_ < 0) return FALSE;
    // Copied under the lock and rendered after releasing it, so synthesis does not block the other
    // calls.
    song = catalogue_.songs[static_cast<std::size_t>(selected_)];
  }
  if (song.trackNames.size() != 1) return FALSE;
  return RenderToFile(song, host_sdk::music::ArrangeAsWritten(song), trackPath);
}

BOOL MelodrithHelper::GetVariationSelector(float seconds, int& count) {
  std::lock_guard lock(mutex_);
  count = 0;
  variations_.clear();
  // Rejects NaN, infinities, zero and negative durations.
  if (selected_ < 0 || !std::isfinite(seconds) || seconds <= 0) return FALSE;
  const Song& song = catalogue_.songs[static_cast<std::size_t>(selected_)];
  if (!song.composable) return FALSE;
  // Rules that ArrangeVariation turns down are skipped, so a variation index may differ from its
  // rule index. With rules 0-2 and rule 1 refused, variations_ holds rules 0 and 2 and index 1
  // means rule 2; Arrangement::rule keeps the rule.
  for (int r = 0; r < static_cast<int>(song.rules.size()); ++r)
    if (auto a = host_sdk::music::ArrangeVariation(song, r, seconds)) variations_.push_back(*a);
  count = static_cast<int>(variations_.size());
  return count > 0 ? TRUE : FALSE;
}

BOOL MelodrithHelper::GetMeloTrackFromVariation(int index, CString& name, CString& trackPath) {
  name.Empty();
  trackPath.Empty();
  Song song;
  Arrangement arrangement;
  {
    std::lock_guard lock(mutex_);
    if (selected_ < 0 || index < 0 || index >= static_cast<int>(variations_.size())) return FALSE;
    song = catalogue_.songs[static_cast<std::size_t>(selected_)];
    arrangement = variations_[static_cast<std::size_t>(index)];
  }
  if (!RenderToFile(song, arrangement, trackPath)) return FALSE;
  name = song.rules[static_cast<std::size_t>(arrangement.rule)].name;
  return TRUE;
}

BOOL MelodrithHelper::GetRenderPlan(RenderPlan& plan, bool asWritten) {
  std::lock_guard lock(mutex_);
  plan = RenderPlan();
  if (selected_ < 0) return FALSE;
  // A copy, so threads rendering the plan never read catalogue_ or variations_.
  plan.song = catalogue_.songs[static_cast<std::size_t>(selected_)];
  if (asWritten) {
    if (plan.song.trackNames.size() != 1) return FALSE;
    plan.arrangements.push_back(host_sdk::music::ArrangeAsWritten(plan.song));
    plan.names.push_back(plan.song.name);
    return TRUE;
  }
  for (const Arrangement& a : variations_) {
    plan.arrangements.push_back(a);
    plan.names.push_back(plan.song.rules[static_cast<std::size_t>(a.rule)].name);
  }
  return plan.arrangements.empty() ? FALSE : TRUE;
}

BOOL MelodrithHelper::RenderPlanItem(const RenderPlan& plan, int index, CString& trackPath,
                                     const host_sdk::music::WaveRenderer::RenderControl& control) {
  trackPath.Empty();
  if (index < 0 || index >= static_cast<int>(plan.arrangements.size())) return FALSE;
  return RenderToFile(plan.song, plan.arrangements[static_cast<std::size_t>(index)], trackPath, control);
}

std::uintmax_t MelodrithHelper::PlanItemBytes(const RenderPlan& plan, int index) const {
  if (index < 0 || index >= static_cast<int>(plan.arrangements.size())) return 0;
  // Expected file size, the same one RenderToFile checks before reuse: 44 plus 4 per frame, e.g.
  // 441000 frames (10 s at 44100 Hz) give 1764044 bytes.
  return 44 + static_cast<std::uintmax_t>(host_sdk::music::ArrangementFrames(
                  plan.arrangements[static_cast<std::size_t>(index)], sampleRate_)) * 4;
}

void MelodrithHelper::KeepRender(const CString& trackPath) {
  const std::filesystem::path p = ToPath(trackPath);
  std::error_code ec;
  // Only files directly in this engine's Renders folder are listed; if the comparison fails,
  // equivalent reports false and nothing is kept.
  if (p.empty() || !std::filesystem::equivalent(p.parent_path(), folder_ / "Renders", ec)) return;
  const std::string name = p.filename().string();
  std::lock_guard lock(keptMutex_);
  // Recorded for the session before the list is written, so a failed write still spares the file
  // from pruning; a repeat call returns without file I/O.
  if (!keptThisSession_.insert(name).second) return;
  {
    std::ifstream in(KeptListPath());
    for (std::string line; std::getline(in, line);)
      if (line == name) return;
  }
  // The list is scanned first so each name is appended at most once.
  std::ofstream out(KeptListPath(), std::ios::app);
  out << name << '\n';
  out.flush();
  if (!out) ddumpf(L"music: %s could not be listed as kept; it stays for this session", FromPath(p));
}

void MelodrithHelper::PruneRenders(const std::vector<CString>& inUse, std::uintmax_t budgetBytes) {
  const std::filesystem::path renders = folder_ / "Renders";
  // No render is found or finished while its neighbours are deleted.
  std::lock_guard rendering(renderMutex_);
  std::lock_guard lock(keptMutex_);
  std::set<std::string> spared = keptThisSession_;
  // In-use files are matched by file name only, as are kept ones.
  for (const CString& path : inUse) spared.insert(ToPath(path).filename().string());
  {
    std::ifstream in(KeptListPath());
    for (std::string line; std::getline(in, line);) spared.insert(line);
  }
  struct Render {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    std::uintmax_t bytes;
  };
  std::vector<Render> others;
  std::error_code ec;
  // A missing Renders folder sets ec and the loop does not run.
  for (const auto& entry : std::filesystem::directory_iterator(renders, ec)) {
    const std::filesystem::path& p = entry.path();
    // The kept list itself and any non-wave file are never deleted.
    if (p.extension() != ".wav" || spared.count(p.filename().string()) || !entry.is_regular_file(ec)) continue;
    others.push_back({p, entry.last_write_time(ec), entry.file_size(ec)});
  }
  // Newest first. Sizes accumulate, and once the total passes the budget every older file goes:
  // with budget 100 and sizes 40, 50, 30 the totals are 40, 90, 120 and only the oldest is
  // deleted.
  std::sort(others.begin(), others.end(), [](const Render& a, const Render& b) { return a.time > b.time; });
  std::uintmax_t total = 0;
  for (const Render& r : others) {
    total += r.bytes;
    if (total > budgetBytes) std::filesystem::remove(r.path, ec);
  }
}

// The name is id, rule or "w", milliseconds and a 16-digit hex hash of everything the audio
// depends on. Any change therefore gives a new name, so a file is reused only for identical
// content, and superseded files are left to pruning. Example: "calm_piano-2-95500-<hash>.wav".
std::filesystem::path MelodrithHelper::RenderPath(const Song& song, const Arrangement& a) const {
  const CString font = GetSoundFontPath();
  const std::filesystem::path fontPath = ToPath(font);
  std::error_code ec;
  const auto fontSize = std::filesystem::file_size(fontPath, ec);
  // Errors are ignored: a font that cannot be read hashes the standard error values, which still
  // change when it appears.
  const auto fontTime = std::filesystem::last_write_time(fontPath, ec).time_since_epoch().count();

  // The name says what the file holds, so a file made once serves again.
  std::uint64_t h = 1469598103934665603ull;
  h = Mix(h, std::to_string(host_sdk::music::kCatalogueVersion));
  h = Mix(h, song.id);
  char numbers[160];
  // Tempo is hashed to six decimals, so smaller differences share a file.
  std::snprintf(numbers, sizeof numbers, "%.6f|%d|%d|%d|%d|%d|%d|%d", a.tempo, a.bodyBars, sampleRate_,
                song.intro.bars, song.body.bars, song.ending.bars, song.beatsPerBar, a.rule);
  h = Mix(h, numbers);
  if (a.rule >= 0) {
    const auto& r = song.rules[static_cast<std::size_t>(a.rule)];
    h = Mix(h, WideToUtf8(r.name.View()));
    for (int t : r.tracks) h = Mix(h, std::to_string(t));
  }
  // The serialised MIDI of each section is hashed, so edited material never reuses an old render.
  for (const auto* s : {&song.intro, &song.body, &song.ending}) h = Mix(h, host_sdk::music::WriteMidiFile(s->material));
  h = Mix(h, WideToUtf8(font.View()) + "|" + std::to_string(fontSize) + "|" + std::to_string(fontTime));
  // Files of the louder, normalised renders never pass for older quiet ones.
  h = Mix(h, "peak " + std::to_string(host_sdk::music::WaveRenderer::kTargetPeak));
  char name[200];
  std::snprintf(name, sizeof name, "%s-%s-%lld-%016llx.wav", song.id.c_str(),
                a.rule >= 0 ? std::to_string(a.rule).c_str() : "w", static_cast<long long>(std::llround(a.seconds * 1000)),
                static_cast<unsigned long long>(h));
  return folder_ / "Renders" / name;
}

// Path and frame count are worked out before renderMutex_ is taken. mutex_ is taken inside
// renderMutex_ on failure, so no caller may hold mutex_ while calling this.
BOOL MelodrithHelper::RenderToFile(const Song& song, const Arrangement& a, CString& path,
                                   const host_sdk::music::WaveRenderer::RenderControl& control) {
  const CString font = GetSoundFontPath();
  const std::filesystem::path fontPath = ToPath(font);
  std::error_code ec;
  const std::int64_t frames = host_sdk::music::ArrangementFrames(a, sampleRate_);
  const std::filesystem::path target = RenderPath(song, a);

  std::lock_guard lock(renderMutex_);
  // A file of the exact expected size is reused; a missing or shorter one, such as from an
  // interrupted render, is rendered again over the same path.
  if (std::filesystem::is_regular_file(target, ec) &&
      std::filesystem::file_size(target, ec) == 44 + static_cast<std::uintmax_t>(frames) * 4) {
    path = FromPath(target);
    return TRUE;
  }
  std::string error;
  std::filesystem::create_directories(target.parent_path(), ec);
  // Created once at the engine's sample rate and used only under renderMutex_; the sound font is
  // set on every call, so a font change takes effect.
  if (!renderer_) renderer_ = std::make_unique<host_sdk::music::WaveRenderer>(sampleRate_);
  if (!renderer_->UseSoundFont(fontPath, error) ||
      !renderer_->Render(host_sdk::music::ArrangementEvents(song, a, sampleRate_), frames, target, error, control)) {
    // A cancelled render returns FALSE without setting the last error text.
    if (control.cancel && control.cancel->load()) return FALSE;
    std::lock_guard state(mutex_);
    error_ = Wide(error);
    ddumpf(L"music: %s", error_);
    return FALSE;
  }
  path = FromPath(target);
  return TRUE;
}

BOOL MelodrithHelper::GetMelodrithDataByString(const CString& trackPath, CString& songName, CString& style,
                                               CString& variation, CString& description) {
  songName.Empty();
  style.Empty();
  variation.Empty();
  description.Empty();
  const std::filesystem::path p = ToPath(trackPath);
  std::error_code ec;
  if (p.extension() != ".wav" ||
      !std::filesystem::equivalent(p.parent_path(), folder_ / "Renders", ec))
    return FALSE;
  // "<song id>-<rule or w>-<milliseconds>-<hash>"
  const std::string stem = p.stem().string();
  // The first three dashes split the stem; song ids allow no dash. Example:
  // "calm_piano-2-95500-..." gives id "calm_piano", rule "2", ms "95500". The hash itself is not
  // checked.
  const std::size_t a = stem.find('-'), b = stem.find('-', a + 1), c = stem.find('-', b + 1);
  if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return FALSE;
  const std::string id = stem.substr(0, a), rule = stem.substr(a + 1, b - a - 1), ms = stem.substr(b + 1, c - b - 1);
  // At most 9 digits, so stol cannot overflow even a 32-bit long.
  if (ms.empty() || ms.size() > 9 || ms.find_first_not_of("0123456789") != std::string::npos) return FALSE;
  std::lock_guard lock(mutex_);
  if (!EnsureLoadedLocked()) return FALSE;
  for (const Song& song : catalogue_.songs) {
    if (song.id != id) continue;
    int r = -1;
    if (rule != "w") {
      // Digits only, at most 3, so stoi cannot throw and r is never negative.
      if (rule.empty() || rule.size() > 3 || rule.find_first_not_of("0123456789") != std::string::npos) return FALSE;
      r = std::stoi(rule);
      if (r >= static_cast<int>(song.rules.size())) return FALSE;
      variation = song.rules[static_cast<std::size_t>(r)].name;
    }
    songName = song.name;
    style = catalogue_.styles[static_cast<std::size_t>(song.style)];
    // Truncated to whole seconds: 95500 ms gives 95 s, described as "1:35, 120 BPM" at tempo 120.
    const long total = std::stol(ms) / 1000;
    description.Format(L"%d:%02d, %d BPM", static_cast<int>(total / 60), static_cast<int>(total % 60),
                       static_cast<int>(std::lround(song.tempo)));
    return TRUE;
  }
  return FALSE;
}

void MelodrithHelper::Play() {
  std::lock_guard lock(mutex_);
  // Only a flag: it is set only with a song selected, and no audio is produced here.
  playing_ = selected_ >= 0;
}

void MelodrithHelper::Stop() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

BOOL MelodrithHelper::IsPlaying() const {
  std::lock_guard lock(mutex_);
  return playing_ ? TRUE : FALSE;
}

BOOL MelodrithHelper::SeekPosition(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return FALSE;
  std::lock_guard lock(mutex_);
  // Not bounded by the song's length.
  position_ = seconds;
  return TRUE;
}

double MelodrithHelper::GetPosition() const {
  std::lock_guard lock(mutex_);
  return position_;
}

// Builds an answer in the shape PopMelodrithDialog reads: the font as the only text and the flags
// as values.
ModalAnswer MelodrithHelper::MakeDialogAnswer(INT_PTR result, const CString& soundFont,
                                              std::vector<std::int64_t> shown) {
  ModalAnswer a = ModalAnswer::Result(result);
  a.texts = {soundFont};
  a.values = std::move(shown);
  return a;
}

INT_PTR MelodrithHelper::PopMelodrithDialog(CWnd* parent) {
  ModalRequest request;
  request.kind = ModalRequest::Kind::Dialog;
  request.name = kDialogName;
  request.title = L"Melodrith";
  request.owner = parent ? parent->GetSafeHwnd() : nullptr;
  {
    std::lock_guard lock(mutex_);
    // The catalogue must be loaded before the song list for the request can be built.
    if (!EnsureLoadedLocked()) {
      const CString why = error_;
      DumpMessageBox(why, MB_OK | MB_ICONERROR);
      return IDCANCEL;
    }
  }
  // The raw setting, not GetSoundFontPath, so empty means the default font both in the request and
  // in the comparison after the answer.
  const CString font = [&] {
    StringReg setting(HKEY_CURRENT_USER, SettingsKey(), L"SoundFont");
    return CString(setting);
  }();
  request.texts.push_back(font);
  {
    std::lock_guard lock(mutex_);
    for (const Song& s : catalogue_.songs) {
      request.texts.push_back(s.name);
      request.values.push_back(s.enabled ? 1 : 0);
    }
  }
  // mutex_ is not held while the dialog is up, so other threads can keep calling the engine.
  const ModalAnswer answer = PresentModal(request);
  if (answer.result != IDOK) return answer.result;

  // The answer must carry one flag per song sent; otherwise nothing is applied.
  if (answer.texts.empty() || answer.values.size() != request.values.size()) {
    DumpMessageBox(L"The music dialog gave an answer that does not fit the catalogue; nothing was changed.",
                   MB_OK | MB_ICONERROR);
    return IDCANCEL;
  }
  const CString chosenFont = answer.texts.front();
  if (!chosenFont.IsEmpty() && !LooksLikeSoundFont(chosenFont)) {
    DumpMessageBox(CString(L"Not a sound font: ") + chosenFont, MB_OK | MB_ICONERROR);
    return IDCANCEL;
  }
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    // A copy is edited and saved first; catalogue_ is replaced only after the save succeeds, so a
    // failed save leaves memory and disk agreeing.
    host_sdk::music::Catalogue edited = catalogue_;
    for (std::size_t i = 0; i < edited.songs.size(); ++i) {
      const bool shown = answer.values[i] != 0;
      if (edited.songs[i].enabled != shown) {
        edited.songs[i].enabled = shown;
        changed = true;
      }
    }
    if (changed) {
      std::string error;
      if (!host_sdk::music::SaveEnabledFlags(folder_, edited, error)) {
        error_ = Wide(error);
        const CString why = error_;
        DumpMessageBox(why, MB_OK | MB_ICONERROR);
        return IDCANCEL;
      }
      catalogue_ = std::move(edited);
      choices_ = SongsOfStyleLocked(searchType_ == MELODRITH_SEARCH_COMPOSER);
      // Enabling or disabling songs renumbers title indexes and the search, so the selection, its
      // variations and the preview state are dropped.
      selected_ = selectedTitle_ = -1;
      variations_.clear();
      playing_ = false;
    }
  }
  // A new font also changes render names through RenderPath's hash, so renders made with the old
  // font are not reused.
  if (chosenFont != font) {
    SetSoundFontSetting(chosenFont);
    changed = true;
  }
  return changed ? MELODRITH_CATALOGUE_CHANGED : IDOK;
}

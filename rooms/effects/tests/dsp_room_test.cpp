/*
 * Drives the effect and transition rooms inside a RoomHost against DSP engines built from
 * catalogue JSON. The tests cover loading, the thumbnail cache, lookups during loading, category
 * tables and filters, the custom list and its state-file bytes, hover previews, the random pick,
 * context menus, item pictures and list texts. The DspRoomTest fixture points settings and app
 * data at a temp folder and builds each room through Make in the panel's order. CountingEngine
 * wraps an engine to count CreateDsp calls per id, and it can hold Enumerate at its start, which
 * lets a test catch the loader partway through.
 */
#include <gtest/gtest.h>

#include <thread>

#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resources.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/dsp/dsp_engine.h"
#include "host_sdk/dsp/dsp_thumb_cache.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

using host_sdk::DspEngine;
using qv::test::TempFolder;

// RGBA at 4 bytes per pixel gives 120 * 90 * 4 = 43,200 bytes per poster-sized picture.
constexpr int kPosterWidth = 120;
constexpr int kPosterHeight = 90;
constexpr std::size_t kPictureBytes = std::size_t(kPosterWidth) * kPosterHeight * 4;

// The catalogue engine, counting what the rooms ask of it; Enumerate can be
// held at its start until the test releases it.
class CountingEngine : public IDspEngine {
 public:
  // Takes ownership of the wrapped engine and forwards every call to it.
  explicit CountingEngine(std::unique_ptr<DspEngine> engine) : engine_(std::move(engine)) {}

  // entered_ is set and announced before the wait, so WaitUntilEntered returns even while
  // Enumerate is held; no effect is added until Release.
  void Enumerate(DspEnumCallback callback) override {
    {
      std::unique_lock lock(mutex_);
      entered_ = true;
      cv_.notify_all();
      // Hold sets held_ without the mutex, so it is called before StartLoadThread and the loader
      // then sees it.
      cv_.wait(lock, [this] { return !held_; });
    }
    engine_->Enumerate(callback);
  }
  BOOL CreateDsp(const char* id, IDspObject** out) override {
    {
      std::lock_guard lock(mutex_);
      // A null id is counted under the empty string.
      ++creates_[id ? id : ""];
    }
    return engine_->CreateDsp(id, out);
  }
  // Releases are forwarded but not counted; LiveObjects on the inner engine shows what is still
  // open.
  void ReleaseDsp(IDspObject* object) override { engine_->ReleaseDsp(object); }

  void Hold() { held_ = true; }
  void WaitUntilEntered() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return entered_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    cv_.notify_all();
  }
  // operator[] inserts a zero for an unseen id, so an id never asked for reads as 0 creates.
  int Creates(const std::string& id) {
    std::lock_guard lock(mutex_);
    return creates_[id];
  }
  int AllCreates() {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [id, count] : creates_) n += count;
    return n;
  }
  // Called between phases, so that Creates counts only the calls of the next phase.
  void ResetCounts() {
    std::lock_guard lock(mutex_);
    creates_.clear();
  }
  DspEngine& Inner() { return *engine_; }

 private:
  std::unique_ptr<DspEngine> engine_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool held_ = false;
  bool entered_ = false;
  std::map<std::string, int> creates_;
};

std::unique_ptr<DspEngine> CatalogueEngine() { return DspEngine::FromFile(QV_SYSTEM_DIR "/dsp_catalogue.json"); }

// An engine of the test's own entries.
std::unique_ptr<DspEngine> EngineOf(const char* json) {
  // In these tests, kind 10 entries are listed by the effect room and kind 20 entries by the
  // transition room.
  return std::make_unique<DspEngine>(host_sdk::ParseDspCatalogue(json));
}

class DspRoomTest : public ::testing::Test {
 protected:
  DspRoomTest() : engine(CatalogueEngine()) {
    // Each test gets fresh settings and app data under its own temp folder, so cached thumbnails
    // and saved ids start empty.
    host_sdk::UseSettingsFolder(folder / "settings");
    SetApplicationDataPath(CString((folder.path().wstring() + L"/appdata/").c_str()));
  }
  ~DspRoomTest() override {
    // The rooms are destroyed first, while the settings store and data path still exist, and only
    // then are those reset.
    effects.reset();
    transitions.reset();
    SetApplicationDataPath(CString());
    host_sdk::SetSettingsStore(nullptr);
  }

  // Made as the panel makes them: metrics, engine, then the window.
  template <class Room>
  std::unique_ptr<Open<Room>> Make(UINT id, UINT secondId, const wchar_t* name, IDspEngine* dsp) {
    auto room = std::make_unique<Open<Room>>(host.Panel(), host.layout.get(), &kRoomRect, id);
    // The item is 136 x 104 with the poster at (8, 6)-(128, 96) and a 120 x 90 picture; the
    // item-picture test checks these sizes.
    room->SetItemMetrics(136, 104, 24, 22, CRect(8, 6, 128, 96), CRect(0, 0, kPosterWidth, kPosterHeight));
    // The engine is set before Create, as the panel does.
    room->SetDspContext(dsp);
    EXPECT_TRUE(room->Create(L"", name, WS_CHILD | WS_VISIBLE, kRoomRect, host.Panel(), id, secondId,
                             host.layout.get(), 0));
    // Clears messages recorded during creation, so each test's CountSent starts from zero.
    host.host.MainWindow().Clear();
    return room;
  }
  Open<CEffectRoom>& Effects(IDspEngine* dsp) {
    effects = Make<CEffectRoom>(CEffectRoom::kRoomId, 1458, L"EffectRoom", dsp);
    return *effects;
  }
  Open<CTransitionRoom>& Transitions(IDspEngine* dsp) {
    transitions = Make<CTransitionRoom>(CTransitionRoom::kRoomId, 1459, L"TransitionRoom", dsp);
    return *transitions;
  }
  // The list's hover notification, as the list sends it.
  static void Hover(CVirtualDspRoom& room, CLibListCtrl* list, int item) {
    // The hot item is set before the notice, because the room reads the hot item when it handles
    // NM_HOVER.
    list->SetHotItem(item);
    NMHDR header;
    header.hwndFrom = list->GetSafeHwnd();
    header.idFrom = room.GetDlgCtrlID();
    header.code = NM_HOVER;
    room.SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  }
  // TRUE looks up the position in the shown list, which is the index used for list items.
  static int IndexOf(Open<CEffectRoom>& room, const char* id) { return room.FindById(id, TRUE); }
  std::filesystem::path CacheFile(const char* id, int kind) {
    CString path;
    GetDSPThumbCacheFilePath(path, id, kind);
    return std::filesystem::path(path.GetString());
  }

  TempFolder folder;
  RoomHost host;
  std::unique_ptr<DspEngine> engine;
  std::unique_ptr<Open<CEffectRoom>> effects;
  std::unique_ptr<Open<CTransitionRoom>> transitions;
};

// Counts catalogue entries of one kind, to compare with the number of entities a room made.
int CountKind(const DspEngine& engine, int kind) {
  int n = 0;
  for (const auto& spec : engine.Catalogue()) n += spec.kind == kind;
  return n;
}

// --- loading ----------------------------------------------------------------

TEST_F(DspRoomTest, EffectLoaderThreadListsEveryEffectWithThumbnailAndCategories) {
  auto& room = Effects(engine.get());
  // InitCategories on a new room finishes the load before returning, as the assertion right after
  // it shows.
  room.InitCategories();
  ASSERT_TRUE(room.IsLoadFinished());
  // Every video effect in the catalogue becomes exactly one entity.
  ASSERT_EQ(static_cast<int>(room.Entities().size()), CountKind(*engine, DSP_KIND_VIDEO_EFFECT));
  int threeD = 0;
  for (ENTITY* entity : room.Entities()) {
    auto* effect = dynamic_cast<EFFECTENTITY*>(entity);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetType(), EDIT_OBJECT_EFFECT);
    EXPECT_EQ(effect->m_nRoomKind, ROOM_KIND_EFFECT);
    ASSERT_NE(effect->m_pThumbnail, nullptr) << effect->m_strId.GetString();
    // Adds each entity's 3D flag; at least one catalogue effect has to be 3D.
    threeD += effect->m_nEngineFlag;
  }
  EXPECT_GT(threeD, 0);
  // Shown: every effect; the category list starts with the custom list and holds the 3D category.
  EXPECT_EQ(room.GetItemCount(TRUE), static_cast<int>(room.Entities().size()));
  int code = -1;
  wchar_t name[64] = {};
  ASSERT_TRUE(room.GetItemInfo(0, &code, name, 64));
  // Category entry 0 is the custom list, with code 99 and string 945.
  EXPECT_EQ(code, 99);
  EXPECT_EQ(CString(name), LoadResString(945));
  bool has3D = false;
  for (const auto& entry : room.GetCategoryList()) has3D |= entry.code == 1000;
  EXPECT_TRUE(has3D);
  // An index one past the category list's end is refused.
  EXPECT_FALSE(room.GetItemInfo(static_cast<int>(room.GetCategoryList().size()), &code, name, 64));
  // The categories-ready notice goes to the panel exactly once.
  EXPECT_EQ(host.CountSent(WM_DSP_ROOM_CATEGORIES_READY), 1);
  // Shown a second time, the room neither loads nor reports its categories again.
  room.InitCategories();
  EXPECT_EQ(host.CountSent(WM_DSP_ROOM_CATEGORIES_READY), 1);
}

TEST_F(DspRoomTest, TransitionLoaderThreadAddsBothAudioTransitionsLast) {
  auto& room = Transitions(engine.get());
  room.StartLoadThread();
  // Two starts still yield one set of entities: the catalogue's transitions plus the two audio
  // ones.
  room.StartLoadThread();  // the panel's early start and the first showing: one load
  room.WaitForLoad();
  const auto& all = room.Entities();
  ASSERT_EQ(static_cast<int>(all.size()), CountKind(*engine, DSP_KIND_TRANSITION) + 2);
  auto* linear = dynamic_cast<TRANSITIONENTITY*>(all[all.size() - 2]);
  auto* exponential = dynamic_cast<TRANSITIONENTITY*>(all.back());
  ASSERT_TRUE(linear && exponential);
  EXPECT_STREQ(linear->m_strId.GetString(), kAudioTransitionLinear);
  EXPECT_STREQ(exponential->m_strId.GetString(), kAudioTransitionExponential);
  for (auto* audio : {linear, exponential}) {
    EXPECT_EQ(audio->GetType(), EDIT_OBJECT_AUDIO_TRANSITION);
    // Both audio transitions carry category 300, named by string 17296, as in the category table
    // test.
    EXPECT_EQ(audio->m_nNumericId, 300);
    EXPECT_EQ(audio->m_strLastFolderKey, LoadResString(17296));
  }
  EXPECT_EQ(all.front()->GetType(), EDIT_OBJECT_TRANSITION);
  EXPECT_EQ(room.CountCategoryItems(L"300"), 2);
}

TEST_F(DspRoomTest, WithoutAnEngineOnlyTheAudioTransitionsAndFixedCategoriesExist) {
  auto& fx = Effects(nullptr);
  auto& tr = Transitions(nullptr);
  // Without an engine, loading still finishes and the fixed categories still appear.
  fx.InitCategories();
  tr.InitCategories();
  EXPECT_TRUE(fx.Entities().empty());
  ASSERT_EQ(tr.Entities().size(), 2u);
  // The audio transitions have no thumbnail when there is no engine.
  for (ENTITY* entity : tr.Entities()) EXPECT_EQ(dynamic_cast<DSPENTITY*>(entity)->m_pThumbnail, nullptr);
  std::set<int> codes;
  for (const auto& entry : tr.GetCategoryList()) codes.insert(entry.code);
  EXPECT_EQ(codes, (std::set<int>{99, 300, 1000}));
  EXPECT_EQ(tr.GetCategoryList().front().code, 99);
  ENTITY* picked = nullptr;
  EXPECT_TRUE(tr.HasNoTransitions());
  // With no video transitions at all, the random pick fails.
  EXPECT_FALSE(tr.GetRandomEntity(&picked, nullptr));
}

TEST_F(DspRoomTest, DuplicateIdsMakeOneEntityAndUnnamedCategoriesStillGetAKey) {
  // A and C share category 1, B's category 42 has no string, and T is kind 20, so the effect room
  // skips it.
  auto custom = EngineOf(R"({"dsps": [
    {"id": "A", "name": "First", "kind": 10, "category": 1, "chain": "negate"},
    {"id": "B", "name": "Odd", "kind": 10, "category": 42, "chain": "hflip"},
    {"id": "C", "name": "Again", "kind": 10, "category": 1, "chain": "vflip"},
    {"id": "T", "name": "Not an effect", "kind": 20, "category": 50, "xfade": "fade"}]})");
  auto& room = Effects(custom.get());
  // Taking A first makes the engine's own A a duplicate, so three entities remain: A, B and C.
  ASSERT_TRUE(room.AddEffect(L"First", "A", 1, 0, 0));  // taken before the engine's own A
  room.InitCategories();
  ASSERT_EQ(room.Entities().size(), 3u);
  EXPECT_STREQ(room.Entities()[0]->m_szName, L"First");
  const auto& map = room.GetCategoryMap();
  // Keys 3 and 4 hold codes 1 and 42 in the order the engine reported them. A and C share one
  // entry, so the map has 4 entries.
  ASSERT_TRUE(map.count(3) && map.count(4) && map.count(99) && map.count(1000));
  EXPECT_EQ(map.at(3).code, 1);
  EXPECT_EQ(map.at(4).code, 42);
  // A code with no string still gets an entry, with an empty name.
  EXPECT_TRUE(map.at(4).name.IsEmpty());
  EXPECT_EQ(map.size(), 4u);
}

// --- thumbnails and their cache -----------------------------------------------

TEST_F(DspRoomTest, ThumbnailsAreRenderedOnceThenReadFromTheCache) {
  CountingEngine counting(CatalogueEngine());
  {
    // The reference goes out of scope with the block, but the fixture's effects member keeps the
    // room alive.
    auto& room = Effects(&counting);
    room.InitCategories();
  }
  const std::vector<DSPENTITY*> first = [&] {
    std::vector<DSPENTITY*> v;
    for (ENTITY* e : effects->Entities()) v.push_back(dynamic_cast<DSPENTITY*>(e));
    return v;
  }();
  const auto negative = CacheFile("QV_VE_Negative", DSP_THUMB_CACHE_EFFECTS);
  // The first load writes each effect's render to its cache file as a PNG.
  ASSERT_TRUE(std::filesystem::exists(negative));
  EXPECT_EQ(GetImageFormat(CString(negative.wstring().c_str())), IMAGE_FORMAT_PNG);
  // A render and a 3D query per effect.
  EXPECT_EQ(counting.Creates("QV_VE_Negative"), 2);
  std::map<std::string, std::vector<BYTE>> pictures;
  for (DSPENTITY* dsp : first) {
    // Copies each first picture before the second room replaces the first room's entities.
    pictures[dsp->m_strId.GetString()].assign(dsp->m_pThumbnail.get(), dsp->m_pThumbnail.get() + kPictureBytes);
    // Every alpha byte is opaque, whatever the engine rendered.
    for (std::size_t i = 3; i < kPictureBytes; i += 4) ASSERT_EQ(dsp->m_pThumbnail[i], 255);
  }

  // Counts reset so the second load is counted alone; making the second room destroys the first.
  counting.ResetCounts();
  auto& again = Effects(&counting);
  again.InitCategories();
  for (ENTITY* entity : again.Entities()) {
    auto* dsp = dynamic_cast<DSPENTITY*>(entity);
    // Only the 3D query reaches the engine; the picture is the cached one.
    EXPECT_EQ(counting.Creates(dsp->m_strId.GetString()), 1) << dsp->m_strId.GetString();
    // The cached picture matches the first render byte for byte.
    EXPECT_EQ(std::memcmp(dsp->m_pThumbnail.get(), pictures[dsp->m_strId.GetString()].data(), kPictureBytes), 0);
  }
}

TEST_F(DspRoomTest, ACachedPictureOfAnotherSizeOrABrokenFileIsRenderedAgain) {
  auto& room = Transitions(engine.get());
  room.InitCategories();
  const char* id = "QV_TR_CrossFade";
  const auto file = CacheFile(id, DSP_THUMB_CACHE_TRANSITIONS);
  int width = 0, height = 0;
  // A reference render, made through the plain engine, that every spoiled case has to reproduce.
  std::unique_ptr<BYTE[]> good(room.RenderThumbnail(id, &width, &height, FALSE, 0));
  ASSERT_TRUE(good);
  EXPECT_EQ(width, kPosterWidth);
  EXPECT_EQ(height, kPosterHeight);

  // Each case spoils the cache file differently; each one must lead to exactly one new create and
  // a rewritten file.
  struct Case {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"small picture",
       [&] {
         // A 10 x 10 picture, smaller than the poster.
         std::vector<BYTE> tiny(10 * 10 * 4, 0x7F);
         ASSERT_TRUE(SaveImageFromBuffer(tiny.data(), 10, 10, CString(file.wstring().c_str()), 75));
       }},
      {"tall picture",
       [&] {
         // The right width but twice the height: 120 x 180.
         std::vector<BYTE> tall(std::size_t(kPosterWidth) * kPosterHeight * 2 * 4, 0x7F);
         ASSERT_TRUE(
             SaveImageFromBuffer(tall.data(), kPosterWidth, kPosterHeight * 2, CString(file.wstring().c_str()), 75));
       }},
      {"not a picture", [&] { TempFolder::Write(file, "not a png"); }},
  };
  CountingEngine counting(CatalogueEngine());
  // The engine is swapped after loading, so only the re-renders reach the counting engine.
  room.SetDspContext(&counting);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    counting.ResetCounts();
    std::unique_ptr<BYTE[]> picture(room.RenderThumbnail(id, &width, &height, FALSE, 0));
    ASSERT_TRUE(picture);
    // One create means the spoiled file was not taken as a cache hit.
    EXPECT_EQ(counting.Creates(id), 1);
    EXPECT_EQ(std::memcmp(picture.get(), good.get(), kPictureBytes), 0);
    // The file holds the poster-sized render again.
    HBITMAP cached = LTLoadDIBFromFile(CString(file.wstring().c_str()));
    BITMAP info{};
    ASSERT_TRUE(cached && GetObject(cached, sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, kPosterWidth);
    EXPECT_EQ(info.bmHeight, kPosterHeight);
    DeleteObject(cached);
  }
}

TEST_F(DspRoomTest, AnIdTheEngineCannotMakeGetsNoCacheFile) {
  auto& fx = Effects(engine.get());
  auto& tr = Transitions(engine.get());
  fx.InitCategories();
  tr.InitCategories();
  int width = 0, height = 0;
  // The effect room hands back the empty picture, the transition room none; neither is cached.
  std::unique_ptr<BYTE[]> effect(fx.RenderThumbnail("QV_Nothing", &width, &height, FALSE, 0));
  // The effect room returns a picture, all zero bytes, even for an unknown id.
  ASSERT_TRUE(effect);
  EXPECT_TRUE(std::all_of(effect.get(), effect.get() + kPictureBytes, [](BYTE b) { return b == 0; }));
  // The transition room returns null for the same id.
  EXPECT_EQ(tr.RenderThumbnail("QV_Nothing", &width, &height, FALSE, 0), nullptr);
  EXPECT_FALSE(std::filesystem::exists(CacheFile("QV_Nothing", DSP_THUMB_CACHE_EFFECTS)));
  EXPECT_FALSE(std::filesystem::exists(CacheFile("QV_Nothing", DSP_THUMB_CACHE_TRANSITIONS)));
}

TEST_F(DspRoomTest, AudioTransitionThumbnailsAreTheSkinPictures) {
  auto& room = Transitions(engine.get());
  room.InitCategories();
  // The audio thumbnails are copied from these skin images, not rendered by the engine.
  for (const auto& [id, tag] : {std::pair{kAudioTransitionLinear, L"IDC_STATIC_CONSTANT_GAIN"},
                                std::pair{kAudioTransitionExponential, L"IDC_STATIC_CONSTANT_POWER"}}) {
    std::vector<BYTE> expected(kPictureBytes);
    ASSERT_TRUE(GetDIBitsInRGBA(host.layout->LoadImageTag(tag), expected.data()));
    ENTITY* entity = nullptr;
    ASSERT_TRUE(room.FindEntityById(&entity, nullptr, id));
    EXPECT_EQ(std::memcmp(dynamic_cast<DSPENTITY*>(entity)->m_pThumbnail.get(), expected.data(), kPictureBytes), 0);
  }
}

// --- look-ups -------------------------------------------------------------------

TEST_F(DspRoomTest, LookupsDuringTheLoaderThreadWaitForTheLoadedList) {
  CountingEngine counting(CatalogueEngine());
  // Held before the loader starts, so Enumerate stops before any effect is added.
  counting.Hold();
  auto& room = Effects(&counting);
  room.StartLoadThread();
  // Waits until the loader is inside Enumerate, so the lookup below really overlaps the load.
  counting.WaitUntilEntered();
  EXPECT_FALSE(room.IsLoadFinished());
  // The loader goes on while the GUI thread asks; the answer is the loaded list's.
  std::thread release([&counting] { counting.Release(); });
  ENTITY* entity = nullptr;
  // A sentinel that the lookup must overwrite.
  int position = 7;
  ASSERT_TRUE(room.FindEntityById(&entity, &position, "QV_VE_Negative"));
  release.join();
  EXPECT_TRUE(room.IsLoadFinished());
  EXPECT_STREQ(dynamic_cast<DSPENTITY*>(entity)->m_strId.GetString(), "QV_VE_Negative");
  EXPECT_EQ(room.FindById("QV_VE_Negative", FALSE), 1);
  int width = 0, height = 0;
  std::unique_ptr<BYTE[]> picture(room.RenderThumbnail("QV_VE_Negative", &width, &height, FALSE, 0));
  EXPECT_NE(picture, nullptr);
  // After InitCategories, the shown-list lookup finds the effect as well.
  room.InitCategories();
  EXPECT_GE(room.FindById("QV_VE_Negative", TRUE), 0);
}

TEST_F(DspRoomTest, FindEntityByIdReportsNegatedArrayPositions) {
  auto custom = EngineOf(R"({"dsps": [
    {"id": "A", "name": "a", "kind": 10, "category": 0, "chain": "negate"},
    {"id": "B", "name": "b", "kind": 10, "category": 0, "chain": "hflip"},
    {"id": "C", "name": "c", "kind": 10, "category": 0, "chain": "vflip"}]})");
  auto& room = Effects(custom.get());
  room.InitCategories();
  const struct {
    const char* id;
    BOOL found;
    int position;
  } cases[] = {{"A", TRUE, 0}, {"C", TRUE, -2}, {"c", FALSE, 99}, {nullptr, FALSE, 99}};
  for (const auto& c : cases) {
    ENTITY* entity = nullptr;
    int position = 99;
    EXPECT_EQ(room.FindEntityById(&entity, &position, c.id), c.found) << (c.id ? c.id : "null");
    EXPECT_EQ(position, c.position) << (c.id ? c.id : "null");
  }
}

// --- categories and filtering ----------------------------------------------------

TEST(DspRoomTables, CategoryNamesComeFromTheirStrings) {
  const struct {
    int code;
    UINT string;
  } cases[] = {{0, 2618},   {2, 2622},   {4, 4683},   {5, 10606},  {20, 17385}, {29, 17394},
               {50, 2623},  {51, 2627},  {52, 2625},  {54, 2631},  {58, 4684},  {70, 17395},
               {74, 17399}, {100, 2636}, {107, 2643}, {300, 17296}, {3, 0},     {30, 0},
               {99, 0},     {1000, 0},   {-1, 0}};
  for (const auto& c : cases) {
    // Pre-filled, so the test proves the name is overwritten even when the load fails.
    CString name = L"x";
    EXPECT_EQ(CVirtualDspRoom::LoadCategoryName(c.code, name), c.string ? TRUE : FALSE) << c.code;
    EXPECT_EQ(name, c.string ? LoadResString(c.string) : CString()) << c.code;
  }
}

TEST(DspRoomTables, AcceleratorClassFollowsTheFirstRuleThatApplies) {
  const struct {
    const char* name;
    DWORD machine, caps;
    int expected;
  } cases[] = {
      {"generic wins over everything", 0x41, 0x402, 0},
      {"vendor A", 0x1, 0x2, 1},
      {"vendor B", 0x2 | 0x4, 0x8, 2},
      {"shared bits pick the machine's vendor", 0x2 | 0x4, 0x40, 2},
      {"generic 0x200 without vendor", 0x40, 0x200, 0},
      {"unmatched caps", 0x2 | 0x4, 0x200, 0},
      {"vendor C", 0x8, 0x100, 8},
      {"shared B with vendor A", 0x11, 0x400, 1},
      {"nothing", 0, 0xFFFF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CEffectRoom::AcceleratorClass(c.machine, c.caps), c.expected) << c.name;
}

TEST(DspRoomTables, PlugInVersionNumbers) {
  const struct {
    const char* id;
    int shown;
  } cases[] = {{"QV_VE_Negative", 6}, {"CES_PlugIn_0x", 6}, {"CES_PlugIn_5", 6}, {"CES_PlugIn_6a", 7},
               {"CES_PlugIn_7Glow", 8}, {"CES_PlugIn_9", 10}, {"ces_plugin_7", 6}};
  for (const auto& c : cases) EXPECT_EQ(CEffectRoom::ShownPlugInVersion(c.id), c.shown) << c.id;
}

TEST_F(DspRoomTest, FilterByCategory3DAndCustomList) {
  auto& room = Effects(engine.get());
  room.InitCategories();
  room.SetShowAll(FALSE);
  room.SetFolderView(TRUE);
  room.SetCustomListMember("QV_VE_Sepia", TRUE);
  room.SetCustomListMember("QV_VE_Negative", TRUE);
  // An id with no entity is stored, and it still counts among the saved ids below.
  room.SetCustomListMember("QV_Gone", TRUE);  // no such effect: listed, matches nothing

  const auto shownIds = [&] {
    std::set<std::string> ids;
    for (ENTITY* e : room.Shown()) ids.insert(dynamic_cast<DSPENTITY*>(e)->m_strId.GetString());
    return ids;
  };
  const auto expectedIds = [&](auto keep) {
    std::set<std::string> ids;
    for (ENTITY* e : room.Entities())
      if (keep(dynamic_cast<DSPENTITY*>(e))) ids.insert(dynamic_cast<DSPENTITY*>(e)->m_strId.GetString());
    return ids;
  };
  const struct {
    const char* name;
    int category;
    std::function<bool(DSPENTITY*)> keep;
  } cases[] = {
      {"engine category", 0, [](DSPENTITY* d) { return d->m_nNumericId == 0; }},
      {"3D", 1000, [](DSPENTITY* d) { return d->m_nEngineFlag == 1; }},
      {"custom list", 99,
       [](DSPENTITY* d) { return d->m_strId == "QV_VE_Sepia" || d->m_strId == "QV_VE_Negative"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    room.SetCategory(c.category);
    // The category takes effect only after RefreshItems rebuilds the shown list.
    room.RefreshItems();
    const auto expected = expectedIds(c.keep);
    // Guards against two empty sets passing the comparison trivially.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shownIds(), expected);
    CString key;
    key.Format(L"%d", c.category);
    // The count for the category key agrees with what the filter shows.
    EXPECT_EQ(room.CountCategoryItems(key), static_cast<int>(expected.size()));
  }
  // A key that is no number counts as code 0.
  EXPECT_EQ(room.CountCategoryItems(L""), room.CountCategoryItems(L"0"));
  // Three saved ids: both effects plus QV_Gone.
  EXPECT_EQ(room.GetSavedIds().GetSize(), 3);
}

TEST_F(DspRoomTest, CustomListAddsOnceRemovesQuietlyAndRefreshesOnlyInItsCategory) {
  auto& room = Effects(engine.get());
  room.InitCategories();
  host.host.MainWindow().Clear();
  room.SetCustomListMember("QV_VE_Sepia", TRUE);
  // A second add of the same id, removing an absent id and a null id are all ignored, leaving one
  // saved id.
  room.SetCustomListMember("QV_VE_Sepia", TRUE);
  room.SetCustomListMember("QV_VE_Absent", FALSE);
  room.SetCustomListMember(nullptr, TRUE);
  EXPECT_EQ(room.GetSavedIds().GetSize(), 1);
  EXPECT_EQ(host.CountSent(WM_ROOM_ALWAYS_NOTIFY), 0);  // not showing the custom list

  room.SetShowAll(FALSE);
  room.SetFolderView(TRUE);
  // While the custom list category is showing, adding an entry refreshes the list and sends one
  // always-notify.
  room.SetCategory(99);
  ASSERT_EQ(room.GetItemCount(TRUE), 1);
  host.host.MainWindow().Clear();
  room.SetCustomListMember("QV_VE_Negative", TRUE);
  EXPECT_EQ(room.GetItemCount(TRUE), 2);
  EXPECT_EQ(host.CountSent(WM_ROOM_ALWAYS_NOTIFY), 1);
  // Removes by shown index through SetCustomListMemberAt, the same call the panel's
  // DspRoomSetFavourite makes.
  room.SetCustomListMemberAt(room.FindById("QV_VE_Sepia", TRUE), FALSE);
  EXPECT_EQ(room.GetItemCount(TRUE), 1);
  EXPECT_FALSE(room.IsInCustomList("QV_VE_Sepia"));
}

TEST_F(DspRoomTest, DeleteKeyActsOnTheOpenFolderOrTheCustomList) {
  // Several effects can be selected only when the host's setting allows it.
  BoolReg multi(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect", FALSE);
  // Set before the room is created, because Create reads the value once to choose the list style.
  multi = TRUE;
  auto& room = Effects(engine.get());
  room.InitCategories();
  const char* ids[] = {"QV_VE_Sepia", "QV_VE_Negative", "QV_VE_Grayscale"};
  for (const char* id : ids) room.SetCustomListMember(id, TRUE);
  room.SetShowAll(FALSE);
  room.SetFolderView(TRUE);
  room.SetCategory(99);
  ASSERT_EQ(room.GetItemCount(TRUE), 3);
  room.List()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Items 0 and 2 are selected, so Delete takes two of the three entries out of the custom list.
  room.List()->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  host.host.MainWindow().Clear();
  room.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(room.GetSavedIds().GetSize(), 1);
  EXPECT_EQ(room.GetItemCount(TRUE), 1);
  // One custom-deleting notice and one always-notify for the whole selection.
  EXPECT_EQ(host.CountSent(WM_DSP_ROOM_CUSTOM_DELETING), 1);
  EXPECT_EQ(host.CountSent(WM_ROOM_ALWAYS_NOTIFY), 1);
  const std::size_t entities = room.Entities().size();

  // In a user folder the selection leaves the folder; the effects stay.
  ENTITY* sepia = nullptr;
  ASSERT_TRUE(room.FindEntityById(&sepia, nullptr, "QV_VE_Sepia"));
  // Gives Sepia a user folder, then shows that folder instead of the category view.
  sepia->AddFolderKey(L"F1");
  room.SetFolderView(FALSE);
  room.SetCurrentFolder(L"F1");
  room.SetCategory(-5);
  room.RefreshItems();
  ASSERT_EQ(room.GetItemCount(TRUE), 1);
  room.List()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  host.host.MainWindow().Clear();
  room.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_FALSE(sepia->HasFolderKey(L"F1"));
  EXPECT_EQ(room.GetItemCount(TRUE), 0);
  // Leaving a folder removes the key only; the number of entities stays the same.
  EXPECT_EQ(room.Entities().size(), entities);
  EXPECT_EQ(host.CountSent(WM_ROOM_LEAVING_FOLDER), 1);

  // Showing everything, Delete changes nothing.
  room.SetShowAll(TRUE);
  room.RefreshItems();
  room.List()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  room.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(room.Entities().size(), entities);
  EXPECT_EQ(room.GetSavedIds().GetSize(), 1);
}

// --- the state-file blocks --------------------------------------------------------

std::string Utf16(const char* text) {
  // Puts a zero byte after each ASCII character, which is the UTF-16 little-endian form of that
  // text.
  std::string bytes;
  for (const char* c = text; *c; ++c) bytes += std::string{*c, '\0'};
  return bytes;
}

TEST_F(DspRoomTest, CustomListBlocksAreWrittenByteForByte) {
  auto& fx = Effects(engine.get());
  auto& tr = Transitions(engine.get());
  const std::string longId(255, 'x');
  const struct {
    const char* name;
    CVirtualDspRoom* room;
    BOOL tagged;
    std::vector<const char*> ids;
    std::string bytes;
  } cases[] = {
      {"empty untagged", &fx, FALSE, {}, std::string("\0\0\0\0", 4)},
      {"empty tagged", &tr, TRUE, {}, "\xFF\xFE\xFF\x0E" + Utf16("TransitionRoom") + std::string("\0\0\0\0", 4)},
      {"one id tagged", &fx, TRUE, {"AB"},
       "\xFF\xFE\xFF\x0A" + Utf16("EffectRoom") + std::string("\x01\0\0\0", 4) + "\xFF\xFE\xFF\x02" + Utf16("AB")},
      {"long id", &tr, FALSE, {longId.c_str()},
       std::string("\x01\0\0\0", 4) + "\xFF\xFE\xFF\xFF\xFF" + std::string(1, '\0') + Utf16(longId.c_str())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Switches the tag on or off for this case only.
    host.host.BasicSetting().record.bTaggedStateFile = c.tagged;
    // Both rooms are reused across cases, so the saved ids are cleared first.
    c.room->GetSavedIds().RemoveAll();
    for (const char* id : c.ids) c.room->SetCustomListMember(id, TRUE);
    CArchive out;
    c.room->Serialize(out);
    EXPECT_EQ(out.Bytes(), c.bytes);
  }
  // 4 bytes of marker and length + 20 for "EffectRoom" + 4 for the count + 4 bytes of marker and
  // length + 4 for "AB" = 36.
  EXPECT_EQ(cases[2].bytes.size(), 36u);
}

TEST_F(DspRoomTest, CustomListSurvivesTheStateFileAsStored) {
  auto& fx = Effects(engine.get());
  fx.InitCategories();
  for (const char* id : {"QV_VE_Sepia", "QV_Gone", "QV_VE_Negative"}) fx.SetCustomListMember(id, TRUE);
  // The duplicate is stored as is and comes back unchanged after the round trip.
  fx.GetSavedIds().Add(L"QV_VE_Sepia");  // a duplicate as an older file may hold
  CArchive out;
  fx.Serialize(out);
  const auto file = folder / "library.cfg";
  std::error_code error;
  ASSERT_TRUE(out.SaveToFile(file, error)) << error.message();

  const CStringArray saved = fx.GetSavedIds();
  auto in = CArchive::OpenForLoading(file, 1 << 20);
  ASSERT_TRUE(in);
  auto& next = Effects(engine.get());  // the first room goes, as at the next start
  // The stale id must be replaced, not kept, by loading.
  next.GetSavedIds().Add(L"stale");
  next.Serialize(*in);
  // Loading consumes the whole block.
  EXPECT_TRUE(in->AtEnd());
  EXPECT_EQ(next.GetSavedIds(), saved);
  EXPECT_TRUE(next.IsInCustomList("QV_Gone"));

  // The one-byte string form reads as the same id; a short block keeps what it read.
  std::string narrow = std::string("\x02\0\0\0", 4) + "\x0BQV_VE_Sepia" + "\x05" + "QV";
  CArchive shortBlock(narrow);
  EXPECT_THROW(next.Serialize(shortBlock), CArchiveException);
  // The id read before the exception stays, and "stale" and the earlier ids are gone.
  ASSERT_EQ(next.GetSavedIds().GetSize(), 1);
  EXPECT_EQ(next.GetSavedIds()[0], CString(L"QV_VE_Sepia"));
}

// --- the hover preview --------------------------------------------------------------

TEST_F(DspRoomTest, EffectPreviewStartsOnTheFirstHoverCyclesSixtyFramesAndStopsOnLeaving) {
  auto& room = Effects(engine.get());
  room.InitCategories();
  const int negative = room.FindById("QV_VE_Negative", TRUE);
  ASSERT_GE(negative, 0);
  Hover(room, room.List(), negative);
  // The first hover starts the timer, but the preview stays idle until a tick arrives.
  ASSERT_NE(room.GetPreviewTimer(), 0u);  // one rest of the pointer is enough
  Hover(room, room.List(), negative);
  ASSERT_NE(room.GetPreviewTimer(), 0u);
  EXPECT_EQ(room.GetPreviewState(), CVirtualDspRoom::kPreviewIdle);

  // One tick runs the start branch: it creates the object and moves to running.
  host.host.Advance(CVirtualDspRoom::kPreviewTimerMs);
  EXPECT_EQ(room.GetPreviewState(), CVirtualDspRoom::kPreviewRunning);
  EXPECT_EQ(engine->LiveObjects(), 1u);

  // The preview is the effect over the sample picture of its frame: negate inverts it.
  std::vector<BYTE> samples(kPictureBytes * 60);
  ASSERT_TRUE(GetDIBitsInRGBA(host.layout->LoadImageTag(L"ROOM_EFFECT_EFXTHUMBNAIL_LARGE"), samples.data()));
  std::vector<int> frames;
  for (int tick = 0; tick < 60; ++tick) {
    host.host.Advance(CVirtualDspRoom::kPreviewTimerMs);
    frames.push_back(room.GetPreviewFrame());
    // After seven ticks the frame is 7. Every 97th pixel of the shown picture must be the inverse
    // of sample frame 7 in each colour channel.
    if (tick == 6) {
      const BYTE* shown = room.GetPreviewBits();
      const BYTE* sample = samples.data() + kPictureBytes * 7;
      for (std::size_t i = 0; i < kPictureBytes; i += 4 * 97)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(shown[i + c], 255 - sample[i + c]) << i;
    }
  }
  EXPECT_EQ(frames.front(), 1);
  EXPECT_EQ(frames[58], 59);
  EXPECT_EQ(frames.back(), 0);

  // Hovering another item stops this preview, releases its object and returns to idle.
  Hover(room, room.List(), negative + 1);
  EXPECT_EQ(room.GetPreviewState(), CVirtualDspRoom::kPreviewIdle);
  EXPECT_EQ(engine->LiveObjects(), 0u);
  EXPECT_NE(room.GetPreviewTimer(), 0u) << "the rest on the next item starts its own preview";
  // A hot index of -1 kills the timer.
  Hover(room, room.List(), -1);
  EXPECT_EQ(room.GetPreviewTimer(), 0u);
}

TEST_F(DspRoomTest, APreviewTheEngineCannotMakeAsksOnceAndShowsNothing) {
  CountingEngine counting(EngineOf(R"({"dsps": [{"id": "A", "name": "a", "kind": 10, "category": 0, "chain": "negate"}]})"));
  auto& room = Effects(&counting);
  room.InitCategories();
  // The entity is listed, but the engine cannot create its DSP.
  room.AddEffect(L"Ghost", "QV_Ghost", 0, 0, 0);  // listed, but the engine has no such DSP
  room.RefreshItems();
  const int ghost = room.FindById("QV_Ghost", TRUE);
  ASSERT_GE(ghost, 0);
  counting.ResetCounts();
  Hover(room, room.List(), ghost);
  Hover(room, room.List(), ghost);
  host.host.Advance(CVirtualDspRoom::kPreviewTimerMs * 5);
  // Five ticks produce one create: the preview stays starting and does not ask again.
  EXPECT_EQ(counting.Creates("QV_Ghost"), 1);
  EXPECT_EQ(room.GetPreviewState(), CVirtualDspRoom::kPreviewStarting);
  EXPECT_EQ(room.GetPreviewFrame(), 0);
  Hover(room, room.List(), -1);
  EXPECT_EQ(room.GetPreviewState(), CVirtualDspRoom::kPreviewIdle);
  // The inner engine shows that no object was left open.
  EXPECT_EQ(counting.Inner().LiveObjects(), 0u);
}

TEST_F(DspRoomTest, TransitionPreviewCyclesFifteenFramesAndNoneRunsInReportView) {
  auto& room = Transitions(engine.get());
  room.InitCategories();
  const int fade = room.FindById("QV_TR_CrossFade", TRUE);
  ASSERT_GE(fade, 0);
  Hover(room, room.List(), fade);
  Hover(room, room.List(), fade);
  host.host.Advance(CVirtualDspRoom::kPreviewTimerMs);
  ASSERT_EQ(room.GetPreviewState(), CVirtualDspRoom::kPreviewRunning);
  std::vector<int> frames;
  for (int tick = 0; tick < 15; ++tick) {
    host.host.Advance(CVirtualDspRoom::kPreviewTimerMs);
    frames.push_back(room.GetPreviewFrame());
  }
  EXPECT_EQ(frames.front(), 1);
  // Fifteen ticks: frames 1 to 14, then 0.
  EXPECT_EQ(frames[13], 14);
  EXPECT_EQ(frames.back(), 0);
  Hover(room, room.List(), -1);
  EXPECT_EQ(engine->LiveObjects(), 0u);

  // In view mode 1 no preview starts, and no object is created.
  room.SetViewMode(1);
  Hover(room, room.List(), fade);
  Hover(room, room.List(), fade);
  host.host.Advance(CVirtualDspRoom::kPreviewTimerMs * 3);
  EXPECT_EQ(room.GetPreviewState(), CVirtualDspRoom::kPreviewIdle);
  EXPECT_EQ(engine->LiveObjects(), 0u);
}

TEST_F(DspRoomTest, AudioTransitionPreviewWalksTheStripWithoutTheEngine) {
  auto& room = Transitions(engine.get());
  room.InitCategories();
  const int linear = room.FindById(kAudioTransitionLinear, TRUE);
  ASSERT_GE(linear, 0);
  Hover(room, room.List(), linear);
  Hover(room, room.List(), linear);
  std::vector<int> frames;
  for (int tick = 0; tick < 13; ++tick) {
    host.host.Advance(CVirtualDspRoom::kPreviewTimerMs);
    frames.push_back(room.GetPreviewFrame());
  }
  // The strip holds 12 poster-sized frames; after each tick the next one is due.
  EXPECT_EQ(frames.front(), 1);
  EXPECT_EQ(frames[10], 11);
  EXPECT_EQ(frames[11], 0);
  // The audio preview opens no engine object.
  EXPECT_EQ(engine->LiveObjects(), 0u);
  // The preview picture is the strip's frame 0 (shown on the 13th tick).
  std::vector<BYTE> strip(kPictureBytes * 12);
  ASSERT_TRUE(GetDIBitsInRGBA(host.layout->LoadImageTag(L"AUDIO_TRANS_CONSTANT_GAIN_ANI"), strip.data()));
  const BYTE* shown = room.GetPreviewBits();
  // The strip is 12 posters wide, so pixel (x, y) of frame 0 sits at row stride 120 * 12; every
  // 7th row and 5th column is checked.
  for (int y = 0; y < kPosterHeight; y += 7)
    for (int x = 0; x < kPosterWidth; x += 5)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(shown[(std::size_t(y) * kPosterWidth + x) * 4 + c],
                  strip[(std::size_t(y) * kPosterWidth * 12 + x) * 4 + c]);
}

// --- the random pick and the context menu -----------------------------------------

TEST_F(DspRoomTest, RandomPickReturnsOnlyVideoTransitionsAndDecidesOverAllEntities) {
  auto one = EngineOf(R"({"dsps": [{"id": "V", "name": "Only", "kind": 20, "category": 50, "xfade": "fade"}]})");
  auto& room = Transitions(one.get());
  room.InitCategories();
  // With one video transition, every pick is V, and the index returned points at the same entity
  // in the shown list.
  for (int i = 0; i < 20; ++i) {
    ENTITY* picked = nullptr;
    int index = -1;
    ASSERT_TRUE(room.GetRandomEntity(&picked, &index));
    EXPECT_EQ(picked, room.Shown()[static_cast<std::size_t>(index)]);
    EXPECT_STREQ(dynamic_cast<DSPENTITY*>(picked)->m_strId.GetString(), "V");
  }
  // A view showing only the audio transitions: the room still has a video
  // transition, but the pick finds none to show and answers at once.
  room.SetShowAll(FALSE);
  room.SetFolderView(TRUE);
  // Category 300 shows only the two audio transitions.
  room.SetCategory(300);
  ASSERT_EQ(room.GetItemCount(TRUE), 2);
  EXPECT_FALSE(room.HasNoTransitions());
  ENTITY* picked = nullptr;
  // The pick fails at once and leaves picked null, even though the room still has a video
  // transition.
  EXPECT_FALSE(room.GetRandomEntity(&picked, nullptr));
  EXPECT_EQ(picked, nullptr);
}

TEST_F(DspRoomTest, ContextMenusGreyTheCustomListCommandsThatDoNotApply) {
  BoolReg multi(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect", FALSE);
  multi = TRUE;
  auto& fx = Effects(engine.get());
  auto& tr = Transitions(engine.get());
  fx.InitCategories();
  tr.InitCategories();
  fx.SetCustomListMember("QV_VE_Sepia", TRUE);
  tr.SetCustomListMember("QV_TR_CrossFade", TRUE);
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);

  const struct {
    const char* name;
    CVirtualDspRoom* room;
    CLibListCtrl* list;
    std::vector<const char*> selected;
    BOOL grey1841;
    // An empty map means no menu should appear at all.
    std::map<UINT, bool> grey;  // command -> greyed; empty: no menu
  } cases[] = {
      {"effect outside the list", &fx, fx.List(), {"QV_VE_Negative"}, FALSE, {{1841, false}, {1842, false}, {2474, true}}},
      {"effect in the list", &fx, fx.List(), {"QV_VE_Sepia"}, FALSE, {{1842, true}, {2474, false}}},
      {"host greys 1841", &fx, fx.List(), {"QV_VE_Sepia"}, TRUE, {{1841, true}}},
      {"two effects", &fx, fx.List(), {"QV_VE_Sepia", "QV_VE_Negative"}, FALSE, {{1842, true}, {2474, true}}},
      {"transition outside the list", &tr, tr.List(), {"QV_TR_FadeThroughBlack"}, FALSE, {{1846, false}, {2477, true}}},
      {"transition in the list", &tr, tr.List(), {"QV_TR_CrossFade"}, FALSE, {{1846, true}, {2477, false}}},
      {"audio transition", &tr, tr.List(), {kAudioTransitionLinear}, FALSE, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.Reset();
    fx.SetMenuCommandFlag(c.grey1841);
    // Index -1 clears the selection on every item before this case selects its own.
    c.list->SetItemState(-1, 0, LVIS_SELECTED);
    for (const char* id : c.selected) c.list->SetItemState(c.room->FindById(id, TRUE), LVIS_SELECTED, LVIS_SELECTED);
    // The presenter expects a menu only in the cases that should show one.
    if (!c.grey.empty()) presenter.ExpectMenu(0);
    host.host.MainWindow().Clear();
    NMHDR header;
    header.hwndFrom = c.list->GetSafeHwnd();
    header.idFrom = c.room->GetDlgCtrlID();
    header.code = NM_RCLICK;
    c.room->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    const auto seen = presenter.Seen();
    EXPECT_TRUE(presenter.Failures().empty());
    if (c.grey.empty()) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    // The room tells its parent once before it shows the menu.
    EXPECT_EQ(host.CountSent(WM_ROOM_CONTEXT_MENU), 1);
    for (const auto& [command, grey] : c.grey) {
      const auto item = std::find_if(seen[0].menu.begin(), seen[0].menu.end(),
                                     [command = command](const MenuItemTemplate& m) { return m.id == command; });
      ASSERT_NE(item, seen[0].menu.end()) << command;
      EXPECT_EQ((item->flags & MF_GRAYED) != 0, grey) << command;
    }
  }
}

TEST_F(DspRoomTest, ItemPicturesShowTheThumbnailInThePosterWithThe3DBadge) {
  auto& fx = Effects(engine.get());
  auto& tr = Transitions(engine.get());
  fx.InitCategories();
  tr.InitCategories();
  const struct {
    const char* id;
    CVirtualDspRoom* room;
    bool badge;
  } cases[] = {{"QV_VE_Negative", &fx, false}, {"QV_VE_TiltLeft", &fx, true}, {"QV_TR_CrossFade", &tr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ENTITY* entity = nullptr;
    ASSERT_TRUE(c.room->FindEntityById(&entity, nullptr, c.id));
    auto* dsp = dynamic_cast<DSPENTITY*>(entity);
    EXPECT_EQ(dsp->m_nEngineFlag != 0, c.badge);
    POINT offset{};
    HBITMAP item = c.room->DrawItem(c.room->FindById(c.id, TRUE), &offset);
    ASSERT_NE(item, nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObject(item, sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 136);
    // The item picture is the item size plus 19 rows in height, and its x offset is half of 136.
    EXPECT_EQ(info.bmHeight, 104 + 19);
    EXPECT_EQ(offset.x, 68);
    std::vector<BYTE> pixels(std::size_t(info.bmWidth) * info.bmHeight * 4);
    ASSERT_TRUE(GetDIBitsInRGBA(item, pixels.data()));
    DeleteObject(item);
    // The badge covers part of the poster's top-left 24 x 14 corner, only on 3D items.
    int changed = 0;
    // Compares the green channel over the 24 x 14 corner at the poster's origin (8, 6); only 3D
    // items may differ there.
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 24; ++x)
        changed += pixels[(std::size_t(y + 6) * info.bmWidth + x + 8) * 4 + 1] !=
                   dsp->m_pThumbnail[(std::size_t(y) * kPosterWidth + x) * 4 + 1];
    EXPECT_EQ(changed > 0, c.badge) << changed;
    // The poster (8, 6)-(128, 96) shows the thumbnail one to one, away from the badge's corner.
    for (int y = 30; y < 90; y += 11)
      for (int x = 40; x < 120; x += 13)
        for (int c2 = 0; c2 < 3; ++c2)
          ASSERT_EQ(pixels[(std::size_t(y + 6) * info.bmWidth + x + 8) * 4 + c2],
                    dsp->m_pThumbnail[(std::size_t(y) * kPosterWidth + x) * 4 + c2])
              << x << "," << y;
  }
}

TEST_F(DspRoomTest, AcceleratedEffectsCarryTheirClassIntoTheTipAndCategory21IsAnnouncedOnce) {
  // The machine bits are set before loading, because each class is computed during enumeration;
  // resetting them afterwards leaves the stored classes as they are.
  SetHardWareSupportEffectType(0x2 | 0x4);
  auto custom = EngineOf(R"({"dsps": [
    {"id": "GPU", "name": "Fast", "kind": 10, "category": 21, "capabilities": 8, "chain": "negate"},
    {"id": "SHARED", "name": "Shared", "kind": 10, "category": 21, "capabilities": 64, "chain": "hflip"},
    {"id": "PLAIN", "name": "Plain", "kind": 10, "category": 0, "capabilities": 512, "chain": "vflip"}]})");
  auto& room = Effects(custom.get());
  room.InitCategories();
  SetHardWareSupportEffectType(0);
  const struct {
    const char* id;
    int accelerator;
  } cases[] = {{"GPU", 2}, {"SHARED", 2}, {"PLAIN", 0}};
  for (const auto& c : cases) {
    ENTITY* entity = nullptr;
    ASSERT_TRUE(room.FindEntityById(&entity, nullptr, c.id));
    EXPECT_EQ(dynamic_cast<EFFECTENTITY*>(entity)->m_nAccelClass, c.accelerator) << c.id;
    wchar_t text[512] = {};
    NMLVGETINFOTIPW tip;
    tip.hdr.hwndFrom = room.List()->GetSafeHwnd();
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.iItem = room.FindById(c.id, TRUE);
    tip.pszText = text;
    tip.cchTextMax = 512;
    room.SendMessage(WM_NOTIFY, CEffectRoom::kRoomId, reinterpret_cast<LPARAM>(&tip));
    const std::wstring shown(text);
    const std::wstring line = L"\n" + std::wstring(LoadResString(11741).GetString());
    // Only class 2 ends its tip with the string 11741 line.
    EXPECT_EQ(shown.size() >= line.size() && shown.compare(shown.size() - line.size(), line.size(), line) == 0,
              c.accelerator == 2)
        << c.id;
  }
  // The position of category 21 in the category list goes to the panel once.
  const auto sent = host.Sent(2109);
  ASSERT_EQ(sent.size(), 1u);
  const auto& list = room.GetCategoryList();
  ASSERT_LT(static_cast<std::size_t>(sent[0].lParam), list.size());
  // The announced lParam is the index in the category list of the entry with code 21.
  EXPECT_EQ(list[static_cast<std::size_t>(sent[0].lParam)].code, 21);
  room.InitCategories();
  // Showing the room again sends no second notice.
  EXPECT_EQ(host.CountSent(2109), 1);
}

TEST_F(DspRoomTest, ReportColumnsShareTheListWidth) {
  auto& fx = Effects(engine.get());
  auto& tr = Transitions(engine.get());
  CRect client;
  tr.List()->GetClientRect(&client);
  const int width = client.Width();
  ASSERT_GT(width, 0);
  // The transition list splits 65 to the rest, and its two columns fill the width exactly.
  EXPECT_EQ(tr.List()->GetColumnWidth(0), width * 65 / 100);
  EXPECT_EQ(tr.List()->GetColumnWidth(0) + tr.List()->GetColumnWidth(1), width);
  fx.List()->GetClientRect(&client);
  // The effect list splits 34/33/33.
  EXPECT_EQ(fx.List()->GetColumnWidth(0), client.Width() * 34 / 100);
  EXPECT_EQ(fx.List()->GetColumnWidth(2), client.Width() * 33 / 100);
  // The transition list takes one selection whatever the setting says.
  EXPECT_TRUE(tr.List()->GetStyle() & LVS_SINGLESEL);
}

TEST_F(DspRoomTest, TextsOfTheListAndItsTips) {
  auto& room = Effects(engine.get());
  room.InitCategories();
  const int negative = room.FindById("QV_VE_Negative", TRUE);
  wchar_t text[256] = {};
  NMLVDISPINFOW info;
  info.hdr.hwndFrom = room.List()->GetSafeHwnd();
  info.hdr.code = LVN_GETDISPINFOW;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = negative;
  info.item.iSubItem = 2;
  info.item.pszText = text;
  info.item.cchTextMax = 256;
  room.SendMessage(WM_NOTIFY, CEffectRoom::kRoomId, reinterpret_cast<LPARAM>(&info));
  CString expected;
  expected.Format(L"%s %d", LoadResString(17058), 6);
  // A plain effect's version column shows the version title followed by 6.
  EXPECT_EQ(CString(text), expected);

  NMLVGETINFOTIPW tip;
  tip.hdr.hwndFrom = room.List()->GetSafeHwnd();
  tip.hdr.code = LVN_GETINFOTIPW;
  tip.iItem = negative;
  tip.pszText = text;
  tip.cchTextMax = 256;
  room.SendMessage(WM_NOTIFY, CEffectRoom::kRoomId, reinterpret_cast<LPARAM>(&tip));
  CString name;
  CVirtualDspRoom::LoadCategoryName(0, name);
  // Negative's tip has only the name and category lines: it has no 3D line and no accelerator
  // line.
  expected.Format(L"%s: %s\n%s: %s", LoadResString(832), CString(L"Negative"), LoadResString(833), name);
  EXPECT_EQ(CString(text), expected);
}

}  // namespace
}  // namespace rooms_test

/*
 * Drives the title, picture-in-picture object and particle rooms through a RoomHost harness inside
 * a temporary set of host folders. Packages are written to disk, each room's loading thread runs
 * to its end, and the tests check what the room shows: categories, filtering, sorting, thumbnails,
 * tips, deletion, renaming, upload and context menus. Dialogs and menus are answered by a scripted
 * presenter. The fixture resets the registry flags and template info source the tests change.
 * Title-room tests build their entities from a host CTitleTemplate list that loads asynchronously.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/template_folders.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/storage/xml.h"
#include "host_sdk/ui/controls_common.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/lib_tool_tip.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"
#include "rooms/templates/text_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

// Builds a heap entity for room->Add, which then holds it. The key is copied with at most
// kTemplateKeyLength - 1 characters. type 1 is what the selection test treats as a custom
// template.
template <class Entity>
Entity* MakeTemplate(const wchar_t* name, const wchar_t* key, int kind, int type = 0) {
  auto* entity = new Entity();
  CopyEditObjectName(entity->m_szName, name);
  std::wcsncpy(entity->m_szTemplateKey, key, kTemplateKeyLength - 1);
  entity->m_nRoomKind = kind;
  entity->m_nTemplateType = type;
  return entity;
}

// A version 1.0 list holding exactly one TEMPLATE with the given attributes.
std::string List(const std::string& attributes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEMPLATE_MGR "
         "VERSION=\"1.0\"><TEMPLATE_LIST><TEMPLATE " +
         attributes + "/></TEMPLATE_LIST></TEMPLATE_MGR>";
}

CString P(const fs::path& path) { return FromPath(path); }

// The host folders of the test: program, documents, shared documents and
// application data inside one temporary folder, so the rooms' loaders see
// only the templates the test writes.
struct HostFolders {
  // All four host paths point inside one temporary folder; the destructor clears them so later
  // tests start unset.
  HostFolders() {
    SetModulePath(P(temp / "program"));
    SetDocumentsPath(P(temp / "home/Documents"));
    SetCommonDocumentsPath(P(temp / "shared/Public/Documents"));
    SetApplicationDataPath(P(temp / "appdata"));
  }
  ~HostFolders() {
    SetModulePath(CString());
    SetDocumentsPath(CString());
    SetCommonDocumentsPath(CString());
    SetApplicationDataPath(CString());
  }
  // Root folders as the rooms' loaders look for them: presets under program, custom templates
  // under home/Documents.
  fs::path PresetObjects() const { return temp / "program" / ToPath(DEFAULT_PRESET_PINP_TEMPLATE_FOLDER); }
  fs::path PresetParticles() const {
    return temp / "program" / ToPath(DEFAULT_PRESET_PARTICLE_TEMPLATE_FOLDER);
  }
  fs::path CustomObjects() const { return temp / "home/Documents" / ToPath(DEFAULT_CUSTOM_PINP_TEMPLATE); }
  fs::path PresetTitles() const { return temp / "program" / ToPath(DEFAULT_PRESET_TITLE_TEMPLATE_FOLDER); }
  fs::path CustomTitles() const { return temp / "home/Documents" / ToPath(DEFAULT_CUSTOM_TITLE_TEMPLATE); }

  TempFolder temp;
};

// A template package: list file, script, object and thumbnail.
fs::path WritePackage(const fs::path& folder, const std::string& attributes,
                      const char* listName = "objectTemplate.xml") {
  // Every package names Object.png and Script.xml and is 16:9. The list file's name can be changed
  // to test which list files a folder's loader picks.
  TempFolder::Write(
      folder / listName,
      List("FILENAME=\"Object.png\" SCRIPTNAME=\"Script.xml\" ASPECTRATIO=\"16:9\" " + attributes));
  for (const char* file : {"Object.png", "Script.xml", "Thumb.jpg"}) TempFolder::Write(folder / file, "x");
  return folder;
}

// Names in the order the room currently displays them.
std::vector<std::wstring> ShownNames(Open<CParticleRoom>& room) {
  std::vector<std::wstring> names;
  for (ENTITY* entity : room.Shown()) names.emplace_back(entity->m_szName);
  return names;
}

// The panel destroys a room's window (stopping its workers) before it deletes
// the room; the tests do the same.
struct DestroyFirst {
  // Destroying the window first ends the room's workers before the room's memory goes away.
  void operator()(CVirtualRoom* room) const {
    room->DestroyWindow();
    delete room;
  }
};
template <class Room>
using Made = std::unique_ptr<Open<Room>, DestroyFirst>;
template <class Room>
Made<Room> Adopt(std::unique_ptr<Open<Room>> room) {
  return Made<Room>(room.release());
}

class TemplateRoomTest : public ::testing::Test {
 protected:
  TemplateRoomTest() {
    // An empty default folder, installed before any room is made.
    defaults.SetDefaultFolder(CString());
    SetDefaultSetting(&defaults);
  }
  ~TemplateRoomTest() override {
    // Registry values some tests turn on are reset, so the next test sees them off.
    BoolReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"UploadPresetTemplate") = FALSE;
    BoolReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect") = FALSE;
    SetTemplateInfoSourceFactory(nullptr);
    SetDefaultSetting(nullptr);
  }

  Made<CTextRoom> Titles() { return Adopt(host.Make<CTextRoom>(CTextRoom::kRoomId, 1457, L"TextRoom")); }
  Made<CPiPObjectRoom> Objects() { return Adopt(host.Make<CPiPObjectRoom>(CPiPObjectRoom::kRoomId, 10556, L"PiPObjRoom")); }
  Made<CParticleRoom> Particles() { return Adopt(host.Make<CParticleRoom>(CParticleRoom::kRoomId, 16876, L"ParticleRoom")); }
  // Runs the room's loading thread to its end and lets the loading check take the templates.
  template <class Room>
  void Load(Room& room) {
    room.StartLoadThread();
    room.WaitForLoadThread();
    room.RefreshItems();
  }

  HostFolders folders;
  CDefaultSetting defaults;
  RoomHost host;
};

// ---------------------------------------------------------------------------
// Loading the object rooms

TEST_F(TemplateRoomTest, LoadThreadShowsTheLoadingPageUntilTheTemplatesAreRead) {
  // A preset particle so that loading has something to show.
  WritePackage(folders.PresetParticles() / "snow", "PIPTYPE=\"4\" ALIAS=\"Snow\" CATEGORY=\"Weather\"");
  auto room = Particles();
  // Before loading, a refresh shows the loading page, nothing else, and sends no loaded message.
  room->RefreshItems();
  ASSERT_NE(room->GetLoadingPage(), nullptr);
  EXPECT_TRUE(room->Shown().empty());
  EXPECT_EQ(host.CountSent(CVirtualTemplateRoom::kMsgRoomLoaded), 0);

  room->StartLoadThread();
  room->WaitForLoadThread();
  // The thread's end alone does not close the page; the finishing step waits for the host's GUI
  // loop.
  EXPECT_NE(room->GetLoadingPage(), nullptr) << "until the load's finish runs on the GUI thread";
  host.host.RunUntil([&] { return room->GetLoadingPage() == nullptr; });
  EXPECT_EQ(host.CountSent(CVirtualTemplateRoom::kMsgLoadingPageClosed), 1);
  EXPECT_EQ(host.CountSent(CVirtualTemplateRoom::kMsgRoomLoaded), 1);
  // The community ("more online") item leads, followed by the one template.
  EXPECT_EQ(ShownNames(*room),
            (std::vector<std::wstring>{LoadResString(IDS_TEMPLATE_MORE_ONLINE).Str(), L"Snow"}));
  EXPECT_EQ(room->GetCategories().GetSize(), 1);
  // A second refresh does not send the loaded message again.
  room->RefreshItems();
  EXPECT_EQ(host.CountSent(CVirtualTemplateRoom::kMsgRoomLoaded), 1) << "told once";
}

TEST_F(TemplateRoomTest, LoadThreadReadsEachFolderByItsRules) {
  // resources.xml under mui/ENU makes ENU the current language, so objectTemplate_ENU.xml is
  // found.
  TempFolder::Write(folders.temp / "program/system/mui/ENU/resources.xml",
                    "<?xml version=\"1.0\"?><RESOURCES/>");
  // A localized list wins over the plain one.
  const fs::path both =
      WritePackage(folders.PresetObjects() / "both", "ALIAS=\"Plain\"", "TitleTemplate.xml");
  // Both list files sit in one folder; only the localized one gives an entity.
  WritePackage(both, "ALIAS=\"Localized\"", "objectTemplate_ENU.xml");
  // Particles: a second template from "TitleTemplate2.xml".
  const fs::path pair =
      WritePackage(folders.PresetParticles() / "pair", "PIPTYPE=\"4\" ALIAS=\"One\"", "TitleTemplate.xml");
  // Particle folders also read TitleTemplate2.xml, giving two templates from one folder.
  WritePackage(pair, "PIPTYPE=\"4\" ALIAS=\"Two\"", "TitleTemplate2.xml");
  // Skipped silently: no list file, a refused list, a particle in the object room.
  fs::create_directories(folders.PresetObjects() / "empty");
  // THUMBNAME "../x" leaves the package, so the reader refuses this list.
  WritePackage(folders.PresetObjects() / "refused", "ALIAS=\"Bad\" THUMBNAME=\"../x\"");
  // PIPTYPE 4 is a particle, which the object room refuses.
  WritePackage(folders.PresetObjects() / "particle", "PIPTYPE=\"4\" ALIAS=\"Wrong room\"");
  // Drawings join their own group, which leads the categories.
  WritePackage(folders.CustomObjects() / "sketch", "PIPTYPE=\"10\" ALIAS=\"Sketch\" TYPE=\"custom\"");

  auto objects = Objects();
  Load(*objects);
  std::vector<std::wstring> names;
  for (ENTITY* entity : objects->Entities()) names.emplace_back(entity->m_szName);
  std::sort(names.begin(), names.end());
  // Sorted because load order is not fixed. "Plain", "Bad" and "Wrong room" must all be absent.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Localized", LoadResString(IDS_TEMPLATE_MORE_ONLINE).Str(),
                                              L"Sketch"}));
  EXPECT_EQ(objects->GetCategories()[0], LoadResString(IDS_TEMPLATE_DRAWINGS));
  auto* sketch = objects->FindTemplateByKey(L"");
  EXPECT_EQ(sketch, nullptr) << "an empty key finds nothing";
  for (ENTITY* entity : objects->Entities())
    if (CString(entity->m_szName) == L"Sketch") {
      // The drawing gets the drawings folder key and the custom category, both checked by value.
      EXPECT_TRUE(entity->HasFolderKey(LoadResString(IDS_TEMPLATE_DRAWINGS)));
      EXPECT_EQ(static_cast<BASE_TEMPLATE_ENTITY*>(entity)->m_strCategory,
                LoadResString(IDS_TEMPLATE_CUSTOM));
    }
  EXPECT_TRUE(objects->HasCustom());

  auto particles = Particles();
  Load(*particles);
  // One community item plus the two particles from the same folder.
  EXPECT_EQ(particles->GetItemCount(FALSE), 3) << "community item and two particles";
}

TEST_F(TemplateRoomTest, LoadThreadTranslatesCategoriesAndNames) {
  const fs::path language = folders.temp / "program/system/mui/ENU";
  TempFolder::Write(language / "resources.xml", "<?xml version=\"1.0\"?><RESOURCES/>");
  TempFolder::Write(language / "PiPObject.xml",
                    "<Language><CATEGORY><L from=\"Frames\" to=\"Rahmen\"/></CATEGORY>"
                    "<ALIAS><L from=\"Gold\" to=\"Goldrahmen\"/></ALIAS></Language>");
  WritePackage(folders.PresetObjects() / "gold", "ALIAS=\"Gold\" CATEGORY=\"Frames\"");
  auto room = Objects();
  Load(*room);
  // "/gold/" matches the template by its folder in the script path.
  const int item = room->FindTemplateByPath(L"/gold/");
  ASSERT_GE(item, 0);
  wchar_t text[CLibListCtrl::kSubItemTextCapacity];
  // Sub-item 0 is the translated name and sub-item 1 the translated category.
  ASSERT_TRUE(CVirtualTemplateRoom::GetSubItemText(item, 0, text, room.get()));
  EXPECT_STREQ(text, L"Goldrahmen");
  ASSERT_TRUE(CVirtualTemplateRoom::GetSubItemText(item, 1, text, room.get()));
  EXPECT_STREQ(text, L"Rahmen");
  wchar_t name[80];
  int key = -1;
  // Keys 0 to 4 are the fixed groups, drawings ending at 4, so the first room category "Frames"
  // shows at key 5 as "Rahmen".
  ASSERT_TRUE(room->GetItemInfo(5, &key, name, 80)) << "after the drawings group";
  EXPECT_STREQ(name, L"Rahmen");
}

TEST_F(TemplateRoomTest, LoadThreadEndsBeforeTheNextFolderWhenTheRoomCloses) {
  // Forty packages keep the thread busy long enough for the window to close during the scan.
  for (int i = 0; i < 40; ++i)
    WritePackage(folders.PresetObjects() / ("t" + std::to_string(i)), "ALIAS=\"T\"");
  auto room = Objects();
  room->StartLoadThread();
  // Destroying the window stops the loader, so the room never reports loaded and holds no items.
  room->DestroyWindow();
  EXPECT_FALSE(room->IsLoaded());
  EXPECT_EQ(room->GetItemCount(FALSE), 0);
}

TEST_F(TemplateRoomTest, TemplatesAddedAfterLoadingJoinTheOpenUserFolder) {
  WritePackage(folders.PresetObjects() / "first", "ALIAS=\"First\"");
  auto room = Objects();
  // The open folder is set before loading, but templates found by the first load are not tagged
  // with it.
  room->SetCurrentFolder(L"Mine");
  Load(*room);
  ENTITY* first = room->GetLastAdded();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->HasFolderKey(L"Mine")) << "found during the first load";

  CStringArray tags;
  tags.Add(L"Tagged");
  // Pending tags are applied to the next added template and then cleared.
  room->SetPendingFolderTags(tags);
  const fs::path later =
      WritePackage(folders.CustomObjects() / "later", "ALIAS=\"Later\" TYPE=\"downloaded\"");
  EXPECT_EQ(room->AddTemplateFolder(P(later)), S_OK);
  ENTITY* added = room->GetLastAdded();
  ASSERT_NE(added, first);
  EXPECT_TRUE(added->HasFolderKey(L"Mine"));
  EXPECT_TRUE(added->HasFolderKey(L"Tagged"));
  EXPECT_TRUE(room->GetPendingFolderTags().IsEmpty());
  // A folder with no list file adds nothing and returns E_FAIL.
  EXPECT_EQ(room->AddTemplateFolder(P(folders.temp / "no-template")), E_FAIL);
}

// ---------------------------------------------------------------------------
// Categories and the filter

TEST_F(TemplateRoomTest, CategoryTablesOfBothKindsOfRoom) {
  auto objects = Objects();
  // Loading runs even with no templates, so the object room has its drawings group.
  Load(*objects);  // no templates: the drawings group only
  auto titles = Titles();
  // The title room gets one entity directly, without a host list.
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"x", L"", ROOM_KIND_TITLE));
  const CString v10 = AppendVerNumberToGroupName(L" v10");
  const CString v9 = AppendVerNumberToGroupName(L" v9");
  const CString v8 = AppendVerNumberToGroupName(L" v8");
  const CString custom = LoadResString(IDS_TEMPLATE_CUSTOM);
  const CString downloaded = LoadResString(IDS_TEMPLATE_DOWNLOADED);
  const CString threeD = LoadResString(IDS_CATEGORY_3D);
  const CString drawings = LoadResString(IDS_TEMPLATE_DRAWINGS);
  struct CategoryCase {
    const char* name;
    CVirtualTemplateRoom* room;
    std::vector<CString> names;  // keys 0, 1, ... in order; the next key has none
    std::vector<bool> user;
  };
  const CategoryCase cases[] = {
      {"object room",
       objects.get(),
       {v10, custom, downloaded, threeD, drawings, v9, v8},
       {false, false, false, true, true, false, false}},
      {"title room",
       titles.get(),
       {v10, custom, downloaded, threeD, LoadResString(IDS_TEMPLATE_ANIMATED), v9, v8},
       {false, false, false, true, true, false, false}},
  };
  for (const CategoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t key = 0; key < c.names.size(); ++key) {
      // An 8-character buffer holds 7 characters plus the terminator, which is why each name is
      // compared cut to Left(7).
      wchar_t text[8] = {};
      int id = -1;
      ASSERT_TRUE(c.room->GetItemInfo(static_cast<int>(key), &id, text, 8)) << key;
      EXPECT_EQ(id, static_cast<int>(key));
      EXPECT_EQ(CString(text), c.names[key].Left(7)) << "cut to the capacity";
      CString keyText;
      keyText.Format(L"%d", static_cast<int>(key));
      // Only keys 3 (3D) and 4 (drawings or animated) are user categories.
      EXPECT_EQ(c.room->IsUserCategory(keyText) != FALSE, c.user[key]) << key;
    }
    const int beyond = static_cast<int>(c.names.size());
    wchar_t text[8] = {};
    // The key after the last fixed one gives no info and counts no items.
    EXPECT_FALSE(c.room->GetItemInfo(beyond, nullptr, text, 8));
    CString beyondText;
    beyondText.Format(L"%d", beyond);
    EXPECT_EQ(c.room->CountCategoryItems(beyondText), 0);
  }
}

TEST_F(TemplateRoomTest, FilterKeepsTheProjectsAspectAndTheCommunityItemInItsPlace) {
  WritePackage(folders.PresetParticles() / "wide", "PIPTYPE=\"4\" ALIAS=\"wide\" CATEGORY=\"Sparks\"");
  WritePackage(folders.PresetParticles() / "narrow",
               "PIPTYPE=\"4\" ALIAS=\"narrow\" CATEGORY=\"Sparks\" ASPECTRATIO=\"4:3\"");
  auto room = Particles();
  Load(*room);
  ENTITY* narrow = nullptr;
  // Every template is placed in the user folder "Mine"; narrow is kept for the counting checks.
  for (ENTITY* entity : room->Entities()) {
    entity->AddFolderKey(L"Mine");
    if (CString(entity->m_szName) == L"narrow") narrow = entity;
  }
  ASSERT_NE(narrow, nullptr);
  const CString community = LoadResString(IDS_TEMPLATE_MORE_ONLINE);
  struct FilterCase {
    const char* name;
    BOOL project16x9;
    BOOL showAll;
    BOOL folderView;
    CString folder;
    int category;
    std::vector<std::wstring> shown;
  };
  // All items at 16:9 gives community plus wide; at 4:3, narrow. The user folder drops the
  // community item, the downloaded folder keeps only it, an unknown folder shows nothing, and
  // folder view on key 4 shows the aspect-matching "wide".
  const FilterCase cases[] = {
      {"all items, 16:9", TRUE, TRUE, FALSE, L"", 0, {community.Str(), L"wide"}},
      {"all items, 4:3", FALSE, TRUE, FALSE, L"", 0, {community.Str(), L"narrow"}},
      {"user folder, 4:3", FALSE, FALSE, FALSE, L"Mine", 0, {L"narrow"}},
      {"downloaded folder", TRUE, FALSE, FALSE, LoadResString(IDS_TEMPLATE_DOWNLOADED), 0, {community.Str()}},
      {"another user folder", TRUE, FALSE, FALSE, L"Other", 0, {}},
      {"the room's category, 16:9", TRUE, FALSE, TRUE, L"", 4, {L"wide"}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The project's aspect is read from the default setting on each refresh.
    defaults.project16x9 = c.project16x9;
    room->SetShowAll(c.showAll);
    room->SetFolderView(c.folderView);
    room->SetCurrentFolder(c.folder);
    room->SetCategory(c.category);
    room->RefreshItems();
    EXPECT_EQ(ShownNames(*room), c.shown);
  }
  // Counting follows the aspect too: "Sparks" is the room's first category (key 4).
  defaults.project16x9 = FALSE;
  // At 4:3 only narrow counts in key 4. It is not in key 1, the custom group.
  EXPECT_EQ(room->CountCategoryItems(L"4"), 1);
  EXPECT_TRUE(room->IsEntityInCategory(narrow, L"4"));
  EXPECT_FALSE(room->IsEntityInCategory(narrow, L"1"));
  // Restores 16:9 for the fixture's later users.
  defaults.project16x9 = TRUE;
}

TEST_F(TemplateRoomTest, SortingPutsSpecialItemsFirstAndComparesNumbersByValue) {
  auto room = Particles();
  Load(*room);
  for (const wchar_t* name : {L"Spark 10", L"Spark 2", L"Spark 1"}) {
    auto* entity = room->Add(MakeTemplate<PIPOBJECT_ENTITY>(name, L"", ROOM_KIND_TEMPLATE_OBJECT));
    // Mid(6) of "Spark 10" is "10", giving "Cat 10", so the category column sorts the same way as
    // the names.
    entity->m_strCategory = CString(L"Cat ") + CString(name).Mid(6);
  }
  struct SortCase {
    const char* name;
    int column;
    BOOL ascending;
    std::vector<std::wstring> order;
  };
  const std::wstring community = LoadResString(IDS_TEMPLATE_MORE_ONLINE).Str();
  // The community item stays first even when descending, and "Spark 10" sorts after "Spark 2"
  // because the numbers compare by value.
  const SortCase cases[] = {
      {"name up", 0, TRUE, {community, L"Spark 1", L"Spark 2", L"Spark 10"}},
      {"name down", 0, FALSE, {community, L"Spark 10", L"Spark 2", L"Spark 1"}},
      {"category up", 1, TRUE, {community, L"Spark 1", L"Spark 2", L"Spark 10"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->SortByColumn(c.column, c.ascending);
    EXPECT_EQ(ShownNames(*room), c.order);
  }
}

TEST_F(TemplateRoomTest, DateColumnPutsTheNewerTemplateFirstWhenAscending) {
  auto room = Particles();
  Load(*room);
  auto* older = room->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"older", L"", ROOM_KIND_TEMPLATE_OBJECT));
  auto* newer = room->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"newer", L"", ROOM_KIND_TEMPLATE_OBJECT));
  // The high words 0x01D00000 and 0x01D90000 make "newer" the later time.
  older->m_ftCreated = {0x10000000u, 0x01D00000u};
  newer->m_ftCreated = {0x10000000u, 0x01D90000u};
  room->SortByColumn(2, TRUE);
  // Index 1 because the community item keeps index 0.
  EXPECT_EQ(ShownNames(*room)[1], L"newer");
  room->SortByColumn(2, FALSE);
  EXPECT_EQ(ShownNames(*room)[1], L"older");
  EXPECT_FALSE(CVirtualTemplateRoom::FormatCreated(newer->m_ftCreated).IsEmpty());
  // A zero FILETIME formats as empty text.
  EXPECT_TRUE(CVirtualTemplateRoom::FormatCreated(FILETIME{}).IsEmpty());
}

TEST_F(TemplateRoomTest, ThumbnailShowsTheTemplatesPictureInItsPoster) {
  const fs::path folder = WritePackage(folders.PresetObjects() / "red", "ALIAS=\"Red\" _3DTYPE=\"3D\"");
  QImage red(64, 48, QImage::Format_ARGB32);
  red.fill(QColor(200, 30, 40));
  // Only Thumb.png is left as a thumbnail once Thumb.jpg is removed below.
  ASSERT_TRUE(red.save(QString::fromStdString((folder / "Thumb.png").string())));
  fs::remove(folder / "Thumb.jpg");
  CImageMgr images;
  auto room = Objects();
  room->SetImageManager(&images);
  Load(*room);
  // Stops the queue so that no new thumbnail work begins.
  room->StopThumbnailThread();
  // A stopped worker still finishes the template in hand: wait for it, so the
  // call below is the only one writing the entity.
  host_sdk::BackgroundWork::Shared().CancelOwner(static_cast<CVirtualRoom*>(room.get()), true);
  const int item = room->FindTemplateByPath(L"/red/");
  ENTITY* entity = nullptr;
  ASSERT_TRUE(room->GetEntity(item, &entity, TRUE));
  // What the worker does for each queued template.
  EXPECT_EQ(room->CreateThumbnail(entity), 1);
  EXPECT_EQ(static_cast<BASE_TEMPLATE_ENTITY*>(entity)->m_bThumbReady, 1);

  POINT offset{};
  HBITMAP bitmap = room->DrawItem(item, &offset);
  ASSERT_NE(bitmap, nullptr);
  const QImage drawn = host_sdk::ImageFromBitmap(bitmap);
  DeleteObject(bitmap);
  // The drawn item is 136 by 104 + 19 pixels. offset.x of 68 is half the width, and the pixel at
  // (68, 51) falls inside the picture and shows its red.
  EXPECT_EQ(drawn.width(), 136);
  EXPECT_EQ(drawn.height(), 104 + 19);
  EXPECT_EQ(offset.x, 68);
  EXPECT_EQ(QColor(drawn.pixel(68, 51)).rgb() & 0xFFFFFF, QColor(200, 30, 40).rgb() & 0xFFFFFF);
}

TEST_F(TemplateRoomTest, InfoTipsNameTheCommunityItemOnly) {
  WritePackage(folders.PresetObjects() / "t", "ALIAS=\"Template\"");
  auto room = Objects();
  Load(*room);
  room->SortByColumn(0, TRUE);  // community item, Template
  struct TipCase {
    const char* name;
    int item;
    CString text;
  };
  const TipCase cases[] = {{"community item", 0, LoadResString(IDS_TEMPLATE_MORE_ONLINE_TIP)},
                           {"template", 1, L""}};
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The message log is cleared so the hover-cancelled count applies to this case alone.
    host.host.MainWindow().Clear();
    wchar_t text[64] = {};
    NMLVGETINFOTIPW tip{};
    tip.iItem = c.item;
    tip.pszText = text;
    tip.cchTextMax = 64;
    host_sdk::SendNotify(*room->List(), tip.hdr, LVN_GETINFOTIPW);
    EXPECT_EQ(CString(text), c.text);
    // A hover-cancel message goes out only when a tip text is given.
    EXPECT_EQ(host.CountSent(WM_ROOM_HOVER_CANCELLED), c.text.IsEmpty() ? 0 : 1);
  }
}

// ---------------------------------------------------------------------------
// Keys, deletion, renaming, upload

TEST_F(TemplateRoomTest, EntityKeyAndFolderDeletionUseTheTemplateFolder) {
  auto room = Objects();
  Load(*room);
  auto* a = room->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"a", L"K-A", ROOM_KIND_TEMPLATE_OBJECT));
  // Script paths are set by hand. The entity key is the script's folder, "/t/a/", with its
  // trailing '/'.
  a->m_strScriptPath = L"/t/a/Script.xml";
  auto* b = room->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"b", L"K-B", ROOM_KIND_TEMPLATE_OBJECT));
  b->m_strScriptPath = L"/t/b/Script.xml";
  a->AddFolderKey(L"Mine");
  CString key = L"before";
  EXPECT_TRUE(room->GetEntityKey(key, a));
  EXPECT_EQ(key, L"/t/a/");
  std::unique_ptr<PIPOBJECT_ENTITY> pack(MakeTemplate<PIPOBJECT_ENTITY>(L"p", L"", ROOM_KIND_TEMPLATE_PACK));
  // A pack-kind entity has no key, so the call fails.
  EXPECT_FALSE(room->GetEntityKey(key, pack.get()));
  CStringArray folders;
  // Deleting the category "Mine" collects the folders of the templates in it: only a's.
  EXPECT_TRUE(room->DeleteCategory(L"Mine", &folders));
  ASSERT_EQ(folders.GetSize(), 1);
  EXPECT_EQ(folders[0], L"/t/a/");
}

TEST_F(TemplateRoomTest, DeleteKeyLeavesAUserFolderOrDeletesTheCustomTemplate) {
  const fs::path mine = WritePackage(folders.CustomObjects() / "mine", "ALIAS=\"Mine\" TYPE=\"custom\"");
  auto room = Objects();
  Load(*room);
  const int item = room->FindTemplateByPath(L"/mine/");
  ASSERT_GE(item, 0);
  room->GetLastAdded()->AddFolderKey(L"Folder");

  // In a user folder: the template leaves the folder, nothing is asked or deleted.
  room->SetShowAll(FALSE);
  room->SetCurrentFolder(L"Folder");
  room->RefreshItems();
  room->SelectRange(0, 0, FALSE);
  room->OnKeyDown(VK_DELETE);
  EXPECT_EQ(host.CountSent(WM_ROOM_LEAVING_FOLDER), 1);
  EXPECT_TRUE(room->Shown().empty());
  EXPECT_TRUE(fs::exists(mine));

  // In the custom category: asked first; No keeps it, Yes deletes its folder.
  room->SetShowAll(TRUE);
  room->SetCurrentFolder(LoadResString(IDS_TEMPLATE_CUSTOM));
  room->RefreshItems();
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  // The presenter answers in order: No for the first Delete, Yes for the second.
  presenter.ExpectMessageBox(IDNO);
  presenter.ExpectMessageBox(IDYES);
  for (int answer = 0; answer < 2; ++answer) {
    room->SelectRange(room->FindTemplateByPath(L"/mine/"), room->FindTemplateByPath(L"/mine/"), FALSE);
    room->OnKeyDown(VK_DELETE);
  }
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_EQ(room->GetItemCount(FALSE), 1) << "the community item";
  // Only the confirmed deletion sends a deleting message.
  EXPECT_EQ(host.CountSent(WM_ROOM_DELETING), 1);
}

TEST_F(TemplateRoomTest, DeletionRemovesOnlyFoldersDirectlyUnderATemplateRoot) {
  // The script lies in a sub-folder of the package: the template's folder is
  // still the package's, which goes as a whole.
  const fs::path nested = folders.CustomObjects() / "nested";
  TempFolder::Write(nested / "objectTemplate.xml",
                    List("FILENAME=\"Object.png\" SCRIPTNAME=\"deep/Script.xml\" TYPE=\"custom\" "
                         "ASPECTRATIO=\"16:9\""));
  for (const char* file : {"Object.png", "deep/Script.xml", "Thumb.jpg"})
    TempFolder::Write(nested / file, "x");
  const fs::path plain = WritePackage(folders.CustomObjects() / "plain", "TYPE=\"custom\"");
  auto room = Objects();
  Load(*room);
  // "/deep/" matches the nested script's path. The whole package folder "nested" is still the one
  // removed.
  for (const char* path : {"/deep/", "/plain/"}) {
    const int item = room->FindTemplateByPath(CString(path));
    ASSERT_GE(item, 0) << path;
    EXPECT_TRUE(room->DeleteTemplateAt(item, TRUE));
  }
  EXPECT_FALSE(fs::exists(nested));
  EXPECT_FALSE(fs::exists(plain));
  // An index past the items deletes nothing and returns FALSE.
  EXPECT_FALSE(room->DeleteTemplateAt(99, TRUE));
}

TEST_F(TemplateRoomTest, OnlyCustomTemplatesAreRenamedInPlace) {
  const fs::path custom =
      WritePackage(folders.CustomObjects() / "c", "ALIAS=\"Custom\" TYPE=\"custom\"", "TitleTemplate.xml");
  WritePackage(folders.PresetObjects() / "p", "ALIAS=\"Preset\"", "TitleTemplate.xml");
  auto room = Objects();
  Load(*room);
  room->SortByColumn(0, TRUE);  // community item, Custom, Preset
  struct EditCase {
    const char* name;
    int item;
    bool edits;
  };
  // After the name sort, 0 is the community item, 1 Custom and 2 Preset; only the custom one opens
  // a label editor.
  const EditCase cases[] = {{"community item", 0, false}, {"custom", 1, true}, {"preset", 2, false}};
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->SelectRange(c.item, c.item, FALSE);
    room->OnKeyDown(VK_F2);
    EXPECT_EQ(room->List()->GetEditControl() != nullptr, c.edits);
    room->List()->CancelEditLabel();
  }

  // A 100-character name is saved cut to 79, and the entity's name matches what was written.
  room->RenameTemplateAt(1, CString(std::wstring(100, L'r').c_str()));
  XMLHelper xml;
  ASSERT_TRUE(xml.LoadFile(P(custom / "TitleTemplate.xml")));
  const CString written = XmlAttr(xml.SelectNodeFromXPath(L"TEMPLATE_MGR/TEMPLATE_LIST/TEMPLATE"), L"ALIAS");
  EXPECT_EQ(written.GetLength(), 79);
  ENTITY* renamed = nullptr;
  ASSERT_TRUE(room->GetEntity(room->FindTemplateByPath(L"/c/"), &renamed, TRUE));
  EXPECT_EQ(CString(renamed->m_szName), written);
}

TEST_F(TemplateRoomTest, UploadOfPresetsDependsOnTheSetting) {
  WritePackage(folders.PresetParticles() / "p", "PIPTYPE=\"4\" ALIAS=\"Preset\"");
  auto room = Particles();
  Load(*room);
  room->SortByColumn(0, TRUE);
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  room->SelectRange(1, 1, FALSE);
  room->UploadSelectedTemplate();
  // Without the setting, a preset upload opens nothing.
  EXPECT_TRUE(presenter.Seen().empty()) << "a preset is not uploaded";

  BoolReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"UploadPresetTemplate") = TRUE;
  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(IDOK), L"CUploadWizardWrapper");
  room->UploadSelectedTemplate();
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u);
  // The dialog's first text is the template folder with a trailing '/'.
  EXPECT_EQ(presenter.Seen()[0].texts.at(0), P(folders.PresetParticles() / "p") + L"/");
  EXPECT_EQ(presenter.Seen()[0].values.at(1), 3);
}

TEST_F(TemplateRoomTest, ContextMenuStatesFollowTheSelection) {
  WritePackage(folders.CustomObjects() / "c", "ALIAS=\"Custom\" TYPE=\"custom\"");
  WritePackage(folders.PresetObjects() / "p", "ALIAS=\"Preset\"");
  auto room = Objects();
  Load(*room);
  room->SortByColumn(0, TRUE);  // community item, Custom, Preset
  struct MenuCase {
    const char* name;
    int item;
    std::map<UINT, bool> enabled;
  };
  // The custom and preset templates differ only in three ids, which are disabled for the preset.
  const MenuCase cases[] = {
      {"custom",
       1,
       {{0, true}, {10711, true}, {11175, true}, {11429, true}, {11177, true}, {11176, true}, {16047, true}}},
      {"preset",
       2,
       {{0, true},
        {10711, true},
        {11175, true},
        {11429, false},
        {11177, false},
        {11176, false},
        {16047, true}}},
  };
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    room->SelectRange(c.item, c.item, FALSE);
    presenter.ExpectMenu(0);
    NMHDR header{};
    host_sdk::SendNotify(*room->List(), header, NM_RCLICK);
    const std::vector<ModalRequest> seen = presenter.Seen();
    ASSERT_FALSE(seen.empty());
    std::map<UINT, bool> enabled;
    // An entry counts as enabled when it is not grayed.
    for (const MenuItemTemplate& item : seen.back().menu) enabled[item.id] = (item.flags & MF_GRAYED) == 0;
    EXPECT_EQ(enabled, c.enabled);
  }
  EXPECT_TRUE(presenter.Failures().empty());
  // One context-menu message per right click.
  EXPECT_EQ(host.CountSent(WM_ROOM_CONTEXT_MENU), 2);
}

TEST_F(TemplateRoomTest, ToolTipSendsOnlyWellFormedKeys) {
  std::vector<CString> asked;
  struct Recorder : ITemplateInfoSource {
    std::vector<CString>* asked;
    int GetTemplateInfo(TemplateCommunityInfo* info, const CString& key) override {
      asked->push_back(key);
      info->PipUrl = L"https://example.invalid/t";
      info->DownloadCount = 7;
      info->RatingScore = 4.5f;
      info->Fetched = 1;
      return 1;
    }
    void Clear() override {}
  };
  // The factory gives the room a Recorder that logs each key it is asked about and always answers
  // with the same info.
  SetTemplateInfoSourceFactory([&asked](CWnd*) {
    auto source = std::make_unique<Recorder>();
    source->asked = &asked;
    return source;
  });
  auto room = Particles();
  Load(*room);
  auto* good = room->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"good", L"0A1B2C3D-0000-4000-8000-00000000ABCD",
                                                        ROOM_KIND_TEMPLATE_OBJECT));
  room->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"bad", L"../../etc?x=1", ROOM_KIND_TEMPLATE_OBJECT));
  room->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"none", L"", ROOM_KIND_TEMPLATE_OBJECT));
  // The name sort puts the community item first, then bad, good and none.
  room->SortByColumn(0, TRUE);  // community, bad, good, none
  CLibToolTipWnd tip(host.layout.get(), L"skin_Library_ToolTips_Preset.xml", host.Panel(), 16300,
                     CRect(0, 0, 200, 100), FALSE, 0, 255);
  for (int item : {1, 2, 3}) {
    room->List()->SetHotItem(item);
    EXPECT_EQ(room->FillToolTip(&tip), 1);
  }
  // Three hovered templates yield two requests: one with the good template's own key and one with
  // the fallback key. The malformed key is never sent.
  EXPECT_EQ(asked, (std::vector<CString>{good->m_szTemplateKey, CObjectTemplateRoom::kFallbackTipKey}));
  EXPECT_EQ(tip.GetOpenTarget(), L"https://example.invalid/t");
  room->List()->SetHotItem(0);
  // The community item gets no tip.
  EXPECT_EQ(room->FillToolTip(&tip), 0) << "the community item has no tip";
}

// ---------------------------------------------------------------------------
// The title room over the host's list

class TitleRoomTest : public TemplateRoomTest {
 protected:
  // Title packages need only the list and a thumbnail.
  static void WriteTitle(const fs::path& folder, const std::string& attributes) {
    TempFolder::Write(folder / "TitleTemplate.xml", List(attributes));
    TempFolder::Write(folder / "Thumb.jpg", "x");
  }
  void LoadList() {
    std::promise<void> ready;
    // InitAllTemplateList finishes on another thread. The handler releases the wait, and it is
    // removed afterwards because it refers to the local promise.
    list.SetReadyHandler([&ready] { ready.set_value(); });
    list.InitAllTemplateList();
    ready.get_future().wait();
    list.SetReadyHandler(nullptr);
  }
  // The list must be loaded and attached before InitCategories builds the entities from it.
  Made<CTextRoom> BuiltRoom() {
    LoadList();
    auto room = Titles();
    room->SetTitleTemplate(&list);
    room->InitCategories();
    return room;
  }
  // The title's index in the host list, or -1 when no entity has that name.
  static int IndexOf(Open<CTextRoom>& room, const wchar_t* name) {
    for (ENTITY* entity : room.Entities())
      if (CString(entity->m_szName) == name)
        return static_cast<TITLE_TEMPLATE_ENTITY*>(entity)->m_nTemplateIndex;
    return -1;
  }

  CTitleTemplate list;
};

TEST_F(TitleRoomTest, BuildsItsEntitiesFromTheHostsList) {
  WriteTitle(folders.PresetTitles() / "a",
             "ALIAS=\"Alpha\" CATEGORY=\"Openers\" VERSION=\"9.0\" ASPECTRATIO=\"16:9\"");
  WriteTitle(folders.CustomTitles() / "b",
             "ALIAS=\"Beta\" CATEGORY=\"Ignored\" _3DTYPE=\"3D\" EXTRAGROUP=\"true\" ASPECTRATIO=\"16:9\"");
  // A pack sub-category on the host adds the pack item. It is removed once the room is built.
  host.host.BasicSetting().GetQuaspireAgent()->AddSubCategory(4000, L"title template pack");
  auto room = BuiltRoom();
  host.host.BasicSetting().GetQuaspireAgent()->RemoveAll();
  ASSERT_TRUE(room->IsBuilt());
  // Community item, pack item and the two titles.
  EXPECT_EQ(room->GetItemCount(FALSE), 4) << "community item, pack item, two titles";
  // The custom title's CATEGORY is ignored and it goes to the custom category, so "Openers" is the
  // only room category.
  EXPECT_EQ(room->GetCategories().GetSize(), 1);
  EXPECT_EQ(room->GetCategories()[0], L"Openers");
  for (ENTITY* entity : room->Entities()) {
    auto* title = dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity);
    if (!title) continue;
    SCOPED_TRACE(WideToUtf8(CString(title->m_szName).View()));
    const bool custom = CString(title->m_szName) == L"Beta";
    EXPECT_EQ(title->m_strCategory, custom ? LoadResString(IDS_TEMPLATE_CUSTOM) : CString(L"Openers"));
    EXPECT_EQ(title->m_b3D, custom ? 1 : 0);
    // EXTRAGROUP "true" files Beta under the animated group. Alpha's VERSION 9.0 files it under "
    // v9".
    EXPECT_EQ(title->HasFolderKey(LoadResString(IDS_TEMPLATE_ANIMATED)) != FALSE, custom);
    EXPECT_EQ(title->HasFolderKey(AppendVerNumberToGroupName(L" v9")) != FALSE, !custom);
  }
  // Later additions come one folder at a time.
  room->SetCurrentFolder(L"Mine");
  const fs::path added = folders.CustomTitles() / "c";
  WriteTitle(added, "ALIAS=\"Gamma\" ASPECTRATIO=\"16:9\"");
  EXPECT_EQ(room->AddTemplateFolder(P(added)), S_OK);
  EXPECT_TRUE(room->GetLastAdded()->HasFolderKey(L"Mine"));
  EXPECT_EQ(room->AddTemplateFolder(P(folders.temp / "none")), E_FAIL);
  const CString listFile = P(added / "TitleTemplate.xml");
  // With TRUE, the call gives the index of the matching list file, or -1 for none. With FALSE, a
  // match gives the last item and no match gives 0.
  EXPECT_GE(room->FindTemplateByName(listFile, TRUE), 0);
  EXPECT_EQ(room->FindTemplateByName(listFile, FALSE), room->GetItemCount(FALSE) - 1);
  EXPECT_EQ(room->FindTemplateByName(L"/elsewhere/TitleTemplate.xml", TRUE), -1);
  EXPECT_EQ(room->FindTemplateByName(L"/elsewhere/TitleTemplate.xml", FALSE), 0);
}

TEST_F(TitleRoomTest, FirstBuildWithoutPackSubCategoryFilesTitlesInTheOpenFolder) {
  WriteTitle(folders.PresetTitles() / "a", "ALIAS=\"Alpha\" ASPECTRATIO=\"16:9\"");
  LoadList();
  auto room = Titles();
  room->SetTitleTemplate(&list);
  room->SetCurrentFolder(L"Mine");
  room->InitCategories();
  // Without the pack sub-category there is no pack item, and the first build tags the titles with
  // the open folder.
  EXPECT_EQ(room->GetItemCount(FALSE), 2) << "community item and the title, no pack item";
  ASSERT_NE(room->GetLastAdded(), nullptr);
  EXPECT_TRUE(room->GetLastAdded()->HasFolderKey(L"Mine"));
  EXPECT_EQ(host.CountSent(CVirtualTemplateRoom::kMsgRoomLoaded), 1);
}

TEST_F(TitleRoomTest, DeletingACustomTitleRenumbersTheLaterOnes) {
  WriteTitle(folders.PresetTitles() / "a", "ALIAS=\"Alpha\" ASPECTRATIO=\"16:9\"");
  WriteTitle(folders.CustomTitles() / "b", "ALIAS=\"Beta\" ASPECTRATIO=\"16:9\"");
  WriteTitle(folders.CustomTitles() / "c", "ALIAS=\"Gamma\" ASPECTRATIO=\"16:9\"");
  auto room = BuiltRoom();
  ASSERT_EQ(IndexOf(*room, L"Gamma"), 2);
  room->SortByColumn(0, TRUE);  // community, Alpha, Beta, Gamma

  // Outside the custom category nothing happens.
  room->DeleteCustomTemplate(2);
  EXPECT_EQ(IndexOf(*room, L"Beta"), 1);

  room->SetCategory(CVirtualTemplateRoom::kCustomCategory);
  // Item 1 is the preset Alpha, which is kept.
  room->DeleteCustomTemplate(1);  // Alpha is a preset
  EXPECT_EQ(IndexOf(*room, L"Alpha"), 0);
  // Removing Beta deletes its folder and moves Gamma from index 2 to 1. Host-list item 1 then
  // names Gamma.
  room->DeleteCustomTemplate(2);
  EXPECT_EQ(IndexOf(*room, L"Beta"), -1);
  EXPECT_FALSE(fs::exists(folders.CustomTitles() / "b"));
  EXPECT_EQ(IndexOf(*room, L"Gamma"), 1);
  TITLE_TEMPLATE_ITEM item;
  ASSERT_TRUE(list.GetTemplateItem(1, &item));
  EXPECT_EQ(item.strName, L"Gamma") << "the index still names the same title";
}

TEST_F(TitleRoomTest, TheDefaultTitleStaysFirstInBothDirections) {
  const CString defaultName = LoadResString(IDS_TITLE_DEFAULT);
  WriteTitle(folders.PresetTitles() / "a", "ALIAS=\"Aardvark\" ASPECTRATIO=\"16:9\"");
  WriteTitle(folders.PresetTitles() / "z",
             "ALIAS=\"" + WideToUtf8(defaultName.View()) + "\" ASPECTRATIO=\"16:9\"");
  WriteTitle(folders.PresetTitles() / "m", "ALIAS=\"Zebra\" ASPECTRATIO=\"16:9\"");
  auto room = BuiltRoom();
  for (BOOL ascending : {TRUE, FALSE})
    for (int column : {0, 1}) {
      room->SortByColumn(column, ascending);
      ASSERT_GE(room->Shown().size(), 2u);
      // Whatever the column or direction, the default title stays just after the community item.
      EXPECT_EQ(CString(room->Shown()[1]->m_szName), defaultName) << column << ascending;
    }
}

// ---------------------------------------------------------------------------
// Answers kept from before the rooms read templates

TEST_F(TemplateRoomTest, FindTemplateByKeyIgnoresCase) {
  auto titles = Titles();
  auto* wanted = titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"Opening", L"ABC-123", ROOM_KIND_TITLE));
  EXPECT_EQ(titles->FindTemplateByKey(L"abc-123"), wanted);
  // Keys match whole and without regard to case; a prefix finds nothing.
  EXPECT_EQ(titles->FindTemplateByKey(L"abc-12"), nullptr);
  auto particles = Particles();
  // Another room does not see the title room's template.
  EXPECT_EQ(particles->FindTemplateByKey(L"ABC-123"), nullptr);
}

TEST_F(TemplateRoomTest, IsSelectedCustomNeedsExactlyOneCustomTemplate) {
  // Several items can be selected only with the host's setting.
  BoolReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect") = TRUE;
  auto titles = Titles();
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"preset", L"K1", ROOM_KIND_TITLE, 0));
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"custom", L"K2", ROOM_KIND_TITLE, 1));
  ASSERT_STREQ(titles->Shown()[0]->m_szName, L"custom") << "sorted by name";
  struct SelectCase {
    const char* name;
    int first, last;
    bool result;
  };
  // -1 to -1 selects nothing. Only the single custom selection gives true.
  const SelectCase cases[] = {{"nothing", -1, -1, false},
                              {"the preset", 1, 1, false},
                              {"the custom one", 0, 0, true},
                              {"both", 0, 1, false}};
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    titles->SelectRange(c.first, c.last, FALSE);
    EXPECT_EQ(titles->IsSelectedCustom(), c.result);
  }
}

TEST_F(TemplateRoomTest, FindTemplateByPathTellsTheUserWhenNoneHoldsTheText) {
  auto particles = Particles();
  Load(*particles);
  particles->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"Snow fall", L"K1", ROOM_KIND_TEMPLATE_OBJECT))
      ->m_strScriptPath = L"/t/snow/Script.xml";
  particles->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"Leaves", L"K2", ROOM_KIND_TEMPLATE_OBJECT))
      ->m_strScriptPath = L"/t/leaves/Script.xml";
  particles->SortByColumn(0, TRUE);
  // The match is by path fragment; sorted by name, "Leaves" sits at 1 after the community item.
  EXPECT_EQ(particles->FindTemplateByPath(L"/leaves/"), 1);

  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  presenter.ExpectMessageBox(IDOK);
  defaults.project16x9 = FALSE;
  // With a 4:3 project and no match, the user is told once about the aspect mismatch and -1 is
  // returned.
  EXPECT_EQ(particles->FindTemplateByPath(L"/rain/"), -1);
  defaults.project16x9 = TRUE;
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_TEMPLATE_ASPECT_MISMATCH, L"4:3", L"16:9"));
}

TEST_F(TemplateRoomTest, EmptyRoomsAnswerNeutrally) {
  auto titles = Titles();
  auto objects = Objects();
  auto particles = Particles();
  for (CVirtualTemplateRoom* room :
       {static_cast<CVirtualTemplateRoom*>(titles.get()), static_cast<CVirtualTemplateRoom*>(objects.get()),
        static_cast<CVirtualTemplateRoom*>(particles.get())}) {
    EXPECT_EQ(room->AddTemplateFolder(L"/nowhere/template"), E_FAIL);
    EXPECT_EQ(room->GetItemCount(FALSE), 0);
    EXPECT_EQ(room->GetLastAdded(), nullptr);
    EXPECT_FALSE(room->RemoveItemAt(0, FALSE));
    // Every room names 2 as its downloaded category, even with no templates.
    EXPECT_EQ(room->GetDownloadedCategory(), 2);
    EXPECT_TRUE(room->IsDownloadedCategory(2));
    EXPECT_FALSE(room->IsDownloadedCategory(1));
  }
  titles->InitCategories();
  // Without a host list, building the title room adds nothing, not even the community item.
  EXPECT_EQ(titles->GetItemCount(FALSE), 0) << "no host list, no items";
  EXPECT_EQ(titles->GetTitleTemplate(), nullptr);
  CStringArray tags;
  tags.Add(L"A");
  objects->SetPendingFolderTags(tags);
  EXPECT_EQ(objects->GetPendingFolderTags(), tags);
}

}  // namespace
}  // namespace rooms_test

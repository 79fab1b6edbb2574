/*
 * Tests CTitleTemplate, a list of title templates read from folders that each hold a
 * TitleTemplate.xml, or a localised TitleTemplate_<code>.xml, with a TEMPLATE_MGR root.
 * InitAllTemplateList reads the preset, custom and downloaded roots on a loader and calls the
 * ready handler when done. InitTemplateListByPath reads or rereads one folder, GetTemplateItem and
 * GetTemplateIndex look entries up, and DelTemplate removes them. The fixture gives each test its
 * own program, documents and common documents folders and a default setting, and TearDown resets
 * them all.
 */
#include "host_sdk/storage/title_template.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/template_folders.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/storage/settings.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

// Wraps one TEMPLATE element's attributes in a version 1.0 list file; an empty argument gives a
// TEMPLATE with no attributes.
std::string ListFile(const std::string& templateAttributes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEMPLATE_MGR VERSION=\"1.0\"><TEMPLATE_LIST><TEMPLATE " +
         templateAttributes + "/></TEMPLATE_LIST></TEMPLATE_MGR>";
}

// A program folder, a documents folder and a common documents folder of the
// test's own, with the three title roots inside them.
class TitleTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetModulePath(FromPath(folder_ / "program"));
    SetDocumentsPath(FromPath(folder_ / "home/Documents"));
    SetCommonDocumentsPath(FromPath(folder_ / "shared/Public/Documents"));
    SetDefaultSetting(&defaults_);
  }
  void TearDown() override {
    SetModulePath(CString());
    SetDocumentsPath(CString());
    SetCommonDocumentsPath(CString());
    SetDefaultSetting(nullptr);
  }

  fs::path Preset() const { return folder_ / "program" / ToPath(DEFAULT_PRESET_TITLE_TEMPLATE_FOLDER); }
  fs::path Custom() const { return folder_ / "home/Documents" / ToPath(DEFAULT_CUSTOM_TITLE_TEMPLATE); }
  // The downloaded root sits under shared/Public, one level above the common documents folder set
  // in SetUp.
  fs::path Downloaded() const { return folder_ / "shared/Public" / ToPath(DEFAULT_DOWNLOADED_TITLE_TEMPLATE); }
  fs::path Elsewhere() const { return folder_ / "elsewhere"; }

  // A template folder with a thumbnail and the list file.
  static fs::path Write(const fs::path& folder, const std::string& attributes) {
    TempFolder::Write(folder / "TitleTemplate.xml", ListFile(attributes));
    TempFolder::Write(folder / "Thumb.jpg", "jpg");
    return folder;
  }
  static CString P(const fs::path& p) { return FromPath(p); }

  // Reads every root and waits until the list says it is ready.
  static void LoadAll(CTitleTemplate& list) {
    std::promise<void> ready;
    // Waiting on the future makes the loaded list visible to the test. The promise is a local, so
    // the handler is cleared before it goes away.
    list.SetReadyHandler([&ready] { ready.set_value(); });
    list.InitAllTemplateList();
    ready.get_future().wait();
    list.SetReadyHandler(nullptr);
  }
  static std::vector<std::wstring> Names(const CTitleTemplate& list) {
    std::vector<std::wstring> names;
    TITLE_TEMPLATE_ITEM item;
    // Walks indexes from 0 until GetTemplateItem reports false, the first index past the end.
    for (int i = 0; list.GetTemplateItem(i, &item); ++i) names.push_back(item.strName.Str());
    return names;
  }
  static TITLE_TEMPLATE_ITEM Item(const CTitleTemplate& list, int index) {
    TITLE_TEMPLATE_ITEM item;
    EXPECT_TRUE(list.GetTemplateItem(index, &item)) << index;
    return item;
  }

  TempFolder folder_;
  CDefaultSetting defaults_;
};

TEST_F(TitleTemplateTest, ReadsTheThreeRootsInOrderAndSkipsWhatDoesNotRead) {
  // t10 is written before t2, yet Two comes first; plain character order, which puts t10 first,
  // does not decide.
  Write(Preset() / "t10", "ALIAS=\"Ten\"");
  Write(Preset() / "t2", "ALIAS=\"Two\"");
  // Four entries that must be skipped: an unfinished document, a wrong root element, a folder with
  // no list file, and a loose file in the root.
  TempFolder::Write(Preset() / "broken/TitleTemplate.xml", "<TEMPLATE_MGR><TEMPLATE_LIST>");
  TempFolder::Write(Preset() / "other root/TitleTemplate.xml", "<TITLES><TEMPLATE_LIST><TEMPLATE/></TEMPLATE_LIST></TITLES>");
  TempFolder::Write(Preset() / "no list/Thumb.jpg", "jpg");
  TempFolder::Write(Preset() / "readme.txt", "not a template");
  Write(Custom() / "mine", "ALIAS=\"Mine\" TYPE=\"downloaded\"");
  Write(Downloaded() / "fetched", "ALIAS=\"Fetched\"");

  CTitleTemplate list;
  EXPECT_FALSE(list.IsTemplateListReady());
  LoadAll(list);
  EXPECT_TRUE(list.IsTemplateListReady());
  // The preset, custom and downloaded roots are read in that order.
  ASSERT_EQ(Names(list), (std::vector<std::wstring>{L"Two", L"Ten", L"Mine", L"Fetched"}));
  EXPECT_EQ(list.GetTemplateCount(), 4);
  // Inside the roots the root tells the kind, whatever TYPE says.
  EXPECT_EQ(Item(list, 0).nType, TITLE_TEMPLATE_PRESET);
  EXPECT_EQ(Item(list, 2).nType, TITLE_TEMPLATE_CUSTOM);
  EXPECT_EQ(Item(list, 3).nType, TITLE_TEMPLATE_DOWNLOADED);
  // strFilePath names the list file that was read, not its folder.
  EXPECT_EQ(Item(list, 1).strFilePath, P(Preset() / "t10/TitleTemplate.xml"));

  TITLE_TEMPLATE_ITEM item;
  // Index 4 is one past the end and -1 lies before the start; both give false.
  EXPECT_FALSE(list.GetTemplateItem(4, &item));
  EXPECT_FALSE(list.GetTemplateItem(-1, &item));

  // A folder in any spelling finds its template.
  EXPECT_EQ(list.GetTemplateIndex(P(Custom() / "mine")), 2);
  EXPECT_EQ(list.GetTemplateIndex(P(Custom() / "mine") + L"/"), 2);
  CString backslashed = P(Custom() / "mine") + L"\\";
  // Turns every separator into a backslash, so the path uses Windows separators and ends with one.
  backslashed.Replace(L'/', L'\\');
  EXPECT_EQ(list.GetTemplateIndex(backslashed), 2);
  // A folder that failed to read has no entry, and neither does the empty path.
  EXPECT_EQ(list.GetTemplateIndex(P(Preset() / "broken")), -1);
  EXPECT_EQ(list.GetTemplateIndex(L""), -1);

  // Loading again neither restarts nor doubles the list.
  list.InitAllTemplateList();
  EXPECT_EQ(list.GetTemplateCount(), 4);
}

TEST_F(TitleTemplateTest, MissingRootsGiveAReadyEmptyListAndADownloadFolder) {
  CTitleTemplate list;
  LoadAll(list);
  EXPECT_TRUE(list.IsTemplateListReady());
  EXPECT_EQ(list.GetTemplateCount(), 0);
  // With no roots present, the downloaded root is still created while the custom root is not.
  EXPECT_TRUE(fs::is_directory(Downloaded())) << "the extractor has somewhere to put downloads";
  EXPECT_FALSE(fs::exists(Custom()));
  EXPECT_FALSE(list.DelTemplate(0));
}

TEST_F(TitleTemplateTest, ItemFieldsFromTheListFile) {
  struct Case {
    const char* name;
    std::string attributes;
    std::vector<const char*> extraFiles;  // besides TitleTemplate.xml
    const wchar_t* itemName;
    const wchar_t* category;
    const wchar_t* group;
    BOOL extraGroup;
    BOOL is3D;
    BOOL is16x9;
    const wchar_t* key;
    const wchar_t* parentKey;
    const char* thumb;  // file name in the folder, empty for none
    int type;
  };
  // In "every attribute", VERSION 10.0 gives the group QNV Templates v10, and EXTRAGROUP, _3DTYPE
  // and ASPECTRATIO set their flags. Without ALIAS the name is the folder name. Outside the roots
  // TYPE decides, preset by default. Near misses set nothing: 10 without .0, a trailing blank
  // after 16:9, yes for true. A named thumbnail that is missing falls back to Thumb.png over
  // Thumb.jpg.
  const Case cases[] = {
      {"every attribute",
       "ALIAS=\"Neon\" CATEGORY=\"Glow\" VERSION=\"10.0\" EXTRAGROUP=\"true\" _3DTYPE=\"3D\" ASPECTRATIO=\"16:9\" "
       "TEMPLATEKEY=\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\" PARENTTEMPLATEKEY=\"P\" THUMBNAME=\"neon.png\" "
       "TYPE=\"Custom\"",
       {"neon.png", "Thumb.jpg"}, L"Neon", L"Glow", L"QNV Templates v10", TRUE, TRUE, TRUE,
       L"3F2504E0-4F89-11D3-9A0C-0305E82C3301", L"P", "neon.png", TITLE_TEMPLATE_CUSTOM},
      {"nothing given", "", {}, L"nothing given", L"", L"", FALSE, FALSE, FALSE, L"", L"", "", TITLE_TEMPLATE_PRESET},
      {"parent key defaults to the key", "TEMPLATEKEY=\"K\" TYPE=\"DOWNLOADED\"", {"Thumb.jpg"}, L"parent key defaults to the key",
       L"", L"", FALSE, FALSE, FALSE, L"K", L"K", "Thumb.jpg", TITLE_TEMPLATE_DOWNLOADED},
      {"near misses", "VERSION=\"10\" _3DTYPE=\"3d-LIKE\" ASPECTRATIO=\"16:9 \" EXTRAGROUP=\"yes\"", {}, L"near misses",
       L"", L"", FALSE, FALSE, FALSE, L"", L"", "", TITLE_TEMPLATE_PRESET},
      {"missing thumbnail falls back to png", "THUMBNAME=\"gone.jpg\"", {"Thumb.jpg", "Thumb.png"},
       L"missing thumbnail falls back to png", L"", L"", FALSE, FALSE, FALSE, L"", L"", "Thumb.png", TITLE_TEMPLATE_PRESET},
      {"thumbnail outside the folder", "THUMBNAME=\"../outside.jpg\"", {"Thumb.png"}, L"thumbnail outside the folder",
       L"", L"", FALSE, FALSE, FALSE, L"", L"", "Thumb.png", TITLE_TEMPLATE_PRESET},
      {"names in any case, last one counts", "alias=\"first\" Alias=\"second\" category=\"c\" _3dtype=\"Flat\"", {},
       L"second", L"c", L"", FALSE, TRUE, FALSE, L"", L"", "", TITLE_TEMPLATE_PRESET},
  };
  // Gives ../outside.jpg a real target, so that case shows the name is refused for leaving the
  // folder, not for being missing.
  TempFolder::Write(Elsewhere() / "outside.jpg", "jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder named after it, so the expected name equals the case name where
    // ALIAS is absent.
    const fs::path folder = Elsewhere() / c.name;
    TempFolder::Write(folder / "TitleTemplate.xml", ListFile(c.attributes));
    for (const char* file : c.extraFiles) TempFolder::Write(folder / file, "picture");

    CTitleTemplate list;
    ASSERT_TRUE(list.InitTemplateListByPath(P(folder)));
    ASSERT_EQ(list.GetTemplateIndex(P(folder)), 0);
    const TITLE_TEMPLATE_ITEM item = Item(list, 0);
    EXPECT_EQ(item.strName, c.itemName);
    EXPECT_EQ(item.strCategory, c.category);
    EXPECT_EQ(item.strGroup, c.group);
    EXPECT_EQ(item.bExtraGroup, c.extraGroup);
    EXPECT_EQ(item.b3D, c.is3D);
    EXPECT_EQ(item.b16x9, c.is16x9);
    EXPECT_EQ(item.strTemplateKey, c.key);
    EXPECT_EQ(item.strParentTemplateKey, c.parentKey);
    // An empty thumb means strThumbPath must be an empty string.
    EXPECT_EQ(item.strThumbPath, *c.thumb ? P(folder / c.thumb) : CString());
    EXPECT_EQ(item.nType, c.type);
    EXPECT_EQ(item.strFilePath, P(folder / "TitleTemplate.xml"));
    // ftCreated must be filled in; zero would mean it was left unset.
    EXPECT_NE(FileTimeToUInt64(item.ftCreated), 0u);
  }
}

TEST_F(TitleTemplateTest, ListFilesThatAreRefused) {
  struct Case {
    const char* name;
    const char* listFile;  // null: the folder has no list file
  };
  // Major version 2 is refused with or without a minor part; version 1.9 is read in a later test.
  const Case cases[] = {
      {"not XML", "TEMPLATE_MGR ALIAS=x"},
      {"another root", "<TEMPLATES><TEMPLATE_LIST><TEMPLATE ALIAS=\"x\"/></TEMPLATE_LIST></TEMPLATES>"},
      {"newer major version", "<TEMPLATE_MGR VERSION=\"2\"><TEMPLATE_LIST><TEMPLATE/></TEMPLATE_LIST></TEMPLATE_MGR>"},
      {"newer version with minor", "<TEMPLATE_MGR VERSION=\"2.0\"><TEMPLATE_LIST><TEMPLATE/></TEMPLATE_LIST></TEMPLATE_MGR>"},
      {"no template list", "<TEMPLATE_MGR><TEMPLATE ALIAS=\"x\"/></TEMPLATE_MGR>"},
      {"empty template list", "<TEMPLATE_MGR><TEMPLATE_LIST/></TEMPLATE_MGR>"},
      {"no list file", nullptr},
  };
  for (const Case& c : cases) {
    const fs::path folder = Elsewhere() / c.name;
    if (c.listFile)
      TempFolder::Write(folder / "TitleTemplate.xml", c.listFile);
    else
      TempFolder::Write(folder / "Thumb.jpg", "jpg");
    CTitleTemplate list;
    // A refused folder returns false and adds nothing to the list.
    EXPECT_FALSE(list.InitTemplateListByPath(P(folder))) << c.name;
    EXPECT_EQ(list.GetTemplateCount(), 0) << c.name;
    EXPECT_EQ(list.GetTemplateIndex(P(folder)), -1) << c.name;
  }
  CTitleTemplate list;
  EXPECT_FALSE(list.InitTemplateListByPath(P(Elsewhere() / "does not exist")));
  EXPECT_FALSE(list.InitTemplateListByPath(L""));
}

TEST_F(TitleTemplateTest, ReadsTheFirstTemplateInAnyLetterCaseAndAcceptsMinorVersions) {
  // Lower-case and mixed-case element names and a comment are accepted; of two TEMPLATE elements
  // only the first is read.
  TempFolder::Write(Elsewhere() / "two/TitleTemplate.xml",
                    "<TEMPLATE_MGR VERSION=\"1.9\"><!-- made by hand --><template_list>"
                    "<Template ALIAS=\"First\"/><TEMPLATE ALIAS=\"Second\"/></template_list></TEMPLATE_MGR>");
  CTitleTemplate list;
  ASSERT_TRUE(list.InitTemplateListByPath(P(Elsewhere() / "two")));
  EXPECT_EQ(Item(list, 0).strName, L"First") << "renaming rewrites the first template's name";
}

TEST_F(TitleTemplateTest, LocalisedListFileComesFirst) {
  // Installing ENU makes it the current language, so TitleTemplate_ENU.xml is preferred over
  // TitleTemplate.xml.
  TempFolder::Write(folder_ / "program/system/mui/ENU/resources.xml", "<MUI_RESOURCES/>");
  const fs::path folder = Write(Preset() / "both", "ALIAS=\"Plain\"");
  TempFolder::Write(folder / "TitleTemplate_ENU.xml", ListFile("ALIAS=\"English\""));
  Write(Preset() / "plain only", "ALIAS=\"Plain only\"");

  CTitleTemplate list;
  LoadAll(list);
  // plain only has no localised file and is read from its plain one.
  ASSERT_EQ(Names(list), (std::vector<std::wstring>{L"English", L"Plain only"}));
  EXPECT_EQ(Item(list, 0).strFilePath, P(folder / "TitleTemplate_ENU.xml"));
}

TEST_F(TitleTemplateTest, AddingAFolderAgainReadsItInItsPlace) {
  Write(Custom() / "a", "ALIAS=\"A\"");
  const fs::path b = Write(Custom() / "b", "ALIAS=\"B\"");
  CTitleTemplate list;
  LoadAll(list);

  const fs::path c = Write(Downloaded() / "c", "ALIAS=\"C\"");
  // A trailing separator is accepted. The new folder is appended at index 2 and takes its type
  // from the downloaded root it sits in.
  ASSERT_TRUE(list.InitTemplateListByPath(P(c) + L"/"));
  EXPECT_EQ(list.GetTemplateIndex(P(c)), 2);
  EXPECT_EQ(Item(list, 2).nType, TITLE_TEMPLATE_DOWNLOADED);

  Write(b, "ALIAS=\"B renamed\"");
  // Rereading a listed folder replaces its entry in place rather than appending a second one.
  ASSERT_TRUE(list.InitTemplateListByPath(P(b)));
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"A", L"B renamed", L"C"}));

  // A folder that stops reading keeps the entry it had.
  TempFolder::Write(b / "TitleTemplate.xml", "garbage");
  EXPECT_FALSE(list.InitTemplateListByPath(P(b)));
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"A", L"B renamed", L"C"}));
}

TEST_F(TitleTemplateTest, DeletingTakesCustomAndDownloadedFoldersOffTheDiskOnly) {
  const fs::path preset = Write(Preset() / "preset", "ALIAS=\"Preset\"");
  const fs::path custom = Write(Custom() / "custom", "ALIAS=\"Custom\"");
  const fs::path fetched = Write(Downloaded() / "fetched", "ALIAS=\"Fetched\"");
  CTitleTemplate list;
  LoadAll(list);
  // Other lies outside every root; TYPE custom makes it a custom entry, yet its files are never
  // deleted.
  const fs::path other = Write(Elsewhere() / "other", "ALIAS=\"Other\" TYPE=\"custom\"");
  ASSERT_TRUE(list.InitTemplateListByPath(P(other)));
  ASSERT_EQ(Names(list), (std::vector<std::wstring>{L"Preset", L"Custom", L"Fetched", L"Other"}));

  // Four entries, so 4 is past the end.
  EXPECT_FALSE(list.DelTemplate(4));
  EXPECT_FALSE(list.DelTemplate(-1));

  // Index 1 is the custom folder: its directory leaves the disk and its entry leaves the list.
  ASSERT_TRUE(list.DelTemplate(1));
  EXPECT_FALSE(fs::exists(custom));
  EXPECT_TRUE(fs::is_directory(Custom())) << "the root stays";
  // Later templates move up by one, as the title room's indexes do.
  EXPECT_EQ(list.GetTemplateIndex(P(fetched)), 1);
  EXPECT_EQ(Item(list, 1).strName, L"Fetched");

  ASSERT_TRUE(list.DelTemplate(1));
  EXPECT_FALSE(fs::exists(fetched));
  ASSERT_TRUE(list.DelTemplate(1));
  EXPECT_TRUE(fs::exists(other / "TitleTemplate.xml")) << "outside the template folders nothing is deleted";
  // The preset entry leaves the list while its files remain.
  ASSERT_TRUE(list.DelTemplate(0));
  EXPECT_TRUE(fs::exists(preset / "TitleTemplate.xml")) << "presets come with the program";
  EXPECT_EQ(list.GetTemplateCount(), 0);
}

TEST_F(TitleTemplateTest, DeletingNeverFollowsLinks) {
  const fs::path target = Write(Elsewhere() / "target", "ALIAS=\"Linked\"");
  TempFolder::Write(Elsewhere() / "parent/inner/TitleTemplate.xml", ListFile("ALIAS=\"Inner\""));
  fs::create_directories(Custom());
  // Two links in the custom root: one straight to a template folder, one to a parent whose inner
  // folder is a template.
  fs::create_directory_symlink(target, Custom() / "linked");
  fs::create_directory_symlink(Elsewhere() / "parent", Custom() / "through");

  CTitleTemplate list;
  LoadAll(list);
  // The loader lists the linked folder, so links are followed for reading.
  ASSERT_EQ(Names(list), std::vector<std::wstring>{L"Linked"});
  // Adds a folder by a path that passes through a link.
  ASSERT_TRUE(list.InitTemplateListByPath(P(Custom() / "through/inner")));

  // Deleting the first entry removes the link itself and leaves its target.
  ASSERT_TRUE(list.DelTemplate(0));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Custom() / "linked"))) << "the link goes";
  EXPECT_TRUE(fs::exists(target / "TitleTemplate.xml")) << "what it points to stays";

  // This entry lies behind a link, so only the list entry goes.
  ASSERT_TRUE(list.DelTemplate(0));
  EXPECT_EQ(list.GetTemplateCount(), 0);
  EXPECT_TRUE(fs::exists(Elsewhere() / "parent/inner/TitleTemplate.xml")) << "nothing is deleted through a link";
}

// The loader is held inside its first folder until the destructor asks it to
// stop: the destructor returns only after the loader has left, no later
// folder is read and the ready handler never runs.
TEST_F(TitleTemplateTest, DestroyingWhileLoadingWaitsForTheLoader) {
  // Three preset folders t0, t1 and t2, so a loader that ignored the stop would go on to read t1.
  for (int i = 0; i < 3; ++i) Write(Preset() / ("t" + std::to_string(i)), "ALIAS=\"T\"");
  std::mutex mutex;
  std::condition_variable_any woken;
  std::vector<std::string> events;  // mutex
  std::latch held(1);
  std::atomic<bool> handlerRan{false};

  auto list = std::make_unique<CTitleTemplate>();
  list->SetReadyHandler([&] { handlerRan = true; });
  // Runs for each folder read, with the loader's stop token. The first call opens the latch and
  // then waits until stop is requested, since the predicate never turns true.
  list->SetFolderHook([&](const fs::path& folder, std::stop_token stopping) {
    std::unique_lock lock(mutex);
    events.push_back("read " + folder.filename().string());
    // Later calls return at once, so a loader that kept going would only add a read event, which
    // the check below rejects.
    if (events.size() > 1) return;
    held.count_down();
    woken.wait(lock, stopping, [] { return false; });
    events.push_back("left");
  });
  list->InitAllTemplateList();
  // Waits until the loader is held inside the first folder before destroying the list.
  held.wait();
  // Destroying requests the stop, which wakes the wait in the hook. left is pushed before the
  // destructor returns and destroyed after it, so their order shows the destructor waited.
  list.reset();
  {
    std::lock_guard lock(mutex);
    events.push_back("destroyed");
    // Exactly these three events: no second folder read and nothing after destruction.
    EXPECT_EQ(events, (std::vector<std::string>{"read t0", "left", "destroyed"}));
  }
  EXPECT_FALSE(handlerRan);
}

}  // namespace

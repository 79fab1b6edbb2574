/*
 * Tests CTemplateListReader against template packages written into a temporary folder. Each test
 * writes a list file and the files it names, loads it through a fresh reader, and checks the
 * returned entity or the refusal. Table-driven cases cover the list format's rules, confinement of
 * named files to the package folder, the language maps, renaming, each room kind's root folders
 * and sub-folder enumeration. The fixture installs a default setting and clears every host path on
 * tear-down, so each test sees only what it writes itself.
 */
#include "rooms/templates/template_list_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/template_folders.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/xml.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

constexpr int kPiP = CTemplateListReader::kPiPObjectRoomKind;
constexpr int kParticle = CTemplateListReader::kParticleRoomKind;

// Wraps the given TEMPLATE elements in TEMPLATE_MGR/TEMPLATE_LIST. rootAttributes defaults to
// version 1.0 and can be replaced or emptied to exercise the root version check.
std::string List(const std::string& templates, const std::string& rootAttributes = "VERSION=\"1.0\"") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEMPLATE_MGR " + rootAttributes + "><TEMPLATE_LIST>" +
         templates + "</TEMPLATE_LIST></TEMPLATE_MGR>";
}

// A self-closing TEMPLATE element carrying the given attribute text.
std::string Element(const std::string& attributes) { return "<TEMPLATE " + attributes + "/>"; }

// The attributes of a template that reads: script, object and thumbnail exist.
const std::string kGood = "FILENAME=\"Object.png\" SCRIPTNAME=\"Script.xml\" ALIAS=\"Stars\"";

// Copies the folder keys into std::wstring values so gtest can compare and print them as a vector.
std::vector<std::wstring> Keys(const ENTITY& entity) {
  std::vector<std::wstring> keys;
  for (const CString& key : entity.m_lstFolderKeys) keys.push_back(key.Str());
  return keys;
}

class TemplateListReaderTest : public ::testing::Test {
 protected:
  // Every test runs with defaults_ as the host's default setting; TearDown removes it again.
  void SetUp() override { SetDefaultSetting(&defaults_); }
  // Some tests set host paths; clearing all four here keeps a later test from reading an earlier
  // test's temporary folders.
  void TearDown() override {
    SetDefaultSetting(nullptr);
    SetModulePath(CString());
    SetDocumentsPath(CString());
    SetCommonDocumentsPath(CString());
    SetApplicationDataPath(CString());
  }

  // A template folder with the usual files; extra names are written too.
  fs::path Package(const std::string& name, const std::string& listXml,
                   std::vector<std::string> files = {"Object.png", "Script.xml", "Thumb.jpg"}) {
    // Each package lives in folder_/templates/<name> with the list always named
    // objectTemplate.xml. The files hold only "x", because reading checks that they exist, not
    // what they contain.
    const fs::path folder = folder_ / "templates" / name;
    TempFolder::Write(folder / "objectTemplate.xml", listXml);
    for (const std::string& file : files) TempFolder::Write(folder / file, "x");
    return folder;
  }
  // A new reader per load, so no folder enumeration carries over. The unique_ptr takes ownership
  // because the caller owns the returned entity.
  std::unique_ptr<PIPOBJECT_ENTITY> Load(int kind, const fs::path& folder) {
    CTemplateListReader reader(kind);
    return std::unique_ptr<PIPOBJECT_ENTITY>(
        reader.LoadTemplateFile(FromPath(folder / "objectTemplate.xml")));
  }

  TempFolder folder_;
  CDefaultSetting defaults_;
};

TEST_F(TemplateListReaderTest, ReadsEveryFieldOfATemplate) {
  // Attribute names are given in mixed case (filename, ScriptName) to show they match regardless
  // of case; UNKNOWN must be ignored without refusing the template.
  const fs::path folder = Package(
      "full",
      List(Element("filename=\"Object.png\" ScriptName=\"Script.xml\" THUMBNAME=\"Thumb.jpg\" "
                   "TYPE=\"Downloaded\" CATEGORY=\"Frames\" ASPECTRATIO=\"16:9\" ALIAS=\"Golden frame\" "
                   "TEMPLATEKEY=\"0A1B2C3D-0000-4000-8000-00000000ABCD\" THUMBNAIL_PERCENT=\"35\" "
                   "KEEPASPECTRATIO=\"false\" FADEIN=\"true\" FADEOUT=\"TRUE\" PIPTYPE=\"10\" "
                   "DURATION=\"50000000\" UNKNOWN=\"ignored\"")));
  auto entity = Load(kPiP, folder);
  ASSERT_TRUE(entity);
  // The expected paths are the package folder plus '/', the same trailing-slash form
  // GetEntityFolder returns.
  const CString base = FromPath(folder) + L"/";
  EXPECT_EQ(entity->m_nRoomKind, ROOM_KIND_TEMPLATE_OBJECT);
  EXPECT_EQ(entity->GetType(), EDIT_OBJECT_PIP_KIND10);
  EXPECT_STREQ(entity->m_szName, L"Golden frame");
  EXPECT_EQ(entity->m_strCategory, L"Frames");
  // TYPE "Downloaded" is read as template type 2.
  EXPECT_EQ(entity->m_nTemplateType, 2);
  EXPECT_EQ(entity->m_b16x9, 1);
  EXPECT_STREQ(entity->m_szTemplateKey, L"0A1B2C3D-0000-4000-8000-00000000ABCD");
  // No PARENTTEMPLATEKEY is given, so the parent key takes the value of TEMPLATEKEY.
  EXPECT_STREQ(entity->m_szParentTemplateKey, L"0A1B2C3D-0000-4000-8000-00000000ABCD");
  // THUMBNAIL_PERCENT 35 is stored as the fraction 0.35.
  EXPECT_FLOAT_EQ(entity->m_fThumbnailPercent, 0.35f);
  // Booleans are read without regard to case: "false" gives 0, while "true" and "TRUE" both give
  // 1.
  EXPECT_EQ(entity->m_bKeepAspectRatio, 0);
  EXPECT_EQ(entity->m_bFadeIn, 1);
  EXPECT_EQ(entity->m_bFadeOut, 1);
  EXPECT_EQ(entity->m_nPipType, 10);
  // DURATION is passed through CNSTimeToFrameNumEX, so the expectation uses the same conversion
  // instead of a fixed frame count.
  EXPECT_EQ(entity->m_llDurationFrames, CNSTimeToFrameNumEX(50000000));
  EXPECT_EQ(entity->m_strScriptPath, base + L"Script.xml");
  EXPECT_EQ(entity->m_strObjectPath, base + L"Object.png");
  EXPECT_EQ(entity->m_strThumbPath, base + L"Thumb.jpg");
  EXPECT_EQ(CTemplateListReader::GetEntityFolder(entity.get()), base);
  // The creation time is filled in, so its high word is non-zero.
  EXPECT_NE(entity->m_ftCreated.dwHighDateTime, 0u);
  // Without a template VERSION or _3DTYPE, the entity joins no folder group.
  EXPECT_TRUE(entity->m_lstFolderKeys.empty());
}

// One row per rule of the list format: whether the file gives an entity and
// what the entity then says.
struct ListCase {
  const char* name;
  // The room kind the reader is built for; the same list can read in one room and be refused in
  // the other.
  int kind;
  std::string xml;
  // Files written into the package besides the list; leaving one out tests a fallback or a
  // refusal.
  std::vector<std::string> files;
  // Whether LoadTemplateFile must return an entity.
  bool reads;
  // Optional extra checks, run only when the entity was read; base is the package folder with a
  // trailing '/'.
  std::function<void(const PIPOBJECT_ENTITY&, const CString& base)> check;
};

TEST_F(TemplateListReaderTest, FollowsTheRulesOfTheListFormat) {
  const std::vector<std::string> usual = {"Object.png", "Script.xml", "Thumb.jpg"};
  // The root VERSION is judged by its integer part: 1.9 reads as 1, while 2 and 2.0 are refused. A
  // missing VERSION reads, and a lower-case "version" is still checked.
  const ListCase cases[] = {
      {"version 1.9 is read as 1", kPiP, List(Element(kGood), "VERSION=\"1.9\""), usual, true, nullptr},
      {"version 2 is refused", kPiP, List(Element(kGood), "VERSION=\"2\""), usual, false, nullptr},
      {"version 2.0 is refused", kPiP, List(Element(kGood), "version=\"2.0\""), usual, false, nullptr},
      {"no version is read", kPiP, List(Element(kGood), ""), usual, true, nullptr},
      {"another root gives nothing", kPiP,
       "<TEMPLATES><TEMPLATE_LIST>" + Element(kGood) + "</TEMPLATE_LIST></TEMPLATES>", usual, false, nullptr},
      {"missing SCRIPTNAME", kPiP, List(Element("FILENAME=\"Object.png\"")), usual, false, nullptr},
      {"SCRIPTNAME naming a missing file",
       kPiP,
       List(Element(kGood)),
       {"Object.png", "Thumb.jpg"},
       false,
       nullptr},
      {"missing FILENAME", kPiP, List(Element("SCRIPTNAME=\"Script.xml\"")), usual, false, nullptr},
      {"FILENAME falls back to Thumb.jpg", kPiP,
       List(Element("FILENAME=\"Gone.png\" SCRIPTNAME=\"Script.xml\"")), usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString& base) {
         // Gone.png does not exist, so the object path falls back to Thumb.jpg in the package
         // folder.
         EXPECT_EQ(e.m_strObjectPath, base + L"Thumb.jpg");
       }},
      {"FILENAME and Thumb.jpg both missing",
       kPiP,
       List(Element("FILENAME=\"Gone.png\" SCRIPTNAME=\"Script.xml\"")),
       {"Script.xml", "Thumb.png"},
       false,
       nullptr},
      {"thumbnail falls back to Thumb.png",
       kPiP,
       List(Element(kGood)),
       {"Object.png", "Script.xml", "Thumb.png"},
       true,
       [](const PIPOBJECT_ENTITY& e, const CString& base) {
         // Thumb.jpg is absent, so Thumb.png is taken as the thumbnail.
         EXPECT_EQ(e.m_strThumbPath, base + L"Thumb.png");
       }},
      {"no thumbnail at all", kPiP, List(Element(kGood)), {"Object.png", "Script.xml"}, false, nullptr},
      {"THUMBNAME missing falls back too",
       kPiP,
       List(Element(kGood + " THUMBNAME=\"Poster.jpg\"")),
       {"Object.png", "Script.xml", "Thumb.png"},
       true,
       [](const PIPOBJECT_ENTITY& e, const CString& base) {
         // A THUMBNAME naming a file that does not exist (Poster.jpg) falls back exactly as if the
         // attribute were missing.
         EXPECT_EQ(e.m_strThumbPath, base + L"Thumb.png");
       }},
      {"template version 10.0 joins the v10 group", kPiP, List(Element(kGood + " VERSION=\"10.0\"")), usual,
       true,
       [](const PIPOBJECT_ENTITY& e, const CString&) {
         // A template VERSION of "10.0" files the entity under the " v10" group name. The next
         // case shows that a bare "10" joins no group.
         EXPECT_EQ(Keys(e), std::vector<std::wstring>{AppendVerNumberToGroupName(L" v10").Str()});
       }},
      {"template version 10 joins no group", kPiP, List(Element(kGood + " VERSION=\"10\"")), usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString&) { EXPECT_TRUE(e.m_lstFolderKeys.empty()); }},
      {"3D-Like in any case is not 3D", kPiP, List(Element(kGood + " _3DTYPE=\"3d-LIKE\"")), usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString&) {
         // "3d-LIKE" is compared without case to "3D-Like" and so counts as not 3D; it also adds
         // no folder key.
         EXPECT_EQ(e.m_b3D, 0);
         EXPECT_TRUE(e.m_lstFolderKeys.empty());
       }},
      {"3D marks the template and files it", kPiP, List(Element(kGood + " _3DTYPE=\"3D\"")), usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString&) {
         EXPECT_EQ(e.m_b3D, 1);
         // A 3D template is both flagged and filed under the 3D category key.
         EXPECT_EQ(Keys(e), std::vector<std::wstring>{LoadResString(IDS_CATEGORY_3D).Str()});
       }},
      {"PIPTYPE 4 belongs to the particle room", kParticle, List(Element(kGood + " PIPTYPE=\"4\"")), usual,
       true,
       [](const PIPOBJECT_ENTITY& e, const CString&) {
         EXPECT_EQ(e.GetType(), EDIT_OBJECT_PIP_KIND4);
         // A particle without DURATION gets 150 frames.
         EXPECT_EQ(e.m_llDurationFrames, 150) << "the host's default duration";
       }},
      {"PIPTYPE 4 is refused by the object room", kPiP, List(Element(kGood + " PIPTYPE=\"4\"")), usual, false,
       nullptr},
      {"no PIPTYPE is refused by the particle room", kParticle, List(Element(kGood)), usual, false, nullptr},
      {"no PIPTYPE is an ordinary object", kPiP, List(Element(kGood)), usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString&) {
         // Without PIPTYPE, an object room entity is a plain PIP with pip type 2 and no duration.
         EXPECT_EQ(e.GetType(), EDIT_OBJECT_PIP);
         EXPECT_EQ(e.m_nPipType, 2);
         EXPECT_EQ(e.m_llDurationFrames, 0);
       }},
      {"two elements: the first is the template (the one a rename changes)", kPiP,
       List(Element(kGood + " ALIAS=\"First\" VERSION=\"9.1\"") + "<!-- between -->" +
            Element(kGood + " alias=\"Second\" CATEGORY=\"Late\" _3DTYPE=\"3D\"")),
       usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString&) {
         // Only the first TEMPLATE is read: its alias "First", no category, and group " v9" from
         // VERSION 9.1. The second element's alias, category and 3D flag are all ignored.
         EXPECT_STREQ(e.m_szName, L"First");
         EXPECT_EQ(e.m_strCategory, L"");
         EXPECT_EQ(Keys(e), (std::vector<std::wstring>{AppendVerNumberToGroupName(L" v9").Str()}));
       }},
      {"a second element is not read", kPiP,
       List(Element(kGood) + Element("FILENAME=\"Object.png\"")), usual, true, nullptr},
      {"a list without a template gives nothing", kPiP, "<TEMPLATE_MGR/>", usual, false, nullptr},
      {"an empty template list gives nothing", kPiP, List(""), usual, false, nullptr},
      {"the first list with a template counts", kPiP,
       "<TEMPLATE_MGR><TEMPLATE_LIST/><TEMPLATE_LIST>" + Element(kGood) + "</TEMPLATE_LIST></TEMPLATE_MGR>",
       usual, true, nullptr},
      {"other elements and comments are skipped", kPiP,
       "<TEMPLATE_MGR><!-- c --><NOTES/><template_list><!-- c --><OTHER/>" + Element(kGood) +
           "</template_list></TEMPLATE_MGR>",
       usual, true, nullptr},
      {"an attribute given twice counts with its last value", kPiP,
       List(Element(kGood + " CATEGORY=\"A\" category=\"B\"")), usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString&) { EXPECT_EQ(e.m_strCategory, L"B"); }},
      {"long alias, keys and category are cut", kPiP,
       List(Element(kGood + " ALIAS=\"" + std::string(100, 'n') + "\" TEMPLATEKEY=\"" + std::string(40, 'k') +
                    "\" PARENTTEMPLATEKEY=\"P\" CATEGORY=\"" + std::string(300, 'c') + "\"")),
       usual, true,
       [](const PIPOBJECT_ENTITY& e, const CString&) {
         // A 100-character alias is cut to 79 characters, a 40-character key to 36, and a
         // 300-character category to 259 (kMaxCategoryLength). The short parent key is kept whole.
         EXPECT_EQ(CString(e.m_szName).GetLength(), 79);
         EXPECT_EQ(CString(e.m_szTemplateKey).GetLength(), 36);
         EXPECT_STREQ(e.m_szParentTemplateKey, L"P");
         EXPECT_EQ(e.m_strCategory.GetLength(), 259);
       }},
      {"backslashes name sub-folders",
       kPiP,
       List(Element("FILENAME=\"art\\Object.png\" SCRIPTNAME=\"Script.xml\"")),
       {"art/Object.png", "art/Thumb.jpg", "Script.xml"},
       true,
       [](const PIPOBJECT_ENTITY& e, const CString& base) {
         // '\' counts as '/', so the object is found in art/. The Thumb.jpg fallback is then
         // looked up in that same sub-folder.
         EXPECT_EQ(e.m_strObjectPath, base + L"art/Object.png");
         EXPECT_EQ(e.m_strThumbPath, base + L"art/Thumb.jpg");
       }},
  };
  // Each case gets its own package folder named after the case. The ASSERT ends the whole test at
  // the first case whose read or refusal differs.
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = Package(c.name, c.xml, c.files);
    auto entity = Load(c.kind, folder);
    ASSERT_EQ(entity != nullptr, c.reads);
    if (entity && c.check) c.check(*entity, FromPath(folder) + L"/");
  }
}

// Files the escaping names point at really exist, so a refusal can only come from the path checks.
TEST_F(TemplateListReaderTest, RefusesFilesNamedOutsideTheTemplateFolder) {
  // Everything the names point at exists, so only the confinement refuses them.
  TempFolder::Write(folder_ / "templates" / "Outside.png", "x");
  // Outside.png and Thumb.jpg sit one level above every package, where "../" names would land.
  TempFolder::Write(folder_ / "templates" / "Thumb.jpg", "x");
  // 250 characters plus ".png" make 254, and joined with the package folder the path goes over
  // kMaxTemplatePath (259), so only its length refuses it.
  const std::string longName = std::string(250, 'a') + ".png";
  struct Escape {
    const char* name;
    std::string attributes;
  };
  const Escape escapes[] = {
      {"parent in FILENAME", "FILENAME=\"../Outside.png\" SCRIPTNAME=\"Script.xml\""},
      {"parent with backslashes", "FILENAME=\"art\\..\\..\\Outside.png\" SCRIPTNAME=\"Script.xml\""},
      {"absolute SCRIPTNAME", "FILENAME=\"Object.png\" SCRIPTNAME=\"" +
                                  (folder_ / "templates" / "x" / "Script.xml").string() + "\""},
      {"drive letter", "FILENAME=\"C:\\Object.png\" SCRIPTNAME=\"Script.xml\""},
      {"parent in THUMBNAME", kGood + " THUMBNAME=\"../Thumb.jpg\""},
      {"over-long path", "FILENAME=\"" + longName + "\" SCRIPTNAME=\"Script.xml\""},
  };
  for (const Escape& e : escapes) {
    SCOPED_TRACE(e.name);
    // Every case rewrites the same package "x". The long-named file is written too, so the
    // over-long case fails on length rather than on a missing file.
    const fs::path folder =
        Package("x", List(Element(e.attributes)), {"Object.png", "Script.xml", "Thumb.jpg", longName});
    EXPECT_EQ(Load(kPiP, folder), nullptr);
  }
}

TEST_F(TemplateListReaderTest, TranslationsComeFromTheLanguageFolder) {
  // The module path decides where the language folder is looked up; resources.xml in mui/ENU marks
  // the current language's resource file.
  SetModulePath(FromPath(folder_ / "program"));
  const fs::path language = folder_ / "program/system/mui/ENU";
  TempFolder::Write(language / "resources.xml", "<?xml version=\"1.0\"?><RESOURCES/>");
  std::map<CString, CString> map{{L"kept", L"as it was"}};
  // With no PiPObject.xml beside it, the call returns FALSE and leaves the pre-filled entry alone.
  EXPECT_FALSE(CTemplateListReader::LoadLanguageMaps(map));
  EXPECT_EQ(map.size(), 1u);

  TempFolder::Write(language / "PiPObject.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Language>"
                    "<CATEGORY><!-- frames --><L from=\"Frames\" to=\"Rahmen\"/><X from=\"no\" to=\"no\"/>"
                    "<l fromText=\"Stars\" toText=\"Sterne\"/></CATEGORY>"
                    "<ALIAS><L from=\"Golden frame\" to=\"Goldrahmen\"/><L From=\"case\" To=\"counts\"/>"
                    "<L from=\"Frames\" to=\"Bilderrahmen\"/></ALIAS></Language>");
  EXPECT_TRUE(CTemplateListReader::LoadLanguageMaps(map));
  // CATEGORY and ALIAS entries go into one map, so ALIAS's later "Frames" replaces "Rahmen". A
  // lower-case l with fromText/toText is read. X elements, comments and the capitalised From/To
  // attributes are skipped, and existing entries survive.
  EXPECT_EQ(map, (std::map<CString, CString>{{L"kept", L"as it was"},
                                             {L"Frames", L"Bilderrahmen"},
                                             {L"Stars", L"Sterne"},
                                             {L"Golden frame", L"Goldrahmen"}}));
}

TEST_F(TemplateListReaderTest, RenameRewritesTheAliasesOfTheFirstTemplate) {
  const fs::path folder = folder_ / "custom";
  TempFolder::Write(folder / "TitleTemplate.xml",
                    List(Element("ALIAS=\"Old\" ALIAS_ENU=\"Old too\" alias_x=\"kept\" CATEGORY=\"C\"") +
                         Element("ALIAS=\"Second\"")));
  // A non-ASCII name checks that the file is saved back without losing characters.
  ASSERT_TRUE(CTemplateListReader::RenameTemplate(FromPath(folder), L"Neu \u00e9"));
  XMLHelper xml;
  ASSERT_TRUE(xml.LoadFile(FromPath(folder / "TitleTemplate.xml")));
  const pugi::xml_node first = xml.SelectNodeFromXPath(L"TEMPLATE_MGR/TEMPLATE_LIST/TEMPLATE");
  // Both ALIAS and ALIAS_ENU change. alias_x stays because it neither equals ALIAS in any case nor
  // begins with the upper-case "ALIAS". The second template and other attributes are untouched.
  EXPECT_EQ(XmlAttr(first, L"ALIAS"), L"Neu \u00e9");
  EXPECT_EQ(XmlAttr(first, L"ALIAS_ENU"), L"Neu \u00e9");
  EXPECT_EQ(XmlAttr(first, L"alias_x"), L"kept");
  EXPECT_EQ(XmlAttr(first, L"CATEGORY"), L"C");
  EXPECT_EQ(XmlAttr(first.next_sibling(), L"ALIAS"), L"Second");

  // A missing folder returns FALSE and is not created by the attempt.
  EXPECT_FALSE(CTemplateListReader::RenameTemplate(FromPath(folder_ / "nowhere"), L"x"));
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
}

// The template a list gives is the one a rename changes, whatever the list holds.
TEST_F(TemplateListReaderTest, RenameChangesTheTemplateTheReaderReads) {
  // Lists covering: two templates; an empty list before a lower-case list; a lower-case element;
  // no alias; and a lower-case alias. In each one, the element the rename changes must be the
  // element the reader returns.
  const std::string lists[] = {
      List(Element(kGood + " ALIAS=\"One\"") + Element(kGood + " ALIAS=\"Two\"")),
      "<TEMPLATE_MGR><TEMPLATE_LIST/><template_list>" + Element(kGood + " ALIAS=\"One\"") +
          "</template_list><TEMPLATE_LIST>" + Element(kGood + " ALIAS=\"Two\"") + "</TEMPLATE_LIST></TEMPLATE_MGR>",
      "<TEMPLATE_MGR><TEMPLATE_LIST><template " + kGood + " ALIAS=\"One\"/>" + Element(kGood + " ALIAS=\"Two\"") +
          "</TEMPLATE_LIST></TEMPLATE_MGR>",
      List(Element("FILENAME=\"Object.png\" SCRIPTNAME=\"Script.xml\"")),
      List(Element("FILENAME=\"Object.png\" SCRIPTNAME=\"Script.xml\" alias=\"lower\"")),
  };
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    const fs::path folder = Package("renamed", list);
    // The same list is written as TitleTemplate.xml, the file RenameTemplate edits, and that file
    // is then read back.
    TempFolder::Write(folder / "TitleTemplate.xml", list);
    ASSERT_TRUE(CTemplateListReader::RenameTemplate(FromPath(folder), L"Renamed"));
    CTemplateListReader reader(kPiP);
    std::unique_ptr<PIPOBJECT_ENTITY> entity(reader.LoadTemplateFile(FromPath(folder / "TitleTemplate.xml")));
    ASSERT_TRUE(entity);
    EXPECT_STREQ(entity->m_szName, L"Renamed");
  }
}

TEST_F(TemplateListReaderTest, CollectsTheRootsOfEachRoomKindInOrder) {
  SetModulePath(FromPath(folder_ / "program"));
  SetDocumentsPath(FromPath(folder_ / "home/Documents"));
  SetCommonDocumentsPath(FromPath(folder_ / "shared/Public/Documents"));
  SetApplicationDataPath(FromPath(folder_ / "appdata"));
  const CString program = FromPath(folder_ / "program") + L"/";
  const CString documents = FromPath(folder_ / "home/Documents") + L"/";
  // The shared download base comes from the host and depends on the common documents path set
  // above; it must resolve for the expectations to mean anything.
  const CString shared = WAGetDownloadedTemplateBase(TRUE);
  ASSERT_FALSE(shared.IsEmpty());

  struct RootCase {
    const char* name;
    int kind;
    std::vector<CString> roots;
  };
  // Order matters: preset, custom, previous-version custom, strokes (objects only), then the
  // download folders.
  const RootCase cases[] = {
      {"objects",
       kPiP,
       {program + DEFAULT_PRESET_PINP_TEMPLATE_FOLDER, documents + DEFAULT_CUSTOM_PINP_TEMPLATE,
        documents + QNV9_CUSTOM_PINP_TEMPLATE, documents + DEFAULT_CUSTOM_STROKE_TEMPLATE,
        shared + DEFAULT_DOWNLOADED_PINP1_TEMPLATE, shared + DEFAULT_DOWNLOADED_PINP2_TEMPLATE,
        shared + DEFAULT_DOWNLOADED_PINP3_TEMPLATE, shared + DEFAULT_DOWNLOADED_PINP5_TEMPLATE}},
      {"particles",
       kParticle,
       {program + DEFAULT_PRESET_PARTICLE_TEMPLATE_FOLDER, documents + DEFAULT_CUSTOM_PARTICLE_TEMPLATE,
        documents + QNV9_CUSTOM_PARTICLE_TEMPLATE, shared + DEFAULT_DOWNLOADED_PINP4_TEMPLATE}},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    CStringArray roots;
    CTemplateListReader(c.kind).CollectTemplateFolders(roots);
    EXPECT_EQ(std::vector<CString>(roots.begin(), roots.end()), c.roots);
    // The download folders are made; the others are only named.
    EXPECT_TRUE(PathIsDirectory(c.roots.back()));
    EXPECT_FALSE(PathIsDirectory(c.roots.front()));
  }
}

TEST_F(TemplateListReaderTest, EnumeratesSubFoldersOnly) {
  const fs::path root = folder_ / "root";
  for (const char* name : {"a", "b", "c"}) fs::create_directories(root / name);
  TempFolder::Write(root / "file.xml", "x");
  // The file beside the three folders is not counted, and a folder that does not exist counts 0.
  EXPECT_EQ(CTemplateListReader::CountSubFolders(FromPath(root)), 3);
  EXPECT_EQ(CTemplateListReader::CountSubFolders(FromPath(folder_ / "missing")), 0);

  CTemplateListReader reader(kPiP);
  std::vector<CString> found;
  // The same pattern is passed on every call. The loop ends at the empty answer, which also closes
  // the enumeration.
  for (CString next = reader.NextSubFolder(FromPath(root) + L"\\*"); !next.IsEmpty();
       next = reader.NextSubFolder(FromPath(root) + L"\\*"))
    found.push_back(next);
  // Enumeration order is not fixed, so results are sorted before comparison.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<CString>{FromPath(root / "a") + L"/", FromPath(root / "b") + L"/",
                                         FromPath(root / "c") + L"/"}));
  // The empty answer closed the enumeration: the next call starts again.
  EXPECT_FALSE(reader.NextSubFolder(FromPath(root) + L"/*").IsEmpty());
  // After CloseFind, a pattern for a missing folder gives empty at once.
  reader.CloseFind();
  EXPECT_TRUE(reader.NextSubFolder(FromPath(folder_ / "missing") + L"/*").IsEmpty());
}

}  // namespace

// Every string and menu the library and its rooms ask the host for, by id:
// each one resolves, format strings take exactly the arguments their callers
// pass, and the menus have the entries and layout the callers rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"

namespace {

// Lists every id from first to last inclusive, in ascending order; Range(2636, 2643) gives the
// eight ids 2636 through 2643.
std::vector<UINT> Range(UINT first, UINT last) {
  std::vector<UINT> ids;
  for (UINT id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// Concatenates the parts in the order given and keeps duplicates.
std::vector<UINT> Join(std::initializer_list<std::vector<UINT>> parts) {
  std::vector<UINT> ids;
  for (const auto& p : parts) ids.insert(ids.end(), p.begin(), p.end());
  return ids;
}

struct StringGroup {
  const char* name;
  std::vector<UINT> ids;
};

// The strings each part of the library loads, as its callers name them.
const std::vector<StringGroup>& StringGroups() {
  // Built once on first call and shared by every test. Groups overlap: 1255 and 1257 appear in
  // panel, music, flickr, picasa and freesound, and 738 in both file properties and media room, so
  // a shared id is checked once per group that names it.
  static const std::vector<StringGroup> groups = {
      {"panel", {1255,  1257,  512,  911,  3196,  3205,  3206,  765,   766,   767,  768,
                 11772, 11773, 4999, 5000, 16351, 11481, 11423, 11499, 16338, 17549}},
      {"button tips",
       {11356, 11385, 11410, 11411, 11355, 11384, 11187, 11188, 17405, 17005, 16283, 16284, 16285, 16286}},
      {"folders",
       {743, 11589, 16690, 11056, 11140, 11141, 11537, 16035, 16289, 16843, 16397, 16398, 16399, 16400,
        16401}},
      {"file properties", {2810, 2811, 2812,  2813,  2814,  2815,  738,   2816,  380,   2818, 2819, 3212,
                           1221, 987,  16857, 16858, 16859, 16860, 17454, 17455, 11769, 2823, 2822, 2820,
                           3298, 130,  473,   2837,  351,   350,   2839,  2841,  11349, 11319}},
      {"media room",
       {734,   735,  736, 737,  738,  739,  740,   741,   742,   17059, 912,   16340, 16341, 17321,
        17322, 1050, 114, 1182, 1409, 5631, 11442, 11915, 11916, 933,   16390, 3111,  3112,  779}},
      {"video codes", {791, 792, 4432, 4433, 10723, 789, 790, 10722, 796, 797, 798, 11814}},
      {"file formats",
       {791, 792, 793, 794, 4432, 4774, 799, 5705, 789, 790, 796, 797, 798, 11059, 11320, 11815, 11814}},
      {"photo formats", {800, 801, 802, 803, 946, 947, 948, 949, 950, 951, 952, 4772, 17142, 17143}},
      {"audio formats", {954, 955, 3315, 953, 3314, 11811, 3318, 3319, 3320, 4771, 11425, 11761}},
      {"photo properties", {11286, 11287, 11288, 11314, 11315, 11316, 11317, 11318}},
      {"colour boards", {754, 755, 756, 757, 759}},
      {"effects", {832, 833, 17058, 945, 17365, 17366, 16143, 11741, 16895, 17354}},
      {"transitions", {830, 831, 957, 17351, 17352, 17296}},
      {"effect categories", Join({{2618, 2620, 2622, 4683, 10606},
                                  Range(17385, 17394),
                                  {2623, 2627, 2625, 2629, 2631, 2633, 2634, 2635, 4684},
                                  Range(17395, 17399),
                                  Range(2636, 2643),
                                  {17296, 945, 957, 17354}})},
      {"templates",
       {834, 10643, 835, 17024, 4622, 11388, 17354, 17583, 17138, 4764, 11321, 11323, 4625, 11457}},
      {"music", {3909, 3910, 3911, 3922, 3923, 3924, 3925, 3940, 3941, 3942, 3943, 5414, 16848, 1255, 1257}},
      {"community", {16313, 16314, 16315, 16342, 16206, 16207, 16326, 3927, 11441, 834, 4622, 11388}},
      {"flickr", Join({{10762, 10763, 10764, 10961, 10973, 11032, 11033, 11034},
                       Range(11006, 11011),
                       {11102, 11096, 11099, 10768, 11047, 11013, 11015},
                       Range(11241, 11246),
                       {11142, 11419, 16018, 16410, 1021, 11149, 11508, 17556, 11496, 1255, 1257}})},
      {"picasa", Join({{16090, 16091, 16092, 16094, 16106},
                       Range(11241, 11246),
                       {11047, 16108, 16109, 16110, 16111, 16112, 11376, 1021, 11149, 11508, 1255, 1257}})},
      {"freesound",
       {11415, 11077, 11080, 10905, 11082, 734, 735, 736, 11149, 11508, 11148, 11509, 1932, 1934, 11510,
        11350, 11495, 1255, 1257}},
  };
  return groups;
}

// The set drops the overlaps between groups, so its size counts distinct ids and the format test
// visits each plain string once.
std::set<UINT> AllNamedStrings() {
  std::set<UINT> ids;
  for (const auto& g : StringGroups()) ids.insert(g.ids.begin(), g.ids.end());
  return ids;
}

TEST(ResourceCatalogueTest, EveryNamedStringResolvesToAText) {
  for (const auto& group : StringGroups()) {
    for (UINT id : group.ids) {
      CString text;
      EXPECT_TRUE(LoadResString(id, text)) << group.name << ": string " << id << " is missing";
      EXPECT_FALSE(text.IsEmpty()) << group.name << ": string " << id << " is empty";
      // Loading alone is not enough: the id must also resolve as an RT_STRING resource through
      // AfxFindResourceHandle.
      EXPECT_NE(AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_STRING), nullptr) << group.name << ": " << id;
    }
  }
  // The library asks for about two hundred and fifty distinct strings.
  EXPECT_GE(AllNamedStrings().size(), 250u);
}

// The strings callers use as formats, each with the arguments its caller passes.
struct FormatCase {
  const char* name;
  UINT id;
  // A deferred call, so building the table formats nothing and each format runs inside
  // EXPECT_NO_THROW below.
  std::function<CString()> format;
};

TEST(ResourceCatalogueTest, FormatStringsTakeTheirCallersArguments) {
  // Arguments match their callers' types: numbers for counts and limits, wide strings for names
  // and paths, and for 5631 a loaded string (114) as the third argument.
  const FormatCase cases[] = {
      {"media limit", 3205, [] { return FormatResString(3205, 800, 2500); }},
      {"media limit, old system", 3206, [] { return FormatResString(3206, 800, 800); }},
      {"unknown format code", 1050, [] { return FormatResString(1050, 42, 0); }},
      {"protected file", 5631, [] { return FormatResString(5631, L"clip", L".wmv", LoadResString(114)); }},
      {"raw conversion", 11916, [] { return FormatResString(11916, L"IMG_1.CR2", L"IMG_1.jpg"); }},
      {"scene name", 933, [] { return FormatResString(933, 3, L""); }},
      {"permission denied", 16390, [] { return FormatResString(16390, L"/media/a.mp4"); }},
      {"locked file", 3111, [] { return FormatResString(3111, L"/media/a.mp4"); }},
      {"delete file", 3112, [] { return FormatResString(3112, L"/media/a.mp4"); }},
      {"template aspect", 11457, [] { return FormatResString(11457, L"16:9", L"4:3"); }},
      {"photos selected", 11047, [] { return FormatResString(11047, 5); }},
      {"sounds selected", 11082, [] { return FormatResString(11082, 5); }},
  };
  std::set<UINT> formats;
  for (const auto& c : cases) {
    formats.insert(c.id);
    CString text;
    EXPECT_NO_THROW(text = c.format()) << c.name;
    EXPECT_FALSE(text.IsEmpty()) << c.name;
    // No '%' may remain in the result, so a placeholder the arguments left unfilled fails here, as
    // would a literal percent sign in the text.
    EXPECT_EQ(text.Find(L'%'), -1) << c.name << ": " << text.GetString();
  }
  // Exact texts pin the argument order: with 800 and 2500 swapped, the message would state the two
  // limits the wrong way round.
  EXPECT_EQ(FormatResString(3205, 800, 2500),
            L"The media library holds at most 800 items; this system allows up to 2500.");
  // An empty second argument must leave nothing after the number.
  EXPECT_EQ(FormatResString(933, 3, L""), L"Scene 3");

  // Everything else is a plain text: used as a format it takes no argument
  // and comes back unchanged, so no caller can mistake it for a format.
  for (UINT id : AllNamedStrings()) {
    if (formats.count(id)) continue;
    EXPECT_NO_THROW(EXPECT_EQ(FormatResString(id), LoadResString(id)) << id)
        << "string " << id << " is a format";
  }
}

TEST(ResourceCatalogueTest, TextsThatCallersParseHaveTheirForm) {
  EXPECT_FALSE(LoadResString(IDS_BOLD_FONT_FACE).IsEmpty());
  // _wtoi gives 0 for text that is not a number, so both "abc" and "0" fail this check.
  EXPECT_GT(_wtoi(LoadResString(IDS_BOLD_FONT_POINTS).GetString()), 0);
  EXPECT_EQ(LoadResString(IDS_FILTER_ALL_FILES_PATTERN), L"*.*");

  // A file dialog filter: "caption|pattern|" pairs, then a closing "|".
  const CString wave = LoadResString(IDS_WAVE_FILE_FILTER);
  // Worked example: "Wave (*.wav)|*.wav||" ends in "||" and has three bars. Each caption and
  // pattern pair adds two bars and the closing bar adds one, so the count is odd.
  EXPECT_EQ(wave.Right(2), L"||");
  EXPECT_EQ(std::count(wave.GetString(), wave.GetString() + wave.GetLength(), L'|') % 2, 1);
  EXPECT_NE(wave.Find(L"*.wav"), -1);

  // The panel opens it with the shell, which takes web addresses only.
  EXPECT_EQ(LoadResString(IDS_MORE_EFFECTS_ADDRESS).Left(8), L"https://");

  // Only lowercase ASCII letters and hyphens are allowed, so "en-us" passes and "en_US" fails. An
  // empty code also passes, because all_of over no characters is true.
  const CString lang = LoadResString(IDS_DEFAULT_LANGUAGE_CODE);
  EXPECT_TRUE(std::all_of(lang.GetString(), lang.GetString() + lang.GetLength(), [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || c == L'-';
  })) << lang.GetString();
}

// ---------------------------------------------------------------------------
// Menus

MenuTemplate Menu(UINT id) {
  // Records a failure when loading fails but still returns the template, so callers go on to their
  // own checks instead of the test stopping here.
  MenuTemplate menu;
  EXPECT_TRUE(LoadMenuResource(id, menu)) << "menu " << id;
  return menu;
}

// Returns null when pos is past the end or names an entry that is not a popup. The pointer refers
// into menu and is valid only while menu lives.
const MenuItemTemplate* SubMenu(const MenuTemplate& menu, std::size_t pos) {
  if (pos >= menu.items.size() || !menu.items[pos].IsPopup()) return nullptr;
  return &menu.items[pos];
}

// Only direct children count: commands inside a nested popup are not collected, and separators are
// skipped.
std::vector<UINT> CommandsOf(const MenuItemTemplate& popup) {
  std::vector<UINT> ids;
  for (const auto& item : popup.items)
    if (!item.IsPopup() && !item.IsSeparator()) ids.push_back(item.id);
  return ids;
}

// A subset check: the sub-menu may hold more commands than expected, and order is ignored. The
// ASSERT on a null popup leaves only this helper, so the calling test goes on.
void ExpectCommands(const MenuItemTemplate* popup, std::initializer_list<UINT> expected,
                    const std::string& where) {
  ASSERT_NE(popup, nullptr) << where << ": no sub-menu";
  const std::vector<UINT> have = CommandsOf(*popup);
  for (UINT id : expected)
    EXPECT_NE(std::find(have.begin(), have.end(), id), have.end())
        << where << ": command " << id << " missing";
}

// Every entry is well formed, and no command occurs twice within one
// sub-menu: callers check, grey and remove entries by command.
void ExpectWellFormed(const MenuItemTemplate& item, std::set<UINT>& seen, const std::string& where) {
  if (item.IsSeparator()) {
    EXPECT_EQ(item.id, 0u) << where;
    EXPECT_TRUE(item.items.empty()) << where;
    return;
  }
  EXPECT_FALSE(item.text.IsEmpty()) << where << ": entry " << item.id << " has no text";
  // Popups carry id 0 and are checked recursively. Each level adds " > text" to where, so a
  // failure names the path down to the entry.
  if (item.IsPopup()) {
    EXPECT_EQ(item.id, 0u) << where;
    for (const auto& child : item.items)
      ExpectWellFormed(child, seen, where + " > " + WideToUtf8(item.text.View()));
    return;
  }
  EXPECT_NE(item.id, 0u) << where;
  // insert reports false when the id is already in seen, which is shared by the whole recursion
  // under one top-level entry.
  EXPECT_TRUE(seen.insert(item.id).second) << where << ": command " << item.id << " twice";
}

// subMenu is the position of a top-level popup in menu id. Every id in commands must be present in
// that popup, which may hold others too.
struct MenuCase {
  const char* name;
  UINT id;
  std::size_t subMenu;
  std::initializer_list<UINT> commands;
};

TEST(ResourceCatalogueTest, MenusHoldTheCommandsTheirCallersHandle) {
  const MenuCase cases[] = {
      {"media sort and view", 16016, 0, {1793, 1794, 1795, 1796, 1797, 1798, 17202, 1799, 1800, 1801, 1802}},
      {"colour board sort and view",
       16016,
       1,
       {1805, 1806, 1807, 1808, 1809, 1810, 17502, 1811, 1803, 1804, 1839}},
      {"effect sort and view", 16016, 2, {1819, 1820, 17029, 1821, 17225, 1822, 1818}},
      {"title sort and view", 16016, 3, {1824, 1825, 17001, 1826, 17229, 1827, 1823}},
      {"transition sort and view", 16016, 4, {1814, 1815, 1816, 17224, 1817}},
      {"picture-in-picture sort and view", 16016, 5, {10632, 10644, 16999, 11412, 17230, 11413}},
      {"media add", 16016, 6, {1789, 1790, 10882, 10883}},
      {"particle sort and view", 16016, 7, {16879, 16880, 17000, 16881, 17231, 16882}},
      {"media room menu", 16017, 0, {7031, 1831, 11168}},
      {"title room menu", 16017, 3, {11081, 11082}},
      {"picture-in-picture room menu", 16017, 5, {16140, 11081, 11082}},
      {"particle room menu", 16017, 8, {16141, 11081, 11082}},
      {"online download", 16059, 0, {10760, 16058, 10761}},
      {"title template", 16892, 0, {16893, 16894}},
      {"folder manager", 16013, 0, {16014, 16015}},
      {"media room",
       11607,
       0,
       {1829, 2617, 2619, 1830, 17301, 5563, 7032, 1832, 1833, 1834, 1835, 1836, 16852, 11590, 4998, 17053,
        2674, 5492, 5493}},
      {"colour board room", 19, 0, {1838, 1840}},
      {"effect room", 20, 0, {1841, 1842, 2474}},
      {"transition room", 22, 0, {1846, 2477}},
      {"template rooms", 16045, 0, {10711, 11175, 11176, 11177, 11429, 16047}},
      {"title room", 16046, 0, {1843, 1844, 2475, 11178, 11179, 11180, 11430, 16048}},
      {"composer room", 1300, 0, {2701, 2699}},
  };
  // Each case loads its menu afresh, so 16016 and 16017 are checked once per listed position and
  // their layout is rechecked each time.
  for (const auto& c : cases) {
    const MenuTemplate menu = Menu(c.id);
    ExpectCommands(SubMenu(menu, c.subMenu), c.commands, c.name);
    EXPECT_NE(AfxFindResourceHandle(MAKEINTRESOURCE(c.id), RT_MENU), nullptr) << c.name;
    for (const auto& top : menu.items) {
      // A new set per top-level entry: the same command may sit in different sub-menus, as 11081
      // and 11082 do at positions 3, 5 and 8 of 16017, but not twice under one.
      std::set<UINT> seen;
      ExpectWellFormed(top, seen, c.name);
    }
  }
}

TEST(ResourceCatalogueTest, SortAndViewMenuHasOneSubMenuPerRoomKind) {
  const MenuTemplate menu = Menu(IDR_MENU_LIBRARY_SORT_VIEW);
  // Exactly eight top-level entries, and the loop below requires every one to be a popup.
  ASSERT_EQ(menu.items.size(), 8u);
  for (const auto& sub : menu.items) EXPECT_TRUE(sub.IsPopup()) << WideToUtf8(sub.text.View());

  // The host's values grey the transition groups by position: 0, 1, 2.
  const MenuItemTemplate* transitions = SubMenu(menu, SORT_VIEW_SUBMENU_TRANSITIONS);
  ASSERT_NE(transitions, nullptr);
  struct Group {
    std::size_t pos;
    UINT first, second;
  };
  // Positions 0, 1 and 2 of the transitions sub-menu must be popups, each holding at least its
  // listed pair of commands.
  for (const Group& g : {Group{0, 16840, 16841}, Group{1, 16836, 16837}, Group{2, 17534, 17535}}) {
    ASSERT_GT(transitions->items.size(), g.pos);
    const MenuItemTemplate& group = transitions->items[g.pos];
    ASSERT_TRUE(group.IsPopup()) << "group " << g.pos;
    ExpectCommands(&group, {g.first, g.second}, "transition group " + std::to_string(g.pos));
  }
  std::set<UINT> forwarded;
  // The asserts in the loop above have already ended the test unless positions 0 to 2 exist, so
  // indexing here stays in range.
  for (std::size_t pos = 0; pos < 3; ++pos)
    for (UINT id : CommandsOf(transitions->items[pos])) forwarded.insert(id);
  // Exactly these twelve commands across the three groups: an extra or missing one fails. Which
  // group holds which is checked only for the pairs above.
  EXPECT_EQ(forwarded, (std::set<UINT>{16834, 16835, 16836, 16837, 16838, 16839, 16840, 16841, 17532, 17533,
                                       17534, 17535}));
}

TEST(ResourceCatalogueTest, RoomMenuHasASubMenuForEveryRoomIndex) {
  const MenuTemplate menu = Menu(IDR_MENU_LIBRARY_ROOM);
  ASSERT_EQ(menu.items.size(), 9u);
  for (std::size_t room = 0; room < 9; ++room) {
    const MenuItemTemplate* sub = SubMenu(menu, room);
    ASSERT_NE(sub, nullptr) << "room " << room;
    const bool hasCommands = !CommandsOf(*sub).empty();
    // Rooms 0, 3, 5 and 8 must have at least one direct command and every other room none; a
    // command added to room 1, or room 3 left empty, fails.
    EXPECT_EQ(hasCommands, room == 0 || room == 3 || room == 5 || room == 8) << "room " << room;
  }
}

TEST(ResourceCatalogueTest, MediaRoomMenuLeavesNoStrayEntriesWhenTheRoomTrimsIt) {
  const MenuTemplate menu = Menu(IDR_MENU_MEDIA_ROOM);
  const MenuItemTemplate* popup = SubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  const auto& items = popup->items;
  // With video and audio selected the three track entries go and then the
  // first remaining entry: that must be the separator behind them.
  ASSERT_GE(items.size(), 4u);
  // A set, so the three track entries may come in any order at positions 0 to 2.
  std::set<UINT> lead{items[0].id, items[1].id, items[2].id};
  EXPECT_EQ(lead, (std::set<UINT>{1829, 2617, 2619}));
  // If position 3 held a command instead, trimming would remove that command and leave the
  // separator at the top.
  EXPECT_TRUE(items[3].IsSeparator());
  // In the scene view the entry after Properties goes: the file location,
  // which a scene does not have.
  auto props =
      std::find_if(items.begin(), items.end(), [](const MenuItemTemplate& i) { return i.id == 1836; });
  ASSERT_NE(props, items.end());
  // Properties must not be the last entry, and 16852 must follow it directly, since the scene view
  // removes whichever entry comes next.
  ASSERT_NE(props + 1, items.end());
  EXPECT_EQ((props + 1)->id, 16852u);
}

TEST(ResourceCatalogueTest, ButtonMenusResolveThroughTheResourceModule) {
  // Panel buttons and the menus they open: sort and view, media add (a
  // sub-menu of sort and view), room, online download, title template.
  struct ButtonMenu {
    UINT button, menu;
  };
  // Two buttons, 1949 and 11167, open the same menu, 16016.
  for (const ButtonMenu& b : {ButtonMenu{1949, 16016}, ButtonMenu{11167, 16016}, ButtonMenu{2694, 16017},
                              ButtonMenu{10758, 16059}, ButtonMenu{11187, 16892}}) {
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(b.menu), RT_MENU);
    // The menu must come from the current resource module, and loading through that module
    // explicitly must then succeed with at least one entry.
    ASSERT_EQ(module, AfxGetResourceHandle()) << "button " << b.button;
    MenuTemplate menu;
    EXPECT_TRUE(LoadMenuResource(module, b.menu, menu)) << "button " << b.button;
    EXPECT_FALSE(menu.items.empty()) << "button " << b.button;
  }
}

}  // namespace

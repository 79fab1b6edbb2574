// The texts a user reads in the panel (the host's string and menu tables and
// the effect catalogue's names) spell colour one way.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "host_sdk/core/resources.h"

namespace {

// "Color" as a word or a word's start, in either case; "Colour" passes.
bool SpellsColorTheOtherWay(const std::wstring& text) {
  static const std::wregex kOther(L"\\b[Cc]olor");
  return std::regex_search(text, kOther);
}

void CollectMenuTexts(const std::vector<MenuItemTemplate>& items, std::vector<std::wstring>* texts) {
  for (const MenuItemTemplate& item : items) {
    texts->push_back(std::wstring(item.text.GetString()));
    CollectMenuTexts(item.items, texts);
  }
}

TEST(LibraryTexts, ColourIsSpelledOneWay) {
  ASSERT_FALSE(SpellsColorTheOtherWay(L"Colour Boards"));
  ASSERT_TRUE(SpellsColorTheOtherWay(L"Add Color Board"));
  for (UINT id = 0; id < 0x10000; ++id) {
    CString text;
    if (LoadResString(id, text)) {
      EXPECT_FALSE(SpellsColorTheOtherWay(std::wstring(text.GetString()))) << id;
    }
    MenuTemplate menu;
    if (!LoadMenuResource(id, menu)) continue;
    std::vector<std::wstring> texts;
    CollectMenuTexts(menu.items, &texts);
    for (const std::wstring& entry : texts) EXPECT_FALSE(SpellsColorTheOtherWay(entry)) << "menu " << id;
  }
  // The catalogue's names (its filter graphs say "color" as the filters do).
  std::ifstream catalogue(QV_SYSTEM_DIR "/dsp_catalogue.json");
  ASSERT_TRUE(catalogue);
  const std::regex name("\"name\": \"([^\"]*)\"");
  std::string line;
  while (std::getline(catalogue, line))
    for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it)
      EXPECT_EQ((*it)[1].str().find("Color"), std::string::npos) << (*it)[1].str();
}

}  // namespace

#include "host_sdk/core/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourcesTest, StringsAndMenusByIdentifier) {
  EXPECT_EQ(LoadResString(743), L"Color Boards");
  CString text(L"stale");
  EXPECT_FALSE(LoadResString(99999, text));
  EXPECT_TRUE(text.IsEmpty());

  MenuTemplate menu;
  ASSERT_TRUE(LoadMenuResource(16013, menu));
  ASSERT_EQ(menu.items.size(), 1u);
  ASSERT_TRUE(menu.items[0].IsPopup());
  EXPECT_EQ(menu.items[0].items[0].id, 16014u);
  EXPECT_FALSE(LoadMenuResource(99999, menu));
}

TEST(ResourcesTest, ModulesAddTheirOwnAndLaterEntriesWin) {
  HostResources().AddStrings({{90001, L"first"}, {90002, L"%s has %d items"}});
  HostResources().AddString(90001, L"second");
  EXPECT_EQ(LoadResString(90001), L"second");
  EXPECT_EQ(FormatResString(90002, CString(L"Folder"), 3), L"Folder has 3 items");
}

TEST(ResourcesTest, FormatterChecksArgumentsAgainstTheTableFormat) {
  EXPECT_EQ(FormatResString(3205, 800, 2500),
            L"The media library holds at most 800 items; this system allows up to 2500.");
  EXPECT_THROW(FormatResString(3205, 800), FormatError);
  EXPECT_THROW(FormatResString(3205, L"800", 2500), FormatError);
  EXPECT_THROW(FormatResString(3205, 1, 2, 3), FormatError);
  // Outside text is an argument, never a format: its % signs stay as they are.
  HostResources().AddString(90003, L"Cannot open %s");
  EXPECT_EQ(FormatResString(90003, L"100%d %s %n.mp4"), L"Cannot open 100%d %s %n.mp4");
  EXPECT_TRUE(FormatResString(99999).IsEmpty());
}

}  // namespace

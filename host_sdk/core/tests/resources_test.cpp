/*
 * Tests the resource lookups of the host layer. Strings and menu templates are fetched by numeric
 * identifier. AfxFindResourceHandle reports the resource module only when both the identifier and
 * the asked type match an entry. Modules can add entries or override them through HostResources at
 * run time. FormatResString must format table strings only with arguments that match their format,
 * and must treat argument text as plain data.
 */
#include "host_sdk/core/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourcesTest, StringsAndMenusByIdentifier) {
  EXPECT_EQ(LoadResString(743), L"Colour Boards");
  CString text(L"stale");
  // A failed lookup returns false and also empties the output string, so no stale text is left
  // behind.
  EXPECT_FALSE(LoadResString(99999, text));
  EXPECT_TRUE(text.IsEmpty());

  MenuTemplate menu;
  // Menu 16013 holds one popup, and the popup's own entries sit in its nested items vector; its
  // first entry has command id 16014.
  ASSERT_TRUE(LoadMenuResource(16013, menu));
  ASSERT_EQ(menu.items.size(), 1u);
  ASSERT_TRUE(menu.items[0].IsPopup());
  EXPECT_EQ(menu.items[0].items[0].id, 16014u);
  EXPECT_FALSE(LoadMenuResource(99999, menu));
}

TEST(ResourcesTest, FindResourceHandleNamesTheModuleThatHoldsTheResource) {
  HINSTANCE module = AfxGetResourceHandle();
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* name;
    LPCTSTR resource;
    LPCTSTR type;
    bool found;
  };
  const Case cases[] = {
      {"menu", MAKEINTRESOURCE(16013), RT_MENU, true},
      {"string", MAKEINTRESOURCE(743), RT_STRING, true},
      {"string id asked as a menu", MAKEINTRESOURCE(743), RT_MENU, false},
      {"menu id asked as a string", MAKEINTRESOURCE(16016), RT_STRING, false},
      {"unknown menu", MAKEINTRESOURCE(59999), RT_MENU, false},
      {"resource by name", L"LIBRARY_MENU", RT_MENU, false},
      {"other resource type", MAKEINTRESOURCE(16013), MAKEINTRESOURCE(1), false},
      {"no name", nullptr, RT_MENU, false},
  };
  // Each case expects the module handle only when both name and type match an entry; a mismatched
  // type, an unknown id, a textual name, another resource type or a null name all give nullptr.
  for (const auto& c : cases)
    EXPECT_EQ(AfxFindResourceHandle(c.resource, c.type), c.found ? module : nullptr) << c.name;

  MenuTemplate menu;
  EXPECT_TRUE(LoadMenuResource(module, 16013, menu));
  // A null module fails even for a menu the default module holds.
  EXPECT_FALSE(LoadMenuResource(nullptr, 16013, menu));
  EXPECT_FALSE(LoadMenuResource(module, 59999, menu));
  // Entries that a module adds at start-up are found the same way.
  HostResources().AddMenu(59998, MenuTemplate{{MenuItemTemplate{59997, L"Added", MF_STRING, {}}}});
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(59998), RT_MENU), module);
}

TEST(ResourcesTest, ModulesAddTheirOwnAndLaterEntriesWin) {
  HostResources().AddStrings({{90001, L"first"}, {90002, L"%s has %d items"}});
  // The later AddString replaces the earlier text for 90001.
  HostResources().AddString(90001, L"second");
  EXPECT_EQ(LoadResString(90001), L"second");
  EXPECT_EQ(FormatResString(90002, CString(L"Folder"), 3), L"Folder has 3 items");
}

TEST(ResourcesTest, FormatterChecksArgumentsAgainstTheTableFormat) {
  EXPECT_EQ(FormatResString(3205, 800, 2500),
            L"The media library holds at most 800 items; this system allows up to 2500.");
  // Too few arguments, text where the format wants a number, and an extra argument each throw
  // FormatError instead of producing text.
  EXPECT_THROW(FormatResString(3205, 800), FormatError);
  EXPECT_THROW(FormatResString(3205, L"800", 2500), FormatError);
  EXPECT_THROW(FormatResString(3205, 1, 2, 3), FormatError);
  // Outside text is an argument, never a format: its % signs stay as they are.
  HostResources().AddString(90003, L"Cannot open %s");
  EXPECT_EQ(FormatResString(90003, L"100%d %s %n.mp4"), L"Cannot open 100%d %s %n.mp4");
  // An unknown id formats to an empty string.
  EXPECT_TRUE(FormatResString(99999).IsEmpty());
}

}  // namespace

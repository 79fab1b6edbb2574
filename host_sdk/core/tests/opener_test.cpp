/*
 * Checks that the opener hands a launcher only web addresses and existing program files, each as
 * an argument vector. SetUp installs a FakeLauncher that records each vector instead of running
 * it. TearDown removes it before the fixture member is destroyed, so no test is left with a
 * pointer to a dead launcher. OpenAddress, StartProgram and ShowInFileBrowser are then judged by
 * what was recorded. The last test calls GetLauncher without installing the fake.
 */
#include "host_sdk/core/opener.h"

#include <gtest/gtest.h>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"

namespace {

class FakeLauncher : public ILauncher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
  bool HasDesktopOpener() override { return hasOpener; }
  std::vector<std::vector<std::string>> launched;
  bool hasOpener = true;
};

class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetLauncher(&launcher_); }
  void TearDown() override { SetLauncher(nullptr); }
  FakeLauncher launcher_;
};

struct AddressCase {
  const wchar_t* address;
  const char* opened;  // nullptr: refused
};

TEST_F(OpenerTest, OnlyWebAddressesAreOpened) {
  const AddressCase cases[] = {
      {L"https://example.org/templates?id=7&lang=ENU", "https://example.org/templates?id=7&lang=ENU"},
      {L"HTTP://Example.org/a", "http://example.org/a"},
      {L"https://example.org/caf\u00e9", "https://example.org/caf%C3%A9"},
      {L"file:///etc/passwd", nullptr},
      {L"javascript:alert(1)", nullptr},
      {L"ftp://example.org/x", nullptr},
      {L"https://", nullptr},
      {L"//example.org/x", nullptr},
      {L"/usr/bin/xterm", nullptr},
      {L"--help", nullptr},
      {L"https://example.org/a b", nullptr},
      {L"https://example.org/\nx", nullptr},
      {L"", nullptr},
  };
  for (const auto& c : cases) {
    // Cleared per case, so a refused address is checked for launching nothing itself.
    launcher_.launched.clear();
    const BOOL ok = OpenAddress(c.address);
    if (c.opened) {
      ASSERT_TRUE(ok) << CStringA(CString(c.address)).GetString();
      ASSERT_EQ(launcher_.launched.size(), 1u);
      EXPECT_EQ(launcher_.launched[0], (std::vector<std::string>{"xdg-open", c.opened}));
    } else {
      EXPECT_FALSE(ok) << CStringA(CString(c.address)).GetString();
      EXPECT_TRUE(launcher_.launched.empty()) << CStringA(CString(c.address)).GetString();
    }
  }
  launcher_.hasOpener = false;
  EXPECT_FALSE(IsDefaultBrowserExists(TRUE));
}

TEST_F(OpenerTest, ProgramsGetAnArgumentVector) {
  qv::test::TempFolder folder;
  qv::test::TempFolder::Write(folder / "Extractor", "#!/bin/sh\n");
  const CString program = FromPath(folder / "Extractor");
  // The quotes and semicolons must reach the program unchanged as one argument, so no shell ever
  // parses this text.
  const CString hostile = L"pack\"; rm -rf ~; echo \".pvt";
  ASSERT_TRUE(StartProgram(program, {hostile, L"/s"}));
  ASSERT_EQ(launcher_.launched.size(), 1u);
  EXPECT_EQ(launcher_.launched[0],
            (std::vector<std::string>{(folder / "Extractor").string(), WideToUtf8(hostile.View()), "/s"}));
  EXPECT_FALSE(StartProgram(FromPath(folder / "missing"), {}));
  EXPECT_FALSE(StartProgram(FromPath(folder.path()), {}));  // a folder is no program
  // Neither refused call launched anything; the count is still the one from the first launch.
  EXPECT_EQ(launcher_.launched.size(), 1u);

  ASSERT_TRUE(ShowInFileBrowser(program));
  // The file browser is opened on the folder that contains the file, not on the file itself.
  EXPECT_EQ(launcher_.launched.back(), (std::vector<std::string>{"xdg-open", folder.path().string()}));
  EXPECT_FALSE(ShowInFileBrowser(FromPath(folder / "missing")));
}

TEST(RealLauncherTest, MissingProgramsAreReported) {
  EXPECT_FALSE(GetLauncher().Launch({"/nonexistent/definitely-not-here"}));
  EXPECT_FALSE(GetLauncher().Launch({}));
}

}  // namespace

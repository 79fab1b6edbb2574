/*
 * Tests the settings store behind registry-style holders such as DwordReg, StringReg and
 * StringRegEx. These holders read and write through the current SettingsStore, which keeps one XML
 * file per root in a folder, plus a key file for secrets. Each test points the store at a
 * temporary folder, and Restart builds a fresh store on that folder to check what a later run
 * reads from disk. Further tests cover the secret and base64 helpers directly, and the injectable
 * host setting objects with their built-in replacements.
 */
#include "host_sdk/storage/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "host_sdk/storage/settings_secret.h"
#include "test_support/files/temp_folder.h"

namespace {

using host_sdk::SettingsStore;
using qv::test::TempFolder;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { host_sdk::UseSettingsFolder(folder_.path()); }
  // Clears the store so no later test writes into this test's folder after it is deleted.
  void TearDown() override { host_sdk::SetSettingsStore(nullptr); }
  // A new store on the same folder: what the next run of the host sees.
  void Restart() { host_sdk::UseSettingsFolder(folder_.path()); }

  TempFolder folder_;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  {
    DwordReg confirm(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount", 1);
    BoolReg multi(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect");
    DoubleReg duration(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration");
    StringReg server(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FreeSoundServerURL");
    StringReg postfix(HKEY_LOCAL_MACHINE, REG_PATH(), L"QNVVer_postfix");
    confirm = 7;
    multi = TRUE;
    // 0.1 + 0.2 is 0.30000000000000004, a value a short decimal text would not read back exactly.
    duration = 0.1 + 0.2;
    server = L"sounds.example.org/\u00e9\u4e2d";
    postfix = L"_lm";
  }
  Restart();
  DwordReg confirm(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount", 1);
  BoolReg multi(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect");
  DoubleReg duration(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration");
  StringReg server(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FreeSoundServerURL");
  StringReg postfix(HKEY_LOCAL_MACHINE, REG_PATH(), L"QNVVer_postfix");
  EXPECT_TRUE(confirm.Load());
  EXPECT_EQ(static_cast<DWORD>(confirm), 7u);
  EXPECT_EQ(static_cast<BOOL>(multi), 1);
  EXPECT_EQ(static_cast<double>(duration), 0.1 + 0.2);  // exact round trip
  EXPECT_EQ(static_cast<CString>(server), L"sounds.example.org/\u00e9\u4e2d");
  EXPECT_EQ(postfix.Get(), L"_lm");
  // The roots are separate.
  StringReg wrongRoot(HKEY_CURRENT_USER, REG_PATH(), L"QNVVer_postfix");
  EXPECT_FALSE(wrongRoot.Load());
}

// Strings come back byte for byte after a restart: line ends of every kind,
// blanks only, blanks around text, markup and control characters, in values
// and in key and value names. A string ends at its first NUL, as the registry
// takes it, in this run and the next alike.
TEST_F(SettingsTest, StringsReadBackByteForByteAfterARestart) {
  struct Case {
    const wchar_t* name;
    std::wstring value;
    std::wstring stored;
  };
  // Each row gives the value name, the value set and the value expected back. Only the NUL row
  // differs: "ab\0cd" comes back as "ab".
  const Case cases[] = {
      {L"cr", L"a\rb", L"a\rb"},
      {L"crlf and lf", L"a\r\nb\nc\r", L"a\r\nb\nc\r"},
      {L"blanks only", L"   ", L"   "},
      {L"tab and newline only", L"\t\n", L"\t\n"},
      {L"blanks around", L"  x  ", L"  x  "},
      {L"markup", L"<a href=\"x\">&amp;</a>", L"<a href=\"x\">&amp;</a>"},
      {L"controls", L"\x01\x1f", L"\x01\x1f"},
      {L"empty", L"", L""},
      {L"name\twith\r\ncontrols ", L"v", L"v"},
      {L"nul", std::wstring(L"ab\0cd", 5), L"ab"},
  };
  auto store = host_sdk::CurrentSettingsStore();
  // All rows are written first, then read back from the same store before the restart and again
  // from disk after it.
  for (const Case& c : cases) ASSERT_TRUE(store->SetString(HKEY_CURRENT_USER, L"Software\\T", c.name, CString(c.value)));
  for (const Case& c : cases) EXPECT_EQ(store->GetString(HKEY_CURRENT_USER, L"Software\\T", c.name)->Str(), c.stored) << c.name;
  Restart();
  store = host_sdk::CurrentSettingsStore();
  for (const Case& c : cases) {
    const auto v = store->GetString(HKEY_CURRENT_USER, L"Software\\T", c.name);
    ASSERT_TRUE(v.has_value()) << c.name;
    EXPECT_EQ(v->Str(), c.stored) << c.name;
  }
}

// Every double reads back bit for bit, NaN, infinities and subnormals included.
TEST_F(SettingsTest, DoublesReadBackExactlyAfterARestart) {
  // -0.0 compares equal to 0.0, and 5e-324 is the smallest subnormal, so only the bit-level check
  // below catches a near miss.
  const double values[] = {0.1 + 0.2, -0.0, 5e-324, 1.7976931348623157e308, -1e-310,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  auto store = host_sdk::CurrentSettingsStore();
  for (std::size_t i = 0; i < std::size(values); ++i)
    ASSERT_TRUE(store->SetDouble(HKEY_CURRENT_USER, L"Software\\T", CString(std::to_wstring(i)), values[i]));
  Restart();
  store = host_sdk::CurrentSettingsStore();
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const auto v = store->GetDouble(HKEY_CURRENT_USER, L"Software\\T", CString(std::to_wstring(i)));
    ASSERT_TRUE(v.has_value()) << values[i];
    // NaN never equals itself and its payload bits are not required to survive, so only its being
    // NaN is checked.
    if (std::isnan(values[i])) {
      EXPECT_TRUE(std::isnan(*v));
    } else {
      // memcmp rather than == so that -0.0 coming back as 0.0 fails.
      EXPECT_EQ(std::memcmp(&*v, &values[i], sizeof(double)), 0) << values[i];
    }
  }
}

TEST_F(SettingsTest, MissingValuesReadAsTheDefaultAndLoadSaysSo) {
  DwordReg confirm(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount", 1);
  EXPECT_FALSE(confirm.Load());
  EXPECT_EQ(static_cast<DWORD>(confirm), 1u);
  // "Created with 1 when absent".
  if (!confirm.Load()) confirm = 1;
  EXPECT_TRUE(confirm.Load());
  DoubleReg duration(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration", 30.0);
  EXPECT_FALSE(duration.Load());
  EXPECT_EQ(static_cast<double>(duration), 30.0);
}

TEST_F(SettingsTest, KeysAndNamesIgnoreCaseAndTypesDoNotMix) {
  DwordReg a(HKEY_CURRENT_USER, L"Software\\QNV\\Host", L"Value");
  a = 5;
  // Leading and trailing backslashes and letter case do not matter: this names the same key and
  // value as a.
  DwordReg b(HKEY_CURRENT_USER, L"\\software\\qnv\\HOST\\", L"VALUE");
  EXPECT_TRUE(b.Load());
  EXPECT_EQ(static_cast<DWORD>(b), 5u);
  // A holder of another type sees no value, and its default.
  StringReg s(HKEY_CURRENT_USER, L"Software\\QNV\\Host", L"Value", L"dflt");
  EXPECT_FALSE(s.Load());
  EXPECT_EQ(s.Get(), L"dflt");
  // Deleting through a removes the entry b refers to as well, since both address one value.
  EXPECT_TRUE(a.Delete());
  EXPECT_FALSE(b.Load());
}

TEST_F(SettingsTest, SecretsAreEncryptedAtRestAndSurviveARestart) {
  {
    StringRegEx password(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FreeSoundPassWord");
    password = L"hunter2-\u00e9";
  }
  const std::string onDisk = TempFolder::Read(folder_ / "HKEY_CURRENT_USER.xml");
  // The plain text must not appear in the root's file, while the value name stays readable there.
  EXPECT_EQ(onDisk.find("hunter2"), std::string::npos);
  EXPECT_NE(onDisk.find("FreeSoundPassWord"), std::string::npos);
  const auto keyStatus = std::filesystem::status(folder_ / "secrets.key");
  // The key file must carry owner read and write only, with no other permission bit set.
  EXPECT_EQ(keyStatus.permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Restart();
  StringRegEx password(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FreeSoundPassWord");
  EXPECT_TRUE(password.Load());
  EXPECT_EQ(password.Get(), L"hunter2-\u00e9");
  // Without its key the secret reads as missing, never as garbage.
  std::filesystem::remove(folder_ / "secrets.key");
  Restart();
  StringRegEx lost(HKEY_CURRENT_USER, QNV_REG_PATH_FREESOUND(), L"FreeSoundPassWord");
  EXPECT_FALSE(lost.Load());
  EXPECT_EQ(lost.Get(), L"");
}

TEST_F(SettingsTest, AnUnreadableFileIsKeptAside) {
  // A cut-off XML document that cannot be parsed.
  TempFolder::Write(folder_ / "HKEY_CURRENT_USER.xml", "<registry><value");
  Restart();
  DwordReg v(HKEY_CURRENT_USER, QNV_REG_PATH(), L"X");
  EXPECT_FALSE(v.Load());
  v = 3;
  // By the first write, the unparsable file has been moved to a name with .unreadable appended
  // instead of being overwritten.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "HKEY_CURRENT_USER.xml.unreadable"));
  Restart();
  EXPECT_EQ(static_cast<DWORD>(v), 3u);
}

// A value set to what it already holds is not written again, unless the
// write before it failed: then the next set writes the file after all.
TEST_F(SettingsTest, OnlyAChangeOrAFailedWriteWritesTheFileAgain) {
  const std::filesystem::path file = folder_ / "HKEY_CURRENT_USER.xml";
  DwordReg v(HKEY_CURRENT_USER, QNV_REG_PATH(), L"Unchanged");
  v = 3;
  ASSERT_TRUE(std::filesystem::exists(file));
  // Removing the file is how the test sees whether a write happens. Setting 3 again must not
  // recreate it, while 4 writes the whole file.
  std::filesystem::remove(file);
  v = 3;
  EXPECT_FALSE(std::filesystem::exists(file));
  v = 4;
  EXPECT_TRUE(std::filesystem::exists(file));

  // A folder in the file's place: the write fails, and the same value set
  // again once the place is free is written.
  std::filesystem::remove(file);
  // A directory in the file's place makes the save fail, and SetDword reports that with false.
  std::filesystem::create_directories(file / "blocker");
  EXPECT_FALSE(host_sdk::CurrentSettingsStore()->SetDword(HKEY_CURRENT_USER, QNV_REG_PATH(), L"Unchanged", 5));
  std::filesystem::remove_all(file);
  // The same 5 again after the failure; the restart below proves it reached the disk.
  EXPECT_TRUE(host_sdk::CurrentSettingsStore()->SetDword(HKEY_CURRENT_USER, QNV_REG_PATH(), L"Unchanged", 5));
  ASSERT_TRUE(std::filesystem::exists(file));
  Restart();
  EXPECT_EQ(static_cast<DWORD>(DwordReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"Unchanged", 0)), 5u);
}

TEST_F(SettingsTest, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  // Four threads each write 25 distinct names, t * 100 + i (thread 2, step 7 gives T207), all into
  // one root file at the same time.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        DwordReg r(HKEY_CURRENT_USER, KEY_AUTOTESTINGROOT(), CString(L"T") + CString(std::to_wstring(t * 100 + i)));
        r = static_cast<DWORD>(i);
      }
    });
  for (auto& th : threads) th.join();
  Restart();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i) {
      DwordReg r(HKEY_CURRENT_USER, KEY_AUTOTESTINGROOT(), CString(L"T") + CString(std::to_wstring(t * 100 + i)));
      // Any entry dropped by one writer overwriting another's file would fail to load here after
      // the restart.
      ASSERT_TRUE(r.Load()) << t << " " << i;
      EXPECT_EQ(static_cast<DWORD>(r), static_cast<DWORD>(i));
    }
}

TEST(SettingsSecretTest, TamperedOrForeignTextIsRejected) {
  const std::string key = host_sdk::RandomBytes(host_sdk::kSecretKeyBytes);
  std::string sealed = host_sdk::EncryptSecret(key, "secret");
  EXPECT_EQ(host_sdk::DecryptSecret(key, sealed).value_or(""), "secret");
  // Index 4 starts the second group of four base64 characters. Swapping A and B keeps the text
  // valid base64 but changes the decoded bytes, so only the authentication check can refuse it.
  sealed[4] = sealed[4] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(host_sdk::DecryptSecret(key, sealed));
  // Non-base64 text and the empty text are refused as nothing, not as an exception.
  EXPECT_FALSE(host_sdk::DecryptSecret(key, "not base64!"));
  EXPECT_FALSE(host_sdk::DecryptSecret(key, ""));
}

TEST(SettingsSecretTest, Base64RoundTrip) {
  // Lengths 0 to 6 cover every padding case: remainders of 0, 1 and 2 bytes give no padding, two =
  // and one = respectively.
  for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"})
    EXPECT_EQ(host_sdk::Base64Decode(host_sdk::Base64Encode(s)).value_or("x"), s);
  EXPECT_EQ(host_sdk::Base64Encode("foobar"), "Zm9vYmFy");
  // A padding sign in the middle of the text must be refused.
  EXPECT_FALSE(host_sdk::Base64Decode("Zm9=YmFy"));
}

TEST(HostSettingsTest, InjectedObjectsAnswerAndDefaultsReturn) {
  struct Basic : IBasicSetting {
    // Answers FALSE only for subtype 4, so the check below sees the injected object's own answer.
    BOOL IsVideoSubTypeSupport(int subtype) const override { return subtype != 4; }
  } basic;
  basic.record.bTaggedStateFile = TRUE;
  CDefaultSetting defaults;
  defaults.SetDefaultFolder(L"/media/clips/");

  SetIBasicSetting(&basic);
  SetDefaultSetting(&defaults);
  EXPECT_TRUE(GetIBasicSetting()->IsTaggedStateFile());
  EXPECT_FALSE(GetIBasicSetting()->IsVideoSubTypeSupport(4));
  EXPECT_EQ(GetDefaultSetting()->GetDefaultFolder(), L"/media/clips/");

  // Passing nullptr puts back built-in objects that are distinct from the injected ones, answering
  // FALSE and null.
  SetIBasicSetting(nullptr);
  SetDefaultSetting(nullptr);
  EXPECT_NE(GetIBasicSetting(), &basic);
  EXPECT_FALSE(GetIBasicSetting()->IsTaggedStateFile());
  EXPECT_EQ(GetIBasicSetting()->GetMainWnd(), nullptr);
  EXPECT_NE(GetDefaultSetting(), &defaults);
}

TEST(HostSettingsTest, ContentAgentCountsTheSubCategoriesOfACategory) {
  IBasicSetting basic;
  CQuaspireAgent* agent = basic.GetQuaspireAgent();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->GetSubCategoryCount(4000, L"Title Template Pack", TRUE), 0) << "empty until the host fills it";

  agent->AddSubCategory(4000, L"Title Template Pack");
  // Third argument FALSE: this entry counts only when availableOnly is FALSE. Its name differs
  // from the first one only in letter case.
  agent->AddSubCategory(4000, L"title template pack", FALSE);
  agent->AddSubCategory(4000, L"PiP Template Pack");
  agent->AddSubCategory(4001, L"Title Template Pack");
  struct Case {
    const char* name;
    int category;
    const wchar_t* subCategory;
    BOOL availableOnly;
    int count;
  };
  // The first name counts once with availableOnly and twice without, since matching ignores letter
  // case; category 4001 keeps its own count.
  const Case cases[] = {
      {"available only", 4000, L"Title Template Pack", TRUE, 1},
      {"withdrawn ones too, any letter case", 4000, L"TITLE TEMPLATE PACK", FALSE, 2},
      {"another category", 4001, L"Title Template Pack", TRUE, 1},
      {"unknown category", 4002, L"Title Template Pack", FALSE, 0},
      {"unknown name", 4000, L"Title Template", FALSE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(agent->GetSubCategoryCount(c.category, c.subCategory, c.availableOnly), c.count) << c.name;

  // RemoveAll empties every category, so the earlier count of 2 drops to 0.
  agent->RemoveAll();
  EXPECT_EQ(agent->GetSubCategoryCount(4000, L"Title Template Pack", FALSE), 0);
}

}  // namespace

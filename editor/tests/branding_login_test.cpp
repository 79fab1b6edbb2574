/*
 * Tests the branding login. LoginMatches compares a typed name and password with the stored user
 * and MD5 digest. The dialog tests open Form2 through the main window's home click. They check
 * that Submit reveals the firm list only on a match, and that OK writes the chosen profile to the
 * User/uses key of config.ini.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "editor/core/branding_login.h"
#include "editor/branding_login_dialog.h"
#include "layout_core/ini_file_manager.h"
#include "layout_core/text_digest.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// MD5 of "password", as the update service publishes it.
constexpr const char* kDigest = "5f4dcc3b5aa765d61d8327deb882cf99";

TEST(BrandingLogin, EntriesMatchOnlyTheReceivedNameAndDigest) {
  // typedName and typedPassword are what the user enters; user and digest are the stored values
  // the entries are checked against.
  struct Case {
    const char* name;
    const char* typedName;
    const char* typedPassword;
    const char* user;
    std::string digest;
    bool match;
  } const cases[] = {
      {"exact", "agent", "password", "agent", kDigest, true},
      {"blanks around both", " \tagent  ", "  password\t", "agent", kDigest, true},
      {"name in other case", "Agent", "password", "agent", kDigest, false},
      {"wrong password", "agent", "Password", "agent", kDigest, false},
      {"nothing received yet", "", "", "", "", false},
      {"digest in upper case", "agent", "password", "agent", "5F9706BFAF87B74CDA08AE7B830DC6D0", false},
      // Each character from 128 up hashes as "?": two accented letters are alike.
      {"non-ASCII password", "agent", "é", "agent", TMD5Utils::MD5Hash32("?"), true},
      {"other non-ASCII letter", "agent", "ü", "agent", TMD5Utils::MD5Hash32("?"), true},
      {"Chinese word", "agent", "密码", "agent", TMD5Utils::MD5Hash32("??"), true},
      {"non-ASCII name compared as typed", "代理", "password", "代理", kDigest, true},
  };
  // The cases show these rules: blanks around both entries are trimmed, the name is
  // case-sensitive, the digest must be lower-case hex, and an empty stored user never matches, not
  // even empty entries.
  for (const Case& c : cases) {
    EXPECT_EQ(LoginMatches(c.typedName, c.typedPassword, c.user, c.digest), c.match) << c.name;
  }
}

class BrandingDialogTest : public EditorTest {
 protected:
  // SetUp gives the main window a user and digest that match "agent" and "password", then opens
  // the dialog with homeClick.
  void SetUp() override {
    Start();
    main().user = "agent";
    main().passwords = kDigest;
    main().homeClick();
  }
  TForm2& dialog() { return *Form2; }
  int StoredProfile() {
    TIniFileManager ini;
    EXPECT_TRUE(ini.LoadFromFile((folder.system() / "config.ini").string()));
    // The default of -1 tells a missing key apart from any stored profile.
    return ini.ReadInteger("User", "uses", -1);
  }
};

TEST_F(BrandingDialogTest, SubmitShowsTheFirmsAndOkStoresTheChosenProfile) {
  ASSERT_TRUE(dialog().isVisible());
  EXPECT_FALSE(dialog().ComboBox1->isEditable());
  EXPECT_EQ(dialog().ComboBox1->count(), 3);
  EXPECT_EQ(dialog().Edit2->echoMode(), QLineEdit::Password);

  dialog().Edit1->setText(QStringLiteral("agent"));
  dialog().Edit2->setText(QStringLiteral("wrong"));
  dialog().Button2Click();
  // A wrong password leaves the firm list hidden.
  EXPECT_TRUE(dialog().ComboBox1->isHidden());
  // OK without a match still stores profile 1. It shows no message and leaves the dialog open.
  dialog().Button1Click();
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(dialog().isVisible());
  EXPECT_EQ(StoredProfile(), 1);

  dialog().Edit2->setText(QStringLiteral(" password "));
  dialog().Button2Click();
  EXPECT_FALSE(dialog().ComboBox1->isHidden());
  // Index 2 is stored as 3, so the stored profile number is the index plus one.
  dialog().ComboBox1->setCurrentIndex(2);
  dialog().Button1Click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Configuration saved successfully"));
  EXPECT_EQ(StoredProfile(), 3);
  // Closed and forgotten: the next opening starts empty.
  EXPECT_FALSE(dialog().isVisible());
  // Reopening the dialog shows the reset state.
  main().homeClick();
  EXPECT_TRUE(dialog().Edit1->text().isEmpty());
  EXPECT_TRUE(dialog().Edit2->text().isEmpty());
  EXPECT_TRUE(dialog().ComboBox1->isHidden());
  EXPECT_EQ(dialog().ComboBox1->currentIndex(), 0);
}

TEST_F(BrandingDialogTest, OkWithoutSubmitStoresTheFirstProfile) {
  TIniFileManager ini;
  ASSERT_TRUE(ini.LoadFromFile((folder.system() / "config.ini").string()));
  // The key is pre-set to 4 to prove that OK overwrites it with 1 when Submit never ran.
  ini.WriteInteger("User", "uses", 4);
  ASSERT_TRUE(ini.SaveToFile());
  dialog().Edit1->setText(QStringLiteral("agent"));
  dialog().Edit2->setText(QStringLiteral("password"));
  dialog().Button1Click();
  EXPECT_EQ(StoredProfile(), 1);
}

TEST_F(BrandingDialogTest, AMissingConfigurationIsReported) {
  std::filesystem::remove(folder.system() / "config.ini");
  dialog().Edit1->setText(QStringLiteral("agent"));
  dialog().Edit2->setText(QStringLiteral("password"));
  dialog().Button1Click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("Error: "))) << prompts.messages[0].toStdString();
  // The failure is reported and config.ini is not created again.
  EXPECT_FALSE(std::filesystem::exists(folder.system() / "config.ini"));
}

}  // namespace
}  // namespace qv::test

// The demo host's media folder on the display: the files the plug-in makes
// for the user (turned photos) go to the media folder of the host's data
// folder, as the program sets it up, and the user is told where they are.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "host/library_host_samples.h"
#include "host_sdk/core/files.h"
#include "host_sdk/storage/settings.h"
#include "library_panel/command_ids.h"
#include "test_support/display/demo_host_fixture.h"

namespace {

namespace fs = std::filesystem;

class HostMediaFolderTest : public test_display::DemoHostFixture {
 protected:
  void SetUp() override {
    DemoHostFixture::SetUp();
    // As the program does before it loads the plug-in.
    folder = library_host::UseHostMediaFolder(appData.path(), defaults);
    SetDefaultSetting(&defaults);
  }
  void TearDown() override {
    DemoHostFixture::TearDown();
    SetDefaultSetting(nullptr);
  }

  CDefaultSetting defaults;
  fs::path folder;
  qv::test::TempFolder pictures;
};

TEST_F(HostMediaFolderTest, ATurnedPhotoGoesToTheHostsMediaFolderAndTheUserIsToldWhere) {
  EXPECT_EQ(folder, appData.path() / "media");
  EXPECT_TRUE(fs::is_directory(folder));
  const fs::path photo = pictures.path() / "tower.png";
  QImage picture(48, 64, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));

  Start(1200, 760);
  ASSERT_EQ(library_host::HandMediaToPanel(Panel(), pictures.path()).imported, 1);
  driver.Pump();
  Panel()->SelectRange(0, 0, FALSE, kRoomMedia, FALSE);
  presenter.ExpectMessageBox(IDOK);
  Panel()->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kPhotoRotateClockwise, 0), 0);
  driver.Pump();

  const fs::path turned = folder / "tower(1).png";
  EXPECT_EQ(QImage(QString::fromStdString(turned.string())).size(), QSize(64, 48));
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_NE(presenter.Seen()[0].text.Find(FromPath(turned)), -1) << "the message names the new file";
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_EQ(Panel()->GetMediaClipCount(), 2);
}

}  // namespace

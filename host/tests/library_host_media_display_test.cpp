// The demo host's media folder on the display: the files the plug-in makes
// for the user (converted raw pictures, turned photos) go to the media folder
// of the host's data folder, wherever the user imported from, and the user is
// told where they are; the import dialog opens where the user last picked;
// the raw pictures of a start folder go through the import as the dialog's do.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "host/library_host_presenter.h"
#include "host/library_host_samples.h"
#include "host/library_host_settings.h"
#include "host_sdk/core/files.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "library_panel/command_ids.h"
#include "test_support/display/demo_host_fixture.h"
#include "test_support/display/qt_waits.h"
#include "test_support/media/raw_picture.h"

namespace {

namespace fs = std::filesystem;

class HostMediaFolderTest : public test_display::DemoHostFixture {
 protected:
  void SetUp() override {
    DemoHostFixture::SetUp();
    // As the program does before it loads the plug-in.
    defaults.emplace(appData.path());
    folder = defaults->MediaFolder();
    SetDefaultSetting(&*defaults);
  }
  void TearDown() override {
    DemoHostFixture::TearDown();
    SetDefaultSetting(nullptr);
  }

  static void WritePhoto(const fs::path& path, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
  }
  int Find(const fs::path& file) { return Panel()->FindMediaByName(FromPath(file)); }
  // The panel's import, to its end.
  bool ImportEnded() {
    return test_display::WaitFor([&] { return Panel()->GetImportCount() == 1; }, 60000);
  }
  std::set<fs::path> FilesIn(const fs::path& dir) {
    std::set<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      files.insert(entry.path().filename());
    return files;
  }

  std::optional<library_host::HostDefaultSetting> defaults;
  fs::path folder;
  qv::test::TempFolder pictures;
};

TEST_F(HostMediaFolderTest, ATurnedPhotoGoesToTheHostsMediaFolderAndTheUserIsToldWhere) {
  EXPECT_EQ(folder, appData.path() / "media");
  EXPECT_TRUE(fs::is_directory(folder));
  const fs::path photo = pictures.path() / "tower.png";
  WritePhoto(photo, 48, 64);

  Start(1200, 760);
  ASSERT_EQ(library_host::HandMediaToPanel(Panel(), pictures.path()).imported, 1);
  driver.Pump();
  Panel()->SelectRange(0, 0, FALSE, kRoomMedia, FALSE);
  presenter.ExpectMessageBox(IDOK);
  Panel()->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kPhotoRotateClockwise, 0), 0);
  // The turn runs off the GUI thread; its message comes once the copy is in.
  ASSERT_TRUE(test_display::WaitFor([&] { return !presenter.Seen().empty(); }, 60000)) << "the turn never ended";

  const fs::path turned = folder / "tower(1).png";
  EXPECT_EQ(QImage(QString::fromStdString(turned.string())).size(), QSize(64, 48));
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_NE(presenter.Seen()[0].text.Find(FromPath(turned)), -1) << "the message names the new file";
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_EQ(Panel()->GetMediaClipCount(), 2);
}

// A camera card's raw picture and photo imported with the host's own file
// dialog: the converted picture and the turned photo are written into the
// host's media folder, the card keeps only what it had, and the dialog opens
// the second time on the card, where the user picked before.
TEST_F(HostMediaFolderTest, CopiesOfACardsPicturesGoToTheMediaFolderAndTheDialogReturnsToTheCard) {
  const fs::path card = pictures.path() / "DCIM";
  fs::create_directories(card);
  const fs::path raw = card / "IMG_0001.DNG";
  host_sdk_media_test::WriteDng(raw);
  const fs::path photo = card / "tower.png";
  WritePhoto(photo, 48, 64);
  const std::set<fs::path> onTheCard = FilesIn(card);

  Start(1200, 760);
  library_host::QtModalPresenter qt(&view);
  ScopedModalPresenter useQt(&qt);
  const auto pick = [&](const fs::path& file, QString& openedIn) {
    test_display::WhenModal<QFileDialog>([&openedIn, file](QFileDialog& d) {
      openedIn = d.directory().absolutePath();
      d.selectFile(QString::fromStdString(file.string()));
      static_cast<QDialog&>(d).accept();
    });
    Panel()->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kImportFiles, BN_CLICKED), 0);
  };

  // The raw picture: the question "convert it?" answered Yes.
  QString firstOpenedIn;
  QString asked;
  test_display::WhenModal<QMessageBox>([&](QMessageBox& box) {
    asked = box.text();
    for (QAbstractButton* button : box.buttons())
      if (box.standardButton(button) == QMessageBox::Yes) button->click();
  });
  pick(raw, firstOpenedIn);
  ASSERT_TRUE(ImportEnded());
  EXPECT_EQ(firstOpenedIn.toStdString(), folder.string()) << "the first dialog opens in the media folder";
  EXPECT_TRUE(asked.contains(QStringLiteral("IMG_0001"))) << asked.toStdString();
  const fs::path converted = folder / "IMG_0001.jpg";
  EXPECT_FALSE(QImage(QString::fromStdString(converted.string())).isNull())
      << "no converted picture in the media folder";
  EXPECT_GE(Find(converted), 0) << "the converted picture is not in the media room";

  // The photo, turned: the dialog is back on the card.
  QString secondOpenedIn;
  pick(photo, secondOpenedIn);
  ASSERT_TRUE(ImportEnded());
  EXPECT_EQ(secondOpenedIn.toStdString(), card.string()) << "the dialog forgot where the user picked";
  const int index = Find(photo);
  ASSERT_GE(index, 0);
  Panel()->SelectRange(index, index, FALSE, kRoomMedia, FALSE);
  bool told = false;
  test_display::WhenModal<QMessageBox>([&told](QMessageBox& box) {
    told = true;
    box.accept();
  });
  Panel()->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kPhotoRotateClockwise, 0), 0);
  ASSERT_TRUE(test_display::WaitFor([&] { return told; }, 60000)) << "the turn never ended";
  const fs::path turned = folder / "tower(1).png";
  EXPECT_EQ(QImage(QString::fromStdString(turned.string())).size(), QSize(64, 48))
      << "no turned photo in the media folder";
  EXPECT_GE(Find(turned), 0);

  EXPECT_EQ(FilesIn(card), onTheCard) << "a copy was written onto the card";
  EXPECT_EQ(WideToUtf8(GetDefaultSetting()->GetDefaultFolder().GetString()), folder.string() + "/");
}

// A start folder (--media) with a raw picture: it goes through the panel's
// import as the import dialog's raw pictures do (the question, the converted
// copy in the media folder, the copy in the room), and the log says so.
TEST_F(HostMediaFolderTest, AStartFoldersRawPictureIsConvertedAsTheImportDialogsAre) {
  const fs::path card = pictures.path() / "card";
  fs::create_directories(card);
  host_sdk_media_test::WriteDng(card / "IMG_0002.NEF");
  host_sdk_media_test::WriteDng(card / "IMG_0003.dng");
  WritePhoto(card / "tower.png", 48, 64);

  Start(1200, 760);
  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(kAnswerYesToAll),
                   L"CYesNoToAllDlgWrapper");
  main->HandStartMedia(appData.path(), card, false);
  ASSERT_TRUE(ImportEnded());

  EXPECT_GE(Find(card / "tower.png"), 0);
  for (const char* name : {"IMG_0002.jpg", "IMG_0003.jpg"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(QImage(QString::fromStdString((folder / name).string())).isNull()) << "not converted";
    EXPECT_GE(Find(folder / name), 0) << "not in the media room";
  }
  EXPECT_EQ(Panel()->GetMediaClipCount(), 3);
  ASSERT_EQ(presenter.Seen().size(), 1u) << "one question for both (Yes to all)";
  EXPECT_TRUE(presenter.Failures().empty());
  bool told = false;
  bool leftOut = false;
  for (const CString& line : main->Log().Lines()) {
    told = told || (line.Find(L"2 raw pictures") >= 0 && line.Find(FromPath(folder)) >= 0);
    leftOut = leftOut || line.Find(L"not imported") >= 0;
  }
  EXPECT_TRUE(told) << "the log does not say where the converted copies go";
  EXPECT_FALSE(leftOut);

  // The same folder at the next start: the copies are there, nothing is asked or converted again.
  main->HandStartMedia(appData.path(), card, false);
  ASSERT_TRUE(ImportEnded());
  EXPECT_EQ(Panel()->GetMediaClipCount(), 3);
  EXPECT_EQ(presenter.Seen().size(), 1u) << "asked again";
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_FALSE(fs::exists(folder / "IMG_0002 (2).jpg")) << "converted again";
}

// Two camera cards, each with its own IMG_0001.NEF, named at three starts
// (--media card1, then card2, then card1 again): the second card's picture
// is asked about and converted beside the first one's under a name of its
// own, and a picture converted at an earlier start is not asked about again.
TEST_F(HostMediaFolderTest, TheSameNameOnASecondCardIsAnotherPictureAndEachIsAskedOnce) {
  const fs::path card1 = pictures.path() / "card1";
  const fs::path card2 = pictures.path() / "card2";
  fs::create_directories(card1);
  fs::create_directories(card2);
  host_sdk_media_test::WriteDng(card1 / "IMG_0001.NEF", 64, 48);
  host_sdk_media_test::WriteDng(card2 / "IMG_0001.NEF", 96, 64);
  const fs::path first = folder / "IMG_0001.jpg";
  const fs::path second = folder / "IMG_0001 (2).jpg";
  const auto size = [](const fs::path& picture) { return QImage(QString::fromStdString(picture.string())).size(); };
  // A start of the host with the card as its start folder, the question answered Yes.
  const auto startWith = [&](const fs::path& card, bool asked) {
    Stop();
    Start(1200, 760);
    if (asked) presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(kAnswerYes), L"CYesNoToAllDlgWrapper");
    main->HandStartMedia(appData.path(), card, false);
    ASSERT_TRUE(ImportEnded());
  };
  const auto logSays = [&](const wchar_t* text) {
    for (const CString& line : main->Log().Lines())
      if (line.Find(text) >= 0) return true;
    return false;
  };

  startWith(card1, true);
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(size(first), QSize(64, 48));
  EXPECT_GE(Find(first), 0);

  startWith(card2, true);
  ASSERT_EQ(presenter.Seen().size(), 2u) << "card 2's picture was not asked about";
  EXPECT_TRUE(presenter.Seen()[1].text.Find(L"IMG_0001 (2).jpg") >= 0) << WideToUtf8(presenter.Seen()[1].text.GetString());
  EXPECT_EQ(size(second), QSize(96, 64)) << "card 2's picture was not converted";
  EXPECT_EQ(size(first), QSize(64, 48)) << "card 1's copy was overwritten";
  EXPECT_GE(Find(first), 0);
  EXPECT_GE(Find(second), 0);
  EXPECT_FALSE(logSays(L"already in the media room"));

  for (const fs::path& card : {card1, card2}) {
    SCOPED_TRACE(card.filename().string());
    startWith(card, false);
    EXPECT_EQ(presenter.Seen().size(), 2u) << "asked again";
    EXPECT_TRUE(logSays(L"1 raw picture already in the media room"));
    EXPECT_EQ(Panel()->GetMediaClipCount(), 2);
  }
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_EQ(FilesIn(folder), (std::set<fs::path>{first.filename(), second.filename()})) << "converted again";
}

// A raw-named file that cannot be converted: the start that hands it asks
// and names it; the next start leaves it out and the log says why; once
// the file has changed it is asked about again.
TEST_F(HostMediaFolderTest, ARawPictureThatCannotBeConvertedIsAskedAboutOnceUntilItChanges) {
  const fs::path card = pictures.path() / "card";
  fs::create_directories(card);
  const fs::path broken = card / "DSC_0007.NEF";
  qv::test::TempFolder::Write(broken, "holiday notes, not a picture");
  const auto startAndAnswerYes = [&](std::size_t questions) {
    Stop();
    Start(1200, 760);
    const std::size_t before = presenter.Seen().size();
    for (std::size_t n = 0; n < questions; ++n) {
      presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(kAnswerYes), L"CYesNoToAllDlgWrapper");
      presenter.ExpectMessageBox(IDOK);
    }
    main->HandStartMedia(appData.path(), card, false);
    ASSERT_TRUE(ImportEnded());
    // The message that names it comes once the import has ended.
    ASSERT_TRUE(test_display::WaitFor([&] { return presenter.Seen().size() >= before + 2 * questions; }, 60000));
    driver.Pump();
  };
  const auto leftOutLine = [&] {
    for (const CString& line : main->Log().Lines())
      if (line.Find(L"not imported: DSC_0007.NEF: it could not be converted") >= 0) return true;
    return false;
  };

  startAndAnswerYes(1);
  ASSERT_EQ(presenter.Seen().size(), 2u);
  EXPECT_EQ(presenter.Seen()[1].text, L"These files could not be converted to JPEG, so they were not imported:\n\n" +
                                          FromPath(broken) + L": it is not a raw picture this program can read.");
  EXPECT_FALSE(leftOutLine());

  startAndAnswerYes(0);
  EXPECT_EQ(presenter.Seen().size(), 2u) << "asked about again though nothing changed";
  EXPECT_TRUE(leftOutLine()) << "the log does not say why it was left out";

  qv::test::TempFolder::Write(broken, "holiday notes, longer now, still not a picture");
  startAndAnswerYes(1);
  EXPECT_EQ(presenter.Seen().size(), 4u) << "the changed file was not asked about";
  EXPECT_TRUE(presenter.Failures().empty());
  EXPECT_TRUE(FilesIn(folder).empty());
}

}  // namespace

// What the host sees of the media import's checks, through the panel of the
// real libLibrary.so and its import worker: a copy-protected file told in a
// message box, a raw photo without room for its JPEG told the same way, the
// raw conversion question asked once per import, and the file references
// the listed items hold.

#include <QImage>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support/plugin/media_folder_fixture.h"
#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/raw_photo.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_panel/command_ids.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

// Adds to the media-folder panel fixture a helper that imports files and waits for the result, a
// count of the locks held on a file, and a presenter that answers each modal request the import
// raises from a script.
class LibraryMediaImportChecksTest : public MediaFolderPanelTest {
 protected:
  // Every path goes to ImportFiles in one call, then RunImportToEnd drives the import worker to
  // its end, so the checks that follow see the finished import.
  void ImportToEnd(std::initializer_list<fs::path> files) {
    CStringArray paths;
    for (const fs::path& p : files) paths.Add(FromPath(p));
    library_->ImportFiles(paths, 0, 1);
    RunImportToEnd();
  }
  // A listed item holds one reference on its file, so a rejected file should read 0 and a listed
  // one 1.
  int References(const fs::path& file) { return FileLocker_GetRefCount(FromPath(file)); }

  ScriptedModalPresenter presenter;
  // Declared after presenter, so it is built after it and destroyed before it, and presenter stays
  // installed for the whole test.
  ScopedModalPresenter scoped_{&presenter};
};

TEST_F(LibraryMediaImportChecksTest, ImportWorkerTellsOfACopyProtectedFileAndListsItNot) {
  const fs::path locked = media_ / "locked.mp4";
  WriteClip(locked, host_sdk_media_test::EncryptedMp4());
  const fs::path plain = media_ / "plain.mp4";
  WriteClip(plain, ClipSpec{});

  // Two files but one scripted box: only the protected file is told of, and the plain one imports
  // without asking.
  presenter.ExpectMessageBox(IDOK);
  ImportToEnd({locked, plain});
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u);
  // The message takes the name without its extension, the extension alone, and the program's name,
  // as "locked" and ".mp4".
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_IMPORT_PROTECTED_FILE, L"locked", L".mp4",
                                                      LoadResString(IDS_THIS_PROGRAM).GetString()));
  EXPECT_EQ(library_->GetMediaClipCount(), 1) << "the plain clip only";
  // The rejected file is not left locked by the import.
  EXPECT_EQ(References(locked), 0);
  EXPECT_EQ(References(plain), 1);
}

TEST_F(LibraryMediaImportChecksTest, ImportWorkerTellsOfARawPhotoWithoutRoomForItsJpeg) {
  const fs::path raw = media_ / "IMG_9.CR2";
  qv::test::TempFolder::Write(raw, std::string(8192, 'r'));
  // Free space is one byte less than the 8192-byte raw file, so the import tells of the missing
  // room instead of asking to convert.
  SetFreeBytes(8191);
  presenter.ExpectMessageBox(IDOK);
  ImportToEnd({raw});
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u) << "told, and no conversion question";
  EXPECT_EQ(presenter.Seen()[0].kind, ModalRequest::Kind::MessageBox);
  EXPECT_EQ(presenter.Seen()[0].text, LoadResString(IDS_RAW_CONVERT_NO_SPACE));
  EXPECT_EQ(library_->GetMediaClipCount(), 0);
}

TEST_F(LibraryMediaImportChecksTest, ImportWorkerAsksTheRawQuestionOncePerImport) {
  // 1ULL << 40 bytes, about a terabyte, so the space check never stops these photos.
  SetFreeBytes(1ULL << 40);
  const fs::path first = media_ / "IMG_1.NEF";
  const fs::path second = media_ / "IMG_2.NEF";
  qv::test::TempFolder::Write(first, "raw");
  qv::test::TempFolder::Write(second, "raw");

  // "No to all" on the first photo covers the second in the same import, so a second question
  // would show up as a failure.
  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(kAnswerNoToAll), L"CYesNoToAllDlgWrapper");
  ImportToEnd({first, second});
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u) << "no to all: the second photo is not asked about";
  EXPECT_EQ(presenter.Seen()[0].title, LoadResString(IDS_RAW_CONVERT_TITLE));
  EXPECT_EQ(presenter.Seen()[0].text, FormatResString(IDS_RAW_CONVERT_QUESTION, L"IMG_1.NEF", L"IMG_1.jpg"));
  EXPECT_EQ(library_->GetMediaClipCount(), 0);
  EXPECT_FALSE(fs::exists(media_ / "out" / "IMG_1.jpg"));

  // The answer lasts one import: the next one asks again.
  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(kAnswerNo), L"CYesNoToAllDlgWrapper");
  // A new import forgets the earlier "no to all" and asks about IMG_2 again, so Seen grows to two.
  ImportToEnd({second});
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 2u);
  EXPECT_EQ(presenter.Seen()[1].text, FormatResString(IDS_RAW_CONVERT_QUESTION, L"IMG_2.NEF", L"IMG_2.jpg"));
}

// Raw-named files the user agreed to convert that are no raw pictures: the
// import chosen in the file dialog ends with one message that names each
// and says why, and nothing is written or listed.
TEST_F(LibraryMediaImportChecksTest, RawFilesThatCannotBeConvertedAreNamedInOneMessage) {
  SetFreeBytes(1ULL << 40);
  // Saved here and put back at the end, because the test switches to the panel's own file dialog,
  // which the presenter answers as CGFileDialog.
  const BOOL hostDialog = GetDefaultSetting()->useHostFileDialog;
  GetDefaultSetting()->useHostFileDialog = FALSE;
  struct Case {
    const char* name;
    std::vector<const char*> files;
    int answer;  // to the one question the import asks
  };
  // The second case asks once for two files, and the "yes to all" answer covers the second.
  const Case cases[] = {
      {"yes", {"x.NEF"}, kAnswerYes},
      {"yes to all", {"first.NEF", "second.cr2"}, kAnswerYesToAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, so its files and the .jpg check do not mix with the other
    // case.
    const fs::path folder = media_ / c.name;
    fs::create_directories(folder);
    std::vector<CString> chosen;
    CString lines;
    for (const char* file : c.files) {
      qv::test::TempFolder::Write(folder / file, "holiday notes, not a picture");
      chosen.push_back(FromPath(folder / file));
      // Lines are joined by newlines in the chosen order, so two files give "first...:
      // reason\nsecond...: reason".
      if (!lines.IsEmpty()) lines += L"\n";
      lines += FromPath(folder / file) + L": it is not a raw picture this program can read.";
    }
    // Clears the earlier case's requests, so Seen()[0..2] are this case's dialog, question and
    // message.
    presenter.Reset();
    presenter.Expect(ModalRequest::Kind::OpenFile, ModalAnswer::Files(chosen), L"CGFileDialog");
    presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(c.answer), L"CYesNoToAllDlgWrapper");
    presenter.ExpectMessageBox(IDOK);
    Command(panel_cmd::kImportFiles);
    RunImportToEnd();
    // Runs the host's side once more after the worker, so the closing message is shown before the
    // checks.
    host_.Pump();

    EXPECT_TRUE(presenter.Failures().empty());
    ASSERT_EQ(presenter.Seen().size(), 3u) << "the dialog, one question, one message";
    const ModalRequest told = presenter.Seen()[2];
    EXPECT_EQ(told.kind, ModalRequest::Kind::MessageBox);
    EXPECT_EQ(told.text, L"These files could not be converted to JPEG, so they were not imported:\n\n" + lines);
    EXPECT_EQ(library_->GetMediaClipCount(), 0);
    // Neither the source folder nor out_ may hold a .jpg after the failed conversions.
    for (const fs::path& where : {folder, out_})
      for (const auto& entry : fs::directory_iterator(where))
        EXPECT_NE(entry.path().extension(), ".jpg") << entry.path();
  }
  GetDefaultSetting()->useHostFileDialog = hostDialog;
}

}  // namespace
}  // namespace library_test

// A file the engine cannot read, imported through the panel of the real
// libLibrary.so and its import worker: the user is told once, in a message
// box brought up on the GUI thread, and nothing is listed. Files refused for
// a reason of their own keep their own message only.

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
#include "host_sdk/ui/menus_dialogs.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

// Answers from a script and notes the thread each modal came up on.
class ThreadNotingPresenter : public ScriptedModalPresenter {
 public:
  ModalAnswer Present(const ModalRequest& request) override {
    threads.push_back(std::this_thread::get_id());
    return ScriptedModalPresenter::Present(request);
  }
  std::vector<std::thread::id> threads;
};

class LibraryMediaDamagedImportTest : public MediaFolderPanelTest {
 protected:
  ThreadNotingPresenter presenter;
  ScopedModalPresenter scoped_{&presenter};
};

CString FailedText(const fs::path& path) {
  return LoadResString(IDS_IMPORT_FAILED) + L"\n" + FromPath(path);
}

TEST_F(LibraryMediaDamagedImportTest, EachRefusedFileIsToldOnceByItsOwnMessage) {
  struct Case {
    const char* name;
    const char* file;
    enum { kRandomBytes, kEmpty, kProtected, kRawWithoutRoom, kVanished } made;
    CString text;  // empty: the failed-import text with the file's path
    UINT flags;    // of the failed-import message only
  };
  const CString protectedText =
      FormatResString(IDS_IMPORT_PROTECTED_FILE, L"locked", L".mp4", LoadResString(IDS_THIS_PROGRAM).GetString());
  const std::vector<Case> cases = {
      {"random bytes named as a clip", "clip.mp4", Case::kRandomBytes, CString(), 0x10000},
      {"an empty file", "empty.mpg", Case::kEmpty, CString(), 0x10000},
      {"a copy-protected clip", "locked.mp4", Case::kProtected, protectedText, 0},
      {"a raw photo without room for its JPEG", "IMG_9.CR2", Case::kRawWithoutRoom,
       LoadResString(IDS_RAW_CONVERT_NO_SPACE), 0},
      {"a file gone before its import", "gone.mp4", Case::kVanished, CString(), 0x10000},
  };
  const std::thread::id gui = std::this_thread::get_id();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = media_ / c.file;
    switch (c.made) {
      case Case::kRandomBytes: {
        std::string bytes(64 * 1024, '\0');
        unsigned state = 12345;
        for (char& b : bytes) b = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
        TempFolder::Write(path, bytes);
        break;
      }
      case Case::kEmpty: TempFolder::Write(path, ""); break;
      case Case::kProtected: {
        WriteClip(path, host_sdk_media_test::EncryptedMp4());
        break;
      }
      case Case::kRawWithoutRoom:
        TempFolder::Write(path, std::string(8192, 'r'));
        SetFreeBytes(8191);
        break;
      case Case::kVanished:
        TempFolder::Write(path, "");
        fs::remove(path);  // chosen, then deleted before the import reached it
        break;
    }
    presenter.Reset();
    presenter.threads.clear();
    presenter.ExpectMessageBox(IDOK);
    ImportFilesToEnd({path});
    host_sdk::SetFreeSpaceQuery(nullptr);

    EXPECT_TRUE(presenter.Failures().empty());
    ASSERT_EQ(presenter.Seen().size(), 1u) << "one message, and only one";
    const ModalRequest shown = presenter.Seen()[0];
    EXPECT_EQ(shown.kind, ModalRequest::Kind::MessageBox);
    EXPECT_EQ(shown.text, c.text.IsEmpty() ? FailedText(path) : c.text);
    if (c.text.IsEmpty()) {
      EXPECT_EQ(shown.flags, c.flags);
    }
    ASSERT_EQ(presenter.threads.size(), 1u);
    EXPECT_EQ(presenter.threads[0], gui) << "above the host's windows, not from the worker";
    EXPECT_EQ(library_->GetMediaClipCount(), 0);
    EXPECT_EQ(FileLocker_GetRefCount(FromPath(path)), 0);
  }
}

// A readable file next to a damaged one is imported; the damaged one is told of.
TEST_F(LibraryMediaDamagedImportTest, ADamagedFileAmongGoodOnesLeavesTheOthersListed) {
  const fs::path good = media_ / "good.mp4";
  WriteClip(good, ClipSpec{});
  const fs::path bad = media_ / "bad.mp4";
  TempFolder::Write(bad, std::string(4096, '\x5a'));
  const fs::path after = media_ / "after.mp4";
  WriteClip(after, ClipSpec{});
  presenter.ExpectMessageBox(IDOK);
  ImportFilesToEnd({good, bad, after});
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].text, FailedText(bad));
  EXPECT_EQ(library_->GetMediaClipCount(), 2);
  EXPECT_EQ(FileLocker_GetRefCount(FromPath(good)), 1);
  EXPECT_EQ(FileLocker_GetRefCount(FromPath(bad)), 0);
}

}  // namespace
}  // namespace library_test

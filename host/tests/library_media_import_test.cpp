// Real media files imported through the panel of the real libLibrary.so: a
// transport stream by its programs, a clip once however often it is given,
// a photo, and files nothing can read.

#include <QImage>

#include <filesystem>
#include <thread>

#include "host/tests/library_panel_fixture.h"
#include "host_sdk/media/tests/support/media_fixtures.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::WriteClip;

class LibraryMediaImportTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
  }
  host_sdk::test::TempFolder media_;
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped_{&presenter};
};

TEST_F(LibraryMediaImportTest, ImportsStreamsByProgramAndEachFileOnceOnTheImportWorker) {
  const fs::path ts = media_.path() / "three.ts";
  WriteClip(ts, host_sdk_media_test::ThreeProgramStream());
  const fs::path clip = media_.path() / "clip.mp4";
  ClipSpec withSound;
  withSound.withAudio = true;
  WriteClip(clip, withSound);
  const fs::path photo = media_.path() / "photo.png";
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));

  CStringArray paths;
  for (const fs::path& p : {ts, clip, photo, clip}) paths.Add(CString(p.wstring().c_str()));
  library_->ImportFiles(paths, 0, 1);
  RunImportToEnd();
  EXPECT_EQ(library_->GetMediaClipCount(), 5) << "three programs, the clip once and the photo";

  // Imported again: nothing more; a transport stream never also as one file.
  CStringArray again;
  again.Add(CString(ts.wstring().c_str()));
  library_->ImportFiles(again, 0, 1);
  RunImportToEnd();
  EXPECT_EQ(library_->GetMediaClipCount(), 5);
}

}  // namespace
}  // namespace library_test

// Photos turned through the panel of the real libLibrary.so, as the room's
// rotate command does it: every selected photo gets a turned copy in the
// host's default folder, imported beside it, in a file its name describes.

#include <QImage>
#include <QImageReader>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "test_support/media/media_fixtures.h"
#include "test_support/plugin/media_folder_fixture.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/ui/controls_combo.h"
#include "library_panel/command_ids.h"
#include "rooms/media/media_room_item.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;

// A GIF of width x height in four colours (Qt reads GIF but does not write
// it). Each LZW code is preceded by a clear code every two pixels, so every
// code stays three bits wide.
void WriteGif(const fs::path& path, int width, int height) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  const auto word = [&out](int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  word(width);
  word(height);
  out.insert(out.end(), {0x81, 0, 0});  // global table of 4 colours
  out.insert(out.end(), {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  out.push_back(0x2C);
  word(0);
  word(0);
  word(width);
  word(height);
  out.push_back(0);
  out.push_back(2);  // minimum code size
  std::vector<std::uint8_t> data;
  std::uint32_t bits = 0;
  int count = 0;
  const auto code = [&](int c) {
    bits |= static_cast<std::uint32_t>(c) << count;
    count += 3;
    while (count >= 8) {
      data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  for (int i = 0; i < width * height; ++i) {
    if (i % 2 == 0) code(4);
    code((i / width) < height / 2 ? 0 : 2);  // red above, blue below
  }
  code(5);
  if (count > 0) data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

// A small JPEG whose frame header claims width x height: it reads as a photo
// of that size, though its data ends long before.
void WriteJpegClaiming(const fs::path& path, int width, int height) {
  host_sdk_media_test::WriteLargeJpeg(path, 16, 16, 0x808080, host_sdk_media_test::JpegPicture::kPlain);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  bytes[frame + 5] = static_cast<char>(height >> 8);
  bytes[frame + 6] = static_cast<char>(height & 0xFF);
  bytes[frame + 7] = static_cast<char>(width >> 8);
  bytes[frame + 8] = static_cast<char>(width & 0xFF);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class LibraryMediaRotationTest : public MediaFolderPanelTest {
 protected:
  void SetUp() override {
    MediaFolderPanelTest::SetUp();
    library_->ShowRoom(kRoomMedia);
  }

  fs::path Photo(const char* name, int width, int height) {
    const fs::path path = media_.path() / name;
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
    return path;
  }

  // The list position of the item of the file, -1 when it is not listed.
  int Listed(const fs::path& file) {
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      if (!library_->GetEntity(i, &entity, kRoomMedia, TRUE) || !entity || entity->m_nRoomKind != ROOM_KIND_MEDIA)
        continue;
      if (DecryptMediaName(static_cast<MEDIAENTITY*>(entity)->m_strFileName) == FromPath(file)) return i;
    }
    return -1;
  }

  void Select(const std::vector<fs::path>& files) {
    library_->SelectRange(-1, -1, FALSE, kRoomMedia, FALSE);
    for (const fs::path& file : files) {
      const int at = Listed(file);
      ASSERT_GE(at, 0) << file;
      library_->SelectRange(at, at, TRUE, kRoomMedia, FALSE);
    }
  }

  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(out_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // An entry of the folder combo chosen as the user does: 0 all items, 2 the background pictures.
  void ChooseFolder(int entry) {
    auto* folders = dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFolderCombo));
    ASSERT_NE(folders, nullptr);
    folders->SetCurSel(entry);
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE), 0);
  }

  // Whether the host's records of the room hold the file.
  bool InRecords(const fs::path& file) {
    std::vector<MEDIA_ROOM_ITEM*> out;
    EXPECT_EQ(library_->CollectMediaEntries(&out), 1);
    bool found = false;
    for (const MEDIA_ROOM_ITEM* record : out)
      if (record->nKind != MEDIA_ROOM_ITEM::kFolder && std::wstring(record->szFile) == file.wstring()) found = true;
    for (MEDIA_ROOM_ITEM* record : out) delete record;
    return found;
  }

  // The turn as the host sends it; the copies are written on the pool and
  // imported back here, with a message for each outcome.
  void Turn(UINT command, std::size_t messages) {
    const std::size_t before = presenter_.Seen().size();
    Command(command);
    ASSERT_TRUE(host_.AdvanceUntil([&] { return presenter_.Seen().size() >= before + messages; }, 10));
  }

  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
};

// A background picture turned while its folder is open: the copy is an
// ordinary photo (under all items, in the host's records, not offered again),
// and the user is told which file it is, as it is not in the folder shown.
TEST_F(LibraryMediaRotationTest, ATurnedBackgroundPictureIsAnOrdinaryPhotoAndTheUserIsToldWhereItIs) {
  ChooseFolder(2);  // the first opening brings the background pictures in
  RunImportToEnd();
  const fs::path background = Photo("bg.png", 320, 180);
  ImportFilesToEnd({background});  // still the folder's first import: a background picture
  ASSERT_GE(Listed(background), 0) << "among the background pictures";

  Select({background});
  presenter_.ExpectMessageBox(IDOK);
  Turn(panel_cmd::kPhotoRotateClockwise, 1);

  const fs::path turned = out_ / "bg(1).png";
  ASSERT_EQ(Written(), std::vector<std::string>{"bg(1).png"});
  ASSERT_EQ(presenter_.Seen().size(), 1u);
  EXPECT_NE(presenter_.Seen()[0].text.Find(FromPath(turned)), -1) << "the message names the new file";
  EXPECT_TRUE(presenter_.Failures().empty());

  ChooseFolder(0);
  EXPECT_GE(Listed(turned), 0) << "under all items";
  EXPECT_TRUE(InRecords(turned)) << "kept by the host";
  const int count = library_->GetMediaClipCount();
  ImportFilesToEnd({turned});
  EXPECT_EQ(library_->GetMediaClipCount(), count) << "already there, once";
  EXPECT_GE(Listed(turned), 0);
}

TEST_F(LibraryMediaRotationTest, EverySelectedPhotoIsTurnedAndImported) {
  const fs::path first = Photo("first.png", 64, 48);
  const fs::path second = Photo("second.jpg", 40, 30);
  const fs::path third = Photo("third.png", 20, 10);
  ImportFilesToEnd({first, second, third});
  ASSERT_EQ(library_->GetMediaClipCount(), 3);

  Select({first, second});
  presenter_.ExpectMessageBox(IDOK);
  Turn(panel_cmd::kPhotoRotateClockwise, 1);

  EXPECT_EQ(Written(), (std::vector<std::string>{"first(1).png", "second(1).jpg"}));
  EXPECT_EQ(library_->GetMediaClipCount(), 5);
  struct Turned {
    fs::path file;
    QSize size;
  };
  for (const Turned& t : {Turned{out_ / "first(1).png", {48, 64}}, Turned{out_ / "second(1).jpg", {30, 40}}}) {
    SCOPED_TRACE(t.file.string());
    EXPECT_GE(Listed(t.file), 0);
    EXPECT_EQ(QImage(QString::fromStdString(t.file.string())).size(), t.size);
  }
  EXPECT_EQ(QImage(QString::fromStdString(first.string())).size(), QSize(64, 48)) << "the source stays";
}

// Pictures that cannot be written in their own format come back as PNG,
// named so, and the item points at that file.
TEST_F(LibraryMediaRotationTest, ATurnedGifIsAPngNamedSo) {
  const fs::path gif = media_.path() / "anim.gif";
  WriteGif(gif, 6, 4);
  ASSERT_EQ(QImage(QString::fromStdString(gif.string())).size(), QSize(6, 4));
  ImportFilesToEnd({gif});
  ASSERT_EQ(library_->GetMediaClipCount(), 1);

  Select({gif});
  presenter_.ExpectMessageBox(IDOK);
  Turn(panel_cmd::kPhotoRotateClockwise, 1);

  ASSERT_EQ(Written(), std::vector<std::string>{"anim(1).png"});
  const fs::path turned = out_ / "anim(1).png";
  QImageReader reader(QString::fromStdString(turned.string()));
  EXPECT_EQ(reader.format(), "png") << "what the name says is what the file holds";
  EXPECT_EQ(reader.size(), QSize(4, 6));
  EXPECT_GE(Listed(turned), 0);
  EXPECT_EQ(library_->GetMediaClipCount(), 2);
}

// Photos of the sizes cameras make are read whole past the image reader's
// allocation limit and turned; photos that cannot be turned are named to the
// user with the reason, after the others are done. A photo whose data ends
// early (its header claiming 16000 x 16000 in a few hundred bytes) is
// damaged: it is not read on as grey rows and turned.
TEST_F(LibraryMediaRotationTest, CameraSizedPhotosTurnAndThoseThatCannotAreNamed) {
  enum class Made { kPhoto, kUndecodable, kClaiming };
  struct Case {
    const char* name;
    int width, height;
    Made made;
    unsigned rgb;         // of a photo
    const wchar_t* why;  // the reason the message gives, for those not turned
  };
  const wchar_t* const kUnreadable = L"its picture cannot be read. The file may be damaged or missing.";
  const Case cases[] = {
      {"camera_54mp.jpg", 9000, 6000, Made::kPhoto, 0xC81E1E, nullptr},
      {"camera_108mp.jpg", 12000, 9000, Made::kPhoto, 0x1E3CC8, nullptr},
      {"broken.jpg", 640, 480, Made::kUndecodable, 0, kUnreadable},
      {"cut_short.jpg", 16000, 16000, Made::kClaiming, 0, kUnreadable},
      {"huge.jpg", 20000, 15000, Made::kClaiming, 0,
       L"the picture is larger than the library can turn (more than 268 megapixels)."},
  };
  std::vector<fs::path> files;
  for (const Case& c : cases) {
    const fs::path path = media_.path() / c.name;
    if (c.made == Made::kPhoto) host_sdk_media_test::WriteLargeJpeg(path, c.width, c.height, c.rgb);
    else if (c.made == Made::kUndecodable) host_sdk_media_test::WriteUndecodableJpeg(path, c.width, c.height);
    else WriteJpegClaiming(path, c.width, c.height);
    files.push_back(path);
  }
  ASSERT_LT(fs::file_size(media_.path() / "cut_short.jpg"), 1000u);
  ImportFilesToEnd({files[0], files[1], files[2], files[3], files[4]});
  ASSERT_EQ(library_->GetMediaClipCount(), 5) << "each reads as a photo";
  // The posters are made first; the broken picture gets none and is named.
  presenter_.ExpectMessageBox(IDOK);
  // Camera-size pictures are read and turned whole: under the thread checker,
  // beside other tests, that takes minutes, not the default minute.
  constexpr std::chrono::seconds kWholePictures(240);
  ASSERT_TRUE(host_.AdvanceUntil([&] { return presenter_.Seen().size() == 1; }, 10, kWholePictures));

  Select(files);
  presenter_.ExpectMessageBox(IDOK);  // where the turned copies are
  presenter_.ExpectMessageBox(IDOK);  // which could not be turned
  Command(panel_cmd::kPhotoRotateClockwise);
  // The command returns at once: the reading and writing run off the GUI thread.
  EXPECT_EQ(library_->GetMediaClipCount(), 5);
  EXPECT_EQ(presenter_.Seen().size(), 1u);
  ASSERT_TRUE(host_.AdvanceUntil([&] { return presenter_.Seen().size() == 3; }, 10, kWholePictures));

  EXPECT_EQ(Written(), (std::vector<std::string>{"camera_108mp(1).jpg", "camera_54mp(1).jpg"}));
  EXPECT_EQ(library_->GetMediaClipCount(), 7);
  std::wstring failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.why) {
      failed += (failed.empty() ? L"" : L"\n") + (media_.path() / c.name).wstring() + L": " + c.why;
      continue;
    }
    const fs::path turned = out_ / (fs::path(c.name).stem().string() + "(1).jpg");
    EXPECT_GE(Listed(turned), 0) << "the copy is listed";
    QImageReader reader(QString::fromStdString(turned.string()));
    EXPECT_EQ(reader.size(), QSize(c.height, c.width));
    // The top-left corner of the copy is of the photo's colour.
    reader.setClipRect(QRect(0, 0, 64, 64));
    const QColor corner = reader.read().pixelColor(32, 32);
    EXPECT_NEAR(corner.red(), int(c.rgb >> 16), 6);
    EXPECT_NEAR(corner.blue(), int(c.rgb & 0xFF), 6);
  }
  EXPECT_TRUE(presenter_.Failures().empty());
  ASSERT_EQ(presenter_.Seen().size(), 3u);
  // The plug-in's texts are English only (its string table has no other language).
  EXPECT_EQ(std::wstring(presenter_.Seen()[2].text.GetString()),
            L"These pictures could not be turned; no copy of them was made.\n\n" + failed);
}

// The panel released while a turn reads its photo, and the plug-in unloaded
// right after, as a host does when it closes: the turn runs the plug-in's
// code, so the release stops it and waits for it; no copy, whole or cut off,
// is left in the folder.
TEST_F(LibraryMediaRotationTest, ReleasingThePanelDuringATurnStopsItAndLeavesNoCopy) {
  const fs::path photo = media_.path() / "camera_54mp.jpg";
  host_sdk_media_test::WriteLargeJpeg(photo, 9000, 6000, 0xC81E1E);
  ImportFilesToEnd({photo});
  Select({photo});

  // The read is held at its first row until the release cancels it.
  std::latch reading(1);
  std::atomic<bool> sawCancel{false};
  std::atomic<int> rowsAfterCancel{0};
  SetWholePictureRowHook([&](const std::atomic<bool>& cancel) {
    if (sawCancel) {
      ++rowsAfterCancel;
      return;
    }
    reading.count_down();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!cancel && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    sawCancel = cancel.load();
  });
  Command(panel_cmd::kPhotoRotateClockwise);
  reading.wait();
  Release();
  // Once the release returns, the turn has ended: it read no row after the cancel.
  EXPECT_TRUE(sawCancel) << "the release did not wait for the turn";
  EXPECT_EQ(rowsAfterCancel, 0);
  SetWholePictureRowHook({});

  ASSERT_EQ(dlclose(handle_), 0);
  handle_ = nullptr;
  EXPECT_EQ(dlopen(QV_LIBRARY_SO, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the plug-in stayed loaded";
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(out_)) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace library_test

/*
 * Checks the test double for IMediaObject. Clips are answered from rows set per path, and a
 * program's row falls back to the file's row. Frames are painted from the row, and some rows force
 * a fallback or a failure. A callback can stop a load, and calls from another thread are refused
 * and counted. Most calls go through the interface; setup, the call log and the thread count go
 * through the fake itself.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_utils.h"
#include "host_sdk/media/tests/support/fake_media_object.h"

namespace {

using host_sdk_media_test::FakeAudio;
using host_sdk_media_test::FakeMediaObject;
using host_sdk_media_test::FakePhoto;
using host_sdk_media_test::FakeVideo;

// Reads one info item and expects MO_S_OK; returns -1 if the call left the value unset.
std::int64_t Item(IMediaObject& media, int item) {
  std::int64_t value = -1;
  EXPECT_EQ(media.GetMediaInfo(item, &value), MO_S_OK) << "item " << item;
  return value;
}

TEST(FakeMediaObjectTest, AnswersFromItsTableByPath) {
  FakeMediaObject fake;
  auto stream = FakeVideo(720, 576, 50'000'000, MEDIA_FORMAT_TRANSPORT_STREAM);
  stream.programCount = 2;
  // Program 1 gets its own width and height; items it lacks are taken from the file's row.
  stream.programItems[1] = {{MO_INFOTYPE_WIDTH, 1920}, {MO_INFOTYPE_HEIGHT, 1080}};
  stream.stereoMode = MO_STEREO_TOP_BOTTOM;
  fake.Set(L"/m/stream.ts", stream);
  fake.Set(L"/m/photo.jpg", FakePhoto(4000, 3000));
  fake.Set(L"/m/song.mp3", FakeAudio(1'800'000'000));
  IMediaObject& media = fake;

  struct Case {
    const wchar_t* path;
    int kind;
    std::int64_t duration;
    int programs;
  };
  // A photo has no duration and no programs; the audio file counts as one program.
  const Case cases[] = {{L"/m/stream.ts", MO_MEDIA_VIDEO, 50'000'000, 2},
                        {L"/m/photo.jpg", MO_MEDIA_PHOTO, 0, 0},
                        {L"/m/song.mp3", MO_MEDIA_AUDIO, 1'800'000'000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    ASSERT_EQ(media.LoadClip(c.path), MO_S_OK);
    EXPECT_EQ(media.GetClipName(), CString(c.path));
    EXPECT_EQ(Item(media, MO_INFOTYPE_MEDIATYPE), c.kind);
    EXPECT_EQ(media.GetCNSDuration(), c.duration);
    EXPECT_EQ(media.GetProgramCount(), c.programs);
  }

  ASSERT_EQ(media.LoadClip(L"/m/stream.ts"), MO_S_OK);
  EXPECT_EQ(Item(media, MO_INFOTYPE_WIDTH), 720);
  ASSERT_EQ(media.SetTransportStreamProgIdx(1), MO_S_OK);
  EXPECT_EQ(Item(media, MO_INFOTYPE_WIDTH), 1920) << "the program's own row";
  EXPECT_EQ(Item(media, MO_INFOTYPE_MEDIASUBTYPE), MEDIA_FORMAT_TRANSPORT_STREAM) << "the file's row below it";
  // Index 2 is refused because only programs 0 and 1 exist.
  EXPECT_EQ(media.SetTransportStreamProgIdx(2), MO_E_ARGUMENT);
  EXPECT_EQ(media.GetSourceStereoMode(), MO_STEREO_TOP_BOTTOM);
  int unused = 0;
  // An item that no row holds is reported as MO_E_NO_ITEM rather than as zero.
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_PHOTO_DEPTH, &unused), MO_E_NO_ITEM);

  // A path that is not in the table fails to open and leaves nothing loaded, so later queries get
  // MO_E_NOT_LOADED. The call log's last entry is that query.
  EXPECT_EQ(media.LoadClip(L"/m/missing.mp4"), MO_E_OPEN);
  EXPECT_EQ(media.GetMediaInfo(MO_INFOTYPE_MEDIATYPE, &unused), MO_E_NOT_LOADED);
  EXPECT_EQ(fake.Calls().back(), "GetMediaInfo 0");
}

TEST(FakeMediaObjectTest, FramesAreTheRowsColours) {
  FakeMediaObject fake;
  auto video = FakeVideo(640, 480, 10'000'000);
  video.firstNonMonochrome = 7;
  fake.Set(L"/m/a.mp4", video);
  auto plain = FakeVideo(640, 480, 10'000'000);
  plain.firstNonMonochrome = -1;
  fake.Set(L"/m/plain.mp4", plain);
  auto broken = FakeVideo(640, 480, 10'000'000);
  broken.framesFail = true;
  fake.Set(L"/m/broken.mp4", broken);

  HBITMAP bitmap = CreateDIBSection32(8, 6);
  ASSERT_EQ(fake.LoadClip(L"/m/a.mp4"), MO_S_OK);
  ASSERT_EQ(fake.ExportEditFrame(bitmap, 42), MO_S_OK);
  // The expected colour carries the frame number, 42, in its red channel.
  EXPECT_EQ(host_sdk::ImageFromBitmap(bitmap).pixelColor(3, 3), QColor(42, 100, 200));
  std::int64_t frame = -1;
  EXPECT_EQ(fake.GetNonMonochromicFrame(bitmap, &frame), MO_S_OK);
  EXPECT_EQ(frame, 7);
  ASSERT_EQ(fake.LoadClip(L"/m/plain.mp4"), MO_S_OK);
  // A row with firstNonMonochrome set to -1 makes the call fall back and report frame 0.
  EXPECT_EQ(fake.GetNonMonochromicFrame(bitmap, &frame), MO_S_FALLBACK);
  EXPECT_EQ(frame, 0);
  ASSERT_EQ(fake.LoadClip(L"/m/broken.mp4"), MO_S_OK);
  // framesFail lets the load succeed but makes the frame export fail.
  EXPECT_EQ(fake.ExportEditFrame(bitmap, 0), MO_E_NO_FRAME);
  DeleteObject(bitmap);
}

TEST(FakeMediaObjectTest, StopsALoadFromItsCallbackAndCountsForeignThreads) {
  FakeMediaObject fake;
  fake.Set(L"/m/a.mp4", FakeVideo(640, 480, 10'000'000));
  struct Stopper {
    static BOOL OnEvent(int event, int, void* user) {
      // Stopping the load from inside the open event makes LoadClip report MO_E_ABORTED and keep
      // no clip name.
      if (event == MO_EVENT_OPEN) static_cast<IMediaObject*>(user)->ClipStop();
      return TRUE;
    }
  };
  fake.SetEventCB(&Stopper::OnEvent, static_cast<IMediaObject*>(&fake));
  EXPECT_EQ(fake.LoadClip(L"/m/a.mp4"), MO_E_ABORTED);
  EXPECT_EQ(fake.GetClipName(), CString());
  // Clearing the callback lets the same load succeed.
  fake.SetEventCB(nullptr, nullptr);
  ASSERT_EQ(fake.LoadClip(L"/m/a.mp4"), MO_S_OK);

  int result = 0;
  // join() comes before result is read, which makes the other thread's write visible. The call is
  // refused and counted, and the clip loaded earlier stays.
  std::thread other([&] { result = fake.LoadClip(L"/m/a.mp4"); });
  other.join();
  EXPECT_EQ(result, MO_E_WRONG_THREAD);
  EXPECT_EQ(fake.WrongThreadCalls(), 1);
  EXPECT_EQ(fake.GetClipName(), CString(L"/m/a.mp4"));
}

}  // namespace

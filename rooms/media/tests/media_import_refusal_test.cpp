// What an ordinary file's import tells the user when the engine gives no
// entity: the file's path, with the reason when the check that refused it
// has one, in a message box of its own type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/tests/support/fake_media_object.h"
#include "rooms/media/media_import.h"

namespace {

using host_sdk_media_test::FakeMediaObject;

// Holds one ShowMessage call, with its text and box flags.
struct Shown {
  CString text;
  UINT flags;
};

// IsImported always answers false, so every case reaches the engine. Each message shown is
// recorded for comparison.
class TellingTarget : public IMediaImportTarget {
 public:
  bool IsImported(const CString&) override { return false; }
  std::vector<CString> FolderKeysFor(bool) override { return {}; }
  void Add(std::unique_ptr<MEDIAENTITY> entity) override { entities.push_back(std::move(entity)); }
  void ShowMessage(const CString& text, UINT flags) override { shown.push_back({text, flags}); }

  std::vector<std::unique_ptr<MEDIAENTITY>> entities;
  std::vector<Shown> shown;
};

TEST(ImportGeneralFile, ARefusedFileIsToldWithItsPathAndAnyReason) {
  FakeMediaObject engine;
  const std::int64_t second = GetOneSecondFrameCount();
  // An AVCHD transport stream one frame short of a second is refused with a reason.
  auto shortCamera = host_sdk_media_test::FakeVideo(1280, 720, 10'000'000, MEDIA_FORMAT_TRANSPORT_STREAM);
  shortCamera.items[MO_INFOTYPE_VIDEOSUBTYPE] = VIDEO_SUBTYPE_AVCHD;
  shortCamera.items[MO_INFOTYPE_LENGTH] = second - 1;
  auto unknownKind = host_sdk_media_test::FakeVideo(1280, 720, 10'000'000);
  // Media type 7 is not one the import takes, so it is refused without a reason.
  unknownKind.items[MO_INFOTYPE_MEDIATYPE] = 7;
  engine.Set(L"/v/short.mts", shortCamera);
  engine.Set(L"/v/odd.mp4", unknownKind);
  engine.Set(L"/v/fine.mp4", host_sdk_media_test::FakeVideo(1280, 720, 10'000'000));

  const CString failed = LoadResString(IDS_IMPORT_FAILED);
  struct Case {
    const wchar_t* path;
    bool listed;
    CString text;  // empty: nothing shown
  };
  // The message is the failure text, a newline and the path. When the refusing check gives a
  // reason, " \n ", the reason text and then the path follow the failure text. unreadable.mp4 is
  // not in the fake engine, and an accepted file shows nothing.
  const Case cases[] = {
      {L"/v/unreadable.mp4", false, failed + L"\n/v/unreadable.mp4"},
      {L"/v/odd.mp4", false, failed + L"\n/v/odd.mp4"},
      {L"/v/short.mts", false, failed + L" \n " + LoadResString(IDS_IMPORT_VIDEO_TOO_SHORT) + L"\n/v/short.mts"},
      {L"/v/fine.mp4", true, CString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    TellingTarget target;
    UINT reason = 99;
    EXPECT_EQ(ImportGeneralFile(target, engine, c.path, CString(), FALSE, &reason), c.listed ? TRUE : FALSE);
    EXPECT_EQ(target.entities.size(), c.listed ? 1u : 0u);
    if (c.text.IsEmpty()) {
      EXPECT_TRUE(target.shown.empty());
      continue;
    }
    ASSERT_EQ(target.shown.size(), 1u);
    EXPECT_EQ(target.shown[0].text, c.text);
    // Every refusal uses the same box flags, kImportFailedBoxFlags.
    EXPECT_EQ(target.shown[0].flags, kImportFailedBoxFlags);
  }
}

}  // namespace

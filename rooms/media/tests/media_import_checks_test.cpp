// What an import checks before a file joins the room: copy-protected files,
// room on the disk for a raw photo's JPEG, the raw conversion question and
// its remembered answer, and the file reference each listed entity holds.
// Real files through the real engine; the room's questions come up on the
// GUI thread even when the import runs on a worker.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/media/raw_photo.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_import.h"
#include "rooms/media/media_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::WriteClip;

using host_sdk_media_test::ThreeProgramStream;
ClipSpec EncryptedClip() { return host_sdk_media_test::EncryptedMp4(); }

// The expected refusal text: the resource string filled with the file's stem, its extension and
// the program's own name.
CString ProtectedText(const char* name, const char* extension) {
  return FormatResString(IDS_IMPORT_PROTECTED_FILE, Utf8ToWide(name).c_str(), Utf8ToWide(extension).c_str(),
                         LoadResString(IDS_THIS_PROGRAM).GetString());
}

// Stands for the file system's free space while a test runs.
class FreeSpaceStandIn {
 public:
  // Installs the query for the object's lifetime and removes it on destruction. A query built per
  // case, capturing that case by reference, therefore never outlives it.
  explicit FreeSpaceStandIn(host_sdk::FreeSpaceQuery query) { host_sdk::SetFreeSpaceQuery(std::move(query)); }
  ~FreeSpaceStandIn() { host_sdk::SetFreeSpaceQuery(nullptr); }
};

// Writes a small JPEG where a real converter would write the picture.
class JpegWriter : public host_sdk::IRawPhotoConverter {
 public:
  explicit JpegWriter(int* calls) : calls_(calls) {}
  // Counts each call, then writes a green 32 x 24 JPEG at the requested path. The outcome depends
  // on whether Qt could save it.
  host_sdk::RawExport ExportImage(const CString&, const CString& jpegPath, BOOL) override {
    ++*calls_;
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    return picture.save(QString::fromStdString(ToPath(jpegPath).string()), "JPEG") ? host_sdk::RawExport::kWritten
                                                                                      : host_sdk::RawExport::kNotWritten;
  }

 private:
  int* calls_;
};

// A list standing in for the room that keeps what the import tells the user.
class RecordingTarget : public IMediaImportTarget {
 public:
  bool IsImported(const CString& mediaName) override {
    // A name counts as imported when any stored entity's name matches it, ignoring case.
    for (const auto& e : entities)
      if (e->m_strFileName.CompareNoCase(mediaName) == 0) return true;
    return false;
  }
  // Returns no folder keys, whatever the argument.
  std::vector<CString> FolderKeysFor(bool) override { return {}; }
  void Add(std::unique_ptr<MEDIAENTITY> entity) override { entities.push_back(std::move(entity)); }
  // The flags are dropped; only the text is kept for comparison.
  void ShowMessage(const CString& text, UINT /*flags*/) override { messages.push_back(text); }
  void Notify(UINT message, const CString& text) override { notices.emplace_back(message, text); }

  // Filled only by the import. Tests clear messages and notices between cases when they need
  // counts per case.
  std::vector<std::unique_ptr<MEDIAENTITY>> entities;
  std::vector<CString> messages;
  std::vector<std::pair<UINT, CString>> notices;
};

// ---------------------------------------------------------------------------
// The import roads with a list as the target

class ImportChecksTest : public ::testing::Test {
 protected:
  BOOL Import(const fs::path& file, UINT* reason = nullptr) {
    // When given, reason receives the resource id of the refusal, such as
    // IDS_IMPORT_PROTECTED_FILE or IDS_RAW_CONVERT_NO_SPACE.
    return ImportMediaFile(target, engine, FromPath(file), CString(), FALSE, services, reason);
  }

  TempFolder temp;
  RecordingTarget target;
  MediaObjWrapper engine;
  // Holds the default folder, the stored raw answer, the question callback and the converter.
  // Tests set these per case, and the import may change the answer and release the converter.
  MediaImportServices services;
};

TEST_F(ImportChecksTest, ACopyProtectedFileIsRefusedWithItsNameInTheMessage) {
  WriteClip(temp / "locked.mp4", EncryptedClip());
  WriteClip(temp / "plain.mp4", ClipSpec{});
  UINT reason = 0;
  EXPECT_FALSE(Import(temp / "locked.mp4", &reason));
  EXPECT_EQ(reason, IDS_IMPORT_PROTECTED_FILE);
  EXPECT_TRUE(target.entities.empty());
  ASSERT_EQ(target.messages.size(), 1u);
  EXPECT_EQ(target.messages[0], ProtectedText("locked", ".mp4"));
  EXPECT_EQ(ProtectedFileMessage(EncryptMediaName(FromPath(temp / "locked.mp4"), 1)), target.messages[0])
      << "a program index in the name is not part of the file name";

  // The same reason variable is reused. The plain file is taken, giving one entity, and the
  // message count stays at one.
  EXPECT_TRUE(Import(temp / "plain.mp4", &reason));
  EXPECT_EQ(target.entities.size(), 1u);
  EXPECT_EQ(target.messages.size(), 1u) << "nothing to tell of a plain file";
}

TEST_F(ImportChecksTest, ARawPhotoNeedsRoomForItsJpegBeforeAnythingIsAsked) {
  // The raw file is 5000 bytes, so in the table 4999 free bytes fail and 5000 pass.
  const std::string rawBytes(5000, 'r');
  services.defaultFolder = FromPath(temp / "out") + L"/";
  fs::create_directories(temp / "out");
  struct Case {
    const char* name;
    bool answers;
    ULONGLONG freeBytes;
    bool enough;
  };
  const Case cases[] = {
      {"a byte short", true, rawBytes.size() - 1, false},
      {"exactly the raw file's size", true, rawBytes.size(), true},
      {"plenty", true, 1ULL << 40, true},
      {"the file system gives no answer", false, 1ULL << 40, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh name for each case, so no case meets a file an earlier case imported.
    const fs::path raw = temp / ("IMG_" + std::to_string(++n) + ".NEF");
    TempFolder::Write(raw, rawBytes);
    std::vector<CString> asked;
    // Records the folder it was asked about and sets the bytes even when it reports failure. A
    // FALSE answer counts as too little room, however many bytes it gives.
    FreeSpaceStandIn space([&](const CString& folder, ULONGLONG* bytes) {
      asked.push_back(folder);
      *bytes = c.freeBytes;
      return c.answers ? TRUE : FALSE;
    });
    int questions = 0;
    // Reset each case to 3, the value the asking cases of the next test start from. The question
    // answers No, so Import is false in every case. Only the question count and the notices tell
    // "enough" from "not enough".
    services.rawAnswer = 3;
    services.askRawConversion = [&](const CString&, const CString&) {
      ++questions;
      return kAnswerNo;
    };
    target.notices.clear();
    UINT reason = 0;
    EXPECT_FALSE(Import(raw, &reason));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(ToPath(asked[0]), temp / "out") << "the JPEG's folder is the one that must have room";
    if (c.enough) {
      EXPECT_TRUE(target.notices.empty());
      EXPECT_EQ(questions, 1);
    } else {
      ASSERT_EQ(target.notices.size(), 1u);
      EXPECT_EQ(target.notices[0].first, kImportNoticeText);
      EXPECT_EQ(target.notices[0].second, LoadResString(IDS_RAW_CONVERT_NO_SPACE));
      EXPECT_EQ(reason, IDS_RAW_CONVERT_NO_SPACE);
      EXPECT_EQ(questions, 0);
    }
  }
}

TEST_F(ImportChecksTest, TheRawQuestionsAnswerDecidesAndIsRemembered) {
  FreeSpaceStandIn space([](const CString&, ULONGLONG* bytes) {
    *bytes = 1ULL << 40;
    return TRUE;
  });
  services.defaultFolder = FromPath(temp / "out") + L"/";
  fs::create_directories(temp / "out");
  struct Case {
    const char* name;
    int stored;
    int answer;  // what the dialog says when asked
    bool asked;
    bool converted;
    int storedAfter;
  };
  // Trace "ask again after yes, no": a stored kAnswerYes does not skip the question, so the No
  // stops the conversion and replaces the stored answer. Only the two "to all" answers skip the
  // question. The answers -1 and 7 leave the stored answer as it was, and 7 still converts.
  const Case cases[] = {
      {"ask, yes", 3, kAnswerYes, true, true, kAnswerYes},
      {"ask, yes to all", 3, kAnswerYesToAll, true, true, kAnswerYesToAll},
      {"ask again after yes, no", kAnswerYes, kAnswerNo, true, false, kAnswerNo},
      {"ask, no to all", 3, kAnswerNoToAll, true, false, kAnswerNoToAll},
      {"yes to all before: no question", kAnswerYesToAll, kAnswerNo, false, true, kAnswerYesToAll},
      {"no to all before: no question", kAnswerNoToAll, kAnswerYes, false, false, kAnswerNoToAll},
      {"the question cannot be shown", 3, -1, true, false, 3},
      {"an answer of its own converts and is not kept", kAnswerYes, 7, true, true, kAnswerYes},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = "DSC_" + std::to_string(++n);
    const fs::path raw = temp / (stem + ".ARW");
    TempFolder::Write(raw, std::string(100, 'r'));
    int conversions = 0;
    // A new converter for each case, because a stored "no to all" lets the import release it, as
    // the last check shows.
    services.rawConverter = std::make_unique<JpegWriter>(&conversions);
    services.rawAnswer = c.stored;
    std::vector<std::pair<CString, CString>> questions;
    services.askRawConversion = [&](const CString& rawPath, const CString& jpegPath) {
      questions.emplace_back(rawPath, jpegPath);
      return c.answer;
    };
    const std::size_t before = target.entities.size();
    // Import succeeds exactly when the photo was converted and the JPEG was listed.
    EXPECT_EQ(Import(raw), c.converted ? TRUE : FALSE);
    ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(ToPath(questions[0].first), raw);
      // The offered JPEG keeps the raw file's stem, with .jpg, in the default folder.
      EXPECT_EQ(ToPath(questions[0].second), temp / "out" / (stem + ".jpg"));
    }
    EXPECT_EQ(conversions, c.converted ? 1 : 0);
    EXPECT_EQ(target.entities.size(), before + (c.converted ? 1 : 0));
    EXPECT_EQ(fs::exists(temp / "out" / (stem + ".jpg")), c.converted);
    EXPECT_EQ(services.rawAnswer, c.storedAfter);
  }
  // "No to all" also lets the converter go when the next raw photo comes.
  services.rawAnswer = kAnswerNoToAll;
  // Three bytes under a lowercase .nef name still take the raw path: no question is asked, nothing
  // is imported, and the converter is released.
  TempFolder::Write(temp / "last.nef", "raw");
  EXPECT_FALSE(Import(temp / "last.nef"));
  EXPECT_EQ(services.rawConverter, nullptr);
}

// A converter that ends as the test says.
class EndingConverter : public host_sdk::IRawPhotoConverter {
 public:
  explicit EndingConverter(host_sdk::RawExport ending) : ending_(ending) {}
  // Ignores both paths and returns the ending it was built with.
  host_sdk::RawExport ExportImage(const CString&, const CString&, BOOL) override { return ending_; }

 private:
  host_sdk::RawExport ending_;
};

TEST_F(ImportChecksTest, AConversionTheUserAgreedToThatComesToNothingIsToldWithWhy) {
  FreeSpaceStandIn space([](const CString&, ULONGLONG* bytes) {
    *bytes = 1ULL << 40;
    return TRUE;
  });
  const fs::path out = temp / "out";
  services.defaultFolder = FromPath(out) + L"/";
  fs::create_directories(out);
  struct Case {
    const char* name;
    host_sdk::RawExport ending;
    CString why;
  };
  // Only kNotWritten names the folder. It appears as FromPath(out), without the trailing separator
  // the default folder has.
  const Case cases[] = {
      {"no raw picture", host_sdk::RawExport::kNotRaw, L"it is not a raw picture this program can read."},
      {"damaged raw data", host_sdk::RawExport::kDamaged, L"its picture data is damaged and cannot be decoded."},
      {"the JPEG cannot be written", host_sdk::RawExport::kNotWritten,
       L"the JPEG copy could not be written into " + FromPath(out) + L"."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path raw = temp / ("DSC_" + std::to_string(++n) + ".NEF");
    TempFolder::Write(raw, std::string(100, 'r'));
    services.rawConverter = std::make_unique<EndingConverter>(c.ending);
    // "Yes to all" skips the question, so each case goes straight to the converter.
    services.rawAnswer = kAnswerYesToAll;
    target.messages.clear();
    EXPECT_FALSE(Import(raw));
    ASSERT_EQ(target.messages.size(), 1u);
    // One message for the failure, giving the full raw path and, after a colon, the reason.
    EXPECT_EQ(target.messages[0], L"These files could not be converted to JPEG, so they were not imported:\n\n" +
                                      FromPath(raw) + L": " + c.why);
    EXPECT_TRUE(target.entities.empty());
  }
}

// ---------------------------------------------------------------------------
// The room

// Answers from a script and notes the thread each modal came up on.
class ThreadNotingPresenter : public ScriptedModalPresenter {
 public:
  ModalAnswer Present(const ModalRequest& request) override {
    // The thread is recorded before the script answers, so a test can compare it with its own
    // thread.
    threads.push_back(std::this_thread::get_id());
    return ScriptedModalPresenter::Present(request);
  }
  std::vector<std::thread::id> threads;
};

class MediaRoomImportChecksTest : public ::testing::Test {
 protected:
  MediaRoomImportChecksTest() : room(host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom")) {
    // The default folder is a global setting, so it is saved here and restored in the destructor.
    savedFolder_ = GetDefaultSetting()->GetDefaultFolder();
    GetDefaultSetting()->SetDefaultFolder(FromPath(temp / "out") + L"/");
    fs::create_directories(temp / "out");
  }
  ~MediaRoomImportChecksTest() override {
    room->ClearMedia(FALSE);
    GetDefaultSetting()->SetDefaultFolder(savedFolder_);
  }

  // The import on a worker, as the panel runs it, while the GUI thread pumps.
  BOOL ImportOnWorker(const CString& file, CGProgressDlg* progress = nullptr) {
    std::atomic<bool> done{false};
    BOOL result = FALSE;
    // The worker sets done and wakes the loop. Until then this thread runs the loop, so the modals
    // and notices the import sends to the GUI thread are handled here; the tests check this by
    // thread id.
    std::thread worker([&] {
      result = room->ImportEntity(file, nullptr, 0, progress, FALSE);
      done = true;
      host.host.Loop().Wake();
    });
    host.host.RunUntil([&] { return done.load(); });
    // The join comes after done, since result is written by the worker and read here.
    worker.join();
    return result;
  }
  BOOL Import(const CString& file) { return room->ImportEntity(file, nullptr, 0, nullptr, FALSE); }
  // Selects the list item of the file alone.
  void Select(const fs::path& file) {
    for (std::size_t i = 0; i < room->Shown().size(); ++i) {
      // Compares the stored name as it is, without DecryptMediaName, so only plain files are
      // found.
      if (ToPath(static_cast<MEDIAENTITY*>(room->Shown()[i])->m_strFileName) != file) continue;
      room->SelectRange(static_cast<int>(i), static_cast<int>(i), FALSE);
      return;
    }
    ADD_FAILURE() << "not listed: " << file;
  }
  // The number of references the file locker holds on the file.
  int References(const fs::path& file) const { return FileLocker_GetRefCount(FromPath(file)); }

  TempFolder temp;
  RoomHost host;
  std::unique_ptr<Open<CMediaRoom>> room;
  ThreadNotingPresenter presenter;
  // Declared after presenter, so it is built after the presenter and removed before it.
  ScopedModalPresenter scoped{&presenter};

 private:
  CString savedFolder_;
};

TEST_F(MediaRoomImportChecksTest, WorkerTellsOfAProtectedFileOnTheGuiThreadAndLeavesNothingBehind) {
  const fs::path locked = temp / "locked.mp4";
  WriteClip(locked, EncryptedClip());
  presenter.ExpectMessageBox(IDOK);
  EXPECT_FALSE(ImportOnWorker(FromPath(locked)));
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].text, ProtectedText("locked", ".mp4"));
  EXPECT_EQ(presenter.Seen()[0].flags, 0u);
  EXPECT_EQ(presenter.threads[0], std::this_thread::get_id());
  EXPECT_EQ(room->GetItemCount(FALSE), 0);
  // The refused file leaves no reference behind.
  EXPECT_EQ(References(locked), 0);
  EXPECT_TRUE(room->GetImportError().IsEmpty()) << "no second message about the same file";
}

TEST_F(MediaRoomImportChecksTest, WorkerNoticesThePanelOfTooLittleRoomForARawPhoto) {
  FreeSpaceStandIn space([](const CString&, ULONGLONG* bytes) {
    *bytes = 10;
    return TRUE;
  });
  const fs::path raw = temp / "IMG_7.CR2";
  TempFolder::Write(raw, std::string(4096, 'r'));
  std::vector<std::pair<std::wstring, std::thread::id>> notices;
  // The notice reaches the main window as a message whose lParam carries the text. The handler
  // records that text and the thread it ran on.
  host.host.MainWindow().OnMessage(kImportNoticeText, [&](WPARAM, LPARAM lParam) -> LRESULT {
    notices.emplace_back(reinterpret_cast<const wchar_t*>(lParam), std::this_thread::get_id());
    return 0;
  });
  EXPECT_FALSE(ImportOnWorker(FromPath(raw)));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(CString(notices[0].first.c_str()), LoadResString(IDS_RAW_CONVERT_NO_SPACE));
  EXPECT_EQ(notices[0].second, std::this_thread::get_id());
  EXPECT_TRUE(presenter.Seen().empty()) << "no question without room for the answer";
  // The stored answer stays at its starting 3, since no question was asked.
  EXPECT_EQ(room->GetRawConvertAnswer(), 3);
}

TEST_F(MediaRoomImportChecksTest, WorkerAsksTheRawQuestionThroughTheHostsYesNoToAllDialog) {
  FreeSpaceStandIn space([](const CString&, ULONGLONG* bytes) {
    *bytes = 1ULL << 40;
    return TRUE;
  });
  // The bytes are not raw data, but the question comes before any conversion, so it is still
  // shown.
  TempFolder::Write(temp / "IMG_1.NEF", "not really raw");
  TempFolder::Write(temp / "IMG_2.NEF", "not really raw");
  CGProgressDlg progress(host.layout.get(), CString(), host.Panel(), L"Import");
  // The script answers the one dialog with "no to all".
  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(kAnswerNoToAll), L"CYesNoToAllDlgWrapper");
  EXPECT_FALSE(ImportOnWorker(FromPath(temp / "IMG_1.NEF"), &progress));
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u);
  const ModalRequest asked = presenter.Seen()[0];
  EXPECT_EQ(asked.title, LoadResString(IDS_RAW_CONVERT_TITLE));
  // The question names the raw file and the JPEG name it would get.
  EXPECT_EQ(asked.text, FormatResString(IDS_RAW_CONVERT_QUESTION, L"IMG_1.NEF", L"IMG_1.jpg"));
  EXPECT_EQ(asked.owner, room->GetSafeHwnd());
  EXPECT_EQ(presenter.threads[0], std::this_thread::get_id());
  EXPECT_FALSE(progress.IsParentEnabled()) << "the progress dialog keeps its parent disabled after the question";
  EXPECT_EQ(room->GetRawConvertAnswer(), kAnswerNoToAll);

  // No to all: the next raw photo is skipped without a question.
  EXPECT_FALSE(ImportOnWorker(FromPath(temp / "IMG_2.NEF")));
  // Still only one modal, because the stored "no to all" skips the question.
  EXPECT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(room->GetItemCount(FALSE), 0);

  // A question that cannot be shown is asked again the next time.
  room->SetRawConvertAnswer(3);
  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(-1), L"CYesNoToAllDlgWrapper");
  EXPECT_FALSE(Import(FromPath(temp / "IMG_2.NEF")));
  EXPECT_EQ(room->GetRawConvertAnswer(), 3);
  EXPECT_TRUE(presenter.Failures().empty());
}

// Programs of a stream hold a reference only when the room's category shows
// them; removing any entity gives back exactly what it held.
TEST_F(MediaRoomImportChecksTest, FileReferencesBalanceWhateverTheCategory) {
  const fs::path ts = temp / "three.ts";
  WriteClip(ts, ThreeProgramStream());
  const CString program0 = EncryptMediaName(FromPath(ts), 0);
  const CString program1 = EncryptMediaName(FromPath(ts), 1);

  // A category showing only photos hides a stream program, so that import takes no reference.
  room->SetCategory(CMediaRoom::kCategoryPhoto);
  ASSERT_TRUE(Import(program0));
  EXPECT_EQ(References(ts), 0) << "a program the category hides holds none";
  room->SetCategory(CMediaRoom::kAllCategories);
  ASSERT_TRUE(Import(program1));
  EXPECT_EQ(References(ts), 1);

  // Removing the hidden program leaves the count at 1: a removal gives back only what its entity
  // took.
  EXPECT_TRUE(room->RemoveEntitiesByFile(program0));
  EXPECT_EQ(References(ts), 1) << "the hidden program gave back nothing it did not hold";
  EXPECT_TRUE(room->RemoveEntitiesByFile(program1));
  EXPECT_EQ(References(ts), 0);

  // Imported again, whole: one reference per listed program, all given back.
  ASSERT_TRUE(Import(FromPath(ts)));
  EXPECT_EQ(room->GetItemCount(FALSE), 3);
  EXPECT_EQ(References(ts), 3);
  EXPECT_TRUE(room->ClearMedia(FALSE));
  EXPECT_EQ(References(ts), 0);

  // A recording's segments follow the programs' rule.
  const fs::path vro = temp / "disc.VRO";
  ClipSpec segment;
  segment.frames = 20;
  host_sdk_media_test::WriteDvdVrRecording(vro, {segment, segment});
  room->SetCategory(CMediaRoom::kCategoryPhoto);
  ASSERT_TRUE(Import(EncryptMediaName(FromPath(vro), 0)));
  EXPECT_EQ(References(vro), 0) << "a segment the category hides holds none";
  room->SetCategory(CMediaRoom::kAllCategories);
  ASSERT_TRUE(Import(EncryptMediaName(FromPath(vro), 1)));
  EXPECT_EQ(References(vro), 1);
  EXPECT_TRUE(room->ClearMedia(FALSE));
  EXPECT_EQ(References(vro), 0);

  // An ordinary file holds one, once, however often it is given.
  const fs::path clip = temp / "clip.mp4";
  WriteClip(clip, ClipSpec{});
  // Two rounds show that the count returns to 1 and then 0 after a removal, and not only the first
  // time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Import(FromPath(clip)));
    // A second import of the same file adds no reference.
    ASSERT_TRUE(Import(FromPath(clip)));
    EXPECT_EQ(References(clip), 1);
    EXPECT_TRUE(IsFileLocked(FromPath(clip)));
    EXPECT_TRUE(room->RemoveEntitiesByFile(FromPath(clip)));
    EXPECT_EQ(References(clip), 0);
  }
}

TEST_F(MediaRoomImportChecksTest, TurningAPhotoGivesBackItsReferenceOnce) {
  const fs::path photo = temp / "hill.png";
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
  ASSERT_TRUE(Import(FromPath(photo)));
  EXPECT_EQ(References(photo), 1);

  Select(photo);
  presenter.ExpectMessageBox(IDOK);  // where the turned copy is
  // The source's reference is released at once, before the copy is written on the pool.
  room->RotateSelectedPhotos(1);
  EXPECT_EQ(References(photo), 0);
  // Written on the pool, imported back on the room's loop.
  ASSERT_TRUE(host.host.AdvanceUntil([&] { return presenter.Seen().size() == 1; }, 10));
  // The first free name in the default folder: the stem, "(1)" and the source's extension.
  const fs::path turned = temp / "out" / "hill(1).png";
  ASSERT_TRUE(fs::exists(turned));
  EXPECT_EQ(References(turned), 1);

  // Turned again: nothing more to give back.
  Select(photo);
  presenter.ExpectMessageBox(IDOK);
  // A turn the other way. The source is still listed but already holds nothing, and the first copy
  // keeps its reference.
  room->RotateSelectedPhotos(0);
  ASSERT_TRUE(host.host.AdvanceUntil([&] { return presenter.Seen().size() == 2; }, 10));
  EXPECT_EQ(References(photo), 0);
  EXPECT_EQ(References(turned), 1);
  // Clearing the room releases the copy's reference, and the original stays at 0.
  EXPECT_TRUE(room->ClearMedia(FALSE));
  EXPECT_EQ(References(photo), 0);
  EXPECT_EQ(References(turned), 0);
}

}  // namespace
}  // namespace rooms_test

// What a user sees of imported media items in the real libLibrary.so: the
// names and report cells of each kind, the context menu for a selection,
// and an in-place rename that the host gets back.

#include <QImage>

#include <filesystem>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/gdi/gdi.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/ui/list_ctrl.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room_item.h"
#include "library_panel/command_ids.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

constexpr const wchar_t* kNoDuration = L"--:--:--:--";

class MediaItemsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    // The clip is written with an audio track, so the list holds a video with sound beside the
    // photo.
    const fs::path clip = media_.path() / "clip.mp4";
    photo_ = media_.path() / "photo.png";
    ClipSpec withSound;
    withSound.withAudio = true;
    WriteClip(clip, withSound);
    const fs::path& photo = photo_;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
    // The import runs to its end before the room is shown, so the list already has both items when
    // it is counted below.
    ImportFilesToEnd({clip, photo});
    library_->ShowRoom(0);
    room_ = Room(CMediaRoom::kRoomId);
    ASSERT_NE(room_, nullptr);
    // The loop stops at the first child the dynamic_cast turns into a CListCtrl; every other child
    // yields null and is skipped.
    for (CWnd* child = room_->GetWindow(GW_CHILD); child && !list_; child = child->GetWindow(GW_HWNDNEXT))
      list_ = dynamic_cast<CListCtrl*>(child);
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(list_->GetItemCount(), 2);
    // Dropping the messages the import sent leaves the main window holding only what each test
    // itself causes.
    host_.MainWindow().Clear();
  }

  // The list index of the item whose name starts with prefix.
  int IndexOf(const wchar_t* prefix) const {
    // Find(prefix) == 0 means the name starts with prefix; with no match the test gets a non-fatal
    // failure and -1, which callers stop on with ASSERT_GE.
    for (int i = 0; i < list_->GetItemCount(); ++i)
      if (list_->GetItemText(i, 0).Find(prefix) == 0) return i;
    ADD_FAILURE() << "no item named like " << CString(prefix).GetString();
    return -1;
  }

  // Builds the bare header the list would send for code and delivers it to the room by
  // SendMessage, which returns only after the room has handled it, so the stack header is still
  // alive throughout.
  void Notify(UINT code) {
    NMHDR header{};
    header.hwndFrom = list_->GetSafeHwnd();
    header.idFrom = static_cast<UINT_PTR>(list_->GetDlgCtrlID());
    header.code = code;
    room_->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  }

  // The last menu's entry of the command, null when it is not there.
  const MenuItemTemplate* Entry(UINT id) const {
    // Searches the last recorded menu depth-first, using a stack of item lists onto which each
    // popup's sub-items are pushed; the match is copied into a function-static, so the pointer
    // outlives the local copy of Seen() but is overwritten by the next call.
    const std::vector<ModalRequest> seen = presenter_.Seen();
    if (seen.empty()) return nullptr;
    std::vector<const std::vector<MenuItemTemplate>*> lists{&seen.back().menu};
    static MenuItemTemplate found;
    while (!lists.empty()) {
      const auto* items = lists.back();
      lists.pop_back();
      for (const MenuItemTemplate& item : *items) {
        if (item.IsPopup()) lists.push_back(&item.items);
        if (item.id == id) {
          found = item;
          return &found;
        }
      }
    }
    return nullptr;
  }

  void ImportAndWait(const fs::path& file) {
    ImportFilesToEnd({file});
  }

  // Sends LVN_KEYDOWN for key to the room as the list would, with the shift flag set only when
  // shift is true.
  void NotifyKey(WORD key, bool shift) {
    NMLVKEYDOWN down{};
    down.hdr.hwndFrom = list_->GetSafeHwnd();
    down.hdr.idFrom = static_cast<UINT_PTR>(list_->GetDlgCtrlID());
    down.hdr.code = LVN_KEYDOWN;
    down.wVKey = key;
    down.flags = shift ? LVKF_SHIFT : 0;
    room_->SendMessage(WM_NOTIFY, down.hdr.idFrom, reinterpret_cast<LPARAM>(&down));
  }

  // Each record the library hands back is read and then deleted here, and folder records give no
  // name, so the result holds item names only.
  std::vector<CString> CollectedNames() {
    std::vector<MEDIA_ROOM_ITEM*> collected;
    EXPECT_EQ(library_->CollectMediaEntries(&collected), 1);
    std::vector<CString> names;
    for (MEDIA_ROOM_ITEM* record : collected) {
      if (record->nKind != MEDIA_ROOM_ITEM::kFolder) names.push_back(ReadRecordText(record->szName));
      delete record;
    }
    return names;
  }

  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
  CVirtualRoom* room_ = nullptr;
  CListCtrl* list_ = nullptr;
  fs::path photo_;
};

// Columns 1 to 4 hold duration, size, date and format; the date is 14 characters because "yy/mm/dd
// HH:MM" is 8 + 1 + 5.
TEST_F(MediaItemsTest, ShowsNameDurationSizeAndFormatOfEachKind) {
  struct Case {
    const char* name;
    const wchar_t* prefix;
    bool timed;
  };
  const Case cases[] = {{"video", L"clip", true}, {"photo", L"photo", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int index = IndexOf(c.prefix);
    ASSERT_GE(index, 0);
    // A video must show a real duration and a photo the placeholder, so equality with kNoDuration
    // has to be the opposite of timed.
    EXPECT_EQ(list_->GetItemText(index, 1) == kNoDuration, !c.timed) << list_->GetItemText(index, 1).GetString();
    EXPECT_FALSE(list_->GetItemText(index, 2).IsEmpty()) << "size";
    EXPECT_EQ(list_->GetItemText(index, 3).GetLength(), 14) << "yy/mm/dd HH:MM";
    EXPECT_FALSE(list_->GetItemText(index, 4).IsEmpty()) << "format";
  }
}

TEST_F(MediaItemsTest, ContextMenuFollowsTheSelection) {
  enum State { kAbsent, kGrey, kEnabled };
  struct Case {
    const char* name;
    std::vector<const wchar_t*> selected;
    std::vector<std::pair<UINT, State>> entries;
  };
  const Case cases[] = {
      {"one photo",
       {L"photo"},
       {{panel_cmd::kMediaRename, kEnabled},
        {panel_cmd::kPhotoRotateClockwise, kEnabled},
        {panel_cmd::kDetectScenesMenu, kGrey},
        {panel_cmd::kFileProperties, kEnabled}}},
      {"one video",
       {L"clip"},
       {{panel_cmd::kMediaRename, kEnabled},
        {panel_cmd::kPhotoRotateClockwise, kAbsent},
        {panel_cmd::kDetectScenesMenu, kEnabled}}},
      {"both",
       {L"clip", L"photo"},
       {{panel_cmd::kMediaRename, kGrey},
        {panel_cmd::kPhotoRotateClockwise, kAbsent},
        {panel_cmd::kFileProperties, kGrey}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    room_->DeselectAll();
    for (const wchar_t* prefix : c.selected) {
      const int index = IndexOf(prefix);
      room_->SelectRange(index, index, TRUE);
    }
    presenter_.Reset();
    // The menu is answered with 0, the value for no chosen command, so showing it runs nothing.
    presenter_.ExpectMenu(0);
    Notify(NM_RCLICK);
    ASSERT_EQ(presenter_.Seen().size(), 1u) << "one menu";
    for (const auto& [id, state] : c.entries) {
      const MenuItemTemplate* entry = Entry(id);
      // No entry means absent, an entry with MF_GRAYED means grey, and any other entry means
      // enabled.
      const State seen = !entry ? kAbsent : (entry->flags & MF_GRAYED) ? kGrey : kEnabled;
      EXPECT_EQ(seen, state) << id;
    }
  }
  // No selection, no menu.
  room_->DeselectAll();
  presenter_.Reset();
  // No menu is scripted here; an empty Seen() proves the right-click without a selection asked for
  // none.
  Notify(NM_RCLICK);
  EXPECT_TRUE(presenter_.Seen().empty());
}

TEST_F(MediaItemsTest, RenameInPlaceReachesTheHostAndResorts) {
  const CString longName(std::wstring(100, L'z').c_str());
  struct Case {
    const char* name;
    CString typed;
    CString kept;
    int position;  // in the list sorted by name, beside "clip"
  };
  // The positions imply a sort that ignores case: Album, clip, Holiday. The 100 'z' name is kept
  // as its first 79 characters.
  const Case cases[] = {{"new name", L"Holiday", L"Holiday", 1},
                        {"moves before clip", L"Album", L"Album", 0},
                        {"long name, 79 characters kept", longName, longName.Left(79), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // F2 on the one selected item opens the editor on it.
    room_->DeselectAll();
    // With two items, the one not named like "clip" is the photo, so every case renames the photo,
    // whatever its current name.
    const int index = IndexOf(L"clip") == 0 ? 1 : 0;
    room_->SelectRange(index, index, TRUE);
    NotifyKey(VK_F2, false);
    CEdit* edit = list_->GetEditControl();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(c.typed);
    // Return in the editor commits the typed text, which is what makes the room rename, re-sort
    // and tell the host.
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(list_->GetItemText(c.position, 0), c.kept) << "sorted again";
    const std::vector<CString> names = CollectedNames();
    EXPECT_NE(std::find(names.begin(), names.end(), CString(c.kept)), names.end());
  }
}

// The room leaves the file to the host: it tells the main window which file
// the user chose to delete.
TEST_F(MediaItemsTest, DeleteKeyHandsTheFileToTheHostOnlyWithShiftWhereAllowed) {
  // The lParam points to a CString with the file's path; it is copied into a wstring while the
  // message is handled, so the check below does not depend on that string still existing.
  host_.MainWindow().SetMessageCapture(CMediaRoom::kFileDeletedMessage, [](WPARAM, LPARAM lParam) {
    return std::any(std::wstring(reinterpret_cast<const CString*>(lParam)->GetString()));
  });
  struct Case {
    const char* name;
    bool shift;
    bool allowed;
    bool fileGone;
  };
  const Case cases[] = {{"delete", false, true, false},
                        {"shift+delete, deletion not allowed", true, false, false},
                        {"shift+delete, deletion allowed", true, true, true}};
  CDefaultSetting* setting = GetDefaultSetting();
  // The deletion setting is shared, so it is saved here and restored after the loop.
  const BOOL was = setting->allowFileDeletion;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case removes the photo's item, so the photo is imported again before each later case.
    if (list_->GetItemCount() < 2) ImportAndWait(photo_);
    ASSERT_EQ(list_->GetItemCount(), 2);
    setting->allowFileDeletion = c.allowed ? TRUE : FALSE;
    room_->DeselectAll();
    const int index = IndexOf(L"photo");
    room_->SelectRange(index, index, TRUE);
    presenter_.Reset();
    host_.MainWindow().Clear();
    // Only an allowed Shift+Delete asks whether the file should go; the scripted IDYES answers
    // that question.
    if (c.fileGone) presenter_.ExpectMessageBox(IDYES);
    NotifyKey(VK_DELETE, c.shift);
    EXPECT_TRUE(presenter_.Failures().empty());
    // Zero pending answers proves the scripted IDYES was used, so the question came before the
    // file was handed over.
    EXPECT_EQ(presenter_.Pending(), 0u) << "asked before the file goes";
    EXPECT_EQ(list_->GetItemCount(), 1) << "the item goes";
    const std::vector<test_host::HostMessage> told =
        host_.MainWindow().Messages(CMediaRoom::kFileDeletedMessage);
    ASSERT_EQ(told.size(), c.fileGone ? 1u : 0u);
    if (c.fileGone) {
      EXPECT_EQ(std::any_cast<std::wstring>(told.front().captured), photo_.wstring());
    }
  }
  setting->allowFileDeletion = was;
}

// The cell's pixels as 32-bit words, with its size.
struct Cell {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Takes ownership of bitmap and deletes it after copying. It returns an empty Cell when bitmap is
// null or GetObject fails, and otherwise sizes the buffer as bmWidthBytes / 4 words per row times
// the row count; for example, 400 bytes per row gives 100 words.
Cell Pixels(HBITMAP bitmap) {
  Cell cell;
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof info, &info)) return cell;
  cell.width = info.bmWidth;
  cell.height = info.bmHeight;
  cell.pixels.resize(static_cast<std::size_t>(info.bmWidthBytes / 4) * static_cast<std::size_t>(info.bmHeight));
  ::GetBitmapBits(bitmap, static_cast<LONG>(cell.pixels.size() * 4), cell.pixels.data());
  ::DeleteObject(static_cast<HGDIOBJ>(bitmap));
  return cell;
}

TEST_F(MediaItemsTest, CellShowsTheNameUnderThePosterAndTheInUseMark) {
  const int index = IndexOf(L"photo");
  ASSERT_GE(index, 0);
  const Cell plain = Pixels(room_->GetItemBitmap(index));
  ASSERT_GT(plain.width, 0);
  // Light text in the strip under the poster.
  int light = 0;
  // Only the bottom 20 rows, the strip under the poster, are scanned.
  for (int y = plain.height - 20; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      const std::uint32_t p = plain.pixels[static_cast<std::size_t>(y * plain.width + x)];
      // A pixel counts as light when each of its three low bytes, the colour channels, is above
      // 160.
      if ((p & 0xFF) > 160 && ((p >> 8) & 0xFF) > 160 && ((p >> 16) & 0xFF) > 160) ++light;
    }
  EXPECT_GT(light, 10) << "the name is drawn";

  std::vector<ENTITY*> entities;
  BOOL both = FALSE;
  library_->GetMediaEntities(&entities, &both);
  ENTITY* photo = nullptr;
  for (ENTITY* entity : entities)
    if (CString(entity->m_szName).Find(L"photo") == 0) photo = entity;
  ASSERT_NE(photo, nullptr);
  // The entity's in-use flag is set only long enough to draw one bitmap, then cleared, so the
  // third bitmap shows that the mark follows the flag's current value.
  photo->m_nInUse = 1;
  const Cell marked = Pixels(room_->GetItemBitmap(index));
  photo->m_nInUse = 0;
  // Equal sizes make the next comparison about pixel values, not buffer lengths.
  ASSERT_EQ(marked.pixels.size(), plain.pixels.size());
  EXPECT_NE(marked.pixels, plain.pixels) << "the in-use mark is painted";
  EXPECT_EQ(Pixels(room_->GetItemBitmap(index)).pixels, plain.pixels) << "and goes with the use";
}

}  // namespace
}  // namespace library_test

// The demo host's session on the display: what the user did is on the disk
// as soon as it is done, so a host killed in the middle of a session starts
// again with it; the start's own media and what it has to say come once the
// window is on the screen; the log counts a project's items and folders apart.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/library_host_demo.h"
#include "host/library_host_project.h"
#include "host/library_host_samples.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/listview.h"
#include "library_frame/folder_manager.h"
#include "library_frame/room_base.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_contract.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/media/media_room.h"
#include "test_support/display/demo_host_fixture.h"
#include "test_support/display/qt_waits.h"
#include "test_support/display/x_input.h"
#include "test_support/files/temp_folder.h"
#include "test_support/media/media_fixtures.h"
#include "test_support/media/raw_picture.h"

namespace {

// The binary's one QApplication comes from its environment in library_host_display_test.cpp.

namespace fs = std::filesystem;

// What the project file on the disk holds: its media items and folder names.
struct OnDisk {
  int items = 0;
  std::vector<std::wstring> folders;
};
std::optional<OnDisk> ProjectOnDisk(const fs::path& dataDir) {
  const std::optional<std::string> bytes =
      host_sdk::ReadFileBytes(library_host::MediaProjectPath(dataDir), 64u << 20);
  if (!bytes) return std::nullopt;
  OnDisk disk;
  for (MEDIA_ROOM_ITEM* record : library_host::DecodeMediaRecords(*bytes)) {
    if (record->nKind == MEDIA_ROOM_ITEM::kFolder)
      disk.folders.emplace_back(ReadRecordText(record->szName).GetString());
    else
      ++disk.items;
    delete record;
  }
  return disk;
}

// The name the names file on the disk keeps for a colour.
std::wstring BoardNameOnDisk(const fs::path& dataDir, COLORREF colour) {
  const std::optional<std::string> bytes =
      host_sdk::ReadFileBytes(library_host::ColourBoardNamesPath(dataDir), 1u << 20);
  if (!bytes) return {};
  for (const auto& [kept, name] : library_host::DecodeColourBoardNames(*bytes))
    if (kept == static_cast<unsigned>(colour)) return std::wstring(name.GetString());
  return {};
}

class HostSessionTest : public test_display::DemoHostFixture {
 protected:
  fs::path DataDir() const { return appData.path(); }
  // The media room's items and folder names as the panel holds them.
  OnDisk Held() {
    MediaRoomItemList records;
    Panel()->CollectMediaEntries(&records);
    OnDisk held;
    for (MEDIA_ROOM_ITEM* record : records) {
      if (record->nKind == MEDIA_ROOM_ITEM::kFolder)
        held.folders.emplace_back(ReadRecordText(record->szName).GetString());
      else
        ++held.items;
      delete record;
    }
    return held;
  }
  CRect RectOf(CWnd* wnd) {
    CRect rect;
    if (wnd) wnd->GetWindowRect(&rect);
    return rect;
  }
  QPointF Centre(const CRect& rect) { return QPointF(rect.CenterPoint().x, rect.CenterPoint().y); }
  void Send(QEvent::Type type, QPointF at) {
    const bool press = type == QEvent::MouseButtonPress;
    QMouseEvent event(type, at, at, Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
    driver.Pump();
  }
  void Key(int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &release);
    driver.Pump();
  }
};

// Starts the demo host program with its data folder under `dataHome` and its
// output on the test's.
void StartHostProgram(QProcess& host, const fs::path& dataHome, const QStringList& arguments) {
  host.setProcessChannelMode(QProcess::ForwardedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dataHome.string()));
  host.setProcessEnvironment(environment);
  host.start(QStringLiteral(LIBRARY_HOST_PROGRAM), arguments);
}

// The program killed outright in the middle of a session (no chance to save
// at its close) starts again with the session's imports.
// Ends the host as a desktop does (SIGTERM); a host that hangs is killed so
// the test goes on. True when SIGTERM alone ended it.
bool TerminateHost(QProcess& host) {
  host.terminate();
  if (host.waitForFinished(30000)) return true;
  host.kill();
  host.waitForFinished(-1);
  return false;
}

TEST_F(HostSessionTest, AKilledHostStartsAgainWithTheSessionsImports) {
  const fs::path home = appData.path() / "home";
  const fs::path dataDir = home / "LibraryHost";
  const fs::path media = library_host::EnsureSampleMedia(appData.path() / "media");
  ASSERT_FALSE(media.empty());
  const int files = static_cast<int>(library_host::MediaFilesIn(media).size());
  ASSERT_GT(files, 0);

  QProcess host;
  StartHostProgram(host, home, {QStringLiteral("--media"), QString::fromStdString(media.string())});
  ASSERT_TRUE(host.waitForStarted(-1));
  const bool saved = test_display::WaitFor(
      [&] {
        const std::optional<OnDisk> disk = ProjectOnDisk(dataDir);
        return disk && disk->items == files;
      },
      60000);
  host.kill();
  ASSERT_TRUE(host.waitForFinished(-1));
  EXPECT_EQ(host.exitStatus(), QProcess::CrashExit);
  ASSERT_TRUE(saved) << "the running host never wrote its imports";

  SetApplicationDataPath(CString(Utf8ToWide(dataDir.string())) + L"/");
  Start(1200, 760);
  EXPECT_EQ(Held().items, files);
  EXPECT_EQ(Panel()->GetItemCount(TRUE, kRoomMedia), files);
}

// A new folder (made with the mouse) and a board's new name are on the disk
// while the host runs: a host started on a copy of its data folder taken
// then, as a crash would leave it, has both.
TEST_F(HostSessionTest, AFolderAndABoardNameAreOnTheDiskAsSoonAsTheyAreMade) {
  Start(1200, 760);
  const fs::path samples = library_host::EnsureSampleMedia(appData.path() / "media");
  ASSERT_GT(library_host::HandMediaToPanel(Panel(), samples).imported, 0);
  driver.Pump();

  // The folder manager beside the media room, and a new folder in it; the
  // name edit ends with Enter, which waits in the queue.
  CWnd* mediaRoom = Panel()->GetDlgItem(CMediaRoom::kRoomId);
  ASSERT_NE(mediaRoom, nullptr);
  Click(Centre(RectOf(mediaRoom->GetDlgItem(IDC_ROOM_FOLDER_BUTTON))));
  driver.Pump();
  CWnd* folders = Panel()->GetDlgItem(kFolderMgrId);
  ASSERT_NE(folders, nullptr);
  const QPointF add = Centre(RectOf(folders->GetDlgItem(kFolderAddId)));
  Send(QEvent::MouseButtonPress, add);
  CWnd* edit = folders->GetDlgItem(kFolderEditId);
  ASSERT_NE(edit, nullptr);
  edit->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
  Send(QEvent::MouseButtonRelease, add);
  const OnDisk held = Held();
  ASSERT_EQ(held.folders.size(), 1u);

  // A colour board renamed as the user does: a click selects it, its menu's
  // Rename opens its name, the new name, Enter.
  Panel()->ShowRoom(kRoomColorBoards);
  driver.Pump();
  CWnd* boardRoom = Panel()->GetDlgItem(CColorBoardRoom::kRoomId);
  ASSERT_NE(boardRoom, nullptr);
  auto* boards = dynamic_cast<CListCtrl*>(boardRoom->GetDlgItem(CColorBoardRoom::kRoomId));
  ASSERT_NE(boards, nullptr);
  CRect first;
  ASSERT_TRUE(boards->GetItemRect(0, &first, LVIR_BOUNDS));
  boards->ClientToScreen(&first);
  const QPointF cell = Centre(first);
  Send(QEvent::MouseButtonPress, cell);
  Send(QEvent::MouseButtonRelease, cell);
  ENTITY* selected = nullptr;
  ASSERT_EQ(Panel()->GetSelectedCount(kRoomColorBoards), 1);
  ASSERT_GE(Panel()->GetNextSelected(-1, &selected, kRoomColorBoards), 0);
  ASSERT_NE(selected, nullptr);
  const COLORREF colour = static_cast<const COLORBOARDENTITY*>(selected)->m_crColor;
  presenter.ExpectMenu(panel_cmd::kColourBoardRename);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent right(type, cell, cell, Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &right);
    driver.Pump();
  }
  ASSERT_NE(boards->GetEditControl(), nullptr) << "the name did not open";
  Key(Qt::Key_End);
  for (int i = 0; i < 40; ++i) Key(Qt::Key_Backspace, QStringLiteral("\b"));
  for (const QChar c : QStringLiteral("Harbour blue")) Key(0, QString(c));
  Key(Qt::Key_Return);
  const int renamed = Panel()->FindColorBoard(colour, TRUE, kRoomColorBoards);
  ENTITY* board = nullptr;
  ASSERT_TRUE(Panel()->GetEntity(renamed, &board, kRoomColorBoards, TRUE));
  ASSERT_STREQ(board->m_szName, L"Harbour blue") << "the rename did not happen";

  // On the disk without a close.
  EXPECT_TRUE(test_display::WaitFor(
      [&] {
        const std::optional<OnDisk> disk = ProjectOnDisk(DataDir());
        return disk && disk->folders == held.folders && disk->items == held.items &&
               BoardNameOnDisk(DataDir(), colour) == L"Harbour blue";
      },
      10000))
      << "not on the disk while the host runs";

  // The data folder as a crash now would leave it.
  qv::test::TempFolder left;
  fs::copy(DataDir(), left.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  Stop();
  SetApplicationDataPath(CString(Utf8ToWide(left.path().string())) + L"/");
  Start(1200, 760);
  const OnDisk again = Held();
  EXPECT_EQ(again.items, held.items);
  EXPECT_EQ(again.folders, held.folders);
  const int index = Panel()->FindColorBoard(colour, TRUE, kRoomColorBoards);
  ENTITY* kept = nullptr;
  ASSERT_TRUE(Panel()->GetEntity(index, &kept, kRoomColorBoards, TRUE));
  EXPECT_STREQ(kept->m_szName, L"Harbour blue");
  Stop();
  SetApplicationDataPath(CString(Utf8ToWide(DataDir().string())) + L"/");
}

// A project of two items and a folder: the log says so, not three records.
TEST_F(HostSessionTest, TheLogCountsAProjectsItemsAndFoldersApart) {
  const fs::path samples = library_host::EnsureSampleMedia(appData.path() / "media");
  ASSERT_FALSE(samples.empty());
  MediaRoomItemList records;
  for (const char* photo : {"sunset.jpg", "skyline.png"}) {
    ASSERT_TRUE(fs::exists(samples / photo)) << photo;
    auto* record = new MEDIA_ROOM_ITEM();
    record->nKind = MEDIA_ROOM_ITEM::kPhoto;
    record->bImport = TRUE;
    WriteRecordText(record->szFile, CString(Utf8ToWide((samples / photo).string()).c_str()));
    WriteRecordText(record->szName, CString(Utf8ToWide(photo).c_str()));
    records.push_back(record);
  }
  auto* folder = new MEDIA_ROOM_ITEM();
  folder->nKind = MEDIA_ROOM_ITEM::kFolder;
  WriteRecordText(folder->szName, L"Holiday");
  records.push_back(folder);
  std::error_code error;
  ASSERT_TRUE(host_sdk::WriteFileAtomically(library_host::MediaProjectPath(DataDir()),
                                            library_host::EncodeMediaRecords(records), error));
  for (MEDIA_ROOM_ITEM* record : records) delete record;

  Start(1200, 760);
  ASSERT_TRUE(main->ProjectLoaded());
  EXPECT_EQ(Held().items, 2);
  bool counted = false;
  for (const CString& line : main->Log().Lines()) counted = counted || line == L"2 media items and 1 folder from the project";
  EXPECT_TRUE(counted) << "the log does not count the items and the folder apart";
}

// A top-level window of the display as the X server has it.
struct ShownWindow {
  std::string id;
  std::string name;
  QRect rect;
  bool viewable = false;
};

// The window's owner as the toolkit records it; 0 when it says none.
qint64 WindowProcess(const std::string& id) {
  QProcess property;
  property.start(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), QString::fromStdString(id), QStringLiteral("_NET_WM_PID")});
  if (!property.waitForFinished(10000)) return 0;
  // _NET_WM_PID(CARDINAL) = 12345
  return QString::fromLocal8Bit(property.readAllStandardOutput()).section('=', 1).trimmed().toLongLong();
}

// The top-level windows of one running program (by its class name and
// process: the display tests share one X server), with their map state;
// empty when the X tools cannot be run.
std::vector<ShownWindow> ProgramWindows(const char* className, qint64 pid) {
  QProcess tree;
  tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
  if (!tree.waitForFinished(10000)) return {};
  std::vector<ShownWindow> windows;
  for (const QString& line : QString::fromLocal8Bit(tree.readAllStandardOutput()).split('\n')) {
    // 0x1400007 "Library host": ("LibraryHost" "LibraryHost")  1000x640+0+0  +0+0
    const QString text = line.trimmed();
    if (!text.startsWith(QStringLiteral("0x")) || !text.contains(QString::fromUtf8(className))) continue;
    ShownWindow window;
    window.id = text.section(' ', 0, 0).toStdString();
    if (WindowProcess(window.id) != pid) continue;
    const int open = text.indexOf('"');
    const int close = text.indexOf(QStringLiteral("\":"), open + 1);
    if (open >= 0 && close > open) window.name = text.mid(open + 1, close - open - 1).toStdString();
    QProcess one;
    one.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromStdString(window.id)});
    if (!one.waitForFinished(10000)) continue;
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& detail : QString::fromLocal8Bit(one.readAllStandardOutput()).split('\n')) {
      const QString d = detail.trimmed();
      if (d.startsWith(QStringLiteral("Absolute upper-left X:"))) x = d.section(':', 1).trimmed().toInt();
      if (d.startsWith(QStringLiteral("Absolute upper-left Y:"))) y = d.section(':', 1).trimmed().toInt();
      if (d.startsWith(QStringLiteral("Width:"))) w = d.section(':', 1).trimmed().toInt();
      if (d.startsWith(QStringLiteral("Height:"))) h = d.section(':', 1).trimmed().toInt();
      if (d.startsWith(QStringLiteral("Map State:"))) window.viewable = d.contains(QStringLiteral("IsViewable"));
    }
    window.rect = QRect(x, y, w, h);
    windows.push_back(window);
  }
  return windows;
}

// --media with a damaged file: the import's message comes once the host's
// window is on the screen, and above it.
// Whether one of the host's menus shows: an untitled window (the program's
// name) whose top lies below `below`. Notes the main window's id on the way.
bool HostMenuShown(const QProcess& host, int below, std::string& mainWindow) {
  bool menu = false;
  for (const ShownWindow& window : ProgramWindows("LibraryHost", host.processId())) {
    if (!window.viewable) continue;
    if (window.name == "Library host") mainWindow = window.id;
    if (window.name == "LibraryHost" && window.rect.top() > below) menu = true;
  }
  return menu;
}

// Asks for a menu with `ask` (clicks on the raised main window) until one
// shows: the host takes no clicks while it reads its music catalogue at the
// start.
bool OpenHostMenu(const QProcess& host, test_display::XInput& input, int below, const std::function<void()>& ask) {
  std::string mainWindow;
  const auto shown = [&] { return HostMenuShown(host, below, mainWindow); };
  QElapsedTimer started;
  started.start();
  while (started.elapsed() < 60000) {
    shown();
    if (!mainWindow.empty()) {
      input.Raise(std::stoul(mainWindow, nullptr, 16));
      ask();
    }
    if (test_display::WaitFor(shown, 2000)) return true;
  }
  return false;
}

TEST(HostStartTest, ADamagedStartFileIsToldAboveTheHostsWindow) {
  qv::test::TempFolder home;
  qv::test::TempFolder media;
  std::ofstream(media.path() / "broken.mp4") << "not a video at all";
  QProcess host;
  StartHostProgram(host, home.path(), {QStringLiteral("--size"), QStringLiteral("1000x640"), QStringLiteral("--media"),
              QString::fromStdString(media.path().string())});
  ASSERT_TRUE(host.waitForStarted(-1));
  std::vector<ShownWindow> windows;
  const auto boxShown = [&] {
    windows = ProgramWindows("LibraryHost", host.processId());
    for (const ShownWindow& window : windows)
      if (window.viewable && window.name != "Library host") return true;
    return false;
  };
  const bool told = test_display::WaitFor(boxShown, 60000);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                               QStringLiteral("library_host_damaged_start.png")});
  host.kill();
  host.waitForFinished(-1);
  ASSERT_TRUE(told) << "no message about the damaged file";
  const ShownWindow* main = nullptr;
  const ShownWindow* box = nullptr;
  for (const ShownWindow& window : windows) {
    if (window.name == "Library host") main = &window;
    else if (window.viewable) box = &window;
  }
  ASSERT_NE(box, nullptr);
  ASSERT_NE(main, nullptr) << "the message shows before the host's window exists";
  EXPECT_TRUE(main->viewable) << "the message shows on an empty screen";
  EXPECT_TRUE(main->rect.contains(box->rect.center())) << "the message is not over the host's window";
}

// A start folder's raw picture is asked about in a question in front of the
// import's progress; SIGTERM while it is open ends the program as closing its
// window does: the question goes, the panel is released, the project saved,
// the exit clean; no SIGKILL needed.
TEST(HostStartTest, TheRawQuestionOfAStartFolderShowsInFrontAndSigtermEndsTheHost) {
  qv::test::TempFolder home;
  qv::test::TempFolder card;
  host_sdk_media_test::WriteDng(card.path() / "IMG_0001.NEF");
  {
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(QString::fromStdString((card.path() / "tower.png").string())));
  }
  const fs::path dataDir = home.path() / "LibraryHost";
  QProcess host;
  StartHostProgram(host, home.path(), {QStringLiteral("--size"), QStringLiteral("1000x640"), QStringLiteral("--media"),
              QString::fromStdString(card.path().string())});
  ASSERT_TRUE(host.waitForStarted(-1));
  const std::string question = WideToUtf8(LoadResString(IDS_RAW_CONVERT_TITLE).GetString());
  ASSERT_FALSE(question.empty());
  const auto dialogShown = [&] {
    for (const ShownWindow& window : ProgramWindows("LibraryHost", host.processId()))
      if (window.viewable && window.name == question) return true;
    return false;
  };
  const bool asked = test_display::WaitFor(dialogShown, 60000);
  // The import's progress shows while the question waits; the question
  // stays in front of it (the windows come top first).
  const std::string progress = WideToUtf8(LoadResString(IDS_IMPORT_MEDIA_TITLE).GetString());
  std::vector<std::string> stacked;
  const auto bothShown = [&] {
    stacked.clear();
    for (const ShownWindow& window : ProgramWindows("LibraryHost", host.processId()))
      if (window.viewable) stacked.push_back(window.name);
    return std::count(stacked.begin(), stacked.end(), progress) == 1 &&
           std::count(stacked.begin(), stacked.end(), question) == 1;
  };
  const bool both = asked && test_display::WaitFor(bothShown, 10000);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                               QStringLiteral("library_host_sigterm_dialog.png")});
  const bool ended = TerminateHost(host);
  ASSERT_TRUE(asked) << "no dialog about the raw picture";
  EXPECT_TRUE(both) << "the import's progress did not show beside the question";
  if (both) {
    EXPECT_LT(std::find(stacked.begin(), stacked.end(), question),
              std::find(stacked.begin(), stacked.end(), progress))
        << "the import's progress covers the question";
  }
  ASSERT_TRUE(ended) << "SIGTERM with a dialog open left the host running";
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0);
  const std::optional<OnDisk> saved = ProjectOnDisk(dataDir);
  ASSERT_TRUE(saved.has_value()) << "no project saved at the close";
  EXPECT_EQ(saved->items, 1) << "the photo handed at the start";
}

// A screenshot of a start folder with a raw picture: the program saves its
// first frame and ends; the question about the raw picture that the start's
// import asks meanwhile is not waited for, and nothing is converted.
TEST(HostStartTest, AScreenshotWithARawPictureInTheStartFolderEndsWithoutWaitingForAnAnswer) {
  qv::test::TempFolder home;
  qv::test::TempFolder card;
  host_sdk_media_test::WriteDng(card.path() / "IMG_0001.DNG");
  const fs::path shot = home.path() / "shot.png";
  QProcess host;
  StartHostProgram(host, home.path(), {QStringLiteral("--size"), QStringLiteral("1000x640"), QStringLiteral("--media"),
              QString::fromStdString(card.path().string()), QStringLiteral("--screenshot"),
              QString::fromStdString(shot.string())});
  ASSERT_TRUE(host.waitForStarted(-1));
  const bool ended = host.waitForFinished(60000);
  if (!ended) {
    host.kill();
    host.waitForFinished(-1);
  }
  ASSERT_TRUE(ended) << "the screenshot run waits for an answer";
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0);
  EXPECT_FALSE(QImage(QString::fromStdString(shot.string())).isNull());
  EXPECT_FALSE(fs::exists(home.path() / "LibraryHost" / "media" / "IMG_0001.jpg"));
}

// Two camera cards with an IMG_0001.NEF each, named at two starts of the
// program (--media card1, then --media card2), the question answered Yes
// with the keyboard each time: the second card's picture is asked about too
// and converted beside the first one's under a name of its own. It presses
// the display's keys, so ctest runs it alone.
TEST(HostRawCardsTest, TheSecondCardsPictureOfTheSameNameIsAskedAboutAndConverted) {
  test_display::XInput input;
  ASSERT_TRUE(input.Ready()) << "no XTEST on this display";
  qv::test::TempFolder home;
  qv::test::TempFolder cards;
  fs::create_directories(cards.path() / "card1");
  fs::create_directories(cards.path() / "card2");
  host_sdk_media_test::WriteDng(cards.path() / "card1" / "IMG_0001.NEF", 64, 48);
  host_sdk_media_test::WriteDng(cards.path() / "card2" / "IMG_0001.NEF", 96, 64);
  const fs::path media = home.path() / "LibraryHost" / "media";
  const std::string question = WideToUtf8(LoadResString(IDS_RAW_CONVERT_TITLE).GetString());
  // Each start ends once the copy is in the media room and the project on the disk.
  const auto startAndAnswerYes = [&](const char* card, const fs::path& copy, QSize size, int items) {
    SCOPED_TRACE(card);
    QProcess host;
    StartHostProgram(host, home.path(), {QStringLiteral("--size"), QStringLiteral("1000x640"),
                                         QStringLiteral("--media"),
                                         QString::fromStdString((cards.path() / card).string())});
    ASSERT_TRUE(host.waitForStarted(-1));
    const bool asked = test_display::WaitFor(
        [&] {
          for (const ShownWindow& window : ProgramWindows("LibraryHost", host.processId()))
            if (window.viewable && window.name == question) return true;
          return false;
        },
        60000);
    if (asked) input.Key("y");  // the question's Yes
    const bool converted = asked && test_display::WaitFor(
                                        [&] {
                                          const std::optional<OnDisk> saved = ProjectOnDisk(home.path() / "LibraryHost");
                                          return saved && saved->items == items &&
                                                 QImage(QString::fromStdString(copy.string())).size() == size;
                                        },
                                        60000);
    TerminateHost(host);
    EXPECT_TRUE(asked) << "the card's picture was not asked about";
    EXPECT_TRUE(converted) << "no copy " << copy.filename().string() << " of the card's picture in the room";
  };
  startAndAnswerYes("card1", media / "IMG_0001.jpg", QSize(64, 48), 1);
  startAndAnswerYes("card2", media / "IMG_0001 (2).jpg", QSize(96, 64), 2);
  EXPECT_EQ(QImage(QString::fromStdString((media / "IMG_0001.jpg").string())).size(), QSize(64, 48))
      << "card 1's copy was overwritten";
}

// SIGTERM while one of the plug-in's own dialogs is open (the photo
// service's, opened from the online menu with the pointer and the keys, as
// a user does) ends the program as closing its window does: the dialog
// goes, the exit is clean. It drives the display's real pointer, so ctest
// runs it alone.
class HostCloseTest : public test_display::DemoHostFixture {};

TEST_F(HostCloseTest, SigtermWithThePluginsDialogOpenEndsTheHostAsAClose) {
  // The program lays its window out as this host does at the same size.
  Start(1000, 640);
  const QPointF button = CentreOf(panel_cmd::kOnlineMenu);
  Stop();
  test_display::XInput input;
  ASSERT_TRUE(input.Ready()) << "no XTEST on this display";

  qv::test::TempFolder home;
  qv::test::TempFolder media;  // empty: no samples to make
  QProcess host;
  StartHostProgram(host, home.path(), {QStringLiteral("--size"), QStringLiteral("1000x640"), QStringLiteral("--media"),
              QString::fromStdString(media.path().string())});
  ASSERT_TRUE(host.waitForStarted(-1));
  std::string mainWindow;
  const auto menuShown = [&] { return HostMenuShown(host, static_cast<int>(button.y()), mainWindow); };
  const bool opened = OpenHostMenu(host, input, static_cast<int>(button.y()), [&] {
    input.Click(static_cast<int>(button.x()), static_cast<int>(button.y()));
  });
  ASSERT_TRUE(opened) << "the online menu never showed";
  // The dialog is drawn inside the program's window, not as a window of its
  // own: it shows as a quarter of the window and more changing from what it
  // was under the menu, with its text in many shades (the window blank for a
  // moment while the dialog is made changes as much in a shade or two).
  const auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 640).toImage(); };
  const QImage underMenu = screen();
  const auto dialogShown = [&] {
    const QImage now = screen();
    qint64 changed = 0;
    std::set<QRgb> shades;
    for (int y = 0; y < now.height(); ++y)
      for (int x = 0; x < now.width(); ++x)
        if (now.pixel(x, y) != underMenu.pixel(x, y)) {
          ++changed;
          shades.insert(now.pixel(x, y));
        }
    return changed * 4 > qint64(now.width()) * now.height() && shades.size() > 16;
  };
  input.Key("Down");
  input.Key("Return");  // its first entry: the photo service's dialog
  ASSERT_TRUE(test_display::WaitFor([&] { return !menuShown(); }, 10000)) << "the menu stayed";
  const bool dialogOpen = test_display::WaitFor(dialogShown, 20000);
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                               QStringLiteral("library_host_sigterm_plugin_dialog.png")});
  if (!dialogOpen) {
    host.kill();
    host.waitForFinished(-1);
  }
  ASSERT_TRUE(dialogOpen) << "the photo service's dialog did not show (library_host_sigterm_plugin_dialog.png)";

  const bool ended = TerminateHost(host);
  ASSERT_TRUE(ended) << "SIGTERM with the plug-in's dialog open left the host running";
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0);
}

// SIGTERM while a photo of a camera's size is turned (Rotate Right from the
// photo's menu, with the pointer and the keys): the turn runs the plug-in's
// code, so the close stops it and waits for it before the plug-in goes; the
// exit is clean and no copy, whole or cut off, is left in the host's media
// folder. It drives the display's real pointer, so ctest runs it alone.
TEST_F(HostCloseTest, SigtermDuringATurnEndsTheHostCleanlyAndLeavesNoCopy) {
  // The program lays its window out as this host does at the same size: the
  // photo is the media room's first cell.
  qv::test::TempFolder small;
  host_sdk_media_test::WriteLargeJpeg(small.path() / "photo.jpg", 64, 48, 0x1E3CC8);
  Start(1000, 640);
  ASSERT_EQ(library_host::HandMediaToPanel(Panel(), small.path()).imported, 1);
  driver.Pump();
  CWnd* room = Panel()->GetDlgItem(CMediaRoom::kRoomId);
  ASSERT_NE(room, nullptr);
  CListCtrl* list = nullptr;
  for (CWnd* child = room->GetWindow(GW_CHILD); child && !list; child = child->GetWindow(GW_HWNDNEXT))
    list = dynamic_cast<CListCtrl*>(child);
  ASSERT_NE(list, nullptr);
  CRect first;
  ASSERT_TRUE(list->GetItemRect(0, &first, LVIR_BOUNDS));
  list->ClientToScreen(&first);
  const CPoint cell = first.CenterPoint();
  Stop();
  test_display::XInput input;
  ASSERT_TRUE(input.Ready()) << "no XTEST on this display";

  qv::test::TempFolder home;
  qv::test::TempFolder media;
  host_sdk_media_test::WriteLargeJpeg(media.path() / "camera_108mp.jpg", 12000, 9000, 0x1E3CC8);
  const fs::path dataDir = home.path() / "LibraryHost";
  QProcess host;
  StartHostProgram(host, home.path(), {QStringLiteral("--size"), QStringLiteral("1000x640"), QStringLiteral("--media"),
                                       QString::fromStdString(media.path().string())});
  ASSERT_TRUE(host.waitForStarted(-1));
  const bool imported = test_display::WaitFor(
      [&] {
        const std::optional<OnDisk> disk = ProjectOnDisk(dataDir);
        return disk && disk->items == 1;
      },
      60000);
  std::string mainWindow;
  const auto menuShown = [&] { return HostMenuShown(host, -1, mainWindow); };
  // The photo is chosen and its menu asked for.
  bool opened = imported && OpenHostMenu(host, input, -1, [&] {
    input.Click(cell.x, cell.y);
    input.RightClick(cell.x, cell.y);
  });
  if (opened) {
    // Rotate Right: the entries a photo may use start with Insert into
    // Timeline; the grey ones between are passed over.
    input.Key("Down");
    input.Key("Down");
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 QStringLiteral("library_host_sigterm_turn_menu.png")});
    input.Key("Return");
    opened = test_display::WaitFor([&] { return !menuShown(); }, 10000);
  }
  const bool ended = TerminateHost(host);
  ASSERT_TRUE(imported) << "the host never imported the photo";
  ASSERT_TRUE(opened) << "the photo's menu never showed, or stayed";
  ASSERT_TRUE(ended) << "SIGTERM during a turn left the host running";
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0);
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dataDir / "media"))
    left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front() << " left in the media folder";
}

}  // namespace

/*
 * Tests the host's file helpers on a real file system inside temporary folders: recursive folder
 * deletion and the folders it refuses, and shortcut and link resolution. Free space,
 * reference-counted file locks, permission checks, library loading and the drag-and-drop window
 * style are tested too. Paths go over as wide strings through W, and are often respelt with
 * backslashes to check that the host's own path form is accepted. Tests that change process state,
 * HOME or a folder's permissions, put it back before the temporary folder is removed.
 */
#include "host_sdk/core/file_ops.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/core/window.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

// Converts a filesystem path to the host's wide string form.
CString W(const fs::path& p) { return FromPath(p); }

// Points HOME at a folder of the test for its lifetime, so that refusing the
// home folder is tried on a folder the test owns.
class ScopedHome {
 public:
  explicit ScopedHome(const fs::path& home) {
    // The previous HOME is kept only if one was set, so the destructor can tell restoring it from
    // unsetting it.
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() {
    if (old_)
      ::setenv("HOME", old_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }

 private:
  std::optional<std::string> old_;
};

class DeleteDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home_);
    // notes.txt is the canary; refusal tests read it back to prove the home folder survived.
    TempFolder::Write(home_ / "notes.txt", "mine");
  }
  TempFolder tree_;
  fs::path home_ = tree_ / "users" / "me";
  // Members initialise in declaration order: tree_ must exist before home_ is built from it, and
  // home_ before HOME points at it. In reverse, HOME is restored before the tree is deleted.
  ScopedHome scopedHome_{home_};
};

TEST_F(DeleteDirectoryTest, DeletesAFolderWithItsContent) {
  for (const char* f : {"t/a.xml", "t/sub/b.png", "t/sub/deeper/c.txt", "t/.hidden"})
    TempFolder::Write(tree_ / f, "x");
  fs::create_directories(tree_ / "t" / "empty");
  // The host's own spelling: backslashes and a closing separator.
  CString path = W(tree_ / "t") + L"\\";
  // Every slash of the built path becomes a backslash, so no native separator is left.
  path.Replace(L'/', L'\\');
  EXPECT_TRUE(WADeleteDirectory(path));
  EXPECT_FALSE(fs::exists(tree_ / "t"));
  EXPECT_FALSE(WADeleteDirectory(W(tree_ / "t")));  // already gone
}

TEST_F(DeleteDirectoryTest, RefusesTheHomeFolderAndWhatHoldsIt) {
  fs::create_directories(tree_ / "other" / "me");
  // users-link reaches the home folder's parent under another name, for the linked-parent case.
  fs::create_directory_symlink(tree_ / "users", tree_ / "users-link");
  struct Case {
    const char* name;
    CString folder;
  } cases[] = {
      {"home", W(home_)},
      {"home with separator", W(home_) + L"/"},
      {"home through ..", W(home_ / ".." / "me")},
      {"parent of home", W(tree_ / "users")},
      {"grandparent of home", W(tree_.path())},
      {"home through a linked parent", W(tree_ / "users-link" / "me")},
      {"relative", L"users/me"},
      {"empty", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each spelling must be recognised, the deletion must refuse it, and notes.txt must still hold
    // its content.
    EXPECT_TRUE(host_sdk::IsProtectedFolder(c.folder));
    EXPECT_FALSE(WADeleteDirectory(c.folder));
    EXPECT_EQ(TempFolder::Read(home_ / "notes.txt"), "mine");
  }
  // A sibling of the same name elsewhere is an ordinary folder.
  EXPECT_FALSE(host_sdk::IsProtectedFolder(W(tree_ / "other" / "me")));
  // Deleting the parent of other/me succeeds, so refusal follows the resolved folder, not a
  // matching last name.
  EXPECT_TRUE(WADeleteDirectory(W(tree_ / "other")));
}

TEST_F(DeleteDirectoryTest, RefusesRootsAndMountPoints) {
  // Decided only: these are never handed to the deletion itself.
  for (const wchar_t* root : {L"/", L"//", L"/.", L"/..", L"\\", L"/tmp/..", L"/proc", L"/dev"}) {
    // Spellings such as // or /tmp/.. must be reduced to the root before the check.
    SCOPED_TRACE(WideToUtf8(root));
    EXPECT_TRUE(host_sdk::IsProtectedFolder(root));
  }
}

TEST_F(DeleteDirectoryTest, LinksAreRemovedNotFollowed) {
  TempFolder::Write(tree_ / "victim" / "keep.txt", "keep");
  TempFolder::Write(tree_ / "doomed" / "own.txt", "x");
  fs::create_directories(tree_ / "doomed" / "sub");
  fs::create_directory_symlink(tree_ / "victim", tree_ / "doomed" / "dir-link");
  // Relative to doomed/sub, ../../victim resolves to tree_/victim.
  fs::create_directory_symlink("../../victim", tree_ / "doomed" / "sub" / "relative-link");
  fs::create_symlink(tree_ / "victim" / "keep.txt", tree_ / "doomed" / "file-link");
  fs::create_directory_symlink(home_, tree_ / "doomed" / "home-link");

  EXPECT_TRUE(WADeleteDirectory(W(tree_ / "doomed")));
  // symlink_status inspects the entry itself, so even a link whose target were gone would still
  // count as present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree_ / "doomed")));
  // The victim folder and the home folder, both reachable through links inside doomed, keep their
  // files.
  EXPECT_EQ(TempFolder::Read(tree_ / "victim" / "keep.txt"), "keep");
  EXPECT_EQ(TempFolder::Read(home_ / "notes.txt"), "mine");

  // A folder that is itself a link: only the link goes.
  fs::create_directory_symlink(tree_ / "victim", tree_ / "alias");
  EXPECT_TRUE(WADeleteDirectory(W(tree_ / "alias")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree_ / "alias")));
  EXPECT_EQ(TempFolder::Read(tree_ / "victim" / "keep.txt"), "keep");
}

TEST_F(DeleteDirectoryTest, AFileIsNotAFolder) {
  TempFolder::Write(tree_ / "plain.txt", "x");
  // A plain file is refused and left in place.
  EXPECT_FALSE(WADeleteDirectory(W(tree_ / "plain.txt")));
  EXPECT_TRUE(fs::exists(tree_ / "plain.txt"));
}

// ---------------------------------------------------------------------------

TEST(ExpandShortcutTest, FollowsLinksAndDesktopEntries) {
  TempFolder tree;
  const fs::path target = tree / "clips" / "a b é.mp4";
  TempFolder::Write(target, "video");
  fs::create_symlink(target, tree / "direct.mp4");
  fs::create_symlink("clips/a b é.mp4", tree / "relative.mp4");
  fs::create_symlink(tree / "direct.mp4", tree / "chain.mp4");
  // The URL is percent-encoded, and the expected result is the decoded path, accented name
  // included.
  TempFolder::Write(tree / "entry.desktop", "# shortcut\n[Desktop Entry]\nName=Clip\nType=Link\nURL=file://" +
                                                (tree / "clips").string() + "/a%20b%20%C3%A9.mp4\n");
  // Spaces around = are accepted, and so is a bare path in place of a URL.
  TempFolder::Write(tree / "plain-path.desktop",
                    "[Desktop Entry]\nType = Link\nURL = " + target.string() + "\n");
  TempFolder::Write(tree / "to-link.desktop", "[Desktop Entry]\nType=Link\nURL=file://localhost" +
                                                  (tree / "chain.mp4").string() + "\n");
  TempFolder::Write(tree / "web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/a.mp4\n");
  TempFolder::Write(tree / "program.desktop",
                    "[Desktop Entry]\nType=Application\nExec=/bin/true\nURL=/etc\n");
  TempFolder::Write(tree / "other-group.desktop", "[Other]\nType=Link\nURL=/etc\n");
  TempFolder::Write(tree / "bad-escape.desktop", "[Desktop Entry]\nType=Link\nURL=file:///a%2\n");
  fs::create_symlink(tree / "loop-b", tree / "loop-a");
  fs::create_symlink(tree / "loop-a", tree / "loop-b");
  fs::create_symlink(tree / "missing.mp4", tree / "dangling.mp4");

  // Cases that cannot resolve expect the input back unchanged: a non-file URL, a non-Link entry, a
  // URL outside the [Desktop Entry] group, a broken escape, an ordinary file and a link loop. A
  // dangling link gives its target even though that target is missing.
  struct Case {
    const char* name;
    fs::path in;
    fs::path out;
  } cases[] = {
      {"absolute link", tree / "direct.mp4", target},
      {"relative link", tree / "relative.mp4", target},
      {"chain of links", tree / "chain.mp4", target},
      {"desktop entry with file URL", tree / "entry.desktop", target},
      {"desktop entry with a path", tree / "plain-path.desktop", target},
      {"desktop entry to a link", tree / "to-link.desktop", target},
      {"web address", tree / "web.desktop", tree / "web.desktop"},
      {"application entry", tree / "program.desktop", tree / "program.desktop"},
      {"link outside the entry group", tree / "other-group.desktop", tree / "other-group.desktop"},
      {"broken escape", tree / "bad-escape.desktop", tree / "bad-escape.desktop"},
      {"ordinary file", target, target},
      {"loop", tree / "loop-a", tree / "loop-a"},
      {"dangling link", tree / "dangling.mp4", tree / "missing.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandShortcut(W(c.in)), W(c.out));
  }
  CString backslashed = W(tree / "direct.mp4");
  backslashed.Replace(L'/', L'\\');
  // A backslashed path to a link is read as the same path and still resolved.
  EXPECT_EQ(ExpandShortcut(backslashed), W(target));
  EXPECT_EQ(ExpandShortcut(L""), L"");
}

// ---------------------------------------------------------------------------

TEST(FileOpsTest, FreeSpaceOfAnExistingPath) {
  TempFolder tree;
  TempFolder::Write(tree / "file.bin", "x");
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(W(tree / "file.bin").GetString(), &free, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(free.QuadPart, totalFree.QuadPart);
  EXPECT_LE(totalFree.QuadPart, total.QuadPart);
  const fs::space_info space = fs::space(tree.path());
  // The total must equal the capacity std::filesystem reports for the same file system.
  EXPECT_EQ(total.QuadPart, space.capacity);
  // Both total outputs may be null, while a missing path or a null path makes the call fail.
  EXPECT_TRUE(GetDiskFreeSpaceExW(W(tree.path()).GetString(), &free, nullptr, nullptr));
  EXPECT_FALSE(GetDiskFreeSpaceExW(W(tree / "missing").GetString(), &free, nullptr, nullptr));
  EXPECT_FALSE(GetDiskFreeSpaceExW(nullptr, &free, nullptr, nullptr));
}

TEST(FileOpsTest, ReferencesCountAndLockTheFile) {
  TempFolder tree;
  const fs::path file = tree / "clips" / "a.mp4";
  TempFolder::Write(file, "video");
  const CString path = W(file);
  CString other = W(tree / "clips" / ".." / "clips" / "a.mp4");
  other.Replace(L'/', L'\\');

  EXPECT_FALSE(IsFileLocked(path));
  FileLocker_AddRef(path);
  // Both spellings lead to one file, so they share one reference count, now 2.
  FileLocker_AddRef(other);  // the same file, spelt differently
  EXPECT_TRUE(IsFileLocked(path));
  EXPECT_EQ(FileLocker_GetRefCount(other), 2);
  // Seen from an open file of its own, as another program would.
  const int fd = ::open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // F_OFD_GETLK reports the first lock that would conflict with the probe. Getting F_RDLCK back
  // shows the locker holds a read lock that an independent open file description can see.
  struct flock probe {};
  probe.l_type = F_WRLCK;
  ASSERT_EQ(::fcntl(fd, F_OFD_GETLK, &probe), 0);
  EXPECT_EQ(probe.l_type, F_RDLCK);

  EXPECT_TRUE(FileLocker_Release(path));
  EXPECT_TRUE(IsFileLocked(other));
  EXPECT_EQ(FileLocker_GetRefCount(path), 1);
  EXPECT_TRUE(FileLocker_Release(other));
  EXPECT_FALSE(IsFileLocked(path));
  EXPECT_FALSE(FileLocker_Release(path));
  EXPECT_EQ(FileLocker_GetRefCount(path), 0) << "a release without a reference takes nothing away";

  // Another holder's write lock counts too, and ends with it.
  struct flock mine {};
  mine.l_type = F_WRLCK;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &mine), 0);
  EXPECT_TRUE(IsFileLocked(path));
  ::close(fd);
  EXPECT_FALSE(IsFileLocked(path));
  EXPECT_FALSE(IsFileLocked(W(tree / "missing.mp4")));
}

// Runs the check as an unprivileged user when the test runs as root (root may
// delete anything on a writable file system).
bool PermissionDeniedForOrdinaryUser(const CString& path) {
  if (::geteuid() != 0) return IsPermissionDenied(path) != FALSE;
  // As root, the check runs in a forked child that first drops to an ordinary user. Exit code 1
  // means denied, 0 means allowed, and 2 means the switch failed.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, because once setuid drops root the process may no longer change
    // it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(IsPermissionDenied(path) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Fails the test if the child crashed or could not switch user, rather than reading that as
  // allowed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(FileOpsTest, PermissionDeniedWhenTheFolderIsNotOurs) {
  TempFolder tree;
  // The temporary root is opened to everyone so the unprivileged child can reach the folders
  // inside it.
  fs::permissions(tree.path(), fs::perms::all);
  TempFolder::Write(tree / "shut" / "a.jpg", "x");
  TempFolder::Write(tree / "open" / "b.jpg", "x");
  TempFolder::Write(tree / "sticky" / "c.jpg", "x");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // shut keeps read and search but not write, so an ordinary user cannot remove entries from it.
  fs::permissions(tree / "shut", readOnly);
  fs::permissions(tree / "open", fs::perms::all);
  // In a sticky folder only the file's owner, the folder's owner or root may remove an entry, so
  // the ordinary child is refused when both belong to root.
  fs::permissions(tree / "sticky", fs::perms::all | fs::perms::sticky_bit);
  // The sticky folder's file belongs to root (or to the test's user when it is not root).
  const bool root = ::geteuid() == 0;
  EXPECT_TRUE(PermissionDeniedForOrdinaryUser(W(tree / "shut" / "a.jpg")));
  EXPECT_FALSE(PermissionDeniedForOrdinaryUser(W(tree / "open" / "b.jpg")));
  if (root) {
    EXPECT_TRUE(PermissionDeniedForOrdinaryUser(W(tree / "sticky" / "c.jpg")));
  }
  // A missing file in a writable folder is not reported as denied.
  EXPECT_FALSE(IsPermissionDenied(W(tree / "open" / "missing.jpg")));
  EXPECT_FALSE(IsPermissionDenied(W(tree / "open" / "b.jpg")));
  // Write permission on shut is given back so the temporary folder can delete its content.
  fs::permissions(tree / "shut", fs::perms::owner_all);
}

TEST(FileOpsTest, LibrariesLoadByAbsolutePathOnly) {
  // The C maths library, found through a function it holds.
  Dl_info info{};
  // The static_cast picks the double overload of cos; dladdr then names the shared object holding
  // it, which gives an absolute path to load.
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::cos)), &info), 0);
  const CString absolute = W(fs::path(info.dli_fname));
  ASSERT_TRUE(fs::path(info.dli_fname).is_absolute());

  HMODULE module = LoadLibraryW(absolute.GetString());
  ASSERT_NE(module, nullptr);
  auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(module, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(module, "no_such_symbol_here"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // A second free of the same handle fails, and lookups through a freed handle return null.
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetProcAddress(module, "cos"), nullptr);

  // Names the loader would look up on its own are refused.
  const CString name = W(fs::path(info.dli_fname).filename());
  // A bare name, names relative to the current folder and an empty name are all refused, although
  // the library exists.
  for (const CString& refused : {name, L"./" + name, CString(L"lib/") + name, CString()}) {
    SCOPED_TRACE(WideToUtf8(refused.View()));
    EXPECT_EQ(LoadLibraryW(refused.GetString()), nullptr);
  }
  // An absolute path to no file fails too.
  EXPECT_EQ(LoadLibraryW(W(fs::path("/no/such/library.so")).GetString()), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(FileOpsTest, DragAcceptFilesSwitchesTheStyle) {
  host_sdk::VirtualClock clock;
  host_sdk::MessageLoop loop{clock};
  CWnd wnd;
  // Creating a window needs a message loop on this thread, hence the loop above.
  ASSERT_TRUE(wnd.CreateEx(WS_EX_ACCEPTFILES | WS_EX_TOPMOST, nullptr, L"room", WS_VISIBLE,
                           CRect(0, 0, 10, 10), nullptr, 0));
  DragAcceptFiles(wnd.GetSafeHwnd(), FALSE);
  // Turning drops off removes only WS_EX_ACCEPTFILES and leaves WS_EX_TOPMOST.
  EXPECT_EQ(wnd.GetExStyle(), WS_EX_TOPMOST);
  DragAcceptFiles(wnd.GetSafeHwnd(), TRUE);
  EXPECT_EQ(wnd.GetExStyle(), WS_EX_TOPMOST | WS_EX_ACCEPTFILES);
  wnd.DestroyWindow();
  DragAcceptFiles(wnd.GetSafeHwnd(), TRUE);  // no window: nothing happens
}

}  // namespace

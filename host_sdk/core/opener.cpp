/*
 * Starts programs and opens web addresses or folders through a replaceable launcher, passing an
 * argument vector with no shell. The real launcher spawns with posix_spawnp, stdin from /dev/null,
 * and reaps each child on a detached thread. CheckedWebAddress filters characters, parses strictly
 * with QUrl and keeps only absolute http or https addresses with a host. StartProgram and
 * ShowInFileBrowser require an existing path and pass it made absolute.
 */
#include "host_sdk/core/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"

// posix_spawnp takes the environment explicitly; passing environ gives the child this process's
// environment.
extern char** environ;

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

bool InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all(path);
  std::size_t start = 0;
  // The loop runs while start <= size so the segment after the last colon is checked: "/usr/bin:"
  // yields "/usr/bin", then an empty segment that is skipped, then start becomes 10 and the loop
  // ends.
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::string dir = all.substr(start, end - start);
    if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

class RealLauncher final : public ILauncher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    // posix_spawnp takes non-const char pointers; argv's strings stay alive until the call
    // returns.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads stdin from /dev/null instead of sharing this process's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp reports failure in its return value, not in errno.
    if (rc != 0) {
      ddumpf(L"opener: cannot start %S (%d)", argv[0], rc);
      return false;
    }
    // Reap it whenever it ends so that no zombie stays behind.
    std::thread([pid] {
      int status = 0;
      // Retries only on EINTR; any other waitpid error ends the thread.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  }

  bool HasDesktopOpener() override { return InPath(kDesktopOpener); }
};

RealLauncher g_realLauncher;
std::atomic<ILauncher*> g_launcher{nullptr};

}  // namespace

void SetLauncher(ILauncher* launcher) { g_launcher.store(launcher); }

ILauncher& GetLauncher() {
  ILauncher* l = g_launcher.load();
  return l ? *l : g_realLauncher;
}

CString CheckedWebAddress(const CString& address) {
  for (int i = 0; i < address.GetLength(); ++i) {
    const wchar_t c = address[i];
    if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return CString();
  }
  const QUrl url(QString::fromStdU32String(std::u32string(address.View().begin(), address.View().end())),
                 QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return CString();
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return CString();
  // toEncoded percent-encodes, and this form, not the input, is what is returned.
  const QByteArray encoded = url.toEncoded();
  return CString(Utf8ToWide(std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size()))));
}

BOOL OpenAddress(const CString& address) {
  const CString checked = CheckedWebAddress(address);
  if (checked.IsEmpty()) {
    ddumpf(L"opener: refused address %s", address);
    return FALSE;
  }
  // The checked address begins with its scheme, so the opener cannot read it as an option.
  return GetLauncher().Launch({kDesktopOpener, WideToUtf8(checked.View())}) ? TRUE : FALSE;
}

// The BOOL argument is ignored.
BOOL IsDefaultBrowserExists(BOOL) { return GetLauncher().HasDesktopOpener() ? TRUE : FALSE; }

BOOL StartProgram(const CString& program, const std::vector<CString>& arguments) {
  std::error_code ec;
  const std::filesystem::path exe = ToPath(program);
  if (program.IsEmpty() || !std::filesystem::is_regular_file(exe, ec)) return FALSE;
  // An absolute path, so a relative name can never be looked up in PATH.
  std::vector<std::string> argv{std::filesystem::absolute(exe, ec).string()};
  for (const auto& a : arguments) argv.push_back(WideToUtf8(a.View()));
  return GetLauncher().Launch(argv) ? TRUE : FALSE;
}

BOOL ShowInFileBrowser(const CString& path) {
  std::error_code ec;
  const std::filesystem::path p = ToPath(path);
  if (path.IsEmpty() || !std::filesystem::exists(p, ec)) return FALSE;
  const std::filesystem::path folder = std::filesystem::is_directory(p, ec) ? p : p.parent_path();
  // "--" is not understood by every opener; an absolute path cannot look like an option.
  return GetLauncher().Launch({kDesktopOpener, std::filesystem::absolute(folder, ec).string()}) ? TRUE : FALSE;
}

// Preloaded into the test programs of the plain run (scripts/test), this
// notes every test whose process starts a thread: the first thread a process
// starts appends "<program> <test>" to the file named by QV_THREAD_CENSUS.
// CTest runs each test in a process of its own with --gtest_filter=<test>, so
// the note names the test. The ThreadSanitizer stage runs exactly those tests
// (cmake/test_labels.cmake), whatever they are called.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> g_noted{false};

// The program and the test it runs, from the process's own command line;
// empty for a listing or a run that names no single test.
std::string TestOfThisProcess() {
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string args;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) args.append(buffer, static_cast<size_t>(n));
  close(fd);
  std::string program, filter;
  for (size_t at = 0; at < args.size();) {
    const std::string arg = args.c_str() + at;
    at += arg.size() + 1;
    if (program.empty()) {
      program = arg;
    } else if (arg.rfind("--gtest_filter=", 0) == 0) {
      filter = arg.substr(std::strlen("--gtest_filter="));
    } else if (arg == "--gtest_list_tests") {
      return {};
    }
  }
  if (filter.empty() || filter.find_first_of(":*?-") != std::string::npos) return {};
  const size_t slash = program.rfind('/');
  return program.substr(slash == std::string::npos ? 0 : slash + 1) + ' ' + filter + '\n';
}

void NoteThisTest() {
  const char* census = std::getenv("QV_THREAD_CENSUS");
  if (census == nullptr || *census == '\0') return;
  const std::string line = TestOfThisProcess();
  if (line.empty()) return;
  // One short append per process: O_APPEND keeps parallel tests' lines whole.
  const int fd = open(census, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
  close(fd);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (!g_noted.exchange(true)) NoteThisTest();
  return next(thread, attributes, start, argument);
}

/*
 * Runs the repository's scripts/run in a temporary tree and checks which build targets it asks for
 * and which program it starts. That tree's PATH puts logging cmake and ninja scripts first, and
 * the programs in the tree's build folder log their own start. RunScript builds the tree in its
 * constructor, Run executes the script and returns the log, and the destructor removes the tree.
 * The ninja script lists LibraryHost only when asked, and the cases expect the build targets to
 * follow that list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteScript(const fs::path& p, const std::string& body) {
  fs::create_directories(p.parent_path());
  // The shebang line comes first so that the file runs under sh once chmod marks it executable.
  std::ofstream(p) << "#!/bin/sh\n" << body;
  ::chmod(p.c_str(), 0755);
}

// scripts/run in a tree of its own, with cmake, ninja and the programs
// replaced by stand-ins that write down how they were called.
class RunScript {
 public:
  explicit RunScript(bool libraryHostTarget) {
    std::string pattern = (fs::temp_directory_path() / "qv-run-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so afterwards pattern holds the path of the created
    // directory; on failure the constructor throws before writing any file.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "scripts");
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "scripts" / "run", root_ / "scripts" / "run");
    WriteScript(root_ / "scripts" / "setup", "exit 0\n");
    const std::string log = (root_ / "log").string();
    WriteScript(root_ / "bin" / "cmake", "echo \"cmake $*\" >> '" + log + "'\n");
    WriteScript(root_ / "bin" / "ninja",
                libraryHostTarget ? "echo 'Quorvel2026: phony'; echo 'LibraryHost: phony'\n" : "echo 'Quorvel2026: phony'\n");
    for (const char* program : {"Quorvel2026", "LibraryHost"})
      WriteScript(root_ / "build" / program, std::string("echo \"started ") + program + " $*\" >> '" + log + "'\n");
  }
  ~RunScript() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs the script with `args`; the log of what it called.
  std::string Run(const std::string& args) const {
    // QV_BUILD_DIR points at root_/build, where the logging programs are. The script's own output
    // is discarded, so only the log records what it called.
    const std::string command = "cd '" + root_.string() + "' && env PATH='" + (root_ / "bin").string() + ":" +
                                std::getenv("PATH") + "' DISPLAY=:99 QV_BUILD_DIR='" + (root_ / "build").string() +
                                "' scripts/run " + args + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return ReadText(root_ / "log");
  }

 private:
  fs::path root_;
};

TEST(RunScriptTest, BuildsOnlyTheProgramsAndTheRuntimeFolder) {
  const struct {
    const char* name;
    bool libraryHost;
    const char* args;
    const char* targets;
    const char* started;
  } cases[] = {
      {"editor", true, "", "--target Quorvel2026 system_folder LibraryHost", "started Quorvel2026"},
      {"demo host", true, "library --x", "--target Quorvel2026 system_folder LibraryHost", "started LibraryHost --x"},
      {"no demo host in the build", false, "", "--target Quorvel2026 system_folder\n", "started Quorvel2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunScript script(c.libraryHost);
    const std::string log = script.Run(c.args);
    const auto build = log.find("cmake --build");
    ASSERT_NE(build, std::string::npos) << log;
    // The search starts at the cmake --build line, so targets named by an earlier cmake call
    // cannot match. The trailing newline in the third case means nothing may follow system_folder.
    EXPECT_NE(log.find(c.targets, build), std::string::npos) << log;
    EXPECT_NE(log.find(c.started), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace qv::test

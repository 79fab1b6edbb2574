#pragma once
// A launcher that starts nothing and keeps each argument vector it was
// handed, for tests of what the plug-in opens in the desktop's programs.

#include <string>
#include <vector>

#include "host_sdk/core/opener.h"

namespace test_host {

class RecordingLauncher : public ILauncher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
  bool HasDesktopOpener() override { return hasOpener; }

  std::vector<std::vector<std::string>> launched;
  bool hasOpener = true;
};

}  // namespace test_host

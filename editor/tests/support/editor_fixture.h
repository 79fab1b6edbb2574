#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/forms.h"
#include "editor/main_window.h"
#include "scripted_prompts.h"

namespace qv::test {

// A program folder of its own (a copy of the build's system/ folder) that a
// test may change, and the current folder the glyphs are looked up under.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& root() const { return FRoot; }
  std::filesystem::path system() const { return FRoot / "system"; }
  AppFolders Folders() const { return {FRoot, FRoot}; }
  void Write(const std::filesystem::path& relative, const std::string& bytes) const;

 private:
  std::filesystem::path FRoot;
};

// All thirteen forms over a private program folder, with scripted prompts.
class EditorTest : public ::testing::Test {
 protected:
  // Creates the forms; tests that change the folder first call it themselves.
  void Start();
  void TearDown() override;
  TForm1& main() { return FForms->Main(); }

  ProgramFolder folder;
  ScriptedPrompts prompts;
  std::unique_ptr<FormSet> FForms;
};

// A drawing of `ports` ports on one controller number each (C<k>-P1 for
// port k when `controllers` is set, else C1-P<k>), `lamps` lamps on each,
// 10 units apart, radius 3.
std::string WriteGridDrawing(const std::filesystem::path& file, int ports, int lamps, bool controllers = false);

}  // namespace qv::test

/*
 * Supplies the shared test fixtures. ProgramFolder copies the build's system folder into a fresh
 * temporary folder and removes it again. EditorTest builds and drops the whole form set, and
 * WriteGridDrawing writes a DXF lamp grid for import tests.
 */
#include "editor_fixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "test_support/layout/dxf_writer.h"

namespace qv::test {

ProgramFolder::ProgramFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qv-editor-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so afterwards pattern names the created folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  FRoot = pattern;
  std::filesystem::copy(QV_SYSTEM_DIR, FRoot / "system", std::filesystem::copy_options::recursive);
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  // Uses the error_code overload so that the destructor never throws.
  std::filesystem::remove_all(FRoot, ec);
}

void ProgramFolder::Write(const std::filesystem::path& relative, const std::string& bytes) const {
  const auto file = FRoot / relative;
  std::filesystem::create_directories(file.parent_path());
  // trunc replaces any same-named file copied from the system folder.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void EditorTest::Start() { FForms = std::make_unique<FormSet>(folder.Folders()); }

// Drops the forms at the end of each test, before the fixture's folder is removed.
void EditorTest::TearDown() { FForms.reset(); }

std::string WriteGridDrawing(const std::filesystem::path& file, int ports, int lamps, bool controllers) {
  qv::testing::DxfWriter w;
  for (int k = 0; k < ports; ++k) {
    const double y = 20.0 * k;
    // Port rows sit 20 units apart in y. For k=1 the label is "C2-P1" with controllers and "C1-P2"
    // without.
    const std::string label =
        controllers ? "C" + std::to_string(k + 1) + "-P1" : "C1-P" + std::to_string(k + 1);
    w.Text(-10, y, label);
    w.Line(-10, y, 0, y);
    for (int i = 0; i < lamps; ++i) {
      w.Circle(10.0 * i, y, 3, 1);
      if (i + 1 < lamps) w.Line(10.0 * i, y, 10.0 * (i + 1), y);
    }
  }
  w.WriteTo(file);
  return file.string();
}

}  // namespace qv::test

#pragma once
// The editor benchmarks' window: 100,000 lamps on a 10-unit grid, one chain
// of 500 lamps and their wires per row, filed in the window's index.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <optional>

#include "editor/layout_view.h"
#include "editor/main_window.h"
#include "editor/user_prompts.h"
#include "layout_core/graph.h"

namespace qv::bench {

inline constexpr int kRows = 200;
inline constexpr int kCols = 500;
inline constexpr float kStep = 10;
inline constexpr int kPanelW = 1200;
inline constexpr int kPanelH = 800;

// Answers every question with "no" (or cancels) and counts the messages shown.
class SilentPrompts : public UserPrompts {
 public:
  void Message(QWidget*, const QString&) override { ++messages; }
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
  SaveAnswer AskSave(QWidget*, const QString&, const QString&, const SaveButtonTexts&) override {
    return SaveAnswer::Cancel;
  }
  std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
  std::optional<QString> SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return {}; }
  int messages = 0;
};

// A main window over the temporary folder holding the lamp grid; row r is
// chain r on controller r / 8 + 1, port r % 8 + 1.
inline std::unique_ptr<TForm1> NewLampWindow(SilentPrompts& prompts) {
  SetPrompts(&prompts);
  const auto here = std::filesystem::temp_directory_path();
  auto form = std::make_unique<TForm1>(AppFolders{here, here});
  form->Panel3->resize(kPanelW, kPanelH);
  for (int r = 0; r < kRows; ++r) {
    auto g = std::make_unique<TGraph>(r, form->Document().QuadTree.get());
    g->SetGC(r / 8 + 1);
    g->SetGP(r % 8 + 1);
    g->SetGTXT(PortLabel(g->GC(), g->GP()));
    TGraphNode* prev = nullptr;
    for (int c = 0; c < kCols; ++c) {
      auto* n = g->AddNode(
          std::make_unique<TGraphNode>(c * kStep, r * kStep, 0xFFFF0000, 3, c + 1, g->GTXT(), false, c + 1, r + 1));
      if (prev) g->AddEdge(std::make_unique<TGraphEdge>(prev, n, 0xFF0000FF, false));
      prev = n;
    }
    form->Document().Graphs.push_back(std::move(g));
  }
  return form;
}

// Runs the registered benchmarks inside a Qt application, offscreen unless a
// platform is asked for; the window is closed before the application goes.
inline int RunLampBenchmarks(int argc, char** argv, std::unique_ptr<TForm1>& form) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  form.reset();
  return 0;
}

}  // namespace qv::bench

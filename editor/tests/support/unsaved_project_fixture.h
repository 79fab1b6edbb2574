#pragma once

#include <filesystem>

#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "editor/import_dialog.h"
#include "editor_fixture.h"

namespace qv::test {

// The main window shown; Import() brings in a drawing whose project file is
// <root>/work/show.vq, not yet written.
class UnsavedProjectTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    project = folder.root() / "work" / "show.vq";
    std::filesystem::create_directories(project.parent_path());
    main().show();
  }
  void Import() {
    prompts.files.push_back(QString::fromStdString(WriteGridDrawing(folder.root() / "grid.dxf", 2, 4)));
    Form4->f4_b1->click();
    Form4->edt1->setText(QString::fromStdString(project.string()));
    Form4->f4_b4->click();
    ASSERT_EQ(main().Graphs.size(), 2u) << prompts.AllMessages().toStdString();
    prompts.messages.clear();
  }
  // The close question as the scripted prompts record it.
  QString Question() const { return "Prompt|" + QString::fromStdString(project.string()) + "Has the file been saved?"; }

  std::filesystem::path project;
};

}  // namespace qv::test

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
    ASSERT_EQ(main().Document().Graphs.size(), 2u) << prompts.AllMessages().toStdString();
    prompts.messages.clear();
  }
  // The question asked before unsaved work would be lost, as the scripted
  // prompts record it, in the shipped Chinese.
  QString Question() const {
    return QStringLiteral("提示|是否保存对 %1 的更改?").arg(QString::fromStdString(project.string()));
  }

  std::filesystem::path project;
};

}  // namespace qv::test

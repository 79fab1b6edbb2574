#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/core/controller_catalogue.h"
#include "editor/effect_folders.h"
#include "layout_core/layout_records.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace qv {

class TForm1;

// The DXF import dialog: the drawing, the project file, the controller model
// and the LED driver chip, from the catalogue "system/Con_icType.dll".
class TForm4 : public QDialog {
  Q_OBJECT

 public:
  TForm4(TForm1& main, QWidget* parent = nullptr);

  void FormCreate();
  void FormShow();
  void ini_xml();
  void BuildTreeView();
  void f4_b1Click();
  void f4_b2Click();
  void f4_b3Click();
  void f4_b4Click();
  void TreeView1Change();
  void cbb1Change();
  void langselec(const std::string& lang);

  // A folder the import must never delete: a filesystem root, the home
  // folder, the program's folder, or a folder holding one of them.
  bool IsProtectedFolder(const std::string& folder) const;

  TControllerCatalogue Catalogue;
  std::string dxf_path;
  std::int32_t dev_s = 0;
  z_canvas_class t_canvas;
  std::string cnn_txt = "WS2811";

  QGroupBox* f4_grp2 = nullptr;
  QLabel* f4_lbl5 = nullptr;
  QComboBox* cbb1 = nullptr;
  QLabel* f4_lbl7 = nullptr;
  QComboBox* cbb2 = nullptr;
  QGroupBox* f4_grp3 = nullptr;
  QTreeWidget* TreeView1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QToolButton* f4_b1 = nullptr;
  QLabel* f4_lbl1 = nullptr;
  QLineEdit* edt1 = nullptr;
  QPushButton* f4_b2 = nullptr;
  QPushButton* f4_b3 = nullptr;
  QPushButton* f4_b4 = nullptr;
  // Shown while the chosen model is one that writes no SD files.
  QLabel* NoSdFilesNote = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  bool ModelWritesNoSdFiles(int index) const;
  // Asks before removing, from an existing project folder, the program's own
  // folders that are empty, says what stays, and removes only those on Yes.
  void ClearProjectFolder(const std::string& p_path);
  // The project field shows the open project's file (empty while it has
  // none); the second only when the open project changed since.
  void StartAtOpenProject();
  void FollowOpenProject();
  // A message in the user's language.
  QString Text(const char* section, const char* fallback) const;
  void ShowModelNote();

  TForm1& FMain;
  // The open project's file the project field last started at.
  std::string FShownProject;
};

}  // namespace qv

#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class DocumentStage;
class TForm1;
class TMatrixDuplicator;

// The "Product" dialog: loads a product template from "system/product/" as
// the current layout and repeats its chains in rows and columns.
class TForm3 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  void FormShow();
  void TreeView1Change();
  // OK: load, repeat, redraw, close; a failure empties the layout.
  void Button2Click();
  void Button1Click() { close(); }
  // Fills the tree from Path: folders become nodes filled in turn, files
  // become leaves, in the order the file system lists them.
  static void AddFilesRecursive(const std::string& Path, QTreeWidgetItem* ParentNode, QTreeWidget* TreeView);
  // The files of one folder as root nodes, after clearing the tree.
  static void AddFilesToTreeView(const std::string& Path, QTreeWidget* TreeView);

  std::string matrix_path;
  std::string fil;
  // The duplicator works on the main window's document through a seam of
  // its own; the window shows the controllers and messages it leaves.
  std::unique_ptr<DocumentStage> MatrixStage;
  std::unique_ptr<TMatrixDuplicator> Matrix;

  QTreeWidget* TreeView1 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit3 = nullptr;  // rows
  QLabel* Label3 = nullptr;
  QLineEdit* Edit2 = nullptr;  // row spacing
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;  // columns
  QLabel* Label4 = nullptr;
  QLineEdit* Edit4 = nullptr;  // column spacing
  QPushButton* Button2 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TForm1* Main() const;
};

}  // namespace qv

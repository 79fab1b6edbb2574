/*
 * Lists the files under the program's system/product folder in a tree. On OK it loads the chosen
 * top-level file as the layout and repeats its chains in a grid of rows and columns with the given
 * spacing. The constructor builds the form and, when it finds a main window, a DocumentStage over
 * that window's document and a TMatrixDuplicator working on that stage. FormShow refills the tree
 * on each show made by the program, and TreeView1Change keeps the chosen top-level name in fil.
 * Button2Click checks four integers before replacing the document, then duplicates and passes the
 * stage's tree and messages to the main window.
 */
#include "editor/product_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "editor/command_needs.h"
#include "editor/main_window.h"
#include "editor/user_prompts.h"
#include "layout_core/layout_document.h"
#include "layout_core/matrix_duplicator.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

QLineEdit* NumberEdit(QWidget* parent) {
  auto* e = new QLineEdit(QStringLiteral("0"), parent);
  // Only digits can be typed, so a minus sign is impossible; the validator still allows an empty
  // field, which ReadInteger rejects.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  return e;
}

// The whole trimmed text must parse as an int32: "12" gives 12, while "", "12a" or a value past
// the int32 range throws a UserError naming the text.
std::int32_t ReadInteger(const QLineEdit* edit) {
  const std::string text = edit->text().trimmed().toStdString();
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw UserError({"msg_not_integer", "'%1' is not a valid integer value", {UserText::Value(text)}});
  }
  return value;
}

}  // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Product"));
  // A tool window with only a close button in its title bar.
  setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);

  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);

  GroupBox3 = new QGroupBox(QStringLiteral("ROW"), this);
  Label1 = new QLabel(QStringLiteral("Row direction"), GroupBox3);
  Edit3 = NumberEdit(GroupBox3);
  Label3 = new QLabel(QStringLiteral("Row Spacing"), GroupBox3);
  Edit2 = NumberEdit(GroupBox3);
  auto* rows = new QGridLayout(GroupBox3);
  rows->addWidget(Label1, 0, 0);
  rows->addWidget(Edit3, 0, 1);
  rows->addWidget(Label3, 1, 0);
  rows->addWidget(Edit2, 1, 1);

  GroupBox2 = new QGroupBox(QStringLiteral("COL"), this);
  Label2 = new QLabel(QStringLiteral("Column direction"), GroupBox2);
  Edit1 = NumberEdit(GroupBox2);
  Label4 = new QLabel(QStringLiteral("Col Spacing"), GroupBox2);
  Edit4 = NumberEdit(GroupBox2);
  auto* cols = new QGridLayout(GroupBox2);
  cols->addWidget(Label2, 0, 0);
  cols->addWidget(Edit1, 0, 1);
  cols->addWidget(Label4, 1, 0);
  cols->addWidget(Edit4, 1, 1);

  Button2 = new QPushButton(QStringLiteral("OK"), this);
  Button2->setAutoDefault(false);
  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setAutoDefault(false);

  auto* side = new QVBoxLayout;
  side->addWidget(GroupBox3);
  side->addWidget(GroupBox2);
  side->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  side->addLayout(buttons);
  auto* box = new QHBoxLayout(this);
  box->addWidget(TreeView1, 1);
  box->addLayout(side);
  resize(520, 360);

  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  // Without a main window there is no stage and no duplicator, and Button2Click then does nothing.
  if (TForm1* main = Main()) {
    // The window swaps documents by content, so the stage stays on the shown one.
    MatrixStage = std::make_unique<DocumentStage>(main->Document());
    Matrix = std::make_unique<TMatrixDuplicator>(*MatrixStage);
  }
}

TForm3::~TForm3() = default;

// Prefers a TForm1 parent and falls back to the global Form1, which may be null.
TForm1* TForm3::Main() const {
  if (auto* main = qobject_cast<TForm1*>(parentWidget())) return main;
  return Form1;
}

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show made by the window system neither recentres nor reloads the tree, so the selection
  // survives it.
  if (event->spontaneous()) return;
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->window()->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  FormShow();
}

void TForm3::FormShow() {
  TForm1* main = Main();
  if (!main) return;
  // The trailing "" adds a separator, so matrix_path + fil forms the file's path, for example
  // ".../system/product/" followed by the file's name.
  matrix_path = ((main->Folders().program / "system" / "product") / "").string();
  TreeView1->clear();
  AddFilesRecursive(matrix_path, nullptr, TreeView1);
  TreeView1->expandAll();
  // With an empty folder, fil keeps its previous value.
  if (TreeView1->topLevelItemCount() > 0) {
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    TreeView1->setFocus();
    fil = TreeView1->topLevelItem(0)->text(0).toStdString();
  }
}

void TForm3::AddFilesRecursive(const std::string& Path, QTreeWidgetItem* ParentNode, QTreeWidget* TreeView) {
  std::error_code ec;
  // The error_code form makes an unreadable folder give no entries instead of throwing; the loop
  // stops at the first error.
  for (std::filesystem::directory_iterator it(Path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path entry = it->path();
    const QString name = QString::fromStdString(entry.filename().string());
    QTreeWidgetItem* node =
        ParentNode ? new QTreeWidgetItem(ParentNode, QStringList(name)) : new QTreeWidgetItem(TreeView, QStringList(name));
    // A linked folder is listed but not entered, so a link loop cannot recurse for ever.
    std::error_code kind;
    // An entry whose kind cannot be read is treated as a file.
    if (it->is_directory(kind) && !it->is_symlink(kind)) {
      AddFilesRecursive((entry / "").string(), node, TreeView);
    }
  }
}

void TForm3::AddFilesToTreeView(const std::string& Path, QTreeWidget* TreeView) {
  TreeView->clear();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(Path, ec), end; !ec && it != end; it.increment(ec)) {
    new QTreeWidgetItem(TreeView, QStringList(QString::fromStdString(it->path().filename().string())));
  }
}

void TForm3::TreeView1Change() {
  const QTreeWidgetItem* item = TreeView1->currentItem();
  // Only top-level items are taken; choosing a nested entry keeps the previous fil.
  if (item && !item->parent()) fil = item->text(0).toStdString();
}

void TForm3::Button2Click() {
  TForm1* main = Main();
  if (!main || RefusedWhileCapturing(*main) || !Matrix) return;
  const std::string path = matrix_path + fil;
  std::error_code ec;
  // A path that is not a regular file, such as a folder, does nothing and leaves the dialog open.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  // The numbers are checked before the layout is replaced: a refusal leaves
  // the user's drawing and effects as they are.
  std::int32_t rows = 0, cols = 0, rowSpacing = 0, colSpacing = 0;
  try {
    rows = ReadInteger(Edit3);
    cols = ReadInteger(Edit1);
    rowSpacing = ReadInteger(Edit2);
    colSpacing = ReadInteger(Edit4);
  } catch (const std::exception& e) {
    main->ShowMessage(QStringLiteral("Failed to load.: ") + ErrorText(e));
    close();
    return;
  }
  // At least one row and one column are needed; a spacing of 0 is accepted.
  if (rows < 1 || cols < 1) {
    main->ShowMessage(QStringLiteral("行数和列数必须为正数"));
    close();
    return;
  }
  // If the main window declines the replacement, nothing changes and the dialog stays open.
  if (!main->MayReplaceDocument()) return;
  try {
    main->openmatrix(path);
    // The stage is cleared, so only this run's controllers and messages are shown.
    MatrixStage->Messages.clear();
    MatrixStage->Tree.clear();
    Matrix->DuplicateGraphsInMatrix(&main->Document().Graphs, rows, cols, rowSpacing, colSpacing, main->Document().QuadTree.get());
    main->SetDocumentModified();
    main->ShowControllerTree(MatrixStage->Tree);
    main->ShowLampGridSize();  // the matrix widened the lamp grid
    main->RedrawAll();
    for (const std::string& message : MatrixStage->Messages) main->ShowMessage(message);
  } catch (const std::exception& e) {
    main->ShowMessage(QStringLiteral("Failed to load.: ") + QString::fromStdString(e.what()));
    // Controllers refer to the chains and the index to their lamps: both go first.
    main->Document().Controllers.clear();
    if (main->Document().QuadTree) main->Document().QuadTree->Clear();
    main->Document().Graphs.clear();
    main->TreeView1->clear();
    main->RedrawAll();
  }
  // Closes after both success and failure; only the early returns above leave the dialog open.
  close();
}

}  // namespace qv

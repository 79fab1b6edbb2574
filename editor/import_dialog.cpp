/*
 * Runs the DXF import dialog. The user picks a controller model from a catalogue loaded once at
 * construction, a driver chip from the tree, the drawing and the project file. Each
 * non-spontaneous show translates the captions, rewords the model note and sets the project field
 * to the main window's open project. Activating the window picks up a project opened meanwhile. On
 * OK, f4_b4Click reads the drawing into its own document and asks whether the current work may go.
 * It then offers to remove empty program folders from the project folder and commits the drawing.
 * dev_s, cnn_txt and dxf_path carry the choices between handlers.
 */
#include "editor/import_dialog.h"

#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "animation_output/controller_output.h"
#include "editor/command_needs.h"
#include "editor/language_files.h"
#include "editor/language_text.h"
#include "editor/main_window.h"
#include "editor/user_prompts.h"
#include "editor/visual_style.h"
#include "layout_core/dxf_error.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/ini_file_manager.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A text of the language files with %1, %2, ... filled in one pass; the
// fallback when there is no such text.
QString FilledText(const TForm1& main, const char* key, const std::vector<std::string>& args,
                     const std::string& fallback) {
  TIniFileManager ini;
  // The text is read from section `key`, name "lg", with `fallback` as the default; when the
  // language file does not load, `fallback` is used without reading.
  const std::string text =
      ini.LoadFromFile(LanguageFile(main.Folders().program, main.lg)) ? ini.ReadString(key, "lg", fallback) : fallback;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // n is the argument index of the character after this one: '1' gives 0, '2' gives 1. A
    // character below '1' makes the unsigned subtraction wrap to a huge value, and the last
    // character gets args.size(), so neither can match.
    const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : args.size();
    if (text[i] == '%' && n < args.size() && n < 9) {
      out += args[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return Q(out);
}

fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and normalizes the rest; on an
  // error the lexically normal form is used, so the comparison still sees no "." or ".." parts.
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

// True when `outer` is `inner` or one of its ancestors.
bool Holds(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  // Every component of `outer` must equal the component of `inner` at the same place, and `inner`
  // may go on further. Example: "/home" holds "/home/u/x", but "/home/u/x" does not hold "/home".
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

std::string Trimmed(const std::string& s) {
  return QString::fromStdString(s).trimmed().toStdString();
}

}  // namespace

TForm4::TForm4(TForm1& main, QWidget* parent) : QDialog(parent), FMain(main) {
  setObjectName(QStringLiteral("Form4"));
  // The controls come first because FormCreate fills cbb1 and TreeView1.
  BuildControls();
  FormCreate();
}

void TForm4::BuildControls() {
  setWindowTitle(QStringLiteral("Import dxf"));
  setFixedSize(559, 415);
  ApplyPlainLook(*this);

  auto* vbox = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  // These captions, and the others langselec sets, are replaced from the language file on each
  // show.
  f4_grp2 = new QGroupBox(QStringLiteral("控制器型号 "), this);
  auto* g2 = new QGridLayout(f4_grp2);
  f4_lbl5 = new QLabel(QStringLiteral("型号： "), f4_grp2);
  cbb1 = new QComboBox(f4_grp2);
  f4_lbl7 = new QLabel(QStringLiteral("灯具类型："), f4_grp2);
  cbb2 = new QComboBox(f4_grp2);
  cbb2->addItems({QStringLiteral("RGB"), QStringLiteral("RGBW"), QStringLiteral("W")});
  cbb2->setCurrentIndex(0);
  g2->addWidget(f4_lbl5, 0, 0);
  g2->addWidget(cbb1, 0, 1);
  g2->addWidget(f4_lbl7, 1, 0);
  g2->addWidget(cbb2, 1, 1);
  NoSdFilesNote = new QLabel(QStringLiteral("This model writes no SD files: its controllers' folders stay empty."),
                             f4_grp2);
  NoSdFilesNote->setObjectName(QStringLiteral("NoSdFilesNote"));
  NoSdFilesNote->setWordWrap(true);
  NoSdFilesNote->setStyleSheet(QStringLiteral("color: #b00000;"));
  NoSdFilesNote->hide();
  // Spans both columns under the model and chip-type rows; it stays hidden until ShowModelNote
  // finds a model that writes no SD files.
  g2->addWidget(NoSdFilesNote, 2, 0, 1, 2);
  g2->setRowStretch(3, 1);
  f4_grp3 = new QGroupBox(QStringLiteral("IC型号"), this);
  auto* g3 = new QVBoxLayout(f4_grp3);
  TreeView1 = new QTreeWidget(f4_grp3);
  TreeView1->setHeaderHidden(true);
  g3->addWidget(TreeView1);
  top->addWidget(f4_grp2, 1);
  top->addWidget(f4_grp3, 1);
  vbox->addLayout(top, 1);

  auto* files = new QGridLayout;
  Label1 = new QLabel(QStringLiteral("DXF FIle"), this);
  // Typed or pasted, or filled by the browse button.
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  f4_b1 = new QToolButton(this);
  f4_b1->setText(QStringLiteral("Browse dxf"));
  f4_lbl1 = new QLabel(QStringLiteral("项目路径  :  "), this);
  edt1 = new QLineEdit(this);
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // A starting value only: StartAtOpenProject replaces it with the open project's file on every
  // show.
  edt1->setText(QDir(docs.isEmpty() ? QDir::homePath() : docs).filePath(QStringLiteral("0.vq")));
  f4_b2 = new QPushButton(QStringLiteral("浏览..."), this);
  files->addWidget(Label1, 0, 0);
  files->addWidget(Edit1, 0, 1);
  files->addWidget(f4_b1, 0, 2);
  files->addWidget(f4_lbl1, 1, 0);
  files->addWidget(edt1, 1, 1);
  files->addWidget(f4_b2, 1, 2);
  vbox->addLayout(files);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  f4_b3 = new QPushButton(QStringLiteral("取消"), this);
  f4_b4 = new QPushButton(QStringLiteral("确定"), this);
  // With auto-default off, Enter in a line edit does not press Cancel or OK.
  f4_b4->setAutoDefault(false);
  f4_b3->setAutoDefault(false);
  buttons->addWidget(f4_b3);
  buttons->addWidget(f4_b4);
  vbox->addLayout(buttons);

  connect(f4_b1, &QToolButton::clicked, this, [this] { f4_b1Click(); });
  connect(f4_b2, &QPushButton::clicked, this, [this] { f4_b2Click(); });
  connect(f4_b3, &QPushButton::clicked, this, [this] { f4_b3Click(); });
  connect(f4_b4, &QPushButton::clicked, this, [this] { f4_b4Click(); });
  // ini_xml blocks this signal while it refills, so cbb1Change runs only on the user's change.
  connect(cbb1, &QComboBox::currentIndexChanged, this, [this] { cbb1Change(); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
}

void TForm4::FormCreate() {
  cnn_txt = "WS2811";
  const fs::path file = FMain.Folders().program / "system" / "Con_icType.dll";
  std::string error;
  // A catalogue that fails to load is reported, and the list and tree are still built from what it
  // holds.
  if (!Catalogue.Load(file, error)) {
    FMain.ShowMessage("Error: " + file.string() + ": " + error);
  }
  ini_xml();
  BuildTreeView();
}

void TForm4::ini_xml() {
  // Without the blocker each clear and add would call cbb1Change mid-fill, so dev_s and the note
  // are set once at the end instead.
  const QSignalBlocker block(cbb1);
  cbb1->clear();
  for (const std::string& name : Catalogue.ModelNames()) {
    cbb1->addItem(Q(name));
    // Models without a file layout are in the catalogue, yet their output
    // stays empty: the list says so before a drawing is imported on one.
    if (OutputModelFromName(name) == OutputModel::None) {
      const int i = cbb1->count() - 1;
      cbb1->setItemData(i, QColor(0xb0, 0, 0), Qt::ForegroundRole);
    }
  }
  // The second model is the usual choice.
  cbb1->setCurrentIndex(cbb1->count() > 1 ? 1 : cbb1->count() - 1);
  dxf_path.clear();
  dev_s = cbb1->currentIndex();
  ShowModelNote();
}

bool TForm4::ModelWritesNoSdFiles(int index) const {
  return index >= 0 && index < cbb1->count() &&
         OutputModelFromName(cbb1->itemText(index).toStdString()) == OutputModel::None;
}

void TForm4::ShowModelNote() {
  // Worded on each change and showing, so they follow the language.
  const QString tip = UiText("msg_model_no_sd_tip", "Writes no SD files");
  // Only models that write no SD files get a tooltip.
  for (int i = 0; i < cbb1->count(); ++i) {
    if (ModelWritesNoSdFiles(i)) cbb1->setItemData(i, tip, Qt::ToolTipRole);
  }
  const bool shown = ModelWritesNoSdFiles(cbb1->currentIndex());
  if (shown) {
    NoSdFilesNote->setText(
        UiText("msg_model_no_sd", "This model writes no SD files: its controllers' folders stay empty."));
  }
  NoSdFilesNote->setVisible(shown);
}

void TForm4::BuildTreeView() {
  const QSignalBlocker block(TreeView1);
  TreeView1->clear();
  std::vector<std::string> messages;
  // Top-level items are makers that carry their id under Qt::UserRole, and their children are chip
  // names. Messages from building the tree are shown only after the tree is filled.
  const auto makers = Catalogue.BuildChipTree(messages);
  for (const auto& maker : makers) {
    auto* top = new QTreeWidgetItem(TreeView1, QStringList(Q(maker.name)));
    top->setData(0, Qt::UserRole, maker.id);
    for (const std::string& chip : maker.chips) new QTreeWidgetItem(top, QStringList(Q(chip)));
  }
  TreeView1->expandAll();
  for (const std::string& m : messages) FMain.ShowMessage(m);
}

void TForm4::FormShow() {
  langselec(FMain.lg);
  ShowModelNote();
  StartAtOpenProject();
}

void TForm4::StartAtOpenProject() {
  // Whichever road opened the project (import, Open, a template, a save that
  // named it), the import goes into that project unless the user picks
  // another file now: a path typed for an earlier import is never offered.
  FShownProject = FMain.p_canvas().p_file;
  edt1->setText(Q(Trimmed(FShownProject)));
  edt1->setPlaceholderText(Text("msg_project_unnamed", "No project file yet: it is named when first saved"));
}

void TForm4::FollowOpenProject() {
  // A file the user put in the field survives reactivation, unless the main window has opened
  // another project since.
  if (FMain.p_canvas().p_file != FShownProject) StartAtOpenProject();
}

void TForm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows, such as a restore by the window system, leave the fields as the user left
  // them.
  if (!event->spontaneous()) FormShow();
}

bool TForm4::event(QEvent* event) {
  // The dialog is modeless: a project opened meanwhile in the main window
  // is the one it imports into when the user comes back.
  if (event->type() == QEvent::WindowActivate && isVisible()) FollowOpenProject();
  return QDialog::event(event);
}

void TForm4::f4_b1Click() {
  // The chosen name fills both dxf_path and the field; f4_b4Click reads the field again anyway.
  if (auto file = Prompts().OpenFileName(this, QStringLiteral("*.dxf|*.dxf"), QStringLiteral("*.dxf"))) {
    dxf_path = file->toStdString();
    Edit1->setText(*file);
  }
}

void TForm4::f4_b2Click() {
  if (auto file = Prompts().SaveFileName(this, QStringLiteral("*.vq|*.vq"), QStringLiteral("*.vq"))) {
    edt1->setText(*file);
  }
}

void TForm4::f4_b3Click() { close(); }

void TForm4::TreeView1Change() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  // Only a child item, a chip, sets cnn_txt; selecting a maker keeps the chip chosen before.
  if (item && item->parent()) cnn_txt = item->text(0).toStdString();
}

void TForm4::cbb1Change() {
  dev_s = cbb1->currentIndex();
  ShowModelNote();
}

bool TForm4::IsProtectedFolder(const std::string& folder) const {
  const fs::path candidate = Canonical(folder);
  if (candidate.empty() || candidate == candidate.root_path()) return true;
  const fs::path guarded[] = {Canonical(QDir::homePath().toStdString()), Canonical(FMain.Folders().program)};
  for (const fs::path& g : guarded) {
    if (Holds(candidate, g)) return true;
  }
  return false;
}

void TForm4::f4_b4Click() {
  if (RefusedWhileCapturing(FMain)) return;
  // The field is what the user sees: a typed path counts as a chosen one.
  dxf_path = Edit1->text().trimmed().toStdString();
  if (dxf_path.empty()) {
    FMain.ShowMessage(UiText("msg_choose_dxf", "Please choose a DXF file."));
    return;
  }
  try {
    // Everything is checked, and the drawing read, before the project folder
    // or the effects are touched.
    dev_s = cbb1->currentIndex();
    // An empty model list gives index -1 and so an empty name.
    const std::string model = dev_s >= 0 ? cbb1->itemText(dev_s).toStdString() : std::string();
    const auto device = Catalogue.FindDevice(model);
    // A device whose device_id is -1 counts as not found.
    if (!device || device->device_id == -1) {
      FMain.ShowMessage(QStringLiteral("The corresponding device_id was not found."));
      return;
    }
    contro_parameters params;
    params.portn = device->portn;
    params.portmax = device->portmax;
    params.t_name = device->t_name;
    // A chip missing from the catalogue is reported, but the import goes on with the chip fields
    // of params as constructed.
    if (const auto chip = Catalogue.FindChip(device->device_id, cnn_txt)) {
      params.controllerID = chip->controllerID;
      params.cchip = chip->cchip;
      params.pinlvclassnum = chip->pinlvclassnum;
    } else {
      FMain.ShowMessage(QStringLiteral("未找到匹配的 <ff_chip_s> 节点。"));
    }
    const std::string p_file = edt1->text().trimmed().toStdString();
    const fs::path file(p_file);
    // The project folder is the project file without its extension: "/work/a.vq" gives "/work/a".
    // With no project file the folder is empty.
    const std::string p_path = p_file.empty() ? std::string() : (file.parent_path() / file.stem()).string();
    DrawingImportOptions options = FMain.ImportOptions(dxf_path, params);
    t_canvas = options.Canvas;
    // The year field gets the current date and time in the system locale's short format.
    t_canvas.year = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
    t_canvas.p_file = p_file;
    t_canvas.p_path = p_path;
    t_canvas.device_s = dev_s;
    t_canvas.controller_type = params;
    t_canvas.hy_n = 0;
    options.Canvas = t_canvas;
    // The drawing is read into a document of its own: a drawing that does
    // not read leaves the project folder and the current document alone.
    DrawingImportResult imported = ImportDrawing(options);
    // A drawing cut off inside its entities still imports; the warning that names the file and the
    // last line read goes first in the list.
    if (imported.Document->Drawing->CutOff) {
      const std::string name = fs::path(dxf_path).filename().string();
      const std::string line = std::to_string(imported.Document->Drawing->LinesRead);
      imported.Warnings.insert(imported.Warnings.begin(),
                               FilledText(FMain, "dxf_cut_off", {name, line},
                                          "The drawing \"%1\" ends at line %2, inside its entities: it is incomplete. "
                                          "What was read before is imported; the entity the file ends in is left out.")
                                   .toStdString());
    }

    // The work the new drawing replaces is saved, or given up, first.
    if (!FMain.MayReplaceDocument()) return;
    ClearProjectFolder(p_path);

    FMain.Button1->setText(Q(cnn_txt));
    FMain.CommitDrawing(std::move(imported));
    close();
  } catch (const DXFError& e) {
    // A DXFError with a key is worded from the language files with its arguments, with what() as
    // the fallback; without a key, what() is shown as it is.
    FMain.ShowMessage(e.Key.empty() ? Q(e.what()) : FilledText(FMain, e.Key.c_str(), e.Args, e.what()));
  } catch (const std::exception& e) {
    FMain.ShowMessage(std::string(e.what()));
  }
}

QString TForm4::Text(const char* section, const char* fallback) const {
  return LanguageText(FMain.Folders().program, FMain.lg, section, QString::fromUtf8(fallback));
}

void TForm4::ClearProjectFolder(const std::string& p_path) {
  std::error_code ec;
  // There is nothing to do without a project folder on disk; the error_code form keeps
  // is_directory from throwing.
  if (p_path.empty() || !fs::is_directory(p_path, ec)) return;
  // Only the program's own folders that hold nothing may go: never the
  // drawing, never a file the user put anywhere in the project folder.
  const ProgramFolders folders = ProgramFoldersIn(p_path);
  if (folders.removable.empty()) return;
  const auto names = [&](const std::vector<fs::path>& entries) { return Q(NamedEntries(entries, p_path)); };
  // The question names the folder and lists what Yes removes. It then either says every file stays
  // or lists the program folders kept because they hold other files.
  QString question = Text("msg_folder_exists", "%1文件夹存在是否删除?").arg(Q(p_path)) + QStringLiteral("\n") +
                     Text("msg_folder_removes", "Yes removes only the program's own folders that are empty: %1.")
                         .arg(names(folders.removable)) +
                     QStringLiteral("\n");
  question += folders.kept.empty()
                  ? Text("msg_folder_stays", "The drawing and every other file stay.")
                  : Text("msg_folder_stays_with", "These stay, as they hold other files: %1. The drawing and every "
                                                  "other file stay too.")
                        .arg(names(folders.kept));
  if (!Prompts().AskYesNo(this, Text("msg_prompt", "Prompt"), question)) return;
  // This is checked after the answer, so a protected folder is refused even on Yes.
  if (IsProtectedFolder(p_path)) {
    FMain.ShowMessage(Text("msg_folder_kept", "不能删除此文件夹: %1").arg(Q(p_path)));
    return;
  }
  for (const fs::path& folder : folders.removable) {
    // One that took a file since stays.
    if (!RemoveEmptyFolder(folder, ec) && !ec) continue;
    if (ec) {
      FMain.ShowMessage(Text("msg_remove_failed", "删除失败：%1").arg(Q(folder.string() + ": " + ec.message())));
      return;
    }
  }
}

void TForm4::langselec(const std::string& lang) {
  std::string file;
  // Only "cn" and "en" name a file; any other code leaves `file` empty.
  if (lang == "cn") file = (FMain.Folders().program / "system" / "Languages" / "cn.ini").string();
  if (lang == "en") file = (FMain.Folders().program / "system" / "Languages" / "en.ini").string();
  TIniFileManager ini;
  if (!ini.LoadFromFile(file)) {
    FMain.ShowMessage("Error: " + ini.LastError());
    return;
  }
  // Each caption is key "lg" of the section named after its control.
  auto text = [&](const char* section) { return Q(ini.ReadString(section, "lg", "cn")); };
  f4_grp2->setTitle(text("f4_grp2"));
  f4_lbl1->setText(text("f4_lbl1"));
  f4_lbl5->setText(text("f4_lbl5"));
  f4_lbl7->setText(text("f4_lbl7"));
  f4_b1->setText(text("f4_b1"));
  f4_b2->setText(text("f4_b2"));
  f4_b3->setText(text("f4_b3"));
  f4_b4->setText(text("f4_b4"));
  f4_grp3->setTitle(text("f4_grp3"));
}

}  // namespace qv

/*
 * Loads and saves whole projects for the main window. A project file is read into a
 * ProjectReadResult kept apart from the live document. Only after that read succeeds and
 * MayReplaceDocument agrees does ResetForLoad clear the window, and CommitProject swap the read
 * document in and rebuild the frame grids, scroll bar and effect tree from it. SaveDocument names
 * an unnamed project through a dialog, makes any missing folder, and writes the file. The canvas
 * holding the new name is stored before the write and put back if the write fails.
 */
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <stdexcept>

#include "editor/command_needs.h"
#include "editor/frame_strip.h"
#include "editor/language_text.h"
#include "editor/main_window.h"
#include "editor/user_prompts.h"
#include "layout_core/app_data.h"
#include "layout_core/app_data_io.h"
#include "layout_core/frame_store.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

// Strips spaces, tabs and line breaks from both ends; an all-whitespace string gives an empty one.
// For example, "  a.vq\n" has first = 2, and the last kept index is 5, so the substring has length
// 4: "a.vq".
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void TForm1::SaveGraphToFile(const std::string& FileName) { SaveProjectDocument(*FDocument, FileName); }

// Consumes the read result: after the swap the pointer is reset, so a result is committed at most
// once.
void TForm1::CommitProject(ProjectReadResult& read) {
  FDocument->Swap(*read.Document);
  read.Document.reset();
  // The background points changed, so the next draw re-analyses their lattice before culling.
  FLatticeStale = true;
  set_p_canvas(p_canvas());
  ShowLampGridSize();

  const z_canvas_class now = p_canvas();
  // at() throws std::out_of_range when the canvas's effect index is past the loaded effects;
  // b_LoadClick catches that and clears the document.
  TotalFrames = FDocument->Effects.at(static_cast<std::size_t>(now.hy_n))->Count();
  StringGrid1->SetColCount(TotalFrames);
  StringGrid1->setEnabled(true);
  TotalFrames_d = 0;
  StringGrid2->SetColCount(TotalFrames);
  // A scroll position per frame: 10 frames give a maximum of 9; 0 or 1 frame give 0.
  ScrollBar1->setMaximum(TotalFrames - 1 >= 1 ? TotalFrames - 1 : 0);
  SetStatusText(4, QStringLiteral("TotalFrames:%1").arg(TotalFrames));

  TreeView2->clear();
  // A lamp read from a file has no shown colour yet: its own until a frame is shown.
  ShowLampColours();
  if (TotalFrames > 0) LoadFrameColors(0, FDocument->Graphs);
  // Items are numbered from 1, so three effects list Effect[1] to Effect[3].
  for (std::size_t k = 1; k <= FDocument->Effects.size(); ++k) {
    new QTreeWidgetItem(TreeView2, QStringList(QStringLiteral("Effect[%1]").arg(k)));
  }
  TreeView2->setCurrentItem(TreeView2->topLevelItem(0));
  Button2->setText(TreeView2->topLevelItem(0)->text(0));
  // The refresh reads the document and does not change it.
  const bool modified = FDocument->Modified;
  CellDraw();
  FDocument->Modified = modified;

  FillControllerTree(read.Tree);

  // The lock checkbox wins over whatever the file or the refresh put into the canvas.
  z_canvas_class after = p_canvas();
  after.lock = lock->isChecked();
  set_p_canvas(after);
}

// Neither resets the window nor asks about unsaved work; read errors reach the caller.
void TForm1::LoadGraphFromFile(const std::string& file_name) {
  ProjectReadResult read = ReadProjectDocument(file_name);
  CommitProject(read);
}

// Empties the document's graphs, controllers and effects, and stops both timers. It returns the
// view to scale 1 with no offset, so the loaded layout is not shown through the previous zoom.
void TForm1::ResetForLoad() {
  ClearGraphs();
  FDocument->Controllers.clear();
  FDocument->Effects.clear();
  Timer1->stop();
  tim_mov->stop();
  TotalFrames = 0;
  TotalFrames_d = 0;
  StringGrid1->SetColCount(0);
  StringGrid2->SetColCount(0);
  TreeView1->clear();
  TreeView2->clear();
  z_canvas_class c = p_canvas();
  c.GlobalScale = 1;
  c.GlobalOffsetX = c.GlobalOffsetY = 0;
  c.GlobalScaleCenterX = c.GlobalScaleCenterY = 0;
  c.m_bool = false;
  c.m_hasnumber = false;
  c.stop_play_bool = false;
  c.lock = lock->isChecked();
  set_p_canvas(c);
}

void TForm1::ApplyLockPages() {
  const bool locked = lock->isChecked();
  PageControl1->setCurrentIndex(locked ? 1 : 0);
  Panel5->setVisible(locked);
  PageControl1->setVisible(true);
  ApplyLockedTools(locked, false);
}

// True when nothing is unsaved, when the user discards, or when the save succeeds; false on Cancel
// or a failed save.
bool TForm1::MayReplaceDocument() {
  if (!FDocument->Modified) return true;
  const auto text = [this](const char* section, const char* fallback) {
    return LanguageText(FFolders.program, lg, section, QString::fromUtf8(fallback));
  };
  const std::string file = Trimmed(p_canvas().p_file);
  const QString question = file.empty() ? text("msg_save_project", "Save the changes to the project?")
                                        : text("msg_save_changes", "Save the changes to %1?")
                                              .arg(QString::fromStdString(file));
  const SaveButtonTexts buttons{text("msg_save", "Save"), text("msg_discard", "Discard"),
                                text("msg_cancel", "Cancel")};
  switch (Prompts().AskSave(this, text("msg_prompt", "Prompt"), question, buttons)) {
    case SaveAnswer::Save:
      // A save that fails keeps the work where it is.
      return SaveDocument();
    case SaveAnswer::Discard:
      return true;
    case SaveAnswer::Cancel:
      break;
  }
  return false;
}

void TForm1::b_LoadClick() {
  if (RefusedWhileCapturing(*this)) return;
  const auto file = Prompts().OpenFileName(this, QStringLiteral("*.VQ|*.vq|zxv Files|*.zxv"), QString());
  if (!file) return;
  const std::string name = file->toStdString();
  ProjectReadResult read;
  try {
    read = ReadProjectDocument(name);
  } catch (const std::exception& e) {
    // A file that cannot be read leaves the document as it was.
    ShowMessage(QStringLiteral("Failed to load.: ") + ErrorText(e));
    return;
  }
  // Asked only after a successful read, so nobody is asked to save for a file that could not be
  // opened; a refusal drops the read result untouched.
  if (!MayReplaceDocument()) return;
  try {
    ResetForLoad();
    CommitProject(read);
    ApplyLockPages();
    Button1Click();
    RedrawAll();
    ShowMessage(QStringLiteral("Loading successful.: ") + *file);
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Failed to load.: ") + ErrorText(e));
    FDocument->ClearContents();
  }
}

// Same commit path as b_LoadClick, but it does not ask about unsaved changes and does not redraw
// or report success.
void TForm1::openmatrix(const std::string& filname) {
  ProjectReadResult read;
  try {
    read = ReadProjectDocument(filname, true);
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Failed to load.: ") + ErrorText(e));
    return;
  }
  try {
    ResetForLoad();
    CommitProject(read);
    ApplyLockPages();
    Button1Click();
  } catch (const std::exception& e) {
    ShowMessage(QStringLiteral("Failed to load.: ") + ErrorText(e));
    FDocument->ClearContents();
  }
}

bool TForm1::SaveDocument() {
  z_canvas_class c = p_canvas();
  if (Trimmed(c.p_file).empty()) {
    // A project made from a template, or never named: the user names it now.
    const auto chosenFile = Prompts().SaveFileName(this, QStringLiteral("*.vq|*.vq"), QStringLiteral("*.vq"));
    if (!chosenFile || chosenFile->trimmed().isEmpty()) return false;
    std::filesystem::path chosen(chosenFile->trimmed().toStdString());
    // "proj" becomes "proj.vq"; a name with any extension keeps it.
    if (chosen.extension().empty()) chosen += ".vq";
    c.p_file = chosen.string();
    // For "/a/b/proj.vq" this is "/a/b/proj".
    c.p_path = (chosen.parent_path() / chosen.stem()).string();
  }
  const QString file = QString::fromStdString(c.p_file);
  try {
    // A name just chosen in the dialog is lost here too, since c has not been stored yet.
    if (FDocument->Graphs.empty()) {
      ShowMessage(QStringLiteral("No Graphs"));
      return false;
    }
    // The user chose the path: a folder it names that is missing is made.
    const std::filesystem::path folder = std::filesystem::path(c.p_file).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      std::filesystem::create_directories(folder, ec);
      if (ec) {
        throw std::runtime_error(
            LanguageText(FFolders.program, lg, "msg_folder_not_made", QStringLiteral("the folder %1 cannot be made: %2"))
                .arg(QString::fromStdString(folder.string()), QString::fromStdString(ec.message()))
                .toStdString());
      }
    }
    // The name is the project's once it has been written there.
    const z_canvas_class before = p_canvas();
    // Stored before writing so the written document carries the new name; any failure restores the
    // earlier canvas and rethrows.
    set_p_canvas(c);
    try {
      SaveGraphToFile(c.p_file);
    } catch (...) {
      set_p_canvas(before);
      throw;
    }
    // Cleared only after the write returned, so a failed save leaves the project marked modified.
    SetDocumentModified(false);
    ShowMessage(QStringLiteral("Saved successfully: ") + file);
    return true;
  } catch (const std::exception& e) {
    // The cause alone does not say which file.
    ShowMessage(QStringLiteral("Save failed: ") + file + QStringLiteral(": ") + ErrorText(e));
    return false;
  }
}

void TForm1::b_saveClick() {
  const z_canvas_class c = p_canvas();
  // A project without a name is named in the file dialog, which is the question.
  if (!Trimmed(c.p_file).empty() &&
      !Prompts().AskYesNo(this, QStringLiteral("Prompt"),
                          QString::fromStdString(c.p_file) + QStringLiteral("Has the file been saved?"))) {
    return;
  }
  SaveDocument();
}

}  // namespace qv

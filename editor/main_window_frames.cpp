/*
 * Drives the main window's effect list, frame strip and playback. Effects live in
 * FDocument->Effects, and p_canvas().hy_n picks the current one. Choosing an effect resizes the
 * strips through ShowFrameCount, and selecting a strip column loads that frame's bytes as lamp
 * colours through StringGrid1SelectCell and LoadFrameColors. TotalFrames_d doubles as the play
 * cursor, which Button3Click and Timer1 advance and wrap to 0. Deleting an effect also renumbers
 * the per-effect folders on disk so each folder keeps following its effect's list position.
 */
#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "editor/command_needs.h"
#include "editor/copy_frames_dialog.h"
#include "editor/delete_frames_dialog.h"
#include "editor/double_frames_dialog.h"
#include "editor/effect_folders.h"
#include "editor/effect_editor_dialog.h"
#include "editor/forms.h"
#include "editor/frame_range_dialog.h"
#include "editor/frame_strip.h"
#include "editor/language_text.h"
#include "editor/main_window.h"
#include "editor/output_dialog.h"
#include "editor/paste_frames_dialog.h"
#include "editor/text_dialog.h"
#include "editor/user_prompts.h"
#include "layout_core/frame_store.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::out_of_range ListIndexError(std::int64_t index) {
  // The text carries the offending index, so index 5 reads "List index out of bounds (5)".
  return std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

std::int32_t FrameCountOf(const EffectList& effects, std::int32_t index) {
  // An index outside the list or a null entry counts as 0 frames, so callers can size the strip
  // without checking first.
  if (index < 0 || static_cast<std::size_t>(index) >= effects.size()) return 0;
  const TFrameGraphManager* e = effects[static_cast<std::size_t>(index)].get();
  return e ? e->Count() : 0;
}

QString NilMessage(std::int32_t index) { return QStringLiteral("FIndexMap[ %1] Nil").arg(index); }

// The strips, play cursor, scroll bar and status text for an effect of n frames.
void ShowFrameCount(TForm1& f, std::int32_t n) {
  f.StringGrid1->SetColCount(n);
  f.TotalFrames = n;
  // The play cursor is parked on the last frame; for n = 0 it becomes -1, which UsableCursor later
  // turns into 0.
  f.TotalFrames_d = n - 1;
  f.StringGrid2->SetColCount(n);
  // Clamped so an effect with no frames gives a 0..0 range instead of 0..-1.
  f.ScrollBar1->setMaximum(std::max(n - 1, 0));
  f.SetStatusText(4, QStringLiteral("TotalFrames:%1").arg(n));
}

// Every column of the resized strip numbered; it takes clicks from two frames on.
void NumberStrip(TForm1& f) {
  f.StringGrid1->NumberColumns(f.StringGrid1->ColCount());
  f.StringGrid1->setEnabled(f.TotalFrames >= 2);
}

// Runs a handler on behalf of the user: an error is shown, never thrown
// into the event loop.
template <typename F>
void Guarded(TForm1& form, F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    form.ShowMessage(std::string(e.what()));
  }
}

void CentreOnScreen(QWidget* w) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Puts the widget's centre on the centre of the primary screen's available area; when no
    // primary screen is reported the widget stays where it is.
    w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

void ShowAndRaise(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
}

// Calls `handler` on a double click of `target`, which has no such signal.
class DoubleClickFilter : public QObject {
 public:
  // The filter is parented to the target, so Qt deletes it together with the target.
  DoubleClickFilter(QObject* target, std::function<void()> handler) : QObject(target), FHandler(std::move(handler)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) FHandler();
    // The event is passed on rather than consumed, so the target still handles the double click
    // itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> FHandler;
};

}  // namespace

void TForm1::ConnectFrameControls() {
  connect(b_cj_add, &QPushButton::clicked, this, [this] { b_cj_addClick(); });
  connect(b_cj_del, &QPushButton::clicked, this, [this] { b_cj_delClick(); });
  connect(TreeView2, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    // A null current item, as when the tree is cleared, is ignored.
    if (current) TreeView2Change();
  });
  connect(StringGrid1, &FrameStrip::CellClicked, this, [this](int col, int) { SelectFrameCell(col); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
  // Both play and Button3 start playback through the same handler.
  connect(play, &QToolButton::clicked, this, [this] { Button3Click(); });
  connect(Button3, &QToolButton::clicked, this, [this] { Button3Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Button4, &QToolButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QToolButton::clicked, this, [this] { Button5Click(); });
  connect(Button6, &QToolButton::clicked, this, [this] { Button6Click(); });
  connect(First, &QToolButton::clicked, this, [this] { FirstClick(); });
  connect(last, &QToolButton::clicked, this, [this] { lastClick(); });
  connect(stop, &QToolButton::clicked, this, [this] { stopClick(); });
  // The filter's QObject parent is SpeedButton31, which owns it from here on.
  new DoubleClickFilter(SpeedButton31, [this] { SpeedButton31DblClick(); });
  connect(Animatio, &QToolButton::clicked, this, [this] { AnimatioClick(); });
  connect(b_word, &QToolButton::clicked, this, [this] { b_wordClick(); });
  connect(b_outsd, &QToolButton::clicked, this, [this] { b_outbinout(); });
  connect(copy2, &QToolButton::clicked, this, [this] { copy2Click(); });
  connect(pate2, &QToolButton::clicked, this, [this] { pate2Click(); });
  connect(delcir, &QToolButton::clicked, this, [this] { delcirClick(); });
  connect(double_, &QToolButton::clicked, this, [this] { doubleClick(); });
  connect(b_language, &QToolButton::clicked, this, [this] { b_languageClick(); });
  connect(MenuItem19, &QAction::triggered, this, [this] { MenuItem19Click(); });
  connect(MenuItem20, &QAction::triggered, this, [this] { MenuItem20Click(); });
}

// ---------------------------------------------------------------------------
// The effect list

namespace {

void FillEffectTree(QTreeWidget* tree, std::size_t count) {
  // Rebuilding selects nothing, so no effect change is reported meanwhile.
  const QSignalBlocker quiet(tree);
  tree->clear();
  // Items are numbered from 1, so the top-level item at index k reads Effect[k+1].
  for (std::size_t k = 1; k <= count; ++k) {
    new QTreeWidgetItem(tree, QStringList(QStringLiteral("Effect[%1]").arg(k)));
  }
}

// Selects the root of effect k; the selection change makes it current.
void SelectEffectItem(QTreeWidget* tree, std::int32_t k) {
  // An index with no item, such as -1, selects nothing.
  if (QTreeWidgetItem* item = tree->topLevelItem(k)) tree->setCurrentItem(item);
}

}  // namespace

void TForm1::b_cj_addClick() {
  // The new effect starts with no frames.
  FDocument->Effects.push_back(std::make_unique<TFrameGraphManager>());
  SetDocumentModified();
  FillEffectTree(TreeView2, FDocument->Effects.size());
  // The user adds an effect to work on it.
  SelectEffectItem(TreeView2, static_cast<std::int32_t>(FDocument->Effects.size()) - 1);
}

void TForm1::b_cj_delClick() {
  QTreeWidgetItem* item = TreeView2->currentItem();
  if (!item) return;
  const std::int32_t k = TreeView2->indexOfTopLevelItem(item);
  if (k < 0) return;
  Guarded(*this, [&] {
    // Checked inside the guard so that an out-of-range index is shown as an error message.
    if (static_cast<std::size_t>(k) >= FDocument->Effects.size()) throw ListIndexError(k);
    const EffectFolders folders(p_canvas().p_path);
    // The effect at index k owns the folder numbered k+1; when that folder does not exist, the
    // effect is deleted without touching the disk.
    if (const auto folder = folders.Existing(k + 1)) {
      // A folder that Inside rejects is reported and kept on disk, yet the effect itself is still
      // deleted below.
      if (!folders.Inside(*folder)) {
        const QString where = LanguageText(FFolders.program, lg, "msg_effect_folder_outside",
                                           QStringLiteral("%1 is outside the project's mov folder"))
                                  .arg(QString::fromStdString(folder->string()));
        ShowMessage(LanguageText(FFolders.program, lg, "msg_remove_failed", QStringLiteral("删除失败：%1")).arg(where));
      } else {
        // Returning here keeps the effect when the user declines or the folder cannot be removed
        // or moved.
        if (!ClearEffectFolder(folders, *folder, k)) return;
        z_canvas_class c = p_canvas();
        // Only done when the folder was cleared; the clamp further down bounds hy_n again.
        c.hy_n = std::max(c.hy_n - 1, 0);
        set_p_canvas(c);
      }
    }
    FDocument->Effects.erase(FDocument->Effects.begin() + k);
    SetDocumentModified();
    const auto count = static_cast<std::int64_t>(FDocument->Effects.size());
    // Each later folder moves down one number to follow its effect. With k = 1 and three effects
    // left, folder 3 becomes 2 and folder 4 becomes 3.
    for (std::int64_t i = k + 1; i <= count; ++i) {
      const auto from = folders.Existing(i + 1);
      if (!from) continue;
      const fs::path to = folders.Path(i);
      std::error_code ec;
      // A rename never replaces a folder that is still there.
      if (fs::exists(fs::symlink_status(to, ec)) || !folders.Inside(*from)) continue;
      // An error from the rename is not reported; the loop carries on with the next folder.
      fs::rename(*from, to, ec);
    }
    FillEffectTree(TreeView2, FDocument->Effects.size());

    // The current effect stays inside the list, and the strip shows it.
    z_canvas_class c = p_canvas();
    // hy_n stays within 0..count-1, and an empty list gives 0. With 2 effects left and hy_n 3, it
    // becomes 1.
    c.hy_n = std::clamp<std::int32_t>(c.hy_n, 0, std::max<std::int32_t>(static_cast<std::int32_t>(count) - 1, 0));
    set_p_canvas(c);
    ShowFrameCount(*this, FrameCountOf(FDocument->Effects, c.hy_n));
    NumberStrip(*this);
    SelectEffectItem(TreeView2, c.hy_n);
    // The lamps leave the deleted effect for the frame the strip marks.
    ShowStripFrame(StringGrid1->Col());
  });
}

// Returns true when the effect may be deleted: either its folder was empty and removed, or the
// user agreed and it was moved aside. It returns false after showing the error when a filesystem
// step fails, and false with no message when the user declines.
bool TForm1::ClearEffectFolder(const EffectFolders& folders, const fs::path& folder, std::int32_t k) {
  const auto text = [this](const char* section, const char* fallback) {
    return LanguageText(FFolders.program, lg, section, QString::fromUtf8(fallback));
  };
  const auto failed = [&](const fs::path& p, const std::error_code& ec) {
    ShowMessage(text("msg_remove_failed", "删除失败：%1").arg(QString::fromStdString(p.string() + ": " + ec.message())));
    return false;
  };
  // The program writes no file there: an empty folder is its own and goes.
  std::error_code ec;
  // A false result with ec clear means the folder holds entries.
  if (RemoveEmptyFolder(folder, ec)) return true;
  if (ec) return failed(folder, ec);
  // Anything in it is the user's: it is never deleted, but set aside under
  // a name no effect takes, so the later effects keep their own folders.
  const fs::path aside = folders.Aside(k + 1);
  // The entries are named relative to the folder's parent, so the user sees which files stop the
  // removal.
  const QString question =
      text("msg_effect_folder_holds", "The folder %1 of Effect[%2] holds files: %3.")
          .arg(QString::fromStdString(folder.string()), QString::number(k + 1),
               QString::fromStdString(NamedEntries(EntriesOf(folder), folder.parent_path()))) +
      QStringLiteral("\n") +
      text("msg_effect_folder_aside",
           "Yes deletes the effect and moves its folder, with every file in it, to %1. No keeps the effect.")
          .arg(QString::fromStdString(aside.string()));
  if (!Prompts().AskYesNo(this, text("msg_prompt", "Prompt"), question)) return false;
  fs::rename(folder, aside, ec);
  if (ec) return failed(folder, ec);
  // Only now may the caller erase the effect and renumber the later folders.
  return true;
}

void TForm1::TreeView2Change() {
  QTreeWidgetItem* item = TreeView2->currentItem();
  if (!item) return;
  const std::int32_t k = TreeView2->indexOfTopLevelItem(item);
  if (k < 0) return;
  // The header names the selected effect.
  Button2->setText(item->text(0));
  // Reselecting the current effect only renames the header; the strip and cursor stay as they are.
  if (k == p_canvas().hy_n) return;
  z_canvas_class c = p_canvas();
  c.hy_n = k;
  set_p_canvas(c);
  ShowFrameCount(*this, FrameCountOf(FDocument->Effects, k));
  NumberStrip(*this);
  // The lamps leave the previous effect: they show this one's first frame,
  // or their own colours while it has none.
  ShowStripFrame(0);
}

// Each lamp's frame colour is set back to its own colour, skipping null graphs.
void TForm1::ShowLampColours() {
  for (const auto& g : FDocument->Graphs) {
    if (!g) continue;
    for (TGraphNode* n : g->Nodes()) n->set_fcolor(n->Color());
  }
}

// ---------------------------------------------------------------------------
// Frames on the lamps

void TForm1::SelectFrameCell(std::int32_t col, bool force) {
  // Without force, clicking the cell already selected in row 1 does nothing; force reloads the
  // frame even then.
  if (!force && StringGrid1->Col() == col && StringGrid1->Row() == 1) return;
  bool canSelect = true;
  // The handler leaves canSelect true, so the selection always moves to the column.
  StringGrid1SelectCell(col, 1, canSelect);
  if (canSelect) StringGrid1->SetSelection(col, 1);
}

void TForm1::ShowStripFrame(std::int32_t col) {
  // With no frames there is no column to show, so the lamps fall back to their own colours
  // instead.
  if (TotalFrames > 0) {
    SelectFrameCell(col, true);
  } else {
    ShowLampColours();
    RedrawAll();
  }
}

void TForm1::StringGrid1SelectCell(int ACol, int, bool&) {
  if (FDocument->Effects.empty()) return;
  TFrameGraphManager* effect = nullptr;
  try {
    effect = EffectAt(FDocument->Effects, p_canvas().hy_n);
  } catch (const std::exception& e) {
    ShowMessage(std::string(e.what()));
    return;
  }
  if (!effect) {
    ShowMessage(NilMessage(p_canvas().hy_n));
    return;
  }
  // An effect with no frames leaves the lamps as they are.
  if (effect->Count() == 0) return;
  try {
    // The chosen column becomes the play cursor, so the next play or tick continues from it.
    TotalFrames_d = ACol;
    tim_mov->stop();
    LoadFrameColors(ACol, FDocument->Graphs);
    RedrawAll();
  } catch (const std::exception&) {
    // A frame that cannot be shown leaves the view as it is.
  }
}

void TForm1::ScrollBar1Change() {
  if (FrameCountOf(FDocument->Effects, p_canvas().hy_n) > 0) SelectFrameCell(ScrollBar1->value());
}

void TForm1::LoadFrameColors(std::int32_t FrameIndex, TGraphList& AGraphs) {
  try {
    // Each frame buffer holds 4 bytes per lamp, in the order the graphs and then their nodes are
    // walked.
    const TFrameGraphManager* effect = EffectAt(FDocument->Effects, FDocument->Canvas.hy_n);
    if (!effect) throw std::runtime_error(NilMessage(FDocument->Canvas.hy_n).toStdString());
    if (FrameIndex < 0 || FrameIndex >= effect->Count()) throw ListIndexError(FrameIndex);
    const std::vector<std::uint8_t>& bytes = effect->Frame(FrameIndex).FrameBuffer();
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t offset = 0;
    for (const auto& g : AGraphs) {
      if (!g) continue;
      for (TGraphNode* n : g->Nodes()) {
        // A buffer too short for every lamp stops here and leaves the remaining lamps with their
        // previous colours. offset never passes size, so the subtraction cannot wrap.
        if (size - offset < 4) return;
        // The first byte is the lowest: bytes 0x11 0x22 0x33 0x44 give the colour 0x44332211.
        n->set_fcolor(static_cast<TAlphaColor>(data[offset]) | static_cast<TAlphaColor>(data[offset + 1]) << 8 |
                      static_cast<TAlphaColor>(data[offset + 2]) << 16 |
                      static_cast<TAlphaColor>(data[offset + 3]) << 24);
        offset += 4;
      }
    }
  } catch (const std::exception& e) {
    ShowMessage(std::string("LoadFrameColors ") + e.what());
  }
}

// ---------------------------------------------------------------------------
// Refresh after frame edits

bool TForm1::CellDraw() {
  // Every producer of frames ends here.
  SetDocumentModified();
  // Returns false when hy_n names no effect; the strip then keeps its old size and numbering.
  try {
    UpdateEffectiveFrameList();
    NumberStrip(*this);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Throws when hy_n names no effect, and its callers catch the exception.
void TForm1::UpdateEffectiveFrameList() {
  const TFrameGraphManager* effect = EffectAt(FDocument->Effects, FDocument->Canvas.hy_n);
  if (!effect) throw std::runtime_error(NilMessage(FDocument->Canvas.hy_n).toStdString());
  ShowFrameCount(*this, effect->Count());
}

// ---------------------------------------------------------------------------
// Playback

namespace {

// The play cursor after `cursor`, back to 0 past the last frame.
std::int32_t NextCursor(std::int32_t cursor, std::int32_t count) { return cursor + 1 > count - 1 ? 0 : cursor + 1; }

// A cursor left outside the effect (frames deleted meanwhile) starts over.
std::int32_t UsableCursor(std::int32_t cursor, std::int32_t count) {
  // With 5 frames, a cursor of 7 or -1 gives 0.
  return cursor < 0 || cursor >= count ? 0 : cursor;
}

}  // namespace

// Marks playback as running, starts Timer1 and shows the cursor's frame at once; each tick after
// that shows the next frame.
void TForm1::Button3Click() {
  Guarded(*this, [&] {
    const std::int32_t k = p_canvas().hy_n;
    if (k < 0 || static_cast<std::size_t>(k) >= FDocument->Effects.size()) {
      ShowMessage(NoEffectMessage());
      return;
    }
    const TFrameGraphManager* effect = FDocument->Effects[static_cast<std::size_t>(k)].get();
    if (!effect) {
      ShowMessage(NilMessage(k));
      return;
    }
    const std::int32_t count = effect->Count();
    if (count == 0) {
      ShowMessage(TooFewFramesMessage(1, 0));
      return;
    }
    z_canvas_class c = p_canvas();
    // True here means playing; lockClick reads the flag and leaves lamp colours alone while it is
    // set.
    c.stop_play_bool = true;
    set_p_canvas(c);
    Timer1->start();
    TotalFrames_d = UsableCursor(TotalFrames_d, count);
    // Playing starts by showing the cursor's frame even when its cell is
    // already selected (after a stop the lamps show their own colours).
    const std::int32_t shown = TotalFrames_d;
    SelectFrameCell(shown, true);
    // With 3 frames, showing frame 2 leaves the cursor at 0 for the first tick.
    TotalFrames_d = NextCursor(shown, count);
  });
}

// Without force, a tick that lands on the cell already selected, as in a one-frame effect, does
// not reload it.
void TForm1::Timer1Timer() {
  try {
    const TFrameGraphManager* effect = EffectAt(FDocument->Effects, p_canvas().hy_n);
    const std::int32_t count = effect ? effect->Count() : 0;
    // A missing or empty effect makes each tick do nothing, while the timer keeps running.
    if (count < 1) return;
    TotalFrames_d = UsableCursor(TotalFrames_d, count);
    const std::int32_t shown = TotalFrames_d;
    SelectFrameCell(shown);
    TotalFrames_d = NextCursor(shown, count);
  } catch (const std::exception& e) {
    // One box, not one every tick.
    Timer1->stop();
    ShowMessage(std::string(e.what()));
  }
}

// Pauses only: stop_play_bool stays set and the lamps keep showing the last frame.
void TForm1::Button4Click() { Timer1->stop(); }

// Unlike Button4Click, this also clears stop_play_bool and puts every lamp back to its own colour.
void TForm1::stopClick() {
  Timer1->stop();
  z_canvas_class c = p_canvas();
  c.stop_play_bool = false;
  set_p_canvas(c);
  for (const auto& g : FDocument->Graphs) {
    if (!g) continue;
    for (TGraphNode* n : g->Nodes()) n->set_fcolor(n->Color());
  }
  RedrawAll();
}

void TForm1::FirstClick() {
  TotalFrames_d = 0;
  SelectFrameCell(0);
}

void TForm1::lastClick() {
  if (FrameCountOf(FDocument->Effects, p_canvas().hy_n) == 0) return;
  // TotalFrames is the strip's column count, which ShowFrameCount takes from the current effect.
  TotalFrames_d = TotalFrames - 1;
  SelectFrameCell(TotalFrames_d);
}

void TForm1::Button5Click() {
  TotalFrames_d = 0;
  SelectFrameCell(0);
  // Frame 0 is loaded again here because SelectFrameCell skips it when column 0 is already
  // selected.
  tim_mov->stop();
  LoadFrameColors(0, FDocument->Graphs);
  RedrawAll();
}

void TForm1::Button6Click() {
  if (FDocument->Effects.empty()) return;
  const std::int32_t k = p_canvas().hy_n;
  if (k < 0 || static_cast<std::size_t>(k) >= FDocument->Effects.size() || !FDocument->Effects[static_cast<std::size_t>(k)]) return;
  // The cursor goes to the current effect's last frame, counted from the effect itself rather than
  // from the strip.
  TotalFrames_d = FDocument->Effects[static_cast<std::size_t>(k)]->Count() - 1;
  SelectFrameCell(TotalFrames_d);
  tim_mov->stop();
  LoadFrameColors(TotalFrames_d, FDocument->Graphs);
  RedrawAll();
}

void TForm1::SpeedButton31DblClick() {
  // Toggles row selection on StringGrid2; turning it on also turns it off on StringGrid1 and moves
  // the strip to column 1.
  if (StringGrid2->RowSelect()) {
    StringGrid2->SetRowSelect(false);
    StringGrid2->SetSelection(1, 0);
  } else {
    StringGrid2->SetRowSelect(true);
    StringGrid1->SetRowSelect(false);
    SelectFrameCell(1);
  }
  StringGrid1->update();
  StringGrid2->update();
}

// ---------------------------------------------------------------------------
// Openers

void TForm1::AnimatioClick() {
  if (!Form11) return;
  CentreOnScreen(Form11);
  ShowAndRaise(Form11);
}

void TForm1::b_wordClick() {
  const z_canvas_class c = p_canvas();
  // Opens only when the lamp grid has both rows and columns.
  if (c.h <= 0 || c.w <= 0 || !Form13) return;
  CentreOnScreen(Form13);
  ShowAndRaise(Form13);
}

void TForm1::b_outbinout() {
  if (Form10) ShowAndRaise(Form10);
}

namespace {

// The openers' checks: the current effect must exist and hold at least
// `needed` frames.
bool RangeEditAllowed(TForm1& form, std::int32_t needed) {
  const std::int32_t k = form.p_canvas().hy_n;
  if (k < 0 || static_cast<std::size_t>(k) >= form.Document().Effects.size()) {
    form.ShowMessage(NoEffectMessage());
    return false;
  }
  const TFrameGraphManager* effect = form.Document().Effects[static_cast<std::size_t>(k)].get();
  if (!effect) {
    form.ShowMessage(NilMessage(k));
    return false;
  }
  // Copy, paste and delete ask for two frames, while doubling asks for one.
  if (effect->Count() < needed) {
    form.ShowMessage(TooFewFramesMessage(needed, effect->Count()));
    return false;
  }
  return true;
}

void ShowCentredOn(QWidget* dialog, QWidget* owner) {
  dialog->adjustSize();
  // Centred on the owner window rather than on the screen, after its size has been fitted to its
  // contents.
  dialog->move(owner->geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  ShowAndRaise(dialog);
}

}  // namespace

void TForm1::copy2Click() {
  if (RangeEditAllowed(*this, 2) && Form5) ShowCentredOn(Form5, this);
}

void TForm1::pate2Click() {
  if (RangeEditAllowed(*this, 2) && Form6) ShowCentredOn(Form6, this);
}

void TForm1::delcirClick() {
  if (RangeEditAllowed(*this, 2) && Form8) ShowCentredOn(Form8, this);
}

void TForm1::doubleClick() {
  if (RangeEditAllowed(*this, 1) && Form9) ShowCentredOn(Form9, this);
}

// end must be a frame index below Count() and not below start. With 10 frames, 0..9 is accepted,
// while 3..10 and 5..4 are refused with a message.
void TForm1::DeleteFrameRange(std::int32_t start, std::int32_t end) {
  Guarded(*this, [&] {
    TFrameGraphManager* effect = EffectAt(FDocument->Effects, p_canvas().hy_n);
    if (!effect) throw std::runtime_error(NilMessage(p_canvas().hy_n).toStdString());
    if (start < 0 || end >= effect->Count() || end < start) {
      ShowMessage(QStringLiteral("Invalid frame range!"));
      return;
    }
    effect->DeleteRange(start, end);
    SetDocumentModified();
    // Resizes the strip to the shortened effect.
    UpdateEffectiveFrameList();
    ShowMessage(QStringLiteral("Frames %1 to %2 have been deleted.").arg(start).arg(end));
  });
}

}  // namespace qv

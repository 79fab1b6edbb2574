/*
 * Collects gamma, per-channel maxima, channel order and a PWM flag for the main window's output
 * settings, then writes the controller files into a folder the user picks. BuildControls creates
 * the widgets and connects them to handlers that update FMain.output and rebuild gamma_table
 * through setgamaa. Each show, FormShow refills the colour boxes from rgb_ord and reapplies the
 * maxima. OK checks that there is something to write, resolves and prepares the folder, and calls
 * out_bin, which builds an OutputJob and has RunJob run the writers on a worker while a modal
 * progress dialog waits. The outcome is kept in FLastReport and shown as notices, an error list or
 * a summary.
 */
#include "editor/output_dialog.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <utility>

#include "animation_output/output_folder.h"
#include "animation_output/output_job.h"
#include "editor/background_job.h"
#include "editor/language_files.h"
#include "editor/language_text.h"
#include "editor/main_window.h"
#include "editor/user_prompts.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

// Reads the std::string as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Builds the path from the UTF-16 text, so the chosen folder's characters do not pass through a
// narrow encoding.
fs::path PathOf(const QString& s) { return fs::path(s.toStdU16String()); }

// generic_u16string uses '/' as the separator, so folders are shown with forward slashes whatever
// the platform.
QString FolderText(const fs::path& p) { return QString::fromStdU16String(p.generic_u16string()); }

// The colour boxes' items: the name and the swatch it shows.
struct BoxColour {
  const char* name;
  QColor colour;
};
// The list order is the index each box uses: FormShow and RefreshOrder select index rgb_ord[k].ID,
// so an ID of 0 shows R and 2 shows B.
const BoxColour kBoxColours[] = {{"R", QColor(255, 0, 0)}, {"G", QColor(0, 128, 0)}, {"B", QColor(0, 0, 255)}};

// A solid 14x14 square of the colour, used as the item's icon.
QIcon Swatch(const QColor& c) {
  QPixmap pixmap(14, 14);
  pixmap.fill(c);
  return QIcon(pixmap);
}

// The message for a failed run: the lead-in depends on whether any file was written, then one line
// per error for at most kShown errors. For example, 13 errors give 10 lines followed by "...".
QString ErrorList(const OutputReport& report) {
  QString text = report.files_written == 0
                     ? UiText("msg_out_nothing_written",
                              "No files were written; the output folder keeps what it held before.")
                     : UiText("msg_out_written_but", "The files were written, but:");
  constexpr std::size_t kShown = 10;
  for (std::size_t i = 0; i < report.errors.size() && i < kShown; ++i) {
    const OutputError& e = report.errors[i];
    text += QStringLiteral("\n");
    // Most messages name their folder or file already; it is said once.
    if (!e.file.empty() && e.message.find(e.file.string()) == std::string::npos)
      text += FolderText(e.file) + QStringLiteral(": ");
    // Errors that carry a text key are shown in the user's language; the others show their raw
    // message.
    text += e.text.Key.empty() ? Q(e.message) : UiText(e.text);
  }
  if (report.errors.size() > kShown) text += QStringLiteral("\n...");
  return text;
}

// The refusal of an output folder in the user's language.
QString OutputFolderText(const OutputFolderError& e) {
  using Kind = OutputFolderError::Kind;
  QString text;
  switch (e.kind) {
    case Kind::EmptyName:
      text = UiText("msg_out_name_empty", "The output folder name is empty.");
      break;
    case Kind::NotAFolderName:
      text = UiText("msg_out_name_dots", "The output folder name \"%1\" is not a folder name.");
      break;
    case Kind::NotOneName:
      text = UiText("msg_out_name_parts",
                    "The output folder name \"%1\" must be a single folder name without separators.");
      break;
    case Kind::NoneChosen:
      text = UiText("msg_out_none_chosen", "No output folder was chosen.");
      break;
    case Kind::Outside:
      text = UiText("msg_out_outside", "The output folder %1 does not lie inside %2.");
      break;
    case Kind::Root:
      text = UiText("msg_out_root", "The output folder must not be a filesystem root.");
      break;
    case Kind::Home:
      text = UiText("msg_out_home", "The output folder %1 is the home folder or holds it.");
      break;
  }
  // One pass, so a % in a folder name is not taken for a placeholder.
  if (e.names.size() == 1) return text.arg(Q(e.names[0]));
  if (e.names.size() == 2) return text.arg(Q(e.names[0]), Q(e.names[1]));
  // With any other number of names the text is returned as it stands.
  return text;
}

}  // namespace

// A tool window kept above the others. It builds the widgets, ties OK to the capture state, then
// resets the settings and reads the firmware through FormCreate.
TForm10::TForm10(TForm1& main, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FMain(main) {
  setObjectName(QStringLiteral("TForm10"));
  setWindowTitle(QStringLiteral("OUT SD"));
  BuildControls();
  resize(365, 581);
  // A capture appends frames to the buffers the writers read.
  connect(&FMain, &TForm1::VideoCaptureRunningChanged, this, [this](bool running) { Button1->setEnabled(!running); });
  // The signal only reports later changes, so the state at construction is applied here.
  Button1->setEnabled(!FMain.VideoCaptureRunning);
  FormCreate();
}

// Lays out the gamma slider, four maximum bars, four colour boxes with the order text, the PWM
// check box, the ALL combo and OK/Cancel. The object names follow the numbering noted in the
// header.
void TForm10::BuildControls() {
  auto* box = new QVBoxLayout(this);

  GroupBox1 = new QGroupBox(QStringLiteral("Gamma"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* gammaRow = new QHBoxLayout(GroupBox1);
  TrackBar1 = new QSlider(Qt::Horizontal, GroupBox1);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(1, 30);
  // The handlers are connected at the end of this method, so this setValue runs no handler; Label1
  // is written by hand to read 1.8 for position 18, and later moves rewrite it through GammaLabel.
  TrackBar1->setValue(18);
  TrackBar1->setTickPosition(QSlider::TicksBothSides);
  Label1 = new QLabel(QStringLiteral("1.8     "), GroupBox1);
  Label1->setObjectName(QStringLiteral("Label1"));
  gammaRow->addWidget(TrackBar1, 1);
  gammaRow->addWidget(Label1);
  box->addWidget(GroupBox1);

  GroupBox2 = new QGroupBox(QStringLiteral("Max"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  auto* maxGrid = new QGridLayout(GroupBox2);
  for (int k = 0; k < 4; ++k) {
    ChannelLabels[k] = new QLabel(QStringLiteral("CH%1").arg(k + 1), GroupBox2);
    ChannelLabels[k]->setObjectName(QStringLiteral("Label%1").arg(k + 2));
    MaxBars[k] = new QSlider(Qt::Horizontal, GroupBox2);
    MaxBars[k]->setObjectName(QStringLiteral("TrackBar%1").arg(k + 2));
    MaxBars[k]->setRange(0, 255);
    // Each bar starts at its top, 255, which the label shows as 100%.
    MaxBars[k]->setValue(255);
    MaxBars[k]->setTickPosition(QSlider::NoTicks);
    MaxLabels[k] = new QLabel(QStringLiteral("100%"), GroupBox2);
    MaxLabels[k]->setObjectName(QStringLiteral("Label%1").arg(k + 6));
    MaxLabels[k]->setMinimumWidth(56);
    maxGrid->addWidget(ChannelLabels[k], k, 0);
    maxGrid->addWidget(MaxBars[k], k, 1);
    maxGrid->addWidget(MaxLabels[k], k, 2);
  }
  box->addWidget(GroupBox2);

  GroupBox3 = new QGroupBox(this);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  auto* orderGrid = new QGridLayout(GroupBox3);
  for (int k = 0; k < 4; ++k) {
    ChannelBoxes[k] = new QGroupBox(QStringLiteral("CH%1").arg(k + 1), GroupBox3);
    ChannelBoxes[k]->setObjectName(QStringLiteral("GroupBox%1").arg(k + 4));
    auto* inner = new QVBoxLayout(ChannelBoxes[k]);
    ColorBoxes[k] = new QComboBox(ChannelBoxes[k]);
    ColorBoxes[k]->setObjectName(QStringLiteral("ColorBox%1").arg(k + 1));
    inner->addWidget(ColorBoxes[k]);
    // Two columns: row k / 2 and column k % 2, so box 3 sits at row 1, column 1, and the order
    // text takes row 2.
    orderGrid->addWidget(ChannelBoxes[k], k / 2, k % 2);
    // Only the user's choice swaps; the selections set by the swap itself
    // must not come back here.
    connect(ColorBoxes[k], &QComboBox::activated, this, [this, k] { ColorBoxChange(k); });
  }
  Label10 = new QLabel(QStringLiteral("RGBW： "), GroupBox3);
  Label10->setObjectName(QStringLiteral("Label10"));
  Edit1 = new QLineEdit(GroupBox3);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // Only shows the order that RefreshOrder writes; it is not typed into.
  Edit1->setEnabled(false);
  QFont bold = Edit1->font();
  bold.setBold(true);
  Edit1->setFont(bold);
  orderGrid->addWidget(Label10, 2, 0);
  orderGrid->addWidget(Edit1, 2, 1);
  box->addWidget(GroupBox3);

  CheckBox1 = new QCheckBox(QStringLiteral("PWM~"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  box->addWidget(CheckBox1);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItem(QStringLiteral("ALL"));
  ComboBox1->setCurrentIndex(0);
  box->addWidget(ComboBox1);
  box->addStretch(1);

  auto* buttons = new QHBoxLayout;
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  box->addLayout(buttons);

  // Connected after every widget exists and holds its starting value, so building the form does
  // not write to FMain.output.
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  for (int k = 0; k < 4; ++k) connect(MaxBars[k], &QSlider::valueChanged, this, [this, k] { TrackBarMaxChange(k); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// Puts the channel order back to its default, gamma and brightness to their defaults, and reads
// the firmware.
void TForm10::FormCreate() {
  FMain.output.rgb_ord = DefaultRgbOrd();
  FGamma = kDefaultGamma;
  FBrightnessPct = 100;
  FBrightnessMode = bmHSV_VScale;
  LoadFirmware();
}

// Afterwards either FFirmware holds the values and FFirmwareError is empty, or FFirmware is empty
// and the error is kept for CanWrite to show.
void TForm10::LoadFirmware() {
  const fs::path file = FMain.Folders().program / "system" / kVqmorFirmwareFile;
  try {
    FFirmware = LoadVqmorFirmware(file);
    FFirmwareError = {};
  } catch (const UserError& e) {
    FFirmware.reset();
    FFirmwareError = e.Text;
  } catch (const std::exception& e) {
    FFirmware.reset();
    // Other failures keep their raw text as a value, with no translation.
    FFirmwareError = UserText::Value(e.what());
  }
}

void TForm10::showEvent(QShowEvent* event) {
  // Centred on the owner before the base class shows the window.
  if (QWidget* owner = parentWidget()) {
    move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
  FormShow();
}

// Boxes 0 to 2 get R, G and B and select their rgb_ord entry; box 3 is cleared and stays empty.
void TForm10::FormShow() {
  // Cleared first, so showing the dialog again does not add the items twice.
  for (QComboBox* b : ColorBoxes) b->clear();
  ChannelBoxes[3]->setVisible(true);
  for (int k = 0; k < 3; ++k) {
    for (const BoxColour& c : kBoxColours) ColorBoxes[k]->addItem(Swatch(c.colour), QString::fromLatin1(c.name));
    // setCurrentIndex does not emit activated, so this does not start a swap.
    ColorBoxes[k]->setCurrentIndex(FMain.output.rgb_ord[k].ID);
  }
  // The maxima's mode comes from the first controller; without one there is
  // nothing to show them for.
  if (FMain.Document().Controllers.empty()) {
    Prompts().Message(this, QStringLiteral("List index out of bounds (0)"));
    return;
  }
  // Each bar is reapplied, so the labels and color_max follow the mode of whichever controller is
  // now first.
  for (int k = 0; k < 4; ++k) TrackBarMaxChange(k);
  RefreshOrder();
  for (int k = 0; k < 4; ++k) FMain.output.color_max[k] = static_cast<std::uint8_t>(MaxBars[k]->value());
}

// Empty when the list is empty or its first entry is null.
std::optional<std::int32_t> TForm10::FirstControllerID() const {
  const ControllerList& list = FMain.Document().Controllers;
  if (list.empty() || !list.front()) return std::nullopt;
  return list.front()->controllerID;
}

// Takes gamma and its label from the slider position, then rebuilds the tables with the current
// maxima.
void TForm10::TrackBar1Change() {
  FGamma = GammaFromPosition(TrackBar1->value());
  Label1->setText(Q(GammaLabel(TrackBar1->value())));
  setgamaa(FGamma);
}

// The position is converted in the mode of the first controller's id, stored in color_max and
// labelled. Some modes also need the gamma tables rebuilt, because setgamaa builds them from
// color_max.
void TForm10::TrackBarMaxChange(int k) {
  if (k < 0 || k > 3) return;
  // Without controllers the bars act in the plain mode.
  const std::int32_t id = FirstControllerID().value_or(0);
  const std::uint8_t value = ChannelMaxFromPosition(id, MaxBars[k]->value());
  FMain.output.color_max[k] = value;
  MaxLabels[k]->setText(Q(ChannelMaxLabel(id, value)));
  if (ChannelMaxRebuildsGamma(id)) setgamaa(GammaFromPosition(TrackBar1->value()));
}

void TForm10::ColorBoxChange(int n) {
  if (n < 0 || n > 3) return;
  QComboBox* b = ColorBoxes[n];
  // An empty box, such as box 3, has index -1 and is ignored.
  if (b->currentIndex() < 0) return;
  cl_ordcolor(b->currentText().toStdString(), n);
}

// The swap can move another channel's colour, so RefreshOrder realigns every box with rgb_ord
// afterwards.
void TForm10::cl_ordcolor(const std::string& s, int n) {
  SwapChannelOrder(FMain.output.rgb_ord, s, n);
  RefreshOrder();
}

void TForm10::RefreshOrder() {
  for (int k = 0; k < 4; ++k) {
    // Boxes without items are skipped, so box 3 keeps no selection.
    if (ColorBoxes[k]->count() > 0) ColorBoxes[k]->setCurrentIndex(FMain.output.rgb_ord[k].ID);
  }
  Edit1->setText(Q(ChannelOrderText(ChannelOrderOf(FMain.output.rgb_ord))));
}

// The tables depend on both gamma and color_max, so they are rebuilt whenever either one changes.
void TForm10::setgamaa(double gmm) { gamma_table = BuildGammaTables(gmm, FMain.output.color_max); }

void TForm10::Button1Click() {
  // Repeats the capture check behind the disabled button, for calls that do not come from the
  // button.
  if (FMain.VideoCaptureRunning) return;
  // Rebuilds the tables from the slider, so the files use the values on screen.
  setgamaa(GammaFromPosition(TrackBar1->value()));
  if (!CanWrite()) return;

  // The picker opens at the last folder chosen; an empty answer or cancelling does nothing.
  const std::optional<QString> chosen = Prompts().ChooseFolder(this, FLastFolder);
  if (!chosen || chosen->isEmpty()) return;
  FLastFolder = *chosen;

  fs::path folder;
  try {
    // The choice is resolved against z_path; a refused folder is explained through
    // OutputFolderText and nothing is written.
    folder = ResolveOutputFolder(PathOf(*chosen), FMain.z_path);
  } catch (const OutputFolderError& e) {
    Prompts().Message(this, OutputFolderText(e));
    return;
  }
  out_path = FolderText(folder);

  // Cleared, so an earlier OK that stopped before writing cannot leave a replace pending.
  FReplaceOutput = false;
  try {
    // Makes or replaces the folder; a failure is told with the system's cause.
    const auto folderStep = [&](void (*step)(const fs::path&), const char* key, const char* english) {
      try {
        step(folder);
        return true;
      } catch (const fs::filesystem_error& e) {
        Prompts().Message(this, UiText(key, english).arg(FolderText(folder), Q(e.code().message())));
        return false;
      }
    };
    std::error_code ec;
    // symlink_status does not follow a link, so a link counts as existing. The error_code form
    // gives a not-found status for a missing path instead of throwing.
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (fs::exists(status)) {
      const QString text = UiText("msg_out_folder_exists", "The folder %1 exists. Delete it?")
                               .arg(FolderText(folder.filename()));
      // Yes empties the folder only once the new files are complete, so a
      // failed run cannot lose the earlier output.
      FReplaceOutput = Prompts().AskYesNo(this, QStringLiteral("提示"), text);
      // After a Yes, a path that is not a real directory (a file or a link) is recreated now; a
      // real folder is left for the job to replace once the new files are complete.
      if (FReplaceOutput && !fs::is_directory(status) &&
          !folderStep(RecreateFolder, "msg_out_folder_not_replaced",
                      "The folder %1 cannot be replaced: %2")) {
        return;
      }
    } else if (!folderStep(CreateFolder, "msg_out_folder_not_made", "The folder %1 cannot be made: %2")) {
      return;
    }
  } catch (const std::exception& e) {
    Prompts().Message(this, Q(e.what()));
    return;
  }
  out_bin();
}

// Checked both on OK and again in out_bin, because out_bin is public.
bool TForm10::CanWrite() {
  if (FMain.Document().Controllers.empty()) {
    Prompts().Message(this, UiText("msg_out_no_controllers", "There are no controllers to write."));
    return false;
  }
  if (!FFirmware) {
    Prompts().Message(
        this, UiText("msg_out_no_firmware", "Cannot read the controller firmware values: %1").arg(UiText(FFirmwareError)));
    return false;
  }
  return true;
}

// Clears the previous report first, so LastReport always describes this call, including an early
// return.
void TForm10::out_bin() {
  FLastReport = {};
  if (out_path.isEmpty() || !CanWrite()) return;
  const OutputSettings settings =
      OutputSettingsFrom(FMain.output, gamma_table, CheckBox1->isChecked(), FBrightnessPct, FBrightnessMode);
  OutputJob job;
  try {
    const LayoutDocument& doc = FMain.Document();
    job = MakeOutputJob(PathOf(out_path), doc.Graphs, doc.Controllers, &doc.Effects, settings, *FFirmware,
                        doc.UnwiredLamps);
    // Passes the user's answer to this job and clears it, so a later run cannot replace the folder
    // without asking again.
    job.replace_out_path = std::exchange(FReplaceOutput, false);
    FLastReport = RunJob(job);
  } catch (const std::exception& e) {
    // An exception from building or running the job becomes a single error with -1 ids, so it goes
    // through the same error display.
    FLastReport.errors.push_back({-1, -1, {}, e.what(), {}});
  }
  // Notices are shown whether or not the run succeeded.
  for (const UserText& notice : FLastReport.notices) Prompts().Message(this, UiText(notice));
  if (!FLastReport.ok()) {
    Prompts().Message(this, ErrorList(FLastReport));
    return;
  }
  // "OUT OK" only when every lamp is in the files; the folders are listed
  // since their numbers are not the drawing's controller numbers.
  // The dialog stays on top until it hides: the box must sit above it.
  const auto text = [this](const char* key, const std::string& fallback) {
    // Looks up each summary text in the language file for FMain.lg, with the given English as the
    // fallback.
    return LanguageText(FMain.Folders().program, FMain.lg, key, Q(fallback)).toStdString();
  };
  Prompts().Message(this, Q(OutputRunSummary(job, FLastReport, text)));
  hide();
}

// BusyScope marks the main window busy for the whole run, until this method returns or throws.
OutputReport TForm10::RunJob(const OutputJob& job) {
  TForm1::BusyScope busy(FMain);
  // A 0..0 range makes the dialog a busy indicator rather than a percentage.
  QProgressDialog progress(UiText("msg_out_writing", "Writing the controller files..."), QString(), 0, 0, this);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(500);
  progress.setCancelButton(nullptr);

  OutputReport report;
  std::exception_ptr failure;
  QEventLoop loop;
  BackgroundJob writer;
  // The worker writes report or failure; the second callback ends the loop. The lambdas capture
  // locals by reference, which outlive the worker's use of them because exec returns only once
  // that loop has been told to quit.
  writer.Start(
      [&] {
        try {
          report = WriteControllerFiles(job);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      [&loop] { loop.quit(); });
  // The progress dialog is application-modal, so nothing can change the
  // frames the job reads while the loop runs. It shows itself after its
  // minimum duration; setValue is not called since it would run the events
  // (and the job's finish) before the loop.
  loop.exec();
  // A worker failure is rethrown here, on the GUI thread, so out_bin's catch turns it into an
  // error.
  if (failure) std::rethrow_exception(failure);
  return report;
}

void TForm10::Button2Click() { hide(); }

// Clamped to 0..100, so 150 becomes 100 and -5 becomes 0.
void TForm10::SetBrightnessPct(std::int32_t Pct) { FBrightnessPct = Pct < 0 ? 0 : (Pct > 100 ? 100 : Pct); }

void TForm10::SetBrightnessMode(TBrightnessMode Mode) { FBrightnessMode = Mode; }

// Adjusts the three bytes in place with the dialog's brightness percentage and mode.
void TForm10::AdjustRGBPerceptual(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const {
  const TRGB c = AdjustBrightnessPerceptual(TRGB{r, g, b}, FBrightnessPct, FBrightnessMode);
  r = c.R;
  g = c.G;
  b = c.B;
}

}  // namespace qv

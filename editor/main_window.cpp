/*
 * Builds the main editor window and carries it through its life. The constructor makes an empty
 * document, then BuildControls makes the menus, toolbar, splitter panes, frame panel, status bar
 * and timers and connects their handlers, and FormCreate reads the start-up configuration, loads
 * the home glyph and panel cursor, resets the document through initialize and sizes the window.
 * FormShow runs on each programmatic show and starts the update check, and FormDestroy, called
 * from the destructor, takes the document apart in a fixed order. Qt's close, wheel and mouse
 * events are passed on to the Form* handlers.
 */
#include "editor/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "editor/branding_login_dialog.h"
#include "editor/command_needs.h"
#include "editor/forms.h"
#include "editor/import_dialog.h"
#include "editor/product_dialog.h"
#include "editor/screen_fit.h"
#include "editor/frame_strip.h"
#include "editor/layout_view.h"
#include "editor/core/startup_config.h"
#include "editor/tool_icons.h"
#include "editor/tool_strip.h"
#include "editor/user_prompts.h"
#include "editor/core/view_transform.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/frame_store.h"
#include "layout_core/opengl_renderer.h"
#include "layout_core/quad_tree.h"

namespace qv {

// The destructor clears this only while it still points at the window being destroyed, so
// destroying any other TForm1 leaves it alone.
TForm1* Form1 = nullptr;

namespace {

// The home button is 99 pixels high and the toolbar margins are 3 above and 3 below, so 99 + 3 + 3
// = 105.
constexpr int kToolbarHeight = 105;
// These are the design widths of status panels 0 to 5, in order, and they total 1420 pixels. Each
// is passed to StatusPanel as both its preferred and its maximum width.
constexpr int kStatusWidths[6] = {200, 500, 200, 220, 200, 100};

// A status bar panel as wide as its design width while there is room, and
// narrower in a window too small for all six.
class StatusPanel : public QLabel {
 public:
  // The Maximum policy lets the status bar shrink a panel below its hint but never grow it. The
  // maximum width caps it at the design width.
  StatusPanel(int width, const QString& text, QWidget* parent) : QLabel(text, parent), FWidth(width) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setMaximumWidth(width);
  }
  // The status bar gives each panel its design width while the window is wide enough.
  QSize sizeHint() const override { return {FWidth, QLabel::sizeHint().height()}; }
  // A zero minimum width lets a narrow window squeeze the panels down, instead of the panels
  // forcing the window wider.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 private:
  int FWidth;
};

// The hot spot of a Windows cursor file, read from its first directory entry.
QPoint CursorHotSpot(const QByteArray& bytes) {
  if (bytes.size() < 22) return {0, 0};
  // Each byte goes through unsigned char so that values of 0x80 and above are not sign-extended.
  // For example, bytes 0x05 0x01 give 5 | (1 << 8) = 261.
  auto u16 = [&](int at) {
    return static_cast<int>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  if (u16(2) != 2) return {0, 0};
  return {u16(10), u16(12)};
}

}  // namespace

// The program folder is the executable's directory, and the current folder is the process's
// working directory when this runs.
AppFolders AppFolders::FromApplication() {
  AppFolders f;
  f.program = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
  f.current = std::filesystem::path(QDir::currentPath().toStdString());
  return f;
}

// The document exists before BuildControls. BuildControls must run before FormCreate, because
// FormCreate uses home, the language actions, Panel3 and the frame strips.
TForm1::TForm1(AppFolders folders, QWidget* parent)
    : QMainWindow(parent),
      FDocument(std::make_unique<LayoutDocument>()),
      FFolders(std::move(folders)) {
  setObjectName(QStringLiteral("Form1"));
  BuildControls();
  FormCreate();
}

TForm1::~TForm1() {
  FormDestroy();
  if (Form1 == this) Form1 = nullptr;
}

// The page must already have a layout. Buttons are appended in call order, so the toolbar order is
// the order of the calls in BuildControls. `image` is the index passed to ToolIcon and need not
// follow the button order.
QToolButton* TForm1::AddToolButton(QWidget* page, const char* name, const QString& caption, int image) {
  auto* b = new QToolButton(page);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setIcon(ToolIcon(image));
  b->setIconSize(QSize(36, 36));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  b->setMinimumSize(64, 68);
  page->layout()->addWidget(b);
  return b;
}

void TForm1::BuildControls() {
  // Menus.
  FFileMenu = menuBar()->addMenu(QStringLiteral("File"));
  Open1 = FFileMenu->addAction(QStringLiteral("Open"));
  Dxf1 = FFileMenu->addAction(QStringLiteral("Dxf"));
  QMenu* product = menuBar()->addMenu(QStringLiteral("Product"));
  Flag1 = product->addAction(QStringLiteral("Flag"));
  QMenu* system = menuBar()->addMenu(QStringLiteral("System"));
  Backgroundpoint1 = system->addAction(QStringLiteral("Background point"));
  // The action starts unchecked, so BackgroundPointsShown is false until the user turns it on.
  // Toggling it repaints the view.
  Backgroundpoint1->setCheckable(true);
  Backgroundpoint1->setChecked(false);

  auto* central = new QWidget(this);
  auto* vbox = new QVBoxLayout(central);
  vbox->setContentsMargins(0, 0, 0, 0);
  vbox->setSpacing(0);

  // Toolbar: the home button, then one tab page of command buttons.
  auto* toolbar = new QWidget(central);
  toolbar->setFixedHeight(kToolbarHeight);
  auto* tbox = new QHBoxLayout(toolbar);
  tbox->setContentsMargins(3, 3, 3, 3);
  tbox->setSpacing(4);
  home = new QToolButton(toolbar);
  home->setObjectName(QStringLiteral("home"));
  home->setFixedSize(99, 99);
  home->setIconSize(QSize(72, 72));
  home->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  home->setText(QStringLiteral(" "));
  tbox->addWidget(home);
  TabControl1 = new QTabWidget(toolbar);
  ToolStrip1 = new ToolStrip;
  QWidget* page = ToolStrip1->Page();
  TabControl1->addTab(ToolStrip1, QStringLiteral("工具"));
  tbox->addWidget(TabControl1, 1);

  // Each button's object name is set from `name`.
  b_Load = AddToolButton(page, "b_Load", QStringLiteral("打开"), 0);
  i_dxf = AddToolButton(page, "i_dxf", QStringLiteral("导入DXF"), 1);
  b_save = AddToolButton(page, "b_save", QStringLiteral("保存"), 2);
  lock = AddToolButton(page, "lock", QStringLiteral("设计"), 5);
  lock->setCheckable(true);
  copy2 = AddToolButton(page, "copy2", QStringLiteral("复制"), 3);
  pate2 = AddToolButton(page, "pate2", QStringLiteral("粘贴"), 6);
  double_ = AddToolButton(page, "double", QStringLiteral("节拍加倍"), 7);
  delcir = AddToolButton(page, "delcir", QStringLiteral("删除"), 8);
  b_video = AddToolButton(page, "b_video", QStringLiteral("视频录制"), 9);
  b_screenshot = AddToolButton(page, "b_screenshot", QStringLiteral("截屏录制"), 10);
  Animatio = AddToolButton(page, "Animatio", QStringLiteral("画板"), 11);
  b_word = AddToolButton(page, "b_word", QStringLiteral("文字"), 12);
  stop = AddToolButton(page, "stop", QStringLiteral("停止"), 13);
  play = AddToolButton(page, "play", QStringLiteral("播放"), 14);
  First = AddToolButton(page, "First", QStringLiteral("首帧"), 15);
  last = AddToolButton(page, "last", QStringLiteral("末帧"), 16);
  b_outbmp = AddToolButton(page, "b_outbmp", QStringLiteral("导出底图"), 17);
  b_outsd = AddToolButton(page, "b_outsd", QStringLiteral("BIN文件"), 18);
  b_language = AddToolButton(page, "b_language", QStringLiteral("Language"), 19);
  // The trailing stretch packs the buttons to the left. The static_cast requires the ToolStrip
  // page's layout to be a QHBoxLayout.
  static_cast<QHBoxLayout*>(page->layout())->addStretch(1);
  // This is the language menu. FormCreate checks one of its two items from the configuration's lg.
  PopupMenu1 = new QMenu(this);
  MenuItem19 = PopupMenu1->addAction(QStringLiteral("中文"));
  MenuItem19->setCheckable(true);
  MenuItem20 = PopupMenu1->addAction(QStringLiteral("English"));
  MenuItem20->setCheckable(true);
  vbox->addWidget(toolbar);

  // Left pages (tabs hidden), the view, and the frame panel below.
  Splitter2 = new QSplitter(Qt::Vertical, central);
  Splitter2->setChildrenCollapsible(false);
  Splitter1 = new QSplitter(Qt::Horizontal, Splitter2);
  Splitter1->setChildrenCollapsible(false);
  // The 153-pixel width matches the first size FormCreate gives Splitter1.
  PageControl1 = new QStackedWidget(Splitter1);
  PageControl1->setFixedWidth(153);

  auto* page0 = new QWidget;
  auto* p0 = new QVBoxLayout(page0);
  p0->setContentsMargins(0, 0, 0, 0);
  p0->setSpacing(2);
  Button1 = new QPushButton(QStringLiteral("Controllers"), page0);
  TreeView1 = new QTreeWidget(page0);
  TreeView1->setHeaderHidden(true);
  p0->addWidget(Button1);
  p0->addWidget(TreeView1, 1);
  PageControl1->addWidget(page0);

  auto* page1 = new QWidget;
  auto* p1 = new QVBoxLayout(page1);
  p1->setContentsMargins(0, 0, 0, 0);
  p1->setSpacing(2);
  Button2 = new QPushButton(page1);
  TreeView2 = new QTreeWidget(page1);
  TreeView2->setHeaderHidden(true);
  TreeView2->setRootIsDecorated(false);
  auto* effectButtons = new QHBoxLayout;
  b_cj_add = new QPushButton(QStringLiteral("增加"), page1);
  b_cj_add->setObjectName(QStringLiteral("b_cj_add"));
  b_cj_del = new QPushButton(QStringLiteral("删除"), page1);
  b_cj_del->setObjectName(QStringLiteral("b_cj_del"));
  effectButtons->addWidget(b_cj_add);
  effectButtons->addWidget(b_cj_del);
  p1->addWidget(Button2);
  p1->addWidget(TreeView2, 1);
  p1->addLayout(effectButtons);
  PageControl1->addWidget(page1);
  // Index 1, the effects page, is the page shown at start; index 0 is the controller page.
  PageControl1->setCurrentIndex(1);

  Panel3 = new TLayoutView(*this, Splitter1);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setMinimumSize(100, 100);
  // The progress bar is a hidden child overlaid on the view's top-left corner.
  ProgressBar1 = new QProgressBar(Panel3);
  ProgressBar1->setGeometry(10, 10, 300, 18);
  ProgressBar1->hide();
  Splitter1->addWidget(PageControl1);
  Splitter1->addWidget(Panel3);
  // Stretch goes to index 1, the view, so resizing the window widens the view and not the
  // fixed-width page column.
  Splitter1->setStretchFactor(1, 1);

  Panel5 = new QWidget(Splitter2);
  Panel5->setObjectName(QStringLiteral("Panel5"));
  Panel5->setFixedHeight(115);
  auto* p5 = new QHBoxLayout(Panel5);
  p5->setContentsMargins(2, 2, 2, 2);
  auto* channels = new QVBoxLayout;
  auto smallButton = [this](const QString& text) {
    auto* b = new QToolButton(Panel5);
    b->setText(text);
    b->setFixedSize(25, 25);
    return b;
  };
  auto* channelRow = new QHBoxLayout;
  SpeedButton28 = smallButton(QStringLiteral("R"));
  SpeedButton29 = smallButton(QStringLiteral("G"));
  SpeedButton30 = smallButton(QStringLiteral("B"));
  SpeedButton31 = smallButton(QStringLiteral("W"));
  SpeedButton31->setToolTip(QStringLiteral("W 第四通道"));
  for (QToolButton* b : {SpeedButton28, SpeedButton29, SpeedButton30, SpeedButton31}) channelRow->addWidget(b);
  layer = new QToolButton(Panel5);
  layer->setObjectName(QStringLiteral("layer"));
  layer->setText(QStringLiteral("层"));
  auto* playRow = new QHBoxLayout;
  Button3 = smallButton(QStringLiteral("▶"));
  Button4 = smallButton(QStringLiteral("❚❚"));
  Button5 = smallButton(QStringLiteral("|◀"));
  Button6 = smallButton(QStringLiteral("▶|"));
  for (QToolButton* b : {Button3, Button4, Button5, Button6}) playRow->addWidget(b);
  channels->addLayout(channelRow);
  channels->addWidget(layer);
  channels->addLayout(playRow);
  p5->addLayout(channels);
  auto* strips = new QVBoxLayout;
  // StringGrid2 starts disabled.
  StringGrid1 = new FrameStrip(2, Panel5);
  StringGrid2 = new FrameStrip(1, Panel5);
  StringGrid2->setEnabled(false);
  ScrollBar1 = new QScrollBar(Qt::Horizontal, Panel5);
  // A maximum of 0 gives the scroll bar no range.
  ScrollBar1->setMaximum(0);
  strips->addWidget(StringGrid1);
  strips->addWidget(StringGrid2);
  strips->addWidget(ScrollBar1);
  p5->addLayout(strips, 1);
  // The frame panel starts hidden and, when shown, is fixed at 115 pixels high.
  Panel5->hide();
  Splitter2->addWidget(Splitter1);
  Splitter2->addWidget(Panel5);
  Splitter2->setStretchFactor(0, 1);
  vbox->addWidget(Splitter2, 1);
  setCentralWidget(central);

  // Status bar: six panels.
  StatusBar2 = new QStatusBar(this);
  StatusBar2->setFixedHeight(25);
  StatusBar2->setSizeGripEnabled(false);
  const QString startTexts[6] = {QString(), QString(), QStringLiteral("ROW                 COL"), QStringLiteral(" "),
                                 QStringLiteral(" "), QStringLiteral("WS2811")};
  // StatusPanels[i] pairs with kStatusWidths[i] and startTexts[i]. StatusText and SetStatusText
  // index it with at(), so any i outside 0 to 5 throws std::out_of_range.
  for (int i = 0; i < 6; ++i) {
    auto* l = new StatusPanel(kStatusWidths[i], startTexts[i], StatusBar2);
    l->setFrameShape(QFrame::StyledPanel);
    StatusBar2->addWidget(l);
    StatusPanels.push_back(l);
  }
  setStatusBar(StatusBar2);

  // Timers, all off at start.
  Timer1 = new QTimer(this);
  Timer1->setInterval(30);
  tim_mov = new QTimer(this);
  tim_mov->setInterval(500);
  FScaleTimer = new QTimer(this);
  FScaleTimer->setInterval(800);
  Timer2 = new QTimer(this);
  Timer2->setInterval(10000);
  connect(FScaleTimer, &QTimer::timeout, this, [this] { FScaleTimerTimer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

  // Handlers.
  connect(b_Load, &QToolButton::clicked, this, [this] { b_LoadClick(); });
  connect(Open1, &QAction::triggered, this, [this] { b_LoadClick(); });
  connect(i_dxf, &QToolButton::clicked, this, [this] { i_dxfClick(); });
  connect(Dxf1, &QAction::triggered, this, [this] { i_dxfClick(); });
  connect(b_save, &QToolButton::clicked, this, [this] { b_saveClick(); });
  connect(lock, &QToolButton::clicked, this, [this] { lockClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
  connect(home, &QToolButton::clicked, this, [this] { homeClick(); });
  connect(Flag1, &QAction::triggered, this, [this] { Flag1Click(); });
  connect(b_outbmp, &QToolButton::clicked, this, [this] { b_outbmpClick(); });
  connect(Backgroundpoint1, &QAction::toggled, this, [this] { Panel3->update(); });
  // The effect, frame and language controls are wired in a separate call.
  ConnectFrameControls();
}

void TForm1::FormCreate() {
  // The default glyph loads first. A profile glyph then replaces it, and a profile glyph that
  // fails to load leaves the default in place.
  AddDLLPath();
  LoadHomeGlyph(FFolders.current / "system" / "cur" / "VQTN.bmp");
  lg = "cn";
  TotalFrames = 0;
  TotalFrames_d = 0;
  FDocument->Canvas.m_bool = false;

  Filename = (FFolders.program / "system" / "config.ini").string();
  const StartupConfig cfg = ReadStartupConfig(Filename);
  // When reading fails, lg stays "cn" and CaptionText stays empty, so the title is empty. If lg is
  // neither "cn" nor "en", both language items stay unchecked.
  if (cfg.loaded) {
    user_id = cfg.user_id;
    lg = cfg.lg;
    CaptionText = QString::fromStdString(cfg.caption);
    if (lg == "cn") {
      MenuItem19->setChecked(true);
      MenuItem20->setChecked(false);
    } else if (lg == "en") {
      MenuItem19->setChecked(false);
      MenuItem20->setChecked(true);
    }
    if (cfg.hasProfile) {
      VersionURL = cfg.VersionURL;
      z_path = cfg.z_path;
      LoadHomeGlyph(FFolders.current / "system" / "cur" / cfg.glyph);
    }
  } else {
    // Start-up goes on with the defaults after the message.
    ShowMessage("Error: " + cfg.error);
  }

  // This has to follow BuildControls, because the cursor is set on Panel3.
  LoadPanelCursor(FFolders.current / "system" / "cur" / "12.cur");
  initialize();
  initialize_gl();
  setWindowTitle(CaptionText);
  // The filter alternates description and pattern list, separated by '|'.
  MediaFilter = QStringLiteral(
      "Video/Audio/Picture "
      "Files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*."
      "TS;*.VOB;*.WMV;*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;"
      "*.WMA;*SWF;*.BMP;*.GIF;*.JPEG;*.JPG;*.PNG;|VQ/KVN|*.vq;*.kvn|SWF Files|*.swf|Video "
      "Files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*."
      "TS;*.VOB;*.WMV;|Audio "
      "Files|*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*.WMA;*"
      "SWF;|Picture Files|*.BMP;*.GIF;*.JPEG;*.JPG;*.PNG;|All Files|*.*");

  // Centred on the desktop with a client area of 1503 x 953, or as much of
  // it as a smaller screen has room for.
  FitWindowOnScreen(*this, QSize(1503, 953 + menuBar()->sizeHint().height()));
  // With the full 1503-pixel width, the sizes are {153, 1350}. On a screen narrower than 253
  // pixels the view still asks for 100.
  Splitter1->setSizes({153, std::max(100, width() - 153)});
}

// LibraryFolder is set even when the folder is missing; the only effect of a missing folder is the
// message. The error_code overload makes a filesystem error count as a missing folder instead of
// throwing.
void TForm1::AddDLLPath() {
  const std::filesystem::path folder = FFolders.program / "system";
  LibraryFolder = folder;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) ShowMessage("DLL 目录不存在: " + folder.string());
}

void TForm1::LoadHomeGlyph(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  QPixmap pm;
  // On a failed load, both the icon and HomeGlyphPath keep their earlier values.
  if (!pm.load(path)) return;
  home->setIcon(QIcon(pm));
  HomeGlyphPath = path;
}

// The file is decoded first as a cursor and then as an icon. If the file cannot be opened or
// decoded, the cursor and PanelCursorPath are left unchanged. An icon file gets hot spot (0, 0).
void TForm1::LoadPanelCursor(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = f.readAll();
  QImage image = QImage::fromData(bytes, "CUR");
  if (image.isNull()) image = QImage::fromData(bytes, "ICO");
  if (image.isNull()) return;
  const QPoint hot = CursorHotSpot(bytes);
  Panel3->setCursor(QCursor(QPixmap::fromImage(image), hot.x(), hot.y()));
  PanelCursorPath = path;
}

// This resets the tools, timers, strips and document to an empty state.
void TForm1::initialize() {
  i_dxf->setChecked(false);
  for (QToolButton* b : {delcir, b_video, b_word, b_screenshot, b_outsd}) {
    b->setChecked(false);
    b->setEnabled(false);
  }
  b_outbmp->setChecked(false);
  b_outbmp->setEnabled(true);
  Timer1->stop();
  tim_mov->stop();
  StringGrid1->SetSelection(0, StringGrid1->Row());

  // The inverted extents (min = kMaxSingle, max = -kMaxSingle) mean the first point added sets
  // both the minimum and the maximum.
  Bounds = TRectF{kMaxSingle, kMaxSingle, -kMaxSingle, -kMaxSingle};
  BgQuad = std::make_unique<TBgPointQuadTree>(Bounds, 20);
  // The chains and the references into them are cleared before the index and the controllers are
  // replaced.
  ClearGraphs();
  FDocument->QuadTree = std::make_unique<TQuadTree>(TRectF{0, 0, 1000, 1000});
  FDocument->Controllers.clear();
  FDocument->BgPoints = std::make_unique<TBgPointList>();
  // The background point list is new, so the lattice must be rebuilt.
  FLatticeStale = true;
  FDocument->Effects.clear();
  TotalFrames = 0;
  StringGrid1->SetColCount(0);
  StringGrid2->SetColCount(0);
  FDocument->Drawing.reset();

  set_p_canvas(z_canvas_class::NewDocument());
  FIsMiddleDragging = false;
}

// p_canvas returns a copy, so clearing the busy flag takes a copy, an edit and set_p_canvas. Each
// call reruns the update check and restarts Timer2.
void TForm1::FormShow() {
  CheckAndUpdate();
  Timer2->start();
  z_canvas_class c = p_canvas();
  c.m_bool = false;
  set_p_canvas(c);
  // Captions and the view size are applied only once a renderer exists.
  if (Renderer) {
    langselec("lg");
    Panel3Resize();
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A non-spontaneous show comes from show() in the program, not from the window system, for
  // example when restoring a minimised window. So FormShow runs once per show().
  if (!event->spontaneous()) FormShow();
}

// The timers stop first, so no timeout runs against a half-removed document.
void TForm1::FormDestroy() {
  TotalFrames = 0;
  Timer1->stop();
  Timer2->stop();
  FScaleTimer->stop();
  // The index refers into the chains and the reader's ports: it goes first.
  if (FDocument->QuadTree) FDocument->QuadTree->Clear();
  for (auto& ctl : FDocument->Controllers) ctl->portlist.clear();
  FDocument->Drawing.reset();
  // The view gives up the renderer before the form's own pointer to it is reset.
  if (Panel3) Panel3->ReleaseRenderer();
  Renderer.reset();
  FDocument->BgPoints.reset();
  BgQuad.reset();
  FDocument->Effects.clear();
  FDocument->Controllers.clear();
  FDocument->Graphs.clear();
  FDocument->QuadTree.reset();
}

void TForm1::set_p_canvas(const z_canvas_class& canvas) {
  FDocument->Canvas = canvas;
  // For example, a GlobalScale of 0 or NaN is stored as 1.
  FDocument->Canvas.GlobalScale = UsableScale(FDocument->Canvas.GlobalScale);
}

// Every call, even one that only reads, marks the lattice stale, so the next use rebuilds it.
TBgPointList* TForm1::BgPoint() {
  // Whoever asks may change the list.
  FLatticeStale = true;
  return FDocument->BgPoints.get();
}

// The null check keeps this false if it is called before BuildControls has made the action.
bool TForm1::BackgroundPointsShown() const { return Backgroundpoint1 && Backgroundpoint1->isChecked(); }

void TForm1::ShowMessage(const std::string& text) { ShowMessage(QString::fromStdString(text)); }

void TForm1::ShowMessage(const QString& text) { Prompts().Message(this, text); }

QString TForm1::StatusText(int i) const { return StatusPanels.at(i)->text(); }

void TForm1::SetStatusText(int i, const QString& text) { StatusPanels.at(i)->setText(text); }

// The flag is set through a copy of the canvas record and set_p_canvas. The destructor sets it to
// false rather than restoring the earlier value.
TForm1::BusyScope::BusyScope(TForm1& form) : FForm(form) {
  z_canvas_class c = FForm.p_canvas();
  c.m_bool = true;
  FForm.set_p_canvas(c);
}

TForm1::BusyScope::~BusyScope() {
  z_canvas_class c = FForm.p_canvas();
  c.m_bool = false;
  FForm.set_p_canvas(c);
}

// While a capture runs, this does nothing. Otherwise it shows the existing import dialog and
// brings it to the front, and it does nothing when Form4 is null.
void TForm1::i_dxfClick() {
  if (RefusedWhileCapturing(*this)) return;
  if (Form4) {
    Form4->show();
    Form4->raise();
  }
}

void TForm1::homeClick() {
  if (Form2) Form2->show();
}

// This is refused during a capture, like the DXF import, and does nothing while Form3 is null.
void TForm1::Flag1Click() {
  if (RefusedWhileCapturing(*this)) return;
  if (Form3) Form3->show();
}

// A save that fails keeps the window, and the work, open.
bool TForm1::FormCloseQuery() { return MayReplaceDocument(); }

// Ignoring the event keeps the window open, so a cancelled or failed save leaves the work on
// screen.
void TForm1::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    QMainWindow::closeEvent(event);
  } else {
    event->ignore();
  }
}

void TForm1::wheelEvent(QWheelEvent* event) {
  // Only the vertical wheel delta is used. Horizontal-only wheel events, and any FormMouseWheel
  // declines, go on to QMainWindow.
  if (event->angleDelta().y() != 0 && FormMouseWheel(event->angleDelta().y(), event->globalPosition().toPoint())) {
    event->accept();
  } else {
    QMainWindow::wheelEvent(event);
  }
}

// Coordinates are in the window's own coordinate system. The base handler still runs after the
// form handler, for presses, moves and releases alike.
void TForm1::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseDown(event->button(), p.x(), p.y());
  QMainWindow::mousePressEvent(event);
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseMove(p.x(), p.y());
  QMainWindow::mouseMoveEvent(event);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseUp(event->button(), p.x(), p.y());
  QMainWindow::mouseReleaseEvent(event);
}

}  // namespace qv

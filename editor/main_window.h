#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/controller_builder.h"
#include "layout_core/controller.h"
#include "layout_core/document_host.h"
#include "layout_core/graph.h"
#include "layout_core/layout_document.h"
#include "layout_core/layout_records.h"
#include "layout_core/user_text.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace qv {

class EffectFolders;
class FrameStrip;
class TBgPointQuadTree;
class TFrameGraphManager;
class TLayoutView;
class TOpenGLRenderer;
class ToolStrip;
class UpdateRoad;
struct UpdateCheckResult;

// The two folder roots: configuration, language files and the catalogue live
// under the program's folder; glyphs and the cursor under the current folder.
struct AppFolders {
  std::filesystem::path program;
  std::filesystem::path current;
  static AppFolders FromApplication();
};

// The main editor window. It holds the document (LayoutDocument) and shows
// it; an import or a project read builds a new document and the window swaps
// it in whole. The renderer stays with the window: it needs its GL context.
// Dialogs reach the document through Form1->Document().
class TForm1 : public QMainWindow, public DocumentHost {
  Q_OBJECT

 public:
  explicit TForm1(AppFolders folders, QWidget* parent = nullptr);
  ~TForm1() override;

  // Document host.
  z_canvas_class p_canvas() const override { return FDocument->Canvas; }
  // Copies the whole record in; a zoom that is not finite or not above 0
  // becomes 1 so the view never turns into NaN.
  void set_p_canvas(const z_canvas_class& canvas) override;
  TBgPointList* BgPoint() override;
  bool CancelRequested() const override { return false; }
  bool BackgroundPointsShown() const override;
  void MatrixControllers() override;
  void ShowMessage(const std::string& text) override;
  void ShowMessage(const QString& text);

  const AppFolders& Folders() const { return FFolders; }

  // Start-up and life.
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void initialize();
  // Captions from the language file of `lg`; `lang` is the key to read.
  void langselec(const std::string& lang);
  // The update check; it asks the profile's update address.
  void CheckAndUpdate();

  // The view.
  void initialize_gl();
  void RedrawAll();
  void DoZoomAtMouse(TPointF point, float factor);
  void DoPan(float dx, float dy);
  // The window's wheel event; true when it zoomed the view.
  bool FormMouseWheel(int wheelDelta, QPoint globalPos);
  void Panel3MouseDown(Qt::MouseButton button, int x, int y);
  void Panel3MouseMove(int x, int y);
  void Panel3MouseUp(Qt::MouseButton button, int x, int y);
  void FormMouseDown(Qt::MouseButton button, int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(Qt::MouseButton button, int x, int y);
  void Panel3Resize();
  void FScaleTimerTimer();
  void s_addcirClick();

  LayoutDocument& Document() { return *FDocument; }
  // The document has changes that are not in its project file.
  bool DocumentModified() const { return FDocument->Modified; }
  void SetDocumentModified(bool modified = true) { FDocument->Modified = modified; }
  // Asks whether to save a document with unsaved changes before it is
  // replaced (Save, Discard, Cancel); true to go on.
  bool MayReplaceDocument();
  // Closing with unsaved changes asks the same; false keeps the window.
  bool FormCloseQuery();

  // Import and controllers.
  void opendxf(const std::string& fil, const contro_parameters& tt_C);
  // The two halves of opendxf: what an import starts from (the canvas record
  // as it is, the view's size), and showing the document an import made in
  // place of the current one, with its warnings.
  DrawingImportOptions ImportOptions(const std::string& fil, const contro_parameters& tt_C) const;
  void CommitDrawing(DrawingImportResult result);
  void GenerateGraphsFromControllers();
  // The left page's controller tree.
  void ShowControllerTree(const ControllerTree& tree) { FillControllerTree(tree); }
  void BuildControllersFromGraphs(const TGraphList& SourceGraphs, ControllerList& tControllers,
                                  const contro_parameters& tt_c);
  void lockClick();
  void TreeView1Click();
  void Button1Click();
  // The import dialog's reset: one empty effect, Effect[1], selected, with
  // the strips and "TotalFrames:" showing it.
  void ResetEffectsToOne();
  // Status panel 0: the lamp grid's "ROW:" and "COL:" of the canvas record.
  void ShowLampGridSize();

  // Project files.
  void SaveGraphToFile(const std::string& FileName);
  void LoadGraphFromFile(const std::string& file_name);
  void b_LoadClick();
  void b_saveClick();
  void openmatrix(const std::string& filname);

  // Effects, frame strips and playback (main_window_frames.cpp).
  void b_cj_addClick();
  void b_cj_delClick();
  void TreeView2Change();
  void StringGrid1SelectCell(int ACol, int ARow, bool& CanSelect);
  void ScrollBar1Change();
  void Button3Click();
  void Timer1Timer();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void FirstClick();
  void lastClick();
  void stopClick();
  void SpeedButton31DblClick();
  // Puts frame FrameIndex of the current effect on the lamps of AGraphs.
  void LoadFrameColors(std::int32_t FrameIndex, TGraphList& AGraphs);
  // Every lamp shows its own colour again, as when no frame is shown.
  void ShowLampColours();
  // The refresh every producer of frames runs after changing the current
  // effect's frames; false when it failed.
  bool CellDraw();
  void UpdateEffectiveFrameList();
  // Selects row 1, column `col` of the frame strip; the frame is shown when
  // the cell changes, or in any case with `force`.
  void SelectFrameCell(std::int32_t col, bool force = false);
  // Marks cell `col` of the strip and shows that frame, or the lamps' own
  // colours while the current effect has no frames.
  void ShowStripFrame(std::int32_t col);
  void AnimatioClick();
  void b_wordClick();
  void b_outbinout();
  // Frame-range dialogs; DeleteFrameRange takes 0-based inclusive bounds.
  void copy2Click();
  void pate2Click();
  void delcirClick();
  void doubleClick();
  void DeleteFrameRange(std::int32_t start, std::int32_t end);
  // Language menu (main_window_language.cpp).
  void b_languageClick();
  void MenuItem19Click();
  void MenuItem20Click();
  // Wires the effect, frame and language controls; run once by BuildControls.
  void ConnectFrameControls();

  // Opens the dialogs of the toolbar and menus.
  void i_dxfClick();
  void homeClick();
  void Flag1Click();
  void Timer2Timer();

  // Video capture (main_window_video.cpp). VideoCaptureRunning is set while a
  // capture runs; the output dialog keeps its OK disabled meanwhile and hears
  // of each change through VideoCaptureRunningChanged.
  void b_videoClick();
  // The pixel (x, y) of the layout point (X, Y) inside the layout's screen box.
  std::pair<std::int32_t, std::int32_t> get_pix(float X, float Y, const z_canvas_class& canvas) const;
  void loadbmppz(const std::string& file_name);
  void RecordingThreadTerminated();
  void SetVideoCaptureRunning(bool running);
  Q_SIGNAL void VideoCaptureRunningChanged(bool running);
  bool VideoCaptureRunning = false;

  // Update check and download (main_window_update.cpp). The transfers run on
  // a worker; their results come back to the GUI thread by queued calls.
  static std::string GetCurrentVersion();
  void CheckForUpdate(const std::string& VersionURL);
  void DownloadUpdate(const std::string& URL, const std::string& SavePath);
  void HTTPWorkBegin();
  void HTTPWork(std::int64_t count, std::int64_t length);
  static std::string ComputeSHA256(const std::string& FilePath);
  bool VerifyChecksum(const std::string& FilePath, const std::string& ExpectedChecksum);
  UpdateRoad& Updates();

  // Scene picture export (main_window_export.cpp).
  void b_outbmpClick();
  void SaveSceneToBMP(const std::string& AFileName, const TGraphList& AGraphs, const z_canvas_class& CanvasData);

  // Sets the busy flag for its life; wheel zoom is ignored meanwhile.
  class BusyScope {
   public:
    explicit BusyScope(TForm1& form);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    TForm1& FForm;
  };

  // The document shown; an import or a project read swaps its contents, so
  // references to its parts stay bound.
  std::unique_ptr<LayoutDocument> FDocument;
  std::string Filename;
  std::string VersionURL;
  bool FIsMiddleDragging = false;
  TPointF FMiddleDragStart;
  std::string user;
  std::string passwords;
  out_class output;
  std::string fmov_path;
  std::unique_ptr<TBgPointQuadTree> BgQuad;
  TRectF Bounds;
  std::int32_t TotalFrames = 0;
  std::int32_t TotalFrames_d = 0;
  std::string z_path;
  std::string lg = "cn";
  std::unique_ptr<TOpenGLRenderer> Renderer;
  std::int32_t user_id = 0;
  // The folder the update client loads its TLS libraries from.
  std::filesystem::path LibraryFolder;
  // The caption text read from the configuration.
  QString CaptionText;
  // Filter of the media file dialog of the video capture.
  QString MediaFilter;

  // Controls.
  QToolButton* home = nullptr;
  QTabWidget* TabControl1 = nullptr;
  ToolStrip* ToolStrip1 = nullptr;  // the tools of TabControl1's page
  QToolButton* b_Load = nullptr;
  QToolButton* i_dxf = nullptr;
  QToolButton* b_save = nullptr;
  QToolButton* lock = nullptr;
  QToolButton* copy2 = nullptr;
  QToolButton* pate2 = nullptr;
  QToolButton* double_ = nullptr;
  QToolButton* delcir = nullptr;
  QToolButton* b_video = nullptr;
  QToolButton* b_screenshot = nullptr;
  QToolButton* Animatio = nullptr;
  QToolButton* b_word = nullptr;
  QToolButton* stop = nullptr;
  QToolButton* play = nullptr;
  QToolButton* First = nullptr;
  QToolButton* last = nullptr;
  QToolButton* b_outbmp = nullptr;
  QToolButton* b_outsd = nullptr;
  QToolButton* b_language = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* MenuItem19 = nullptr;  // 中文
  QAction* MenuItem20 = nullptr;  // English
  QAction* Open1 = nullptr;
  QAction* Dxf1 = nullptr;
  QAction* Flag1 = nullptr;
  QAction* Backgroundpoint1 = nullptr;
  QSplitter* Splitter1 = nullptr;  // between the left pages and the view
  QSplitter* Splitter2 = nullptr;  // above the frame panel
  QStackedWidget* PageControl1 = nullptr;
  QPushButton* Button1 = nullptr;  // "Controllers"
  QTreeWidget* TreeView1 = nullptr;
  QPushButton* Button2 = nullptr;  // the effect name
  QTreeWidget* TreeView2 = nullptr;
  QPushButton* b_cj_add = nullptr;
  QPushButton* b_cj_del = nullptr;
  TLayoutView* Panel3 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QWidget* Panel5 = nullptr;
  QToolButton* layer = nullptr;
  QToolButton* SpeedButton28 = nullptr;
  QToolButton* SpeedButton29 = nullptr;
  QToolButton* SpeedButton30 = nullptr;
  QToolButton* SpeedButton31 = nullptr;
  QToolButton* Button3 = nullptr;
  QToolButton* Button4 = nullptr;
  QToolButton* Button5 = nullptr;
  QToolButton* Button6 = nullptr;
  FrameStrip* StringGrid1 = nullptr;
  FrameStrip* StringGrid2 = nullptr;
  QScrollBar* ScrollBar1 = nullptr;
  QStatusBar* StatusBar2 = nullptr;
  std::vector<QLabel*> StatusPanels;
  QTimer* Timer1 = nullptr;
  QTimer* tim_mov = nullptr;
  QTimer* FScaleTimer = nullptr;
  QTimer* Timer2 = nullptr;

  // Status bar panel i (0 to 5).
  QString StatusText(int i) const;
  void SetStatusText(int i, const QString& text);
  // The home glyph in use and the path it came from (empty: none loaded).
  QString HomeGlyphPath;
  // The cursor file registered as the panel's cursor (empty: default arrow).
  QString PanelCursorPath;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  QToolButton* AddToolButton(QWidget* page, const char* name, const QString& caption, int image);
  void AddDLLPath();
  // Loads a home glyph; keeps the previous one when the file does not load.
  void LoadHomeGlyph(const std::filesystem::path& file);
  void LoadPanelCursor(const std::filesystem::path& file);
  void FillControllerTree(const ControllerTree& tree);
  // Drops every reference into the chains (controllers' ports, the shared
  // index) and then the chains themselves.
  void ClearGraphs();
  void ResetForLoad();
  // Shows a document read from a project file in place of the current one.
  void CommitProject(ProjectReadResult& read);
  void ApplyLockPages();
  void ApplyLockedTools(bool locked, bool includeFrameTools);
  void AddBackgroundPointInstances(const z_canvas_class& c, int width, int height);
  void AnalyseBackgroundLattice();

  // Saves to the project's file without asking; true when it is written.
  bool SaveDocument();
  // Frees the name of deleted effect k's folder: removes it when empty, else
  // sets it aside once the user agrees. False keeps the effect.
  bool ClearEffectFolder(const EffectFolders& folders, const std::filesystem::path& folder, std::int32_t k);

  AppFolders FFolders;
  QMenu* FFileMenu = nullptr;
  // The background points form a row-major lattice: the view culls them by
  // rows and columns instead of scanning every point.
  struct Lattice {
    bool valid = false;
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    double x0 = 0, dx = 0, y0 = 0, dy = 0;
  } FLattice;
  bool FLatticeStale = true;

  // Update road (main_window_update.cpp); last, so it is destroyed first.
  void UpdateChecked(const UpdateCheckResult& result);
  void UpdateDownloaded(const UserText& error, const std::string& digest);
  struct UpdateRoadDeleter {
    void operator()(UpdateRoad* road) const;
  };
  std::unique_ptr<UpdateRoad, UpdateRoadDeleter> FUpdate;
};

// The one main window.
extern TForm1* Form1;

}  // namespace qv

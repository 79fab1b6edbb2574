/*
 * Creates the main window, then each dialog with it as parent, publishes each through the global
 * pointers, and records the class names in creation order. Teardown clears the globals first so
 * nothing reaches a form being destroyed, then destroys the dialogs newest first and the main
 * window last.
 */
#include "editor/forms.h"

#include "editor/branding_login_dialog.h"
#include "editor/copy_frames_dialog.h"
#include "editor/delete_frames_dialog.h"
#include "editor/double_frames_dialog.h"
#include "editor/effect_editor_dialog.h"
#include "editor/import_dialog.h"
#include "editor/output_dialog.h"
#include "editor/paste_frames_dialog.h"
#include "editor/product_dialog.h"
#include "editor/text_dialog.h"
#include "editor/update_form.h"
#include "editor/video_capture_dialog.h"

namespace qv {

TForm4* Form4 = nullptr;
Tffplayer_control* ffplayer_control = nullptr;
TForm10* Form10 = nullptr;
TUpdateForm* UpdateForm = nullptr;
TForm5* Form5 = nullptr;
TForm6* Form6 = nullptr;
TForm8* Form8 = nullptr;
TForm9* Form9 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm11* Form11 = nullptr;
TForm13* Form13 = nullptr;

namespace {

// Ownership stays in `owned` while the raw pointer goes to the global; the name is appended at the
// same moment so FOrder matches creation order.
template <typename T>
T* Make(std::vector<std::unique_ptr<QWidget>>& owned, std::vector<const char*>& order, const char* name,
        std::unique_ptr<T> form) {
  T* raw = form.get();
  owned.push_back(std::move(form));
  order.push_back(name);
  return raw;
}

}  // namespace

FormSet::FormSet(AppFolders folders) {
  FMain = std::make_unique<TForm1>(std::move(folders));
  Form1 = FMain.get();
  FOrder.push_back("TForm1");
  TForm1* main = FMain.get();
  // Form4 and Form10 receive the main window twice, as a reference and as their parent.
  Form4 = Make(FDialogs, FOrder, "TForm4", std::make_unique<TForm4>(*main, main));
  ffplayer_control = Make(FDialogs, FOrder, "Tffplayer_control", std::make_unique<Tffplayer_control>(main));
  Form10 = Make(FDialogs, FOrder, "TForm10", std::make_unique<TForm10>(*main, main));
  UpdateForm = Make(FDialogs, FOrder, "TUpdateForm", std::make_unique<TUpdateForm>(main));
  Form5 = Make(FDialogs, FOrder, "TForm5", std::make_unique<TForm5>(main));
  Form6 = Make(FDialogs, FOrder, "TForm6", std::make_unique<TForm6>(main));
  Form8 = Make(FDialogs, FOrder, "TForm8", std::make_unique<TForm8>(main));
  Form9 = Make(FDialogs, FOrder, "TForm9", std::make_unique<TForm9>(main));
  Form2 = Make(FDialogs, FOrder, "TForm2", std::make_unique<TForm2>(main));
  Form3 = Make(FDialogs, FOrder, "TForm3", std::make_unique<TForm3>(main));
  Form11 = Make(FDialogs, FOrder, "TForm11", std::make_unique<TForm11>(main));
  Form13 = Make(FDialogs, FOrder, "TForm13", std::make_unique<TForm13>(main));
}

FormSet::~FormSet() {
  Form4 = nullptr;
  ffplayer_control = nullptr;
  Form10 = nullptr;
  UpdateForm = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
  Form8 = nullptr;
  Form9 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  Form11 = nullptr;
  Form13 = nullptr;
  while (!FDialogs.empty()) FDialogs.pop_back();
  FMain.reset();
}

}  // namespace qv

#pragma once

#include <memory>

#include "editor/main_window.h"

namespace qv {

class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm8;
class TForm9;
class TForm10;
class TForm11;
class TForm13;
class Tffplayer_control;
class TUpdateForm;

// The program's forms, one instance each, reachable from every form.
extern TForm4* Form4;
extern Tffplayer_control* ffplayer_control;
extern TForm10* Form10;
extern TUpdateForm* UpdateForm;
extern TForm5* Form5;
extern TForm6* Form6;
extern TForm8* Form8;
extern TForm9* Form9;
extern TForm2* Form2;
extern TForm3* Form3;
extern TForm11* Form11;
extern TForm13* Form13;

// Owns the thirteen forms, created in the program's order with the main
// window first; destroys them in reverse.
class FormSet {
 public:
  explicit FormSet(AppFolders folders);
  ~FormSet();
  FormSet(const FormSet&) = delete;
  FormSet& operator=(const FormSet&) = delete;

  TForm1& Main() { return *FMain; }
  // The class names of the forms in creation order.
  const std::vector<const char*>& CreationOrder() const { return FOrder; }

 private:
  std::unique_ptr<TForm1> FMain;
  std::vector<std::unique_ptr<QWidget>> FDialogs;
  std::vector<const char*> FOrder;
};

}  // namespace qv

/*
 * Reads the main window's captions from the language ini files under the program's system folder,
 * and switches the language from the popup menu. UiText resolves a keyed text through LanguageText
 * with Form1's folder and language, then fills its placeholders with its arguments, each resolved
 * the same way. Choosing a language stores it in config.ini, and langselec then re-reads the
 * captions.
 */
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <string>
#include <vector>

#include "editor/language_files.h"
#include "editor/language_text.h"
#include "editor/main_window.h"
#include "editor/core/startup_config.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

std::string LanguageFile(const std::filesystem::path& program, const std::string& lg) {
  // Only cn and en are known; any other code yields an empty string.
  if (lg == "cn") return (program / "system" / "Languages" / "cn.ini").string();
  if (lg == "en") return (program / "system" / "Languages" / "en.ini").string();
  return {};
}

std::filesystem::path OldLanguageFile(const std::filesystem::path& program) { return program / "system" / "lang.ini"; }

QString UiText(const char* section, const char* fallback) {
  // Before Form1 exists, the fallback text is returned as it stands.
  if (!Form1) return QString::fromUtf8(fallback);
  return LanguageText(Form1->Folders().program, Form1->lg, section, QString::fromUtf8(fallback));
}

QString UiText(const UserText& text) {
  // A text without a key is its fallback, and no placeholders are filled.
  if (text.Key.empty()) return QString::fromStdString(text.Fallback);
  std::vector<std::string> values;
  values.reserve(text.Args.size());
  // Each argument is itself a UserText and is resolved the same way before it is substituted.
  for (const UserText& a : text.Args) values.push_back(UiText(a).toStdString());
  return QString::fromStdString(
      FillPlaceholders(UiText(text.Key.c_str(), text.Fallback.c_str()).toStdString(), values));
}

void TForm1::langselec(const std::string& lang) {
  TIniFileManager ini;
  // The file is chosen by lg, while lang is the key read inside each section.
  if (!ini.LoadFromFile(LanguageFile(FFolders.program, lg))) {
    ShowMessage("Error: " + ini.LastError());
    return;
  }
  if (const BrandingSections* profile = BrandingSectionsFor(user_id)) {
    // For user_id 1, home is read under lang; other profiles read their own homeKey.
    const std::string key = user_id == 1 ? lang : profile->homeKey;
    home->setText(QString::fromStdString(ini.ReadString("home", key, " ")));
  }
  struct Caption {
    const char* section;
    // Member pointers let one table set every toolbar button's caption in a single loop.
    QToolButton* TForm1::*control;
    const char* fallback;
  };
  static const Caption kCaptions[] = {
      {"b_Load", &TForm1::b_Load, "Open"},         {"i_dxf", &TForm1::i_dxf, "DXF"},
      {"b_save", &TForm1::b_save, "SAVE"},         {"lock", &TForm1::lock, "lock"},
      {"copy2", &TForm1::copy2, "COPY"},           {"pate2", &TForm1::pate2, "PATE"},
      {"double", &TForm1::double_, "double"},      {"delcir", &TForm1::delcir, "delcir"},
      {"b_video", &TForm1::b_video, "VIDEO"},      {"b_screenshot", &TForm1::b_screenshot, "SCREENSHOT"},
      {"Animatio", &TForm1::Animatio, "ANIMATIO"}, {"b_word", &TForm1::b_word, "WORDS"},
      {"stop", &TForm1::stop, "STOP"},             {"play", &TForm1::play, "PLAY"},
      {"first", &TForm1::First, "FIRST"},          {"last", &TForm1::last, "LAST"},
      {"b_outbmp", &TForm1::b_outbmp, "OUTBMP"},   {"b_outsd", &TForm1::b_outsd, "OUTSD"},
      {"b_language", &TForm1::b_language, "LG"},   {"layer", &TForm1::layer, "LAYER"},
  };
  // A missing entry falls back to the English caption in the table.
  for (const Caption& c : kCaptions) {
    (this->*c.control)->setText(QString::fromStdString(ini.ReadString(c.section, lang, c.fallback)));
  }
  b_cj_add->setText(QString::fromStdString(ini.ReadString("b_cj_add", lang, "ADD")));
  b_cj_del->setText(QString::fromStdString(ini.ReadString("b_cj_del", lang, "DEL")));
  TabControl1->setTabText(0, QString::fromStdString(ini.ReadString("tab_tools", lang, "Tools")));
}

void TForm1::b_languageClick() {
  // Below the button where the strip shows it, scrolled or not.
  PopupMenu1->popup(b_language->mapToGlobal(QPoint(b_language->width() / 2, b_language->height())));
}

namespace {

// Stores the language in the configuration, then re-reads the captions.
void SwitchLanguage(TForm1& form, const std::string& code) {
  // lg changes in memory even when the configuration cannot be loaded or saved.
  form.lg = code;
  TIniFileManager ini;
  const std::string config = (form.Folders().program / "system" / "config.ini").string();
  // A configuration that does not load is reported and left alone, never
  // replaced by one holding the language only.
  if (ini.LoadFromFile(config)) {
    ini.WriteString("language", "lang", form.lg);
    if (ini.SaveToFile(config)) {
      form.ShowMessage(std::string("Configuration saved successfully"));
    } else {
      form.ShowMessage("Error: " + ini.LastError());
    }
  } else {
    form.ShowMessage("Error: " + ini.LastError());
  }
  // "lg" is passed as the key, so each caption comes from the lg entry of its section in the new
  // language's file.
  form.langselec("lg");
}

}  // namespace

void TForm1::MenuItem19Click() {
  // The two menu items are checked exclusively.
  MenuItem19->setChecked(true);
  MenuItem20->setChecked(false);
  SwitchLanguage(*this, "cn");
}

void TForm1::MenuItem20Click() {
  MenuItem19->setChecked(false);
  MenuItem20->setChecked(true);
  SwitchLanguage(*this, "en");
}

}  // namespace qv

// Settings files (INI in any of their encodings): a failed load keeps the
// document loaded before; the encoding found is the one detected on the
// bytes; a file saved unchanged reads back with the same values and saves to
// the same bytes again, unless its save is refused because its bytes would
// read back in another encoding; after the language menu's change a save either is
// refused, leaving the file alone, or reads back as the values held.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "layout_core/ini_file_manager.h"

namespace {

// Every section with its keys and values, as the manager answers them.
std::vector<std::string> Values(qv::TIniFileManager& ini) {
  std::vector<std::string> out;
  std::vector<std::string> sections;
  ini.ReadSections(sections);
  for (const std::string& s : sections) {
    out.push_back("[" + s + "]");
    std::vector<std::string> lines;
    ini.ReadSectionValues(s, lines);
    out.insert(out.end(), lines.begin(), lines.end());
  }
  return out;
}

void Remove(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

}  // namespace

QV_FUZZ_TARGET(settings_file) {
  const std::filesystem::path good = qv::fuzz::ScratchFile("good.ini");
  const std::filesystem::path in = qv::fuzz::ScratchFile("in.ini");
  const std::filesystem::path first = qv::fuzz::ScratchFile("first.ini");
  const std::filesystem::path second = qv::fuzz::ScratchFile("second.ini");
  qv::fuzz::WriteBytes(good, "[keep]\r\nk=v\r\n");
  qv::fuzz::WriteBytes(in, input);
  Remove(first);
  Remove(second);

  qv::TIniFileManager ini;
  QV_FUZZ_CHECK(ini.LoadFromFile(good.string()), "the good file does not load");
  if (!ini.LoadFromFile(in.string())) {
    QV_FUZZ_CHECK(ini.ReadString("keep", "k", "") == "v", "a failed load lost the document");
    QV_FUZZ_CHECK(!ini.LastError().empty(), "a failed load without a reason");
    return;
  }
  QV_FUZZ_CHECK(ini.Encoding() == qv::DetectIniEncoding(input), "loaded in another encoding than detected");
  const std::vector<std::string> held = Values(ini);

  // Written with CR LF after every line, a file of mixed encodings can come
  // out as bytes that read as another encoding: then the save is refused.
  if (!ini.SaveToFile(first.string())) {
    QV_FUZZ_CHECK(ini.LastError().find("would read back") != std::string::npos,
                  "an unchanged document does not save: " + ini.LastError());
    QV_FUZZ_CHECK(!std::filesystem::exists(first), "a refused save wrote the file");
    return;
  }
  {
    qv::TIniFileManager back;
    QV_FUZZ_CHECK(back.LoadFromFile(first.string()), "a saved file does not load: " + back.LastError());
    QV_FUZZ_CHECK(Values(back) == held, "a saved file reads back other values");
    QV_FUZZ_CHECK(back.SaveToFile(second.string()), "a saved file does not save again: " + back.LastError());
    QV_FUZZ_CHECK(qv::fuzz::ReadBytes(first) == qv::fuzz::ReadBytes(second), "save, load, save changed the bytes");
  }

  // What the language menu does with the configuration.
  ini.WriteString("language", "lang", "en");
  const std::vector<std::string> changed = Values(ini);
  const std::string before = qv::fuzz::ReadBytes(first);
  if (!ini.SaveToFile(first.string())) {
    QV_FUZZ_CHECK(qv::fuzz::ReadBytes(first) == before, "a refused save changed the file");
    QV_FUZZ_CHECK(ini.Modified(), "a refused save cleared Modified");
    return;
  }
  qv::TIniFileManager back;
  QV_FUZZ_CHECK(back.LoadFromFile(first.string()), "a saved file does not load: " + back.LastError());
  QV_FUZZ_CHECK(Values(back) == changed, "the changed file reads back other values");
  QV_FUZZ_CHECK(back.ReadString("language", "lang", "") == "en", "the language was lost");
}

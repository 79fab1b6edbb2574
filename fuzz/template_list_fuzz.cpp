// Template list files as the picture-in-picture and particle rooms read them
// from a downloaded package. Whatever the list says, an entity it gives names
// only files inside the package's folder, and its texts keep their limits.
// Files named "Outside.png" and "Thumb.jpg" wait one folder up, so a name that
// escaped the package would find something there. A rename of a template
// that reads changes the name the reader reads.
//
// Input: the list file.
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "host_sdk/core/files.h"
#include "rooms/templates/template_list_reader.h"

namespace {

bool Inside(const CString& path, const CString& folder) {
  if (path.Left(folder.GetLength()) != folder) return false;
  const std::filesystem::path relative = ToPath(path.Mid(folder.GetLength()));
  for (const std::filesystem::path& part : relative)
    if (part == "..") return false;
  return !relative.empty() && relative.is_relative();
}

}  // namespace

QV_FUZZ_TARGET(template_list) {
  const std::filesystem::path package = qv::fuzz::ScratchFolder() / "templates" / "package";
  std::filesystem::create_directories(package / "art");
  for (const char* name : {"Object.png", "Script.xml", "Thumb.jpg", "art/Object.png", "art/Thumb.png"})
    qv::fuzz::WriteBytes(package / name, "x");
  for (const char* name : {"Outside.png", "Thumb.jpg", "Script.xml"})
    qv::fuzz::WriteBytes(package.parent_path() / name, "x");
  const std::filesystem::path list = package / "objectTemplate.xml";
  qv::fuzz::WriteBytes(list, input);

  const CString folder = FromPath(package) + L"/";
  for (int kind : {CTemplateListReader::kPiPObjectRoomKind, CTemplateListReader::kParticleRoomKind}) {
    CTemplateListReader reader(kind);
    std::unique_ptr<PIPOBJECT_ENTITY> entity(reader.LoadTemplateFile(FromPath(list)));
    if (!entity) continue;
    QV_FUZZ_CHECK(Inside(entity->m_strScriptPath, folder), "the script lies outside the package");
    QV_FUZZ_CHECK(Inside(entity->m_strObjectPath, folder), "the object lies outside the package");
    QV_FUZZ_CHECK(Inside(entity->m_strThumbPath, folder), "the thumbnail lies outside the package");
    QV_FUZZ_CHECK(PathFileExists(entity->m_strScriptPath) && PathFileExists(entity->m_strThumbPath),
                  "an entity names a file that does not exist");
    QV_FUZZ_CHECK(CString(entity->m_szName).GetLength() < kEditObjectNameLength, "the name is too long");
    QV_FUZZ_CHECK(CString(entity->m_szTemplateKey).GetLength() < kTemplateKeyLength, "the key is too long");
    QV_FUZZ_CHECK(entity->m_strCategory.GetLength() <= CTemplateListReader::kMaxCategoryLength,
                  "the category is too long");
    QV_FUZZ_CHECK((entity->m_nPipType == CTemplateListReader::kParticlePipType) ==
                      (kind == CTemplateListReader::kParticleRoomKind),
                  "a template of the other room was read");

    // A rename changes the template the reader reads.
    const std::filesystem::path renamed = package / "TitleTemplate.xml";
    qv::fuzz::WriteBytes(renamed, input);
    if (!CTemplateListReader::RenameTemplate(folder, L"Renamed")) continue;
    std::unique_ptr<PIPOBJECT_ENTITY> again(reader.LoadTemplateFile(FromPath(renamed)));
    if (again) QV_FUZZ_CHECK(CString(again->m_szName) == L"Renamed", "a rename changed another template");
  }
}

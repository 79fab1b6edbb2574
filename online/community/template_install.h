#pragma once
// Installing an unpacked community template: the template's list file is
// looked for in the unpacked tree, and the folder that holds it is moved
// into the downloaded-templates root of its kind (below the downloaded
// templates base), where the template rooms find it again at every start.

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "library_frame/community_packages.h"

struct TemplateInstallResult {
  std::filesystem::path folder;  // the installed template's folder; empty on failure
  CommunityTemplateKind kind = CommunityTemplateKind::kObject;
  CString templateKey;           // the template's key as its list gives it
  // A template of that key was installed already: nothing moved, and folder
  // is that template's when it lies in a downloaded root below base.
  bool installedBefore = false;
  std::string error;
};

// Unpacks the package into a work folder beside it, finds the template and
// moves it under the root of its kind below base. wanted says which room the
// caller offers it to: a title room takes titles only; an object or particle
// room takes either of the two, by the template's PIPTYPE. A template whose
// key (compared without case) is among installedKeys, or is the key of a
// template in a downloaded root of those rooms, is not installed again. The
// work folder goes in every case.
TemplateInstallResult InstallTemplatePackage(const std::filesystem::path& package, CommunityTemplateKind wanted,
                                             const std::filesystem::path& base, const std::atomic<bool>* cancel,
                                             const std::vector<CString>& installedKeys = {});

// The folder of the shallowest template list file below root; empty when
// there is none.
std::filesystem::path FindTemplateListFolder(const std::filesystem::path& root);

#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class OutputFolderError : public std::runtime_error {
 public:
  // What is wrong, for a caller that words the message in the user's
  // language; what() is the English text, `names` the folders or the name
  // it quotes, in its order.
  enum class Kind { EmptyName, NotAFolderName, NotOneName, NoneChosen, Outside, Root, Home };
  OutputFolderError(Kind kind, const std::string& text, std::vector<std::string> names = {})
      : std::runtime_error(text), kind(kind), names(std::move(names)) {}

  Kind kind;
  std::vector<std::string> names;
};

// The branding profile's output folder name, trimmed of surrounding blanks;
// throws OutputFolderError unless it is one plain path component.
std::string CheckOutputFolderName(const std::string& z_path);

// out_path for a run: `chosen` (the folder the user picked; empty means the
// choice was cancelled and must not get here) joined with the folder name.
// Throws OutputFolderError when the result would not lie inside `chosen`, or
// would be a filesystem root, the home folder or a folder holding it.
// `home` defaults to $HOME.
std::filesystem::path ResolveOutputFolder(const std::filesystem::path& chosen, const std::string& z_path,
                                          const std::filesystem::path& home = {});

// Deletes `folder` with its contents when it exists (a symlink is removed,
// never followed) and creates it again with any missing parents. Throws
// std::filesystem::filesystem_error.
void RecreateFolder(const std::filesystem::path& folder);

// Creates `folder` with any missing parents; throws like RecreateFolder.
void CreateFolder(const std::filesystem::path& folder);

// Removes `leftover`, a folder of the output's own making (a staging folder,
// or an earlier output swapped out), with its contents. A folder the user
// made read-only inside it is made writable first; links are removed, never
// followed. Throws std::filesystem::filesystem_error with the cause.
void RemoveLeftover(const std::filesystem::path& leftover);

// The hidden folder beside `folder` that a run fills before it takes
// `folder`'s place.
std::filesystem::path StagingFolderFor(const std::filesystem::path& folder);

// Puts the complete folder `staging` in the place of `folder`. What was at
// `folder` (a folder, or a link, which is not followed) ends up under the
// name `staging`; returns whether there was anything. Throws
// std::filesystem::filesystem_error, leaving both as they were.
bool SwapInFolder(const std::filesystem::path& staging, const std::filesystem::path& folder);

// The numbered folders in `out_path` past 1 .. `count`, in number order: a
// run for `count` controllers leaves them as an earlier run wrote them.
std::vector<std::string> EarlierRunFolders(const std::filesystem::path& out_path, std::size_t count);

// Undoes SwapInFolder(staging, folder) that returned `had_previous`.
void SwapBackFolder(const std::filesystem::path& staging, const std::filesystem::path& folder, bool had_previous);

}  // namespace qv

#pragma once
// EntityStore: a room's items without its window. It holds every entity of the
// room (the room owns them: they leave only through Remove or Clear, which hand
// each to the destroy function, or through Detach, which hands it back), the
// shown list (entry i is what list item i shows; not owning), the sort state
// with the column compare functions, and the look-ups the room, the import
// target and the thumbnail worker share. GUI thread only, like the room.

#include <functional>
#include <map>
#include <vector>

#include "host_sdk/core/types.h"
#include "library_frame/library_entity.h"

class CLibListCtrl;

// Orders two entities of a report column: above 0 when b comes first. The
// list tells the direction (CLibListCtrl::SortAscending).
using RoomCompareFunc = int (*)(ENTITY* a, ENTITY* b, CLibListCtrl* list);

class EntityStore {
 public:
  using Destroy = std::function<void(ENTITY*)>;
  // Orders two entities: above 0 when b comes first.
  using Order = std::function<int(ENTITY* a, ENTITY* b)>;

  // Entities that leave through Remove or Clear go to destroy; without one
  // they are deleted.
  explicit EntityStore(Destroy destroy = {});
  EntityStore(const EntityStore&) = delete;
  EntityStore& operator=(const EntityStore&) = delete;
  // Entities still held are destroyed as by Clear.
  ~EntityStore();
  void SetDestroy(Destroy destroy) { destroy_ = std::move(destroy); }

  // --- the entities (owning)
  std::vector<ENTITY*>& Entities() { return entities_; }
  const std::vector<ENTITY*>& Entities() const { return entities_; }
  int Count() const { return static_cast<int>(entities_.size()); }
  // Null outside the range.
  ENTITY* At(int index) const;
  void Add(ENTITY* entity);
  bool Contains(const ENTITY* entity) const;
  // Takes the entity out of the store and the shown list without destroying it.
  bool Detach(ENTITY* entity);
  // Takes the entity out of the store and the shown list and destroys it.
  bool Remove(ENTITY* entity);
  // Empties the shown list, then destroys every entity front to back.
  void Clear();

  // --- the shown list (not owning)
  std::vector<ENTITY*>& Shown() { return shown_; }
  const std::vector<ENTITY*>& Shown() const { return shown_; }
  int ShownCount() const { return static_cast<int>(shown_.size()); }
  ENTITY* ShownAt(int index) const;
  // -1 when the entity is not shown.
  int ShownIndexOf(const ENTITY* entity) const;
  // Shows every entity (show all) or those filed in the folder, in store order.
  void ShowFolder(bool all, const CString& folderKey);
  // The first shown entry of the room kind; -1 when none.
  int FirstShownOfKind(int roomKind) const;

  // --- sorting
  struct SortState {
    int column = -1;
    BOOL ascending = TRUE;
  };
  // The column compare functions, by column.
  std::map<int, RoomCompareFunc>& Compares() { return compares_; }
  // Null for a column without one.
  RoomCompareFunc CompareOf(int column) const;
  SortState& Sorting() { return sort_; }
  const SortState& Sorting() const { return sort_; }
  // Records the column and direction; true when either changed.
  bool SetSortState(int column, BOOL ascending);
  // Orders the shown list; entries that compare equal may change places.
  void SortShown(const Order& order);
  // Orders the shown list by the column's compare function (the list tells it
  // the direction); false when the column has none.
  bool SortShownBy(int column, CLibListCtrl* list);

  // --- look-ups
  // The first media entity whose import name is the file's; null when none.
  MEDIAENTITY* FindByFile(const CString& fileName) const;
  // The import names of every media entity, in store order.
  std::vector<CString> FileNames() const;

  // --- folder keys
  // Files or unfiles the entity; true when its keys changed.
  static bool SetFolderKey(ENTITY* entity, const CString& folderKey, bool add);
  int CountInFolder(const CString& folderKey) const;
  // Takes the key off every entity.
  void RemoveFolderKey(const CString& folderKey);
  // Moves every entity filed under the old key to the new one.
  void RenameFolderKey(const CString& oldKey, const CString& newKey);

 private:
  Destroy destroy_;
  std::vector<ENTITY*> entities_;
  std::vector<ENTITY*> shown_;
  std::map<int, RoomCompareFunc> compares_;
  SortState sort_;
};

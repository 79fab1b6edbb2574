/*
 * Implements the store over two vectors of raw pointers: entities_ owns the entities and shown_
 * mirrors the list rows. Every removal goes through Detach first, so the shown list never keeps a
 * pointer the store has dropped; Remove and Clear then hand the entity to destroy_, or delete it
 * when there is none. Add does not touch shown_, so a new entity appears in the list only after
 * ShowFolder rebuilds shown_ from entities_. SortShown and SortShownBy reorder only shown_, and
 * the folder-key helpers edit the entities themselves.
 */
#include "library_frame/entity_store.h"

#include <algorithm>
#include <utility>

EntityStore::EntityStore(Destroy destroy) : destroy_(std::move(destroy)) {}

EntityStore::~EntityStore() { Clear(); }

ENTITY* EntityStore::At(int index) const {
  // Count() is the size as an int, so a negative index is caught before the cast to size_t.
  if (index < 0 || index >= Count()) return nullptr;
  return entities_[static_cast<std::size_t>(index)];
}

void EntityStore::Add(ENTITY* entity) {
  // A null pointer is ignored; duplicates are not checked.
  if (entity) entities_.push_back(entity);
}

bool EntityStore::Contains(const ENTITY* entity) const {
  return std::find(entities_.begin(), entities_.end(), entity) != entities_.end();
}

bool EntityStore::Detach(ENTITY* entity) {
  // Only the first matching pointer is erased from entities_, while every copy is erased from
  // shown_.
  auto it = std::find(entities_.begin(), entities_.end(), entity);
  if (it == entities_.end()) return false;
  entities_.erase(it);
  // A shown entry of an entity the store no longer holds would dangle.
  std::erase(shown_, entity);
  return true;
}

bool EntityStore::Remove(ENTITY* entity) {
  // When Detach fails the entity is not held, so nothing is destroyed and false is returned.
  if (!Detach(entity)) return false;
  if (destroy_)
    destroy_(entity);
  else
    delete entity;
  return true;
}

void EntityStore::Clear() {
  // The shown list is emptied first, so no list row points at an entity that is being destroyed.
  shown_.clear();
  while (!entities_.empty()) {
    // Each entity is taken out of the vector before it is destroyed, so a destroy callback that
    // looks in the store no longer finds it.
    ENTITY* entity = entities_.front();
    entities_.erase(entities_.begin());
    if (destroy_)
      destroy_(entity);
    else
      delete entity;
  }
}

ENTITY* EntityStore::ShownAt(int index) const {
  if (index < 0 || index >= ShownCount()) return nullptr;
  return shown_[static_cast<std::size_t>(index)];
}

int EntityStore::ShownIndexOf(const ENTITY* entity) const {
  auto it = std::find(shown_.begin(), shown_.end(), entity);
  return it == shown_.end() ? -1 : static_cast<int>(it - shown_.begin());
}

void EntityStore::ShowFolder(bool all, const CString& folderKey) {
  // Rebuilds the list from scratch, which drops any earlier sort order; when all is set, the
  // folder key is not looked at.
  shown_.clear();
  for (ENTITY* entity : entities_)
    if (all || entity->HasFolderKey(folderKey)) shown_.push_back(entity);
}

int EntityStore::FirstShownOfKind(int roomKind) const {
  // Null entries, which callers can put in through the mutable Shown(), are skipped.
  for (std::size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i] && shown_[i]->m_nRoomKind == roomKind) return static_cast<int>(i);
  return -1;
}

RoomCompareFunc EntityStore::CompareOf(int column) const {
  auto it = compares_.find(column);
  return it == compares_.end() ? nullptr : it->second;
}

bool EntityStore::SetSortState(int column, BOOL ascending) {
  const BOOL direction = ascending ? TRUE : FALSE;
  // Turning ascending into TRUE or FALSE lets any nonzero value match a stored TRUE. Example:
  // column 2 with ascending 5, after column 2 with TRUE, returns false and changes nothing.
  if (column == sort_.column && direction == sort_.ascending) return false;
  sort_.column = column;
  sort_.ascending = direction;
  return true;
}

void EntityStore::SortShown(const Order& order) {
  if (!order) return;
  // A selection sort: the rooms' compare functions are not strict weak
  // orders (some compare folders first either way), which std::sort forbids.
  const std::size_t count = shown_.size();
  // Each pass leaves in slot j the entry that no later entry beats, because best moves only when
  // order(best, k) > 0. This takes n(n-1)/2 comparisons for n shown entries.
  for (std::size_t j = 0; j < count; ++j) {
    std::size_t best = j;
    // On a tie, best stays on the earlier entry.
    for (std::size_t k = j + 1; k < count; ++k)
      if (order(shown_[best], shown_[k]) > 0) best = k;
    // The pointer check skips a swap when the same entity sits in both slots.
    if (best != j && shown_[best] != shown_[j]) std::swap(shown_[j], shown_[best]);
  }
}

bool EntityStore::SortShownBy(int column, CLibListCtrl* list) {
  RoomCompareFunc compare = CompareOf(column);
  if (!compare) return false;
  // The list is captured so that every comparison can read the sort direction from it.
  SortShown([compare, list](ENTITY* a, ENTITY* b) { return compare(a, b, list); });
  return true;
}

MEDIAENTITY* EntityStore::FindByFile(const CString& fileName) const {
  for (ENTITY* entity : entities_) {
    // dynamic_cast skips entities that are not media. The name test is plain CString equality, so
    // letter case counts.
    auto* media = dynamic_cast<MEDIAENTITY*>(entity);
    if (media && media->m_strFileName == fileName) return media;
  }
  return nullptr;
}

std::vector<CString> EntityStore::FileNames() const {
  std::vector<CString> names;
  // Non-media entities contribute no name, so the result can be shorter than Count().
  for (ENTITY* entity : entities_)
    if (auto* media = dynamic_cast<MEDIAENTITY*>(entity)) names.push_back(media->m_strFileName);
  return names;
}

bool EntityStore::SetFolderKey(ENTITY* entity, const CString& folderKey, bool add) {
  // Comparing HasFolderKey with TRUE or FALSE turns a repeated add or remove into a no-op that
  // returns false. A null entity also returns false.
  if (!entity || entity->HasFolderKey(folderKey) == (add ? TRUE : FALSE)) return false;
  if (add)
    entity->AddFolderKey(folderKey);
  else
    entity->RemoveFolderKey(folderKey);
  return true;
}

int EntityStore::CountInFolder(const CString& folderKey) const {
  // Counts entities in the whole store, not only the shown ones.
  return static_cast<int>(
      std::count_if(entities_.begin(), entities_.end(), [&](ENTITY* e) { return e->HasFolderKey(folderKey); }));
}

void EntityStore::RemoveFolderKey(const CString& folderKey) {
  for (ENTITY* entity : entities_) entity->RemoveFolderKey(folderKey);
}

// When oldKey equals newKey, each filed entity has the key removed and then added back.
void EntityStore::RenameFolderKey(const CString& oldKey, const CString& newKey) {
  for (ENTITY* entity : entities_) {
    if (!entity->HasFolderKey(oldKey)) continue;
    entity->RemoveFolderKey(oldKey);
    entity->AddFolderKey(newKey);
  }
}

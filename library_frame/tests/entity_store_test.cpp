#include "library_frame/entity_store.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A media item that records its own destruction.
class CountedEntity : public MEDIAENTITY {
 public:
  CountedEntity(const wchar_t* name, std::vector<std::wstring>* destroyed) : destroyed_(destroyed) {
    CopyEditObjectName(m_szName, name);
    m_strFileName = CString(L"/media/") + name + L".mp4";
  }
  ~CountedEntity() override {
    if (destroyed_) destroyed_->push_back(m_szName);
  }

 private:
  std::vector<std::wstring>* destroyed_;
};

std::vector<std::wstring> Names(const std::vector<ENTITY*>& entities) {
  std::vector<std::wstring> names;
  for (const ENTITY* entity : entities) names.push_back(entity->m_szName);
  return names;
}

int ByName(ENTITY* a, ENTITY* b, CLibListCtrl*) { return std::wcscmp(a->m_szName, b->m_szName); }

// Folders first, then by name; the shape of the rooms' compare functions,
// which is not a strict weak order.
int FoldersFirst(ENTITY* a, ENTITY* b) {
  const bool folderA = a->m_nRoomKind == 0;
  const bool folderB = b->m_nRoomKind == 0;
  if (folderA != folderB) return folderA ? -1 : 1;
  return std::wcscmp(a->m_szName, b->m_szName);
}

class EntityStoreTest : public testing::Test {
 protected:
  ENTITY* Add(const wchar_t* name, int kind = ROOM_KIND_MEDIA) {
    auto* entity = new CountedEntity(name, &destroyed_);
    entity->m_nRoomKind = kind;
    store_->Add(entity);
    return entity;
  }

  std::vector<std::wstring> destroyed_;
  std::vector<ENTITY*> handed_;
  std::unique_ptr<EntityStore> store_ = std::make_unique<EntityStore>([this](ENTITY* entity) {
    handed_.push_back(entity);
    delete entity;
  });
};

TEST_F(EntityStoreTest, EntitiesLeaveOnceThroughTheDestroyFunctionOrAreHandedBack) {
  ENTITY* a = Add(L"a");
  ENTITY* b = Add(L"b");
  ENTITY* c = Add(L"c");
  Add(L"d");
  store_->ShowFolder(true, CString());
  ASSERT_EQ(Names(store_->Shown()), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));

  // Removing takes the shown entry too, so no list position is left on a freed item.
  EXPECT_TRUE(store_->Remove(b));
  EXPECT_EQ(destroyed_, std::vector<std::wstring>{L"b"});
  EXPECT_EQ(Names(store_->Shown()), (std::vector<std::wstring>{L"a", L"c", L"d"}));
  EXPECT_FALSE(store_->Remove(b));  // not held any more: nothing is freed twice
  EXPECT_EQ(handed_.size(), 1u);

  // Detaching hands the entity back alive.
  EXPECT_TRUE(store_->Detach(c));
  std::unique_ptr<ENTITY> kept(c);
  EXPECT_EQ(destroyed_.size(), 1u);
  EXPECT_FALSE(store_->Contains(c));
  EXPECT_EQ(store_->ShownIndexOf(c), -1);

  store_->Clear();
  EXPECT_EQ(destroyed_, (std::vector<std::wstring>{L"b", L"a", L"d"}));
  EXPECT_EQ(store_->Count(), 0);
  EXPECT_EQ(store_->ShownCount(), 0);
  EXPECT_EQ(store_->At(0), nullptr);
  EXPECT_EQ(store_->ShownAt(0), nullptr);

  // What is still held when the store goes is destroyed with it.
  Add(L"e");
  store_.reset();
  EXPECT_EQ(destroyed_.back(), L"e");
  EXPECT_EQ(destroyed_.size(), 4u);
  EXPECT_NE(a, nullptr);
}

TEST_F(EntityStoreTest, SortingOrdersOnlyTheShownListAndKeepsEveryEntry) {
  Add(L"delta");
  Add(L"alpha");
  Add(L"folder b", 0);
  Add(L"charlie");
  Add(L"folder a", 0);
  Add(L"bravo");
  store_->Compares()[1] = &ByName;

  store_->ShowFolder(true, CString());
  EXPECT_FALSE(store_->SortShownBy(0, nullptr));  // no compare function for the column
  EXPECT_TRUE(store_->SortShownBy(1, nullptr));
  EXPECT_EQ(Names(store_->Shown()),
            (std::vector<std::wstring>{L"alpha", L"bravo", L"charlie", L"delta", L"folder a", L"folder b"}));
  store_->SortShown(&FoldersFirst);
  EXPECT_EQ(Names(store_->Shown()),
            (std::vector<std::wstring>{L"folder a", L"folder b", L"alpha", L"bravo", L"charlie", L"delta"}));
  // The store's own order is the order of arrival.
  EXPECT_EQ(Names(store_->Entities()),
            (std::vector<std::wstring>{L"delta", L"alpha", L"folder b", L"charlie", L"folder a", L"bravo"}));
  EXPECT_EQ(store_->FirstShownOfKind(ROOM_KIND_MEDIA), 2);
  EXPECT_EQ(store_->FirstShownOfKind(ROOM_KIND_TITLE), -1);

  EXPECT_TRUE(store_->SetSortState(1, TRUE));
  EXPECT_FALSE(store_->SetSortState(1, 7));  // any true value is ascending
  EXPECT_TRUE(store_->SetSortState(1, FALSE));
  EXPECT_EQ(store_->Sorting().column, 1);
  EXPECT_EQ(store_->Sorting().ascending, FALSE);
}

TEST_F(EntityStoreTest, FindsByFileAndFilesItemsUnderFolderKeys) {
  ENTITY* beach = Add(L"beach");
  ENTITY* party = Add(L"party");
  ENTITY* hills = Add(L"hills");
  ENTITY plain;  // not a media item: never found by file
  store_->Add(&plain);

  EXPECT_EQ(store_->FindByFile(L"/media/party.mp4"), party);
  EXPECT_EQ(store_->FindByFile(L"/media/PARTY.mp4"), nullptr);  // names compare exactly
  EXPECT_EQ(store_->FindByFile(L"/media/party"), nullptr);
  EXPECT_EQ(store_->FileNames(),
            (std::vector<CString>{L"/media/beach.mp4", L"/media/party.mp4", L"/media/hills.mp4"}));

  EXPECT_TRUE(EntityStore::SetFolderKey(beach, L"Summer", true));
  EXPECT_FALSE(EntityStore::SetFolderKey(beach, L"Summer", true));
  EXPECT_TRUE(EntityStore::SetFolderKey(hills, L"Summer", true));
  EXPECT_TRUE(EntityStore::SetFolderKey(hills, L"Walks", true));
  EXPECT_FALSE(EntityStore::SetFolderKey(party, L"Walks", false));
  EXPECT_EQ(store_->CountInFolder(L"Summer"), 2);

  store_->ShowFolder(false, L"Summer");
  EXPECT_EQ(Names(store_->Shown()), (std::vector<std::wstring>{L"beach", L"hills"}));

  store_->RenameFolderKey(L"Summer", L"Summer 2026");
  EXPECT_EQ(store_->CountInFolder(L"Summer"), 0);
  EXPECT_EQ(store_->CountInFolder(L"Summer 2026"), 2);
  // The rename keeps the item's other folders.
  EXPECT_EQ(hills->m_lstFolderKeys, (std::vector<CString>{L"Walks", L"Summer 2026"}));

  store_->RemoveFolderKey(L"Walks");
  EXPECT_EQ(store_->CountInFolder(L"Walks"), 0);
  EXPECT_EQ(hills->m_lstFolderKeys, std::vector<CString>{L"Summer 2026"});
  store_->ShowFolder(false, L"Walks");
  EXPECT_EQ(store_->ShownCount(), 0);

  ASSERT_TRUE(store_->Detach(&plain));  // a stack entity never goes to the destroy function
}

}  // namespace

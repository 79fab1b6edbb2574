/*
 * Tests the library entity classes: folder-key list rules on ENTITY, the defaults a fresh entity
 * starts with, the type code each subclass constructor stores, subclass-specific defaults,
 * thumbnail release and display-name truncation. Heap cases hold every subclass through
 * std::unique_ptr<ENTITY> or their own type, so destruction through either pointer is exercised.
 */
#include "library_frame/library_entity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

TEST(LibraryEntityTest, FolderKeysAreUniqueOrderedAndCaseSensitive) {
  ENTITY entity;
  entity.AddFolderKey(L"Holiday");
  entity.AddFolderKey(L"holiday");
  // An exact duplicate is ignored, while keys differing only in case or a trailing space are
  // distinct entries, kept in insertion order.
  entity.AddFolderKey(L"Holiday");
  entity.AddFolderKey(L"Work ");
  EXPECT_EQ(entity.m_lstFolderKeys, (std::vector<CString>{L"Holiday", L"holiday", L"Work "}));
  EXPECT_TRUE(entity.HasFolderKey(L"holiday"));
  EXPECT_FALSE(entity.HasFolderKey(L"HOLIDAY"));
  EXPECT_FALSE(entity.HasFolderKey(L"Work"));

  // Removal needs the exact key; after removing "Holiday", adding it again puts it at the tail,
  // not its old place.
  entity.RemoveFolderKey(L"HOLIDAY");  // not held: nothing changes
  EXPECT_EQ(entity.m_lstFolderKeys.size(), 3u);
  entity.RemoveFolderKey(L"Holiday");
  EXPECT_EQ(entity.m_lstFolderKeys, (std::vector<CString>{L"holiday", L"Work "}));
  // Adding again goes to the tail.
  entity.AddFolderKey(L"Holiday");
  EXPECT_EQ(entity.m_lstFolderKeys, (std::vector<CString>{L"holiday", L"Work ", L"Holiday"}));
}

TEST(LibraryEntityTest, FreshEntityHasNoThumbnailNoFoldersAndNoMark) {
  ENTITY entity;
  EXPECT_EQ(entity.GetType(), EDIT_OBJECT_NONE);
  EXPECT_EQ(entity.m_ImageInfo.nIndex, -1);
  EXPECT_EQ(entity.m_ImageInfo.nWidth, -1);
  EXPECT_EQ(entity.m_ImageInfo.nHeight, -1);
  EXPECT_EQ(entity.m_nInUse, 0);
  EXPECT_TRUE(entity.m_lstFolderKeys.empty());
  EXPECT_TRUE(entity.m_strLastFolderKey.IsEmpty());
  EXPECT_EQ(entity.m_szName[0], L'\0');
}

// Pairs a factory with its expected code so one loop covers every class, and SCOPED_TRACE names
// the class that fails.
struct TypeCase {
  const char* name;
  std::function<std::unique_ptr<ENTITY>()> make;
  int type;
};

TEST(LibraryEntityTest, EachClassStoresItsTypeCode) {
  // Nine classes store codes 1 to 8 and 11; the other six keep 0.
  const TypeCase cases[] = {
      {"video", [] { return std::make_unique<VIDEOENTITY>(); }, 1},
      {"audio", [] { return std::make_unique<AUDIOENTITY>(); }, 2},
      {"photo", [] { return std::make_unique<IMAGEENTITY>(); }, 3},
      {"colour board", [] { return std::make_unique<COLORBOARDENTITY>(); }, 4},
      {"effect", [] { return std::make_unique<EFFECTENTITY>(); }, 5},
      {"transition", [] { return std::make_unique<TRANSITIONENTITY>(); }, 6},
      {"composer", [] { return std::make_unique<COMPOSERENTITY>(); }, 7},
      {"picture-in-picture", [] { return std::make_unique<PIPOBJECT_ENTITY>(); }, 8},
      {"title template", [] { return std::make_unique<TITLE_TEMPLATE_ENTITY>(); }, 11},
      {"pack", [] { return std::make_unique<PLAVENTA_PACK_ENTITY>(); }, 0},
      {"sub-folder", [] { return std::make_unique<SUB_FOLDER_ENTITY>(); }, 0},
      {"media base", [] { return std::make_unique<MEDIAENTITY>(); }, 0},
      {"template base", [] { return std::make_unique<BASE_TEMPLATE_ENTITY>(); }, 0},
      {"community", [] { return std::make_unique<PV_ENTITY>(); }, 0},
      {"dsp base", [] { return std::make_unique<DSPENTITY>(); }, 0},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ENTITY> entity = c.make();
    EXPECT_EQ(entity->GetType(), c.type);
    EXPECT_EQ(entity->m_nRoomKind, 0);
    EXPECT_EQ(entity->m_ImageInfo.nIndex, -1);
    // Rooms change the code after construction where their item needs another.
    entity->SetType(EDIT_OBJECT_AUDIO_TRANSITION);
    EXPECT_EQ(entity->GetType(), 41);
  }
}

TEST(LibraryEntityTest, ConstructorsSetTheDocumentedDefaults) {
  VIDEOENTITY video;
  EXPECT_EQ(video.m_nStereoMode, 1);
  // HasNonDefaultState turns true once m_nStereoMode leaves its default of 1.
  EXPECT_FALSE(video.HasNonDefaultState());
  video.m_nStereoMode = 2;
  EXPECT_TRUE(video.HasNonDefaultState());
  EXPECT_EQ(video.m_nSceneState, 1);
  EXPECT_EQ(video.m_nProgramIndex, 0);
  EXPECT_EQ(video.m_nShadowState, 0);
  EXPECT_TRUE(video.m_arrScenes.empty());

  PIPOBJECT_ENTITY pip;
  EXPECT_EQ(pip.m_bKeepAspectRatio, 1);
  EXPECT_EQ(pip.m_nPipType, 2);
  EXPECT_EQ(pip.m_b16x9, 1);
  EXPECT_EQ(pip.m_nTemplateType, 0);
  EXPECT_EQ(pip.m_szTemplateKey[0], L'\0');

  PV_ENTITY community;
  EXPECT_EQ(community.m_nPageMode, -1);
  EXPECT_TRUE(community.m_Info.Title.IsEmpty());
  EXPECT_EQ(community.m_Info.DownloadCount, 0);

  // A null thumbnail is fine to destroy; a filled one is freed with the entity.
  auto effect = std::make_unique<EFFECTENTITY>();
  EXPECT_EQ(effect->m_pThumbnail, nullptr);
  effect.reset();
  auto transition = std::make_unique<TRANSITIONENTITY>();
  // A 16 by 9 by 4 byte array is owned by the entity and released when the entity is destroyed.
  transition->m_pThumbnail = std::make_unique<BYTE[]>(16 * 9 * 4);
  transition.reset();
}

TEST(LibraryEntityTest, DisplayNameKeepsAtMost79Characters) {
  ENTITY entity;
  const std::wstring hundred(100, L'x');
  // A 100-character source keeps only its first 79 characters, a short name is copied whole, and a
  // null source leaves an empty name.
  CopyEditObjectName(entity.m_szName, hundred.c_str());
  EXPECT_EQ(std::wstring(entity.m_szName), std::wstring(79, L'x'));
  CopyEditObjectName(entity.m_szName, L"Short");
  EXPECT_EQ(std::wstring(entity.m_szName), L"Short");
  CopyEditObjectName(entity.m_szName, nullptr);
  EXPECT_EQ(std::wstring(entity.m_szName), L"");
}

}  // namespace

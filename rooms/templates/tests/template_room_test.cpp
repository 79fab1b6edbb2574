#include <gtest/gtest.h>

#include <functional>

#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/pip_object_room.h"
#include "rooms/templates/text_room.h"
#include "rooms/test_support/room_host.h"

namespace rooms_test {
namespace {

template <class Entity>
Entity* MakeTemplate(const wchar_t* name, const wchar_t* key, int kind, int type = 0) {
  auto* entity = new Entity();
  CopyEditObjectName(entity->m_szName, name);
  std::wcsncpy(entity->m_szTemplateKey, key, kTemplateKeyLength - 1);
  entity->m_nRoomKind = kind;
  entity->m_nTemplateType = type;
  return entity;
}

class TemplateRoomTest : public ::testing::Test {
 protected:
  TemplateRoomTest()
      : titles(host.Make<CTextRoom>(1452, 1457, L"TextRoom")),
        pip(host.Make<CPiPObjectRoom>(10555, 10556, L"PiPObjRoom")),
        particles(host.Make<CParticleRoom>(16875, 16876, L"ParticleRoom")) {}

  RoomHost host;
  std::unique_ptr<Open<CTextRoom>> titles;
  std::unique_ptr<Open<CPiPObjectRoom>> pip;
  std::unique_ptr<Open<CParticleRoom>> particles;
};

TEST_F(TemplateRoomTest, EntityKeyIsTheTemplateKeyOfTheRoomsOwnKind) {
  struct KeyCase {
    const char* name;
    std::function<CVirtualTemplateRoom&()> room;
    int kind;
    BOOL result;
  };
  const KeyCase cases[] = {
      {"title in the title room", [&]() -> CVirtualTemplateRoom& { return *titles; }, ROOM_KIND_TITLE, TRUE},
      {"object in the title room", [&]() -> CVirtualTemplateRoom& { return *titles; },
       ROOM_KIND_TEMPLATE_OBJECT, FALSE},
      {"object in the PiP room", [&]() -> CVirtualTemplateRoom& { return *pip; }, ROOM_KIND_TEMPLATE_OBJECT,
       TRUE},
      {"pack in the particle room", [&]() -> CVirtualTemplateRoom& { return *particles; },
       ROOM_KIND_TEMPLATE_PACK, FALSE},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PIPOBJECT_ENTITY> entity(MakeTemplate<PIPOBJECT_ENTITY>(L"n", L"KEY-1", c.kind));
    CString key = L"before";
    EXPECT_EQ(c.room().GetEntityKey(key, entity.get()), c.result);
    EXPECT_EQ(key, c.result ? L"KEY-1" : L"before");
  }
}

TEST_F(TemplateRoomTest, DeleteCategoryCollectsNonEmptyKeysOfTheFolder) {
  auto* a = pip->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"a", L"K-A", ROOM_KIND_TEMPLATE_OBJECT));
  auto* unkeyed = pip->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"b", L"", ROOM_KIND_TEMPLATE_OBJECT));
  pip->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"c", L"K-C", ROOM_KIND_TEMPLATE_OBJECT));
  a->AddFolderKey(L"Mine");
  unkeyed->AddFolderKey(L"Mine");
  CStringArray keys;
  EXPECT_TRUE(pip->DeleteCategory(L"Mine", &keys));
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_EQ(keys[0], L"K-A");
}

TEST_F(TemplateRoomTest, FindTemplateByKeyIgnoresCase) {
  auto* wanted = titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"Opening", L"ABC-123", ROOM_KIND_TITLE));
  EXPECT_EQ(titles->FindTemplateByKey(L"abc-123"), wanted);
  EXPECT_EQ(titles->FindTemplateByKey(L"abc-12"), nullptr);
  EXPECT_EQ(particles->FindTemplateByKey(L"ABC-123"), nullptr);
}

TEST_F(TemplateRoomTest, FindTemplateByNameAnswersPositionOrPresence) {
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"Opening", L"K1", ROOM_KIND_TITLE));
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"Credits", L"K2", ROOM_KIND_TITLE));
  EXPECT_EQ(titles->FindTemplateByName(L"Credits", TRUE), 1);
  EXPECT_EQ(titles->FindTemplateByName(L"credits", TRUE), -1);
  EXPECT_EQ(titles->FindTemplateByName(L"Opening", FALSE), 1);
  EXPECT_EQ(titles->FindTemplateByName(L"Missing", FALSE), 0);
}

TEST_F(TemplateRoomTest, IsSelectedCustomNeedsExactlyOneCustomTemplate) {
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"preset", L"K1", ROOM_KIND_TITLE, 0));
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"custom", L"K2", ROOM_KIND_TITLE, 1));
  struct SelectCase {
    const char* name;
    int first, last;
    bool result;
  };
  const SelectCase cases[] = {{"nothing", -1, -1, false},
                              {"the preset", 0, 0, false},
                              {"the custom one", 1, 1, true},
                              {"both", 0, 1, false}};
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    titles->SelectRange(c.first, c.last, FALSE);
    EXPECT_EQ(titles->IsSelectedCustom(), c.result);
  }
}

TEST_F(TemplateRoomTest, FindTemplateContainingTellsTheUserWhenNoneHoldsTheText) {
  particles->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"Snow fall", L"K1", ROOM_KIND_TEMPLATE_OBJECT));
  particles->Add(MakeTemplate<PIPOBJECT_ENTITY>(L"Falling leaves", L"K2", ROOM_KIND_TEMPLATE_OBJECT));
  EXPECT_EQ(particles->FindTemplateContaining(L"leaves"), 1);

  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  presenter.ExpectMessageBox(IDOK);
  GetDefaultSetting()->project16x9 = FALSE;
  EXPECT_EQ(particles->FindTemplateContaining(L"Rain"), -1);
  GetDefaultSetting()->project16x9 = TRUE;
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u);
  CString expected;
  expected.Format(LoadResString(IDS_TEMPLATE_ASPECT_MISMATCH).GetString(), L"4:3", L"16:9");
  EXPECT_EQ(presenter.Seen()[0].text, expected);
}

TEST_F(TemplateRoomTest, DeleteCustomTemplateLeavesPresetsAlone) {
  titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"preset", L"K1", ROOM_KIND_TITLE, 0));
  auto* custom = titles->Add(MakeTemplate<TITLE_TEMPLATE_ENTITY>(L"zz custom", L"K2", ROOM_KIND_TITLE, 1));
  custom->m_nTemplateIndex = 1;
  titles->DeleteCustomTemplate(0);
  EXPECT_EQ(titles->GetItemCount(FALSE), 2);
  // Without a host list the room still takes the template out of itself.
  titles->DeleteCustomTemplate(1);
  EXPECT_EQ(titles->GetItemCount(FALSE), 1);
  EXPECT_EQ(titles->FindTemplateByKey(L"K2"), nullptr);
}

TEST_F(TemplateRoomTest, WhatIsNotBuiltAnswersNeutrally) {
  for (CVirtualTemplateRoom* room :
       {static_cast<CVirtualTemplateRoom*>(titles.get()), static_cast<CVirtualTemplateRoom*>(pip.get()),
        static_cast<CVirtualTemplateRoom*>(particles.get())}) {
    room->StartLoadThread();
    room->AddTemplateFolder(L"/nowhere/template");
    EXPECT_EQ(room->GetItemCount(FALSE), 0);
    EXPECT_EQ(room->GetLastAdded(), nullptr);
    EXPECT_FALSE(room->RemoveItemAt(0, FALSE));
    EXPECT_EQ(room->GetDownloadedCategory(), 2);
    EXPECT_TRUE(room->IsDownloadedCategory(2));
    EXPECT_FALSE(room->IsDownloadedCategory(1));
  }
  CStringArray tags;
  tags.Add(L"A");
  pip->SetPendingFolderTags(tags);
  EXPECT_EQ(pip->GetPendingFolderTags(), tags);
  EXPECT_EQ(titles->GetTitleTemplate(), nullptr);
}

}  // namespace
}  // namespace rooms_test

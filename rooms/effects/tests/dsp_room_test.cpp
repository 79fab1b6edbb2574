#include <gtest/gtest.h>

#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "rooms/test_support/room_host.h"

namespace rooms_test {
namespace {

template <class Entity>
Entity* MakeDsp(const char* id, int kind, const wchar_t* name) {
  auto* entity = new Entity();
  entity->m_strId = id;
  entity->m_nRoomKind = kind;
  CopyEditObjectName(entity->m_szName, name);
  return entity;
}

class DspRoomTest : public ::testing::Test {
 protected:
  DspRoomTest()
      : effects(host.Make<CEffectRoom>(1453, 1458, L"EffectRoom")),
        transitions(host.Make<CTransitionRoom>(1454, 1459, L"TransitionRoom")) {}

  RoomHost host;
  std::unique_ptr<Open<CEffectRoom>> effects;
  std::unique_ptr<Open<CTransitionRoom>> transitions;
};

TEST_F(DspRoomTest, CustomListAddsOnceRemovesAndComparesExactly) {
  CVirtualDspRoom& room = *effects;
  room.SetCustomListMember("Blur", TRUE);
  room.SetCustomListMember("Blur", TRUE);
  room.SetCustomListMember("Glow", TRUE);
  ASSERT_EQ(room.GetSavedIds().GetSize(), 2);
  EXPECT_TRUE(room.IsInCustomList("Blur"));
  EXPECT_FALSE(room.IsInCustomList("blur"));
  EXPECT_FALSE(room.IsInCustomList(nullptr));
  room.SetCustomListMember("Blur", FALSE);
  room.SetCustomListMember("Missing", FALSE);
  ASSERT_EQ(room.GetSavedIds().GetSize(), 1);
  EXPECT_EQ(room.GetSavedIds()[0], L"Glow");
}

TEST_F(DspRoomTest, CustomListMemberAtTakesTheShownItemAndRefreshesTheFavourites) {
  effects->Add(MakeDsp<EFFECTENTITY>("E1", ROOM_KIND_EFFECT, L"one"));
  effects->Add(MakeDsp<EFFECTENTITY>("E2", ROOM_KIND_EFFECT, L"two"));
  effects->SetCustomListMemberAt(1, TRUE);
  EXPECT_TRUE(effects->IsInCustomList("E2"));
  EXPECT_FALSE(effects->IsInCustomList("E1"));
  // An index past the list changes nothing.
  effects->SetCustomListMemberAt(5, TRUE);
  EXPECT_EQ(effects->GetSavedIds().GetSize(), 1);

  // While the favourites are shown, a change refills them and tells the panel.
  effects->SetCategory(CVirtualDspRoom::kCustomCategory);
  EXPECT_EQ(effects->GetItemCount(TRUE), 1);
  host.host.MainWindow().Clear();
  effects->EnableNotify(FALSE);
  effects->SetCustomListMemberAt(0, FALSE);
  EXPECT_EQ(effects->GetItemCount(TRUE), 0);
  EXPECT_EQ(host.CountSent(WM_ROOM_ALWAYS_NOTIFY), 1);
}

TEST_F(DspRoomTest, FindByIdAnswersPositionsOrPresence) {
  transitions->Add(MakeDsp<TRANSITIONENTITY>("T1", ROOM_KIND_TRANSITION, L"a"));
  transitions->Add(MakeDsp<TRANSITIONENTITY>("T2", ROOM_KIND_TRANSITION, L"b"));
  ENTITY* found = nullptr;
  int position = -1;
  EXPECT_TRUE(transitions->FindEntityById(&found, &position, "T2"));
  EXPECT_EQ(position, 1);
  EXPECT_EQ(found, transitions->Entities()[1]);
  EXPECT_FALSE(transitions->FindEntityById(&found, &position, "T3"));
  EXPECT_FALSE(transitions->FindEntityById(&found, &position, nullptr));
  EXPECT_EQ(transitions->FindById("T2", TRUE), 1);
  EXPECT_EQ(transitions->FindById("T3", TRUE), -1);
  EXPECT_EQ(transitions->FindById("T1", FALSE), 1);
  EXPECT_EQ(transitions->FindById("T3", FALSE), 0);
}

TEST_F(DspRoomTest, EntityKeysAreTheIdsOfEffectsAndTransitionsOnly) {
  struct KeyCase {
    const char* name;
    int kind;
    BOOL result;
  };
  const KeyCase cases[] = {{"effect", ROOM_KIND_EFFECT, TRUE},
                           {"transition", ROOM_KIND_TRANSITION, TRUE},
                           {"special entry", ROOM_KIND_SPECIAL_ENTRY, FALSE},
                           {"effect entry", ROOM_KIND_EFFECT_ENTRY, FALSE}};
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<EFFECTENTITY> entity(MakeDsp<EFFECTENTITY>("Id-7", c.kind, L"x"));
    CString key = L"before";
    EXPECT_EQ(effects->GetEntityKey(key, entity.get()), c.result);
    EXPECT_EQ(key, c.result ? L"Id-7" : L"before");
  }
}

TEST_F(DspRoomTest, DeleteCategoryCollectsTheIdsOfTheFolderInEntityOrder) {
  auto* a = effects->Add(MakeDsp<EFFECTENTITY>("A", ROOM_KIND_EFFECT, L"a"));
  effects->Add(MakeDsp<EFFECTENTITY>("B", ROOM_KIND_EFFECT, L"b"));
  auto* c = effects->Add(MakeDsp<EFFECTENTITY>("C", ROOM_KIND_EFFECT, L"c"));
  c->AddFolderKey(L"Fav");
  a->AddFolderKey(L"Fav");
  a->AddFolderKey(L"Other");
  CStringArray keys;
  EXPECT_TRUE(effects->DeleteCategory(L"Fav", &keys));
  ASSERT_EQ(keys.GetSize(), 2);
  EXPECT_EQ(keys[0], L"A");
  EXPECT_EQ(keys[1], L"C");
}

struct BlockCase {
  const char* name;
  bool effectRoom;
  BOOL tagged;
  const wchar_t* tag;
};

TEST_F(DspRoomTest, StateBlocksRoundTripTheCustomList) {
  const BlockCase cases[] = {{"effects", true, FALSE, nullptr},
                             {"effects tagged", true, TRUE, L"EffectRoom"},
                             {"transitions", false, FALSE, nullptr},
                             {"transitions tagged", false, TRUE, L"TransitionRoom"}};
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.host.BasicSetting().record.bTaggedStateFile = c.tagged;
    CVirtualDspRoom& room = c.effectRoom ? static_cast<CVirtualDspRoom&>(*effects) : *transitions;
    room.GetSavedIds().RemoveAll();
    room.SetCustomListMember("First", TRUE);
    room.SetCustomListMember("Second", TRUE);
    CArchive out;
    room.Serialize(out);

    CArchive in(out.Bytes());
    if (c.tag) {
      CString tag;
      in >> tag;
      EXPECT_EQ(tag, c.tag);
    }
    room.GetSavedIds().RemoveAll();
    room.SetCustomListMember("Stale", TRUE);
    room.Serialize(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(room.GetSavedIds().GetSize(), 2);
    EXPECT_EQ(room.GetSavedIds()[0], L"First");
    EXPECT_EQ(room.GetSavedIds()[1], L"Second");
  }
}

TEST_F(DspRoomTest, HasNoTransitionsLooksFromTheFirstRegularItem) {
  EXPECT_TRUE(transitions->HasNoTransitions());
  transitions->Add(MakeDsp<TRANSITIONENTITY>("T", ROOM_KIND_TRANSITION, L"t"));
  EXPECT_FALSE(transitions->HasNoTransitions());
}

// Reads what Create took from the skin.
class BadgeProbe : public CEffectRoom {
 public:
  using CEffectRoom::CEffectRoom;
  HBITMAP Badge() const { return m_h3DIcon; }
  CRect BadgeRect() const { return m_rc3DSubIcon; }
};

TEST_F(DspRoomTest, CreateTakesTheThreeDBadgeFromTheSkin) {
  BadgeProbe room(host.Panel(), host.layout.get(), &kRoomRect, 1453);
  EXPECT_EQ(room.Badge(), nullptr);
  ASSERT_TRUE(room.Create(L"", L"EffectRoom", WS_CHILD | WS_VISIBLE, kRoomRect, host.Panel(), 1453, 1458,
                          host.layout.get(), 0));
  EXPECT_NE(room.Badge(), nullptr);
  EXPECT_EQ(room.BadgeRect(), CRect(0, 0, 24, 14));
  room.DestroyWindow();
  EXPECT_EQ(room.Badge(), nullptr);
}

TEST_F(DspRoomTest, WhatIsNotBuiltAnswersNeutrally) {
  int width = 160;
  int height = 120;
  EXPECT_EQ(effects->RenderThumbnail("Blur", &width, &height, FALSE, FALSE), nullptr);
  effects->StartLoadThread();
  transitions->StartLoadThread();
  EXPECT_EQ(effects->GetItemCount(FALSE), 0);
  EXPECT_EQ(transitions->GetItemCount(FALSE), 0);
  EXPECT_EQ(effects->GetDspContext(), nullptr);
  effects->SetMenuCommandFlag(1);
  EXPECT_EQ(effects->GetMenuCommandFlag(), 1);
}

}  // namespace
}  // namespace rooms_test

/*
 * Runs each dialog wrapper against a ScriptedModalPresenter installed by ScopedModalPresenter, so
 * no dialog appears. Each Expect queues the kind, answer and wrapper name that the next modal
 * request must match, and Seen gives back the requests the wrappers built. The tests check both
 * directions: the arguments a wrapper puts into a request's texts and values, and how it applies
 * the scripted answer on OK or cancel. TearDown destroys the owner panel and requires that no
 * request failed and no scripted answer was left over.
 */
#include "host_sdk/ui/dialog_wrappers.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/window.h"

namespace {

using Kind = ModalRequest::Kind;
using Values = std::vector<std::int64_t>;
using Texts = std::vector<CString>;

class DialogWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(panel_.Create(nullptr, L"panel", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  }
  void TearDown() override {
    panel_.DestroyWindow();
    EXPECT_TRUE(presenter_.Failures().empty());
    EXPECT_EQ(presenter_.Pending(), 0u);
  }
  // Returns a copy of the latest request the presenter saw; it assumes at least one was seen.
  ModalRequest Last() const { return presenter_.Seen().back(); }

  host_sdk::VirtualClock clock_;
  // The loop takes the clock, which is declared first so it is built first.
  host_sdk::MessageLoop loop_{clock_};
  CWnd panel_;
  ScriptedModalPresenter presenter_;
  // Declared after the presenter, the scope is built after it and torn down before it, so the
  // presenter outlives its installation.
  ScopedModalPresenter scope_{&presenter_};
};

TEST_F(DialogWrapperTest, WrappersPresentTheirArgumentsInOrder) {
  presenter_.Expect(Kind::Dialog, ModalAnswer::Result(IDOK), L"CFilePropertyDlgWrapper");
  CFilePropertyDlgWrapper props(L"General", L"Name: a\r\n", L"Video", L"", L"Audio", L"", &panel_, nullptr);
  EXPECT_EQ(props.GetCurrentDlg()->DoModal(), IDOK);
  // The six strings go into texts in constructor order, and the panel becomes the owner.
  EXPECT_EQ(Last().texts, (Texts{L"General", L"Name: a\r\n", L"Video", L"", L"Audio", L""}));
  EXPECT_EQ(Last().owner, panel_.GetSafeHwnd());

  presenter_.Expect(Kind::Dialog, ModalAnswer::Result(kAnswerNoToAll), L"CYesNoToAllDlgWrapper");
  CYesNoToAllDlgWrapper ask(L"Raw photos", L"Convert a.nef to a.jpg?", &panel_);
  EXPECT_EQ(ask.DoModal(), kAnswerNoToAll);
  EXPECT_EQ(Last().title, L"Raw photos");
  EXPECT_EQ(Last().text, L"Convert a.nef to a.jpg?");
  // A question that cannot be shown says so.
  presenter_.Expect(Kind::Dialog, ModalAnswer::Result(-1), L"CYesNoToAllDlgWrapper");
  EXPECT_EQ(ask.DoModal(), -1);

  presenter_.Expect(Kind::Dialog, ModalAnswer::Result(IDCANCEL), L"CSearchMediaDlgWrapper");
  CSearchMediaDlgWrapper search(nullptr, L"Holiday", &panel_, 0);
  EXPECT_EQ(search.GetCurrentDlg()->DoModal(), IDCANCEL);
  // Only the search text and the trailing 0 reach the request.
  EXPECT_EQ(Last().texts, Texts{L"Holiday"});
  EXPECT_EQ(Last().values, Values{0});

  presenter_.Expect(Kind::Dialog, ModalAnswer::Result(4), L"CFile3DModeDlgWrapper");
  CFile3DModeDlgWrapper stereo(&panel_, nullptr, 2, 1, 3, L"/v/a.mp4", TRUE);
  EXPECT_EQ(stereo.DoModal(), 4);
  // The three integers come first, then TRUE as 1.
  EXPECT_EQ(Last().values, (Values{2, 1, 3, 1}));
}

TEST_F(DialogWrapperTest, SceneDetectionStartsFromTheScenesAndReplacesThemOnOk) {
  std::vector<SCENCE_CLIP> scenes = {{L"Intro", 0, 99}, {L"Beach", 100, 450}};
  // The seven integer arguments fill the first seven values in order (0, 900, 25, 1, 2, 3, 7), and
  // the path and skin name become texts 0 and 1.
  CSceneDetectDlgWrapper dialog(L"/v/holiday.mp4", 0, 900, 25, 1, 2, 3, scenes, nullptr, 7, &panel_, nullptr,
                                L"skin_SceneDetection.xml");
  const std::vector<SCENCE_CLIP> found = {
      {L"Scene 1", 0, 299}, {L"Scene 2", 300, 599}, {L"Scene 3", 600, 900}};
  presenter_.Expect(Kind::Dialog, CSceneDetectDlgWrapper::MakeAnswer(IDOK, found), L"CSceneDetectDlgWrapper");
  ASSERT_EQ(dialog.GetCurrentDlg()->DoModal(), IDOK);
  const ModalRequest asked = Last();
  EXPECT_EQ(asked.texts[0], L"/v/holiday.mp4");
  EXPECT_EQ(asked.texts[1], L"skin_SceneDetection.xml");
  EXPECT_EQ(Values(asked.values.begin(), asked.values.begin() + 7), (Values{0, 900, 25, 1, 2, 3, 7}));
  // The scenes passed in travel in the request, and OK overwrites the caller's vector with the
  // answer's scenes.
  EXPECT_EQ(CSceneDetectDlgWrapper::RequestScenes(asked),
            (std::vector<SCENCE_CLIP>{{L"Intro", 0, 99}, {L"Beach", 100, 450}}));
  EXPECT_EQ(scenes, found);

  // Run again: it starts from what the last run found.
  presenter_.Expect(Kind::Dialog, CSceneDetectDlgWrapper::MakeAnswer(IDOK, {}), L"CSceneDetectDlgWrapper");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(CSceneDetectDlgWrapper::RequestScenes(Last()), found);
  EXPECT_TRUE(scenes.empty());  // confirmed without scenes

  // Cancel keeps the list as it was, whatever the answer carries.
  scenes = {{L"Kept", 5, 6}};
  presenter_.Expect(Kind::Dialog, CSceneDetectDlgWrapper::MakeAnswer(IDCANCEL, found),
                    L"CSceneDetectDlgWrapper");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(scenes, (std::vector<SCENCE_CLIP>{{L"Kept", 5, 6}}));

  // A name without its start and end is not a scene.
  ModalAnswer ragged = ModalAnswer::Result(IDOK);
  ragged.texts = {L"Whole", L"Half"};
  ragged.values = {1, 2, 3};
  // Two names against three values pair Whole with 1 and 2; Half has only 3 left, so it is
  // dropped.
  presenter_.Expect(Kind::Dialog, ragged, L"CSceneDetectDlgWrapper");
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(scenes, (std::vector<SCENCE_CLIP>{{L"Whole", 1, 2}}));
}

TEST_F(DialogWrapperTest, UploadWizardTakesTheFolderAndKind) {
  // The integer argument and the kind set later give values 5374 and 3; the folder string passes
  // through unchanged, trailing backslash included.
  CUploadWizardWrapper wizard(5374, &panel_, nullptr);
  CUploadWizardWrapper* page = wizard.GetCurrentDlg();
  page->SetTemplateFolder(L"/templates/Particle/Snow\\");
  page->SetContentKind(3);
  presenter_.Expect(Kind::Dialog, ModalAnswer::Result(IDOK), L"CUploadWizardWrapper");
  EXPECT_EQ(page->DoModal(), IDOK);
  EXPECT_EQ(Last().texts, Texts{L"/templates/Particle/Snow\\"});
  EXPECT_EQ(Last().values, (Values{5374, 3}));
}

TEST_F(DialogWrapperTest, LoginPageReportsTheAccountOnlyOnOk) {
  CPlaventaLoginPage login(nullptr, &panel_);
  presenter_.Expect(Kind::Dialog, CPlaventaLoginPage::MakeAnswer(IDOK, L"maker@example.org"),
                    L"CPlaventaLoginPage");
  EXPECT_EQ(login.DoModal(), IDOK);
  EXPECT_EQ(login.GetAccount(), L"maker@example.org");
  presenter_.Expect(Kind::Dialog, CPlaventaLoginPage::MakeAnswer(IDCANCEL, L"typed but cancelled"),
                    L"CPlaventaLoginPage");
  EXPECT_EQ(login.DoModal(), IDCANCEL);
  // A cancel clears the account reported by an earlier OK rather than keeping it.
  EXPECT_EQ(login.GetAccount(), L"");
}

TEST_F(DialogWrapperTest, ColourDialogAnswersTheChosenColour) {
  CColorDialog dialog(0, CC_RGBINIT | CC_FULLOPEN, &panel_);
  EXPECT_EQ(dialog.GetColor(), 0u);
  presenter_.Expect(Kind::Dialog, CColorDialog::MakeAnswer(IDOK, RGB(0x3C, 0x9A, 0xF4)), L"CColorDialog");
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetColor(), RGB(0x3C, 0x9A, 0xF4));
  // The request carries the starting colour 0 and the flags.
  EXPECT_EQ(Last().values, (Values{0, CC_RGBINIT | CC_FULLOPEN}));

  // Cancel keeps the colour; a stray high byte is no part of one.
  presenter_.Expect(Kind::Dialog, CColorDialog::MakeAnswer(IDCANCEL, RGB(1, 2, 3)), L"CColorDialog");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetColor(), RGB(0x3C, 0x9A, 0xF4));
  presenter_.Expect(Kind::Dialog, CColorDialog::MakeAnswer(IDOK, 0xFF000102u), L"CColorDialog");
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // 0xFF000102 keeps only its low three bytes, 0x000102.
  EXPECT_EQ(dialog.GetColor(), 0x000102u);

  // Another dialog where a colour dialog was expected fails the script.
  presenter_.Expect(Kind::Dialog, CColorDialog::MakeAnswer(IDOK, 0), L"CColorDialog");
  CSearchMediaDlgWrapper other(nullptr, L"x", &panel_, 0);
  // The wrapper name does not match, so the presenter throws UnexpectedModal and records one
  // failure.
  EXPECT_THROW(other.DoModal(), UnexpectedModal);
  EXPECT_EQ(presenter_.Failures().size(), 1u);
  // Reset clears the failure and the unused script so that TearDown's checks pass.
  presenter_.Reset();
}

}  // namespace

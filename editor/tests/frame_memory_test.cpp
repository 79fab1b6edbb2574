#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <new>
#include <stdexcept>

#include "editor/double_frames_dialog.h"
#include "editor/forms.h"
#include "editor/user_prompts.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

TEST(ErrorText, MemoryThatRanOutIsSaidInWords) {
  const QString memory = QStringLiteral("Not enough memory to do this; nothing was changed.");
  EXPECT_EQ(ErrorText(std::bad_alloc()), memory);
  EXPECT_EQ(ErrorText(std::length_error("vector::reserve")), memory);
  EXPECT_EQ(ErrorText(std::runtime_error("Invalid frame range")), QStringLiteral("Invalid frame range"));
}

class FrameMemoryTest : public EditorTest {};

// Doubling a long range by the largest multiple asks for more frames than
// any memory holds; the user is told so, and the effect stays as it was.
TEST_F(FrameMemoryTest, DoublingBeyondMemoryReportsAndKeepsFrames) {
  Start();
  constexpr std::int32_t kFrames = 100000;
  main().Document().Effects.clear();
  auto effect = std::make_unique<TFrameGraphManager>();
  for (std::int32_t i = 0; i < kFrames; ++i) effect->AppendFrame(std::make_unique<TFrameGraphclass>(i, i, 1));
  main().Document().Effects.push_back(std::move(effect));
  z_canvas_class c = main().p_canvas();
  c.hy_n = 0;
  main().set_p_canvas(c);
  ASSERT_TRUE(main().CellDraw());

  main().doubleClick();
  Form9->Edit1->setText(QStringLiteral("1"));
  Form9->Edit2->setText(QString::number(kFrames));
  Form9->Edit3->setText(QStringLiteral("2147483647"));
  Form9->f9_raise->click();

  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  // In the words of the interface's language, Chinese here.
  EXPECT_EQ(prompts.messages[0], QStringLiteral("内存不足，无法完成此操作；没有做任何更改。"));
  EXPECT_EQ(main().Document().Effects[0]->Count(), kFrames);
  EXPECT_EQ(main().Document().Effects[0]->Frame(0).FrameNumber(), 0);
  Form9->hide();
}

}  // namespace
}  // namespace qv::test

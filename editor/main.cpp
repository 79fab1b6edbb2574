#include <QApplication>
#include <QSurfaceFormat>

#include "editor/forms.h"
#include "editor/language_files.h"
#include "editor/layout_view.h"
#include "editor/user_prompts.h"
#include "editor/visual_style.h"

int main(int argc, char** argv) {
  // The view's context shares nothing; asking for the format up front keeps
  // every GL window on 3.3 core.
  QSurfaceFormat::setDefaultFormat(qv::TLayoutView::ViewFormat());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvel2026"));

  // Before any window is made, so every one takes the style.
  qv::UserText error;
  const bool styled = qv::ApplyVisualStyle(app, QString::fromLatin1(qv::kProgramStyle), error);

  qv::FormSet forms(qv::AppFolders::FromApplication());
  forms.Main().show();
  if (!styled) qv::Prompts().Message(&forms.Main(), qv::UiText(error));
  return app.exec();
}

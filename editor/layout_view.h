#pragma once

#include <QOpenGLWidget>
#include <QString>

namespace qv {

class TForm1;
class TOpenGLRenderer;

// The main window's drawing panel: an OpenGL 3.3 core view hosting the
// renderer. Instances are built by TForm1::RedrawAll; this widget uploads
// them and draws when Qt asks it to paint.
class TLayoutView : public QOpenGLWidget {
  Q_OBJECT

 public:
  TLayoutView(TForm1& form, QWidget* parent = nullptr);
  ~TLayoutView() override;

  // The format the view asks for: 3.3 core, 24 depth bits, double buffer.
  static QSurfaceFormat ViewFormat();

  // New instances wait for the next paint to be uploaded.
  void InstancesChanged();
  // Releases the renderer's GL objects with the view's context current.
  void ReleaseRenderer();
  // True once the renderer's GL side was built in this view's context.
  bool GLReady() const { return FGLReady; }
  // The GL set-up failure, when there was one.
  const QString& GLError() const { return FGLError; }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  TForm1& FForm;
  bool FGLReady = false;
  bool FUploadPending = true;
  QString FGLError;
};

}  // namespace qv

// libepoxy has to come before any other GL header.
#include <epoxy/gl.h>

#include "editor/layout_view.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <exception>
#include <memory>

#include "editor/main_window.h"
#include "layout_core/opengl_renderer.h"

namespace qv {

TLayoutView::TLayoutView(TForm1& form, QWidget* parent) : QOpenGLWidget(parent), FForm(form) {
  // The format is set in the constructor, before Qt creates the view's context.
  setFormat(ViewFormat());
  setMouseTracking(true);
  setAutoFillBackground(false);
}

TLayoutView::~TLayoutView() { ReleaseRenderer(); }

QSurfaceFormat TLayoutView::ViewFormat() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setDepthBufferSize(24);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return f;
}

void TLayoutView::InstancesChanged() {
  // Only a flag is set here: uploading needs the view's context, which is current in paintGL.
  FUploadPending = true;
  update();
}

void TLayoutView::ReleaseRenderer() {
  // There is nothing to release when the GL side was never built or there is no renderer.
  if (!FGLReady || !FForm.Renderer) return;
  // The renderer's buffers and programs belong to this context.
  makeCurrent();
  FForm.Renderer.reset();
  doneCurrent();
  FGLReady = false;
}

void TLayoutView::initializeGL() {
  // With no renderer nothing is set up and FGLReady stays false, so paintGL only clears.
  if (!FForm.Renderer) return;
  // A new context (the view moved to another window) starts a renderer of
  // its own; the old one's GL objects go with the old context.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    if (!FGLReady) return;
    makeCurrent();
    // A fresh, unbuilt renderer replaces the old one while the dying context is current, so the
    // old one's GL objects are freed in it. FGLReady false makes the next initializeGL build the
    // new one.
    FForm.Renderer = std::make_unique<TOpenGLRenderer>(&FForm);
    doneCurrent();
    FGLReady = false;
  });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(0, 0, 0, 1);
  // If Create throws, its text is kept in FGLError and shown, and FGLReady stays false.
  try {
    FForm.Renderer->Create(width(), height(), FForm.Folders().program);
    FForm.Renderer->UpdateWindowSize(width(), height());
    FGLReady = true;
    FForm.RedrawAll();
  } catch (const std::exception& e) {
    FGLError = QString::fromStdString(e.what());
    FForm.ShowMessage(FGLError);
  }
}

void TLayoutView::paintGL() {
  glClearColor(0, 0, 0, 1);
  if (!FGLReady || !FForm.Renderer) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The upload runs once per InstancesChanged, not on every paint.
  if (FUploadPending) {
    FForm.Renderer->UpdateInstances();
    FUploadPending = false;
  }
  FForm.Renderer->Render();
}

void TLayoutView::resizeGL(int, int) { FForm.Panel3Resize(); }

void TLayoutView::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FForm.Panel3MouseDown(e->button(), p.x(), p.y());
}

void TLayoutView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FForm.Panel3MouseMove(p.x(), p.y());
}

void TLayoutView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FForm.Panel3MouseUp(e->button(), p.x(), p.y());
}

void TLayoutView::wheelEvent(QWheelEvent* e) {
  // Only the vertical wheel zooms.
  if (e->angleDelta().y() != 0 && FForm.FormMouseWheel(e->angleDelta().y(), e->globalPosition().toPoint())) {
    e->accept();
  } else {
    e->ignore();
  }
}

}  // namespace qv

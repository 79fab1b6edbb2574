/*
 * Creates a headless OpenGL 3.3 core context through EGL for tests. Create tries each candidate
 * display in turn, picks a config, and makes a context current with either no surface or a 1 x 1
 * pbuffer. Drawing goes to an RGBA8 framebuffer object with a depth-stencil buffer of the
 * requested size. A returned EglContext leaves that context current and its framebuffer bound; the
 * destructor makes it current again to delete the GL objects, then destroys context, surface and
 * display. ReadPixels and Pixel flip rows so y runs top to bottom, and GlTest builds one context
 * per test or skips the test.
 */
#include "layout_core/tests/support/egl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>
#include <ostream>
#include <sstream>

namespace qv::test {
namespace {

// Whole-token match in a space-separated list: a hit must start at the list start or after a
// space, and end at a space or the end. Searching "EGL_EXT_platform_device" therefore skips a
// longer name that merely begins with it, and the search resumes after each partial hit. A null
// list, as when the query fails, has no extensions.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[n] == '\0' || p[n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// Reads eglGetError at once, so it must be called straight after the failing EGL call it
// describes.
std::string EglError(const char* what) {
  std::ostringstream s;
  s << what << " failed (EGL error 0x" << std::hex << eglGetError() << ")";
  return s.str();
}

// Displays worth trying, best first: Mesa's surfaceless platform needs neither
// an X server nor a GPU; the device platform and the default display are the
// fallbacks on other EGL stacks.
std::vector<EGLDisplay> CandidateDisplays() {
  std::vector<EGLDisplay> out;
  // With EGL_NO_DISPLAY this returns the client extensions, which decide which platform displays
  // can be requested.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA,
                                            reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
    if (d != EGL_NO_DISPLAY) out.push_back(d);
  }
  if (HasExtension(client, "EGL_EXT_platform_device") && HasExtension(client, "EGL_EXT_device_enumeration")) {
    // At most eight devices are looked at.
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (eglQueryDevicesEXT(8, devices, &count)) {
      for (EGLint i = 0; i < count; ++i) {
        EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (d != EGL_NO_DISPLAY) out.push_back(d);
      }
    }
  }
  // The default display comes last, when EGL offers one.
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY) out.push_back(d);
  return out;
}

}  // namespace

// Lets gtest print a colour as rgba(r, g, b, a) in failure messages; int() prints the bytes as
// numbers rather than characters.
void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

std::unique_ptr<EglContext> EglContext::Create(int width, int height, std::string& why_not) {
  // Each failed display adds its reason here, joined with "; ", so why_not tells what went wrong
  // on each one.
  std::string reasons;
  auto note = [&](const std::string& r) {
    if (!reasons.empty()) reasons += "; ";
    reasons += r;
  };

  const auto displays = CandidateDisplays();
  if (displays.empty()) note("no EGL display available");

  for (EGLDisplay display : displays) {
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
      note(EglError("eglInitialize"));
      continue;
    }
    // Once a display is initialised, every failure before the EglContext exists must terminate it
    // here. Later failures leave that to the destructor.
    auto give_up = [&](const std::string& r) {
      note(r);
      eglTerminate(display);
    };
    if (!eglBindAPI(EGL_OPENGL_API)) {
      give_up(EglError("eglBindAPI(OpenGL)"));
      continue;
    }
    // Without EGL_KHR_surfaceless_context a context cannot be made current with no surface, so the
    // config must also support pbuffers.
    const bool surfaceless =
        HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // clang-format off
    const EGLint config_attribs[] = {
        EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_NONE};
    // clang-format on
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, config_attribs, &config, 1, &configs) || configs == 0) {
      give_up("no EGL config for desktop OpenGL");
      continue;
    }
    // clang-format off
    const EGLint context_attribs[] = {
        EGL_CONTEXT_MAJOR_VERSION, 3,
        EGL_CONTEXT_MINOR_VERSION, 3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE};
    // clang-format on
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attribs);
    if (context == EGL_NO_CONTEXT) {
      give_up(EglError("creating an OpenGL 3.3 core context"));
      continue;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
      // 1 x 1 is enough, because drawing goes to the framebuffer object, not the pbuffer.
      const EGLint pbuffer_attribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      surface = eglCreatePbufferSurface(display, config, pbuffer_attribs);
      if (surface == EGL_NO_SURFACE) {
        eglDestroyContext(display, context);
        give_up(EglError("eglCreatePbufferSurface"));
        continue;
      }
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
      // Each failure path releases what it created, in reverse order, before terminating the
      // display.
      if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
      eglDestroyContext(display, context);
      give_up(EglError("eglMakeCurrent"));
      continue;
    }

    // From here the new object owns display, context and surface, so a continue destroys it and
    // its destructor releases them.
    std::unique_ptr<EglContext> gl(new EglContext);
    gl->display_ = display;
    gl->context_ = context;
    gl->surface_ = surface;
    gl->width_ = width;
    gl->height_ = height;
    // libepoxy reports the version as major * 10 + minor, so 33 means 3.3.
    if (epoxy_gl_version() < 33) {
      note("the driver offers OpenGL " + std::to_string(epoxy_gl_version()) + ", 3.3 is needed");
      continue;  // the destructor releases the display
    }

    // Colour and depth-stencil renderbuffers of width x height make the offscreen target; the 1 x
    // 1 pbuffer does not limit its size.
    glGenFramebuffers(1, &gl->fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->fbo_);
    glGenRenderbuffers(1, &gl->colour_rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, gl->colour_rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl->colour_rb_);
    glGenRenderbuffers(1, &gl->depth_rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, gl->depth_rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gl->depth_rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // On this path the framebuffer and renderbuffer names are already set, so the destructor
    // deletes them.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      note("offscreen framebuffer incomplete");
      continue;
    }
    glViewport(0, 0, width, height);
    // The view's host turns blending on before creating the renderer.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return gl;
  }
  // Reached only when every display failed; on success why_not is left untouched.
  why_not = "no usable EGL OpenGL 3.3 core context: " + reasons;
  return nullptr;
}

// GL names can only be deleted with the context current. If that fails they are skipped, but
// context, surface and display are still released. Zero names, as when Create gave up at the
// version check, are not deleted.
EglContext::~EglContext() {
  auto display = static_cast<EGLDisplay>(display_);
  auto surface = static_cast<EGLSurface>(surface_);
  if (eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(context_))) {
    if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
    if (colour_rb_ != 0) glDeleteRenderbuffers(1, &colour_rb_);
    if (depth_rb_ != 0) glDeleteRenderbuffers(1, &depth_rb_);
  }
  // Releases the context from this thread before destroying it.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // In surfaceless mode there is no surface to destroy.
  if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  eglDestroyContext(display, static_cast<EGLContext>(context_));
  eglTerminate(display);
}

// Also rebinds the offscreen framebuffer, so drawing after a switch lands in it again.
void EglContext::MakeCurrent() {
  auto surface = static_cast<EGLSurface>(surface_);
  eglMakeCurrent(static_cast<EGLDisplay>(display_), surface, surface, static_cast<EGLContext>(context_));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void EglContext::ReleaseCurrent() {
  eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<Rgba> EglContext::ReadPixels() const {
  // The product width * height is computed in size_t, so it cannot overflow int.
  std::vector<Rgba> bottom_up(static_cast<std::size_t>(width_) * height_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  // Packs rows without padding, so each row is exactly width * 4 bytes and matches the Rgba
  // vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<Rgba> top_down(bottom_up.size());
  // GL rows start at the bottom, so row y of the result is GL row height - 1 - y. With height 600,
  // the top row comes from GL row 599.
  for (int y = 0; y < height_; ++y) {
    std::memcpy(&top_down[static_cast<std::size_t>(y) * width_],
                &bottom_up[static_cast<std::size_t>(height_ - 1 - y) * width_], sizeof(Rgba) * width_);
  }
  return top_down;
}

Rgba EglContext::Pixel(int x, int y) const {
  Rgba c;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Same flip for one pixel: view y 0 reads GL row height - 1.
  glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
  return c;
}

std::string EglContext::Renderer() const {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Either string may be null, and a missing one prints as "?".
  return std::string(renderer ? renderer : "?") + ", " + (version ? version : "?");
}

void GlTest::SetUp() {
  std::string why_not;
  gl_ = EglContext::Create(kWidth, kHeight, why_not);
  // GTEST_SKIP records the reason and returns, so the test body does not run.
  if (!gl_) GTEST_SKIP() << why_not;
}

// Destroys the context after each test, so no GL state carries over.
void GlTest::TearDown() { gl_.reset(); }

}  // namespace qv::test

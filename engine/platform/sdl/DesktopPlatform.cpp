/*
 * Runs the window, GL context and frame for the desktop. Open acquires SDL, the window, the
 * context, fonts, renderers and sound in that order, and a failure after SDL_Init goes through
 * Close, which frees whatever had been made. Each frame PumpEvents sorts window events from input,
 * and Present draws the scene, resolves it to the window, lays overlay and UI on top, writes a
 * pending capture, swaps and updates sound. width_ and height_, refreshed in PumpEvents, size the
 * scene target, the drawing and the readback.
 */
#include "engine/platform/sdl/DesktopPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace engine {

DesktopPlatform::~DesktopPlatform() { Close(); }

// Each failure copies the SDL or SDL_ttf error text before calling Close, since teardown can
// replace it. The result of audio_.Open is ignored, so the platform opens without sound too.
bool DesktopPlatform::Open(const DesktopConfig& config, std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    sdlVideo_ = true;
    // Without a display SDL falls back to drivers that draw nowhere: the game
    // would run unseen for ever, so a window run refuses them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        *error = std::string("no display: only the \"") + (driver ? driver : "none") +
                 "\" video driver is available (set DISPLAY or WAYLAND_DISPLAY, or use --headless)";
        Close();
        return false;
    }
    // SDL applies GL attributes when the window and context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The window itself has one sample per pixel: the 3D view is multisampled
    // in a framebuffer of its own (BindSceneTarget).
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (window_) gl_ = SDL_GL_CreateContext(window_);
    if (!window_) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        Close();
        return false;
    }
    if (!gl_) {
        *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // epoxy_gl_version reads the current context, hence MakeCurrent first. It returns 10 * major +
    // minor: 33 is 3.3, and 21 is reported as 2.1.
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                 std::to_string(epoxy_gl_version() % 10);
        Close();
        return false;
    }
    // 4x multisampling of the 3D view when the driver offers it, else fewer
    // samples or none.
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // With 4 asked for, a driver limit of 8 gives 4 and a limit of 2 gives 2; asking for 1 gives
    // 0, which BindSceneTarget takes as off.
    wantSamples_ = config.samples > 1 ? std::min(config.samples, static_cast<int>(maxSamples)) : 0;
    if (wantSamples_ > 1) glEnable(GL_MULTISAMPLE);
    // The default rate of -1 turns vsync on; a rate of 60 with vsync false turns it off and leaves
    // pacing to the caller.
    SetSwapInterval(config.vsync || config.targetFrameRate <= 0 ? 1 : 0);
    if (TTF_Init() != 0) {
        *error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        Close();
        return false;
    }
    ttf_ = true;
    ui_.textureLookup = [this](const Texture& texture) { return scene_.TargetTexture(texture); };
    if (!scene_.Init(error) || !ui_.Init(error)) {
        Close();
        return false;
    }
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Made now, so that samples() tells from the start what the view gets.
    BindSceneTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    input_.Init();
    if (config.audio) audio_.Open();
    startTicks_ = SDL_GetTicks64();
    return true;
}

// GL objects go while the context still exists, then the context, the window and SDL itself. Each
// handle or flag is cleared once released, so this serves a half-finished Open and can run again
// from the destructor. The capture handler goes first because the one installed here holds this.
void DesktopPlatform::Close() {
    Application::SetScreenCaptureHandler(nullptr);
    audio_.Close();
    input_.Shutdown();
    if (gl_) {
        FreeSceneTarget();
        ui_.Release();
        scene_.Release();
        SDL_GL_DeleteContext(gl_);
        gl_ = nullptr;
    }
    if (ttf_) TTF_Quit();
    ttf_ = false;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlVideo_) SDL_Quit();
    sdlVideo_ = false;
}

void DesktopPlatform::SetSwapInterval(int interval) {
    // Adaptive vsync first when asked for vsync; some drivers only have plain.
    if (interval == 1 && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(interval);
}

void DesktopPlatform::SetFullscreen(bool on) {
    if (!window_ || SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = on;
}

void DesktopPlatform::InstallCaptureHandler() {
    Application::SetScreenCaptureHandler([this](const std::filesystem::path& file) {
        CaptureNextFrame(file);
        return true;
    });
}

// The target is kept while its size matches the window and rebuilt after a resize. With
// multisampling off or an empty drawable the window's framebuffer is bound instead.
bool DesktopPlatform::BindSceneTarget() {
    if (wantSamples_ <= 1 || width_ <= 0 || height_ <= 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    if (sceneFbo_ && sceneWidth_ == width_ && sceneHeight_ == height_) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        return true;
    }
    FreeSceneTarget();
    glGenRenderbuffers(1, &sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantSamples_, GL_RGBA8, width_, height_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantSamples_, GL_DEPTH_COMPONENT24, width_, height_);
    // Read while sceneDepth_ is still bound. The driver may round the count up, so samples_
    // reports this and not wantSamples_.
    GLint got = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Not to be tried again every frame: the view goes straight to the window.
        Log::Warning("no multisampled framebuffer of " + std::to_string(width_) + "x" + std::to_string(height_) +
                     ": the view is drawn without multisampling");
        FreeSceneTarget();
        wantSamples_ = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    sceneWidth_ = width_;
    sceneHeight_ = height_;
    samples_ = got;
    return true;
}

void DesktopPlatform::FreeSceneTarget() {
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    sceneWidth_ = sceneHeight_ = 0;
    samples_ = 0;
}

void DesktopPlatform::SyncScreenSize(World& world) {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    world.GetSystem<UISystem>().SetScreenSize(Vec2(static_cast<float>(width_), static_cast<float>(height_)));
}

// Sizes are synced before the first event and again on a resize, so later events in the queue meet
// the new size. A close request only clears open; the rest of the queue is still drained and
// EndFrame still runs.
bool DesktopPlatform::PumpEvents(World& world) {
    if (!window_) return false;
    SyncScreenSize(world);
    input_.BeginFrame();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            open = false;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            SyncScreenSize(world);
            continue;
        }
        // Key repeats are skipped, or holding F11 would flip the mode over and over.
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
            SetFullscreen(!fullscreen_);
            continue;
        }
        input_.Handle(e, world, window_);
    }
    input_.EndFrame(world);
    return open;
}

// Needs the window's framebuffer bound and must come before the swap, after which the back
// buffer's content is undefined. For a height of 720, PNG row 0 is copied from GL row 719.
bool DesktopPlatform::ReadFrame(PngImage* out) const {
    if (width_ <= 0 || height_ <= 0) return false;
    out->width = width_;
    out->height = height_;
    out->channels = 3;
    const size_t row = static_cast<size_t>(width_) * 3;
    std::vector<uint8_t> flipped(row * height_);
    // Rows are packed tightly; the default alignment of 4 would pad a 1281-pixel row from 3843 to
    // 3844 bytes and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, flipped.data());
    out->pixels.resize(flipped.size());
    // GL rows start at the bottom; PNG rows at the top.
    for (int y = 0; y < height_; ++y)
        std::copy_n(flipped.data() + row * (height_ - 1 - y), row, out->pixels.data() + row * y);
    return glGetError() == GL_NO_ERROR;
}

void DesktopPlatform::Present(World& world) {
    if (!window_) return;
    const bool multisampled = BindSceneTarget();
    scene_.SetDeferredOverlay(multisampled);
    scene_.Draw(world, width_, height_, &ui_.shownTargets());
    using Clock = std::chrono::steady_clock;
    auto lap = [](Clock::time_point since) {
        // Waits for the GPU, so a lap measures finished work and not just queued commands. The
        // wait stalls the frame, so lap is called only with timing_ on.
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    };
    Clock::time_point t = Clock::now();
    if (multisampled) {
        // The samples averaged into the window's pixels, which the UI then goes over.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The resolve leaves separate read and draw bindings; this puts both on the window for the
        // overlay, the UI and ReadFrame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (timing_) {
        resolveMs_ = lap(t);
        t = Clock::now();
    }
    scene_.DrawScreenOverlay(width_, height_);
    if (timing_) t = Clock::now();
    const double seconds = static_cast<double>(SDL_GetTicks64() - startTicks_) / 1000.0;
    ui_.Draw(world, width_, height_, seconds);
    if (timing_) {
        uiMs_ = lap(t);
        t = Clock::now();
    }
    // After the UI so that the capture includes it, and before the swap. The path is cleared on
    // failure too, so each request is tried once; captureFailed_ stays set.
    if (!pendingCapture_.empty()) {
        PngImage image;
        std::string error;
        if (!ReadFrame(&image)) {
            Log::Error("screen capture: cannot read the frame back");
            captureFailed_ = true;
        } else if (!Png::Write(pendingCapture_, image, &error)) {
            Log::Error("screen capture: " + error);
            captureFailed_ = true;
        } else {
            Log::Info("screen capture written to " + pendingCapture_.string());
        }
        pendingCapture_.clear();
    }
    SDL_GL_SwapWindow(window_);
    if (timing_) swapMs_ = lap(t);
    audio_.Update(world);
}

}  // namespace engine

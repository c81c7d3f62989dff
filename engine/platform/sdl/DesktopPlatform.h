#pragma once
// The desktop front end: an SDL2 window with an OpenGL 3.3 core context
// (libepoxy), the scene and UI renderers, sound and device input. The main
// loop (apps/runner/Desktop.cpp) calls, per frame:
//   PumpEvents(world)   SDL events → input/UI (before World::Step); false
//                       once the window is closed;
//   world.Step(dt);
//   Present(world)      draws the frame after Step returned (3D, then UI),
//                       writes a pending capture, swaps; then feeds the sound.
// F11 toggles full screen (desktop resolution). Screen captures
// (Application::CaptureScreenshot, or CaptureNextFrame) are written as PNG
// from the drawn frame before the swap.
#include <filesystem>
#include <string>

#include "engine/platform/sdl/AudioOutput.h"
#include "engine/platform/sdl/Png.h"
#include "engine/platform/sdl/SceneRenderer.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/platform/sdl/UiRenderer.h"

struct SDL_Window;

namespace engine {

class World;

struct DesktopConfig {
    std::string title = "Runner";
    int width = 1280;
    int height = 720;
    // -1: vsync; otherwise frames are paced by the caller and vsync is off,
    // unless `vsync` asks for it too (a display slower than the target then
    // sets the pace).
    int targetFrameRate = -1;
    bool vsync = false;
    bool audio = true;
    // Samples per pixel of the 3D view; 0 or 1: none.
    int samples = 4;
};

class DesktopPlatform {
public:
    DesktopPlatform() = default;
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // False and a one-line reason when there is no display, no GL 3.3 or no
    // font. A missing sound device or controller is only a warning.
    bool Open(const DesktopConfig& config, std::string* error);
    void Close();

    bool PumpEvents(World& world);
    void Present(World& world);
    // Drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Samples per pixel the 3D view is drawn with (0: no multisampling).
    int samples() const { return samples_; }

    // The frame Present draws next is written to file.
    void CaptureNextFrame(std::filesystem::path file) { pendingCapture_ = std::move(file); }
    bool captureFailed() const { return captureFailed_; }
    // Reads back what is drawn now (call between drawing and swapping).
    bool ReadFrame(PngImage* out) const;
    // Installs / removes the Application screen-capture handler.
    void InstallCaptureHandler();
    void SetSwapInterval(int interval);
    void SetFullscreen(bool on);

    // Pass timing (a profile: every pass waits for the driver): the scene's
    // passes (SceneRenderer::lastPassTimes), then the UI and the swap, in
    // milliseconds of the last Present.
    void SetPassTiming(bool on) {
        timing_ = on;
        scene_.SetPassTiming(on);
    }
    double lastResolveMs() const { return resolveMs_; }
    double lastUiMs() const { return uiMs_; }
    double lastSwapMs() const { return swapMs_; }

    SceneRenderer& scene() { return scene_; }
    UiRenderer& ui() { return ui_; }

private:
    void SyncScreenSize(World& world);
    // Binds the multisampled framebuffer the 3D view is drawn into, made or
    // remade at the window's size; false (the window's own bound) without one.
    bool BindSceneTarget();
    void FreeSceneTarget();

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool sdlVideo_ = false, ttf_ = false;
    int width_ = 0, height_ = 0, samples_ = 0;
    // The 3D view's multisampled colour and depth; the UI goes on the window
    // after the resolve, one sample per pixel (its quads are axis-aligned and
    // its text is smoothed in its glyphs).
    int wantSamples_ = 0;
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    bool fullscreen_ = false;
    SceneRenderer scene_;
    UiRenderer ui_;
    AudioOutput audio_;
    SdlInput input_;
    std::filesystem::path pendingCapture_;
    bool captureFailed_ = false;
    unsigned long long startTicks_ = 0;
    bool timing_ = false;
    double resolveMs_ = 0, uiMs_ = 0, swapMs_ = 0;
};

}  // namespace engine

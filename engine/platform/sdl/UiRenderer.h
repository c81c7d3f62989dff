#pragma once
// Draws the screen-space canvases over the 3D scene, in the UI model's order
// (root canvases by sortingOrder, then parent before children, siblings in
// order), each element at RectTransform::ScreenRectOf (bottom-left origin,
// which is GL's own, so no flip here):
//   Image       its colour times the canvas-group alpha; Filled images cut
//               horizontally (from the left), vertically (from the bottom)
//               or radially (clockwise from the top) by fillAmount. Sprites
//               are drawn as their colour (no image files are loaded); an
//               image showing a camera's render target draws that picture
//               (through textureLookup) tinted by its colour.
//   Label       rich-text runs through TextRenderer, aligned in its rect by
//               its TextAnchor, lines at '\n' and wrapped to the rect's width
//               (TextWrap); an Outline draws four copies behind it in its
//               effectColor, offset by its effectDistance towards each
//               corner (±x, ±y), an edge all round the letters.
//   Selectable  the target graphic tinted: hover 0.96, pressed 0.78,
//               not interactable 0.78 at half alpha (a button's caption at
//               half alpha too). A button has a darker lip along its bottom
//               edge while it is not pressed, so it looks raised.
//   Slider      a fill of its value across its rect, a handle, and the value
//               as a percentage inside its right end.
//   Toggle      without a check-mark graphic: a mark while on.
//   InputField  a blinking caret after its text while focused.
// World-space canvases and disabled Canvas components are skipped.
// The frame's quads are gathered first (position, texture coordinates,
// colour) and drawn at the end from one vertex upload, each run of quads
// that can share a texture as one draw: a software rasteriser finishes all
// pending drawing before a buffer in use is written again, so a draw and an
// upload per quad cost a full pass over the screen each.
#include <functional>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Transform.h"
#include "engine/platform/sdl/GlProgram.h"
#include "engine/platform/sdl/TextRenderer.h"
#include "engine/ui/UIRect.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Label;
struct Texture;
class World;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string* error);
    void Release();
    void Draw(World& world, int width, int height, double timeSeconds);
    TextRenderer& text() { return text_; }
    // The GL texture of a render target (0: not drawn yet), set by the front end.
    std::function<GLuint(const Texture&)> textureLookup;
    // The render targets the last Draw showed (whether or not drawn yet).
    const std::vector<const Texture*>& shownTargets() const { return shownTargets_; }

private:
    void DrawObject(GameObject& go, float alphaScale);
    void DrawGraphic(GameObject& go, Graphic& g, const UIRect& r);
    void DrawLabel(GameObject& go, Label& label, const UIRect& r, const Vec4& color);
    // uv: the texture's (u0, v0, u1, v1), v = 0 at the top row; a render
    // target keeps GL's row order, bottom first: uv (0, 1, 1, 0).
    void Quad(float x0, float y0, float x1, float y1, const Vec4& color, GLuint texture = 0,
              const Vec4& uv = Vec4(0.f, 0.f, 1.f, 1.f));
    void Quad(float x0, float y0, float x1, float y1, const Vec4& color, const TextRun& run) {
        Quad(x0, y0, x1, y1, color, run.texture, Vec4(run.u0, run.v0, run.u1, run.v1));
    }
    void Fan(const Vec2& center, float radius, float fill, const Vec4& color, const UIRect& clip);
    // The canvases' quads into vertices_ and draws_.
    void Gather();
    void Flush(int width, int height);

    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float textured;  // 0: the colour alone
    };
    // A run of triangles drawn at once: one texture (0: none needed yet), clipped or not.
    struct Run {
        GLuint texture = 0;
        int first = 0, count = 0;
        bool clipped = false;
        UIRect clip;
    };
    void AddTriangles(GLuint texture, int vertices, const UIRect* clip);

    GlProgram program_;
    GLint uScreen_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    size_t vboCapacity_ = 0;  // vertices
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    TextRenderer text_;
    std::vector<Canvas*> order_;
    std::vector<const Texture*> shownTargets_;
    std::string valueText_;  // a slider's value, reused each frame
    double time_ = 0.0;
    bool ready_ = false;
};

}  // namespace engine

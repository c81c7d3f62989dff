/*
 * Turns the visible root canvases into coloured or textured triangles and draws them in one pass.
 * Init must succeed, with a GL context current, before Draw shows anything. Each Draw sorts the
 * canvases, Gather walks their objects into vertices_ and runs_, and Flush uploads the vertices
 * and issues one draw per run. Those two lists must stay in step: whoever appends vertices reports
 * them through AddTriangles at once. Depth testing is off, so the order of gathering is the order
 * of painting.
 */
#include "engine/platform/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// Positions arrive in pixels from the bottom left and are mapped to clip space: on an 800 pixel
// wide screen x = 200 becomes 200 / 800 * 2 - 1 = -0.5.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aTextured;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vTextured;
void main() {
    vUv = aUv;
    vColor = aColor;
    vTextured = aTextured;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The per-vertex flag, not the bound texture, decides whether uTex counts, which lets plain and
// textured quads share a draw.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vTextured;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vTextured > 0.5 ? texture(uTex, vUv) * vColor : vColor;
}
)";

constexpr float kPi = 3.14159265358979f;

// The tint a selectable gives its target graphic: rgb factor and alpha factor.
Vec2 TintOf(const GameObject& go, const Graphic& g) {
    const Selectable* s = go.GetComponent<Selectable>();
    // A selectable aimed at another graphic does not tint this one; one without a target tints the
    // graphic on its own object.
    if (s && s->targetGraphic.get() && s->targetGraphic.get() != &g) s = nullptr;
    if (!s)
        if (Transform* p = go.transform().parent()) {
            // Only the direct parent is searched, and it must name this graphic as its target.
            const Selectable* ps = p->gameObject().GetComponent<Selectable>();
            if (ps && ps->targetGraphic.get() == &g) s = ps;
        }
    if (!s) {
        // A button's own caption fades with it when it cannot be pressed.
        if (Transform* p = go.transform().parent())
            if (const Selectable* ps = p->gameObject().GetComponent<Selectable>();
                ps && dynamic_cast<const Label*>(&g) && !ps->IsInteractable())
                return Vec2(1.f, 0.5f);
        return Vec2(1.f);
    }
    // The order is the priority: not interactable beats pressed, and pressed beats hover.
    if (!s->IsInteractable()) return Vec2(0.78f, 0.5f);
    if (s->isPointerDown()) return Vec2(0.78f, 1.f);
    if (s->isPointerInside()) return Vec2(0.96f, 1.f);
    return Vec2(1.f);
}

}  // namespace

UiRenderer::~UiRenderer() { Release(); }

void UiRenderer::Release() {
    text_.Release();
    // ready_ keeps the GL names from being deleted twice, since the destructor calls Release again
    // after an explicit one.
    if (!ready_) return;
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    program_.Release();
    ready_ = false;
}

bool UiRenderer::Init(std::string* error) {
    if (!program_.Build(kVertex, kFragment, error)) return false;
    if (!text_.Init(error)) return false;
    uScreen_ = program_.Uniform("uScreen");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Counted in vertices, not bytes: room for 512 quads of six vertices. Flush enlarges it when a
    // frame needs more.
    vboCapacity_ = 6 * 512;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    const auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    // glVertexAttribPointer records the buffer bound at this moment in the vertex array, so vbo_
    // has to be bound first. Locations 0 to 3 must match the layout in kVertex and the fields of
    // Vertex.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, textured)));
    glBindVertexArray(0);
    order_.reserve(16);
    shownTargets_.reserve(8);
    vertices_.reserve(vboCapacity_);
    runs_.reserve(64);
    // Set last, so that after a failed Init Draw skips gathering and drawing.
    ready_ = true;
    return true;
}

void UiRenderer::AddTriangles(GLuint texture, int vertices, const UIRect* clip) {
    // Joins the last run when both can be drawn with one texture bound and neither is clipped.
    if (!clip && !runs_.empty()) {
        Run& last = runs_.back();
        // Only the last run may grow, or paint order would change. Texture 0 goes with any other:
        // a plain quad, a quad with texture 5 and another plain one become a single run of 18
        // vertices with texture 5; a quad with texture 7 then starts a new run.
        if (!last.clipped && (texture == 0 || last.texture == 0 || last.texture == texture)) {
            if (texture) last.texture = texture;
            last.count += vertices;
            return;
        }
    }
    Run run;
    run.texture = texture;
    // The caller has already appended the vertices, so they are the tail of the list: 30 stored
    // after adding 6 gives first = 24.
    run.first = static_cast<int>(vertices_.size()) - vertices;
    run.count = vertices;
    if (clip) {
        run.clipped = true;
        run.clip = *clip;
    }
    runs_.push_back(run);
}

void UiRenderer::Quad(float x0, float y0, float x1, float y1, const Vec4& c, GLuint texture, const Vec4& uv) {
    if (c.a <= 0.f || x1 <= x0 || y1 <= y0) return;
    // Texture rows are stored top first, so v0 is the top edge.
    const float t = texture ? 1.f : 0.f;
    // Corners run counter-clockwise from the bottom left: a, b, d, e. The bottom edge takes uv.w
    // and the top edge uv.y; the two triangles share the diagonal a-d.
    const Vertex a{x0, y0, uv.x, uv.w, c.r, c.g, c.b, c.a, t}, b{x1, y0, uv.z, uv.w, c.r, c.g, c.b, c.a, t},
        d{x1, y1, uv.z, uv.y, c.r, c.g, c.b, c.a, t}, e{x0, y1, uv.x, uv.y, c.r, c.g, c.b, c.a, t};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    AddTriangles(texture, 6, nullptr);
}

void UiRenderer::Fan(const Vec2& center, float radius, float fill, const Vec4& c, const UIRect& clip) {
    // A full turn would take 64 slices, a quarter 16. At least one slice keeps the division in rim
    // valid.
    const int steps = std::max(1, static_cast<int>(std::ceil(64.f * fill)));
    auto rim = [&](int i) {
        // Starts straight up and goes clockwise as i grows: with fill 0.25 the angle runs from 90
        // degrees down to 0, which points right.
        const float a = kPi * 0.5f - 2.f * kPi * fill * static_cast<float>(i) / static_cast<float>(steps);
        return Vertex{center.x + radius * std::cos(a), center.y + radius * std::sin(a), 0.f, 0.f, c.r, c.g, c.b, c.a, 0.f};
    };
    const Vertex middle{center.x, center.y, 0.f, 0.f, c.r, c.g, c.b, c.a, 0.f};
    Vertex previous = rim(0);
    for (int i = 1; i <= steps; ++i) {
        const Vertex next = rim(i);
        vertices_.insert(vertices_.end(), {middle, previous, next});
        previous = next;
    }
    // The slices form a round shape that reaches past the rectangle, so the run carries it as a
    // clip. Clipped runs are never joined, so each fan is a draw of its own.
    AddTriangles(0, 3 * steps, &clip);
}

void UiRenderer::Draw(World& world, int width, int height, double timeSeconds) {
    time_ = timeSeconds;
    shownTargets_.clear();
    UISystem* ui = world.FindSystem<UISystem>();
    if (ready_ && ui && width > 0 && height > 0) {
        order_.clear();
        for (Canvas* c : ui->canvases())
            if (c->isActiveAndEnabled() && c->isRootCanvas() && c->renderMode != RenderMode::WorldSpace)
                order_.push_back(c);
        // Stable, as the canvases' order decides ties; an insertion sort of
        // the few root canvases needs no buffer (a stable sort allocates one
        // every frame).
        for (size_t i = 1; i < order_.size(); ++i) {
            Canvas* c = order_[i];
            size_t j = i;
            // The strict comparison keeps equal canvases in their order: sortingOrder 5, 1, 5
            // becomes 1, then the first 5, then the second.
            for (; j > 0 && c->sortingOrder < order_[j - 1]->sortingOrder; --j) order_[j] = order_[j - 1];
            order_[j] = c;
        }
        Gather();
        Flush(width, height);
    }
    text_.EndFrame();
}

void UiRenderer::Gather() {
    // A full atlas starts again while the text is laid out; the runs gathered
    // before then point at glyphs that are gone, so the frame is gathered once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A changed reset count after the walk means some texture coordinates are stale. Two
        // attempts at most, so text that fills the atlas every time cannot loop forever.
        const long long resets = text_.atlasResets();
        vertices_.clear();
        runs_.clear();
        shownTargets_.clear();
        for (Canvas* c : order_) DrawObject(c->gameObject(), 1.f);
        if (text_.atlasResets() == resets) return;
    }
}

void UiRenderer::Flush(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    // Quads are wound counter-clockwise and fans clockwise, so culling either side would lose one
    // of them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so the target's coverage is not lowered: 0.5 drawn over an
    // opaque pixel gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!runs_.empty()) {
        glUseProgram(program_.id());
        glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // At least doubles, so a slowly growing UI does not resize each frame: 3100 vertices raise
        // 3072 to 6144, while 10000 go straight to 10000.
        if (vertices_.size() > vboCapacity_) vboCapacity_ = std::max(vertices_.size(), vboCapacity_ * 2);
        // Orphans last frame's storage: the driver need not wait for its draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
        GLuint bound = 0;
        for (const Run& run : runs_) {
            // A run with texture 0 leaves the binding alone, as none of its vertices sample it.
            if (run.texture && run.texture != bound) {
                glBindTexture(GL_TEXTURE_2D, run.texture);
                bound = run.texture;
            }
            if (run.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // Scissor boxes count window pixels from the bottom left like the UI rectangles,
                // so no flip is needed.
                glScissor(static_cast<GLint>(run.clip.x), static_cast<GLint>(run.clip.y),
                          static_cast<GLsizei>(std::ceil(run.clip.width)), static_cast<GLsizei>(std::ceil(run.clip.height)));
            }
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
            if (run.clipped) glDisable(GL_SCISSOR_TEST);
        }
        glBindVertexArray(0);
    }
    // Only depth testing is turned back on; blending stays enabled and face culling disabled for
    // whatever draws next.
    glEnable(GL_DEPTH_TEST);
}

// An inactive object or a disabled Canvas, nested ones included, hides its whole subtree, while a
// disabled graphic hides only itself and its children are still drawn.
void UiRenderer::DrawObject(GameObject& go, float alphaScale) {
    if (!go.activeInHierarchy()) return;
    if (const Canvas* c = go.GetComponent<Canvas>(); c && !c->enabled()) return;
    if (Graphic* g = go.GetComponent<Graphic>(); g && g->isActiveAndEnabled())
        DrawGraphic(go, *g, RectTransform::ScreenRectOf(go));
    for (Transform* child : go.transform().children()) DrawObject(child->gameObject(), alphaScale);
}

void UiRenderer::DrawGraphic(GameObject& go, Graphic& g, const UIRect& r) {
    Vec2 tint = TintOf(go, g);
    Vec4 color(Vec3(g.color) * tint.x, g.EffectiveAlpha() * tint.y);
    if (auto* label = dynamic_cast<Label*>(&g)) {
        DrawLabel(go, *label, r, color);
        return;
    }
    if (auto* image = dynamic_cast<Image*>(&g)) {
        // Recorded before the lookup, so a target without a picture yet is reported too.
        if (image->texture && image->texture->renderTarget) shownTargets_.push_back(image->texture.get());
        if (image->texture && image->texture->renderTarget && textureLookup)
            if (const GLuint picture = textureLookup(*image->texture)) {
                Quad(r.x, r.y, r.x + r.width, r.y + r.height, color, picture, Vec4(0.f, 1.f, 1.f, 0.f));
                return;
            }
        float fill = image->type == ImageType::Filled ? image->fillAmount() : 1.f;
        if (fill <= 0.f) return;
        if (image->type == ImageType::Filled && image->fillMethod == FillMethod::Radial360 && fill < 1.f) {
            // Half the diagonal reaches the corners, with a pixel to spare: a 60 by 80 rectangle
            // gives 51. A full radial fill needs no fan and takes the plain quad below.
            float radius = 0.5f * std::sqrt(r.width * r.width + r.height * r.height) + 1.f;
            Fan(r.center(), radius, fill, color, r);
        } else if (image->type == ImageType::Filled && image->fillMethod == FillMethod::Vertical) {
            Quad(r.x, r.y, r.x + r.width, r.y + r.height * fill, color);
        } else {
            Quad(r.x, r.y, r.x + r.width * fill, r.y + r.height, color);
        }
    } else {
        Quad(r.x, r.y, r.x + r.width, r.y + r.height, color);
    }
    if (const Button* b = go.GetComponent<Button>(); b && b->targetGraphic.get() == &g && !b->isPointerDown()) {
        // Raised: a darker lip along the bottom edge, gone while pressed in.
        const float lip = std::min(8.f, std::max(2.f, r.height * 0.08f));
        Quad(r.x, r.y, r.x + r.width, r.y + lip, Vec4(Vec3(color) * 0.55f, color.a));
    }
    if (const Slider* s = go.GetComponent<Slider>()) {
        float t = std::clamp(s->normalizedValue(), 0.f, 1.f);
        // clamp lets NaN through because its comparisons are all false, so it is caught here and
        // shown as 0.
        if (!std::isfinite(t)) t = 0.f;
        Vec4 fill(1.f, 1.f, 1.f, 0.35f * color.a);
        Quad(r.x, r.y, r.x + r.width * t, r.y + r.height, fill);
        // The handle is centred on the value and sticks out a quarter of the height above and
        // below: a slider 20 high gets one 10 wide and 30 tall.
        float hx = r.x + r.width * t, hw = std::max(4.f, r.height * 0.5f);
        Quad(hx - hw * 0.5f, r.y - r.height * 0.25f, hx + hw * 0.5f, r.y + r.height * 1.25f, Vec4(1.f, 1.f, 1.f, color.a));
        // The value itself, as a percentage of the range, inside the right end.
        const int percent = static_cast<int>(std::lround(t * 100.f));
        valueText_.assign(std::to_string(percent));
        valueText_.push_back('%');
        const int px = std::max(8, static_cast<int>(r.height * 0.7f));
        if (const TextBlock* block = text_.Get(valueText_, px, false))
            for (const TextRun& run : block->runs) {
                const float x = std::floor(r.x + r.width - static_cast<float>(block->width) - 6.f + static_cast<float>(run.x));
                const float y = std::floor(r.y + (r.height + static_cast<float>(run.height)) * 0.5f);
                Quad(x, y - static_cast<float>(run.height), x + static_cast<float>(run.width), y,
                     Vec4(1.f, 1.f, 1.f, color.a), run);
            }
    }
    if (const Toggle* t = go.GetComponent<Toggle>(); t && !t->graphic.get() && t->isOn()) {
        float inset = std::min(r.width, r.height) * 0.25f;
        Quad(r.x + inset, r.y + inset, r.x + r.width - inset, r.y + r.height - inset, Vec4(0.1f, 0.1f, 0.1f, color.a));
    }
}

void UiRenderer::DrawLabel(GameObject& go, Label& label, const UIRect& r, const Vec4& color) {
    const float scale = RectTransform::ScaleFactorOf(go);
    const int pixels = static_cast<int>(std::lround(label.fontSize * scale));
    const std::string& text = label.text();
    // Labels wrap inside their box: lines break at the rectangle's width.
    const int wrap = static_cast<int>(std::floor(r.width));
    // Empty text has no block, yet the method goes on, because a focused empty field still needs
    // its caret.
    const TextBlock* block = text.empty() ? nullptr : text_.Get(text, pixels, label.richText, wrap);

    const float fx = AnchorFractionX(label.alignment), fy = AnchorFractionY(label.alignment);
    const float blockH = block ? static_cast<float>(block->height) : static_cast<float>(pixels);
    // fy is the share of the spare height left above the text: a block of 40 in a rectangle of 100
    // at 0.5 has its top at r.y + 70.
    const float top = r.y + r.height - (r.height - blockH) * fy;
    auto lineLeft = [&](int lineWidth) { return r.x + (r.width - static_cast<float>(lineWidth)) * fx; };

    auto drawRuns = [&](Vec2 offset, const Vec4* override) {
        for (const TextRun& run : block->runs) {
            const float x = std::floor(lineLeft(block->lineWidths[static_cast<size_t>(run.line)]) + run.x + offset.x);
            const float y1 = std::floor(top - static_cast<float>(run.line * block->lineHeight) + offset.y);
            // An outline's colour replaces even rich-text colours. A run with its own colour
            // ignores the label's rgb but still fades with its alpha.
            Vec4 c = override ? *override
                     : run.hasColor ? Vec4(run.color.r, run.color.g, run.color.b, run.color.a * color.a)
                                    : color;
            Quad(x, y1 - static_cast<float>(run.height), x + static_cast<float>(run.width), y1, c, run);
        }
    };
    if (block) {
        if (const Outline* o = go.GetComponent<Outline>(); o && o->enabled()) {
            // Four copies, one towards each corner by the effect distance: an edge all round.
            Vec4 oc = o->effectColor;
            if (o->useGraphicAlpha) oc.a *= color.a;
            const Vec2 d = o->effectDistance * scale;
            for (const Vec2 corner : {Vec2(d.x, d.y), Vec2(-d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, -d.y)})
                drawRuns(corner, &oc);
        }
        drawRuns(Vec2(0.f), nullptr);
    }

    Transform* parent = go.transform().parent();
    const InputField* field = parent ? parent->gameObject().GetComponent<InputField>() : nullptr;
    // Shown in the first half of each second: at 12.3 yes, at 12.7 no. The field must be the
    // label's direct parent.
    if (field && field->isFocused() && field->textComponent.get() == &label && std::fmod(time_, 1.0) < 0.5) {
        int lastLine = block ? static_cast<int>(block->lineWidths.size()) - 1 : 0;
        float x = block ? lineLeft(block->lineWidths.back()) + static_cast<float>(block->lineWidths.back())
                        : r.x + r.width * fx;
        float y1 = top - static_cast<float>(lastLine * (block ? block->lineHeight : pixels));
        // The caret is one line high: a block of 60 with three lines gives 20.
        Quad(x + 1.f, y1 - blockH / static_cast<float>(lastLine + 1), x + 1.f + std::max(1.f, scale * 2.f), y1,
             Vec4(Vec3(color), 1.f));
    }
}

}  // namespace engine

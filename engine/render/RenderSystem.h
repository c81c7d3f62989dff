#pragma once
// What the desktop renderer draws, kept per World: the enabled renderers,
// lights and cameras, this frame's instanced draws, the render settings and
// the shader globals. Instanced draws are cleared at the start of each frame
// (PreFrame) into buffers that keep their capacity, so a steady frame does
// not allocate.
#include <vector>

#include "engine/core/System.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderGlobals.h"

namespace engine {

class Camera;
class Light;
class Mesh;
class Renderer;
class World;

struct InstancedDraw {
    const Mesh* mesh = nullptr;
    MaterialPtr material;
    int firstMatrix = 0;  // index into RenderSystem::instanceMatrices()
    int count = 0;
};

class RenderSystem : public System {
public:
    explicit RenderSystem(World& world);

    void PreFrame() override;

    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<InstancedDraw>& instancedDraws() const { return draws_; }
    const std::vector<Mat4>& instanceMatrices() const { return matrices_; }
    RenderSettingsState& settings() { return settings_; }
    ShaderGlobals& globals() { return globals_; }

    void RecordInstanced(const Mesh& mesh, const MaterialPtr& material, const Mat4* matrices, int count);
    void AddRenderer(Renderer& r);
    void RemoveRenderer(Renderer& r);
    void AddLight(Light& l);
    void RemoveLight(Light& l);
    void AddCamera(Camera& c);
    void RemoveCamera(Camera& c);

private:
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Camera*> cameras_;
    std::vector<InstancedDraw> draws_;
    std::vector<Mat4> matrices_;
    RenderSettingsState settings_;
    ShaderGlobals globals_;
};

}  // namespace engine

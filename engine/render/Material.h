#pragma once
// Surface description: a shader name, named colour/float/vector/texture
// properties and shader keywords. The standard lit shader ("Standard") starts
// with its properties: _Color white, _MainTex none, _EmissionColor black,
// _EmissionMap none, _Glossiness 0.5, _Metallic 0. Any other name set on a
// material becomes a property of it.
//
// Materials are shared through MaterialPtr; copying one makes an independent
// instance (Renderer::material()).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace engine {

// The lit material's global-illumination flag (how emission feeds lighting).
enum class MaterialGlobalIlluminationFlags { None, RealtimeEmissive, BakedEmissive, EmissiveIsBlack };

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
public:
    static constexpr const char* kStandardShader = "Standard";
    static constexpr const char* kColor = "_Color";
    static constexpr const char* kMainTex = "_MainTex";

    explicit Material(std::string shaderName = kStandardShader, std::string name = "Default-Material");
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    static MaterialPtr Make(std::string shaderName = kStandardShader, std::string name = "Default-Material");
    // An independent copy named "<name> (Instance)".
    MaterialPtr Clone() const;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& shaderName() const { return shaderName_; }
    void SetShaderName(std::string s) { shaderName_ = std::move(s); }

    // Missing properties read as black (0, 0, 0, 0), 0 and none.
    void SetColor(std::string_view property, const Color& c);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;
    void SetVector(std::string_view property, const Vec4& v);
    Vec4 GetVector(std::string_view property) const;
    void SetTexture(std::string_view property, TexturePtr t);
    TexturePtr GetTexture(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    Color color() const { return GetColor(kColor); }
    void SetColor(const Color& c) { SetColor(kColor, c); }
    TexturePtr mainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(TexturePtr t) { SetTexture(kMainTex, std::move(t)); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }

    MaterialGlobalIlluminationFlags globalIlluminationFlags = MaterialGlobalIlluminationFlags::EmissiveIsBlack;
    int renderQueue = 2000;

    template <class T>
    using PropertyList = std::vector<std::pair<std::string, T>>;
    const PropertyList<Color>& colors() const { return colors_; }
    const PropertyList<float>& floats() const { return floats_; }
    const PropertyList<Vec4>& vectors() const { return vectors_; }
    const PropertyList<TexturePtr>& textures() const { return textures_; }

private:
    std::string shaderName_;
    std::string name_;
    PropertyList<Color> colors_;
    PropertyList<float> floats_;
    PropertyList<Vec4> vectors_;
    PropertyList<TexturePtr> textures_;
    std::vector<std::string> keywords_;
};

}  // namespace engine

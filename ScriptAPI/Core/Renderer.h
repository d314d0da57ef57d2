#pragma once
// ZorvaEngine.Renderer and ZorvaEngine.MeshRenderer: a renderer's materials (the own instance of `material`,
// the shared ones), its property block (copied in and out, never shared), shadows, probes and sorting.

#include "ScriptAPI/Core/Component.h"

#include "Tarvik/Array.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Material;
class MaterialPropertyBlock;
class Transform;

namespace Rendering
{
enum class ShadowCastingMode : int32_t
{
    Off = 0,
    On = 1,
    TwoSided = 2,
    ShadowsOnly = 3,
};
enum class LightProbeUsage : int32_t
{
    Off = 0,
    BlendProbes = 1,
    UseProxyVolume = 2,
    CustomProvided = 4,
};
enum class ReflectionProbeUsage : int32_t
{
    Off = 0,
    BlendProbes = 1,
    BlendProbesAndSkybox = 2,
    Simple = 3,
};
} // namespace Rendering

enum class MotionVectorGenerationMode : int32_t
{
    Camera = 0,
    Object = 1,
    ForceNoMotion = 2,
};

class Renderer : public Component
{
    TARVIK_CLASS(Renderer, Component)

public:
    Renderer() = default;

    // The renderer's own copy of its first material, made on first use and kept.
    Material* get_material();
    void set_material(Material* value);
    Material* get_sharedMaterial();
    void set_sharedMaterial(Material* value);
    // A new array on each call.
    Tarvik::Array<Material*>* get_sharedMaterials();
    void set_sharedMaterials(Tarvik::Array<Material*>* value);
    // Null removes the renderer's block.
    void SetPropertyBlock(MaterialPropertyBlock* properties);
    // System.ArgumentNullException ("dest") for a block whose sheet was released.
    void GetPropertyBlock(MaterialPropertyBlock* dest);

    bool get_enabled();
    void set_enabled(bool value);
    Rendering::ShadowCastingMode get_shadowCastingMode();
    void set_shadowCastingMode(Rendering::ShadowCastingMode value);
    bool get_receiveShadows();
    void set_receiveShadows(bool value);
    MotionVectorGenerationMode get_motionVectorGenerationMode();
    void set_motionVectorGenerationMode(MotionVectorGenerationMode value);
    Rendering::LightProbeUsage get_lightProbeUsage();
    void set_lightProbeUsage(Rendering::LightProbeUsage value);
    Rendering::ReflectionProbeUsage get_reflectionProbeUsage();
    void set_reflectionProbeUsage(Rendering::ReflectionProbeUsage value);
    Tarvik::String* get_sortingLayerName();
    void set_sortingLayerName(Tarvik::String* value);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    Transform* get_probeAnchor();
    void set_probeAnchor(Transform* value);
};

class MeshRenderer final : public Renderer
{
    TARVIK_CLASS(MeshRenderer, Renderer)

public:
    MeshRenderer() = default;
    // Looked up by name at scripting start-up; keeps the class in every build.
    void DontStripMeshRenderer() {}
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::Rendering::ShadowCastingMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::Rendering::LightProbeUsage)
TARVIK_DECLARE_ENUM(ZorvaEngine::Rendering::ReflectionProbeUsage)
TARVIK_DECLARE_ENUM(ZorvaEngine::MotionVectorGenerationMode)

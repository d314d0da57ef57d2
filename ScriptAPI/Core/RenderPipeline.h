#pragma once
// The script render pipeline: when the graphics settings name a pipeline asset, the engine hands each frame's
// cameras to ZorvaEngine.Rendering.RenderPipelineManager ("DoRenderLoop_Internal"), which keeps the pipeline
// the asset made and calls its render. SupportedRenderingFeatures tells the engine which lighting features the
// active pipeline supports ("...ByRef" entries).

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
namespace Rendering
{
// The engine's render loop of the current frame.
struct ScriptableRenderContext
{
    TARVIK_STRUCT(ScriptableRenderContext)

    void* m_Ptr = nullptr;

    ScriptableRenderContext() = default;
    explicit ScriptableRenderContext(void* ptr) : m_Ptr(ptr) {}

    bool Equals(const ScriptableRenderContext& other) const { return m_Ptr == other.m_Ptr; }
    bool Equals(Tarvik::Object* other) const;
    int32_t GetHashCode() const;
};

// What level-of-detail selection knows of the camera of a culling pass.
struct LODParameters
{
    TARVIK_STRUCT(LODParameters)

    int32_t m_IsOrthographic = 0;
    Vector3 m_CameraPosition;
    float m_FieldOfView = 0.0f;
    float m_OrthoSize = 0.0f;
    int32_t m_CameraPixelHeight = 0;

    // Positions compare as plain floats; field of view and size as System.Single.Equals (NaN equals NaN).
    bool Equals(const LODParameters& other) const;
    bool Equals(Tarvik::Object* other) const;
    int32_t GetHashCode() const;
};

class RenderPipeline : public Tarvik::Object, public Tarvik::IDisposable
{
    TARVIK_CLASS(RenderPipeline, Tarvik::Object)

public:
    bool get_disposed() const { return m_Disposed; }
    // The manager's render entry: System.ObjectDisposedException once disposed.
    void InternalRender(ScriptableRenderContext context, Tarvik::Array<Camera*>* cameras);
    void Dispose() override;

protected:
    RenderPipeline() = default;
    virtual void Render(ScriptableRenderContext context, Tarvik::Array<Camera*>* cameras) = 0;
    virtual void Dispose(bool /*disposing*/) {}

private:
    bool m_Disposed = false;
};

class RenderPipelineAsset : public ScriptableObject
{
    TARVIK_CLASS(RenderPipelineAsset, ScriptableObject)

public:
    RenderPipeline* InternalCreatePipeline() { return CreatePipeline(); }

    // The defaults the engine asks the asset for by getter name; none in this class.
    virtual Material* get_defaultMaterial() { return nullptr; }
    virtual Material* get_defaultParticleMaterial() { return nullptr; }
    virtual Material* get_defaultLineMaterial() { return nullptr; }
    virtual Material* get_defaultTerrainMaterial() { return nullptr; }
    virtual Material* get_defaultUIMaterial() { return nullptr; }
    virtual Material* get_defaultUIOverdrawMaterial() { return nullptr; }
    virtual Material* get_defaultUIETC1SupportedMaterial() { return nullptr; }
    virtual Material* get_default2DMaterial() { return nullptr; }
    virtual Shader* get_defaultShader() { return nullptr; }
    virtual Shader* get_defaultSpeedTree7Shader() { return nullptr; }
    virtual Shader* get_defaultSpeedTree8Shader() { return nullptr; }

protected:
    RenderPipelineAsset() = default;
    virtual RenderPipeline* CreatePipeline() = 0;
};

class RenderPipelineManager final : public Tarvik::Object
{
    TARVIK_CLASS(RenderPipelineManager, Tarvik::Object)

public:
    using PipelineChanged = Tarvik::Action<>;

    static RenderPipelineAsset* s_CurrentPipelineAsset;
    static RenderPipeline* s_CurrentPipeline;
    static PipelineChanged* pipelineChanged;

    static void InitializeClass();
    static RenderPipeline* get_currentPipeline();
    // Raised by a pipeline written in script as it begins a frame's rendering; the engine itself never raises it.
    using FrameRendering = Tarvik::Action<ScriptableRenderContext, Tarvik::Array<Camera*>*>;
    static FrameRendering* beginFrameRendering;

    // Each runs the class's static constructor first, so that a handler added before the class was used stays.
    static void add_pipelineChanged(PipelineChanged* handler);
    static void remove_pipelineChanged(PipelineChanged* handler);
    static void add_beginFrameRendering(FrameRendering* handler);
    static void remove_beginFrameRendering(FrameRendering* handler);
    static void BeginFrameRendering(ScriptableRenderContext context, Tarvik::Array<Camera*>* cameras);

    // Disposes the current pipeline and forgets it with its asset; nothing without a live pipeline.
    static void CleanupRenderPipeline();
    // The engine's frame: keeps the pipeline of `asset` and renders the cameras with it.
    static void DoRenderLoop_Internal(RenderPipelineAsset* asset, Tarvik::Array<Camera*>* cameras, void* renderLoop);

private:
    static void PrepareRenderPipeline(RenderPipelineAsset* asset);
};

class SupportedRenderingFeatures : public Tarvik::Object
{
    TARVIK_CLASS(SupportedRenderingFeatures, Tarvik::Object)

public:
    // Flags of the mixed-lighting modes 0, 1 and 2, and of the bake types.
    enum : int32_t
    {
        kMixedIndirectOnly = 1,
        kMixedSubtractive = 2,
        kMixedShadowmask = 4,
        kBakeMixed = 1,
        kBakeBaked = 2,
        kBakeRealtime = 4,
    };

    int32_t m_ReflectionProbeModes = 0;
    int32_t m_DefaultMixedLightingModes = 0;
    int32_t m_MixedLightingModes = 7;
    int32_t m_LightmapBakeTypes = 7;
    int32_t m_LightmapsModes = 1;
    bool m_RealtimeGlobalIllumination = true;
    bool m_EditableRenderSettings = true;
    bool m_MotionVectors = true;
    bool m_ReceiveShadows = true;
    int32_t m_ReflectionProbes = 0;
    bool m_Overrides = true;

    static SupportedRenderingFeatures* s_Active;

    static void InitializeClass();
    static SupportedRenderingFeatures* get_active();
    static void set_active(SupportedRenderingFeatures* value);

    int32_t get_defaultMixedLightingModes() const { return m_DefaultMixedLightingModes; }
    int32_t get_mixedLightingModes() const { return m_MixedLightingModes; }
    int32_t get_lightmapBakeTypes() const { return m_LightmapBakeTypes; }
    int32_t get_lightmapsModes() const { return m_LightmapsModes; }

    static bool IsLightmapBakeTypeSupported(int32_t bakeType);
    static bool IsMixedLightingModeSupported(int32_t mode);
    static bool IsLightmapsModeSupported(int32_t mode);
    static int32_t FallbackMixedLightingMode();

    // The engine's forms: the answer written through the pointer (a byte for the questions, 32 bits for the mode).
    static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* answer);
    static void IsMixedLightingModeSupportedByRef(int32_t mode, void* answer);
    static void IsLightmapsModeSupportedByRef(int32_t mode, void* answer);
    static void FallbackMixedLightingModeByRef(void* mode);
};
} // namespace Rendering
} // namespace ZorvaEngine

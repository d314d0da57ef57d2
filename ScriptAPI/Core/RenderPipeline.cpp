/*
 * Runs the script side of a frame: DoRenderLoop_Internal takes the engine's asset, cameras and
 * loop pointer, has PrepareRenderPipeline keep, replace or create the pipeline, then calls its
 * InternalRender. The manager's state lives in statics that a static constructor resets, so its
 * entries make sure that constructor has run before they touch them. Cleaning up a live pipeline
 * also installs a fresh SupportedRenderingFeatures, and the lighting queries answer from whichever
 * such object is active. The registrations at the end tie these members to their script names.
 */
#include "ScriptAPI/Core/RenderPipeline.h"

#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstring>
#include <string>

namespace ZorvaEngine
{
namespace Rendering
{
bool ScriptableRenderContext::Equals(Tarvik::Object* other) const
{
    // The exact class is required before unboxing, so null or a boxed value of another type
    // compares unequal instead of being read as a context.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<ScriptableRenderContext>(other));
}

int32_t ScriptableRenderContext::GetHashCode() const
{
    // Widening to 64 bits first keeps the shift by 32 defined where pointers have 32 bits; there
    // the upper half is zero and the hash is the address itself. With 64 bits the halves are
    // folded: 0x0000000100000010 gives 0x10 ^ 0x1 = 0x11.
    const uint64_t bits = reinterpret_cast<uintptr_t>(m_Ptr);
    return int32_t(uint32_t(bits) ^ uint32_t(bits >> 32));
}

bool LODParameters::Equals(const LODParameters& other) const
{
    // Because the position uses plain ==, a value with a NaN coordinate is not even equal to
    // itself, while a NaN field of view does not prevent equality.
    return m_IsOrthographic == other.m_IsOrthographic && m_CameraPosition.x == other.m_CameraPosition.x &&
           m_CameraPosition.y == other.m_CameraPosition.y && m_CameraPosition.z == other.m_CameraPosition.z &&
           SingleEquals(m_FieldOfView, other.m_FieldOfView) && SingleEquals(m_OrthoSize, other.m_OrthoSize) &&
           m_CameraPixelHeight == other.m_CameraPixelHeight;
}

bool LODParameters::Equals(Tarvik::Object* other) const
{
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<LODParameters>(other));
}

int32_t LODParameters::GetHashCode() const
{
    // The product is taken in unsigned arithmetic so that overflow wraps instead of being
    // undefined. For example, step(1, 2) is 397 ^ 2 = 399. The fields mixed in are the same ones
    // Equals compares; one added here but not there would let equal values hash differently.
    const auto step = [](int32_t h, int32_t value) { return int32_t(uint32_t(h) * 397u) ^ value; };
    int32_t h = m_IsOrthographic;
    h = step(h, m_CameraPosition.GetHashCode());
    h = step(h, FloatHash(m_FieldOfView));
    h = step(h, FloatHash(m_OrthoSize));
    return step(h, m_CameraPixelHeight);
}

// ---- RenderPipeline ----

void RenderPipeline::InternalRender(ScriptableRenderContext context, Tarvik::Array<Camera*>* cameras)
{
    // Tested before the virtual Render, so implementations of Render need no disposed check of
    // their own when called through here. The message carries the name of the concrete pipeline
    // class.
    if (m_Disposed)
    {
        const std::string name = "The render pipeline " + GetClass()->FullName() + " has been disposed and cannot render.";
        Tarvik::Throw<Tarvik::ObjectDisposedException>(name.c_str());
    }
    Render(context, cameras);
}

void RenderPipeline::Dispose()
{
    // The virtual overload does the pipeline's own cleanup and runs while get_disposed() still
    // answers false. If it throws, the finalizer is not suppressed and the pipeline is not marked
    // disposed.
    Dispose(true);
    Tarvik::GC::SuppressFinalize(this);
    m_Disposed = true;
}

// ---- RenderPipelineManager ----

RenderPipelineAsset* RenderPipelineManager::s_CurrentPipelineAsset = nullptr;
RenderPipeline* RenderPipelineManager::s_CurrentPipeline = nullptr;
RenderPipelineManager::PipelineChanged* RenderPipelineManager::pipelineChanged = nullptr;
RenderPipelineManager::FrameRendering* RenderPipelineManager::beginFrameRendering = nullptr;

// Registered as the class's static constructor. It clears the statics, so any new entry that
// stores into one must call EnsureClassInitialized first, or a later run of this would wipe what
// it stored.
void RenderPipelineManager::InitializeClass()
{
    s_CurrentPipelineAsset = nullptr;
    s_CurrentPipeline = nullptr;
    pipelineChanged = nullptr;
    beginFrameRendering = nullptr;
}

void RenderPipelineManager::add_pipelineChanged(PipelineChanged* handler)
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    Tarvik::AddHandler(pipelineChanged, handler);
}

void RenderPipelineManager::remove_pipelineChanged(PipelineChanged* handler)
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    Tarvik::RemoveHandler(pipelineChanged, handler);
}

void RenderPipelineManager::add_beginFrameRendering(FrameRendering* handler)
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    Tarvik::AddHandler(beginFrameRendering, handler);
}

void RenderPipelineManager::remove_beginFrameRendering(FrameRendering* handler)
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    Tarvik::RemoveHandler(beginFrameRendering, handler);
}

void RenderPipelineManager::BeginFrameRendering(ScriptableRenderContext context, Tarvik::Array<Camera*>* cameras)
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    if (FrameRendering* handlers = beginFrameRendering)
        handlers->Invoke(context, cameras);
}

// The result is null until a first pipeline has been made and after a cleanup. A pipeline that
// script disposed directly is still returned until PrepareRenderPipeline replaces it, so callers
// that keep the result should check get_disposed().
RenderPipeline* RenderPipelineManager::get_currentPipeline()
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    return s_CurrentPipeline;
}

void RenderPipelineManager::CleanupRenderPipeline()
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    // A pipeline that script has already disposed is not disposed again. This early return leaves
    // the statics and the active features as they were.
    if (s_CurrentPipeline == nullptr || s_CurrentPipeline->get_disposed())
        return;
    // Disposal comes before the statics are cleared, so the pipeline's cleanup code can still find
    // itself through get_currentPipeline.
    s_CurrentPipeline->Dispose();
    s_CurrentPipelineAsset = nullptr;
    s_CurrentPipeline = nullptr;
    // Feature limits set for the old pipeline must not outlive it, so a new object with the
    // default values takes over.
    SupportedRenderingFeatures::set_active(Tarvik::New<SupportedRenderingFeatures>());
}

// Relies on its caller having run the static constructor. With assets A, A, B over three frames,
// the first frame creates A's pipeline, the second reuses it, and the third disposes it and
// creates B's.
void RenderPipelineManager::PrepareRenderPipeline(RenderPipelineAsset* asset)
{
    if (asset != s_CurrentPipelineAsset)
    {
        CleanupRenderPipeline();
        // Stored after the cleanup, which sets the field to null itself when it disposes a
        // pipeline; the other order would lose the new asset.
        s_CurrentPipelineAsset = asset;
    }
    // This null test goes through the engine objects' equality operator, unlike the raw pointer
    // comparison above that detects a change of asset.
    if (ZorvaEngine::Object::op_Equality(asset, nullptr))
        return;
    // Besides the first use of an asset, this covers a pipeline disposed by script: the same asset
    // is asked for a new one on the next frame. If the asset returns null, the field stays null
    // and creation is tried again next time.
    if (s_CurrentPipeline == nullptr || s_CurrentPipeline->get_disposed())
        s_CurrentPipeline = asset->InternalCreatePipeline();
}

void RenderPipelineManager::DoRenderLoop_Internal(RenderPipelineAsset* asset, Tarvik::Array<Camera*>* cameras,
                                                  void* renderLoop)
{
    Tarvik::EnsureClassInitialized<RenderPipelineManager>();
    PrepareRenderPipeline(asset);
    // Null here means that no asset is set or that it made no pipeline; the cameras are then not
    // rendered by this call.
    if (s_CurrentPipeline != nullptr)
        s_CurrentPipeline->InternalRender(ScriptableRenderContext(renderLoop), cameras);
}

// ---- SupportedRenderingFeatures ----

SupportedRenderingFeatures* SupportedRenderingFeatures::s_Active = nullptr;

void SupportedRenderingFeatures::InitializeClass()
{
    s_Active = Tarvik::New<SupportedRenderingFeatures>();
}

SupportedRenderingFeatures* SupportedRenderingFeatures::get_active()
{
    Tarvik::EnsureClassInitialized<SupportedRenderingFeatures>();
    // Script can store null through set_active. The next read then creates a default object, so
    // callers in this class use the result without a null check.
    if (s_Active == nullptr)
        s_Active = Tarvik::New<SupportedRenderingFeatures>();
    return s_Active;
}

void SupportedRenderingFeatures::set_active(SupportedRenderingFeatures* value)
{
    // Runs the static constructor before the store; run afterwards, it would replace the caller's
    // object with a default one.
    Tarvik::EnsureClassInitialized<SupportedRenderingFeatures>();
    s_Active = value;
}

bool SupportedRenderingFeatures::IsLightmapBakeTypeSupported(int32_t bakeType)
{
    SupportedRenderingFeatures* active = get_active();
    // Mixed lighting needs baked lighting and at least one mixed mode as well as its own flag. The
    // nested call asks about kBakeBaked, which skips this branch, so it goes one level deep. With
    // m_LightmapBakeTypes 5 (mixed and realtime), asking for 1 fails because baked, 2, is absent.
    if (bakeType == kBakeMixed && (!IsLightmapBakeTypeSupported(kBakeBaked) || active->m_MixedLightingModes == 0))
        return false;
    // True when no requested bit lies outside the supported set, so a combination must be
    // supported in full and 0 always passes. With the default 7, a request of 3 leaves nothing
    // over, while 8 leaves 8 and fails.
    return (bakeType & ~active->m_LightmapBakeTypes) == 0;
}

bool SupportedRenderingFeatures::IsMixedLightingModeSupported(int32_t mode)
{
    if (!IsLightmapBakeTypeSupported(kBakeMixed))
        return false;
    const int32_t flags = get_active()->m_MixedLightingModes;
    // The argument is a mode number, not a flag: 0, 1 and 2 stand for the flags 1, 2 and 4. With
    // m_MixedLightingModes 5, modes 0 and 2 are supported and 1 is not.
    switch (mode)
    {
    case 0: return (flags & kMixedIndirectOnly) != 0;
    case 1: return (flags & kMixedSubtractive) != 0;
    case 2: return (flags & kMixedShadowmask) != 0;
    default: return false;
    }
}

bool SupportedRenderingFeatures::IsLightmapsModeSupported(int32_t mode)
{
    // With the default m_LightmapsModes of 1, modes 0 and 1 pass, while 3 leaves bit 2 over and
    // fails.
    return (mode & ~get_active()->m_LightmapsModes) == 0;
}

int32_t SupportedRenderingFeatures::FallbackMixedLightingMode()
{
    SupportedRenderingFeatures* active = get_active();
    const int32_t preferred = active->m_DefaultMixedLightingModes;
    // The preference counts only if every flag in it is supported; 0 means there is none.
    // Preferred 6 with supported 7 returns mode 2, since the highest flag wins. Preferred 6 with
    // supported 3 leaves 4 over, so the whole preference is ignored and the search below decides.
    if (preferred != 0 && (preferred & ~active->m_MixedLightingModes) == 0)
    {
        if ((preferred & kMixedShadowmask) != 0)
            return 2;
        if ((preferred & kMixedSubtractive) != 0)
            return 1;
        return 0;
    }
    // Without a usable preference, modes are tried from the highest down, this time with the bake
    // types taken into account. The final 0 is returned untested, so it does not prove that mode 0
    // is supported.
    if (IsMixedLightingModeSupported(2))
        return 2;
    if (IsMixedLightingModeSupported(1))
        return 1;
    return 0;
}

// Exactly one byte, 0 or 1, is stored, so the receiver must read a byte; neighbouring bytes of a
// wider variable keep their old contents.
void SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* answer)
{
    *static_cast<uint8_t*>(answer) = IsLightmapBakeTypeSupported(bakeType) ? 1 : 0;
}
void SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(int32_t mode, void* answer)
{
    *static_cast<uint8_t*>(answer) = IsMixedLightingModeSupported(mode) ? 1 : 0;
}
void SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(int32_t mode, void* answer)
{
    *static_cast<uint8_t*>(answer) = IsLightmapsModeSupported(mode) ? 1 : 0;
}
void SupportedRenderingFeatures::FallbackMixedLightingModeByRef(void* mode)
{
    const int32_t value = FallbackMixedLightingMode();
    // Copying the bytes puts no alignment demand on the caller's pointer, which must have room for
    // four bytes.
    std::memcpy(mode, &value, sizeof(value));
}
} // namespace Rendering
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Rendering::ScriptableRenderContext, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                "ScriptableRenderContext")
{
    using ZorvaEngine::Rendering::ScriptableRenderContext;
    r.Field("m_Ptr", &ScriptableRenderContext::m_Ptr).Flags(Tarvik::FieldAttributes::Private);
    // The casts choose between the overloads; both go under the same script name and differ by
    // parameter type.
    r.Method("Equals", static_cast<bool (ScriptableRenderContext::*)(Tarvik::Object*) const>(
                           &ScriptableRenderContext::Equals));
    r.Method("Equals", static_cast<bool (ScriptableRenderContext::*)(const ScriptableRenderContext&) const>(
                           &ScriptableRenderContext::Equals));
    r.Method("GetHashCode", &ScriptableRenderContext::GetHashCode);
}

TARVIK_REGISTER(ZorvaEngine::Rendering::LODParameters, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                "LODParameters")
{
    using ZorvaEngine::Rendering::LODParameters;
    // The members are public in C++, so the flag is what marks them private to script.
    r.Field("m_IsOrthographic", &LODParameters::m_IsOrthographic).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CameraPosition", &LODParameters::m_CameraPosition).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_FieldOfView", &LODParameters::m_FieldOfView).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_OrthoSize", &LODParameters::m_OrthoSize).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CameraPixelHeight", &LODParameters::m_CameraPixelHeight).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Equals", static_cast<bool (LODParameters::*)(Tarvik::Object*) const>(&LODParameters::Equals));
    r.Method("Equals", static_cast<bool (LODParameters::*)(const LODParameters&) const>(&LODParameters::Equals));
    r.Method("GetHashCode", &LODParameters::GetHashCode);
}

TARVIK_REGISTER(ZorvaEngine::Rendering::RenderPipeline, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                "RenderPipeline")
{
    using ZorvaEngine::Rendering::RenderPipeline;
    r.Implements<Tarvik::IDisposable>();
    r.Method("get_disposed", &RenderPipeline::get_disposed);
    r.Method("InternalRender", &RenderPipeline::InternalRender);
    // The cast picks the public overload without parameters; Dispose(bool) stays an internal hook
    // for derived pipelines.
    r.Method("Dispose", static_cast<void (RenderPipeline::*)()>(&RenderPipeline::Dispose));
}

TARVIK_REGISTER(ZorvaEngine::Rendering::RenderPipelineAsset, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                "RenderPipelineAsset")
{
    using ZorvaEngine::Rendering::RenderPipelineAsset;
    // CreatePipeline is protected, so this public wrapper is the registered way to it.
    r.Method("InternalCreatePipeline", &RenderPipelineAsset::InternalCreatePipeline);
    // Pointers to virtual members dispatch on the object, so a derived asset's overrides answer
    // through these entries.
    r.Method("get_defaultMaterial", &RenderPipelineAsset::get_defaultMaterial);
    r.Method("get_defaultParticleMaterial", &RenderPipelineAsset::get_defaultParticleMaterial);
    r.Method("get_defaultLineMaterial", &RenderPipelineAsset::get_defaultLineMaterial);
    r.Method("get_defaultTerrainMaterial", &RenderPipelineAsset::get_defaultTerrainMaterial);
    r.Method("get_defaultUIMaterial", &RenderPipelineAsset::get_defaultUIMaterial);
    r.Method("get_defaultUIOverdrawMaterial", &RenderPipelineAsset::get_defaultUIOverdrawMaterial);
    r.Method("get_defaultUIETC1SupportedMaterial", &RenderPipelineAsset::get_defaultUIETC1SupportedMaterial);
    r.Method("get_default2DMaterial", &RenderPipelineAsset::get_default2DMaterial);
    r.Method("get_defaultShader", &RenderPipelineAsset::get_defaultShader);
    r.Method("get_defaultSpeedTree7Shader", &RenderPipelineAsset::get_defaultSpeedTree7Shader);
    r.Method("get_defaultSpeedTree8Shader", &RenderPipelineAsset::get_defaultSpeedTree8Shader);
}

TARVIK_REGISTER(ZorvaEngine::Rendering::RenderPipelineManager, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.Rendering", "RenderPipelineManager")
{
    using ZorvaEngine::Rendering::RenderPipelineManager;
    r.StaticField("s_CurrentPipelineAsset", &RenderPipelineManager::s_CurrentPipelineAsset);
    r.StaticField("s_CurrentPipeline", &RenderPipelineManager::s_CurrentPipeline);
    r.StaticField("pipelineChanged", &RenderPipelineManager::pipelineChanged);
    // This links InitializeClass to the EnsureClassInitialized calls above.
    r.StaticConstructor(&RenderPipelineManager::InitializeClass);
    r.Method("get_currentPipeline", &RenderPipelineManager::get_currentPipeline);
    r.Method("add_pipelineChanged", &RenderPipelineManager::add_pipelineChanged);
    r.Method("remove_pipelineChanged", &RenderPipelineManager::remove_pipelineChanged);
    r.StaticField("beginFrameRendering", &RenderPipelineManager::beginFrameRendering);
    r.Method("add_beginFrameRendering", &RenderPipelineManager::add_beginFrameRendering);
    r.Method("remove_beginFrameRendering", &RenderPipelineManager::remove_beginFrameRendering);
    r.Method("BeginFrameRendering", &RenderPipelineManager::BeginFrameRendering);
    r.Method("CleanupRenderPipeline", &RenderPipelineManager::CleanupRenderPipeline);
    r.Method("DoRenderLoop_Internal", &RenderPipelineManager::DoRenderLoop_Internal);
}

TARVIK_REGISTER(ZorvaEngine::Rendering::SupportedRenderingFeatures, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.Rendering", "SupportedRenderingFeatures")
{
    using ZorvaEngine::Rendering::SupportedRenderingFeatures;
    r.StaticField("s_Active", &SupportedRenderingFeatures::s_Active);
    r.StaticConstructor(&SupportedRenderingFeatures::InitializeClass);
    r.Method("get_active", &SupportedRenderingFeatures::get_active);
    r.Method("set_active", &SupportedRenderingFeatures::set_active);
    r.Method("get_defaultMixedLightingModes", &SupportedRenderingFeatures::get_defaultMixedLightingModes);
    r.Method("get_mixedLightingModes", &SupportedRenderingFeatures::get_mixedLightingModes);
    r.Method("get_lightmapBakeTypes", &SupportedRenderingFeatures::get_lightmapBakeTypes);
    r.Method("get_lightmapsModes", &SupportedRenderingFeatures::get_lightmapsModes);
    r.Method("IsLightmapBakeTypeSupported", &SupportedRenderingFeatures::IsLightmapBakeTypeSupported);
    r.Method("IsMixedLightingModeSupported", &SupportedRenderingFeatures::IsMixedLightingModeSupported);
    r.Method("IsLightmapsModeSupported", &SupportedRenderingFeatures::IsLightmapsModeSupported);
    r.Method("FallbackMixedLightingMode", &SupportedRenderingFeatures::FallbackMixedLightingMode);
    // The ByRef forms have names of their own beside the value-returning ones, so each can be
    // looked up by name alone.
    r.Method("IsLightmapBakeTypeSupportedByRef", &SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef);
    r.Method("IsMixedLightingModeSupportedByRef", &SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef);
    r.Method("IsLightmapsModeSupportedByRef", &SupportedRenderingFeatures::IsLightmapsModeSupportedByRef);
    r.Method("FallbackMixedLightingModeByRef", &SupportedRenderingFeatures::FallbackMixedLightingModeByRef);
}

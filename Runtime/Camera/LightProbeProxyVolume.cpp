/*
 * Samples the scene's light probes on a 3D grid around a group of renderers and stores the results
 * in float textures for rendering. Each manager update goes through the volumes in order: bounds,
 * then the resolution that depends on them, then, if a refresh is due, textures, probe jobs and
 * upload. Changes in bounds, resolution or probe data only set a dirty flag, which the next update
 * acts on. Every volume keeps a pair of textures and fills the one not used last. The render data
 * is collected right after each volume's update, so it names the freshly filled texture.
 */
#include "Runtime/Camera/LightProbeProxyVolume.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cmath>
#include <limits>

ZORVA_IMPLEMENT_OBJECT(LightProbeProxyVolume, 259, kTypeNoFlags)

namespace
{
namespace proxy_volume
{
// Stands for "not set" in a custom box size and serves as the starting value of empty bounds.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint32_t kTextureHideFlags = 61;

void OnProbesChanged();

struct ManagerHolder
{
    LightProbeProxyVolumeManager manager;
};
// Holds the one manager, reached through GetLightProbeProxyVolumeManager; its constructor and
// destructor tie the probe-change callback to its lifetime.
RuntimeStatic<ManagerHolder> s_Manager(kMemCamera, alignof(ManagerHolder), "Camera",
                                       "LightProbeProxyVolumeManager");

void OnProbesChanged()
{
    GetLightProbeProxyVolumeManager().OnLightProbesChanged();
}

bool IsUnset(const Vector3f& size)
{
    // All three axes must be infinite; a size with even one finite axis counts as set by the user
    // and is kept.
    return size.x == kInfinity && size.y == kInfinity && size.z == kInfinity;
}

// Qualifying renderers below the game object, depth-first through active game objects.
template <class Visit> void ForEachQualifyingRenderer(GameObject& gameObject, Visit&& visit)
{
    // Ends the walk for the whole subtree, so an active child below an inactive object is not
    // visited.
    if (!gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Renderer* renderer = object_cast<Renderer>(&gameObject.GetComponentAtIndex(i));
        if (renderer == nullptr || renderer->GetLightProbeUsage() != kLightProbeUsageProxyVolume)
            continue;
        const AABB& bounds = renderer->GetTransformInfo().worldAABB;
        // The squared length of the extent must exceed float epsilon, which leaves out renderers
        // with empty bounds; a point-sized box would otherwise stretch the volume to its position.
        if (Dot(bounds.m_Extent, bounds.m_Extent) > 1.1920929e-7f)
            visit(*renderer, bounds);
    }
    if (Transform* transform = gameObject.GetTransformPtr())
        for (int c = 0; c < transform->GetChildrenCount(); ++c)
            if (Transform* child = transform->GetChild(c); child != nullptr && child->GetGameObjectPtr() != nullptr)
                ForEachQualifyingRenderer(*child->GetGameObjectPtr(), visit);
}

// The tetrahedron hint of the first proxy-volume renderer below the game object; false when there is none.
bool FindStartHint(GameObject& gameObject, int32_t& hint)
{
    // Walks in the same order as ForEachQualifyingRenderer but stops at the first match and does
    // not look at bounds. When nothing matches, hint keeps the caller's value.
    if (!gameObject.IsActive())
        return false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Renderer* renderer = object_cast<Renderer>(&gameObject.GetComponentAtIndex(i));
            renderer != nullptr && renderer->GetLightProbeUsage() == kLightProbeUsageProxyVolume)
        {
            hint = renderer->GetLightProbeLookupHint();
            return true;
        }
    if (Transform* transform = gameObject.GetTransformPtr())
        for (int c = 0; c < transform->GetChildrenCount(); ++c)
            if (Transform* child = transform->GetChild(c); child != nullptr && child->GetGameObjectPtr() != nullptr)
                if (FindStartHint(*child->GetGameObjectPtr(), hint))
                    return true;
    return false;
}

// One grid point: where to sample in world space, and the four texels, one per block, that receive
// its result.
struct ProbeEntry
{
    Vector3f position;
    uint32_t texels[4];
};

// A self-contained batch of probes. Jobs share the target textures, but each probe has its own
// texels, so they can write in parallel without locks.
struct ProbeJob
{
    ProbeSamplingContext context;
    int32_t hint;
    float* combined;
    float* realtime;
    ProbeEntry entries[LightProbeProxyVolume::kProbesPerJob];
    uint32_t count;
};

void WriteTexel(float* target, uint32_t texel, float x, float y, float z, float w)
{
    // Four floats make up one RGBA texel, so texel 21 starts at float 84.
    float* out = target + size_t(texel) * 4;
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

void WriteProbe(float* target, const ProbeEntry& entry, const SphericalHarmonicsL2& sh, const Vector4f& occlusion)
{
    // Each color channel gets one texel: the three linear coefficients in x, y, z order (indices
    // 3, 1, 2), then the constant term. Coefficient 6 is subtracted there because its quadratic
    // basis function carries a constant part of its own. The remaining quadratic terms are not
    // stored.
    for (int channel = 0; channel < 3; ++channel)
        WriteTexel(target, entry.texels[channel], sh.Get(channel, 3), sh.Get(channel, 1), sh.Get(channel, 2),
                   sh.Get(channel, 0) - sh.Get(channel, 6));
    WriteTexel(target, entry.texels[3], occlusion.x, occlusion.y, occlusion.z, occlusion.w);
}

void ProbeJobFunction(void* userData, unsigned index)
{
    ProbeJob& job = static_cast<ProbeJob*>(userData)[index];
    int32_t hint = job.hint;
    for (uint32_t i = 0; i < job.count; ++i)
    {
        const ProbeEntry& entry = job.entries[i];
        ProbeBlendCoordinates coordinates = {{0, 0, 0, 0}, -1, 1};
        FindProbeCoordinates(job.context, entry.position, hint, coordinates);
        // Neighboring grid points usually lie in the same or a nearby tetrahedron, so each found
        // index starts the next search. A failed search leaves the last good hint in place.
        if (coordinates.index >= 0)
            hint = coordinates.index;
        // Occlusion does not depend on which coefficients are blended, so it is computed once and
        // written to both textures.
        const Vector4f occlusion = BlendProbeOcclusionChannels(job.context, coordinates);
        SphericalHarmonicsL2 sh;
        BlendProbeCoefficients(job.context, coordinates, kBakedAndRealtimeProbes, sh);
        WriteProbe(job.combined, entry, sh, occlusion);
        if (job.realtime != nullptr)
        {
            BlendProbeCoefficients(job.context, coordinates, kRealtimeProbes, sh);
            WriteProbe(job.realtime, entry, sh, occlusion);
        }
    }
}
} // namespace proxy_volume
} // namespace

uint32_t ComputeAutomaticResolution(float size, float probesPerUnit)
{
    // Limits the density to the range that CheckConsistency also enforces, so a direct caller gets
    // the same result.
    const float density = std::clamp(probesPerUnit, 0.01f, 1.0f);
    // Adding 0.5 before truncation rounds to the nearest count, and the max keeps a negative size
    // from reaching the unsigned conversion.
    const uint32_t n = uint32_t(std::max(size * density + 0.5f, 0.0f));
    uint32_t p = 0;
    if (n > 0)
    {
        p = 1;
        while (p < n)
            p <<= 1;
    }
    // p is the smallest power of two not below n, and the nearer of p / 2 and p wins, with ties
    // going up. At density 0.25 a size of 18 gives n = 5 and p = 8; the distances 1 and 3 choose
    // 4. A size of 22 gives n = 6, both distances are 2, and the result is 8.
    const uint32_t count = (n - p / 2) < (p - n) ? p / 2 : p;
    // A size of zero leaves count at 0; an axis always needs at least one probe.
    return count < 2 ? 1 : count;
}

uint32_t ProxyVolumeTexelIndex(uint32_t x, uint32_t y, uint32_t z, uint32_t block, const uint32_t resolution[3])
{
    const uint32_t X = resolution[0], Y = resolution[1];
    // The four blocks lie side by side along x, so a row is 4 * X texels wide. In a 2x2x2 grid, x
    // = 1, y = 0, z = 1 in block 2 gives 16 + 0 + 4 + 1 = 21.
    return z * (4 * X * Y) + y * 4 * X + block * X + x;
}

LightProbeProxyVolume::LightProbeProxyVolume(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BoundingBoxSize(proxy_volume::kInfinity, proxy_volume::kInfinity, proxy_volume::kInfinity)
{
}

LightProbeProxyVolume::~LightProbeProxyVolume() = default;

void LightProbeProxyVolume::Reset()
{
    Super::Reset();
    m_BoundingBoxMode = kAutomaticLocal;
    m_ResolutionMode = 0;
    m_RefreshMode = kRefreshAutomatic;
    m_QualityMode = 1;
    m_ResolutionX = m_ResolutionY = m_ResolutionZ = 2;
    m_ResolutionProbesPerUnit = 0.25f;
    // The infinite size marks the box as not set, so InitCustomBox can fit it to the renderers
    // once the custom mode is chosen.
    m_BoundingBoxSize = Vector3f(proxy_volume::kInfinity, proxy_volume::kInfinity, proxy_volume::kInfinity);
    m_BoundingBoxOrigin = Vector3f(0, 0, 0);
    m_ProbePositionMode = 0;
    m_Dirty = true;
}

void LightProbeProxyVolume::CheckConsistency()
{
    Super::CheckConsistency();
    for (uint32_t* axis : {&m_ResolutionX, &m_ResolutionY, &m_ResolutionZ})
        *axis = std::clamp<uint32_t>(*axis, 1, kMaxResolution);
    m_ResolutionProbesPerUnit = std::clamp(m_ResolutionProbesPerUnit, 0.01f, 1.0f);
    // Runs after the clamping, so a custom box that was never set receives a finite size here.
    InitCustomBox();
}

void LightProbeProxyVolume::SetResolution(uint32_t x, uint32_t y, uint32_t z)
{
    // Stored as given: UpdateResolution turns 0 into 1 and caps large values when it works out the
    // grid in use.
    m_ResolutionX = x;
    m_ResolutionY = y;
    m_ResolutionZ = z;
}

void LightProbeProxyVolume::SetBoundingBox(const Vector3f& size, const Vector3f& origin)
{
    m_BoundingBoxSize = size;
    m_BoundingBoxOrigin = origin;
}

template <class TransferFunction> void LightProbeProxyVolume::Transfer(TransferFunction& transfer)
{
    // The strings are the keys of the serialized data, so renaming one loses that setting when
    // existing data is loaded.
    Super::Transfer(transfer);
    transfer.Transfer(m_BoundingBoxMode, "m_BoundingBoxMode", TransferMetaFlags(0x800000));
    transfer.Transfer(m_ResolutionX, "m_ResolutionX");
    transfer.Transfer(m_ResolutionY, "m_ResolutionY");
    transfer.Transfer(m_ResolutionZ, "m_ResolutionZ");
    transfer.Transfer(m_ResolutionProbesPerUnit, "m_ResolutionProbesPerUnit");
    transfer.Transfer(m_BoundingBoxSize, "m_BoundingBoxSize", MetaInlineStyle);
    transfer.Transfer(m_BoundingBoxOrigin, "m_BoundingBoxOrigin", MetaInlineStyle);
    transfer.Transfer(m_ResolutionMode, "m_ResolutionMode", TransferMetaFlags(0x800000));
    transfer.Transfer(m_ProbePositionMode, "m_ProbePositionMode", TransferMetaFlags(0x800000));
    transfer.Transfer(m_RefreshMode, "m_RefreshMode", TransferMetaFlags(0x800000));
    transfer.Transfer(m_QualityMode, "m_QualityMode", TransferMetaFlags(0x800000));
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LightProbeProxyVolume)

void LightProbeProxyVolume::AddToManager()
{
    GetLightProbeProxyVolumeManager().Add(*this);
}

void LightProbeProxyVolume::RemoveFromManager()
{
    GetLightProbeProxyVolumeManager().Remove(*this);
}

void LightProbeProxyVolumeManager::Remove(LightProbeProxyVolume& volume)
{
    volume.m_VolumeIndex = -1;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
        if (m_Volumes[i] == &volume)
        {
            // Fills the gap with the last volume instead of shifting the rest, so order is not
            // kept. The moved volume gets its new index in the next Update, which numbers volumes
            // by position.
            m_Volumes[i] = m_Volumes.back();
            m_Volumes.pop_back();
            return;
        }
}

bool LightProbeProxyVolume::IsFeatureSupported()
{
    // Must come first, since the renderer kind is asked of the device.
    if (!HasGfxDevice())
        return false;
    const int32_t kind = int32_t(GetGfxDevice().GetRenderer());
    static const int32_t kKinds[] = {2, 13, 14, 16, 17, 18, 21, 22, 23};
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.has3DTextures && caps.IsFormatSupported(kGraphicsFormatRGBAFloat, kUsageSample, kFormatSupportExact);
}

void LightProbeProxyVolume::ComputeBounds(bool local, Vector3f& center, Vector3f& halfSize)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    // An inverted box: the first point encapsulated replaces both corners, and an untouched box
    // can be recognized afterwards.
    MinMaxAABB box(Vector3f(proxy_volume::kInfinity, proxy_volume::kInfinity, proxy_volume::kInfinity),
                   Vector3f(-proxy_volume::kInfinity, -proxy_volume::kInfinity, -proxy_volume::kInfinity));
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    if (GetGameObjectPtr() != nullptr)
        proxy_volume::ForEachQualifyingRenderer(*GetGameObjectPtr(),
                                                [&](Renderer&, const AABB& bounds)
                                                {
                                                    if (!local)
                                                    {
                                                        box.Encapsulate(bounds.GetMin());
                                                        box.Encapsulate(bounds.GetMax());
                                                        return;
                                                    }
                                                    // The world box is carried into local space and
                                                    // bounded again, so under rotation the result can be
                                                    // larger than the renderer's tight local bounds.
                                                    const MinMaxAABB moved =
                                                        TransformAABBSlow(MinMaxAABB(bounds), worldToLocal);
                                                    box.Encapsulate(moved.m_Min);
                                                    box.Encapsulate(moved.m_Max);
                                                });
    const bool empty = box.m_Min.x == proxy_volume::kInfinity || box.m_Max.x == -proxy_volume::kInfinity;
    if (empty)
    {
        // With no qualifying renderer the volume becomes a unit cube around the object: at the
        // origin in local space, at the transform's position in world space.
        center = local || transform == nullptr ? Vector3f(0, 0, 0) : transform->GetPosition();
        halfSize = Vector3f(0.5f, 0.5f, 0.5f);
        return;
    }
    center = box.GetCenter();
    halfSize = box.GetExtent();
}

void LightProbeProxyVolume::InitCustomBox()
{
    // Acts only on a custom box that is still unset. ComputeBounds yields a finite size even
    // without renderers, so the box is fitted once and later renderer movement leaves it alone.
    if (m_BoundingBoxMode != kCustom || !proxy_volume::IsUnset(m_BoundingBoxSize))
        return;
    Vector3f center, halfSize;
    ComputeBounds(true, center, halfSize);
    m_BoundingBoxSize = halfSize * 2.0f;
    m_BoundingBoxOrigin = center;
}

Matrix4x4f LightProbeProxyVolume::GetVolumeToWorldMatrix() const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    if (transform == nullptr || !UsesTransformSpace())
        return Matrix4x4f::identity;
    Matrix4x4f matrix = transform->GetLocalToWorldMatrix();
    if (m_BoundingBoxMode == kCustom)
    {
        Matrix4x4f translate;
        translate.SetTranslate(m_BoundingBoxOrigin);
        // The translation goes on the right, so points are first shifted by the box origin in
        // local space and then taken to world space. This is why UpdateBounds centers custom boxes
        // on zero.
        MultiplyMatrices4x4InPlace(matrix, translate);
    }
    return matrix;
}

Matrix4x4f LightProbeProxyVolume::GetWorldToVolumeMatrix() const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return Matrix4x4f::identity;
    Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    if (m_BoundingBoxMode != kCustom)
        return worldToLocal;
    Matrix4x4f matrix;
    // Mirrors GetVolumeToWorldMatrix: world to local first, then minus the origin. A change to one
    // matrix needs the matching change in the other.
    matrix.SetTranslate(-m_BoundingBoxOrigin);
    MultiplyMatrices4x4InPlace(matrix, worldToLocal);
    return matrix;
}

void LightProbeProxyVolume::UpdateBounds()
{
    // Has to precede the switch, because the custom case halves the size and an unset one is
    // infinite.
    InitCustomBox();
    switch (m_BoundingBoxMode)
    {
    case kCustom:
        m_BoxCenter = Vector3f(0, 0, 0);
        m_BoxHalfSize = m_BoundingBoxSize * 0.5f;
        break;
    case kAutomaticWorld:
        ComputeBounds(false, m_BoxCenter, m_BoxHalfSize);
        break;
    case kAutomaticLocal:
        ComputeBounds(true, m_BoxCenter, m_BoxHalfSize);
        break;
    default:
        m_BoxCenter = m_BoxHalfSize = Vector3f(0, 0, 0);
        break;
    }
    const MinMaxAABB world =
        TransformAABBSlow(MinMaxAABB(m_BoxCenter - m_BoxHalfSize, m_BoxCenter + m_BoxHalfSize), GetVolumeToWorldMatrix());
    // Compared in world space, so moving the transform counts as a change even when the box keeps
    // its local size.
    const bool changed = !(world.m_Min == m_WorldMin) || !(world.m_Max == m_WorldMax);
    // While the world is playing, only automatic refresh reacts to changes; outside play mode
    // every refresh mode does.
    if (changed && (m_RefreshMode == kRefreshAutomatic || !IsWorldPlaying()))
        m_Dirty = true;
    m_WorldMin = world.m_Min;
    m_WorldMax = world.m_Max;
}

void LightProbeProxyVolume::UpdateResolution()
{
    Vector3f size = m_BoxHalfSize * 2.0f;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    if (transform != nullptr && UsesTransformSpace())
    {
        // The box is in local units here, while density is probes per world unit, so the object's
        // own scale is applied. The absolute value handles mirrored objects: size 8 at scale -2
        // counts as 16.
        const Vector3f scale = transform->GetLocalScale();
        size = Vector3f(size.x * std::fabs(scale.x), size.y * std::fabs(scale.y), size.z * std::fabs(scale.z));
    }
    uint32_t grid[3];
    if (m_ResolutionMode != 0)
    {
        const uint32_t custom[3] = {m_ResolutionX, m_ResolutionY, m_ResolutionZ};
        // A custom value of 0 becomes 1, which keeps the later divisions by the resolution valid.
        for (int i = 0; i < 3; ++i)
            grid[i] = custom[i] < 2 ? 1 : custom[i];
    }
    else
    {
        const float axes[3] = {size.x, size.y, size.z};
        for (int i = 0; i < 3; ++i)
            grid[i] = ComputeAutomaticResolution(axes[i], m_ResolutionProbesPerUnit);
    }
    const bool changed = grid[0] != m_ResolutionInUse[0] || grid[1] != m_ResolutionInUse[1] ||
                         grid[2] != m_ResolutionInUse[2];
    if (changed && (m_RefreshMode == kRefreshAutomatic || !IsWorldPlaying()))
        m_Dirty = true;
    // The cap covers both paths, since neither SetResolution nor ComputeAutomaticResolution has an
    // upper limit.
    for (int i = 0; i < 3; ++i)
        m_ResolutionInUse[i] = std::min(grid[i], kMaxResolution);
}

bool LightProbeProxyVolume::IsRealtimeSHNeeded() const
{
    // Realtime probe harmonics come from the realtime GI system, which this player does not run.
    return false;
}

void LightProbeProxyVolume::DestroyTextures(InstanceID (&textures)[2])
{
    for (InstanceID& id : textures)
    {
        // The lookup by ID skips textures that are already gone; the ID is reset either way,
        // because UpdateVolume compares it to decide whether realtime textures exist.
        if (Object* texture = Object::IDToPointer(id))
            DestroyObjectHighLevel(texture);
        id = kInstanceIDNone;
    }
}

bool LightProbeProxyVolume::EnsureTextures(InstanceID (&textures)[2], const char* name)
{
    // Four blocks side by side make the texture four times as wide as the probe grid.
    const int32_t width = int32_t(4 * m_ResolutionInUse[0]), height = int32_t(m_ResolutionInUse[1]),
                  depth = int32_t(m_ResolutionInUse[2]);
    bool fits = true;
    for (InstanceID id : textures)
    {
        const Texture3D* texture = object_cast<Texture3D>(Object::IDToPointer(id));
        fits = fits && texture != nullptr && texture->GetDataWidth() == width && texture->GetDataHeight() == height &&
               texture->GetDepth() == depth;
    }
    // Both textures must match; one that is missing or has another size causes the whole pair to
    // be rebuilt, so that swapping buffers never changes the dimensions.
    if (fits)
        return true;
    DestroyTextures(textures);
    for (InstanceID& id : textures)
    {
        Texture3D* texture = CreateObjectFromCode<Texture3D>();
        texture->SetHideFlags(proxy_volume::kTextureHideFlags);
        texture->SetName(name);
        if (!texture->InitTexture3D(width, height, depth, kGraphicsFormatRGBAFloat, false))
        {
            // This texture's ID is not in the array yet, so DestroyTextures would miss it and it
            // has to be destroyed separately.
            DestroyObjectHighLevel(texture);
            DestroyTextures(textures);
            return false;
        }
        texture->SetFilterMode(1);
        texture->SetAnisoLevel(0);
        texture->SetWrapMode(1);
        id = texture->GetInstanceID();
    }
    return true;
}

void LightProbeProxyVolume::UpdateTextures()
{
    // The result can be ignored: after a failure the IDs are empty, and FillSHTextures stops when
    // it finds no texture.
    EnsureTextures(m_CombinedTextures, "LPPV_CombinedSHCoefficients");
    if (IsRealtimeSHNeeded())
        EnsureTextures(m_RealtimeTextures, "LPPV_RealtimeSHCoefficients");
    else
        DestroyTextures(m_RealtimeTextures);
}

void LightProbeProxyVolume::PrepareDestroy()
{
    Super::PrepareDestroy();
    // The textures are separate objects that this component created, so they have to be destroyed
    // along with it.
    MainThreadCleanup();
}

void LightProbeProxyVolume::MainThreadCleanup()
{
    DestroyTextures(m_CombinedTextures);
    DestroyTextures(m_RealtimeTextures);
}

Texture3D* LightProbeProxyVolume::GetCombinedTexture() const
{
    return object_cast<Texture3D>(Object::IDToPointer(m_CombinedTextures[m_BufferIndex]));
}

void LightProbeProxyVolume::GetProbeBox(Vector3f& center, Vector3f& halfSize) const
{
    center = m_BoxCenter;
    halfSize = m_BoxHalfSize;
    // In this mode the box grows so that the outermost probes land on the faces of the original
    // box; in the others they sit at cell centers inside it.
    if (m_ProbePositionMode != 0)
        return;
    float* axes[3] = {&halfSize.x, &halfSize.y, &halfSize.z};
    for (int i = 0; i < 3; ++i)
    {
        const float r = float(m_ResolutionInUse[i]);
        // With 4 probes and half size 2 the box grows to 2 * 4 / 3 = 2.667. Cells are then 1.333
        // wide, and the first center lies at -2.667 + 0.667 = -2, on the original face. A single
        // probe stays in the middle, and the test avoids a division by zero.
        if (r > 1.0f)
            *axes[i] *= r / (r - 1.0f);
    }
}

LightProbeProxyVolumeRenderData LightProbeProxyVolume::GetRenderData() const
{
    LightProbeProxyVolumeRenderData data;
    const Texture3D* combined = GetCombinedTexture();
    if (combined == nullptr)
    {
        // Before the first fill, or while the feature is off and no textures exist, default
        // textures stand in and the other fields keep their initial values.
        data.combinedTexture = data.realtimeTexture = GetDefaultTextureID(3);
        return data;
    }
    const Texture3D* realtime = object_cast<Texture3D>(Object::IDToPointer(m_RealtimeTextures[m_BufferIndex]));
    data.combinedTexture = combined->GetTextureID();
    data.realtimeTexture = realtime != nullptr ? realtime->GetTextureID() : GetDefaultTextureID(3);
    data.texelWidth = 1.0f / float(combined->GetDataWidth());
    // The same enlarged box that FillSHTextures sampled; if the two differed, lookups would be
    // shifted against the stored probes.
    GetProbeBox(data.boxCenter, data.boxHalfSize);
    data.worldToVolume = GetWorldToVolumeMatrix();
    data.local = UsesTransformSpace();
    data.quality = m_QualityMode == 1;
    return data;
}

LightProbeProxyVolumeManager::LightProbeProxyVolumeManager()
{
    GetModuleCallbackRecord().probeDataChanged.Register(&proxy_volume::OnProbesChanged);
}

LightProbeProxyVolumeManager::~LightProbeProxyVolumeManager()
{
    GetModuleCallbackRecord().probeDataChanged.Unregister(&proxy_volume::OnProbesChanged);
}

LightProbeProxyVolumeManager& GetLightProbeProxyVolumeManager()
{
    return proxy_volume::s_Manager.Get()->manager;
}

void LightProbeProxyVolumeManager::OnLightProbesChanged()
{
    // Only marks the volumes; sampling waits for the next Update, so several probe changes in
    // between cost one refresh.
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (volume->m_RefreshMode == LightProbeProxyVolume::kRefreshAutomatic || !IsWorldPlaying())
            volume->m_Dirty = true;
}

void LightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_RenderData.clear();
    const LightProbes* probes = GetActiveLightProbes();
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    // Decided once for all volumes in the pass; GetRendererVolumeIndex later reads it to turn
    // renderers away.
    m_Enabled = probes != nullptr && GetProbeCount(probes->GetData()) > 0 && LightProbeProxyVolume::IsFeatureSupported() &&
                tier != nullptr && tier->enableLPPV;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        UpdateVolume(*m_Volumes[i], int32_t(i));
        // Pushed in step with the numbering in UpdateVolume, so a volume's index is also its
        // position in m_RenderData.
        m_RenderData.push_back(m_Volumes[i]->GetRenderData());
    }
}

void LightProbeProxyVolumeManager::UpdateVolume(LightProbeProxyVolume& volume, int32_t index)
{
    volume.m_VolumeIndex = int16_t(index);
    // Bounds and resolution are updated even when the feature is off. Resolution must come second
    // because it reads the new half size.
    volume.UpdateBounds();
    volume.UpdateResolution();
    if (!m_Enabled)
        return;
    // True when realtime textures exist exactly if they are needed. A mismatch forces an update
    // even for a clean volume, so that UpdateTextures can create or drop them.
    const bool realtimeAsNeeded = (volume.m_RealtimeTextures[0] != kInstanceIDNone) == volume.IsRealtimeSHNeeded();
    if (realtimeAsNeeded && volume.m_RefreshMode != LightProbeProxyVolume::kRefreshEveryFrame && !volume.m_Dirty)
        return;
    volume.UpdateTextures();
    FillSHTextures(volume);
    // Uploads just the buffer that FillSHTextures switched to; the other one of the pair was not
    // written this time.
    for (InstanceID* pair : {volume.m_CombinedTextures, volume.m_RealtimeTextures})
        if (Texture3D* texture = object_cast<Texture3D>(Object::IDToPointer(pair[volume.m_BufferIndex])))
            texture->Upload(false);
    volume.m_Dirty = false;
}

void LightProbeProxyVolumeManager::FillSHTextures(LightProbeProxyVolume& volume)
{
    // Switches to the other texture of the pair before writing, so the one last handed to
    // rendering is not overwritten. GetRenderData reads the same index afterwards.
    volume.m_BufferIndex ^= 1u;
    Texture3D* combined = object_cast<Texture3D>(Object::IDToPointer(volume.m_CombinedTextures[volume.m_BufferIndex]));
    Texture3D* realtime = object_cast<Texture3D>(Object::IDToPointer(volume.m_RealtimeTextures[volume.m_BufferIndex]));
    if (combined == nullptr || combined->GetPixelData() == nullptr)
        return;
    ProbeSamplingContext context;
    context.InitFromScene();
    // -1 means no starting tetrahedron; it remains if no proxy-volume renderer is found below the
    // object.
    int32_t hint = -1;
    if (volume.GetGameObjectPtr() != nullptr)
        proxy_volume::FindStartHint(*volume.GetGameObjectPtr(), hint);
    const uint32_t* resolution = volume.m_ResolutionInUse;
    const uint32_t probeCount = resolution[0] * resolution[1] * resolution[2];
    // Rounds up, so a last, partly filled job takes the remaining probes.
    const uint32_t jobCount = (probeCount + LightProbeProxyVolume::kProbesPerJob - 1) / LightProbeProxyVolume::kProbesPerJob;
    dynamic_array<proxy_volume::ProbeJob> jobs(jobCount, kMemTempJobAlloc);
    for (proxy_volume::ProbeJob& job : jobs)
    {
        job.context = context;
        job.hint = hint;
        job.combined = reinterpret_cast<float*>(combined->GetPixelData());
        job.realtime = realtime != nullptr ? reinterpret_cast<float*>(realtime->GetPixelData()) : nullptr;
        // Also serves as the write position while the entries are handed out below.
        job.count = 0;
    }
    Vector3f center, halfSize;
    volume.GetProbeBox(center, halfSize);
    const bool local = volume.UsesTransformSpace();
    const Matrix4x4f toWorld = volume.GetVolumeToWorldMatrix();
    uint32_t next = 0;
    for (uint32_t z = 0; z < resolution[2]; ++z)
        for (uint32_t y = 0; y < resolution[1]; ++y)
            for (uint32_t x = 0; x < resolution[0]; ++x, ++next)
            {
                const uint32_t cell[3] = {x, y, z};
                float position[3];
                const float c[3] = {center.x, center.y, center.z}, h[3] = {halfSize.x, halfSize.y, halfSize.z};
                // Places the probe at the center of its cell. With center 0, half size 2 and
                // resolution 4, cells 0 to 3 give -1.5, -0.5, 0.5 and 1.5.
                for (int i = 0; i < 3; ++i)
                    position[i] = (c[i] - h[i]) + (float(cell[i]) + 0.5f) / float(resolution[i]) * 2.0f * h[i];
                // Consecutive probes share a job, which keeps them close together in space and so
                // makes the hint passed from one to the next useful.
                proxy_volume::ProbeJob& job = jobs[next / LightProbeProxyVolume::kProbesPerJob];
                proxy_volume::ProbeEntry& entry = job.entries[job.count++];
                const Vector3f point(position[0], position[1], position[2]);
                // Probes are looked up in world space, so points of a local volume are
                // transformed, while those of a world-aligned one already fit.
                entry.position = local ? toWorld.MultiplyPoint3(point) : point;
                for (uint32_t block = 0; block < 4; ++block)
                    entry.texels[block] = ProxyVolumeTexelIndex(x, y, z, block, resolution);
            }
    m_LastJobCount = jobCount;
    if (JobQueueExists() && jobCount > 1)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &proxy_volume::ProbeJobFunction, jobs.data(), jobCount);
        // The wait is required here: the jobs array belongs to this function, and the caller
        // uploads the texture as soon as it returns.
        CompleteFence(fence);
    }
    else
        for (uint32_t j = 0; j < jobCount; ++j)
            proxy_volume::ProbeJobFunction(jobs.data(), j);
}

int32_t LightProbeProxyVolumeManager::GetRendererVolumeIndex(const Renderer& renderer) const
{
    if (!m_Enabled || renderer.GetLightProbeUsage() != kLightProbeUsageProxyVolume)
        return -1;
    // The renderer's own game object is tried before the override object, and the first volume
    // found wins. A volume that was removed from the manager still answers, with -1.
    for (const GameObject* go : {renderer.GetGameObjectPtr(),
                                 object_cast<GameObject>(Object::IDToPointer(renderer.GetLightProbeVolumeOverride()))})
        if (go != nullptr)
            if (const LightProbeProxyVolume* volume = go->QueryComponent<LightProbeProxyVolume>())
                return volume->GetVolumeIndex();
    return -1;
}

// Picks a lighting mode by precedence, so the order of the returns matters. With usage 1,
// tetrahedra present, flag set and lodMask 2, a lightmapped node gets 3 and one without a lightmap
// gets 4. With lodMask 1 the lightmapped node falls through to 0, while the other still gets 4.
int32_t GetRenderNodeLightingMode(const ProbeSamplingContext& context, const RenderNode& node, bool flag)
{
    const uint32_t usage = (node.rendererData.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift;
    const bool tetrahedra = (context.flags & kProbeSamplingHasTetrahedra) != 0;
    const bool probes = ((usage == 1 || usage == 2) && tetrahedra) ||
                        (usage == 3 && (context.flags & kProbeSamplingHasProbes) != 0);
    const bool baked = node.rendererData.lightmapIndex < 0xFFFE;
    // A dynamic lightmap outranks everything below, even usage 4. Index values from 0xFFFE up mean
    // that no lightmap is assigned.
    if (node.rendererData.dynamicLightmapIndex < 0xFFFE)
        return 0;
    if (usage == 4)
        return 5;
    if (probes && flag && node.lodMask >= 2)
        return baked ? 3 : 4;
    if (baked)
        return 0;
    return probes ? 4 : 1;
}

/*
 * Draws the glow around Halo components and lights. Each owner holds a handle to an entry in the
 * single HaloManager and pushes its colour, size, layer and transform there, while positions are
 * read from the transform at each draw. RenderHalos copies the entries that pass its tests into
 * batches, schedules a geometry job per batch and draws all the vertices as one triangle strip.
 * The jobs work on those copies only, and the block holding them is freed by the job's completion
 * callback, or directly when nothing gets scheduled. The manager also follows transform
 * replacements, so an entry keeps pointing at its GameObject's present transform.
 */
#include "Runtime/Camera/Halo.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace halo_detail
{
// Null until the first GetHaloManager or CreateHaloManager call, and again after
// DestroyHaloManager.
HaloManager* s_HaloManager;

struct HaloBatch
{
    // Entries are held by value, so a job does not depend on m_Entries, which can change or
    // reallocate once the jobs are scheduled.
    HaloEntry halos[kHalosPerBatch];
    int32_t count;
};

// One block per draw: the header, then the device's job records, then the batches.
struct HaloJobHeader
{
    // Used only for world-space geometry, where each halo is turned towards this point.
    Vector3f cameraPosition;
    bool worldSpace;
    bool linear;
    // Points into the same block, behind the records; batch i belongs to record i.
    HaloBatch* batches;
};
// Rounds the header size up to a multiple of 64, so 70 bytes would take (70 + 63) / 64 * 64 = 128.
// The records start at this offset, and HeaderOf steps back by the same amount.
constexpr size_t kHaloHeaderSize = (sizeof(HaloJobHeader) + 63) / 64 * 64;

HaloJobHeader* HeaderOf(void* records)
{
    // Valid only for the pointer to the first record, which is what the job callbacks receive.
    return reinterpret_cast<HaloJobHeader*>(static_cast<uint8_t*>(records) - kHaloHeaderSize);
}

void HaloBatchJob(void* records, unsigned index)
{
    const HaloJobHeader& header = *HeaderOf(records);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    // Without vertex memory for this batch there is nowhere to write, so the batch is skipped.
    if (record.vertexData == nullptr)
        return;
    const HaloBatch& batch = header.batches[index];
    HaloVertex* out = static_cast<HaloVertex*>(record.vertexData);
    for (int32_t i = 0; i < batch.count; ++i)
    {
        // Works on a copy, since the colour is changed for this draw while the batch is read-only
        // here.
        HaloEntry halo = batch.halos[i];
        halo.color = HaloColorAtDepth(halo.color, halo.viewPosition.z, halo.size, header.linear);
        // Each halo has a fixed range of kHaloVertexCount vertices, so halo i starts at i times
        // that count.
        BuildHaloVertices(halo, header.cameraPosition, header.worldSpace, out + size_t(i) * kHaloVertexCount);
    }
}

void FreeHaloJob(void* records)
{
    // The allocation starts at the header and not at the records, so the header's address has to
    // be freed.
    ZORVA_FREE(kMemTempJobAlloc, HeaderOf(records));
}

uint8_t SRGBByteToLinear(uint8_t value)
{
    // Standard sRGB decoding, rounded to the nearest byte. Value 10 is about 0.039 and takes the
    // straight part, giving 1; value 128 is about 0.502, decodes to about 0.216 and gives 55.
    const float c = float(value) / 255.0f;
    float linear;
    if (c <= 0.04045f)
        linear = c / 12.92f;
    else if (c < 1.0f)
        linear = std::pow((c + 0.055f) / 1.055f, 2.4f);
    else
        linear = 1.0f;
    return uint8_t(std::clamp(linear, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void OnHaloTransformsReplaced(const TransformAccess* accesses, uint32_t count)
{
    // The dispatch can call this while no manager exists, hence the test.
    if (s_HaloManager != nullptr)
        s_HaloManager->OnTransformsReplaced(accesses, count);
}

// Ring points of the strip in order W, SW, S, SE, E, NE, N, NW, W as (x, y) offsets and texture coordinates.
const float kRing[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
} // namespace halo_detail
} // namespace

using namespace halo_detail;

// ---------------------------------------------------------------------------------------------------------------
// Geometry

ColorRGBA32 HaloColorAtDepth(ColorRGBA32 color, float viewDepth, float size, bool linear)
{
    // View depth is negative in front of the camera. A halo fades from full colour at twice its
    // size away to nothing at its own size away; farther halos skip this step.
    if (viewDepth > -2.0f * size)
    {
        // At a depth of -1.5 * size this is floor(382.5 - 255 + 0.5) + 1 = 129, so a channel of
        // 255 becomes 129 * 255 >> 8 = 128. At -2 * size the scale is 256, which changes nothing,
        // so the fade starts without a jump.
        const int32_t g = int32_t(std::floor(viewDepth * -255.0f / size - 255.0f + 0.5f)) + 1;
        // The clamp comes before the conversion to unsigned, as nearer depths give negative values
        // that would wrap to huge scales.
        const uint32_t scale = uint32_t(std::clamp(g, 0, 256));
        color = ColorRGBA32(uint8_t((scale * color.r) >> 8), uint8_t((scale * color.g) >> 8),
                            uint8_t((scale * color.b) >> 8), uint8_t((scale * color.a) >> 8));
    }
    // Conversion follows the fade, so the fade acts on the sRGB values. Alpha is not
    // colour-encoded and stays as it is.
    if (linear)
        color = ColorRGBA32(SRGBByteToLinear(color.r), SRGBByteToLinear(color.g), SRGBByteToLinear(color.b), color.a);
    return color;
}

void BuildHaloVertices(const HaloEntry& halo, const Vector3f& cameraPosition, bool worldSpace,
                       HaloVertex out[kHaloVertexCount])
{
    const float s = halo.size;
    Vector3f origin, right, up, centre;
    if (worldSpace)
    {
        origin = halo.worldPosition;
        Vector3f d = cameraPosition - origin;
        const float length = Magnitude(d);
        // With the camera exactly at the halo there is no direction to normalise, so a fixed axis
        // avoids dividing by zero.
        d = length > 0.0f ? d / length : Vector3f(0, 0, 1);
        Vector3f reference(0, 1, 0);
        // When the camera is almost straight above or below, the cross product with the up axis
        // would be close to zero and have no usable direction, so the x axis takes its place.
        if (std::fabs(Dot(reference, d)) > 0.9999f)
            reference = Vector3f(1, 0, 0);
        right = Normalize(Cross(reference, d));
        // Both inputs are unit length and perpendicular, so the result needs no normalising. For d
        // = (0, 0, 1) this gives right (1, 0, 0) and up (0, 1, 0), the same axes as in view space.
        up = Cross(d, right);
        centre = origin - d * (0.333f * s);
    }
    else
    {
        origin = halo.viewPosition;
        right = Vector3f(1, 0, 0);
        up = Vector3f(0, 1, 0);
        centre = origin + Vector3f(0, 0, 0.333f * s);
    }
    const HaloVertex middle = {centre, halo.color, 0.5f, 0.5f};
    // Repeating the middle at both ends makes triangles without area. They join this halo to the
    // next one, which lets RenderHalos draw the whole buffer as a single strip.
    out[0] = out[1] = out[20] = middle;
    for (int32_t i = 0; i < 9; ++i)
    {
        const float x = kRing[i][0], y = kRing[i][1];
        // Ring points take the even places 2 to 18 and the middle the odd ones between, which
        // yields eight visible triangles. Offsets of -1 to 1 map to texture coordinates of 0 to 1,
        // so (-1, -1) becomes (0, 0).
        out[2 + 2 * i] =
            HaloVertex{origin + right * (x * s) + up * (y * s), halo.color, (x + 1) * 0.5f, (y + 1) * 0.5f};
        if (i < 8)
            out[3 + 2 * i] = middle;
    }
    out[19] = middle;
}

// ---------------------------------------------------------------------------------------------------------------
// HaloManager

HaloManager& GetHaloManager()
{
    if (s_HaloManager == nullptr)
        CreateHaloManager();
    return *s_HaloManager;
}

HaloManager* GetHaloManagerPtr()
{
    return s_HaloManager;
}

void CreateHaloManager()
{
    if (s_HaloManager == nullptr)
        s_HaloManager = new HaloManager();
}

void DestroyHaloManager()
{
    // The material is destroyed while the manager that refers to it still exists; deleting the
    // manager alone does not do it.
    if (s_HaloManager != nullptr)
        s_HaloManager->ReleaseHaloMaterial();
    delete s_HaloManager;
    s_HaloManager = nullptr;
}

HaloManager::HaloManager() : m_Dispatch(TransformHierarchyChangeDispatch::Get())
{
    if (m_Dispatch == nullptr)
        return;
    // Component halos and light halos get separate systems, indexed by HaloEntry::system. A
    // GameObject can carry both, and dropping the interest of one must not end that of the other.
    for (int32_t system = 0; system < 2; ++system)
        m_HierarchySystems[system] = m_Dispatch->RegisterSystem(
            Format("s_HierarchySystemHaloTransformReplacement%d", system).c_str(),
            TransformHierarchyChangeDispatch::kInterestedInTransformReplacement, &OnHaloTransformsReplaced);
}

HaloManager::~HaloManager()
{
    // A dispatch made again since (tests) holds other systems in these slots.
    if (m_Dispatch == nullptr || m_Dispatch != TransformHierarchyChangeDispatch::Get())
        return;
    for (int32_t& handle : m_HierarchySystems)
        m_Dispatch->UnregisterSystem(handle);
}

void HaloManager::SetTransform(HaloEntry& entry, Transform* transform)
{
    // The old transform is looked up by ID, because it may have been destroyed since; the result
    // can then be null. This has to happen before the ID is overwritten below.
    Transform* old = object_cast<Transform>(Object::IDToPointer(entry.transform));
    // Only these two values are valid indices into m_HierarchySystems.
    if (entry.system == kHaloSystemComponent || entry.system == kHaloSystemLight)
        TransformHierarchyChangeDispatch::MoveSystemInterest(m_HierarchySystems[entry.system], old, transform);
    entry.transform = transform != nullptr ? transform->GetInstanceID() : kInstanceIDNone;
}

void HaloManager::OnTransformsReplaced(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        const Halo* halo = go->QueryComponent<Halo>();
        const Light* light = go->QueryComponent<Light>();
        // One GameObject may own two entries, one from its Halo and one from its Light. Handle 0
        // stands for no entry.
        for (int32_t handle : {halo != nullptr ? halo->GetHandle() : 0, light != nullptr ? light->GetHaloHandle() : 0})
            if (HaloEntry* entry = handle != 0 ? const_cast<HaloEntry*>(FindEntry(handle)) : nullptr)
                SetTransform(*entry, transform);
    }
}

int32_t HaloManager::AddHalo(int32_t system)
{
    // Handles rise along the list, so the last entry has the highest. With 1, 2 and 3 in use,
    // deleting 2 makes the next handle 4, while deleting 3 hands out 3 again. Owners must
    // therefore forget a handle once it is deleted.
    const int32_t handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    // The new entry has no transform, so it is not drawn until UpdateHalo gives it one.
    m_Entries.push_back(HaloEntry{kInstanceIDNone, Vector3f(0, 0, 0), Vector3f(0, 0, 0), ColorRGBA32(0, 0, 0, 255),
                                  1.0f, handle, 1u, system});
    return handle;
}

// The pointer is good only until an entry is added or deleted. Handles start at 1, so 0 finds
// nothing.
const HaloEntry* HaloManager::FindEntry(int32_t handle) const
{
    for (const HaloEntry& entry : m_Entries)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

void HaloManager::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, float size)
{
    HaloEntry* entry = const_cast<HaloEntry*>(FindEntry(handle));
    // An unknown handle is ignored and no entry is made for it.
    if (entry == nullptr)
        return;
    SetTransform(*entry, transform);
    entry->color = color;
    entry->layerMask = layerMask;
    entry->size = size;
}

void HaloManager::DeleteHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].handle == handle)
        {
            // The entry still knows its transform here, so the interest registered for it has to
            // be dropped before the erase.
            SetTransform(m_Entries[i], nullptr);
            // Erasing keeps the order of the others, which AddHalo needs: moving the last entry
            // into the gap could make it give out a handle still in use.
            m_Entries.erase(m_Entries.begin() + i);
            return;
        }
}

bool HaloManager::HasVisibleHalos(const CullResults& results) const
{
    // A quick test only: layer, distance and transform are checked for each entry in RenderHalos.
    // Rendering with a replacement shader draws no halos.
    return !m_Entries.empty() && results.replacementShader == nullptr;
}

Material* HaloManager::GetHaloMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    // The member is a PPtr while the helper changes a plain pointer, so a local goes in and is
    // stored back afterwards.
    Material* material = m_Material;
    GraphicsSettings::PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader,
                                                   material, 1);
    m_Material = PPtr<Material>(material);
    // If the helper refuses the shader, an earlier material is still returned as long as it has a
    // shader.
    return material != nullptr && material->GetShader() != nullptr ? material : nullptr;
}

void HaloManager::ReleaseHaloMaterial()
{
    if (Material* material = m_Material)
        DestroyObjectHighLevel(material);
    // With the reference cleared, the next GetHaloMaterial call makes a new material.
    m_Material = PPtr<Material>();
}

void HaloManager::RenderHalos(const CullResults& results, const Matrix4x4f& view, uint32_t cullingMask,
                              const Vector3f& cameraPosition, bool worldSpace, dynamic_array<uint32_t>* batchVertices)
{
    if (!HasVisibleHalos(results) || !HasGfxDevice())
        return;
    Material* material = GetHaloMaterial();
    MeshVertexFormat* format = DrawUtil::GetColorTexCoordVertexFormat();
    if (material == nullptr || format == nullptr)
        return;

    // Rounded up for the case where all entries pass. The list is not empty here, so there is at
    // least one batch.
    const size_t maxBatches = (m_Entries.size() + kHalosPerBatch - 1) / kHalosPerBatch;
    const size_t bytes =
        kHaloHeaderSize + maxBatches * sizeof(DynamicVBOGeometryJobRecord) + maxBatches * sizeof(HaloBatch);
    uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
    HaloJobHeader* header = new (block) HaloJobHeader{cameraPosition, worldSpace, GetActiveColorSpace() == 1, nullptr};
    DynamicVBOGeometryJobRecord* records = reinterpret_cast<DynamicVBOGeometryJobRecord*>(block + kHaloHeaderSize);
    header->batches = reinterpret_cast<HaloBatch*>(records + maxBatches);
    // The block is raw memory, so the counts have to be set before the loop below adds to them.
    for (size_t i = 0; i < maxBatches; ++i)
        header->batches[i].count = 0;

    int32_t batchCount = 0;
    uint32_t totalVertices = 0;
    for (HaloEntry& entry : m_Entries)
    {
        Transform* transform = object_cast<Transform>(Object::IDToPointer(entry.transform));
        if (transform == nullptr)
            continue;
        // Positions are refreshed in the entry first, so the copy placed in the batch carries the
        // values of this camera.
        entry.worldPosition = transform->GetPosition();
        entry.viewPosition = view.MultiplyPoint3(entry.worldPosition);
        // Whole halos in front of the camera only.
        if (!(entry.viewPosition.z <= -entry.size) || (entry.layerMask & cullingMask) == 0)
            continue;
        // The index moves on only when a batch is full, so it stays below maxBatches while entries
        // remain.
        HaloBatch& batch = header->batches[batchCount];
        batch.halos[batch.count++] = entry;
        if (batch.count == kHalosPerBatch)
        {
            records[batchCount] = DynamicVBOGeometryJobRecord{
                nullptr, nullptr, kHalosPerBatch * kHaloVertexCount, 0, int32_t(sizeof(HaloVertex)), 0};
            totalVertices += kHalosPerBatch * kHaloVertexCount;
            ++batchCount;
        }
    }
    // When the last batch was filled exactly, batchCount can equal maxBatches, and the bounds test
    // must come first to avoid reading past the array.
    if (size_t(batchCount) < maxBatches && header->batches[batchCount].count > 0)
    {
        const int32_t count = header->batches[batchCount].count;
        records[batchCount] =
            DynamicVBOGeometryJobRecord{nullptr, nullptr, count * kHaloVertexCount, 0, int32_t(sizeof(HaloVertex)), 0};
        totalVertices += uint32_t(count * kHaloVertexCount);
        ++batchCount;
    }
    // Filled even when nothing passed, then with an empty list; the early returns above leave the
    // caller's array as it was.
    if (batchVertices != nullptr)
    {
        batchVertices->clear();
        for (int32_t i = 0; i < batchCount; ++i)
            batchVertices->push_back(uint32_t(records[i].vertexCount));
    }
    if (batchCount == 0)
    {
        // The device has not taken the block yet, so it has to be freed here, as on the next early
        // exit.
        FreeHaloJob(records);
        return;
    }

    GfxDevice& device = GetGfxDevice();
    // The device's dynamic buffer owns the thread buffers reserved below and releases them with the device.
    if (device.GetDynamicVBO() == nullptr)
    {
        FreeHaloJob(records);
        return;
    }
    DynamicBufferHandle vertexChunk =
        BeginDynamicBufferWrite(device, kDynamicBufferVertex, totalVertices, uint32_t(sizeof(HaloVertex)));
    uint32_t fence = AllocateGeometryJobFenceNumber();
    // From here on the block belongs to the scheduled jobs, which release it through FreeHaloJob,
    // so this method must not free it or touch the records again.
    device.ScheduleDynamicVBOGeometryJobs(fence, &HaloBatchJob, &FreeHaloJob, nullptr, records, batchCount,
                                          &vertexChunk, nullptr);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // In this mode the vertices are already in view space, and applying the camera's view again
    // would move them twice. World-space vertices still need it.
    if (!worldSpace)
        device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int32_t channels = material->SetPass(0);
    // A negative result means no draw is issued. The jobs are already scheduled, so their fence is
    // then completed explicitly.
    if (channels >= 0)
    {
        const DrawRange range = {uint32_t(kDynamicVBOTriangleStrip), 0, 0, 0, 0, totalVertices, 0};
        const DynamicBufferHandle noIndices = {nullptr, 0, kDynamicBufferNone, nullptr, nullptr};
        device.DrawDynamicGeometry(vertexChunk, uint32_t(sizeof(HaloVertex)), noIndices,
                                   int32_t(kDynamicVBOTriangleStrip), fence, &range, 1,
                                   format->GetVertexDeclaration(device, uint32_t(channels)));
    }
    else
        device.CompleteGeometryJob(fence);
    // The device state is put back for whatever is drawn next, with the view restored only where
    // it was replaced.
    if (!worldSpace)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// ---------------------------------------------------------------------------------------------------------------
// Halo component

ZORVA_IMPLEMENT_OBJECT(Halo, 122, kTypeNoFlags)

template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Halo)

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Color(128, 128, 128, 255), m_Size(5.0f)
{
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Hands the loaded colour and size to the manager, unless bit 0 of the mode is set.
    if ((mode & 1) == 0)
        Refresh();
}

void Halo::SetColor(ColorRGBA32 color)
{
    m_Color = color;
    Refresh();
}

void Halo::SetSize(float size)
{
    m_Size = size;
    Refresh();
}

void Halo::Refresh()
{
    // Handle 0 means the halo is not in the manager, and without a GameObject there is no
    // transform or layer to pass on.
    if (m_Handle == 0 || GetGameObjectPtr() == nullptr)
        return;
    // The layer becomes a single bit to match against a culling mask: layer 3 gives 8. Masking
    // with 31 keeps the shift within the 32 bits.
    GetHaloManager().UpdateHalo(m_Handle, GetGameObject().GetTransformPtr(), m_Color,
                                1u << (GetGameObject().GetLayer() & 31), m_Size);
}

void Halo::AddToManager()
{
    // Calling this again keeps the existing entry instead of adding a second one.
    if (m_Handle == 0)
        m_Handle = GetHaloManager().AddHalo(kHaloSystemComponent);
    Refresh();
}

void Halo::RemoveFromManager()
{
    if (m_Handle != 0)
        GetHaloManager().DeleteHalo(m_Handle);
    // Clearing the handle makes a second call harmless and keeps this halo from reaching an entry
    // that later gets the same number.
    m_Handle = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// HaloLayer

ZORVA_IMPLEMENT_OBJECT(HaloLayer, 125, kTypeNoFlags)

template <class TransferFunction> void HaloLayer::Transfer(TransferFunction& transfer)
{
    // This component stores nothing beyond what its base class does.
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(HaloLayer)

HaloLayer::HaloLayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

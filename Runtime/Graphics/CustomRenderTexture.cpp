/*
 * Keeps what the manager needs to draw a material-computed texture: a matching second buffer,
 * links to the custom textures it reads, and zone arrays ready for the shader. Tick brings all
 * three up to date before the manager draws, while CheckConsistency applies changed modes and zone
 * space. Links are two-sided and stored as instance IDs: an entry in one texture's m_Dependencies
 * has its mirror in the other's m_Dependents. The stored m_UpdateZones are expanded into three
 * parallel arrays, which m_ZoneGroups cuts into runs; m_ZonesDirty marks them as out of date.
 */
#include "Runtime/Graphics/CustomRenderTexture.h"

#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstdio>

ZORVA_IMPLEMENT_OBJECT(CustomRenderTexture, 86, kTypeNoFlags)

namespace
{
namespace custom_texture
{
constexpr uint32_t kSecondBufferHideFlags = 61;

// Compares for the exact type, so an object of a derived type gives null, as does a null object.
CustomRenderTexture* ExactCustomTexture(Object* object)
{
    return object != nullptr && object->GetType() == TypeOf<CustomRenderTexture>()
               ? static_cast<CustomRenderTexture*>(object)
               : nullptr;
}

CustomRenderTexture* ResolveCustomTexture(InstanceID id)
{
    return ExactCustomTexture(PPtr<Object>::FromInstanceID(id).Dereference());
}

uint32_t MaterialHash(Material* material)
{
    // 0 stands for "no material", which lets a material assigned later show up as a changed hash.
    return material != nullptr ? material->ComputeCRC() : 0;
}
} // namespace custom_texture
} // namespace

using namespace custom_texture;

template <class TransferFunction> void UpdateZoneInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(updateZoneCenter, "updateZoneCenter", MetaInlineStyle);
    transfer.Transfer(updateZoneSize, "updateZoneSize", MetaInlineStyle);
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(passIndex, "passIndex");
    transfer.Transfer(needSwap, "needSwap");
    transfer.Align();
}

CustomRenderTexture::CustomRenderTexture(MemLabelId label, ObjectCreationMode mode) : RenderTexture(label, mode) {}

CustomRenderTexture::~CustomRenderTexture() = default;

Material* CustomRenderTexture::GetMaterial() const
{
    return m_Material;
}

Material* CustomRenderTexture::GetInitializationMaterial() const
{
    return m_InitMaterial;
}

Texture* CustomRenderTexture::GetInitializationTexture() const
{
    return m_InitTexture;
}

void CustomRenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    SetDepthFormat(kDepthFormatNone);
    Super::AwakeFromLoad(mode);
    // LinkMaterialTextures finds textures through this map, so other textures can link to this one
    // only once its ID is entered.
    Texture::InsertTextureID(GetTextureID(), this);
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->Add(*this);
}

void CustomRenderTexture::PrepareDestroy()
{
    // The manager's Remove also clears both link sets. Without a manager the links are cut here,
    // so that no other texture keeps this one's ID.
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->Remove(*this);
    else
    {
        ClearDependencies();
        ClearDependents();
    }
    Super::PrepareDestroy();
    DropSecondBuffer();
}

void CustomRenderTexture::CheckConsistency()
{
    Super::CheckConsistency();
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->OnModesChanged(*this);
    // Width, height or zone space may have changed, and the built arrays depend on them.
    m_ZonesDirty = true;
    // Also catches NaN.
    if (!(m_UpdatePeriod > 0.0f))
        m_UpdatePeriod = 0.0f;
    // The space the zones are really in is recorded apart from the wanted one, so a second call
    // with nothing changed does not scale them again.
    if (m_CurrentUpdateZoneSpace != m_UpdateZoneSpace)
    {
        ConvertZonesToSpace();
        m_CurrentUpdateZoneSpace = m_UpdateZoneSpace;
    }
}

// The steps build on each other: surfaces first, then the zone arrays, then a second buffer that
// copies this texture's settings, and last the material check, whose request can still be drawn in
// the same manager update.
void CustomRenderTexture::Tick(float deltaTime)
{
    m_UpdateTimer += deltaTime;
    if (!IsCreated())
        CreateWithSurfaces(nullptr, nullptr, 0);
    if (m_ZonesDirty)
        RebuildZones();
    MaintainSecondBuffer();
    if (MaterialsChanged())
    {
        // Stores the new hashes as well, so the next tick stays quiet unless a material changes
        // again.
        RefreshDependencies();
        RequestUpdate(1);
    }
}

RenderTexture* CustomRenderTexture::GetRenderTarget()
{
    return m_DoubleBuffered ? m_SecondBuffer : this;
}

void CustomRenderTexture::CopySecondBufferToMain()
{
    // The manager calls this before drawing an update, so this texture holds the previous result
    // for the shader to read while the new one goes into the second buffer.
    if (m_DoubleBuffered && m_SecondBuffer != nullptr)
        CopyTexture(m_SecondBuffer, this);
}

void CustomRenderTexture::RequestInitialize()
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->RequestInitialize(*this);
}

void CustomRenderTexture::RequestUpdate(int32_t count)
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->RequestUpdate(*this, count);
}

// Second buffer.

bool CustomRenderTexture::SecondBufferMatches() const
{
    // Needs a second buffer to exist. The properties compared are the ones MaintainSecondBuffer
    // sets; one compared here but not set there could make the buffer be rebuilt on each tick.
    const RenderTexture& other = *m_SecondBuffer;
    return other.GetWidth() == GetWidth() && other.GetHeight() == GetHeight() &&
           other.GetVolumeDepth() == GetVolumeDepth() && other.GetCreationColorFormat() == GetCreationColorFormat() &&
           other.GetDimension() == GetDimension() && other.GetSRGBReadWrite() == GetSRGBReadWrite() &&
           other.GetMipMap() == GetMipMap() && other.GetAutoGenerateMips() == GetAutoGenerateMips() &&
           other.GetDepthFormat() == GetDepthFormat();
}

void CustomRenderTexture::DropSecondBuffer()
{
    if (m_SecondBuffer == nullptr)
        return;
    if (m_SecondBuffer->IsCreated())
        m_SecondBuffer->Release();
    // Only this texture knows the buffer: dropping it must not leave an object behind.
    DestroyObjectHighLevel(m_SecondBuffer);
    m_SecondBuffer = nullptr;
}

void CustomRenderTexture::MaintainSecondBuffer()
{
    // Turning double buffering off frees the buffer at the next tick, not at the setter.
    if (!m_DoubleBuffered)
    {
        DropSecondBuffer();
        return;
    }
    if (m_SecondBuffer != nullptr)
    {
        if (SecondBufferMatches())
            return;
        // A buffer with any differing setting is replaced as a whole instead of being altered in
        // place.
        DropSecondBuffer();
    }
    RenderTexture* buffer = CreateObjectFromCode<RenderTexture>();
    buffer->SetHideFlags(kSecondBufferHideFlags);
    char name[256];
    // A texture named Water gets a buffer named Water_2; a long name is cut to fit 255 characters
    // and the terminator.
    std::snprintf(name, sizeof(name), "%s_2", GetName());
    buffer->SetName(name);
    buffer->SetColorFormat(GetCreationColorFormat());
    buffer->SetWidth(GetWidth());
    buffer->SetHeight(GetHeight());
    buffer->SetVolumeDepth(GetVolumeDepth());
    buffer->SetSRGBReadWrite(GetSRGBReadWrite());
    buffer->SetMipMap(GetMipMap());
    buffer->SetAutoGenerateMips(GetAutoGenerateMips());
    buffer->SetDepthFormat(GetDepthFormat());
    buffer->SetDimension(GetDimension());
    buffer->Create();
    m_SecondBuffer = buffer;
}

// Dependencies.

bool CustomRenderTexture::MaterialsChanged() const
{
    // A missing material does not count as changed. RefreshDependencies stores 0 for it, so a
    // material assigned afterwards differs as soon as its CRC is not 0.
    Material* material = m_Material;
    if (material != nullptr && MaterialHash(material) != m_MaterialHash)
        return true;
    Material* init = m_InitMaterial;
    // The initialisation material matters only while it is the chosen source.
    return m_InitSource == kInitSourceMaterial && init != nullptr && MaterialHash(init) != m_InitMaterialHash;
}

void CustomRenderTexture::Link(CustomRenderTexture& other)
{
    // A texture may read itself, as a double-buffered one does, but a link to itself would be a
    // cycle of one and say nothing about order.
    if (&other == this)
        return;
    m_Dependencies.insert(other.GetInstanceID());
    other.m_Dependents.insert(GetInstanceID());
}

void CustomRenderTexture::LinkMaterialTextures(Material* material)
{
    if (material == nullptr)
        return;
    // The property sheet read below has to be built first.
    material->BuildProperties();
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    const ShaderPropertySheet& sheet = data->GetProperties();
    for (int32_t i = sheet.GetTypeBegin(kShaderPropTexture); i < sheet.GetTypeEnd(kShaderPropTexture); ++i)
    {
        // Only the texture entries of the sheet are visited. An ID of 0 is an empty slot, and
        // ordinary textures fail the exact type test and are passed over.
        const TextureID id = sheet.ValueAt<ShaderTextureProperty>(sheet.GetValueOffset(i))->textureID;
        if (id == 0)
            continue;
        if (CustomRenderTexture* other = ExactCustomTexture(Texture::FindTextureByID(id)))
            Link(*other);
    }
    // Pairs with the acquire above, so no path between the two may return early.
    data->Release();
}

void CustomRenderTexture::RefreshDependencies()
{
    Material* material = m_Material;
    // With another source this is null and the stored hash becomes 0, matching the test in
    // MaterialsChanged.
    Material* init = m_InitSource == kInitSourceMaterial ? static_cast<Material*>(m_InitMaterial) : nullptr;
    m_MaterialHash = MaterialHash(material);
    m_InitMaterialHash = MaterialHash(init);
    // Old links go before the scan, otherwise a texture the materials no longer read would stay a
    // dependency.
    ClearDependencies();
    if (CustomRenderTexture* other = ExactCustomTexture(m_InitTexture.Dereference()))
        Link(*other);
    LinkMaterialTextures(material);
    LinkMaterialTextures(m_InitMaterial);
}

void CustomRenderTexture::ClearDependencies()
{
    // The other texture may already be gone, in which case its ID resolves to null and there is no
    // mirror entry to erase. The loop edits the other's set, not the one it walks, because Link
    // keeps out self-references.
    for (InstanceID id : m_Dependencies)
        if (CustomRenderTexture* other = ResolveCustomTexture(id))
            other->m_Dependents.erase(GetInstanceID());
    m_Dependencies.clear();
}

void CustomRenderTexture::ClearDependents()
{
    for (InstanceID id : m_Dependents)
        if (CustomRenderTexture* other = ResolveCustomTexture(id))
        {
            // Its next tick sees changed materials, rescans and asks for an update.
            other->m_MaterialHash = 0;
            other->m_InitMaterialHash = 0;
            other->m_Dependencies.erase(GetInstanceID());
        }
    m_Dependents.clear();
}

// Walks the links with an explicit stack. If A reads B and B reads A, the walk from A inserts B,
// skips A and ends with B alone. An ID that no longer resolves stays in the result but leads no
// further.
CustomTextureIDSet CustomRenderTexture::GetAllDependencies() const
{
    CustomTextureIDSet result;
    dynamic_array<const CustomRenderTexture*> stack(kMemTempAlloc);
    stack.push_back(this);
    while (!stack.empty())
    {
        const CustomRenderTexture* current = stack.back();
        stack.pop_back();
        for (InstanceID id : current->m_Dependencies)
        {
            // A failed insert means the texture was already reached, which is what ends the walk
            // on cycles.
            if (id == GetInstanceID() || !result.insert(id).second)
                continue;
            if (const CustomRenderTexture* next = ResolveCustomTexture(id))
                stack.push_back(next);
        }
    }
    return result;
}

// Zones.

void CustomRenderTexture::SetUpdateZones(const UpdateZoneInfo* zones, size_t count)
{
    // The values are taken to be in the current zone space; the draw arrays follow at the next
    // tick.
    m_UpdateZones.assign(zones, zones + count);
    m_ZonesDirty = true;
}

// Does not check which space the zones are in, so the caller must call it exactly once per change.
// With a width of 256, a centre x of 0.5 and size x of 0.25 become 128 and 64, and dividing by 256
// restores them. Rotation is left alone.
void CustomRenderTexture::ConvertZonesToSpace()
{
    const Vector3f extent{float(GetWidth()), float(GetHeight()), float(GetVolumeDepth())};
    const bool toTexels = m_UpdateZoneSpace == kZoneSpacePixel;
    for (UpdateZoneInfo& zone : m_UpdateZones)
        for (Vector3f* value : {&zone.updateZoneCenter, &zone.updateZoneSize})
        {
            value->x = toTexels ? value->x * extent.x : value->x / extent.x;
            value->y = toTexels ? value->y * extent.y : value->y / extent.y;
            value->z = toTexels ? value->z * extent.z : value->z / extent.z;
        }
}

// Adds one entry to each parallel array and counts it in a group, so the group counts add up to
// the array length. DrawUpdate relies on that to find where a group starts.
void CustomRenderTexture::AppendZone(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID,
                                     int32_t passIndex, bool swap)
{
    m_ZoneCenters.push_back(center);
    m_ZoneSizesAndRotations.push_back(sizeAndRotation);
    m_ZonePrimitiveIDs.push_back(primitiveID);
    // -1 and the texture's own pass mean the same pass. With m_ShaderPass 2, zones with passes -1,
    // 2 and 0 form two groups, of 2 and 1 entries.
    const auto isShaderPass = [this](int32_t pass) { return pass == -1 || pass == int32_t(m_ShaderPass); };
    if (!m_ZoneGroups.empty())
    {
        CustomRenderTextureZoneGroup& last = m_ZoneGroups.back();
        // A full group or a zone that needs a swap opens a new group: 17 plain zones give groups
        // of 16 and 1. Later zones without a swap may still join a group that a swap opened.
        if (last.count != kMaxZonesPerGroup && !swap &&
            (passIndex == last.passIndex || (isShaderPass(passIndex) && isShaderPass(last.passIndex))))
        {
            ++last.count;
            return;
        }
    }
    m_ZoneGroups.push_back({passIndex, 1, swap});
}

// Adds shifted copies of a zone near the edges, so that the part leaving on one side comes in on
// the other. In normalised space a zone at (0.9, 0.5) of size (0.4, 0.2) has radius 0.22; it
// passes the right edge only and gets one copy at x = -0.1. Copies keep the zone's primitive ID,
// pass and swap flag.
void CustomRenderTexture::AppendWrappedCopies(const UpdateZoneInfo& zone, uint32_t primitiveID)
{
    const bool texels = m_UpdateZoneSpace == kZoneSpacePixel;
    const float width = texels ? float(GetWidth()) : 1.0f, height = texels ? float(GetHeight()) : 1.0f;
    const float u = zone.updateZoneCenter.x / width, v = zone.updateZoneCenter.y / height;
    // The radius from the size as stored, in texels for texel space.
    const float radius = std::sqrt(zone.updateZoneSize.x * zone.updateZoneSize.x / 4.0f +
                                   zone.updateZoneSize.y * zone.updateZoneSize.y / 4.0f);
    // The radius is half the diagonal, which covers the zone at any rotation; some copies may
    // therefore lie wholly outside.
    const bool right = u + radius > 1.0f, left = u - radius < 0.0f;
    const bool top = v + radius > 1.0f, bottom = v - radius < 0.0f;
    struct Copy
    {
        bool applies;
        float dx, dy;
    };
    // A zone over a corner needs three copies, one for each of the two edges and one for the
    // diagonal.
    const Copy copies[] = {
        {right, -width, 0.0f},
        {left, width, 0.0f},
        {top, 0.0f, -height},
        {bottom, 0.0f, height},
        {right && top, -width, -height},
        {right && bottom, -width, height},
        {left && top, width, -height},
        {left && bottom, width, height},
    };
    const Vector4f size(zone.updateZoneSize.x, zone.updateZoneSize.y, zone.updateZoneSize.z, zone.rotation);
    for (const Copy& copy : copies)
        if (copy.applies)
            AppendZone(Vector4f(zone.updateZoneCenter.x + copy.dx, zone.updateZoneCenter.y + copy.dy,
                                zone.updateZoneCenter.z, 0.0f),
                       size, primitiveID, zone.passIndex, zone.needSwap);
}

void CustomRenderTexture::RebuildZones()
{
    m_ZoneCenters.clear_dealloc();
    m_ZoneSizesAndRotations.clear_dealloc();
    m_ZonePrimitiveIDs.clear_dealloc();
    m_ZoneGroups.clear_dealloc();
    // Stored order is kept, with copies directly after their zone, because groups are runs of
    // neighbours. The primitive ID is the zone's index in m_UpdateZones.
    for (size_t i = 0; i < m_UpdateZones.size(); ++i)
    {
        const UpdateZoneInfo& zone = m_UpdateZones[i];
        AppendZone(Vector4f(zone.updateZoneCenter.x, zone.updateZoneCenter.y, zone.updateZoneCenter.z, 0.0f),
                   Vector4f(zone.updateZoneSize.x, zone.updateZoneSize.y, zone.updateZoneSize.z, zone.rotation),
                   uint32_t(i), zone.passIndex, zone.needSwap);
        if (m_WrapUpdateZones)
            AppendWrappedCopies(zone, uint32_t(i));
    }
    // Without zones one entry covers the whole texture with the default pass, so an update still
    // has a group to draw. At 256 x 128 x 1 texels its centre is (128, 64, 0.5).
    if (m_UpdateZones.empty())
    {
        if (m_UpdateZoneSpace == kZoneSpacePixel)
        {
            const float width = float(GetWidth()), height = float(GetHeight()), depth = float(GetVolumeDepth());
            AppendZone(Vector4f(width / 2, height / 2, depth / 2, 0.0f), Vector4f(width, height, depth, 0.0f), 0, -1,
                       false);
        }
        else
            AppendZone(Vector4f(0.5f, 0.5f, 0.5f, 0.0f), Vector4f(1.0f, 1.0f, 1.0f, 0.0f), 0, -1, false);
    }
    m_ZonesDirty = false;
}

// Stored form.

template <class TransferFunction> void CustomRenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_InitSource, "m_InitSource");
    transfer.Transfer(m_InitMaterial, "m_InitMaterial");
    transfer.Transfer(m_InitColor, "m_InitColor");
    transfer.Transfer(m_InitTexture, "m_InitTexture");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_InitializationMode, "m_InitializationMode");
    transfer.Transfer(m_UpdateZoneSpace, "m_UpdateZoneSpace");
    // Stored beside the wanted space, so that zones saved before a conversion are still converted
    // after loading and converted ones are not scaled twice.
    transfer.Transfer(m_CurrentUpdateZoneSpace, "m_CurrentUpdateZoneSpace");
    transfer.Transfer(m_UpdateZones, "m_UpdateZones");
    transfer.Align();
    transfer.Transfer(m_UpdatePeriod, "m_UpdatePeriod");
    transfer.Align();
    transfer.Transfer(m_ShaderPass, "m_ShaderPass");
    transfer.Transfer(m_CubemapFaceMask, "m_CubemapFaceMask");
    transfer.Transfer(m_DoubleBuffered, "m_DoubleBuffered");
    transfer.Align();
    transfer.Transfer(m_WrapUpdateZones, "m_WrapUpdateZones");
    transfer.Align();
    // The arrays built from the earlier zones no longer match what was read.
    if (transfer.IsReading())
        m_ZonesDirty = true;
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CustomRenderTexture)

/*
 * Turns a texture rectangle or stored fields into a sprite's mesh, atlas placement and physics
 * shape, and answers queries on them. Initialize sets the rectangle, pivot offset and scale first,
 * because the mesh generators use them, and derives a fallback shape only once the mesh exists. An
 * atlas placement later replaces the texture side of m_RD and marks it dirty; PrepareRenderData
 * turns that mark into new coordinates and device buffers. Users hang in an intrusive list owned
 * by the sprite and hear of atlas changes and destruction. AwakeFromLoad gives the sprite its ID
 * from a shared generator, and PrepareDestroy hands it back.
 */
#include "Runtime/2D/Common/Sprite.h"

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZORVA_IMPLEMENT_OBJECT(Sprite, 213, kTypeNoFlags)

namespace
{
namespace sprite_asset
{
// Indices with a generation in the high 8 bits; released indices form a free list, newest first.
class SpriteIDGenerator
{
public:
    explicit SpriteIDGenerator(MemLabelId) : m_Entries(kMemUtility) {}

    // Pops the newest free index, or grows the table by one when the free list is empty. The
    // generation is raised on each hand-out and wraps from 255 to 0; it stays in the table and is
    // not part of the returned value.
    uint32_t Allocate()
    {
        uint32_t index;
        if (m_FreeHead == kNoFree)
        {
            index = uint32_t(m_Entries.size());
            m_Entries.push_back(index);
        }
        else
        {
            index = m_FreeHead;
            m_FreeHead = m_Entries[index] & kIndexMask;
            // An entry that links to itself ends the list. After releasing 3 and then 5, entry 5
            // links to 3 and entry 3 to itself, so the next two calls return 5 and 3 and the list
            // is empty again.
            if (m_FreeHead == index)
                m_FreeHead = kNoFree;
        }
        const uint32_t generation = ((m_Entries[index] >> 24) + 1) & 0xFF;
        // While an index is in use its low 24 bits hold the index itself; Release overwrites them
        // with the free-list link and keeps the generation.
        m_Entries[index] = (generation << 24) | index;
        return index & kIndexMask;
    }
    // Pushes the index on the free list. An index beyond the table is ignored; the caller must
    // pass an index that is currently handed out.
    void Release(uint32_t index)
    {
        if (index >= m_Entries.size())
            return;
        const uint32_t next = m_FreeHead == kNoFree ? index : m_FreeHead;
        m_Entries[index] = (m_Entries[index] & ~kIndexMask) | next;
        m_FreeHead = index;
    }

private:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kNoFree = 0xFFFFFFFFu;
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead = kNoFree;
};

RuntimeStatic<SpriteIDGenerator> s_SpriteIDGenerator(kMemResource, alignof(SpriteIDGenerator), "Rendering",
                                                     "SpriteIDGenerator");

// Moves points from pixels around the rectangle's centre to units around the pivot. With a 64 by
// 64 rectangle, pivot (0, 0) and 100 pixels per unit, the offset is (-32, -32), so the corner (32,
// 32) becomes (0.64, 0.64).
void DivideShape(Polygon2DPaths& paths, const Vector2f& offset, float pixelsToUnits)
{
    for (Polygon2DPath& path : paths)
        for (Vector2f& point : path)
            point = Vector2f((point.x - offset.x) / pixelsToUnits, (point.y - offset.y) / pixelsToUnits);
}
} // namespace sprite_asset
} // namespace

using namespace sprite_asset;

uint32_t AllocateSpriteID()
{
    // Index 0 means "no ID"; the first index handed out is reserved for it.
    SpriteIDGenerator& generator = *s_SpriteIDGenerator;
    uint32_t id = generator.Allocate();
    // A fresh table yields 0 once and then 1. ReleaseSpriteID ignores 0, so it never enters the
    // free list and cannot come back.
    if (id == 0)
        id = generator.Allocate();
    return id;
}

// Accepts 0 for a sprite that has no ID, and does nothing when the generator does not exist.
void ReleaseSpriteID(uint32_t id)
{
    if (id != 0)
        if (SpriteIDGenerator* generator = s_SpriteIDGenerator.GetIfExists())
            generator->Release(id);
}

// ---- Users

void SpriteUser::LinkToSprite()
{
    if (m_Sprite == nullptr)
        return;
    // A user is in one list at most, so it leaves its old list first. Linking again to the same
    // sprite moves the user to the end, which makes it the last one notified.
    UnlinkFromSprite();
    SpriteUserList& list = m_Sprite->m_Users;
    m_List = &list;
    m_Previous = list.last;
    m_Next = nullptr;
    if (list.last != nullptr)
        list.last->m_Next = this;
    else
        list.first = this;
    list.last = this;
}

// Works from m_List rather than m_Sprite, so it leaves the right list even after m_Sprite has been
// pointed at another sprite. Calling it on an unlinked user is harmless.
void SpriteUser::UnlinkFromSprite()
{
    if (m_List == nullptr)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        m_List->first = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    else
        m_List->last = m_Previous;
    m_List = nullptr;
    m_Previous = m_Next = nullptr;
}

// ---- Stored form

template <class TransferFunction> void SpriteBone::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    // The name's length varies, so the stream is aligned before the numbers that follow.
    transfer.Align();
    transfer.Transfer(position, "position");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(length, "length");
    transfer.Transfer(parentId, "parentId");
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // Remapping visits just the members that carry object references; numbers, tags, shapes
        // and bones are skipped.
        transfer.Transfer(m_SpriteAtlas, "m_SpriteAtlas");
        transfer.Transfer(m_RD, "m_RD");
        return;
    }
    else
    {
        // The order of these calls and the Align calls between them are the stored layout, so
        // moving one changes how existing data is read.
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_IsPolygon, "m_IsPolygon");
        transfer.Align();
        transfer.Transfer(m_RenderDataKey, "m_RenderDataKey");
        transfer.Transfer(m_AtlasTags, "m_AtlasTags");
        transfer.Transfer(m_SpriteAtlas, "m_SpriteAtlas");
        transfer.Align();
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();
        transfer.Transfer(m_PhysicsShape, "m_PhysicsShape");
        transfer.Transfer(m_Bones, "m_Bones");
        // A clone rebuilds its texture coordinates and device buffers.
        if (transfer.IsReading() && transfer.GetFlags() == TransferCopyInMemory)
            m_RD.SetDirty();
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Sprite)

// ---- Life cycle

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_AtlasTags(label), m_PhysicsShape(kMemDynamicArray), m_Bones(kMemDynamicArray)
{
}

Sprite::~Sprite() = default;

// The destructor neither notifies users nor returns the ID, so both depend on this step running
// before the object is deleted.
void Sprite::PrepareDestroy()
{
    MainThreadCleanup();
    Super::PrepareDestroy();
}

void Sprite::MainThreadCleanup()
{
    // A user drops its pointer when told; the list is emptied whatever the users do.
    SpriteUser* user = m_Users.first;
    while (user != nullptr)
    {
        // Read before the callback, since the user may unlink itself there and clear its m_Next.
        // The user saved here must stay linked until its own turn.
        SpriteUser* next = user->m_Next;
        user->NotifySpriteDestroyed();
        user = next;
    }
    // Users that did not unlink themselves still point into this sprite's list. Clearing their
    // links keeps a later UnlinkFromSprite from touching a sprite that is gone.
    for (user = m_Users.first; user != nullptr;)
    {
        SpriteUser* next = user->m_Next;
        user->m_List = nullptr;
        user->m_Previous = user->m_Next = nullptr;
        user = next;
    }
    m_Users = SpriteUserList();
    m_RD.Release();
    if (m_SpriteID != 0)
    {
        ReleaseSpriteID(m_SpriteID);
        // Zeroed so that a second cleanup does not release the same index again.
        m_SpriteID = 0;
    }
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Tag lookup is allowed for loaded sprites but not for ones instantiated or created from code,
    // which use just the atlas reference they already hold.
    RefreshAtlasRenderData((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) == 0);
    // Repeated awakes keep the first ID.
    if (m_SpriteID == 0)
        m_SpriteID = AllocateSpriteID();
}

void Sprite::NotifyUsersChanged()
{
    for (SpriteUser* user = m_Users.first; user != nullptr;)
    {
        SpriteUser* next = user->m_Next;
        user->NotifySpriteChanged();
        user = next;
    }
}

void Sprite::SetSpriteAtlas(const SpriteAtlasReference& atlas)
{
    m_SpriteAtlas = atlas;
    // The placement is refreshed before users are told, so they see the new one in their callback.
    // They are told even when no placement was found and the render data stayed as it was.
    RefreshAtlasRenderData(true);
    NotifyUsersChanged();
}

// Resolves the stored atlas reference, falling back to a lookup by this sprite's instance ID when
// that is allowed and the sprite has tags. An atlas found this way is stored as the reference, so
// later refreshes resolve it directly. Without a placement the current render data is left
// untouched.
void Sprite::RefreshAtlasRenderData(bool allowTagLookup)
{
    PPtr<SpriteAtlas> reference;
    reference.SetInstanceID(m_SpriteAtlas.instanceID);
    SpriteAtlas* atlas = reference.Dereference();
    if (allowTagLookup && atlas == nullptr && !m_AtlasTags.empty())
    {
        atlas = GetSpriteAtlasManager().FindAtlasForSprite(GetInstanceID());
        if (atlas != nullptr)
            m_SpriteAtlas.instanceID = atlas->GetInstanceID();
    }
    const SpriteAtlasData* placement = atlas != nullptr ? atlas->GetRenderDataForSprite(*this) : nullptr;
    if (placement == nullptr)
        return;
    // Only the placement changes: texture coordinates and device buffers are rebuilt from it later.
    m_RD.texture = placement->texture;
    m_RD.alphaTexture = placement->alphaTexture;
    m_RD.textureRect = placement->textureRect;
    m_RD.textureRectOffset = placement->textureRectOffset;
    m_RD.atlasRectOffset = placement->atlasRectOffset;
    m_RD.settingsRaw = placement->settingsRaw;
    m_RD.uvTransform = placement->uvTransform;
    m_RD.downscaleMultiplier = placement->downscaleMultiplier;
    m_RD.SetDirty();
}

// ---- Creation

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                        uint32_t extrude, int32_t meshType, const Vector4f& border, bool isPolygon, float detail,
                        const Polygon2DPaths* customOutline, const Polygon2DPaths* physicsShape,
                        bool generateFallbackPhysicsShape, const dynamic_array<SecondarySpriteTexture>* secondary)
{
    const bool hasOutline = customOutline != nullptr && !customOutline->empty();
    bool tight = meshType == kMeshTight;
    // Small sprites get a plain quad unless the caller supplies an outline: a 64 by 16 rectangle
    // fails the height test and is not traced.
    if (!hasOutline)
        tight = tight && rect.width >= 32.0f && rect.height >= 32.0f;
    const bool readable = texture != nullptr && texture->IsReadable();

    m_Rect = rect;
    m_Pivot = pivot;
    // The pivot's distance in pixels from the rectangle's centre. For a 64 by 32 rectangle, pivot
    // (0.5, 0.5) gives (0, 0) and pivot (0, 0) gives (-32, -16).
    m_Offset = Vector2f(rect.width * pivot.x - rect.width * 0.5f, rect.height * pivot.y - rect.height * 0.5f);
    if (pixelsPerUnit > 0)
        m_PixelsToUnits = pixelsPerUnit;
    // A non-positive value keeps the stored one, which the generators then use as well.
    const float p = m_PixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    m_RD.texture = PPtr<Texture2D>(texture);

    // Tight meshes need readable pixels, even with a custom outline. Polygon sprites take this
    // branch whatever the mesh type, size or readability.
    if ((tight && readable) || isPolygon)
    {
        Rectf bounds(0, 0, 0, 0);
        m_RD.GenerateTightMesh(rect, m_Offset, extrude, bounds, isPolygon, hasOutline ? customOutline : nullptr, p,
                               detail);
        // The generator reports bounds relative to the sprite's rectangle, so the rectangle's
        // corner is added to get texture coordinates in pixels.
        m_RD.textureRect = Rectf(bounds.x + rect.x, bounds.y + rect.y, bounds.width, bounds.height);
        m_RD.settingsRaw |= SpriteRenderData::kSettingMeshTypeTight;
    }
    else
    {
        m_RD.GenerateFullRectMesh(rect, m_Offset, p);
        m_RD.textureRect = rect;
        // Bit 6 records the mesh type asked for, not the one built: a tight request on a 16 by 16
        // rectangle draws a quad and still has the bit set.
        m_RD.settingsRaw =
            (m_RD.settingsRaw & ~SpriteRenderData::kSettingMeshTypeTight) | (uint32_t(meshType & 1) << 6);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    // The caller may pass this sprite's own list, which then needs no copy.
    if (secondary != nullptr && secondary != &m_RD.secondaryTextures)
        m_RD.secondaryTextures = *secondary;

    // A supplied shape wins over the generated fallback. It is copied first, so the caller's paths
    // stay in pixels.
    if (physicsShape != nullptr && !physicsShape->empty() && m_PixelsToUnits > 0)
    {
        m_PhysicsShape = *physicsShape;
        DivideShape(m_PhysicsShape, m_Offset, m_PixelsToUnits);
        return;
    }
    if (generateFallbackPhysicsShape)
    {
        // Emptied first, so a texture that cannot be read leaves no shape rather than an old one.
        // When no fallback is requested the present shape is kept.
        m_PhysicsShape.clear_dealloc();
        if (readable || isPolygon)
            GeneratePhysicsShape(200, true, m_PhysicsShape, 0, 0.25f);
    }
}

Sprite* Sprite::CreateSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                             uint32_t extrude, int32_t meshType, const Vector4f& border, bool generateFallbackShape)
{
    if (texture == nullptr)
        return nullptr;
    Sprite* sprite = CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (sprite == nullptr)
        return nullptr;
    sprite->Initialize(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, false, -1.0f, nullptr, nullptr,
                       generateFallbackShape);
    // Runs after Initialize so that an atlas placement, if there is one, lands on finished render
    // data. The mode rules out the tag lookup.
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return sprite;
}

// ---- Queries

void Sprite::CalculateBounds(bool flipX, bool flipY, bool pivotCentred, Vector3f& centre, Vector3f& extent) const
{
    // Bounds are in units with the pivot at the origin. A 200 by 100 rectangle at 100 pixels per
    // unit with pivot (0, 0) has w = 2 and an offset of -1, so x runs from 0 to 2, and flipX turns
    // that into -2 to 0.
    const float w = m_Rect.width / m_PixelsToUnits, h = m_Rect.height / m_PixelsToUnits;
    Vector2f f(0.5f, 0.5f), o(m_Offset.x / m_PixelsToUnits, m_Offset.y / m_PixelsToUnits);
    if (pivotCentred)
    {
        // Uses the pivot's distance to the farther edge on both sides, giving a box symmetric
        // about the pivot that flips do not change. In the example above the factor is 1 and x
        // runs from -2 to 2.
        f = Vector2f(std::fabs(m_Pivot.x - 0.5f) + 0.5f, std::fabs(m_Pivot.y - 0.5f) + 0.5f);
        o = Vector2f(0, 0);
    }
    float xmin = -w * f.x - o.x, xmax = w * f.x - o.x;
    float ymin = -h * f.y - o.y, ymax = h * f.y - o.y;
    if (flipX)
    {
        const float oldMin = xmin;
        xmin = -xmax;
        xmax = -oldMin;
    }
    if (flipY)
    {
        const float oldMin = ymin;
        ymin = -ymax;
        ymax = -oldMin;
    }
    centre = Vector3f((xmin + xmax) * 0.5f, (ymin + ymax) * 0.5f, 0.0f);
    extent = Vector3f((xmax - xmin) * 0.5f, (ymax - ymin) * 0.5f, 0.1f);
}

bool Sprite::PrepareRenderData(bool upload)
{
    if (m_RD.GetTexture() == nullptr && (m_RD.settingsRaw & SpriteRenderData::kSettingPrepareWithoutTexture) == 0)
        return false;
    // Coordinates come before the upload; the other way round the device buffers would receive the
    // old ones.
    m_RD.UpdateUVs(m_Pivot, m_Rect);
    if (upload && m_RD.NeedsUpload())
        m_RD.UploadGPUBuffers();
    return true;
}

// Does no work itself, so it can be asked through a const sprite. It stays false after
// PrepareRenderData(false) while an upload is still due.
bool Sprite::IsRenderDataReady() const
{
    return m_RD.GetGPUBuffers() != nullptr && !m_RD.NeedsUVRefresh() && !m_RD.NeedsUpload();
}

void Sprite::GeneratePhysicsShape(int32_t alphaTolerance, bool holeDetection, Polygon2DPaths& paths, int32_t extrude,
                                  float detail)
{
    // A polygon sprite's mesh is its shape, so the outline is read back from the triangles and the
    // tolerance, hole, extrude and detail arguments are ignored. Without mesh data the result is
    // one empty path.
    if (m_IsPolygon)
    {
        paths.clear();
        paths.push_back(Polygon2DPath(kMemDynamicArray));
        const SharedMeshData* data = m_RD.GetSharedData();
        if (data != nullptr)
            GetSpriteMeshOutline(*data, uint32_t(data->m_IndexBuffer.size() / data->GetIndexSize()), paths[0]);
        return;
    }
    if (extrude < 0)
        extrude = int32_t(m_Extrude);
    GenerateSpriteOutline(m_RD.texture, m_Rect, m_Offset, alphaTolerance, holeDetection, extrude, 1, true,
                          m_PixelsToUnits, detail, &paths, nullptr, nullptr, nullptr);
    // The outline is traced in pixels: at 100 pixels per unit, 50 becomes 0.5.
    for (Polygon2DPath& path : paths)
        for (Vector2f& point : path)
            point = Vector2f(point.x / m_PixelsToUnits, point.y / m_PixelsToUnits);
}

namespace
{
namespace sprite_arrays
{
// Takes the first two floats of each vertex, so a third position component is dropped. The stride
// steps over interleaved channels: at a stride of 20 bytes, vertex 3 is read from byte 60. The
// output is left empty when the channel is absent or the formats do not match.
void CopyChannel2D(const SharedMeshData& data, int32_t channel, dynamic_array<Vector2f>& out)
{
    out.clear();
    const VertexChannelPointer pointer = data.m_VertexData.GetChannelPointer(channel);
    if (pointer.data == nullptr || !HasSpriteChannelFormats(data.m_VertexData))
        return;
    out.resize_uninitialized(data.GetVertexCount());
    for (uint32_t i = 0; i < data.GetVertexCount(); ++i)
        std::memcpy(&out[i], pointer.data + size_t(i) * pointer.stride, sizeof(Vector2f));
}
} // namespace sprite_arrays
} // namespace

void Sprite::GetVertices(dynamic_array<Vector2f>& out) const
{
    // Each Acquire is paired with a Release after the copy, so the data stays alive while it is
    // read.
    SharedMeshData* data = m_RD.AcquireSharedData();
    sprite_arrays::CopyChannel2D(*data, kVertexChannelPosition, out);
    data->Release();
}

void Sprite::GetTriangles(dynamic_array<uint16_t>& out) const
{
    SharedMeshData* data = m_RD.AcquireSharedData();
    // The buffer's size is in bytes and an index takes two: 12 bytes give 6 indices, or two
    // triangles.
    out.resize_uninitialized(data->m_IndexBuffer.size() / 2);
    if (!out.empty())
        std::memcpy(out.data(), data->m_IndexBuffer.data(), out.size() * 2);
    data->Release();
}

void Sprite::GetUVs(dynamic_array<Vector2f>& out)
{
    // Coordinates may still be flagged for a rebuild, so they are brought up to date before
    // copying. This also uploads the buffers if needed, which is why the method is not const.
    PrepareRenderData(true);
    SharedMeshData* data = m_RD.AcquireSharedData();
    sprite_arrays::CopyChannel2D(*data, kVertexChannelTexCoord0, out);
    data->Release();
}

// The margins trimmed from the rectangle, in pixels, as low x, low y, high x, high y. A 64 by 64
// rectangle with a 40 by 50 texture rectangle at offset (10, 6) gives (10, 6, 14, 8).
Vector4f Sprite::GetPadding() const
{
    const Rectf& t = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (t.width + o.x), m_Rect.height - (t.height + o.y));
}

// The texture's texel size times the downscale multiplier; false when the texture does not resolve.
static bool GetSpriteTexelScale(const SpriteRenderData& rd, float& tx, float& ty)
{
    const Texture2D* texture = rd.GetTexture();
    if (texture == nullptr)
        return false;
    // Texture rectangles are in pixels before downscaling. On a 512 wide texture with multiplier
    // 0.5 the factor is 1/1024, so pixel 256 maps to 0.25. On failure tx and ty stay unset, so
    // callers must test the result first.
    tx = texture->GetTexelSizeX() * rd.downscaleMultiplier;
    ty = texture->GetTexelSizeY() * rd.downscaleMultiplier;
    return true;
}

Vector4f Sprite::GetOuterUVs() const
{
    float tx, ty;
    if (!GetSpriteTexelScale(m_RD, tx, ty))
        return Vector4f(0, 0, 1, 1);
    const Rectf& t = m_RD.textureRect;
    return Vector4f(t.x * tx, t.y * ty, (t.x + t.width) * tx, (t.y + t.height) * ty);
}

Vector4f Sprite::GetInnerUVs() const
{
    float tx, ty;
    if (!GetSpriteTexelScale(m_RD, tx, ty))
        return Vector4f(0, 0, 1, 1);
    const Rectf& t = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // Borders are measured from the full rectangle, so the part already trimmed off is subtracted.
    // With t.x = 100, a border of 12 and an offset of 10, the inner edge is at pixel 102.
    const float minX = tx * (t.x + m_Border.x - o.x);
    const float minY = ty * (t.y + m_Border.y - o.y);
    // The inner bracket is the padding on the high side. With t.x = 100, width 40, a border of 20
    // and a padding of 14, only 6 pixels remain to be cut, which puts the edge at pixel 134.
    const float maxX = tx * (t.x + t.width - (m_Border.z - (m_Rect.width - (o.x + t.width))));
    const float maxY = ty * (t.y + t.height - (m_Border.w - (m_Rect.height - (o.y + t.height))));
    return Vector4f(minX, minY, maxX, maxY);
}

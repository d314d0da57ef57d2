#pragma once
// The sprite asset: a rectangle of a texture, a pivot that becomes the local origin, pixels per unit, a
// 9-slice border and the render data it draws with (SpriteRenderData). Read from asset files or made by
// scripts from a texture rectangle; its quad or tight mesh (traced from the texture's alpha) is generated
// then. Besides: local bounds, the physics shape, a run-time sprite ID that render nodes carry, and the
// users (SpriteUser) told when the sprite changes or goes away. Main thread only; render jobs only read.
//
//   Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100, 0,
//                                         Sprite::kMeshTight, Vector4f(0, 0, 0, 0), false);
//   sprite->PrepareRenderData(true);              // texture coordinates and device buffers

#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/2D/Common/SpriteUser.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/GUID.h"

#include <cstdint>

class Texture2D;

struct SpriteBone
{
    core::string name;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 0);
    float length = 0.0f;
    int32_t parentId = 0;

    static const char* GetTypeString() { return "SpriteBone"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The key an atlas stores a sprite's placement under.
struct SpriteRenderDataKey
{
    GUID first;
    int64_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The stored reference to the atlas a sprite is drawn from.
struct SpriteAtlasReference
{
    InstanceID instanceID = kInstanceIDNone;

    static const char* GetTypeString() { return "PPtr<SpriteAtlas>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

class Sprite : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Sprite, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum MeshType : int32_t
    {
        kMeshFullRect = 0,
        kMeshTight = 1,
    };

    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    void PrepareDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit, uint32_t extrude,
                    int32_t meshType, const Vector4f& border, bool isPolygon, float detail,
                    const Polygon2DPaths* customOutline, const Polygon2DPaths* physicsShape,
                    bool generateFallbackPhysicsShape,
                    const dynamic_array<SecondarySpriteTexture>* secondaryTextures = nullptr);
    // Null without a texture.
    static Sprite* CreateSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                                uint32_t extrude, int32_t meshType, const Vector4f& border,
                                bool generateFallbackPhysicsShape);

    void CalculateBounds(bool flipX, bool flipY, bool pivotCentred, Vector3f& centre, Vector3f& extent) const;
    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    const SpriteRenderDataKey& GetRenderDataKey() const { return m_RenderDataKey; }
    // What packed sprites carry from their import: the key atlases store them under and the atlas tags.
    void SetRenderDataKey(const SpriteRenderDataKey& key) { m_RenderDataKey = key; }
    void SetAtlasTags(const dynamic_array<core::string>& tags) { m_AtlasTags = tags; }
    InstanceID GetSpriteAtlasID() const { return m_SpriteAtlas.instanceID; }
    void SetSpriteAtlas(const SpriteAtlasReference& atlas);
    void RefreshAtlasRenderData(bool allowTagLookup);
    // Main thread: texture coordinates when flagged, then the device buffers when flagged. False when the
    // texture does not resolve (unless settingsRaw bit 8 asks to go on).
    bool PrepareRenderData(bool upload);
    bool IsRenderDataReady() const;
    void SetRenderDataDirty() { m_RD.SetDirty(); }
    // Outline paths in units around the pivot; a negative extrude takes the sprite's own.
    void GeneratePhysicsShape(int32_t alphaTolerance, bool holeDetection, Polygon2DPaths& paths, int32_t extrude,
                              float detail);
    Vector4f GetPadding() const;
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    const Polygon2DPaths& GetPhysicsShape() const { return m_PhysicsShape; }
    const dynamic_array<SpriteBone>& GetBones() const { return m_Bones; }
    const dynamic_array<core::string>& GetAtlasTags() const { return m_AtlasTags; }
    uint32_t GetSpriteID() const { return m_SpriteID; }
    const SpriteUserList& GetUsers() const { return m_Users; }

    // The script calls' geometry arrays: positions (x, y), the 16-bit indices, and the first texture
    // coordinates after the render data was prepared.
    void GetVertices(dynamic_array<Vector2f>& out) const;
    void GetTriangles(dynamic_array<uint16_t>& out) const;
    void GetUVs(dynamic_array<Vector2f>& out);
    // The pivot in pixels, as scripts read it.
    Vector2f GetPivotInPixels() const { return Vector2f(m_Rect.width * m_Pivot.x, m_Rect.height * m_Pivot.y); }

    // The script calls' packed settings.
    uint32_t GetPackingMode() const { return (m_RD.settingsRaw >> 1) & 1; }
    uint32_t GetPackingRotation() const { return (m_RD.settingsRaw >> 2) & 15; }
    uint32_t GetPacked() const { return m_RD.settingsRaw & 1; }

private:
    friend class SpriteUser;
    void MainThreadCleanup();
    void NotifyUsersChanged();

    Rectf m_Rect = Rectf(0, 0, 0, 0);
    Vector2f m_Offset = Vector2f(0, 0);
    Vector4f m_Border = Vector4f(0, 0, 0, 0);
    Vector2f m_Pivot = Vector2f(0, 0);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    SpriteUserList m_Users;
    SpriteRenderDataKey m_RenderDataKey;
    dynamic_array<core::string> m_AtlasTags;
    SpriteAtlasReference m_SpriteAtlas;
    Polygon2DPaths m_PhysicsShape;
    dynamic_array<SpriteBone> m_Bones;
    uint32_t m_SpriteID = 0;
};

// Run-time sprite IDs: the most recently released index is handed out first.
uint32_t AllocateSpriteID();
void ReleaseSpriteID(uint32_t id);

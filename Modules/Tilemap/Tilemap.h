#pragma once
// The tiles of one layer of a grid. Each occupied cell keeps a small record of indices into four shared,
// reference-counted arrays (tile assets, sprites, matrices, colours), so a value used by many cells is stored
// once. Cell operations go through the nearest enabled grid above the tilemap. What a cell shows is asked of
// its tile asset's script methods; animated cells step their frames in the visible regions the renderer hands
// in each frame. Every edit is announced with "OnTilemapChanged" (whole map) or the pre-change and changed
// messages of one cell.

#include "Modules/Grid/GridLayout.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Grid;
class Sprite;
class Transform;

extern MessageIdentifier kOnTilemapChanged;
extern MessageIdentifier kOnTilemapTilePreChange;
extern MessageIdentifier kOnTilemapTileChanged;

enum TilemapChangeBits : int32_t
{
    kTilemapChangedTiles = 1,
    kTilemapChangedLoaded = 2,
    kTilemapChangedGrid = 4,
    kTilemapChangedAll = 7,
};

enum TilemapTileChangeFlags : uint32_t
{
    kTileChangeData = 0x10000,
    kTileChangeAnimation = 0x40000,
};

enum TileFlagBits : int32_t
{
    kTileFlagLockColor = 1,
    kTileFlagLockTransform = 2,
    // Set only at run time while the cell shows an animation frame; no serialization pass keeps it.
    kTileFlagAnimationSprite = 8,
};

constexpr uint32_t kNoTileEntry = 0xFFFFFFFFu;

// The argument of the pre-change and changed messages.
struct TilemapTileChange
{
    Vector3Int position;
    uint32_t flags;
};

// Map order: y, then x, then z.
struct TileKeyLess
{
    bool operator()(const Vector3Int& a, const Vector3Int& b) const
    {
        if (a.y != b.y)
            return a.y < b.y;
        if (a.x != b.x)
            return a.x < b.x;
        return a.z < b.z;
    }
};

struct Tile
{
    uint32_t m_TileIndex = kNoTileEntry;
    uint32_t m_TileSpriteIndex = kNoTileEntry;
    uint32_t m_TileMatrixIndex = kNoTileEntry;
    uint32_t m_TileColorIndex = kNoTileEntry;
    PPtr<GameObject> m_ObjectToInstantiate;
    int32_t m_TileFlags = 0;
    int32_t m_ColliderType = 0;
    // Run time only.
    uint32_t frameSpriteIndex = kNoTileEntry;
    PPtr<GameObject> instantiatedObject;

    static const char* GetTypeString() { return "Tile"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <class T> struct TilemapRefCountedData
{
    uint32_t m_RefCount = 0;
    T m_Data{};

    static const char* GetTypeString() { return "TilemapRefCountedData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RefCount, "m_RefCount", TransferMetaFlags(0x10));
        transfer.Transfer(m_Data, "m_Data");
    }
};

struct TileAnimationData
{
    dynamic_array<PPtr<Sprite>> m_AnimatedSprites{kMemDynamicArray};
    float m_AnimationSpeed = 1.0f;
    float m_AnimationTimeOffset = 0.0f;
    bool m_IsLooping = true;
    // Run time only.
    double lastUpdateTime = 0.0;
    float animationTime = 0.0f;
    uint32_t currentFrame = kNoTileEntry;

    static const char* GetTypeString() { return "TileAnimationData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// What a tile asset's "GetTileData" gives a cell, references as instance IDs.
struct TilemapTileData
{
    InstanceID sprite = kInstanceIDNone;
    ColorRGBAf color{1, 1, 1, 1};
    Matrix4x4f transform = Matrix4x4f::identity;
    InstanceID gameObject = kInstanceIDNone;
    int32_t flags = 0;
    int32_t colliderType = 0;
};

struct TilemapAnimationRegion
{
    int32_t minX, minY, maxX, maxY;
};

typedef std::map<Vector3Int, Tile, TileKeyLess, stl_allocator<std::pair<const Vector3Int, Tile>, kMemTilemapId>>
    TileMap;
typedef std::map<Vector3Int, TileAnimationData, TileKeyLess,
                 stl_allocator<std::pair<const Vector3Int, TileAnimationData>, kMemTilemapId>>
    AnimatedTileMap;
typedef dynamic_array<TilemapRefCountedData<PPtr<Object>>> TileAssetArray;
typedef dynamic_array<TilemapRefCountedData<PPtr<Sprite>>> TileSpriteArray;
typedef dynamic_array<TilemapRefCountedData<Matrix4x4f>> TileMatrixArray;
typedef dynamic_array<TilemapRefCountedData<ColorRGBAf>> TileColorArray;

class Tilemap : public GridLayout
{
    ZORVA_DECLARE_OBJECT(Tilemap, GridLayout)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kExecutionOrder = -1;

    Tilemap(MemLabelId label, ObjectCreationMode mode);
    ~Tilemap() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // A tilemap added to a game object starts from the contextual defaults.
    void ResetAfterAdd() override { ContextualReset(); }
    // The look defaults, then every tile cleared.
    void ContextualReset();
    void Update() override;

    // ---- GridLayout, through the grid (zero values without one)
    Vector3f GetCellSize() const override;
    Vector3f GetCellGap() const override;
    int32_t GetCellLayout() const override;
    int32_t GetCellSwizzle() const override;
    Vector3f CellToLocal(const Vector3Int& cell) override;
    Vector3Int LocalToCell(const Vector3f& local) override;
    Vector3f CellToLocalInterpolated(const Vector3f& cell) override;
    Vector3f LocalToCellInterpolated(const Vector3f& local) override;
    Vector3f CellToWorld(const Vector3Int& cell) override;
    Vector3Int WorldToCell(const Vector3f& world) override;
    Vector3f LocalToWorld(const Vector3f& local) override;
    Vector3f WorldToLocal(const Vector3f& world) override;
    AABB GetBoundsLocal(const Vector3Int& cell) override;
    AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) override;
    uint32_t GetLayoutCellCornerCount() override;
    const Vector3f* GetLayoutCellCorners() override;
    Vector3f GetLayoutCellCenter() override;

    // Forwarded to the grid; without one a warning and nothing else.
    virtual void SetCellSize(const Vector3f& size);
    virtual void SetCellGap(const Vector3f& gap);
    virtual void SetCellLayout(int32_t layout);
    virtual void SetCellSwizzle(int32_t swizzle);

    // The nearest enabled, active grid on the game object or above it; null when there is none.
    Grid* FindGrid() const;
    Grid* GetGrid() const { return m_Grid; }
    // The grid is looked up again and "OnTilemapChanged" 4 sent.
    void RefreshGrid();

    // ---- The store. Loading fills it; the renderer and the collider read it.
    TileMap& GetTiles() { return m_Tiles; }
    AnimatedTileMap& GetAnimatedTiles() { return m_AnimatedTiles; }
    TileAssetArray& GetTileAssetArray() { return m_TileAssetArray; }
    TileSpriteArray& GetTileSpriteArray() { return m_TileSpriteArray; }
    TileMatrixArray& GetTileMatrixArray() { return m_TileMatrixArray; }
    TileColorArray& GetTileColorArray() { return m_TileColorArray; }
    const TileSpriteArray& GetFrameSpriteArray() const { return m_FrameSpriteArray; }
    const dynamic_array<TilemapAnimationRegion>& GetAnimationRegions() const { return m_AnimationRegions; }
    float GetAnimationFrameRate() const { return m_AnimationFrameRate; }
    void SetAnimationFrameRate(float rate) { m_AnimationFrameRate = rate; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    const Vector3Int& GetOrigin() const { return m_Origin; }
    const Vector3Int& GetSize() const { return m_Size; }
    // The stored cell box, as a saved file holds it.
    void SetOrigin(const Vector3Int& origin) { m_Origin = origin; }
    void SetSize(const Vector3Int& size) { m_Size = size; }
    const Vector3f& GetTileAnchor() const { return m_TileAnchor; }
    void SetTileAnchor(const Vector3f& anchor) { m_TileAnchor = anchor; }
    int32_t GetTileOrientation() const { return m_TileOrientation; }
    Matrix4x4f GetTileOrientationMatrix() const;
    Vector3f GetEffectiveTileAnchor() const;
    // Where a tile's sprite or outline sits in its cell, in local space: the effective anchor in cells.
    Vector3f GetTileAnchorOffset() { return CellToLocalInterpolated(GetEffectiveTileAnchor()); }
    Vector3f GetLocalBlockSize(const Vector3f& size);
    // Only while the world plays.
    void AddAnimationRegion(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);

    // Shared-array entries: an equal value is reused, else the last free entry, else a new one at the end.
    uint32_t AddSprite(InstanceID sprite) { return AddSpriteTo(m_TileSpriteArray, sprite); }
    uint32_t AddColor(const ColorRGBAf& color);
    uint32_t AddMatrix(const Matrix4x4f& matrix);
    // An index of -1 or past the array is ignored; a free entry stays free.
    void ReleaseSprite(uint32_t index) { ReleaseSpriteFrom(m_TileSpriteArray, index); }
    void ReleaseColor(uint32_t index);
    void ReleaseMatrix(uint32_t index);

    // Releases the cell's sprite, matrix and colour and destroys its object; the tile keeps its asset.
    void ClearTileData(const Vector3Int& position);
    void ClearAllTiles();

    // ---- Tile callbacks and animation
    void RefreshTile(const Vector3Int& position);
    bool RefreshTileData(const Vector3Int& position, const TilemapRefCountedData<PPtr<Object>>& entry);
    void ApplyTileData(const Vector3Int& position, const TilemapTileData& data);
    // An animation without sprites removes the cell's record.
    void SetTileAnimationData(const Vector3Int& position, TileAnimationData& data);
    void SetAnimatedSprite(const Vector3Int& position, InstanceID sprite);
    void InstantiateTileObject(const Vector3Int& position, Tile& tile);
    void InstantiateAllTileObjects();
    void UpdateTileAnimation();
    bool IsInstantiationPending() const { return m_InstantiationPending; }

    // The three tile methods; false when the asset is missing, has no such method below TileBase, or throws.
    bool RunGetTileData(const Vector3Int& position, InstanceID asset, TilemapTileData& data);
    bool RunGetTileAnimationData(const Vector3Int& position, InstanceID asset, TileAnimationData& data);
    bool RunStartUp(const Vector3Int& position, InstanceID asset, InstanceID instantiated);

    // The one script proxy handed to every tile method, pointed at this tilemap.
    ScriptingObjectPtr GetTilemapProxy();
    static void ReleaseTilemapProxy();

    void OnGridDimensionsChanged() { RefreshGrid(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static uint32_t AddSpriteTo(TileSpriteArray& array, InstanceID sprite);
    static void ReleaseSpriteFrom(TileSpriteArray& array, uint32_t index);
    void SendTilemapChanged(int32_t bits);
    void SendTileChange(const MessageIdentifier& message, const Vector3Int& position, uint32_t flags);
    void DestroyInstantiatedObject(Tile& tile);
    void ReleaseTileReferences(Tile& tile);
    void ResetAnimationClock();
    Transform* GetTransformPtr() const;

    TileMap m_Tiles;
    AnimatedTileMap m_AnimatedTiles;
    TileAssetArray m_TileAssetArray{kMemDynamicArray};
    TileSpriteArray m_TileSpriteArray{kMemDynamicArray};
    TileMatrixArray m_TileMatrixArray{kMemDynamicArray};
    TileColorArray m_TileColorArray{kMemDynamicArray};
    float m_AnimationFrameRate = 1.0f;
    ColorRGBAf m_Color{1, 1, 1, 1};
    Vector3Int m_Origin{0, 0, 0};
    Vector3Int m_Size{0, 0, 1};
    Vector3f m_TileAnchor{0.5f, 0.5f, 0.0f};
    int32_t m_TileOrientation = 0;
    Matrix4x4f m_TileOrientationMatrix = Matrix4x4f::identity;

    Grid* m_Grid = nullptr;
    TileSpriteArray m_FrameSpriteArray{kMemTilemap};
    dynamic_array<TilemapAnimationRegion> m_AnimationRegions{kMemTilemap};
    bool m_InstantiationPending = false;
    BehaviourListNode m_UpdateNode;
};

void RegisterTilemapClasses();
// Tile matrices are one entry when every element is within 0.00001.
bool TileMatricesMatch(const Matrix4x4f& a, const Matrix4x4f& b);

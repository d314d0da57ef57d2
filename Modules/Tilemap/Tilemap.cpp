/*
 * Keeps the cells of a tilemap as small records that index shared, counted arrays of sprites,
 * matrices and colours, so equal values are stored once. A refresh asks the cell's tile asset for
 * its data, swaps the cell's references, makes its object and then sets or drops its animation.
 * Update first makes objects still owed since loading, then moves on the animated cells inside the
 * regions reported since the previous update. Edits to single cells are announced by messages
 * whose handlers may change the maps, so cells are looked up again after a pre-change message.
 */
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapRenderer.h"

#include "Modules/Grid/Grid.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Tilemap, 1839735485, kTypeNoFlags, &Tilemap::InitializeClass, nullptr,
                                      &Tilemap::CleanupClass)

MessageIdentifier kOnTilemapChanged("OnTilemapChanged", MessageIdentifier::kNoOptions, TypeOf<int>());
// Both per-cell messages carry a pointer to a TilemapTileChange and declare no data type, so
// receivers must know what to read.
MessageIdentifier kOnTilemapTilePreChange("kOnTilemapTilePreChange", MessageIdentifier::kNoOptions);
MessageIdentifier kOnTilemapTileChanged("kOnTilemapTileChanged", MessageIdentifier::kNoOptions);

ZORVA_DECLARE_CLASS_REGISTRATION(TilemapRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(TilemapCollider2D)

bool TileMatricesMatch(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The test is written as a negated <= so that a NaN element counts as a mismatch. Matching
    // does not carry over: 0 matches 0.000008 and that matches 0.000016, but 0 does not match
    // 0.000016.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= 0.00001f))
            return false;
    return true;
}

void RegisterTilemapClasses()
{
    RegisterClass_Tilemap("Tilemap");
    RegisterClass_TilemapRenderer("Tilemap");
    RegisterClass_TilemapCollider2D("Tilemap");
}

namespace
{
// Stays -1 until InitializeClass registers the system, and returns to -1 in CleanupClass.
TransformHierarchyChangeSystemHandle s_ParentHierarchySystem = -1;

// The hide flags that keep a tilemap's cells from making scene objects (not saved, not shown).
constexpr uint32_t kNoInstantiationHideFlags = 61;

// Receives the transforms whose parents changed, at any level above them, and lets each tilemap
// among them look for its grid again.
void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // An entry may have no transform or no game object, and such entries are skipped.
        Transform* transform = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        if (Tilemap* tilemap = transform->GetGameObject().QueryComponent<Tilemap>())
            tilemap->RefreshGrid();
    }
}

// Colours must be exactly equal, unlike matrices, so two that differ in the last bit get separate
// entries.
bool ColorsMatch(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The entry of an equal value, else the last free one, else a new one at the end; its count goes up by one
// and the value replaces its data.
template <class T, class Equal>
uint32_t AddToArray(dynamic_array<TilemapRefCountedData<T>>& array, const T& value, Equal equal)
{
    uint32_t found = kNoTileEntry;
    uint32_t lastFree = kNoTileEntry;
    for (uint32_t i = 0; i < array.size(); ++i)
    {
        // A free entry that still holds an equal value matches as well, and its count simply goes
        // from 0 back to 1.
        if (equal(array[i].m_Data, value))
        {
            found = i;
            break;
        }
        if (array[i].m_RefCount == 0)
            lastFree = i;
    }
    if (found == kNoTileEntry)
        found = lastFree;
    if (found == kNoTileEntry)
    {
        found = uint32_t(array.size());
        array.push_back(TilemapRefCountedData<T>());
    }
    array[found].m_RefCount += 1;
    // Written on a match too. For matrices within the tolerance this moves every cell that shares
    // the entry to the newest value.
    array[found].m_Data = value;
    return found;
}

// False for -1, an index past the array and an entry already free; otherwise the count goes down by one and
// the answer is whether the entry became free.
template <class T> bool ReleaseFromArray(dynamic_array<TilemapRefCountedData<T>>& array, uint32_t index)
{
    // As an unsigned number -1 is larger than any array size, so the first test catches it as
    // well. The second keeps the count from wrapping below 0.
    if (index >= array.size() || array[index].m_RefCount == 0)
        return false;
    array[index].m_RefCount -= 1;
    return array[index].m_RefCount == 0;
}

// Rows of the upper 3x3 part of each fixed orientation.
constexpr int8_t kOrientationRows[6][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

// The orientation must be 0 to 5, which the caller checks. Number 1, for example, turns (0,1,0)
// into (0,0,1). The translation stays zero.
Matrix4x4f OrientationMatrix(int32_t orientation)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix.Get(row, column) = float(kOrientationRows[orientation][row][column]);
    return matrix;
}
} // namespace

// ---- Serialized form

template <class TransferFunction> void Tile::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_TileIndex, "m_TileIndex");
    transfer.Transfer(m_TileSpriteIndex, "m_TileSpriteIndex");
    transfer.Transfer(m_TileMatrixIndex, "m_TileMatrixIndex");
    transfer.Transfer(m_TileColorIndex, "m_TileColorIndex");
    transfer.Transfer(m_ObjectToInstantiate, "m_ObjectToInstantiate");
    transfer.Transfer(m_TileFlags, "m_TileFlags");
    transfer.Transfer(m_ColliderType, "m_ColliderType");
    // The animation-frame flag belongs to the running cell only.
    m_TileFlags &= ~kTileFlagAnimationSprite;
}

// The playing state (lastUpdateTime, animationTime, currentFrame) is not stored.
// ResetAnimationClock or SetTileAnimationData sets it up again.
template <class TransferFunction> void TileAnimationData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AnimatedSprites, "m_AnimatedSprites");
    transfer.Align();
    transfer.Transfer(m_AnimationSpeed, "m_AnimationSpeed");
    transfer.Transfer(m_AnimationTimeOffset, "m_AnimationTimeOffset");
    transfer.Transfer(m_IsLooping, "m_IsLooping");
    transfer.Align();
}

// Leaves out what belongs to the running tilemap: the grid pointer, the frame sprites, the
// reported regions and the instantiated objects. AwakeFromLoad and Update build these up again
// after loading.
template <class TransferFunction> void Tilemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const TransferMetaFlags kStored = TransferMetaFlags(MetaReferenceMember | MetaHideInEditor);
    transfer.Transfer(m_Tiles, "m_Tiles", kStored);
    // The write pass stored copies: the live cells lose the frame flag here.
    if (transfer.IsWriting())
        for (auto& cell : m_Tiles)
            cell.second.m_TileFlags &= ~kTileFlagAnimationSprite;
    transfer.Transfer(m_AnimatedTiles, "m_AnimatedTiles", kStored);
    transfer.Transfer(m_TileAssetArray, "m_TileAssetArray", kStored);
    transfer.Align();
    transfer.Transfer(m_TileSpriteArray, "m_TileSpriteArray", kStored);
    transfer.Align();
    transfer.Transfer(m_TileMatrixArray, "m_TileMatrixArray", kStored);
    transfer.Align();
    transfer.Transfer(m_TileColorArray, "m_TileColorArray", kStored);
    transfer.Align();
    transfer.Transfer(m_AnimationFrameRate, "m_AnimationFrameRate", MetaReferenceMember);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Origin, "m_Origin", MetaReferenceMember);
    transfer.Transfer(m_Size, "m_Size", MetaReferenceMember);
    transfer.Transfer(m_TileAnchor, "m_TileAnchor", MetaReferenceMember);
    transfer.Transfer(m_TileOrientation, "m_TileOrientation", MetaReferenceMember);
    transfer.Align();
    transfer.Transfer(m_TileOrientationMatrix, "m_TileOrientationMatrix", MetaReferenceMember);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Tilemap)

// ---- Lifecycle

Tilemap::Tilemap(MemLabelId label, ObjectCreationMode mode) : GridLayout(label, mode), m_UpdateNode(this) {}

Tilemap::~Tilemap() = default;

void Tilemap::InitializeClass()
{
    RegisterMessageCallback<&Tilemap::OnGridDimensionsChanged>(kOnGridDimensionsChanged);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        s_ParentHierarchySystem = dispatch->RegisterSystem(
            "Tilemap::kSystemParentHierarchy", TransformHierarchyChangeDispatch::kInterestedInParentHierarchy,
            &OnParentHierarchyChanged);
    // The proxy is a managed object, so it has to be let go before the script domain that owns it
    // unloads.
    GetModuleCallbackRecord().beforeDomainUnload.Register(&Tilemap::ReleaseTilemapProxy);
}

// Undoes InitializeClass and also releases the proxy, in case one was made and no domain unload
// came first.
void Tilemap::CleanupClass()
{
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&Tilemap::ReleaseTilemapProxy);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->UnregisterSystem(s_ParentHierarchySystem);
    s_ParentHierarchySystem = -1;
    ReleaseTilemapProxy();
}

void Tilemap::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The search climbs from the game object's transform, so it needs a game object.
    if ((mode & (0x1 | 0x4 | 0x8)) != 0 && GetGameObjectPtr() != nullptr)
        m_Grid = FindGrid();
    if ((mode & (0x1 | 0x4)) != 0)
    {
        // Objects are not made here. The next Update makes them for all cells, and until then
        // ApplyTileData holds back the single ones.
        m_InstantiationPending = true;
        if (IsWorldPlaying())
            ResetAnimationClock();
    }
    // Sent last, so that handlers already see the grid and the animation clock set up.
    if (mode == kDefaultAwakeFromLoad || (mode & 0x10) != 0)
        SendTilemapChanged(kTilemapChangedLoaded);
}

// Restarts each animation at its own time offset, counted from now. With currentFrame at
// kNoTileEntry, whatever frame comes next differs from it, so even frame 0 gets shown.
void Tilemap::ResetAnimationClock()
{
    m_FrameSpriteArray.clear();
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    for (auto& cell : m_AnimatedTiles)
    {
        cell.second.lastUpdateTime = now;
        cell.second.animationTime = cell.second.m_AnimationTimeOffset;
        cell.second.currentFrame = kNoTileEntry;
    }
}

// Drops running state and leaves the cells and settings alone. ContextualReset is the one that
// empties the store.
void Tilemap::Reset()
{
    Super::Reset();
    m_InstantiationPending = false;
    m_FrameSpriteArray.clear();
    m_AnimationRegions.clear();
}

// The settings are written first without messages, and ClearAllTiles then sends the single
// message, so its receivers read the default values.
void Tilemap::ContextualReset()
{
    m_AnimationFrameRate = 1.0f;
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_TileAnchor = Vector3f(0.5f, 0.5f, 0.0f);
    m_TileOrientation = 0;
    m_TileOrientationMatrix = Matrix4x4f::identity;
    ClearAllTiles();
}

// Links the tilemap for Update calls and starts listening for parent changes of its transform.
// RemoveFromManager must undo both with the same transform.
void Tilemap::AddToManager()
{
    GetBehaviourManager().LinkIntoOrderList(m_UpdateNode, kExecutionOrder);
    TransformHierarchyChangeDispatch::MoveSystemInterest(s_ParentHierarchySystem, nullptr, GetTransformPtr());
}

void Tilemap::RemoveFromManager()
{
    GetBehaviourManager().UnlinkFromList(m_UpdateNode);
    TransformHierarchyChangeDispatch::MoveSystemInterest(s_ParentHierarchySystem, GetTransformPtr(), nullptr);
}

void Tilemap::Update()
{
    if (m_InstantiationPending)
    {
        InstantiateAllTileObjects();
        // Cleared after the pass, so a refresh started by a StartUp within it does not instantiate
        // an object by itself.
        m_InstantiationPending = false;
    }
    if (!m_AnimationRegions.empty())
        UpdateTileAnimation();
    // Regions serve one update. A cell moves on only while something keeps reporting a region that
    // covers it.
    m_AnimationRegions.clear();
}

Transform* Tilemap::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

// ---- The grid

Grid* Tilemap::FindGrid() const
{
    Transform* transform = GetTransformPtr();
    // The inner loop stops on the nearest transform with a Grid, starting at the tilemap's own. If
    // that grid is off, the outer loop goes on from its parent: with a disabled grid on the parent
    // and an enabled one on the grandparent, the latter is returned.
    while (transform != nullptr)
    {
        Grid* grid = nullptr;
        for (; transform != nullptr && grid == nullptr; transform = transform->GetParent())
            if (transform->GetGameObjectPtr() != nullptr)
                if ((grid = transform->GetGameObject().QueryComponent<Grid>()) != nullptr)
                    break;
        if (grid == nullptr)
            return nullptr;
        // The component may be enabled while its game object is inactive, so both are required.
        if (grid->GetEnabled() && grid->IsActiveAndEnabled())
            return grid;
        transform = transform->GetParent();
    }
    return nullptr;
}

void Tilemap::RefreshGrid()
{
    Grid* grid = FindGrid();
    if (grid != m_Grid)
        m_Grid = grid;
    // Sent even when the same grid is found, because any parent change above the tilemap also
    // comes through here.
    SendTilemapChanged(kTilemapChangedGrid);
}

// The read methods from here on pass through to the held grid. Without one, a size of 1 and a gap
// of 0 still give a cell pitch of 1, so dividing by it works.
Vector3f Tilemap::GetCellSize() const
{
    return m_Grid != nullptr ? m_Grid->GetCellSize() : Vector3f(1, 1, 1);
}

Vector3f Tilemap::GetCellGap() const
{
    return m_Grid != nullptr ? m_Grid->GetCellGap() : Vector3f(0, 0, 0);
}

int32_t Tilemap::GetCellLayout() const
{
    return m_Grid != nullptr ? m_Grid->GetCellLayout() : 0;
}

int32_t Tilemap::GetCellSwizzle() const
{
    return m_Grid != nullptr ? m_Grid->GetCellSwizzle() : 0;
}

// Without a grid all cells fall on the local origin, so different cells cannot be told apart by
// position.
Vector3f Tilemap::CellToLocal(const Vector3Int& cell)
{
    return m_Grid != nullptr ? m_Grid->CellToLocal(cell) : Vector3f(0, 0, 0);
}

Vector3Int Tilemap::LocalToCell(const Vector3f& local)
{
    return m_Grid != nullptr ? m_Grid->LocalToCell(local) : Vector3Int{0, 0, 0};
}

Vector3f Tilemap::CellToLocalInterpolated(const Vector3f& cell)
{
    return m_Grid != nullptr ? m_Grid->CellToLocalInterpolated(cell) : Vector3f(0, 0, 0);
}

Vector3f Tilemap::LocalToCellInterpolated(const Vector3f& local)
{
    return m_Grid != nullptr ? m_Grid->LocalToCellInterpolated(local) : Vector3f(0, 0, 0);
}

// The grid lays out the cell, but the tilemap's own transform places it. With cells of 1, no gap
// and the tilemap moved to (0,5,0), cell (1,0,0) lands at (1,5,0).
Vector3f Tilemap::CellToWorld(const Vector3Int& cell)
{
    return LocalToWorld(CellToLocal(cell));
}

Vector3Int Tilemap::WorldToCell(const Vector3f& world)
{
    return LocalToCell(WorldToLocal(world));
}

Vector3f Tilemap::LocalToWorld(const Vector3f& local)
{
    return Grid::LocalToWorldOf(GetTransformPtr(), local);
}

Vector3f Tilemap::WorldToLocal(const Vector3f& world)
{
    return Grid::WorldToLocalOf(GetTransformPtr(), world);
}

AABB Tilemap::GetBoundsLocal(const Vector3Int& cell)
{
    return m_Grid != nullptr ? m_Grid->GetBoundsLocal(cell) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

AABB Tilemap::GetBoundsLocal(const Vector3f& origin, const Vector3f& size)
{
    return m_Grid != nullptr ? m_Grid->GetBoundsLocal(origin, size) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Returns 0 whenever GetLayoutCellCorners returns null, so a loop over the count does not touch
// the null pointer.
uint32_t Tilemap::GetLayoutCellCornerCount()
{
    return m_Grid != nullptr ? m_Grid->GetLayoutCellCornerCount() : 0;
}

const Vector3f* Tilemap::GetLayoutCellCorners()
{
    return m_Grid != nullptr ? m_Grid->GetLayoutCellCorners() : nullptr;
}

Vector3f Tilemap::GetLayoutCellCenter()
{
    return m_Grid != nullptr ? m_Grid->GetLayoutCellCenter() : Vector3f(0, 0, 0);
}

// Writes to the grid itself, so the change reaches everything else that uses the same grid.
// Without one the value is dropped with a warning. The three setters below work the same way.
void Tilemap::SetCellSize(const Vector3f& size)
{
    if (m_Grid == nullptr)
        WarningStringObject("SetCellSize failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
    else
        m_Grid->SetCellSize(size);
}

void Tilemap::SetCellGap(const Vector3f& gap)
{
    if (m_Grid == nullptr)
        WarningStringObject("SetCellGap failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
    else
        m_Grid->SetCellGap(gap);
}

void Tilemap::SetCellLayout(int32_t layout)
{
    if (m_Grid == nullptr)
        WarningStringObject("SetCellLayout failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
    else
        m_Grid->SetCellLayout(layout);
}

void Tilemap::SetCellSwizzle(int32_t swizzle)
{
    if (m_Grid == nullptr)
        WarningStringObject("SetCellSwizzle failed on Tilemap as it is not attached to a Grid.", GetInstanceID());
    else
        m_Grid->SetCellSwizzle(swizzle);
}

// ---- Read helpers

Matrix4x4f Tilemap::GetTileOrientationMatrix() const
{
    // The cast turns negative values into very large ones, so one comparison rejects both these
    // and values from 6 up. The rest use the matrix stored for a custom orientation.
    if (uint32_t(m_TileOrientation) < 6)
        return OrientationMatrix(m_TileOrientation);
    return m_TileOrientationMatrix;
}

Vector3f Tilemap::GetEffectiveTileAnchor() const
{
    if (m_Grid == nullptr)
        return m_TileAnchor;
    const Vector3f size = m_Grid->GetCellSize();
    const Vector3f pitch = size + m_Grid->GetCellGap();
    Vector3f anchor;
    // The anchor is a fraction of the cell, while interpolated positions count in pitches of cell
    // plus gap. Size 2, gap 0.5 and anchor 0.5 give 0.5 * 2 / 2.5 = 0.4. When a negative gap
    // cancels the size, 1 is used to avoid dividing by zero.
    for (int i = 0; i < 3; ++i)
        anchor[i] = m_TileAnchor[i] * size[i] / (std::fabs(pitch[i]) < 0.000001f ? 1.0f : pitch[i]);
    return anchor;
}

Vector3f Tilemap::GetLocalBlockSize(const Vector3f& size)
{
    // The extent is half the size, hence the doubling. Without a grid the result is zero.
    return GetBoundsLocal(Vector3f(0, 0, 0), size).m_Extent * 2.0f;
}

void Tilemap::AddAnimationRegion(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY)
{
    // Outside play the regions are ignored. Both ends of a region are inclusive.
    if (IsWorldPlaying())
        m_AnimationRegions.push_back(TilemapAnimationRegion{minX, minY, maxX, maxY});
}

// ---- Shared arrays

uint32_t Tilemap::AddSpriteTo(TileSpriteArray& array, InstanceID sprite)
{
    // Serves the stored sprites and the frame sprites alike. Sprites are compared by instance ID,
    // so nothing has to be resolved.
    return AddToArray(array, PPtr<Sprite>::FromInstanceID(sprite),
                      [](const PPtr<Sprite>& a, const PPtr<Sprite>& b)
                      { return a.GetInstanceID() == b.GetInstanceID(); });
}

uint32_t Tilemap::AddColor(const ColorRGBAf& color)
{
    return AddToArray(m_TileColorArray, color, &ColorsMatch);
}

uint32_t Tilemap::AddMatrix(const Matrix4x4f& matrix)
{
    return AddToArray(m_TileMatrixArray, matrix, &TileMatricesMatch);
}

void Tilemap::ReleaseSpriteFrom(TileSpriteArray& array, uint32_t index)
{
    // A freed entry also forgets its sprite, so the array does not go on naming a sprite that no
    // cell uses.
    if (ReleaseFromArray(array, index))
        array[index].m_Data = PPtr<Sprite>();
}

void Tilemap::ReleaseColor(uint32_t index)
{
    ReleaseFromArray(m_TileColorArray, index);
}

void Tilemap::ReleaseMatrix(uint32_t index)
{
    ReleaseFromArray(m_TileMatrixArray, index);
}

// Released indices become -1, so that no later refresh or clear releases them again.
void Tilemap::ReleaseTileReferences(Tile& tile)
{
    ReleaseSprite(tile.m_TileSpriteIndex);
    ReleaseMatrix(tile.m_TileMatrixIndex);
    ReleaseColor(tile.m_TileColorIndex);
    tile.m_TileSpriteIndex = kNoTileEntry;
    tile.m_TileMatrixIndex = kNoTileEntry;
    tile.m_TileColorIndex = kNoTileEntry;
}

// ---- Messages

void Tilemap::SendTilemapChanged(int32_t bits)
{
    if (GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    data.SetData(bits, TypeOf<int>());
    GetGameObject().SendMessage(kOnTilemapChanged, data);
}

void Tilemap::SendTileChange(const MessageIdentifier& message, const Vector3Int& position, uint32_t flags)
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // The message carries the address of this local, so a receiver has to copy what it wants to
    // keep before it returns.
    TilemapTileChange change{position, flags};
    MessageData data;
    data.SetData(&change, nullptr);
    GetGameObject().SendMessage(message, data);
}

// ---- Whole-store and cell clearing

void Tilemap::DestroyInstantiatedObject(Tile& tile)
{
    const InstanceID id = tile.instantiatedObject.GetInstanceID();
    // The link is cut before the object is destroyed, so code that runs during the destruction
    // does not find it through the tile.
    tile.instantiatedObject = PPtr<GameObject>();
    if (id == kInstanceIDNone)
        return;
    // An object that was already destroyed elsewhere has no pointer any more, and nothing is left
    // to do.
    if (Object* object = Object::IDToPointer(id))
        DestroyObjectHighLevel(object);
}

// Empties the cell but keeps it in the map with its asset index, so a later refresh can fill it
// again. An absent cell sends no messages.
void Tilemap::ClearTileData(const Vector3Int& position)
{
    auto found = m_Tiles.find(position);
    if (found == m_Tiles.end())
        return;
    SendTileChange(kOnTilemapTilePreChange, position, kTileChangeData);
    // A message handler may have edited the store.
    found = m_Tiles.find(position);
    if (found == m_Tiles.end())
        return;
    Tile& tile = found->second;
    ReleaseTileReferences(tile);
    DestroyInstantiatedObject(tile);
    tile.m_TileFlags = 0;
    tile.m_ColliderType = 0;
    SendTileChange(kOnTilemapTileChanged, position, kTileChangeData);
}

void Tilemap::ClearAllTiles()
{
    m_Origin = Vector3Int{0, 0, 0};
    m_Size = Vector3Int{0, 0, 1};
    // The tiles hold the links to their objects, so the objects must go before the map is emptied.
    for (auto& cell : m_Tiles)
        DestroyInstantiatedObject(cell.second);
    m_Tiles.clear();
    m_AnimatedTiles.clear();
    m_TileAssetArray.clear();
    m_TileSpriteArray.clear();
    m_TileMatrixArray.clear();
    m_TileColorArray.clear();
    m_FrameSpriteArray.clear();
    m_AnimationRegions.clear();
    // One message for the whole store, sent when everything is already empty.
    SendTilemapChanged(kTilemapChangedAll);
}

// ---- Refresh

void Tilemap::RefreshTile(const Vector3Int& position)
{
    auto found = m_Tiles.find(position);
    if (found != m_Tiles.end())
    {
        // A copy: the tile methods may edit the asset array.
        TilemapRefCountedData<PPtr<Object>> entry;
        // An index past the array leaves the entry without an asset. RefreshTileData then returns
        // false and the cell is cleared.
        if (found->second.m_TileIndex < m_TileAssetArray.size())
            entry = m_TileAssetArray[found->second.m_TileIndex];
        if (RefreshTileData(position, entry))
            return;
    }
    // Reached for an absent cell and for one whose refresh failed. The empty animation record
    // below makes SetTileAnimationData remove the animation.
    ClearTileData(position);
    TileAnimationData none;
    SetTileAnimationData(position, none);
}

// True means the cell's data was applied, with or without an animation. False tells RefreshTile to
// clear the cell.
bool Tilemap::RefreshTileData(const Vector3Int& position, const TilemapRefCountedData<PPtr<Object>>& entry)
{
    const InstanceID asset = entry.m_Data.GetInstanceID();
    if (asset == kInstanceIDNone || entry.m_Data.Dereference() == nullptr)
        return false;
    TilemapTileData data;
    if (!RunGetTileData(position, asset, data))
    {
        m_AnimatedTiles.erase(position);
        return false;
    }
    // The data goes in before the animation is asked for, so the script's animation method meets a
    // cell that is already up to date.
    ApplyTileData(position, data);
    TileAnimationData animation;
    if (RunGetTileAnimationData(position, asset, animation))
    {
        SetTileAnimationData(position, animation);
        return true;
    }
    // Removes the old animation without a message, unlike SetTileAnimationData, which sends a
    // pre-change even when it removes.
    m_AnimatedTiles.erase(position);
    return true;
}

void Tilemap::ApplyTileData(const Vector3Int& position, const TilemapTileData& data)
{
    auto found = m_Tiles.find(position);
    if (found == m_Tiles.end())
        return;
    // A cell that lacks any of the three entries is treated as new: it takes the script's matrix
    // and colour whatever the flags say, and no pre-change is sent.
    const bool isNew = found->second.m_TileSpriteIndex == kNoTileEntry ||
                       found->second.m_TileMatrixIndex == kNoTileEntry ||
                       found->second.m_TileColorIndex == kNoTileEntry;
    if (!isNew)
    {
        SendTileChange(kOnTilemapTilePreChange, position, kTileChangeData);
        found = m_Tiles.find(position);
        if (found == m_Tiles.end())
            return;
        if (found->second.instantiatedObject.GetInstanceID() != data.gameObject)
            DestroyInstantiatedObject(found->second);
    }
    Tile& tile = found->second;
    // Released before the new sprite is added, so an entry used by this cell alone becomes free
    // and can be taken again.
    ReleaseSprite(tile.m_TileSpriteIndex);
    tile.m_TileSpriteIndex =
        PPtr<Sprite>::FromInstanceID(data.sprite).Dereference() != nullptr ? AddSprite(data.sprite) : kNoTileEntry;
    if (isNew || (data.flags & kTileFlagLockTransform) != 0)
    {
        ReleaseMatrix(tile.m_TileMatrixIndex);
        tile.m_TileMatrixIndex = AddMatrix(data.transform);
    }
    // An existing cell keeps its own colour unless the script locks it. A cell tinted red whose
    // script answers white stays red without the lock flag and turns white with it. The matrix
    // follows the same rule.
    if (isNew || (data.flags & kTileFlagLockColor) != 0)
    {
        ReleaseColor(tile.m_TileColorIndex);
        tile.m_TileColorIndex = AddColor(data.color);
    }
    tile.m_ObjectToInstantiate = PPtr<GameObject>::FromInstanceID(data.gameObject);
    // The frame flag says that the cell holds a frame sprite, which SetAnimatedSprite alone
    // decides, so a script cannot set it.
    tile.m_TileFlags = data.flags & ~kTileFlagAnimationSprite;
    tile.m_ColliderType = data.colliderType;
    // While the pass over all cells is still owed, the next Update makes this object too, and
    // making it here would do the work twice.
    if (!m_InstantiationPending)
        InstantiateTileObject(position, tile);
    SendTileChange(kOnTilemapTileChanged, position, kTileChangeData);
}

// ---- Instantiated objects

void Tilemap::InstantiateTileObject(const Vector3Int& position, Tile& tile)
{
    // The previous object goes first, so a cell does not end up with two.
    DestroyInstantiatedObject(tile);
    InstanceID copyID = kInstanceIDNone;
    GameObject* prefab = tile.m_ObjectToInstantiate.Dereference();
    // All bits of the mask must be set. Flags of 60, for instance, leave one bit out and objects
    // are still made.
    const bool hidden = GetGameObjectPtr() != nullptr &&
                        (GetGameObject().GetHideFlags() & kNoInstantiationHideFlags) == kNoInstantiationHideFlags;
    if (prefab != nullptr && !hidden)
    {
        Object* copy = InstantiateObject(*prefab, Vector3f(0, 0, 0), Quaternionf::identity());
        if (copy != nullptr && copy->Is<GameObject>())
        {
            GameObject& copied = *static_cast<GameObject*>(copy);
            copyID = copied.GetInstanceID();
            tile.instantiatedObject = PPtr<GameObject>::FromInstanceID(copyID);
            if (Transform* transform = copied.QueryComponent<Transform>())
            {
                // The parent is set before the local position, because that position is relative
                // to it.
                transform->SetParent(GetTransformPtr(), Transform::kWorldPositionStays);
                // With cells of 1 and no gap, cell (2,0,0) and an anchor of (0.5,0.5,0) place the
                // object at (2.5,0.5,0).
                transform->SetLocalPosition(CellToLocal(position) + CellToLocalInterpolated(m_TileAnchor));
            }
        }
        else if (copy != nullptr)
            DestroyObjectHighLevel(copy);
    }
    const InstanceID asset = tile.m_TileIndex < m_TileAssetArray.size()
                                 ? m_TileAssetArray[tile.m_TileIndex].m_Data.GetInstanceID()
                                 : kInstanceIDNone;
    // Runs whether or not an object was made. Its result is not used, so a tile without a StartUp
    // method is fine.
    RunStartUp(position, asset, copyID);
}

void Tilemap::InstantiateAllTileObjects()
{
    // Keys first: a StartUp call may edit the map.
    dynamic_array<Vector3Int> keys(kMemTempAlloc);
    keys.reserve(m_Tiles.size());
    for (const auto& cell : m_Tiles)
        keys.push_back(cell.first);
    for (const Vector3Int& key : keys)
    {
        // Each key is looked up again, so a cell removed by an earlier StartUp is skipped. Cells
        // added during the pass are not visited.
        auto found = m_Tiles.find(key);
        if (found != m_Tiles.end())
            InstantiateTileObject(key, found->second);
    }
}

// ---- Animation

void Tilemap::SetTileAnimationData(const Vector3Int& position, TileAnimationData& data)
{
    // Sent before the list is checked, so removing an animation sends this message and no changed
    // message after it.
    SendTileChange(kOnTilemapTilePreChange, position, kTileChangeAnimation);
    if (data.m_AnimatedSprites.empty())
    {
        m_AnimatedTiles.erase(position);
        return;
    }
    auto inserted = m_AnimatedTiles.try_emplace(position);
    TileAnimationData& record = inserted.first->second;
    // Set for a new record only, so a refresh keeps the looping choice of an existing one.
    if (inserted.second)
        record.m_IsLooping = true;
    // Swapping avoids copying the list and leaves the previous sprites in the caller's record.
    record.m_AnimatedSprites.swap(data.m_AnimatedSprites);
    record.m_AnimationSpeed = data.m_AnimationSpeed;
    record.m_AnimationTimeOffset = data.m_AnimationTimeOffset;
    // Starting from 0 makes the first step count the whole clock time, so cells with equal speed
    // and offset run in step no matter when they were set. At 10 seconds and speed 1, the
    // animation time becomes 10 plus the offset.
    record.lastUpdateTime = 0.0;
    record.animationTime = record.m_AnimationTimeOffset;
    record.currentFrame = kNoTileEntry;
    SendTileChange(kOnTilemapTileChanged, position, kTileChangeAnimation);
}

void Tilemap::SetAnimatedSprite(const Vector3Int& position, InstanceID sprite)
{
    // Checked before sending, so a missing cell causes no message.
    if (m_Tiles.find(position) == m_Tiles.end())
        return;
    SendTileChange(kOnTilemapTilePreChange, position, kTileChangeAnimation);
    auto found = m_Tiles.find(position);
    if (found == m_Tiles.end())
        return;
    Tile& tile = found->second;
    // The flag marks frameSpriteIndex as meaningful. The old frame is released before the new one
    // is added, so its slot can be reused. Frame sprites have their own array, so playing does not
    // change the stored sprites.
    if ((tile.m_TileFlags & kTileFlagAnimationSprite) != 0)
        ReleaseSpriteFrom(m_FrameSpriteArray, tile.frameSpriteIndex);
    tile.m_TileFlags |= kTileFlagAnimationSprite;
    tile.frameSpriteIndex = PPtr<Sprite>::FromInstanceID(sprite).Dereference() != nullptr
                                ? AddSpriteTo(m_FrameSpriteArray, sprite)
                                : kNoTileEntry;
    SendTileChange(kOnTilemapTileChanged, position, kTileChangeAnimation);
}

void Tilemap::UpdateTileAnimation()
{
    const TimeManager* time = GetTimeManagerPtr();
    // The negated comparison also turns away a NaN frame rate. The rate is a divisor further down,
    // so it must be above 0.
    if (!IsWorldPlaying() || time == nullptr || !(m_AnimationFrameRate > 0.0f))
        return;
    // At time scale 0 the game clock stands still, and the lastUpdateTime check below holds back
    // cells that are already up to date. An animation set in the meantime can still get its first
    // frame.
    const bool advancing = time->GetDeltaTime() > 0.0f ||
                           (std::fabs(time->GetTimeScale()) <= 0.000001f && time->GetUnscaledDeltaTime() > 0.0f);
    if (!advancing)
        return;
    const double now = time->GetCurTime();

    // The frames to show are gathered first: showing one sends messages whose handlers may edit the maps.
    struct FrameChange
    {
        Vector3Int position;
        InstanceID sprite;
    };
    dynamic_array<FrameChange> changes(kMemTempAlloc);
    for (const TilemapAnimationRegion& region : m_AnimationRegions)
    {
        // The counter has 64 bits so that a region reaching the largest int32_t row can step past
        // it and end.
        for (int64_t y = region.minY; y <= region.maxY; ++y)
        {
            // Keys sort by y, x and z, so this is the first animated cell of the row at or after
            // minX, at any depth.
            auto it = m_AnimatedTiles.lower_bound(Vector3Int{region.minX, int32_t(y), INT_MIN});
            if (it == m_AnimatedTiles.end())
                break;
            if (it->first.y != y)
            {
                // Rows without animated cells are jumped over.
                y = int64_t(it->first.y) - 1;
                // The loop's own increment then lands on the row that was found. From row 0 with
                // the next cell in row 7, y becomes 6 and goes on as 7.
                continue;
            }
            for (; it != m_AnimatedTiles.end() && it->first.y == y && it->first.x <= region.maxX; ++it)
            {
                TileAnimationData& record = it->second;
                const uint32_t count = uint32_t(record.m_AnimatedSprites.size());
                // The empty list is tested first because count - 1 would wrap to the value of
                // kNoTileEntry. An animation that does not loop rests once its last frame is
                // showing.
                if (count == 0 || (!record.m_IsLooping && record.currentFrame == count - 1))
                    continue;
                if (!(record.m_AnimationSpeed > 0.0f))
                    continue;
                // A cell covered by two regions is moved on once, since the first visit already
                // set lastUpdateTime to now.
                if (std::fabs(float(now) - float(record.lastUpdateTime)) <= 0.000001f)
                    continue;
                record.animationTime = float((now - record.lastUpdateTime) * double(record.m_AnimationSpeed) +
                                             double(record.animationTime));
                record.lastUpdateTime = now;
                // At 12 frames a second and an animation time of 0.3 the position is 3.6, which
                // gives frame 3.
                const float position = m_AnimationFrameRate * record.animationTime;
                // Past the range of a frame index (a huge or broken clock) the cycle restarts.
                uint32_t frame = position >= 0.0f && position < 4294967040.0f ? uint32_t(position) : 0u;
                if (frame == record.currentFrame)
                    continue;
                // Keeps the animation time within one cycle so that it does not grow and lose
                // precision. With 4 sprites at 2 frames a second and a time of 4.6, frame 9
                // becomes 1, the cycle is 2 seconds and the time becomes 0.6, which is again frame
                // 1.
                if (frame >= count)
                {
                    frame %= count;
                    const float cycle = float(count) / m_AnimationFrameRate;
                    record.animationTime -= cycle * std::floor(record.animationTime / cycle);
                }
                record.currentFrame = frame;
                changes.push_back(FrameChange{it->first, record.m_AnimatedSprites[frame].GetInstanceID()});
            }
        }
    }
    // The scan is over, so handlers may edit the maps now. SetAnimatedSprite looks each cell up
    // itself and passes over those that are gone.
    for (const FrameChange& change : changes)
        SetAnimatedSprite(change.position, change.sprite);
}

/*
 * Turns the tiles of a Tilemap into 2D collision geometry, either as fixtures of the collider
 * itself or as paths merged into a composite collider. Tile messages queue one record of a cell's
 * state before a change and one after it, and LateUpdate works the queue off later, as edits or as
 * a full rebuild. Full builds walk every cell, while edits touch just the queued ones; both get a
 * tile's outline from AppendTileOutline. m_CellRanges ties a cell to its run of fixture indices,
 * so it has to change in step with the fixture list.
 */
#include "Modules/Tilemap/TilemapCollider2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/Grid/CellLayout.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cmath>
#include <vector>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TilemapCollider2D, 19719996, kTypeNoFlags, &TilemapCollider2D::InitializeClass,
                                      nullptr, nullptr)

namespace
{
constexpr float kTileWeld = 0.0025f;
// Tested against both the map-wide change bits and the flags of a single tile change; a change
// with none of these bits leaves the collider alone.
constexpr uint32_t kColliderChangeMask = 0x8B0004;
// Outline tracing of sprites without a physics shape: alpha tolerance, holes, the sprite's own extrude, detail.
constexpr int32_t kOutlineAlphaTolerance = 200;
constexpr float kOutlineDetail = 0.25f;

void OnTilePreChangeMessage(Object* receiver, int, MessageData& data)
{
    // The message carries a pointer to the change, and a null one is ignored.
    if (const TilemapTileChange* change = data.GetData<const TilemapTileChange*>())
        static_cast<TilemapCollider2D*>(receiver)->OnTilePreChange(*change);
}

void OnTileChangedMessage(Object* receiver, int, MessageData& data)
{
    if (const TilemapTileChange* change = data.GetData<const TilemapTileChange*>())
        static_cast<TilemapCollider2D*>(receiver)->OnTileChanged(*change);
}

// The sprite and matrix a tile gives its outline; false when its matrix is missing.
bool TileSource(Tilemap& tilemap, const Tile& tile, InstanceID& sprite, Matrix4x4f& matrix)
{
    const TileMatrixArray& matrices = tilemap.GetTileMatrixArray();
    // The sentinel and any index past the end both count as no matrix, and the outputs are then
    // left unset.
    if (tile.m_TileMatrixIndex == kNoTileEntry || tile.m_TileMatrixIndex >= matrices.size())
        return false;
    matrix = matrices[tile.m_TileMatrixIndex].m_Data;
    const TileSpriteArray& sprites = tilemap.GetTileSpriteArray();
    // A missing sprite is not a failure here: a tile that takes the cell's shape needs none, so
    // the caller decides.
    sprite = tile.m_TileSpriteIndex < sprites.size() ? sprites[tile.m_TileSpriteIndex].m_Data.GetInstanceID()
                                                     : kInstanceIDNone;
    return true;
}
} // namespace

TilemapCollider2D::TilemapCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_LateUpdateNode(this)
{
}

void TilemapCollider2D::InitializeClass()
{
    RegisterMessageCallback<&TilemapCollider2D::OnTilemapChanged>(kOnTilemapChanged);
    RegisterMessageCallback<&TilemapCollider2D::OnDidAddComponent>(kDidAddComponent);
    RegisterMessageCallback<&TilemapCollider2D::OnDidRemoveComponent>(kDidRemoveComponent);
    MessageHandler::Get().SetClassMessageCallback(TypeOf<TilemapCollider2D>(), kOnTilemapTilePreChange,
                                                  &OnTilePreChangeMessage, nullptr);
    MessageHandler::Get().SetClassMessageCallback(TypeOf<TilemapCollider2D>(), kOnTilemapTileChanged,
                                                  &OnTileChangedMessage, nullptr);
}

template <class TransferFunction> void TilemapCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MaximumTileChangeCount, "m_MaximumTileChangeCount", TransferMetaFlags(0x800000));
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TilemapCollider2D)

void TilemapCollider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Set before the base class wakes, because BuildShapes and GetCompositePaths give nothing
    // while m_Tilemap is null.
    if (GameObject* go = GetGameObjectPtr(); go != nullptr && go->IsActive())
        m_Tilemap = go->QueryComponent<Tilemap>();
    Collider2D::AwakeFromLoad(mode);
}

// Drops everything derived from the tiles, traced outlines included, but keeps the user's
// m_MaximumTileChangeCount. ContextualReset does the reverse: it restores that setting and leaves
// the queue and caches.
void TilemapCollider2D::Reset()
{
    Collider2D::Reset();
    m_Pending.clear();
    m_Outlines.clear();
    m_CellRanges.clear();
}

void TilemapCollider2D::ContextualReset()
{
    Collider2D::Reset();
    m_MaximumTileChangeCount = kDefaultMaximumTileChangeCount;
}

void TilemapCollider2D::AddToManager()
{
    Collider2D::AddToManager();
    GetLateBehaviourManager().LinkIntoOrderList(m_LateUpdateNode, kExecutionOrder);
}

void TilemapCollider2D::RemoveFromManager()
{
    GetLateBehaviourManager().UnlinkFromList(m_LateUpdateNode);
    Collider2D::RemoveFromManager();
}

void TilemapCollider2D::DestroyShapes(int mode, bool sendMessages)
{
    Collider2D::DestroyShapes(mode, sendMessages);
    // Queued edits and cell ranges both refer to the fixtures just destroyed. The traced outlines
    // depend on sprites alone and stay.
    m_Pending.clear();
    m_CellRanges.clear();
}

// ---- Messages

void TilemapCollider2D::OnTilemapChanged(int bits)
{
    if ((uint32_t(bits) & kColliderChangeMask) == 0)
        return;
    // The rebuild reads the tiles as they then are, so edits queued so far would add nothing.
    m_Pending.clear();
    m_FullRebuild = true;
}

void TilemapCollider2D::OnTilePreChange(const TilemapTileChange& change)
{
    // Kind 1 is the tile as it was, whose outline has to go; kind 0, below, is the tile as it
    // became, whose outline is added.
    RecordTile(1, change);
}

void TilemapCollider2D::OnTileChanged(const TilemapTileChange& change)
{
    RecordTile(0, change);
}

void TilemapCollider2D::OnDidAddComponent(Component* component)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || component == nullptr)
        return;
    if (Tilemap* tilemap = object_cast<Tilemap>(component))
        m_Tilemap = tilemap;
}

void TilemapCollider2D::OnDidRemoveComponent(Component* component)
{
    if (component == nullptr || component != m_Tilemap)
        return;
    m_Tilemap = nullptr;
    // Without a tilemap the queue and ranges mean nothing, so they go along with the pointer.
    Reset();
}

// Snapshots the tile found in the map when the message arrives, so the same code records the old
// state and the new. A cell with no tile or with collider type 0 leaves no record: placing a solid
// tile in an empty cell queues a single kind 0, erasing it a single kind 1.
void TilemapCollider2D::RecordTile(int32_t kind, const TilemapTileChange& change)
{
    GameObject* go = GetGameObjectPtr();
    // The cast tests the top bit: a change with it set is skipped whatever its other bits say.
    if (go == nullptr || !go->IsActive() || m_Tilemap == nullptr || int32_t(change.flags) < 0 ||
        (change.flags & kColliderChangeMask) == 0)
        return;
    const TileMap& tiles = m_Tilemap->GetTiles();
    auto found = tiles.find(change.position);
    if (found == tiles.end() || found->second.m_ColliderType == 0)
        return;
    const Tile& tile = found->second;
    TilemapColliderChange record;
    record.kind = kind;
    record.cell = change.position;
    record.colliderType = tile.m_ColliderType;
    InstanceID sprite;
    if (!TileSource(*m_Tilemap, tile, sprite, record.matrix))
        return;
    // Other collider types keep kInstanceIDNone, so a mere sprite swap on a tile that uses the
    // cell's shape gives two matching records, which cancel out below.
    record.sprite = kInstanceIDNone;
    if (tile.m_ColliderType == 1)
    {
        if (tile.m_TileSpriteIndex == kNoTileEntry || PPtr<Sprite>::FromInstanceID(sprite).Dereference() == nullptr)
            return;
        record.sprite = sprite;
    }
    // A change that ends where it began cancels out.
    if (!m_Pending.empty())
    {
        // Only the newest record is compared. With removal of A and addition of B queued, a
        // further change from B to C first records removal of B, which cancels the addition; then
        // C is added, leaving just removal of A and addition of C. A repeat of the same kind is
        // dropped.
        const TilemapColliderChange& last = m_Pending.back();
        if (last.sprite == record.sprite && last.cell.x == record.cell.x && last.cell.y == record.cell.y &&
            last.cell.z == record.cell.z && last.colliderType == record.colliderType &&
            TileMatricesMatch(last.matrix, record.matrix))
        {
            if (last.kind != kind)
                m_Pending.pop_back();
            return;
        }
    }
    m_Pending.push_back(record);
}

// ---- Shapes

bool TilemapCollider2D::AppendTileOutline(int32_t colliderType, InstanceID sprite, const Matrix4x4f& matrix,
                                          const Vector3Int& cell, Polygon2DPaths& paths)
{
    // Marks where this tile's paths begin, so that paths already in the list are neither moved nor
    // counted. False means no outline could be had; a type other than 1 or 2 returns true with
    // nothing added, which is why callers also test for empty paths.
    const size_t first = paths.size();
    if (colliderType == 1)
    {
        Sprite* shown = PPtr<Sprite>::FromInstanceID(sprite).Dereference();
        if (shown == nullptr)
            return false;
        // The sprite's own physics shape wins; tracing is the fallback, cached by sprite ID until
        // Reset.
        if (!shown->GetPhysicsShape().empty())
            for (const Polygon2DPath& path : shown->GetPhysicsShape())
                paths.push_back(path);
        else
        {
            auto cached = m_Outlines.find(sprite);
            if (cached == m_Outlines.end())
            {
                // Kept even when empty, so a sprite is traced once.
                cached = m_Outlines.emplace(sprite, Polygon2DPaths(kMemTilemap)).first;
                shown->GeneratePhysicsShape(kOutlineAlphaTolerance, true, cached->second, -1, kOutlineDetail);
            }
            for (const Polygon2DPath& path : cached->second)
                paths.push_back(path);
        }
    }
    else if (colliderType == 2)
    {
        const uint32_t count = m_Tilemap->GetLayoutCellCornerCount();
        const Vector3f* corners = m_Tilemap->GetLayoutCellCorners();
        if (count < 2 || corners == nullptr)
            return false;
        const Vector3f centre = m_Tilemap->GetLayoutCellCenter();
        const Vector3f size = m_Tilemap->GetCellSize();
        const int32_t swizzle = m_Tilemap->GetCellSwizzle();
        Polygon2DPath path(kMemTilemap);
        path.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Corners are taken relative to the cell centre and scaled by the cell size, before
            // the swizzle. A corner (1, 1) with centre (0.5, 0.5) and size (2, 1) becomes (1,
            // 0.5).
            const Vector3f d = corners[i] - centre;
            const Vector3f p = SwizzleToLocal(swizzle, Vector3f(d.x * size.x, d.y * size.y, d.z * size.z));
            path.push_back(Vector2f(p.x, p.y));
        }
        paths.push_back(path);
    }
    else
        return true;
    if (paths.size() == first)
        return false;
    // Placed as the renderer places tiles, without the tile orientation.
    const Vector3f place = m_Tilemap->GetTileAnchorOffset() + m_Tilemap->CellToLocal(cell);
    for (size_t i = first; i < paths.size(); ++i)
        for (Vector2f& point : paths[i])
        {
            // The tile's matrix acts about the tile's own origin first, and the cell's place is
            // added after, so scaling or turning a tile does not shift its anchor. Point (0.5, 0)
            // scaled by 2 and placed at (3, 2) ends at (4, 2).
            const Vector3f moved = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
            point = Vector2f(place.x + moved.x, place.y + moved.y);
        }
    return true;
}

template <class CellOutlines> void TilemapCollider2D::WalkCellOutlines(CellOutlines&& cellOutlines)
{
    // A copy of the cells: tracing an outline may load a sprite, which must not move the walk.
    std::vector<Vector3Int> cells;
    cells.reserve(m_Tilemap->GetTiles().size());
    for (const auto& entry : m_Tilemap->GetTiles())
        cells.push_back(entry.first);
    Polygon2DPaths paths(kMemTempAlloc);
    for (const Vector3Int& cell : cells)
    {
        const TileMap& tiles = m_Tilemap->GetTiles();
        // Looked up afresh for each cell, as the tile may have gone or moved in memory since the
        // copy was taken.
        auto found = tiles.find(cell);
        if (found == tiles.end() || (found->second.m_TileFlags & kTileFlagAnimationSprite) != 0)
            continue;
        InstanceID sprite;
        Matrix4x4f tileMatrix;
        if (!TileSource(*m_Tilemap, found->second, sprite, tileMatrix))
            continue;
        // One buffer serves all cells, so a callback has to copy the paths it wants to keep.
        paths.clear();
        if (AppendTileOutline(found->second.m_ColliderType, sprite, tileMatrix, cell, paths) && !paths.empty())
            cellOutlines(cell, paths);
    }
}

bool TilemapCollider2D::BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix)
{
    // Cleared ahead of the checks, so a build that gives up leaves no stale ranges.
    m_CellRanges.clear();
    GameObject* go = GetGameObjectPtr();
    if (m_Tilemap == nullptr || go == nullptr || !go->IsActive() || GetPhysicsScene() == nullptr)
        return false;
    int status = GetBuildStatus();
    WalkCellOutlines([&](const Vector3Int& cell, const Polygon2DPaths& paths) {
        const size_t before = shapes.size();
        TriangulatePaths(*GetPhysicsScene(), shapes, paths, matrix, m_Offset, status, kTileWeld);
        // Both ends are inclusive: three shapes added after the first four give {4, 6}.
        // ApplyChangesIncrementally reads these as fixture indices, so fixtures must be made one
        // per shape and in this order. A cell that yields no shape gets no entry.
        if (shapes.size() > before)
            m_CellRanges[cell] = {uint32_t(before), uint32_t(shapes.size() - 1)};
    });
    SetBuildStatus(status);
    return !shapes.empty();
}

bool TilemapCollider2D::GetCompositePaths(ClipperPaths2D& paths, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (m_Tilemap == nullptr || go == nullptr || !go->IsActive())
        return false;
    Polygon2DPaths outlines(kMemTempAlloc);
    WalkCellOutlines([&](const Vector3Int&, const Polygon2DPaths& cellPaths) {
        // Gathered from all cells first so that a single union can dissolve the edges between
        // neighbours: two touching unit cells come out as one 2 by 1 outline.
        for (const Polygon2DPath& path : cellPaths)
            outlines.push_back(path);
    });
    ClipperPaths2D converted;
    ConvertPathsToClipper(outlines, converted, matrix, m_Offset);
    static const ClipperPaths2D kNone;
    ClipClipperPaths(ClipperLib::ctUnion, converted, kNone, ClipperLib::pftNonZero, paths);
    return !paths.empty();
}

// ---- The late update

void TilemapCollider2D::LateUpdate()
{
    if (m_FullRebuild)
    {
        // Lowered before the rebuild, so a request raised while it runs is still seen at the next
        // update.
        m_FullRebuild = false;
        Recreate(nullptr);
        m_Pending.clear();
        return;
    }
    if (m_Pending.empty())
        return;
    GameObject* go = GetGameObjectPtr();
    // The queue is kept, not dropped, while the object is inactive or has no tilemap.
    if (go == nullptr || !go->IsActive() || m_Tilemap == nullptr)
        return;
    if (IsMerged(false))
    {
        // Edits only make sense against paths the composite holds; without an entry the whole map goes over.
        if (IsMerged(true))
            ApplyChangesToComposite(*GetComposite());
        else
        {
            Recreate(nullptr);
            m_Pending.clear();
        }
        return;
    }
    // Marked as merged with no composite on its body, the collider has fixtures of its own: its edits replace
    // them as they would unmarked, rather than wait, growing, for a composite that may never come.
    if (m_Pending.size() > m_MaximumTileChangeCount)
    {
        // Past the limit one rebuild replaces the edits. The limit itself still goes
        // incrementally, and changing one solid tile into another counts as two records.
        Recreate(nullptr);
        m_Pending.clear();
        return;
    }
    ApplyChangesIncrementally();
}

void TilemapCollider2D::ApplyChangesIncrementally()
{
    PhysicsScene2D* scene = GetPhysicsScene();
    // Without fixtures there is no stored placement yet: the body the new fixtures go on gives it.
    Rigidbody2D* rigidbody = nullptr;
    Matrix4x4f matrix = GetColliderToBodyMatrix();
    // With fixtures present the test stops at its first half and the stored matrix is used. With
    // no body to be found, the queue waits for a later update.
    if (GetFixtures().empty() && FindBodyAndMatrix(nullptr, rigidbody, matrix) == nullptr)
        return;
    Polygon2DPaths paths(kMemTempAlloc);
    ColliderShapes2D shapes(kMemTempAlloc);
    int status = GetBuildStatus();
    for (const TilemapColliderChange& change : m_Pending)
    {
        // The cell's old fixtures go whatever the record's kind, so an addition can never double
        // up on a cell.
        auto range = m_CellRanges.find(change.cell);
        if (range != m_CellRanges.end())
        {
            const uint32_t first = range->second.first, last = range->second.second;
            // Removing fixtures closes the gap, so later ranges move down by as many. With ranges
            // {0, 1}, {2, 4} and {5, 5}, removing the middle one takes out 3 and turns the last
            // into {2, 2}.
            const uint32_t removed = last - first + 1;
            for (auto& other : m_CellRanges)
                if (other.second.first > last)
                {
                    other.second.first -= removed;
                    other.second.second -= removed;
                }
            RemoveFixtureRange(first, last, false);
            m_CellRanges.erase(range);
        }
        // A removal is complete at this point; an addition goes on to build the new outline.
        if (change.kind != 0 || scene == nullptr)
            continue;
        paths.clear();
        if (!AppendTileOutline(change.colliderType, change.sprite, change.matrix, change.cell, paths) || paths.empty())
            continue;
        shapes.clear();
        if (TriangulatePaths(*scene, shapes, paths, matrix, m_Offset, status, kTileWeld))
        {
            const size_t before = GetFixtures().size();
            AddShapesAsFixtures(shapes, false);
            const size_t count = GetFixtures().size();
            // New fixtures are taken to sit at the end of the list. The range is stored only if
            // every shape became a fixture, since otherwise the indices could not be matched to
            // the cell.
            if (count == before + shapes.size() && count > before)
                m_CellRanges[change.cell] = {uint32_t(before), uint32_t(count - 1)};
        }
        // The shapes are scratch data of this loop and go back to the scene whether or not
        // triangulation succeeded.
        for (b2Shape* shape : shapes)
            scene->FreeShape(shape);
    }
    SetBuildStatus(status);
    // Done once after all the edits rather than per tile. The lookup covers a collider for which
    // GetBody gives nothing.
    if (zorva2d::b2Body* body = GetBody())
        body->ResetMassData();
    else if (zorva2d::b2Body* found = FindBodyAndMatrix(nullptr, rigidbody, matrix))
        found->ResetMassData();
    m_Pending.clear();
}

void TilemapCollider2D::ApplyChangesToComposite(CompositeCollider2D& composite)
{
    Rigidbody2D* rigidbody = nullptr;
    Matrix4x4f matrix;
    FindBodyAndMatrix(nullptr, rigidbody, matrix);
    ClipperPaths2D current, clip, result;
    // Works on a copy of the paths the composite holds for this collider, handed back whole at the
    // end.
    if (const CompositeSubCollider* entry = composite.FindSubCollider(*this))
        current = entry->paths;
    Polygon2DPaths paths(kMemTempAlloc);
    for (const TilemapColliderChange& change : m_Pending)
    {
        paths.clear();
        if (!AppendTileOutline(change.colliderType, change.sprite, change.matrix, change.cell, paths) || paths.empty())
            continue;
        clip.clear();
        // Same matrix and offset for every edit, so the clip paths line up with the held ones.
        // Edits run in queue order, kind 1 cutting its outline out and kind 0 joining it on: a
        // tile changed from full cell to half cell is first cut away, then its half is added. The
        // other way round, the cut would take the new half too.
        ConvertPathsToClipper(paths, clip, matrix, m_Offset);
        // A failed operation leaves the paths as they were rather than drop the whole merged outline.
        if (ClipClipperPaths(change.kind == 1 ? ClipperLib::ctDifference : ClipperLib::ctUnion, current, clip,
                             ClipperLib::pftNonZero, result))
            current.swap(result);
    }
    m_Pending.clear();
    composite.AddColliderPaths(*this, current);
}

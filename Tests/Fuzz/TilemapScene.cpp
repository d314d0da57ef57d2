// Fuzzes a tilemap the way a loaded scene brings it: the input is the tilemap's stored fields (everything after
// its behaviour's), read by the fast reader into a tilemap under a grid's game object, and then, from the bytes
// the tilemap left, its renderer's own stored fields (after its `Renderer` ones; the defaults fill what the
// input lacks). Both are awoken as after a load while the world plays: the grid is found, the cells' objects are
// started in the first update, every stored cell is refreshed, and ten frames each run a camera pass over a
// fixed view (building chunks in jobs) and a step of animation over the whole stored box; each frame's chunks are
// checked once built (every index inside its mesh) and evicted by age. The tilemap's collider builds every cell's
// shapes; between frames the bytes that follow edit cells, which the collider applies in its late update (every
// cell's fixture range checked against its fixtures) before a fixed step of 2D physics with a box falling on the
// tiles. A second tilemap under the grid reads the same stored cells and stands on a static body whose composite
// collider merges its tilemap collider: the composite's own stored fields (entries of any 64-bit points and counts,
// a stored union with any floats) come from the input's last bytes, after a count of edits. It loads from what it
// stored, takes the same edits as cut-outs and unions, and halfway through an offset change makes it unite its
// entries again. Then the grid's object is destroyed with everything below it.
//
// References in the input are instance IDs; each one is taken modulo the few objects made at start-up (none,
// two sprites, an inactive prefab, a tilemap's own grid object), so the input picks which of them a cell,
// frame or array entry names instead of guessing IDs. Duplicate keys, indices past the shared arrays, counts
// that disagree with the tiles, animation records without sprites and non-finite matrices all come from the
// bytes. Seeds: Tests/Fuzz/TilemapSceneSeeds (made by TilemapSceneSeeds.py).

#include "Modules/Grid/Grid.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapCollider2D.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// The tilemap's own stored fields when it is empty: six counts, frame rate, colour, origin, size, anchor,
// orientation and its matrix.
constexpr size_t kEmptyOwnFields = 6 * 4 + 4 + 16 + 12 + 12 + 12 + 4 + 64;
// The renderer's own stored fields: chunk size, culling bounds and six 32-bit numbers.
constexpr size_t kRendererOwnFields = 12 + 12 + 6 * 4;
// The composite's own stored fields when it is empty: two types, the radius, no entries, no union, the distance.
constexpr size_t kEmptyCompositeOwnFields = 4 + 4 + 4 + 4 + 4 + 4;

InjectedClockTime s_Clock;
TimeManager* s_Time = nullptr;
InstanceID s_Named[4] = {};
GlobalJobQueueScope* s_Jobs = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

InstanceID Pick(InstanceID stored)
{
    return s_Named[uint32_t(stored) % 4];
}

// A sprite of a flat 4 x 4 texture with its own mesh, as a loaded sprite has.
InstanceID MakeSprite()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture->InitTexture(4, 4, 4, 0))
        __builtin_trap();
    return Sprite::CreateSprite(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 4, 0, Sprite::kMeshFullRect,
                                Vector4f(0, 0, 0, 0), false)
        ->GetInstanceID();
}

// Every built mesh's indices lie inside its vertices.
void CheckChunks(TilemapRenderer& renderer)
{
    for (auto& entry : renderer.GetChunks())
    {
        TilemapChunkGeometry& geometry = *entry.second.geometry;
        geometry.CompleteBuild();
        for (const TilemapChunkMesh& mesh : geometry.meshes)
        {
            if (mesh.vertexData == nullptr)
                continue;
            const uint32_t vertices = mesh.vertexData->GetVertexCount();
            const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh.vertexData->m_IndexBuffer.data());
            for (size_t i = 0; i < mesh.vertexData->m_IndexBuffer.size() / 2; ++i)
                if (indices[i] >= vertices)
                    __builtin_trap();
        }
    }
}

// Input IDs become the objects made at start-up.
void PickReferences(Tilemap& tilemap)
{
    for (auto& cell : tilemap.GetTiles())
        cell.second.m_ObjectToInstantiate =
            PPtr<GameObject>::FromInstanceID(Pick(cell.second.m_ObjectToInstantiate.GetInstanceID()));
    for (auto& cell : tilemap.GetAnimatedTiles())
        for (PPtr<Sprite>& frame : cell.second.m_AnimatedSprites)
            frame = PPtr<Sprite>::FromInstanceID(Pick(frame.GetInstanceID()));
    for (auto& entry : tilemap.GetTileSpriteArray())
        entry.m_Data = PPtr<Sprite>::FromInstanceID(Pick(entry.m_Data.GetInstanceID()));
    for (auto& entry : tilemap.GetTileAssetArray())
        entry.m_Data = PPtr<Object>::FromInstanceID(Pick(entry.m_Data.GetInstanceID()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    SetIsWorldPlaying(true);
    s_Time = s_Clock.Install();
    s_Jobs = new GlobalJobQueueScope(2);
    s_Named[1] = MakeSprite();
    s_Named[2] = MakeSprite();
    GameObject& prefab = CreateGameObject("Prefab", "Transform", static_cast<const char*>(nullptr));
    prefab.SetActive(false);
    s_Named[3] = prefab.GetInstanceID();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameObject& gridObject = CreateGameObject("Grid", "Transform", "Grid", static_cast<const char*>(nullptr));
    GameObject& tilemapObject = CreateGameObject("Tilemap", "Transform", static_cast<const char*>(nullptr));
    tilemapObject.GetTransformPtr()->SetParent(gridObject.GetTransformPtr());
    Tilemap& tilemap = *static_cast<Tilemap*>(
        AddComponent(tilemapObject, TypeOf<Tilemap>(), nullptr, static_cast<core::string*>(nullptr)));

    // The behaviour's stored fields as the empty tilemap writes them, then the input.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(tilemap, bytes);
    if (bytes.size() < kEmptyOwnFields)
        __builtin_trap();
    bytes.resize_uninitialized(bytes.size() - kEmptyOwnFields);
    const size_t prefix = bytes.size();
    bytes.resize_uninitialized(prefix + size);
    if (size > 0)
        std::memcpy(bytes.data() + prefix, data, size);
    MemoryCacheReader cache(bytes);
    const size_t end = ReadObjectFast(tilemap, cache, 0, bytes.size());
    PickReferences(tilemap);
    tilemap.CheckConsistency();

    // The renderer's stored fields as its defaults write them, its own ones overwritten by what is left.
    TilemapRenderer& renderer = *static_cast<TilemapRenderer*>(
        AddComponent(tilemapObject, TypeOf<TilemapRenderer>(), nullptr, static_cast<core::string*>(nullptr)));
    dynamic_array<uint8_t> rendererBytes(kMemTempAlloc);
    WriteObjectToArray(renderer, rendererBytes);
    if (rendererBytes.size() < kRendererOwnFields)
        __builtin_trap();
    if (end >= prefix && end < bytes.size())
        std::memcpy(rendererBytes.data() + rendererBytes.size() - kRendererOwnFields, bytes.data() + end,
                    std::min(kRendererOwnFields, bytes.size() - end));
    MemoryCacheReader rendererCache(rendererBytes);
    ReadObjectFast(renderer, rendererCache, 0, rendererBytes.size());
    renderer.CheckConsistency();

    // The tilemap's collider, its change limit from the next bytes, and a box with a dynamic body falling on it.
    const size_t afterRenderer = end >= prefix ? end + kRendererOwnFields : bytes.size();
    TilemapCollider2D& collider = *static_cast<TilemapCollider2D*>(
        AddComponent(tilemapObject, TypeOf<TilemapCollider2D>(), nullptr, static_cast<core::string*>(nullptr)));
    if (afterRenderer + 2 <= bytes.size())
        collider.SetMaximumTileChangeCount(uint32_t(bytes[afterRenderer]) | uint32_t(bytes[afterRenderer + 1]) << 8);
    GameObject& boxObject = CreateGameObject("Box", "Transform", static_cast<const char*>(nullptr));
    boxObject.GetTransformPtr()->SetParent(gridObject.GetTransformPtr());
    boxObject.GetTransformPtr()->SetPosition(Vector3f(0.5f, 3.0f, 0.0f));
    AddComponent(boxObject, TypeOf<Rigidbody2D>(), nullptr, static_cast<core::string*>(nullptr));
    AddComponent(boxObject, TypeOf<BoxCollider2D>(), nullptr, static_cast<core::string*>(nullptr));
    // Then a count of edits, four bytes each (cell, what, collider type, placement), made between frames; what
    // follows is the composite's.
    const size_t editsAt = std::min(afterRenderer + 3, bytes.size());
    const size_t editCount =
        afterRenderer + 3 <= bytes.size() ? std::min<size_t>(bytes[afterRenderer + 2], (bytes.size() - editsAt) / 4) : 0;
    const uint8_t* edits = bytes.data() + editsAt;
    const size_t compositeAt = editsAt + editCount * 4;

    // The merged row: the same stored cells on a static body, its collider merged by the composite.
    GameObject& mergedObject = CreateGameObject("Merged", "Transform", static_cast<const char*>(nullptr));
    mergedObject.GetTransformPtr()->SetParent(gridObject.GetTransformPtr());
    Tilemap& mergedTilemap = *static_cast<Tilemap*>(
        AddComponent(mergedObject, TypeOf<Tilemap>(), nullptr, static_cast<core::string*>(nullptr)));
    dynamic_array<uint8_t> mergedBytes(kMemTempAlloc);
    WriteObjectToArray(mergedTilemap, mergedBytes);
    if (mergedBytes.size() != prefix + kEmptyOwnFields)
        __builtin_trap();
    mergedBytes.resize_uninitialized(prefix + size);
    if (size > 0)
        std::memcpy(mergedBytes.data() + prefix, data, size);
    MemoryCacheReader mergedCache(mergedBytes);
    ReadObjectFast(mergedTilemap, mergedCache, 0, mergedBytes.size());
    PickReferences(mergedTilemap);
    mergedTilemap.CheckConsistency();
    auto* mergedBody = static_cast<Rigidbody2D*>(
        AddComponent(mergedObject, TypeOf<Rigidbody2D>(), nullptr, static_cast<core::string*>(nullptr)));
    mergedBody->SetBodyType(kRigidbodyStatic);
    CompositeCollider2D& composite = *static_cast<CompositeCollider2D*>(
        AddComponent(mergedObject, TypeOf<CompositeCollider2D>(), nullptr, static_cast<core::string*>(nullptr)));
    // Written while it is still empty; the input's entries then replace the one the merged collider hands over.
    dynamic_array<uint8_t> compositeBytes(kMemTempAlloc);
    WriteObjectToArray(composite, compositeBytes);
    if (compositeBytes.size() < kEmptyCompositeOwnFields || !composite.GetSubColliders().empty())
        __builtin_trap();
    TilemapCollider2D& mergedCollider = *static_cast<TilemapCollider2D*>(
        AddComponent(mergedObject, TypeOf<TilemapCollider2D>(), nullptr, static_cast<core::string*>(nullptr)));
    mergedCollider.SetUsedByComposite(true);
    compositeBytes.resize_uninitialized(compositeBytes.size() - kEmptyCompositeOwnFields);
    const size_t compositePrefix = compositeBytes.size();
    const size_t compositeInput = bytes.size() - std::min(compositeAt, bytes.size());
    compositeBytes.resize_uninitialized(compositePrefix + compositeInput);
    if (compositeInput > 0)
        std::memcpy(compositeBytes.data() + compositePrefix, bytes.data() + compositeAt, compositeInput);
    MemoryCacheReader compositeCache(compositeBytes);
    ReadObjectFast(composite, compositeCache, 0, compositeBytes.size());
    // An odd stored reference names the merged collider (so it loads as already merged), any other nothing.
    for (const CompositeSubCollider& entry : composite.GetSubColliders())
        const_cast<CompositeSubCollider&>(entry).collider =
            PPtr<Collider2D>((entry.collider.GetInstanceID() & 1) != 0 ? &mergedCollider : nullptr);
    composite.CheckConsistency();

    tilemap.AwakeFromLoad(kDidLoadFromDisk);
    renderer.AwakeFromLoad(kDidLoadFromDisk);
    collider.AwakeFromLoad(kDidLoadFromDisk);
    mergedTilemap.AwakeFromLoad(kDidLoadFromDisk);
    composite.AwakeFromLoad(kDidLoadFromDisk);
    mergedCollider.AwakeFromLoad(kDidLoadFromDisk);
    if (tilemap.GetGrid() != gridObject.QueryComponent<Grid>() || renderer.GetTilemap() != &tilemap)
        __builtin_trap();
    Matrix4x4f view;
    view.SetOrtho(-8.0f, 8.0f, -8.0f, 8.0f, -100.0f, 100.0f);
    Plane planes[6];
    ExtractProjectionPlanes(view, planes);

    // The first update starts the cells' objects; then every stored cell is refreshed.
    tilemap.Update();
    dynamic_array<Vector3Int> cells(kMemTempAlloc);
    for (const auto& cell : tilemap.GetTiles())
        cells.push_back(cell.first);
    for (const Vector3Int& cell : cells)
        tilemap.RefreshTile(cell);
    mergedTilemap.Update();
    dynamic_array<Vector3Int> mergedCells(kMemTempAlloc);
    for (const auto& cell : mergedTilemap.GetTiles())
        mergedCells.push_back(cell.first);

    int32_t box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const auto& cell : tilemap.GetAnimatedTiles())
    {
        box[0] = std::min(box[0], cell.first.x);
        box[1] = std::min(box[1], cell.first.y);
        box[2] = std::max(box[2], cell.first.x);
        box[3] = std::max(box[3], cell.first.y);
    }
    for (int frame = 0; frame < 10; ++frame)
    {
        InjectedClockTime::Advance(8);
        s_Time->Update();
        renderer.CameraPass(planes);
        tilemap.AddAnimationRegion(box[0], box[1], box[2], box[3]);
        tilemap.Update();
        // Every frame sprite a cell shows lies in the frame array.
        for (const auto& cell : tilemap.GetTiles())
            if ((cell.second.m_TileFlags & kTileFlagAnimationSprite) != 0 &&
                cell.second.frameSpriteIndex != kNoTileEntry &&
                cell.second.frameSpriteIndex >= tilemap.GetFrameSpriteArray().size())
                __builtin_trap();
        CheckChunks(renderer);
        int32_t firstX, firstY, lastX, lastY;
        renderer.EvictChunks(renderer.GetVisibleChunkRange(firstX, firstY, lastX, lastY));

        for (size_t e = size_t(frame); e < editCount; e += 10)
        {
            const uint8_t* edit = edits + e * 4;
            for (Tilemap* edited : {&tilemap, &mergedTilemap})
            {
                const dynamic_array<Vector3Int>& editable = edited == &tilemap ? cells : mergedCells;
                if (editable.empty())
                    continue;
                const Vector3Int& cell = editable[edit[0] % editable.size()];
                if ((edit[1] & 1) != 0)
                {
                    edited->ClearTileData(cell);
                    continue;
                }
                TilemapTileData data;
                data.sprite = s_Named[edit[1] >> 1 & 3];
                data.colliderType = int32_t(edit[2] % 4);
                data.flags = kTileFlagLockTransform;
                data.transform = Matrix4x4f::identity;
                data.transform.m_Data[12] =
                    edit[3] == 0xFF ? std::numeric_limits<float>::quiet_NaN() : float(int8_t(edit[3])) / 16.0f;
                edited->ApplyTileData(cell, data);
            }
        }
        if (frame == 5)
            composite.SetOffset(Vector2f(0.25f, 0.0f));
        mergedCollider.LateUpdate();
        collider.LateUpdate();
        // Every cell's fixture range lies inside the collider's fixtures.
        for (const auto& range : collider.GetCellShapeRanges())
            if (range.second.first > range.second.second || range.second.second >= collider.GetFixtures().size())
                __builtin_trap();
        if (PhysicsManager2D* physics = GetPhysicsManager2DPtr())
            physics->FixedUpdate();
    }
    DestroyObjectHighLevel(&gridObject);
    return 0;
}

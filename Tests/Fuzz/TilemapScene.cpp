// Fuzzes a tilemap the way a loaded scene brings it: the input is the tilemap's stored fields (everything after
// its behaviour's), read by the fast reader into a tilemap under a grid's game object and awoken as after a
// load while the world plays: its grid is found, its cells' objects are started in its first update, every
// stored cell is refreshed, ten frames of animation run over the whole stored box, and the grid's object is
// destroyed with everything below it.
//
// References in the input are instance IDs; each one is taken modulo the few objects made at start-up (none,
// two sprites, an inactive prefab, a tilemap's own grid object), so the input picks which of them a cell,
// frame or array entry names instead of guessing IDs. Duplicate keys, indices past the shared arrays, counts
// that disagree with the tiles, animation records without sprites and non-finite matrices all come from the
// bytes. Seeds: Tests/Fuzz/TilemapSceneSeeds (made by TilemapSceneSeeds.py).

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/EngineBringUp.h"
#include "Tests/Support/InjectedClockTime.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace
{
// The tilemap's own stored fields when it is empty: six counts, frame rate, colour, origin, size, anchor,
// orientation and its matrix.
constexpr size_t kEmptyOwnFields = 6 * 4 + 4 + 16 + 12 + 12 + 12 + 4 + 64;

InjectedClockTime s_Clock;
TimeManager* s_Time = nullptr;
InstanceID s_Named[4] = {};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

InstanceID Pick(InstanceID stored)
{
    return s_Named[uint32_t(stored) % 4];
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
    s_Named[1] = CreateObjectFromCode<Sprite>()->GetInstanceID();
    s_Named[2] = CreateObjectFromCode<Sprite>()->GetInstanceID();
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
    ReadObjectFast(tilemap, cache, 0, bytes.size());
    PickReferences(tilemap);
    tilemap.CheckConsistency();
    tilemap.AwakeFromLoad(kDidLoadFromDisk);
    if (tilemap.GetGrid() != gridObject.QueryComponent<Grid>())
        __builtin_trap();

    // The first update starts the cells' objects; then every stored cell is refreshed.
    tilemap.Update();
    dynamic_array<Vector3Int> cells(kMemTempAlloc);
    for (const auto& cell : tilemap.GetTiles())
        cells.push_back(cell.first);
    for (const Vector3Int& cell : cells)
        tilemap.RefreshTile(cell);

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
        tilemap.AddAnimationRegion(box[0], box[1], box[2], box[3]);
        tilemap.Update();
        // Every frame sprite a cell shows lies in the frame array.
        for (const auto& cell : tilemap.GetTiles())
            if ((cell.second.m_TileFlags & kTileFlagAnimationSprite) != 0 &&
                cell.second.frameSpriteIndex != kNoTileEntry &&
                cell.second.frameSpriteIndex >= tilemap.GetFrameSpriteArray().size())
                __builtin_trap();
    }
    DestroyObjectHighLevel(&gridObject);
    return 0;
}

/*
 * Stores baked navigation tiles with their build settings, converts tile blobs between byte orders
 * and edits the tile list. On a load that needs conversion, a blob's header is swapped first,
 * because the pass over its body reads counts from a native header. Older records supply part of
 * the settings through a separate parameter block. Updating the tiles compacts the list, so
 * indices held from before may no longer fit.
 */
#include "Modules/AI/Public/NavMeshData.h"

#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <utility>

ZORVA_IMPLEMENT_OBJECT(NavMeshData, 238, kTypeNoFlags)

namespace
{
// Copies through memcpy because the address inside a byte blob need not be aligned for T. Sizes
// other than two bytes take the 32-bit branch, so T must be two or four bytes wide.
template <class T> void SwapAt(uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    if constexpr (sizeof(T) == 2)
        value = T(__builtin_bswap16(uint16_t(value)));
    else
        value = T(__builtin_bswap32(uint32_t(value)));
    std::memcpy(at, &value, sizeof(T));
}

void SwapWords32(uint8_t* at, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        SwapAt<uint32_t>(at + i * 4);
}

} // namespace

bool NavMeshHeaderSwapEndian(uint8_t* data, size_t size)
{
    if (data == nullptr || size < sizeof(NavMeshTileHeader))
        return false;
    uint32_t magic, version;
    std::memcpy(&magic, data, 4);
    std::memcpy(&version, data + 4, 4);
    // Both byte orders are accepted, so the same call converts in either direction. The swapped
    // version is a literal, 16 with its bytes reversed, and does not follow kNavMeshVersion by
    // itself.
    const bool native = magic == kNavMeshMagic && version == uint32_t(kNavMeshVersion);
    const bool swapped = magic == __builtin_bswap32(kNavMeshMagic) && version == 0x10000000u;
    if (!native && !swapped)
        return false;
    // The header is swapped as a row of 32-bit words; a narrower or wider field in it would need
    // its own handling.
    SwapWords32(data, sizeof(NavMeshTileHeader) / 4);
    return true;
}

bool NavMeshDataSwapEndian(uint8_t* data, size_t size)
{
    if (data == nullptr || size < sizeof(NavMeshTileHeader))
        return false;
    NavMeshTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    // The header must be native here. When converting to the foreign order, this function
    // therefore has to run before NavMeshHeaderSwapEndian.
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion)
        return false;
    // The loops below trust the header's counts, so a blob whose size disagrees with them is
    // refused before any byte changes.
    if (NavMeshTileDataSize(header) != int64_t(size))
        return false;
    uint8_t* at = data + sizeof(NavMeshTileHeader);
    SwapWords32(at, size_t(header.vertCount) * 3);
    at += size_t(header.vertCount) * 12;
    // Each polygon has twelve 16-bit values in its first 24 bytes and a 32-bit one after them. The
    // step is sizeof(NavMeshPoly), so a change to that struct must be matched here.
    for (int32_t i = 0; i < header.polyCount; ++i, at += sizeof(NavMeshPoly))
    {
        for (int k = 0; k < 12; ++k)
            SwapAt<uint16_t>(at + k * 2);
        SwapAt<uint32_t>(at + 24);
    }
    for (int32_t i = 0; i < header.detailMeshCount; ++i, at += sizeof(NavMeshPolyDetail))
    {
        SwapAt<uint32_t>(at);
        SwapAt<uint32_t>(at + 4);
        SwapAt<uint16_t>(at + 8);
        SwapAt<uint16_t>(at + 10);
    }
    SwapWords32(at, size_t(header.detailVertCount) * 3);
    at += size_t(header.detailVertCount) * 12;
    // Four 16-bit values per triangle make 8 bytes each: three triangles are 12 swaps over 24
    // bytes.
    for (int32_t i = 0; i < header.detailTriCount * 4; ++i, at += 2)
        SwapAt<uint16_t>(at);
    for (int32_t i = 0; i < header.bvNodeCount; ++i, at += sizeof(NavMeshBVNode))
    {
        for (int k = 0; k < 6; ++k)
            SwapAt<uint16_t>(at + k * 2);
        SwapAt<uint32_t>(at + 12);
    }
    return true;
}

template <class TransferFunction> void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    // The blob is transferred as plain bytes, so its inner values still have the stored byte order
    // and need a pass of their own. An empty blob is skipped, as it has no header. A failed swap
    // is reported, and loading goes on.
    if (transfer.IsReading() && transfer.ConvertEndianess() && !m_MeshData.empty())
    {
        if (!NavMeshHeaderSwapEndian(m_MeshData.data(), m_MeshData.size()))
            ErrorString("!NavMeshHeaderSwapEndian(&data[0])");
        if (!NavMeshDataSwapEndian(m_MeshData.data(), m_MeshData.size()))
            ErrorString("!NavMeshDataSwapEndian(&data[0], data.size())");
    }
    transfer.Transfer(m_Hash, "m_Hash");
}

NavMeshData::NavMeshData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void NavMeshData::Reset()
{
    Super::Reset();
    m_NavMeshTiles.clear_dealloc();
    m_NavMeshBuildSettings = NavMeshBuildSettings();
    m_Heightmaps.clear_dealloc();
    m_HeightMeshes.clear_dealloc();
    m_OffMeshLinks.clear_dealloc();
    m_SourceBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_Rotation = Quaternionf::identity();
    m_Position = Vector3f(0, 0, 0);
    m_AgentTypeID = 0;
}

void NavMeshData::PrepareDestroy()
{
    // The manager is told to unload before the base class starts its teardown. It may be absent,
    // in which case there is nothing to unload.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadData(this);
    Super::PrepareDestroy();
}

void NavMeshData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
}

template <class TransferFunction> void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The order of these calls and of the Align calls is the stored layout, so reading and writing
    // must go through the same sequence.
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Members the stored record lacks leave their settings as they are.
        NavMeshParams params;
        // The block is filled from the current settings, then copied back after the read. Settings
        // outside these four, such as agentSlope, keep the values they had.
        params.walkableHeight = m_NavMeshBuildSettings.agentHeight;
        params.walkableRadius = m_NavMeshBuildSettings.agentRadius;
        params.walkableClimb = m_NavMeshBuildSettings.agentClimb;
        params.cellSize = m_NavMeshBuildSettings.cellSize;
        transfer.Transfer(params, "m_NavMeshParams");
        m_NavMeshBuildSettings.agentHeight = params.walkableHeight;
        m_NavMeshBuildSettings.agentRadius = params.walkableRadius;
        m_NavMeshBuildSettings.agentClimb = params.walkableClimb;
        m_NavMeshBuildSettings.cellSize = params.cellSize;
    }
    else
        transfer.Transfer(m_NavMeshBuildSettings, "m_NavMeshBuildSettings");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Align();
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Align();
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
    transfer.Align();
    transfer.Transfer(m_SourceBounds, "m_SourceBounds");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(NavMeshData)

void NavMeshData::UpdateTiles(const dynamic_array<int32_t>& remove, dynamic_array<NavMeshTileData>& added,
                              dynamic_array<int32_t>& addedIndices)
{
    addedIndices.clear();
    dynamic_array<NavMeshTileData> previous(kMemAI);
    // The old list is set aside so that the indices in remove keep referring to it while the new
    // list is built.
    previous.swap(m_NavMeshTiles);
    for (int32_t index : remove)
    {
        // Indices out of range are ignored, and a repeated index just clears the same tile again.
        if (index < 0 || size_t(index) >= previous.size())
            continue;
        previous[size_t(index)].m_MeshData.clear_dealloc();
        previous[size_t(index)].m_Hash = Hash128();
    }
    // Empty mesh data is the mark for removal, so a tile that was already empty is dropped as
    // well. The remaining tiles keep their order but move down.
    for (NavMeshTileData& tile : previous)
        if (!tile.m_MeshData.empty())
            m_NavMeshTiles.push_back(std::move(tile));
    for (NavMeshTileData& tile : added)
    {
        // Records the position before the push. With four tiles, remove {1} and two added, the old
        // tiles 0, 2, 3 become 0, 1, 2 and the new ones get 3 and 4.
        addedIndices.push_back(int32_t(m_NavMeshTiles.size()));
        m_NavMeshTiles.push_back(std::move(tile));
    }
    // The tiles were moved from, so the caller gets its list back empty.
    added.clear();
}

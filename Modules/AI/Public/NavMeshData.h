#pragma once
// The asset of one baked navigation surface: its tiles as byte blobs (read in place by the run-time mesh),
// the build settings of the bake, height data, the off-mesh links the bake found, the source bounds, the
// surface's placement and its agent type. Blobs stored in the other byte order are converted on reading.

#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

// The mesh reads a blob's words in place, so blobs keep word alignment whatever the allocator gives bytes.
typedef dynamic_array<uint8_t, 16> NavMeshTileBlob;

struct NavMeshTileData
{
    NavMeshTileBlob m_MeshData{kMemAI};
    Hash128 m_Hash;

    static const char* GetTypeString() { return "NavMeshTileData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HeightmapData
{
    Vector3f position = Vector3f(0, 0, 0);
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }
};

struct HeightMeshBVNode
{
    Vector3f min = Vector3f(0, 0, 0);
    Vector3f max = Vector3f(0, 0, 0);
    int32_t i = 0;
    int32_t n = 0;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(i, "i");
        transfer.Transfer(n, "n");
    }
};

struct HeightMeshData
{
    dynamic_array<Vector3f> m_Vertices{kMemAI};
    dynamic_array<int32_t> m_Indices{kMemAI};
    AABB m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    dynamic_array<HeightMeshBVNode> m_Nodes{kMemAI};

    static const char* GetTypeString() { return "HeightMeshData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Align();
        transfer.Transfer(m_Indices, "m_Indices");
        transfer.Align();
        transfer.Transfer(m_Bounds, "m_Bounds");
        transfer.Transfer(m_Nodes, "m_Nodes");
        transfer.Align();
    }
};

struct AutoOffMeshLinkData
{
    Vector3f m_Start = Vector3f(0, 0, 0);
    Vector3f m_End = Vector3f(0, 0, 0);
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0;
    uint8_t m_LinkDirection = 0;

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_LinkType, "m_LinkType");
        transfer.Transfer(m_Area, "m_Area");
        transfer.Transfer(m_LinkDirection, "m_LinkDirection");
    }
};

// The bake's settings record of the first class version, read in place of the build settings.
struct NavMeshParams
{
    float walkableHeight = 2.0f;
    float walkableRadius = 0.5f;
    float walkableClimb = 0.4f;
    float cellSize = 1.0f / 6.0f;

    static const char* GetTypeString() { return "NavMeshParams"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(walkableHeight, "walkableHeight");
        transfer.Transfer(walkableRadius, "walkableRadius");
        transfer.Transfer(walkableClimb, "walkableClimb");
        transfer.Transfer(cellSize, "cellSize");
    }
};

class NavMeshData final : public NamedObject
{
    ZORVA_DECLARE_OBJECT(NavMeshData, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    NavMeshData(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The run-time mesh reads the tiles in place: every surface of the data goes first.
    void PrepareDestroy() override;

    // Replaces the tiles named by remove (indices outside the list are ignored) by added, which is left empty;
    // the other tiles keep their order and move down; addedIndices receives where the new ones went.
    void UpdateTiles(const dynamic_array<int32_t>& remove, dynamic_array<NavMeshTileData>& added,
                     dynamic_array<int32_t>& addedIndices);

    const dynamic_array<NavMeshTileData>& GetNavMeshTiles() const { return m_NavMeshTiles; }
    dynamic_array<NavMeshTileData>& GetNavMeshTilesMutable() { return m_NavMeshTiles; }
    const NavMeshBuildSettings& GetNavMeshBuildSettings() const { return m_NavMeshBuildSettings; }
    void SetNavMeshBuildSettings(const NavMeshBuildSettings& settings) { m_NavMeshBuildSettings = settings; }
    const dynamic_array<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }
    const dynamic_array<HeightMeshData>& GetHeightMeshes() const { return m_HeightMeshes; }
    dynamic_array<HeightMeshData>& GetHeightMeshesMutable() { return m_HeightMeshes; }
    const dynamic_array<AutoOffMeshLinkData>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    dynamic_array<AutoOffMeshLinkData>& GetOffMeshLinksMutable() { return m_OffMeshLinks; }
    const AABB& GetSourceBounds() const { return m_SourceBounds; }
    void SetSourceBounds(const AABB& bounds) { m_SourceBounds = bounds; }
    const Quaternionf& GetRotation() const { return m_Rotation; }
    const Vector3f& GetPosition() const { return m_Position; }
    void SetPlacement(const Vector3f& position, const Quaternionf& rotation)
    {
        m_Position = position;
        m_Rotation = rotation;
    }
    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t agentTypeID) { m_AgentTypeID = agentTypeID; }

private:
    dynamic_array<NavMeshTileData> m_NavMeshTiles{kMemAI};
    NavMeshBuildSettings m_NavMeshBuildSettings;
    dynamic_array<HeightmapData> m_Heightmaps{kMemAI};
    dynamic_array<HeightMeshData> m_HeightMeshes{kMemAI};
    dynamic_array<AutoOffMeshLinkData> m_OffMeshLinks{kMemAI};
    AABB m_SourceBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Quaternionf m_Rotation = Quaternionf::identity();
    Vector3f m_Position = Vector3f(0, 0, 0);
    int32_t m_AgentTypeID = 0;
};

// Byte order of a tile blob's header: accepts either order (magic and version 16 read either way) and
// reverses its eighteen words. False for anything else, or fewer than the header's bytes.
bool NavMeshHeaderSwapEndian(uint8_t* data, size_t size);
// The arrays of a blob whose header is already in the reader's order. The size from the header's counts is
// checked first: a blob of another size converts nothing.
bool NavMeshDataSwapEndian(uint8_t* data, size_t size);

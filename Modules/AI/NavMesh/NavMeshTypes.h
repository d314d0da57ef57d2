#pragma once
// The records of the run-time navigation mesh: status words, 64-bit polygon references, the tile blob's
// stored layout (read in place, so every record has its stored size) and the mesh's own tile, link and
// off-mesh connection records.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

typedef uint32_t NavStatus;
enum : NavStatus
{
    kNavStatusFailure = 0x80000000u,
    kNavStatusSuccess = 0x40000000u,
    kNavStatusInProgress = 0x20000000u,
    kNavStatusDetailMask = 0x00FFFFFFu,
    kNavStatusBadMagic = 0x1,
    kNavStatusBadVersion = 0x2,
    kNavStatusNoMemory = 0x4,
    kNavStatusBadArgument = 0x8,
    kNavStatusResultFull = 0x10,
    kNavStatusPoolExhausted = 0x20,
    kNavStatusIncomplete = 0x40,
};

inline bool NavStatusFailed(NavStatus status)
{
    return (status & kNavStatusFailure) != 0;
}
inline bool NavStatusSucceeded(NavStatus status)
{
    return (status & kNavStatusSuccess) != 0;
}

// Bits 0-15 polygon (or connection slot), 16-19 kind, 20-47 tile slot, 48-63 salt; 0 names nothing.
typedef uint64_t NavMeshPolyRef;

enum NavMeshPolyKind : uint32_t
{
    kPolyKindGround = 0,
    kPolyKindOffMeshConnection = 1,
};

constexpr uint64_t kNavMeshTileIndexMask = 0xfffffff;
constexpr uint32_t kNavMeshSaltMask = 0xffff;

inline uint32_t DecodePolyIndex(NavMeshPolyRef ref)
{
    return uint32_t(ref & 0xffff);
}
inline uint32_t DecodePolyKind(NavMeshPolyRef ref)
{
    return uint32_t((ref >> 16) & 0xf);
}
inline uint32_t DecodeTileIndex(NavMeshPolyRef ref)
{
    return uint32_t((ref >> 20) & kNavMeshTileIndexMask);
}
inline uint32_t DecodeSalt(NavMeshPolyRef ref)
{
    return uint32_t(ref >> 48);
}
inline NavMeshPolyRef EncodeTileRef(uint32_t salt, uint32_t tileIndex)
{
    return (NavMeshPolyRef(salt & kNavMeshSaltMask) << 48) | (NavMeshPolyRef(tileIndex & kNavMeshTileIndexMask) << 20);
}
inline NavMeshPolyRef EncodeOffMeshRef(uint32_t salt, uint32_t slot)
{
    return (NavMeshPolyRef(salt & kNavMeshSaltMask) << 48) | 0xfffffff00000ull | 0x10000ull | (slot & 0xffff);
}
inline bool IsOffMeshConnectionRef(NavMeshPolyRef ref)
{
    return DecodePolyKind(ref) == kPolyKindOffMeshConnection;
}
// Salts run 1 .. 65535 and never become 0.
inline uint32_t NextSalt(uint32_t salt)
{
    const uint32_t next = (salt + 1) & kNavMeshSaltMask;
    return next == 0 ? 1 : next;
}

constexpr uint32_t kNavMeshMagic = 0x444e4156; // 'D' 'N' 'A' 'V'
constexpr int32_t kNavMeshVersion = 16;
constexpr int kNavMeshMaxVertsPerPoly = 6;
constexpr uint16_t kNavMeshExtLink = 0x8000;
constexpr uint8_t kNavMeshLinkInternal = 0xff;
constexpr int kNavMeshAreaCount = 32;

struct NavMeshTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t agentTypeID;
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};
static_assert(sizeof(NavMeshTileHeader) == 72, "stored tile header");

struct NavMeshPoly
{
    uint16_t verts[kNavMeshMaxVertsPerPoly];
    uint16_t neis[kNavMeshMaxVertsPerPoly];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t area;
    uint8_t padding[2];
};
static_assert(sizeof(NavMeshPoly) == 32, "stored polygon");

struct NavMeshPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};
static_assert(sizeof(NavMeshPolyDetail) == 12, "stored detail mesh");

struct NavMeshBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};
static_assert(sizeof(NavMeshBVNode) == 16, "stored BV node");
static_assert(sizeof(Vector3f) == 12, "stored vertex");

// The blob's size from its header's counts; -1 when a count is negative. Summed in 64 bits, so no count
// can wrap it around to a plausible size.
inline int64_t NavMeshTileDataSize(const NavMeshTileHeader& header)
{
    const int32_t counts[] = {header.vertCount,       header.polyCount,      header.detailMeshCount,
                              header.detailVertCount, header.detailTriCount, header.bvNodeCount};
    const int64_t sizes[] = {12, 32, 12, 12, 8, 16};
    int64_t total = int64_t(sizeof(NavMeshTileHeader));
    for (int i = 0; i < 6; ++i)
    {
        if (counts[i] < 0)
            return -1;
        total += int64_t(counts[i]) * sizes[i];
    }
    return total;
}

struct NavMeshLink
{
    NavMeshPolyRef ref;
    int32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

struct NavMeshTile
{
    int32_t surfaceId;
    uint32_t salt;
    const NavMeshTileHeader* header;
    int32_t* firstLink;
    const NavMeshPoly* polys;
    const Vector3f* verts;
    const NavMeshPolyDetail* detailMeshes;
    const Vector3f* detailVerts;
    const uint16_t* detailTris; // four words per triangle
    const NavMeshBVNode* bvTree;
    const uint8_t* data;
    int32_t dataSize;
    uint32_t flags;
    int32_t next;
    Quaternionf rotation;
    Vector3f position;
    int32_t hasTransform;
};

enum NavMeshTileFlags : uint32_t
{
    kTileFreeData = 1,
};

struct OffMeshConnectionEnd
{
    Vector3f point;
    Vector3f segmentStart;
    Vector3f segmentEnd;
    NavMeshPolyRef connectedRef;
};

struct OffMeshConnection
{
    int32_t agentTypeID;
    Vector3f boundsMin;
    Vector3f boundsMax;
    OffMeshConnectionEnd ends[2];
    Vector3f axis;
    Vector3f up;
    Vector3f sideAxis;
    float width;
    float costModifier;
    uint8_t linkDirection;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userId;
    int32_t firstLink;
    uint32_t salt;
    int32_t next;
    // A free slot keeps its salt, so the salt alone cannot tell a forged reference to a free slot.
    bool inUse;
};

struct OffMeshConnectionParams
{
    Vector3f start;
    Vector3f end;
    Vector3f up;
    float width;
    float costModifier;
    uint8_t linkDirection;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userId;
    int32_t agentTypeID;
};

// Slot set-up when a free list grows: the slot's contents besides its next field.
inline void InitFreeListSlot(NavMeshLink&) {}
inline void InitFreeListSlot(NavMeshTile& tile)
{
    tile.salt = 1;
    tile.header = nullptr;
}
void InitFreeListSlot(OffMeshConnection& connection);

// The receiver of polygon queries: polygons of one tile, at most 32 at a time.
class NavMeshProcessCallback
{
public:
    virtual void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly** polys,
                                 int count) = 0;

protected:
    ~NavMeshProcessCallback() = default;
};

#pragma once
// Our occlusion kit: precomputed visibility between the cells of a baked scene. A tome lists axis-aligned
// cells, the static objects in each cell, gates (openings that may close, such as doors) between cells, and
// per cell the precomputed links that say which cells are seen from it, directly or through one gate. A
// view query finds the camera's cell, follows its links whose gates are open and lists the objects of the
// cells seen that lie in the view's frustum; its occlusion buffer keeps the boxes of the cells seen, against
// which any other box is tested. Everything the kit reads from a tome was checked when the tome was bound;
// the kit allocates nothing: callers hand it every buffer, at the sizes below.
//
// Tome bytes, little-endian 32-bit words throughout:
//   header   magic "ZTOM", version, total size, object count, cell count, gate count, link count, 0
//   objects  user index, cell, box min xyz, box max xyz
//   cells    box min xyz, box max xyz, first link, link count
//   gates    user index, cell a, cell b, box min xyz, box max xyz
//   links    seen cell, gate (kNoGate when seen directly)

#include <cstddef>
#include <cstdint>

namespace umbra
{
constexpr uint32_t kTomeMagic = 0x4D4F545Au; // "ZTOM"
constexpr uint32_t kTomeVersion = 2;
constexpr uint32_t kNoGate = 0xFFFFFFFFu;
// Bounds a query context can hold its per-cell marks for.
constexpr uint32_t kMaxCells = 65536;
constexpr uint32_t kMaxGates = 65536;
constexpr uint32_t kMaxObjects = 1u << 22;

constexpr size_t kOcclusionBufferSize = 67584;
constexpr size_t kShadowCullerSize = 53248;
constexpr size_t kQueryContextSize = 102400;

// Result codes of a view query.
enum QueryResult : int32_t
{
    kQueryOk = 0,
    kQueryContextTooSmall = 3,
    // The camera stands in no cell: the tome cannot answer for it.
    kQueryOutsideCells = 5,
};

enum TomeStatus : int32_t
{
    kTomeOk = 0,
    kTomeMalformed = 1,
    // Our own tome of an older version: it must be baked again.
    kTomeDeprecated = 2,
};

struct Box
{
    float min[3];
    float max[3];
};

struct TomeHeader
{
    uint32_t magic;
    uint32_t version;
    uint32_t size;
    uint32_t objectCount;
    uint32_t cellCount;
    uint32_t gateCount;
    uint32_t linkCount;
    uint32_t reserved;
};

struct TomeObject
{
    uint32_t userIndex;
    uint32_t cell;
    Box box;
};

struct TomeCell
{
    Box box;
    uint32_t firstLink;
    uint32_t linkCount;
};

struct TomeGate
{
    uint32_t userIndex;
    uint32_t cellA;
    uint32_t cellB;
    Box box;
};

struct TomeLink
{
    uint32_t cell;
    uint32_t gate;
};

// A checked view over tome bytes, which must stay in place (4-byte aligned) while it is used.
struct Tome
{
    const uint8_t* data;
    uint32_t size;
    const TomeHeader* header;
    const TomeObject* objects;
    const TomeCell* cells;
    const TomeGate* gates;
    const TomeLink* links;
};

// Checks every count, index and box of the bytes; fills `tome` only when they are sound.
TomeStatus BindTome(const void* data, size_t size, Tome& tome);

// One bit per gate, 1 = open.
size_t GateStateSize(const Tome& tome);
void InitGateStates(const Tome& tome, uint32_t* states, bool open);
void SetGate(uint32_t* states, uint32_t gate, bool open);
bool IsGateOpen(const uint32_t* states, uint32_t gate);

struct ViewQuery
{
    float position[3];
    // Planes (nx, ny, nz, d): a point p is inside when n·p + d >= 0.
    float planes[6][4];
    int32_t planeCount;
};

// Lists of one visibility: object indices and cell indices, with their capacities, and the occlusion buffer.
struct VisibilityLists
{
    int32_t* objects;
    int32_t objectCount;
    int32_t objectCapacity;
    int32_t* cells;
    int32_t cellCount;
    int32_t cellCapacity;
    void* occlusionBuffer;
};

// An occlusion buffer that no query filled lets every box pass.
void ClearOcclusionBuffer(void* buffer);
// Part `part` of `partCount`: every part marks the cells seen and writes them with the frustum into the
// buffer; it lists the seen objects of its share of the object table only. `gateStates` null: all open.
QueryResult QueryView(const Tome& tome, const uint32_t* gateStates, const ViewQuery& query, int32_t part,
                      int32_t partCount, VisibilityLists& out, void* context, size_t contextSize);
// Unites the lists of `others` into `into` (each index once, first seen first) and merges the buffers.
// objectMarks and cellMarks: (count + 7) / 8 bytes each, for the tome's object and cell counts.
void CombineVisibility(const Tome& tome, VisibilityLists& into, const VisibilityLists* others, int32_t count,
                       uint8_t* objectMarks, uint8_t* cellMarks);

// A box passes when it meets the frustum and a cell seen (or the buffer holds no answer).
bool TestBox(const void* occlusionBuffer, const Box& box);
// A sphere meets a cell seen and the frustum.
bool TestSphere(const void* occlusionBuffer, const float centre[3], float radius);

struct ShadowQuery
{
    // Directional: the direction light travels; otherwise the light's position.
    float direction[3];
    float position[3];
    float range;
    uint32_t directional;
};

// Casters that can shadow what the camera sees: a caster's box must meet a seen cell swept towards the light.
void ClearShadowCuller(void* culler);
// Only the seen cells that meet the light's split planes (none: every seen cell) shade into this culler.
void QueryShadowCuller(void* culler, const void* occlusionBuffer, const ShadowQuery& query, const float (*planes)[4],
                       int32_t planeCount);
bool TestShadowCaster(const void* culler, const Box& box);
} // namespace umbra

/*
 * Finds what a camera can see in a scene split into cells, and lets later tests ask whether a box,
 * a sphere or a shadow caster may be visible. BindTome checks a block of data and gives a view
 * into it; QueryView finds the camera's cell, follows its links through open gates, and fills
 * index lists and an occlusion buffer. CombineVisibility merges the results of several queries,
 * and QueryShadowCuller turns the buffer into boxes that TestShadowCaster reads. All state lives
 * in memory the caller hands in, so a buffer or culler must be cleared or filled before it is
 * tested. Where knowledge is missing, the tests answer "visible".
 */
#include "Platform/Umbra/UmbraKit.h"

#include <cmath>
#include <cstring>

namespace umbra
{
namespace
{
enum BufferState : uint32_t
{
    // No query wrote the buffer: it knows nothing, so nothing is hidden.
    kBufferEmpty = 0,
    // The planes and the boxes of all seen cells are there, so a box that meets none of them is
    // hidden.
    kBufferAnswered = 1,
    // More cells were seen than the buffer holds: only the frustum is tested.
    kBufferFrustumOnly = 2,
};

// Start of the caller's raw buffer; the boxes of the seen cells follow it directly.
struct BufferHeader
{
    uint32_t state;
    uint32_t planeCount;
    float planes[6][4];
    uint32_t boxCount;
    uint32_t reserved;
};
// Rounded down, so the last box still ends inside the buffer.
constexpr uint32_t kBufferBoxCapacity = uint32_t((kOcclusionBufferSize - sizeof(BufferHeader)) / sizeof(Box));

// Start of the shadow culler's memory, followed by its boxes. `state` takes kBufferEmpty or
// kBufferAnswered from BufferState.
struct CullerHeader
{
    uint32_t state;
    uint32_t boxCount;
    uint32_t reserved[2];
};
constexpr uint32_t kCullerBoxCapacity = uint32_t((kShadowCullerSize - sizeof(CullerHeader)) / sizeof(Box));

// BindTome lays these types straight over the bytes, so a padded or resized record would shift
// every table after it.
static_assert(sizeof(TomeHeader) == 32 && sizeof(TomeObject) == 32 && sizeof(TomeCell) == 32 &&
                  sizeof(TomeGate) == 36 && sizeof(TomeLink) == 8,
              "tome records are packed 32-bit words");

// Refuses NaN, infinity and turned-round limits; a flat box with min equal to max passes.
bool IsSoundBox(const Box& box)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i]) || box.min[i] > box.max[i])
            return false;
    return true;
}

// Boxes that just touch count as meeting.
bool BoxesMeet(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i])
            return false;
    return true;
}

bool Contains(const Box& box, const float point[3])
{
    for (int i = 0; i < 3; ++i)
        if (point[i] < box.min[i] || point[i] > box.max[i])
            return false;
    return true;
}

// Inside is where a plane's value is zero or more. Each plane is tested on its own, so a box near
// a frustum edge may pass though it lies outside; it errs towards visible. With no planes
// everything passes.
bool BoxInPlanes(const Box& box, const float (*planes)[4], uint32_t count)
{
    for (uint32_t p = 0; p < count; ++p)
    {
        float distance = planes[p][3];
        for (int i = 0; i < 3; ++i)
        {
            const float centre = 0.5f * (box.min[i] + box.max[i]);
            const float extent = 0.5f * (box.max[i] - box.min[i]);
            // Adding the extent gives the value at the corner farthest along the normal. For x
            // from 0 to 2 and the plane (1, 0, 0, -3) that is -3 + 1 + 1 = -1, so the box is out.
            distance += planes[p][i] * centre + std::fabs(planes[p][i]) * extent;
        }
        if (distance < 0.0f)
            return false;
    }
    return true;
}

// The radius is compared with the plane's value directly, so the normals must have unit length;
// BoxInPlanes has no such need.
bool SphereInPlanes(const float centre[3], float radius, const float (*planes)[4], uint32_t count)
{
    for (uint32_t p = 0; p < count; ++p)
        if (planes[p][0] * centre[0] + planes[p][1] * centre[1] + planes[p][2] * centre[2] + planes[p][3] < -radius)
            return false;
    return true;
}

bool SphereMeetsBox(const float centre[3], float radius, const Box& box)
{
    float distance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // The centre clamped to the box is its nearest point. For a box from 0 to 1 on each axis
        // and a centre at (3, 1, 1), the squared distance is 4, so a radius of 2 just touches.
        const float nearest = centre[i] < box.min[i] ? box.min[i] : (centre[i] > box.max[i] ? box.max[i] : centre[i]);
        distance += (centre[i] - nearest) * (centre[i] - nearest);
    }
    return distance <= radius * radius;
}

BufferHeader& HeaderOf(void* buffer)
{
    return *static_cast<BufferHeader*>(buffer);
}
const BufferHeader& HeaderOf(const void* buffer)
{
    return *static_cast<const BufferHeader*>(buffer);
}
Box* BoxesOf(void* buffer)
{
    return reinterpret_cast<Box*>(static_cast<uint8_t*>(buffer) + sizeof(BufferHeader));
}
const Box* BoxesOf(const void* buffer)
{
    return reinterpret_cast<const Box*>(static_cast<const uint8_t*>(buffer) + sizeof(BufferHeader));
}

// One bit per index, lowest bit first: index 10 is bit 2 of byte 1.
bool Marked(const uint8_t* marks, uint32_t index)
{
    return (marks[index >> 3] & (1u << (index & 7))) != 0;
}
void Mark(uint8_t* marks, uint32_t index)
{
    marks[index >> 3] = uint8_t(marks[index >> 3] | (1u << (index & 7)));
}

// Appends the entries of `from` not yet marked, marking them; the list keeps its capacity.
void UniteInto(int32_t* list, int32_t& count, int32_t capacity, const int32_t* from, int32_t fromCount, uint8_t* marks,
               uint32_t limit)
{
    for (int32_t i = 0; i < fromCount; ++i)
    {
        const int32_t index = from[i];
        if (index < 0 || uint32_t(index) >= limit || Marked(marks, uint32_t(index)))
            continue;
        // Marked even when the list is full, so an index that finds no room is dropped for good.
        Mark(marks, uint32_t(index));
        if (count < capacity)
            list[count++] = index;
    }
}
} // namespace

// Checks every index and range once, so that the queries can follow them unchecked. The view
// points into `data`, which must stay in place and unchanged as long as the tome is used.
TomeStatus BindTome(const void* data, size_t size, Tome& tome)
{
    if (data == nullptr || size < sizeof(TomeHeader) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kTomeMalformed;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const TomeHeader* header = reinterpret_cast<const TomeHeader*>(bytes);
    if (header->magic != kTomeMagic)
        return kTomeMalformed;
    // Tested before the sizes, so data of an earlier version is reported as such and not as
    // malformed.
    if (header->version < kTomeVersion)
        return kTomeDeprecated;
    if (header->version != kTomeVersion || header->size != size || header->objectCount > kMaxObjects ||
        header->cellCount > kMaxCells || header->gateCount > kMaxGates || header->linkCount > kMaxCells * 64u)
        return kTomeMalformed;
    // Summed in 64 bits so that large counts cannot wrap round to a matching size.
    const uint64_t expected = uint64_t(sizeof(TomeHeader)) + uint64_t(header->objectCount) * sizeof(TomeObject) +
                              uint64_t(header->cellCount) * sizeof(TomeCell) +
                              uint64_t(header->gateCount) * sizeof(TomeGate) +
                              uint64_t(header->linkCount) * sizeof(TomeLink);
    if (expected != size)
        return kTomeMalformed;

    Tome view;
    view.data = bytes;
    view.size = uint32_t(size);
    view.header = header;
    view.objects = reinterpret_cast<const TomeObject*>(bytes + sizeof(TomeHeader));
    view.cells = reinterpret_cast<const TomeCell*>(view.objects + header->objectCount);
    view.gates = reinterpret_cast<const TomeGate*>(view.cells + header->cellCount);
    view.links = reinterpret_cast<const TomeLink*>(view.gates + header->gateCount);
    for (uint32_t i = 0; i < header->objectCount; ++i)
        if (view.objects[i].cell >= header->cellCount || !IsSoundBox(view.objects[i].box))
            return kTomeMalformed;
    for (uint32_t i = 0; i < header->cellCount; ++i)
    {
        const TomeCell& cell = view.cells[i];
        // The sum is widened too: a firstLink near the 32-bit limit would otherwise wrap and pass.
        if (uint64_t(cell.firstLink) + cell.linkCount > header->linkCount || !IsSoundBox(cell.box))
            return kTomeMalformed;
    }
    for (uint32_t i = 0; i < header->gateCount; ++i)
    {
        const TomeGate& gate = view.gates[i];
        if (gate.cellA >= header->cellCount || gate.cellB >= header->cellCount || !IsSoundBox(gate.box))
            return kTomeMalformed;
    }
    for (uint32_t i = 0; i < header->linkCount; ++i)
    {
        const TomeLink& link = view.links[i];
        if (link.cell >= header->cellCount || (link.gate != kNoGate && link.gate >= header->gateCount))
            return kTomeMalformed;
    }
    // Assigned last, so the caller's tome is untouched on any failure.
    tome = view;
    return kTomeOk;
}

// Whole 32-bit words: 40 gates take 2 words, or 8 bytes.
size_t GateStateSize(const Tome& tome)
{
    return size_t((tome.header->gateCount + 31u) / 32u) * sizeof(uint32_t);
}

void InitGateStates(const Tome& tome, uint32_t* states, bool open)
{
    std::memset(states, open ? 0xFF : 0, GateStateSize(tome));
}

// Gate 37 is bit 5 of word 1. The index is not checked and must be below the tome's gate count.
void SetGate(uint32_t* states, uint32_t gate, bool open)
{
    if (open)
        states[gate >> 5] |= 1u << (gate & 31u);
    else
        states[gate >> 5] &= ~(1u << (gate & 31u));
}

// Without a state array every gate counts as open.
bool IsGateOpen(const uint32_t* states, uint32_t gate)
{
    return states == nullptr || (states[gate >> 5] & (1u << (gate & 31u))) != 0;
}

// Zeroing the header is enough: it sets kBufferEmpty and a box count of 0, so old boxes behind it
// are not read.
void ClearOcclusionBuffer(void* buffer)
{
    std::memset(buffer, 0, sizeof(BufferHeader));
}

// Each part marks the same cells and writes the same buffer, but tests just its own share of the
// objects. `context` is scratch memory of at least one byte per cell.
QueryResult QueryView(const Tome& tome, const uint32_t* gateStates, const ViewQuery& query, int32_t part,
                      int32_t partCount, VisibilityLists& out, void* context, size_t contextSize)
{
    const TomeHeader& header = *tome.header;
    // Emptied before the checks, so an early return leaves both lists empty; the occlusion buffer
    // is not written in that case.
    out.objectCount = 0;
    out.cellCount = 0;
    if (context == nullptr || contextSize < header.cellCount)
        return kQueryContextTooSmall;
    // The cell count stands for "not found". Where cell boxes overlap or touch, the lowest index
    // wins.
    uint32_t camera = header.cellCount;
    for (uint32_t i = 0; i < header.cellCount && camera == header.cellCount; ++i)
        if (Contains(tome.cells[i].box, query.position))
            camera = i;
    if (camera == header.cellCount)
        return kQueryOutsideCells;

    // One byte per cell: 1 when seen from the camera's cell.
    uint8_t* seen = static_cast<uint8_t*>(context);
    std::memset(seen, 0, header.cellCount);
    seen[camera] = 1;
    const TomeCell& from = tome.cells[camera];
    // One step only: the links of linked cells are not followed. A cell with several links is seen
    // when one of them has no gate or an open one.
    for (uint32_t i = 0; i < from.linkCount; ++i)
    {
        const TomeLink& link = tome.links[from.firstLink + i];
        if (link.gate == kNoGate || IsGateOpen(gateStates, link.gate))
            seen[link.cell] = 1;
    }

    // Kept within 0 to 6, the number of planes the header can hold.
    const uint32_t planeCount = query.planeCount < 0 ? 0u : (query.planeCount > 6 ? 6u : uint32_t(query.planeCount));
    BufferHeader& buffer = HeaderOf(out.occlusionBuffer);
    buffer.state = kBufferAnswered;
    buffer.planeCount = planeCount;
    std::memcpy(buffer.planes, query.planes, sizeof(buffer.planes));
    buffer.boxCount = 0;
    Box* boxes = BoxesOf(out.occlusionBuffer);
    for (uint32_t i = 0; i < header.cellCount; ++i)
    {
        if (seen[i] == 0)
            continue;
        if (out.cellCount < out.cellCapacity)
            out.cells[out.cellCount++] = int32_t(i);
        // Dropping a box would hide what is in that cell, so an overflow gives up the box test
        // instead.
        if (buffer.boxCount < kBufferBoxCapacity)
            boxes[buffer.boxCount++] = tome.cells[i].box;
        else
            buffer.state = kBufferFrustumOnly;
    }

    if (partCount < 1)
        partCount = 1;
    // A part out of range still gets its cells and buffer, but no objects.
    if (part < 0 || part >= partCount)
        return kQueryOk;
    const uint64_t count = header.objectCount;
    // Neighbouring parts meet without gap or overlap: 10 objects in 3 parts give 0 to 3, 3 to 6
    // and 6 to 10, the end excluded.
    const uint32_t first = uint32_t(count * uint64_t(part) / uint64_t(partCount));
    const uint32_t end = uint32_t(count * uint64_t(part + 1) / uint64_t(partCount));
    for (uint32_t i = first; i < end && out.objectCount < out.objectCapacity; ++i)
    {
        const TomeObject& object = tome.objects[i];
        if (seen[object.cell] != 0 && BoxInPlanes(object.box, buffer.planes, planeCount))
            out.objects[out.objectCount++] = int32_t(i);
    }
    return kQueryOk;
}

// The marks need one bit per object and per cell, rounded up to bytes. The planes stay those of
// the first filled buffer, so the buffers should come from the same view.
void CombineVisibility(const Tome& tome, VisibilityLists& into, const VisibilityLists* others, int32_t count,
                       uint8_t* objectMarks, uint8_t* cellMarks)
{
    const uint32_t objects = tome.header->objectCount, cells = tome.header->cellCount;
    std::memset(objectMarks, 0, (objects + 7) / 8);
    std::memset(cellMarks, 0, (cells + 7) / 8);
    int32_t objectCount = 0, cellCount = 0;
    // The list is read and written in place, which works because the write position never passes
    // the read position: {4, 4, 7} becomes {4, 7}. This also marks its entries before the others
    // are added.
    UniteInto(into.objects, objectCount, into.objectCapacity, into.objects, into.objectCount, objectMarks, objects);
    UniteInto(into.cells, cellCount, into.cellCapacity, into.cells, into.cellCount, cellMarks, cells);
    BufferHeader& buffer = HeaderOf(into.occlusionBuffer);
    Box* boxes = BoxesOf(into.occlusionBuffer);
    for (int32_t o = 0; o < count; ++o)
    {
        const VisibilityLists& other = others[o];
        UniteInto(into.objects, objectCount, into.objectCapacity, other.objects, other.objectCount, objectMarks,
                  objects);
        UniteInto(into.cells, cellCount, into.cellCapacity, other.cells, other.cellCount, cellMarks, cells);
        const BufferHeader& from = HeaderOf(other.occlusionBuffer);
        if (from.state == kBufferEmpty)
            continue;
        // Takes over state and planes, then sets the count to 0, as the boxes themselves are still
        // to be copied below.
        if (buffer.state == kBufferEmpty)
        {
            std::memcpy(&buffer, &from, sizeof(BufferHeader));
            buffer.boxCount = 0;
        }
        else if (from.state == kBufferFrustumOnly)
            buffer.state = kBufferFrustumOnly;
        const Box* fromBoxes = BoxesOf(other.occlusionBuffer);
        for (uint32_t b = 0; b < from.boxCount && b < kBufferBoxCapacity; ++b)
        {
            bool known = false;
            // Parts of one view hold the same cell boxes bit for bit, so comparing bytes is enough
            // to keep each one once.
            for (uint32_t k = 0; k < buffer.boxCount && !known; ++k)
                known = std::memcmp(&boxes[k], &fromBoxes[b], sizeof(Box)) == 0;
            if (known)
                continue;
            if (buffer.boxCount < kBufferBoxCapacity)
                boxes[buffer.boxCount++] = fromBoxes[b];
            else
                buffer.state = kBufferFrustumOnly;
        }
    }
    into.objectCount = objectCount;
    into.cellCount = cellCount;
}

// False means surely hidden; true means it may be seen. The planes come first, as they hold even
// when the box list is incomplete.
bool TestBox(const void* occlusionBuffer, const Box& box)
{
    const BufferHeader& buffer = HeaderOf(occlusionBuffer);
    if (buffer.state == kBufferEmpty)
        return true;
    if (!BoxInPlanes(box, buffer.planes, buffer.planeCount > 6 ? 6u : buffer.planeCount))
        return false;
    if (buffer.state == kBufferFrustumOnly)
        return true;
    const Box* boxes = BoxesOf(occlusionBuffer);
    for (uint32_t i = 0; i < buffer.boxCount && i < kBufferBoxCapacity; ++i)
        if (BoxesMeet(boxes[i], box))
            return true;
    return false;
}

// Same order of answers as TestBox, with the sphere's own plane and box tests.
bool TestSphere(const void* occlusionBuffer, const float centre[3], float radius)
{
    const BufferHeader& buffer = HeaderOf(occlusionBuffer);
    if (buffer.state == kBufferEmpty)
        return true;
    if (!SphereInPlanes(centre, radius, buffer.planes, buffer.planeCount > 6 ? 6u : buffer.planeCount))
        return false;
    if (buffer.state == kBufferFrustumOnly)
        return true;
    const Box* boxes = BoxesOf(occlusionBuffer);
    for (uint32_t i = 0; i < buffer.boxCount && i < kBufferBoxCapacity; ++i)
        if (SphereMeetsBox(centre, radius, boxes[i]))
            return true;
    return false;
}

// A cleared culler has the state kBufferEmpty, for which TestShadowCaster lets every caster
// through.
void ClearShadowCuller(void* culler)
{
    std::memset(culler, 0, sizeof(CullerHeader));
}

// Builds one stretched box for each seen cell box that passes `planes`; null planes or a count of
// 0 keep them all.
void QueryShadowCuller(void* culler, const void* occlusionBuffer, const ShadowQuery& query, const float (*planes)[4],
                       int32_t planeCount)
{
    CullerHeader& header = *static_cast<CullerHeader*>(culler);
    Box* swept = reinterpret_cast<Box*>(static_cast<uint8_t*>(culler) + sizeof(CullerHeader));
    const BufferHeader& buffer = HeaderOf(occlusionBuffer);
    header.boxCount = 0;
    // A frustum-only buffer lacks some seen boxes, and a caster for those could be missed, so it
    // counts as knowing nothing.
    header.state = buffer.state == kBufferAnswered ? kBufferAnswered : kBufferEmpty;
    if (header.state != kBufferAnswered)
        return;
    const Box* boxes = BoxesOf(occlusionBuffer);
    for (uint32_t i = 0; i < buffer.boxCount && i < kBufferBoxCapacity; ++i)
    {
        if (planes != nullptr && planeCount > 0 && !BoxInPlanes(boxes[i], planes, uint32_t(planeCount)))
            continue;
        // Too many boxes for the culler: it falls back to passing every caster rather than losing
        // some.
        if (header.boxCount == kCullerBoxCapacity)
        {
            header.state = kBufferEmpty;
            return;
        }
        // A caster lies between the light and what it shades: the seen box stretched back towards the light.
        Box box = boxes[i];
        // The result encloses both the box and its light end. With direction -1 and range 100 on
        // an axis, 0 to 1 becomes 0 to 101; for a light at position 5 it becomes 0 to 5.
        for (int a = 0; a < 3; ++a)
        {
            const float to = query.directional != 0 ? box.min[a] - query.direction[a] * query.range : query.position[a];
            const float toMax =
                query.directional != 0 ? box.max[a] - query.direction[a] * query.range : query.position[a];
            box.min[a] = to < box.min[a] ? to : box.min[a];
            box.max[a] = toMax > box.max[a] ? toMax : box.max[a];
        }
        swept[header.boxCount++] = box;
    }
}

bool TestShadowCaster(const void* culler, const Box& box)
{
    const CullerHeader& header = *static_cast<const CullerHeader*>(culler);
    // Read before the boxes, since an overflow leaves a full but incomplete list behind.
    if (header.state != kBufferAnswered)
        return true;
    const Box* swept = reinterpret_cast<const Box*>(static_cast<const uint8_t*>(culler) + sizeof(CullerHeader));
    for (uint32_t i = 0; i < header.boxCount && i < kCullerBoxCapacity; ++i)
        if (BoxesMeet(swept[i], box))
            return true;
    return false;
}
} // namespace umbra

/*
 * Provides the memory description for one mesh, either by carving a reusable block into arrays or
 * by adopting arrays the provider already has. Both paths filter optional arrays by the allowed
 * attributes, so those must be set first. Two descriptions are kept: the published one for the
 * provider and a working one for the engine. Reset clears them between requests but keeps the
 * block.
 */
#include "Modules/XR/Subsystems/Meshing/XRMeshDataAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

namespace
{
constexpr uint64_t kBufferAlignment = 16;

// Bytes per vertex of each optional array, in carving order.
struct OptionalArray
{
    uint32_t bit;
    uint32_t size;
};
// This order fixes the memory layout and each size must match its array's element type. A new
// entry also needs a case in OptionalPointer, whose default would otherwise give it the colors
// pointer.
constexpr OptionalArray kOptionalArrays[] = {{kXRMeshAttributeNormals, 12},
                                             {kXRMeshAttributeTangents, 16},
                                             {kXRMeshAttributeUVs, 8},
                                             {kXRMeshAttributeColors, 4}};

void** OptionalPointer(MeshDescription& description, uint32_t bit)
{
    switch (bit)
    {
    case kXRMeshAttributeNormals:
        return reinterpret_cast<void**>(&description.normals);
    case kXRMeshAttributeTangents:
        return reinterpret_cast<void**>(&description.tangents);
    case kXRMeshAttributeUVs:
        return reinterpret_cast<void**>(&description.uvs);
    default:
        return reinterpret_cast<void**>(&description.colors);
    }
}

uint64_t IndexSize(int32_t indexFormat)
{
    // An unknown format gives 0, so AllocateMesh reserves no index bytes and leaves the indices
    // pointer null.
    return indexFormat == kXRMeshIndexFormat16 ? 2 : indexFormat == kXRMeshIndexFormat32 ? 4 : 0;
}
} // namespace

ZorvaXRMeshDataAllocator::~ZorvaXRMeshDataAllocator()
{
    // Only the block is freed; arrays adopted through SetMesh are not.
    if (m_Buffer != nullptr)
        ZORVA_FREE(m_BufferLabel, m_Buffer);
}

MeshDescription* ZorvaXRMeshDataAllocator::AllocateMesh(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat,
                                                        uint32_t requested, int32_t meshTag)
{
    std::memset(&m_Working, 0, sizeof(m_Working));
    m_Attributes = requested & m_AllowedAttributes;
    uint64_t stride = 12;
    for (const OptionalArray& array : kOptionalArrays)
        if ((m_Attributes & array.bit) != 0)
            stride += array.size;
    // With normals and UVs the stride is 12 + 12 + 8 = 32. For 100 vertices and 300 16-bit indices
    // that makes 3200 + 600 = 3800 bytes, with normals at 1200, UVs at 2400 and indices at 3200.
    const uint64_t indexSize = IndexSize(indexFormat);
    uint64_t vertexBytes = 0, indexBytes = 0, needed = 0;
    if (__builtin_mul_overflow(vertexCount, stride, &vertexBytes) ||
        __builtin_mul_overflow(indexCount, indexSize, &indexBytes) ||
        __builtin_add_overflow(vertexBytes, indexBytes, &needed) || needed > uint64_t(SIZE_MAX) - kBufferAlignment)
    {
        // Counts whose arrays no buffer could hold: nothing is reserved for the provider to overrun.
        m_Attributes = 0;
        return nullptr;
    }
    m_Working.vertexCount = vertexCount;
    m_Working.indexCount = indexCount;
    m_Working.indexFormat = indexFormat;
    m_Working.meshTag = meshTag;
    if (needed > m_BufferCapacity)
    {
        m_Buffer = ZORVA_REALLOC_ALIGNED(m_BufferLabel, m_Buffer, size_t(needed), kBufferAlignment);
        m_BufferCapacity = needed;
    }
    // Only the block's start is 16-byte aligned, as the arrays follow without padding: with one
    // vertex, normals start at byte 12. Vertex element sizes are multiples of 4, so later arrays
    // stay 4-byte aligned.
    uint8_t* cursor = static_cast<uint8_t*>(m_Buffer);
    m_Working.positions = reinterpret_cast<Vector3f*>(cursor);
    if (cursor != nullptr)
        cursor += vertexCount * 12;
    for (const OptionalArray& array : kOptionalArrays)
        if ((m_Attributes & array.bit) != 0)
        {
            *OptionalPointer(m_Working, array.bit) = cursor;
            cursor += vertexCount * array.size;
        }
    if (indexSize != 0)
        m_Working.indices = cursor;
    m_EngineOwned = true;
    // The returned pointer refers to a member, so the next AllocateMesh, SetMesh or Reset
    // overwrites what it shows. Edits made through it do not reach the working copy.
    m_Published = m_Working;
    return &m_Published;
}

void ZorvaXRMeshDataAllocator::SetMesh(const MeshDescription& description)
{
    m_Published = description;
    m_Working = description;
    m_EngineOwned = false;
    m_Attributes = 0;
    for (const OptionalArray& array : kOptionalArrays)
    {
        void** pointer = OptionalPointer(m_Working, array.bit);
        // An array counts only if it is both present and allowed. If normals and UVs are allowed
        // and the provider gives normals and colors, only normals remain in the working copy,
        // while the published one keeps both.
        if (*pointer != nullptr && (m_AllowedAttributes & array.bit) != 0)
            m_Attributes |= array.bit;
        else
            *pointer = nullptr;
    }
}

void ZorvaXRMeshDataAllocator::Reset()
{
    std::memset(&m_Working, 0, sizeof(m_Working));
    std::memset(&m_Published, 0, sizeof(m_Published));
    m_Attributes = 0;
    // The allowed set is cleared too, so SetAllowedAttributes must be called again before the next
    // mesh or its optional arrays are all dropped.
    m_AllowedAttributes = 0;
    m_UserValue = 0;
    m_EngineOwned = false;
}

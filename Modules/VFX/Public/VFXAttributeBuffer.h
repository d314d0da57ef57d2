#pragma once
// The CPU-side store of named per-element attributes that the component, event attributes and systems pass
// between them: capacity elements of stride 32-bit words, and a layout from attribute name to its value type and
// word offset inside an element. Systems copy attributes between buffers by name through copy lists, and gather
// them into GPU upload data through gather lists; both are clipped to the words the buffers hold, so a layout
// that reaches past its element copies only what lies inside it.

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct VFXCPUBufferDesc;
struct VFXGPUBufferDesc;

// Attribute names are property-name ids, unique already: the id is its own hash.
struct VFXAttributeNameHash
{
    uint32_t operator()(int32_t name) const { return static_cast<uint32_t>(name); }
};

class VFXAttributeBuffer
{
public:
    // Name id -> (VFXValueType << 24) | word offset in the element.
    typedef core::hash_map<int32_t, uint32_t, VFXAttributeNameHash> Layout;
    static constexpr uint32_t kOffsetMask = 0xFFFFFF;

    // count words from sourceOffset of a source element to destinationOffset of a destination element.
    struct CopyStep
    {
        uint32_t count;
        uint32_t sourceOffset;
        uint32_t destinationOffset;
        bool operator==(const CopyStep& other) const
        {
            return count == other.count && sourceOffset == other.sourceOffset &&
                   destinationOffset == other.destinationOffset;
        }
    };
    // count words from sourceOffset of a buffer element to bucket x capacity + element index x structure + element
    // of GPU upload words.
    struct GatherRecord
    {
        uint32_t sourceOffset;
        uint32_t bucket;
        uint32_t structure;
        uint32_t element;
        uint32_t count;
    };
    struct GatherList
    {
        explicit GatherList(MemLabelId label = kMemDynamicArray) : records(label) {}
        uint32_t capacity = 0;
        dynamic_array<GatherRecord> records;
    };

    VFXAttributeBuffer() : m_Data(kMemDynamicArray), m_Layout(kMemHashMap) {}
    VFXAttributeBuffer(const VFXAttributeBuffer& other) : VFXAttributeBuffer() { *this = other; }
    // Copying onto itself changes nothing.
    VFXAttributeBuffer& operator=(const VFXAttributeBuffer& other);

    // Layout, stride and capacity from the description; the words from its initial data, zeroed where it holds
    // fewer. A description whose word count does not fit in 32 bits gives an empty buffer and an error.
    void InitFromDesc(const VFXCPUBufferDesc& desc);
    // Stride and capacity 0, the layout's and the words' storage released.
    void Reset();

    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetCapacity() const { return m_Capacity; }
    const dynamic_array<uint32_t>& GetData() const { return m_Data; }
    dynamic_array<uint32_t>& GetData() { return m_Data; }
    const Layout& GetLayout() const { return m_Layout; }
    // False when the buffer has no attribute of that name.
    bool FindAttribute(int32_t name, int32_t& type, uint32_t& offset) const;

    // The words of A whose attributes B holds too, in B's offset order, merged where consecutive in A. Both
    // offsets of a step are A's: the steps copy between two buffers laid out like A.
    static void BuildCopyRanges(dynamic_array<CopyStep>& result, const VFXAttributeBuffer& a,
                                const VFXAttributeBuffer& b);
    // The destination's attributes that the source holds too, in the destination's offset order, from the source's
    // offsets to the destination's, merged where consecutive on both sides.
    static void BuildCopyPlan(dynamic_array<CopyStep>& plan, const VFXAttributeBuffer& source,
                              const VFXAttributeBuffer& destination);
    // One record per attribute of the description's layout that the buffer holds, in layout order.
    static void BuildGpuCopyPlan(GatherList& plan, const VFXAttributeBuffer& buffer, const VFXGPUBufferDesc& desc);
    // Gathers the buffer's element sourceElement into the GPU words as their element destinationElement; words
    // outside either side are left out.
    static void ApplyGpuCopyPlan(const GatherList& plan, const VFXAttributeBuffer& buffer, uint32_t* destination,
                                 size_t destinationWords, uint32_t sourceElement, uint32_t destinationElement);

private:
    uint32_t m_Stride = 0;
    uint32_t m_Capacity = 0;
    dynamic_array<uint32_t> m_Data;
    Layout m_Layout;
};

#pragma once
// Descriptions of the buffers a playing effect creates: GPU buffers (element count, byte stride, type flags and
// the attributes laid out in buckets) and CPU attribute buffers (elements of 32-bit words, the attributes of one
// element and the initial words).

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyNameSerialize.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Where an attribute lies, in 32-bit words: in a GPU buffer element i's attribute starts at
// bucket x capacity + i x structure + element; in a CPU buffer at i x stride + element.
struct VFXLayoutOffset
{
    uint32_t bucket = 0;
    uint32_t structure = 0;
    uint32_t element = 0;

    static const char* GetTypeString() { return "VFXLayoutOffset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bucket, "bucket");
        transfer.Transfer(structure, "structure");
        transfer.Transfer(element, "element");
    }
};

struct VFXLayoutElementDesc
{
    FastPropertyName name;
    // A VFXValueType code; the attribute takes its word count.
    int32_t type = 0;
    VFXLayoutOffset offset;

    static VFXLayoutElementDesc Make(const char* name, int32_t type, uint32_t bucket, uint32_t structure,
                                     uint32_t element)
    {
        VFXLayoutElementDesc desc;
        desc.name.Init(name);
        desc.type = type;
        desc.offset.bucket = bucket;
        desc.offset.structure = structure;
        desc.offset.element = element;
        return desc;
    }

    static const char* GetTypeString() { return "VFXLayoutElementDesc"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(type, "type");
        transfer.Transfer(offset, "offset");
    }
};

// The base of both descriptions; they live by value in their arrays and go through its virtual destructor.
struct VFXBufferDesc
{
    virtual ~VFXBufferDesc() = default;

    dynamic_array<VFXLayoutElementDesc> layout = dynamic_array<VFXLayoutElementDesc>(kMemDynamicArray);
};

struct VFXGPUBufferDesc : VFXBufferDesc
{
    // Elements in one bucket of the layout.
    uint32_t capacity = 0;
    // Buffer type flags given when the GPU buffer is created; the format gives a fresh one no value.
    int32_t type = 0;
    // Element count of the GPU buffer.
    uint32_t size = 0;
    // Bytes per element.
    uint32_t stride = 0;

    static const char* GetTypeString() { return "VFXGPUBufferDesc"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(size, "size");
        transfer.Transfer(layout, "layout");
        transfer.Align();
        transfer.Transfer(capacity, "capacity");
        transfer.Transfer(stride, "stride");
    }
};

// Either empty (the buffer starts zeroed) or capacity x stride words.
struct VFXCPUBufferData
{
    dynamic_array<uint32_t> data = dynamic_array<uint32_t>(kMemDynamicArray);

    static const char* GetTypeString() { return "VFXCPUBufferData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data, "data");
        transfer.Align();
    }
};

struct VFXCPUBufferDesc : VFXBufferDesc
{
    uint32_t capacity = 0;
    // 32-bit words per element.
    uint32_t stride = 0;
    VFXCPUBufferData initialData;

    static const char* GetTypeString() { return "VFXCPUBufferDesc"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(capacity, "capacity");
        transfer.Transfer(stride, "stride");
        transfer.Transfer(layout, "layout");
        transfer.Align();
        transfer.Transfer(initialData, "initialData");
    }
};

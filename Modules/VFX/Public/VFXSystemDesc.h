#pragma once
// The systems of a compiled effect: each with its kind, options, capacity, ordering layer, the buffers and
// values it binds by name and its tasks; each task with the object that runs it.

#include "Modules/VFX/Public/VFXMapping.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Task kinds: spawner blocks, initialisation, updates and outputs.
enum VFXTaskType : int32_t
{
    kVFXSpawnerTaskFirst = 0x10000000,
    kVFXSpawnerTaskLast = 0x10000005,
    kVFXInitializeTask = 0x20000000,
    kVFXUpdateTask = 0x30000000,
    kVFXCameraSortUpdateTask = 0x30000001,
    kVFXOutputTaskFirst = 0x40000000,
    kVFXOutputTaskLast = 0x40000004,
};

// System kinds and option bits.
enum VFXSystemType : int32_t
{
    kVFXSpawnerSystem = 0,
    kVFXParticleSystem = 1,
    kVFXMeshSystem = 2,
};
enum VFXSystemFlags : int32_t
{
    kVFXSystemHasDeadList = 1 << 0,
    kVFXSystemHasIndirectDraw = 1 << 1,
    kVFXSystemHasGpuEvents = 1 << 2,
};

struct VFXTaskDesc
{
    int32_t type = 0;
    dynamic_array<VFXMapping> buffers = dynamic_array<VFXMapping>(kMemDynamicArray);
    // Value name to expression index; the value is set on the processor under that name.
    dynamic_array<VFXMapping> values = dynamic_array<VFXMapping>(kMemDynamicArray);
    // Parameter name to the parameter's integer value.
    dynamic_array<VFXMapping> params = dynamic_array<VFXMapping>(kMemDynamicArray);
    // A compute shader for initialisation and updates, a shader for outputs.
    PPtr<NamedObject> processor;
    // The processor once resolved; never stored, and forgotten after every read.
    Object* processorCache = nullptr;

    static const char* GetTypeString() { return "VFXTaskDesc"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(buffers, "buffers");
        transfer.Align();
        transfer.Transfer(values, "values");
        transfer.Align();
        transfer.Transfer(params, "params");
        transfer.Align();
        transfer.Transfer(processor, "processor");
        if (transfer.IsReading())
            processorCache = nullptr;
    }
};

struct VFXSystemDesc
{
    // The format gives the four scalars no value before they are read.
    int32_t type = 0;
    int32_t flags = 0;
    uint32_t capacity = 0;
    uint32_t layer = 0;
    dynamic_array<VFXMapping> buffers = dynamic_array<VFXMapping>(kMemDynamicArray);
    // Value name to expression index: the system reads the value at that expression's place.
    dynamic_array<VFXMapping> values = dynamic_array<VFXMapping>(kMemDynamicArray);
    dynamic_array<VFXTaskDesc> tasks = dynamic_array<VFXTaskDesc>(kMemDynamicArray);

    static const char* GetTypeString() { return "VFXSystemDesc"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(capacity, "capacity");
        transfer.Transfer(layer, "layer");
        transfer.Transfer(buffers, "buffers");
        transfer.Align();
        transfer.Transfer(values, "values");
        transfer.Align();
        transfer.Transfer(tasks, "tasks");
        transfer.Align();
    }
};

#pragma once
// The VR device that the XR device shim installs: each operation from slot 2 on reads its entry from the table
// that callers currently see and calls it with the entry's user data in place of the device, passing the
// operation's arguments and result unchanged. An entry nobody overrides forwards to the device that was installed
// before the shim (GetPreviousVRDevice), or answers a fixed default when there was none.

#include "Runtime/Interfaces/IVRDevice.h"

#include <cstdint>

// Splices the entry's user data in front of an operation's parameters or arguments.
#define ZORVA_VR_SHIM_WITH_USER_DATA_(...) (void* userData __VA_OPT__(, ) __VA_ARGS__)
#define ZORVA_VR_SHIM_WITH_USER_DATA(params) ZORVA_VR_SHIM_WITH_USER_DATA_ params
#define ZORVA_VR_SHIM_CALL_ARGS_(...) (entry.userData __VA_OPT__(, ) __VA_ARGS__)
#define ZORVA_VR_SHIM_CALL_ARGS(args) ZORVA_VR_SHIM_CALL_ARGS_ args

constexpr int32_t kVRDeviceShimEntryCount = 126;

// An entry's function has the type VRDeviceShimOperation<slot>::Function of the operation it answers; it is
// stored untyped so that tables compare and copy as plain bytes.
struct VRDeviceShimEntry
{
    void (*function)() = nullptr;
    void* userData = nullptr;
};

struct VRDeviceShimTable
{
    VRDeviceShimEntry entries[kVRDeviceShimEntryCount];
};

// The entry that answers an operation (slot 2 to 127) and back: entry e answers operation e + 2, except that
// entries 113 and 114 are crossed (113 answers 116, 114 answers 115). -1 outside the range.
constexpr int32_t VRDeviceShimOperationOfEntry(int32_t entry)
{
    if (entry < 0 || entry >= kVRDeviceShimEntryCount)
        return -1;
    return entry == 113 ? 116 : entry == 114 ? 115 : entry + 2;
}

constexpr int32_t VRDeviceShimEntryOfOperation(int32_t operation)
{
    if (operation < 2 || operation >= 2 + kVRDeviceShimEntryCount)
        return -1;
    return operation == 116 ? 113 : operation == 115 ? 114 : operation - 2;
}

template <int32_t Slot> struct VRDeviceShimOperation;
#define ZORVA_VR_SHIM_DECLARE_FUNCTION_TYPE(kind, slot, ret, name, params, args, inactive)                             \
    template <> struct VRDeviceShimOperation<slot>                                                                     \
    {                                                                                                                  \
        using Function = ret(*) ZORVA_VR_SHIM_WITH_USER_DATA(params);                                                  \
    };
ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_SHIM_DECLARE_FUNCTION_TYPE)
#undef ZORVA_VR_SHIM_DECLARE_FUNCTION_TYPE

// A typed entry for the operation of a slot.
template <int32_t Slot>
VRDeviceShimEntry MakeVRDeviceShimEntry(typename VRDeviceShimOperation<Slot>::Function function, void* userData)
{
    VRDeviceShimEntry entry;
    entry.function = reinterpret_cast<void (*)()>(function);
    entry.userData = userData;
    return entry;
}

// The 126 defaults (user data null): forward to the previous device, or answer the fixed default.
const VRDeviceShimTable& GetVRDeviceShimDefaultTable();

class VRDeviceShim : public IVRDevice
{
public:
    // `readTable` is the shim's pointer to the table callers see; it moves at each publish.
    explicit VRDeviceShim(VRDeviceShimTable* const* readTable) : m_ReadTable(readTable) {}

#define ZORVA_VR_SHIM_DECLARE(kind, slot, ret, name, params, args, inactive) ret name params override;
    ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_SHIM_DECLARE)
#undef ZORVA_VR_SHIM_DECLARE

private:
    VRDeviceShimTable* const* m_ReadTable;
};

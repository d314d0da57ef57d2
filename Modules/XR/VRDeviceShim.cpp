/*
 * Forwards each VR device operation through a table of function pointers, so that a provider can
 * replace operations one by one. The default entries pass the call to the previous VR device, or
 * answer a fixed fallback when there is none. One operation list generates the default functions,
 * the table entries and the forwarding methods, which keeps slots and signatures in step across
 * the three.
 */
#include "Modules/XR/VRDeviceShim.h"

#include "Modules/XR/IVRDeviceShim.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <type_traits>

namespace
{
// What an operation answers while the shim is active without a previous device: the zero of its result,
// except where a zero would mislead a caller (a degenerate matrix, viewport or rotation; a refused pause).
template <int32_t Slot, class Result> Result ShimFallback()
{
    // Discarded branches aren't instantiated, so each return has to fit only its own slot's result
    // type. Slot 58, for example, answers the identity rotation (0, 0, 0, 1), where Result{} would
    // serve an unlisted slot.
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (Slot == 30 || Slot == 31)
        return Matrix4x4f::identity;
    else if constexpr (Slot == 45)
        return 1.0f;
    else if constexpr (Slot == 54)
        return Rectf(0, 0, 1, 1);
    else if constexpr (Slot == 57 || Slot == 82 || Slot == 83)
        return Vector3f(0, 0, 0);
    else if constexpr (Slot == 58)
        return Quaternionf(0, 0, 0, 1);
    else if constexpr (Slot == 63)
        return true;
    else if constexpr (Slot == 74)
        return RenderTextureDesc();
    else if constexpr (Slot == 78 || Slot == 114)
        return -1;
    else if constexpr (Slot == 126)
        return 2;
    else
        return Result{};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The previous device is looked up on each call, so a change of device takes effect without
// rebuilding the table. The added user data parameter isn't read.
#define ZORVA_VR_SHIM_DEFAULT(kind, slot, ret, name, params, args, inactive)                                           \
    ret ShimDefault##name ZORVA_VR_SHIM_WITH_USER_DATA(params)                                                         \
    {                                                                                                                  \
        if (IVRDevice* previous = GetPreviousVRDevice())                                                               \
            return previous->name args;                                                                                \
        return ShimFallback<slot, ret>();                                                                              \
    }
ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_SHIM_DEFAULT)
#undef ZORVA_VR_SHIM_DEFAULT
#pragma GCC diagnostic pop

VRDeviceShimTable BuildDefaultTable()
{
    VRDeviceShimTable table;
// The index comes from the same slot mapping that the forwarding methods use. The user data is
// null because the default functions ignore it.
#define ZORVA_VR_SHIM_DEFAULT_ENTRY(kind, slot, ret, name, params, args, inactive)                                     \
    table.entries[VRDeviceShimEntryOfOperation(slot)] = MakeVRDeviceShimEntry<slot>(&ShimDefault##name, nullptr);
    ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_SHIM_DEFAULT_ENTRY)
#undef ZORVA_VR_SHIM_DEFAULT_ENTRY
    return table;
}
} // namespace

// One load of the table pointer, one of the entry, and a direct call.
#define ZORVA_VR_SHIM_FORWARD(kind, slot, ret, name, params, args, inactive)                                           \
    ret VRDeviceShim::name params                                                                                      \
    {                                                                                                                  \
        const VRDeviceShimEntry& entry = (*m_ReadTable)->entries[VRDeviceShimEntryOfOperation(slot)];                  \
        return reinterpret_cast<VRDeviceShimOperation<slot>::Function>(entry.function) ZORVA_VR_SHIM_CALL_ARGS(args);  \
    }
// The cast must restore the exact type the function was stored with, and the shared slot number
// ensures that. The entry isn't checked for null, so a table in use needs a function for each
// operation.
ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_SHIM_FORWARD)
#undef ZORVA_VR_SHIM_FORWARD

const VRDeviceShimTable& GetVRDeviceShimDefaultTable()
{
    // Built on the first call and only once, even with several threads calling; the reference
    // stays valid until the program exits.
    static const VRDeviceShimTable s_Defaults = BuildDefaultTable();
    return s_Defaults;
}

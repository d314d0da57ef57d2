/*
 * Lets providers written against two older display tables run on the current one. Registration
 * copies the older record into a block owned by the subsystem, then builds a newer record whose
 * user data is that copy and whose functions are relays that unwrap it. Version 1 records are
 * first lifted to version 2 and then to the current form, so their calls pass through two relays.
 * RegisterXRDisplayLegacyInterfaces has to run first, because it stores the current table that the
 * registrations forward to.
 */
#include "Modules/XR/Subsystems/Display/LegacyInterface/XRDisplayLegacyInterface.h"

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// A copy of an older record that the subsystem owns; null for a handle that names no display subsystem.
template <class Record> Record* CopyRecord(XRSubsystemHandle handle, const Record& record)
{
    XRDisplaySubsystem* subsystem = FindXRDisplaySubsystem(handle);
    if (subsystem == nullptr)
        return nullptr;
    // The relays read the record on later calls, long after the plug-in's own argument may be
    // gone, so the copy lives in memory tied to the subsystem.
    void* block = subsystem->AllocateOwnedBlock(sizeof(Record));
    std::memcpy(block, &record, sizeof(Record));
    return static_cast<Record*>(block);
}

// Relays: the user data is the copy; the older function gets the handle and its own user data.
template <class Record> int32_t RelayRefresh(XRSubsystemHandle handle, void* data, XRDisplayStatus* status)
{
    const Record* older = static_cast<const Record*>(data);
    return older->RefreshDisplayState(handle, older->userData, status);
}

int32_t RelayFrameDescription(XRSubsystemHandle handle, void* data, const XRFrameDescription* frame)
{
    const auto* older = static_cast<const XRDisplayMainThreadProviderV2*>(data);
    return older->OnFrameDescription(handle, older->userData, frame);
}

// Version 1 has no frame description callback, so this fills the slot that version 2 adds and
// reports success.
int32_t FrameDescriptionAnswersZero(XRSubsystemHandle, void*, const XRFrameDescription*)
{
    return kXRSuccess;
}

int32_t RelayStart(XRSubsystemHandle handle, void* data, XRDisplayCapabilities* capabilities)
{
    const auto* older = static_cast<const XRDisplayRenderThreadProviderLegacy*>(data);
    return older->Start(handle, older->userData, capabilities);
}

int32_t RelayDescribe(XRSubsystemHandle handle, void* data, const XRLegacyFrameHints* hints, XRFrameDescription* frame)
{
    const auto* older = static_cast<const XRDisplayRenderThreadProviderLegacy*>(data);
    return older->DescribeNextFrame(handle, older->userData, hints, frame);
}

int32_t RelayStop(XRSubsystemHandle handle, void* data)
{
    const auto* older = static_cast<const XRDisplayRenderThreadProviderLegacy*>(data);
    return older->Stop(handle, older->userData);
}

// Fills the current record's submit slot, which the older render-thread record lacks.
int32_t SubmitAnswersZero(XRSubsystemHandle, void*)
{
    return kXRSuccess;
}

// The older describe function behind the current one: the hints in the older layout.
int32_t DescribeWithLegacyHints(XRSubsystemHandle handle, void* data, const XRFrameHints* hints,
                                XRFrameDescription* frame)
{
    // The mark is set here, on each describe call, and not at registration.
    if (XRDisplaySubsystem* subsystem = FindXRDisplaySubsystem(handle))
        subsystem->legacyProvider = true;
    const auto* older = static_cast<const XRDisplayRenderThreadProviderLegacy*>(data);
    // Null hints are passed on as null, since there is nothing to convert.
    if (hints == nullptr)
        return older->DescribeNextFrame(handle, older->userData, nullptr, frame);
    XRLegacyFrameHints legacy;
    ToLegacyFrameHints(*hints, legacy);
    return older->DescribeNextFrame(handle, older->userData, &legacy, frame);
}

// Set by RegisterXRDisplayLegacyInterfaces before the older tables are published; the version 2
// registrations use it without a null check.
const XRDisplayInterface* s_Current = nullptr;

int32_t RegisterMainV2(XRSubsystemHandle handle, const XRDisplayMainThreadProviderV2* provider)
{
    if (provider == nullptr)
        return kXRInvalidArguments;
    XRDisplayMainThreadProviderV2* copy = CopyRecord(handle, *provider);
    if (copy == nullptr)
        return kXRInvalidArguments;
    // A function missing from the older record stays null here, so the current table sees that it
    // is absent; a relay in its place would call a null pointer.
    const XRDisplayMainThreadProvider current = {
        copy, copy->RefreshDisplayState != nullptr ? &RelayRefresh<XRDisplayMainThreadProviderV2> : nullptr,
        copy->OnFrameDescription != nullptr ? &RelayFrameDescription : nullptr};
    return s_Current->SetMainThreadProvider(handle, &current);
}

int32_t RegisterMainV1(XRSubsystemHandle handle, const XRDisplayMainThreadProviderV1* provider)
{
    if (provider == nullptr)
        return kXRInvalidArguments;
    XRDisplayMainThreadProviderV1* copy = CopyRecord(handle, *provider);
    if (copy == nullptr)
        return kXRInvalidArguments;
    // This record may live on the stack because RegisterMainV2 makes its own copy. A refresh then
    // goes from the version 2 relay to the version 1 relay to the plug-in, each step handing over
    // the user data of the record it unwraps.
    const XRDisplayMainThreadProviderV2 newer = {
        copy, copy->RefreshDisplayState != nullptr ? &RelayRefresh<XRDisplayMainThreadProviderV1> : nullptr,
        &FrameDescriptionAnswersZero};
    return RegisterMainV2(handle, &newer);
}

int32_t RegisterRenderV2(XRSubsystemHandle handle, const XRDisplayRenderThreadProviderLegacy* provider)
{
    if (provider == nullptr)
        return kXRInvalidArguments;
    XRDisplayRenderThreadProviderLegacy* copy = CopyRecord(handle, *provider);
    if (copy == nullptr)
        return kXRInvalidArguments;
    // The describe entry is the one that needs more than a relay, because its hints have a
    // different layout in the current interface.
    const XRDisplayRenderThreadProvider current = {
        copy, copy->Start != nullptr ? &RelayStart : nullptr, &SubmitAnswersZero,
        copy->DescribeNextFrame != nullptr ? &DescribeWithLegacyHints : nullptr,
        copy->Stop != nullptr ? &RelayStop : nullptr};
    return s_Current->SetRenderThreadProvider(handle, &current);
}

int32_t RegisterRenderV1(XRSubsystemHandle handle, const XRDisplayRenderThreadProviderLegacy* provider)
{
    if (provider == nullptr)
        return kXRInvalidArguments;
    XRDisplayRenderThreadProviderLegacy* copy = CopyRecord(handle, *provider);
    if (copy == nullptr)
        return kXRInvalidArguments;
    // The record shape is the same in both versions, so this step only adds a relay. On a describe
    // call DescribeWithLegacyHints converts the hints once, RelayDescribe passes them on
    // unchanged, and the plug-in's function receives them with its own user data.
    const XRDisplayRenderThreadProviderLegacy newer = {copy, copy->Start != nullptr ? &RelayStart : nullptr,
                                                       copy->DescribeNextFrame != nullptr ? &RelayDescribe : nullptr,
                                                       copy->Stop != nullptr ? &RelayStop : nullptr};
    return RegisterRenderV2(handle, &newer);
}

int32_t LogMessage(XRSubsystemHandle, const char* text)
{
    // The text goes through "%s" so that percent signs in a plug-in's message are printed and not
    // read as format codes. Null text prints nothing and still succeeds.
    if (text != nullptr)
        PrintConsole("%s", text);
    return kXRSuccess;
}

// Static because the registry is given their addresses; both stay zeroed until
// RegisterXRDisplayLegacyInterfaces fills them.
XRDisplayInterfaceV1 s_V1 = {};
XRDisplayInterfaceV2 s_V2 = {};
} // namespace

void ToLegacyFrameHints(const XRFrameHints& hints, XRLegacyFrameHints& legacy)
{
    // Clears the reserved bytes and the padding as well, which the assignments below do not touch.
    std::memset(&legacy, 0, sizeof(legacy));
    legacy.singlePassHint = hints.singlePassHint;
    // Sizes come from the legacy fields, so the arrays in both layouts must keep the same element
    // types and lengths.
    std::memcpy(legacy.viewport, hints.viewport, sizeof(legacy.viewport));
    legacy.nearPlane = hints.nearPlane;
    legacy.farPlane = hints.farPlane;
    legacy.linearColorSpace = hints.linearColorSpace;
    legacy.no32BitDisplayBuffer = hints.no32BitDisplayBuffer;
    std::memcpy(legacy.layerUpdates, hints.layerUpdates, sizeof(legacy.layerUpdates));
    legacy.layerCount = hints.layerCount;
    std::memcpy(legacy.layerDescriptions, hints.layerDescriptions, sizeof(legacy.layerDescriptions));
    legacy.layerDescriptionCount = hints.layerDescriptionCount;
    // One bit of the change flags becomes a plain 0 or 1; the other bits have no place in the
    // older layout and are dropped.
    legacy.layersRegistered = (hints.changeFlags & kXRHintLayersRegistered) != 0 ? 1 : 0;
}

void RegisterXRDisplayLegacyInterfaces(const PluginInterfaceTable& registry, const XRDisplayInterface& current)
{
    // Stored before the tables are added, so a plug-in that finds one can register through it at
    // once. The pointer is kept, so the current table must outlive these.
    s_Current = &current;
    // The texture and device entries are copied as function pointers, so those calls reach the
    // current functions with no relay between. Only the two provider registrations and the log
    // entry are defined here.
    s_V1 = {current.RegisterLifecycleProvider,
            &RegisterMainV1,
            &RegisterRenderV1,
            current.CreateDisplayTexture,
            current.GetDisplayTextureRequest,
            current.DestroyDisplayTexture,
            current.GetVRDevicePointer,
            &LogMessage};
    s_V2 = {current.RegisterLifecycleProvider,
            &RegisterMainV2,
            &RegisterRenderV2,
            current.CreateDisplayTexture,
            current.GetDisplayTextureRequest,
            current.DestroyDisplayTexture,
            current.GetVRDevicePointer,
            &LogMessage};
    registry.AddInterfaceByWords(kXRDisplayInterfaceV1IDHigh, kXRDisplayInterfaceV1IDLow, &s_V1);
    registry.AddInterfaceByWords(kXRDisplayInterfaceV2IDHigh, kXRDisplayInterfaceV2IDLow, &s_V2);
}

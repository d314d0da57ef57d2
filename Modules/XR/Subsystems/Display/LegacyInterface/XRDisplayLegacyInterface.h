#pragma once
// The display kind's two older interface tables, for plug-ins built against them. Their provider
// registrations copy the older records into blocks the subsystem owns and register, through the current table,
// providers whose functions relay to the older ones; the older render-thread record has no submit, and its
// describe function receives the older hints layout. A subsystem registered this way is marked as driven by a
// legacy provider: its eye poses are used as they come. The texture entries are the current table's own.

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystemInterface.h"

#include <cstddef>
#include <cstdint>

struct PluginInterfaceTable;

constexpr uint64_t kXRDisplayInterfaceV1IDHigh = 0x2F7DE56E69394316ull;
constexpr uint64_t kXRDisplayInterfaceV1IDLow = 0x965E41857933BFF9ull;
constexpr uint64_t kXRDisplayInterfaceV2IDHigh = 0xC9515D21F4CD4DB9ull;
constexpr uint64_t kXRDisplayInterfaceV2IDLow = 0xB4501D74C87D7267ull;

// The hints the older providers read: no render scale and, of the change flags, only whether layers were
// registered; the layer updates sit 4 bytes earlier than in the current hints.
struct XRLegacyFrameHints
{
    uint8_t singlePassHint;
    float viewport[4];
    float nearPlane;
    float farPlane;
    uint8_t linearColorSpace;
    uint8_t no32BitDisplayBuffer;
    XRLayerUpdate layerUpdates[kXRMaxCompositorLayers];
    int32_t layerCount;
    uint8_t reserved[4];
    XRLayerDescription layerDescriptions[kXRMaxCompositorLayers];
    int32_t layerDescriptionCount;
    uint8_t layersRegistered;
};
static_assert(sizeof(XRLegacyFrameHints) == 1584 && offsetof(XRLegacyFrameHints, layerUpdates) == 32 &&
                  offsetof(XRLegacyFrameHints, layerCount) == 800 &&
                  offsetof(XRLegacyFrameHints, layerDescriptions) == 808 &&
                  offsetof(XRLegacyFrameHints, layerDescriptionCount) == 1576 &&
                  offsetof(XRLegacyFrameHints, layersRegistered) == 1580,
              "XRLegacyFrameHints layout");

struct XRDisplayMainThreadProviderV1
{
    void* userData;
    int32_t (*RefreshDisplayState)(XRSubsystemHandle handle, void* userData, XRDisplayStatus* status);
};
static_assert(sizeof(XRDisplayMainThreadProviderV1) == 16, "16 bytes");

struct XRDisplayMainThreadProviderV2
{
    void* userData;
    int32_t (*RefreshDisplayState)(XRSubsystemHandle handle, void* userData, XRDisplayStatus* status);
    int32_t (*OnFrameDescription)(XRSubsystemHandle handle, void* userData, const XRFrameDescription* frame);
};
static_assert(sizeof(XRDisplayMainThreadProviderV2) == 24, "24 bytes");

// The same shape in both older versions.
struct XRDisplayRenderThreadProviderLegacy
{
    void* userData;
    int32_t (*Start)(XRSubsystemHandle handle, void* userData, XRDisplayCapabilities* capabilities);
    int32_t (*DescribeNextFrame)(XRSubsystemHandle handle, void* userData, const XRLegacyFrameHints* hints,
                                 XRFrameDescription* frame);
    int32_t (*Stop)(XRSubsystemHandle handle, void* userData);
};
static_assert(sizeof(XRDisplayRenderThreadProviderLegacy) == 32, "32 bytes");

template <class MainProvider> struct XRDisplayInterfaceLegacy
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    int32_t (*SetMainThreadProvider)(XRSubsystemHandle handle, const MainProvider* provider);
    int32_t (*SetRenderThreadProvider)(XRSubsystemHandle handle, const XRDisplayRenderThreadProviderLegacy* provider);
    int32_t (*CreateDisplayTexture)(XRSubsystemHandle handle, const XRTextureRequest* request, uint32_t* id);
    int32_t (*GetDisplayTextureRequest)(XRSubsystemHandle handle, uint32_t id, XRTextureRequest* request);
    int32_t (*DestroyDisplayTexture)(XRSubsystemHandle handle, uint32_t id);
    int32_t (*GetVRDevicePointer)(XRSubsystemHandle ignored, void** pointer);
    int32_t (*LogMessage)(XRSubsystemHandle ignored, const char* text);
};
typedef XRDisplayInterfaceLegacy<XRDisplayMainThreadProviderV1> XRDisplayInterfaceV1;
typedef XRDisplayInterfaceLegacy<XRDisplayMainThreadProviderV2> XRDisplayInterfaceV2;
static_assert(sizeof(XRDisplayInterfaceV1) == 64 && sizeof(XRDisplayInterfaceV2) == 64, "eight entries each");

// Both tables, in this order, with entries 3 to 6 taken from the current table now.
void RegisterXRDisplayLegacyInterfaces(const PluginInterfaceTable& registry, const XRDisplayInterface& current);
// The current hints in the older layout.
void ToLegacyFrameHints(const XRFrameHints& hints, XRLegacyFrameHints& legacy);

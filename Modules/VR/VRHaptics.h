#pragma once
// Haptic feedback on a VR device's controllers through its plug-in: single impulses where the plug-in takes them,
// otherwise sample buffers streamed a slice per frame so that the plug-in's queue stays near its optimal fill.
// Main thread only.

#include "Modules/VR/VRDeviceBlock.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct HapticCapabilities
{
    uint32_t channelCount;
    bool supportsImpulse;
    bool supportsBuffer;
    uint8_t padding[2];
    uint32_t bufferFrequency;
    uint32_t bufferMaxSize;
    uint32_t bufferOptimalSize;
};
static_assert(sizeof(HapticCapabilities) == 20, "HapticCapabilities is the plug-in's 20-byte record");

// What the plug-in's state callback reports of one channel.
struct HapticDeviceState
{
    uint32_t available;
    uint32_t queued;
};

struct HapticChannelBuffer
{
    dynamic_array<uint8_t> samples{kMemVR};
    uint32_t queued = 0;
    uint32_t sent = 0;
};

struct HapticChannelState
{
    dynamic_array<uint8_t> samples{kMemVR};
    uint32_t queued = 0;
    uint32_t sent = 0;
};

class VRHaptics
{
public:
    explicit VRHaptics(VRDeviceBlock* block) : m_Block(block) {}

    bool QueryDevice(uint32_t device);
    bool SendImpulse(uint32_t device, int32_t channel, float amplitude, float duration);
    bool SendBuffer(uint32_t device, int32_t channel, const uint8_t* samples, uint32_t length);
    bool GetCapabilities(uint32_t device, HapticCapabilities* out) const;
    bool GetChannelState(uint32_t device, int32_t channel, HapticChannelState* out) const;
    void Stop(uint32_t device);
    void Update();
    uint32_t GetAcceptableSampleCount(uint32_t device, uint32_t channel) const;

    bool IsPlaying(uint32_t device) const;
    size_t GetChannelCount(uint32_t device) const;

private:
    struct HapticDevice
    {
        HapticCapabilities capabilities{};
        dynamic_array<HapticChannelBuffer> channels{kMemVR};
        uint32_t playing = 0;
    };
    HapticDevice* Find(uint32_t device);
    const HapticDevice* Find(uint32_t device) const;

    core::hash_map<uint32_t, HapticDevice> m_Devices{kMemHashMap};
    VRDeviceBlock* m_Block;
};

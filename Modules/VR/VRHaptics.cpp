/*
 * Keeps one entry per device that QueryDevice accepted; the calls that send, stop or report on a
 * device look that entry up first, so QueryDevice has to come before them. SendImpulse either
 * hands the impulse straight to the plug-in or writes it into the channel's sample buffer, the one
 * SendBuffer also fills. Update then drains that buffer in slices sized by
 * GetAcceptableSampleCount. In a channel, sent never passes queued and queued never passes the
 * size of samples; Update's subtraction and copy rely on it.
 */
#include "Modules/VR/VRHaptics.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// An impulse's duration comes from scripts unchecked: at the device's rate it could ask for gigabytes. The channel
// streams its samples to the device's queue a slice per frame, so it may hold more than the device's own buffer,
// but never more than this (about 55 minutes at 320 Hz).
constexpr uint32_t kMaxImpulseSamples = 1u << 20;
} // namespace

VRHaptics::HapticDevice* VRHaptics::Find(uint32_t device)
{
    auto found = m_Devices.find(device);
    return found != m_Devices.end() ? &found->second : nullptr;
}

const VRHaptics::HapticDevice* VRHaptics::Find(uint32_t device) const
{
    auto found = m_Devices.find(device);
    return found != m_Devices.end() ? &found->second : nullptr;
}

bool VRHaptics::QueryDevice(uint32_t device)
{
    if (m_Block == nullptr || m_Block->hapticCapabilities == nullptr)
        return false;
    HapticCapabilities caps;
    // Zeroed first, so a field the callback leaves alone reads as 0 or false.
    std::memset(&caps, 0, sizeof(caps));
    if (!m_Block->hapticCapabilities(device, &caps) || (!caps.supportsImpulse && !caps.supportsBuffer))
        return false;
    // The entry is made only past the tests above, so finding one proves that m_Block is not null;
    // the other methods rely on that when they use m_Block unchecked.
    HapticDevice& entry = m_Devices[device];
    // A second query adds its channels again, as the plug-in reported them once more.
    for (uint32_t i = 0; i < caps.channelCount; ++i)
    {
        HapticChannelBuffer& buffer = entry.channels.emplace_back();
        if (caps.supportsBuffer && caps.bufferMaxSize != 0)
            buffer.samples.resize_initialized(caps.bufferMaxSize, 0);
    }
    entry.playing = 0;
    entry.capabilities = caps;
    return true;
}

bool VRHaptics::SendImpulse(uint32_t device, int32_t channel, float amplitude, float duration)
{
    HapticDevice* entry = Find(device);
    if (channel < 0 || entry == nullptr || size_t(channel) >= entry->channels.size())
        return false;
    if (m_Block->hapticImpulse != nullptr)
        return m_Block->hapticImpulse(device, channel, amplitude, duration);
    if (m_Block->hapticSamples == nullptr || m_Block->hapticCapabilities == nullptr)
        return false;
    HapticCapabilities caps;
    std::memset(&caps, 0, sizeof(caps));
    if (!m_Block->hapticCapabilities(device, &caps))
        return false;
    // Played as a buffer of one strength for the duration.
    const double wanted = double(caps.bufferFrequency) * double(duration);
    // 320 Hz for 0.5 s gives 160 samples. Zero, negative and NaN products give 0, and the bound
    // comes before the cast because converting a double beyond uint32_t's range is undefined.
    uint32_t count = wanted > 0.0 ? uint32_t(std::min(wanted, double(UINT32_MAX))) : 0u;
    if (wanted > double(kMaxImpulseSamples))
    {
        WarningStringMsg("VR haptics: an impulse of %g s at %u Hz needs more than %u samples; it is cut to %u samples.",
                         double(duration), caps.bufferFrequency, kMaxImpulseSamples, kMaxImpulseSamples);
        count = kMaxImpulseSamples;
    }
    HapticChannelBuffer& buffer = entry->channels[size_t(channel)];
    // The buffer only grows, so old bytes may follow the new ones; queued, not the size, marks
    // where the data ends.
    if (buffer.samples.size() < count)
        buffer.samples.resize_initialized(count, 0);
    // An amplitude of 1 gives 255 and 0.5 gives 127, the fraction being cut off.
    const uint8_t strength = uint8_t(int64_t(amplitude * 255.0f) & 0xFF);
    std::fill(buffer.samples.begin(), buffer.samples.begin() + count, strength);
    buffer.queued = count;
    buffer.sent = 0;
    return true;
}

bool VRHaptics::SendBuffer(uint32_t device, int32_t channel, const uint8_t* samples, uint32_t length)
{
    HapticDevice* entry = Find(device);
    if (samples == nullptr || length == 0 || channel < 0 || entry == nullptr ||
        size_t(channel) >= entry->channels.size())
        return false;
    HapticChannelBuffer& buffer = entry->channels[size_t(channel)];
    if (buffer.samples.size() < length)
        buffer.samples.resize_initialized(length, 0);
    // Copied, as Update may stream it over many frames while the caller's memory is gone. It
    // replaces what the channel had not yet sent.
    std::memcpy(buffer.samples.data(), samples, length);
    buffer.queued = length;
    buffer.sent = 0;
    return true;
}

bool VRHaptics::GetCapabilities(uint32_t device, HapticCapabilities* out) const
{
    const HapticDevice* entry = Find(device);
    if (entry == nullptr)
        return false;
    *out = entry->capabilities;
    return true;
}

bool VRHaptics::GetChannelState(uint32_t device, int32_t channel, HapticChannelState* out) const
{
    const HapticDevice* entry = Find(device);
    if (entry == nullptr || channel < 0 || size_t(channel) >= entry->channels.size())
        return false;
    const HapticChannelBuffer& buffer = entry->channels[size_t(channel)];
    out->samples.assign(buffer.samples.begin(), buffer.samples.end());
    out->queued = buffer.queued;
    out->sent = buffer.sent;
    return true;
}

void VRHaptics::Stop(uint32_t device)
{
    HapticDevice* entry = Find(device);
    if (entry == nullptr)
        return;
    // Equal counters leave Update nothing to send; the samples stay allocated for the next send.
    if (entry->capabilities.supportsBuffer && entry->playing != 0)
        for (HapticChannelBuffer& buffer : entry->channels)
            buffer.queued = buffer.sent = 0;
    entry->playing = 0;
    if (m_Block->hapticStop != nullptr)
        m_Block->hapticStop(device);
}

uint32_t VRHaptics::GetAcceptableSampleCount(uint32_t device, uint32_t channel) const
{
    const HapticDevice* entry = Find(device);
    if (entry == nullptr)
        return 0;
    // Without a state callback the device is taken to have no room.
    HapticDeviceState state{0, 0};
    if (m_Block->hapticState != nullptr)
        m_Block->hapticState(device, channel, &state);
    // Signed 64-bit, because a queue above the optimal fill would wrap in uint32_t. With an
    // optimal size of 100, 30 queued and 50 available, room is 70 and the result 50; with 120
    // queued it is -20, which becomes 0.
    const int64_t room = int64_t(entry->capabilities.bufferOptimalSize) - int64_t(state.queued);
    return uint32_t(std::min<int64_t>(std::max<int64_t>(room, 0), int64_t(state.available)));
}

void VRHaptics::Update()
{
    dynamic_array<uint8_t> slice(kMemTempAlloc);
    for (auto& pair : m_Devices)
    {
        HapticDevice& entry = pair.second;
        if (!entry.capabilities.supportsBuffer)
            continue;
        uint32_t sentSome = 0;
        for (size_t channel = 0; channel < entry.channels.size(); ++channel)
        {
            HapticChannelBuffer& buffer = entry.channels[channel];
            const uint32_t remaining = buffer.queued - buffer.sent;
            if (remaining == 0)
                continue;
            // With 1000 queued, 900 sent and room for 60, this call sends 60 and leaves 40.
            const uint32_t count = std::min(remaining, GetAcceptableSampleCount(pair.first, uint32_t(channel)));
            slice.assign(buffer.samples.begin() + buffer.sent, buffer.samples.begin() + buffer.sent + count);
            buffer.sent += count;
            if (m_Block->hapticSamples != nullptr)
                m_Block->hapticSamples(pair.first, uint32_t(channel), slice.data(), count);
            // A channel with samples left counts even when the device had room for none, so a full
            // queue does not end playing.
            ++sentSome;
        }
        entry.playing = sentSome != 0 ? 1u : 0u;
    }
}

// Reports what the last Update found, so it stays true after the final slice until another Update
// or a Stop. An impulse handed to hapticImpulse never shows here, since it queues no samples.
bool VRHaptics::IsPlaying(uint32_t device) const
{
    const HapticDevice* entry = Find(device);
    return entry != nullptr && entry->playing != 0;
}

size_t VRHaptics::GetChannelCount(uint32_t device) const
{
    const HapticDevice* entry = Find(device);
    return entry != nullptr ? entry->channels.size() : 0;
}

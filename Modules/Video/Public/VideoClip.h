#pragma once
// The imported video asset: what the encoded video is (size, pixel aspect ratio, rate, frame count, container
// format, audio tracks) and where its bytes lie in the player data. It decodes nothing itself.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class VideoClip : public NamedObject
{
    ZORVA_DECLARE_OBJECT(VideoClip, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    VideoClip(MemLabelId label, ObjectCreationMode mode);
    ~VideoClip() override;

    // Clips alive in the process.
    static int GetLiveCount() { return s_LiveCount.load(std::memory_order_relaxed); }

    uint16_t GetAudioTrackCount() const { return uint16_t(m_AudioChannelCount.size()); }

    core::string m_OriginalPath;
    uint32_t m_ProxyWidth = 0;
    uint32_t m_ProxyHeight = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_PixelAspecRatioNum = 1;
    uint32_t m_PixelAspecRatioDen = 1;
    double m_FrameRate = 0.0;
    uint64_t m_FrameCount = 0;
    int32_t m_Format = 7;
    dynamic_array<uint16_t> m_AudioChannelCount{kMemVideo};
    dynamic_array<uint32_t> m_AudioSampleRate{kMemVideo};
    dynamic_array<core::string> m_AudioLanguage{kMemVideo};
    StreamedResource m_ExternalResources;
    bool m_HasSplitAlpha = false;

private:
    static std::atomic<int> s_LiveCount;
};

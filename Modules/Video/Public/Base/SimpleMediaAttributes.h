/*
 * Separates what is known of a stream from the media that reads it. MediaAttributes is the
 * interface, and SimpleMediaAttributes is a plain store behind it. The same type serves in two
 * directions: a media reports its stream through it, and a playback fills one with the alpha mode
 * and layout it wants and passes that to the media's open calls. Readers such as the duration and
 * frame arithmetic of VideoMedia go through the interface, so they do not depend on how the values
 * are kept.
 */
#pragma once
// What a media says of its stream: picture size and crop, pixel aspect ratio, rate and frame count, alpha and
// the audio tracks. The media type is the class's own and is never copied.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Has a virtual destructor because Clone hands out objects that are held by this type.
class MediaAttributes
{
public:
    virtual ~MediaAttributes() = default;
    // Replaces the values held here with those of the other object, whichever class implements it.
    virtual void CopyFrom(const MediaAttributes& other) = 0;
    // Gives a new object that belongs to the caller, allocated under the label.
    virtual MediaAttributes* Clone(MemLabelId label) const = 0;
    virtual int32_t GetReservedCode() const = 0;
    virtual void SetReservedCode(int32_t value) = 0;
    // Both results come back through the references, so the two values are read in one call.
    virtual void GetSize(int32_t& width, int32_t& height) const = 0;
    // SimpleMediaAttributes also resets the crop here, so set the size first and the crop second.
    virtual void SetSize(int32_t width, int32_t height) = 0;
    virtual void GetCrop(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const = 0;
    virtual void SetCrop(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void GetPixelAspectRatio(int32_t& numerator, int32_t& denominator) const = 0;
    virtual void SetPixelAspectRatio(int32_t numerator, int32_t denominator) = 0;
    // Frames per second. VideoMedia::GetDuration treats a rate of 0 or less as a stream of length
    // 0.
    virtual float GetFrameRate() const = 0;
    virtual void SetFrameRate(float rate) = 0;
    // Has no setter, as the type follows from the implementing class.
    virtual int32_t GetMediaType() const = 0;
    virtual int32_t GetReservedValue() const = 0;
    virtual void SetReservedValue(int32_t value) = 0;
    virtual int64_t GetFrameCount() const = 0;
    virtual void SetFrameCount(int64_t count) = 0;
    virtual int32_t GetAlphaMode() const = 0;
    virtual void SetAlphaMode(int32_t mode) = 0;
    virtual void SetAlphaLayout(int32_t layout) = 0;
    virtual int32_t GetAlphaLayout() const = 0;
    virtual int32_t GetReservedFirst() const = 0;
    virtual void SetReservedFirst(int32_t value) = 0;
    virtual int32_t GetReservedSecond() const = 0;
    virtual void SetReservedSecond(int32_t value) = 0;
    // Set this before the values of single tracks; track indices run from 0 to the count less one.
    virtual void SetAudioTrackCount(uint16_t count) = 0;
    virtual uint16_t GetAudioTrackCount() const = 0;
    virtual void SetAudioChannelCount(uint16_t track, uint16_t channels) = 0;
    virtual uint16_t GetAudioChannelCount(uint16_t track) const = 0;
    virtual void SetAudioSampleRate(uint16_t track, uint32_t rate) = 0;
    virtual uint32_t GetAudioSampleRate(uint16_t track) const = 0;
    virtual void SetAudioLanguage(uint16_t track, const core::string& language) = 0;
    virtual core::string GetAudioLanguage(uint16_t track) const = 0;
    virtual void SetLastReservedValue(int32_t value) = 0;
    virtual int32_t GetLastReservedValue() const = 0;
};

// Alpha modes of a media.
enum VideoAlphaMode : int32_t
{
    // Asked for by a playback with neither split alpha nor YUV output.
    kVideoAlphaNone = 0,
    kVideoAlphaInStream = 1,
    // Asked for by a playback with YUV output, unless split alpha is wanted as well.
    kVideoAlphaYUVWithoutAlpha = 2,
    // Takes precedence over YUV when a playback asks for both, and goes with alpha layout 1.
    kVideoAlphaSplit = 3,
};

// Stores what it is given without checking it: negative sizes or a zero aspect denominator are
// kept as they are, so readers have to guard themselves.
class SimpleMediaAttributes : public MediaAttributes
{
public:
    void CopyFrom(const MediaAttributes& other) override;
    MediaAttributes* Clone(MemLabelId label) const override;
    int32_t GetReservedCode() const override { return m_ReservedCode; }
    void SetReservedCode(int32_t value) override { m_ReservedCode = value; }
    void GetSize(int32_t& width, int32_t& height) const override;
    void SetSize(int32_t width, int32_t height) override;
    void GetCrop(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    void SetCrop(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetPixelAspectRatio(int32_t& numerator, int32_t& denominator) const override;
    void SetPixelAspectRatio(int32_t numerator, int32_t denominator) override;
    float GetFrameRate() const override { return m_FrameRate; }
    void SetFrameRate(float rate) override { m_FrameRate = rate; }
    // 7 is the undetermined type: a bare description belongs to no format.
    int32_t GetMediaType() const override { return 7; }
    int32_t GetReservedValue() const override { return m_ReservedValue; }
    void SetReservedValue(int32_t value) override { m_ReservedValue = value; }
    int64_t GetFrameCount() const override { return m_FrameCount; }
    void SetFrameCount(int64_t count) override { m_FrameCount = count; }
    int32_t GetAlphaMode() const override { return m_AlphaMode; }
    void SetAlphaMode(int32_t mode) override { m_AlphaMode = mode; }
    void SetAlphaLayout(int32_t layout) override { m_AlphaLayout = layout; }
    int32_t GetAlphaLayout() const override { return m_AlphaLayout; }
    int32_t GetReservedFirst() const override { return m_ReservedFirst; }
    void SetReservedFirst(int32_t value) override { m_ReservedFirst = value; }
    int32_t GetReservedSecond() const override { return m_ReservedSecond; }
    void SetReservedSecond(int32_t value) override { m_ReservedSecond = value; }
    void SetAudioTrackCount(uint16_t count) override;
    // The narrowing loses nothing, since the list is sized from a 16-bit count.
    uint16_t GetAudioTrackCount() const override { return uint16_t(m_AudioTracks.size()); }
    void SetAudioChannelCount(uint16_t track, uint16_t channels) override;
    uint16_t GetAudioChannelCount(uint16_t track) const override;
    void SetAudioSampleRate(uint16_t track, uint32_t rate) override;
    uint32_t GetAudioSampleRate(uint16_t track) const override;
    void SetAudioLanguage(uint16_t track, const core::string& language) override;
    core::string GetAudioLanguage(uint16_t track) const override;
    void SetLastReservedValue(int32_t value) override { m_LastReservedValue = value; }
    int32_t GetLastReservedValue() const override { return m_LastReservedValue; }

private:
    // Zero channels and a zero rate mean that nothing is known of the track yet.
    struct AudioTrack
    {
        uint16_t channels = 0;
        uint32_t sampleRate = 0;
        core::string language{kMemVideo};
    };

    int32_t m_ReservedCode = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // Order is x, y, width, height. The -1 values mark a crop that was not set; SetSize replaces
    // them with the full picture.
    int32_t m_Crop[4] = {-1, -1, -1, -1};
    int32_t m_AspectNumerator = 1;
    int32_t m_AspectDenominator = 1;
    // 0 until a media fills it in, which makes the duration 0 too.
    float m_FrameRate = 0.0f;
    int32_t m_ReservedValue = 0;
    int64_t m_FrameCount = 0;
    int32_t m_AlphaMode = kVideoAlphaNone;
    int32_t m_AlphaLayout = 1;
    int32_t m_ReservedFirst = 1;
    int32_t m_ReservedSecond = 2;
    // Its size is the audio track count; no separate counter is kept.
    dynamic_array<AudioTrack> m_AudioTracks{kMemVideo};
    int32_t m_LastReservedValue = 9;
};

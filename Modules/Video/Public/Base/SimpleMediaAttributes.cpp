/*
 * Keeps a stream's description as plain values and copies it between implementations through the
 * MediaAttributes interface. The picture size and the crop are linked, since setting the size
 * resets the crop. The audio track count has to be set before the values of a track, because the
 * per-track setters ignore an index beyond it.
 */
#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"

#include "Runtime/Allocator/MemoryMacros.h"

// Works through the getters of the other object, so the source can be another implementation of
// the interface.
void SimpleMediaAttributes::CopyFrom(const MediaAttributes& other)
{
    SetReservedCode(other.GetReservedCode());
    // Written straight into the members: SetSize would also reset the crop, which is copied on its
    // own in the next step.
    other.GetSize(m_Width, m_Height);
    other.GetCrop(m_Crop[0], m_Crop[1], m_Crop[2], m_Crop[3]);
    other.GetPixelAspectRatio(m_AspectNumerator, m_AspectDenominator);
    SetFrameRate(other.GetFrameRate());
    SetReservedValue(other.GetReservedValue());
    SetFrameCount(other.GetFrameCount());
    SetAlphaMode(other.GetAlphaMode());
    SetAlphaLayout(other.GetAlphaLayout());
    SetReservedFirst(other.GetReservedFirst());
    SetReservedSecond(other.GetReservedSecond());
    const uint16_t tracks = other.GetAudioTrackCount();
    // Has to come before the loop, as the setters in it drop values for tracks that do not exist
    // yet.
    SetAudioTrackCount(tracks);
    for (uint16_t i = 0; i < tracks; ++i)
    {
        SetAudioChannelCount(i, other.GetAudioChannelCount(i));
        SetAudioSampleRate(i, other.GetAudioSampleRate(i));
        SetAudioLanguage(i, other.GetAudioLanguage(i));
    }
    SetLastReservedValue(other.GetLastReservedValue());
}

// The caller owns the copy and frees it with the same label. The label places the object itself;
// its track list stays under kMemVideo. A subclass that does not override this gets a plain
// SimpleMediaAttributes back.
MediaAttributes* SimpleMediaAttributes::Clone(MemLabelId label) const
{
    SimpleMediaAttributes* copy = ZORVA_NEW(SimpleMediaAttributes, label)();
    copy->CopyFrom(*this);
    return copy;
}

void SimpleMediaAttributes::GetSize(int32_t& width, int32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

void SimpleMediaAttributes::SetSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    // A new size makes the whole picture visible: 640 by 360 gives the crop 0, 0, 640, 360. A
    // narrower crop must therefore be set after the size.
    SetCrop(0, 0, width, height);
}

void SimpleMediaAttributes::GetCrop(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = m_Crop[0];
    y = m_Crop[1];
    width = m_Crop[2];
    height = m_Crop[3];
}

void SimpleMediaAttributes::SetCrop(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_Crop[0] = x;
    m_Crop[1] = y;
    m_Crop[2] = width;
    m_Crop[3] = height;
}

void SimpleMediaAttributes::GetPixelAspectRatio(int32_t& numerator, int32_t& denominator) const
{
    numerator = m_AspectNumerator;
    denominator = m_AspectDenominator;
}

void SimpleMediaAttributes::SetPixelAspectRatio(int32_t numerator, int32_t denominator)
{
    m_AspectNumerator = numerator;
    m_AspectDenominator = denominator;
}

// The count is the bound that the per-track getters and setters test against.
void SimpleMediaAttributes::SetAudioTrackCount(uint16_t count)
{
    m_AudioTracks.resize(count);
}

void SimpleMediaAttributes::SetAudioChannelCount(uint16_t track, uint16_t channels)
{
    // A track beyond the count is ignored; the list does not grow to hold it.
    if (track < m_AudioTracks.size())
        m_AudioTracks[track].channels = channels;
}

uint16_t SimpleMediaAttributes::GetAudioChannelCount(uint16_t track) const
{
    // An unknown track has 0 channels, which VideoClipPlayback::SetupAudioTrack takes as a reason
    // to leave it disabled.
    return track < m_AudioTracks.size() ? m_AudioTracks[track].channels : 0;
}

void SimpleMediaAttributes::SetAudioSampleRate(uint16_t track, uint32_t rate)
{
    if (track < m_AudioTracks.size())
        m_AudioTracks[track].sampleRate = rate;
}

uint32_t SimpleMediaAttributes::GetAudioSampleRate(uint16_t track) const
{
    return track < m_AudioTracks.size() ? m_AudioTracks[track].sampleRate : 0;
}

void SimpleMediaAttributes::SetAudioLanguage(uint16_t track, const core::string& language)
{
    if (track < m_AudioTracks.size())
        m_AudioTracks[track].language = language;
}

core::string SimpleMediaAttributes::GetAudioLanguage(uint16_t track) const
{
    // Returned by value, so the result stays valid when the track list is resized later.
    return track < m_AudioTracks.size() ? m_AudioTracks[track].language : core::string();
}

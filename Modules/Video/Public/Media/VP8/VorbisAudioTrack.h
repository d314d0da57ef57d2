#pragma once
// One Vorbis audio track of a WebM clip: the demuxer hands it the track's blocks, it decodes them into
// interleaved float samples, which the media output takes out per track.

#include "Modules/Video/Public/Media/VP8/VP8Demux.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vorbis/codec.h>

#include <cstdint>

class VorbisAudioTrack
{
public:
    // None for a codec other than Vorbis (logged) or for malformed headers (silently).
    static VorbisAudioTrack* Create(const VP8TrackInfo& track, int trackIndex, const char* path);
    static void Destroy(VorbisAudioTrack* track);
    ~VorbisAudioTrack();

    // The track's last block and the sample frame its sound ends at (-1: where the packets end): the last packet
    // goes to the decoder marked as the end of the stream with that granule position, so the coder's padding
    // after the end is cut off, as long as the decoder ran from the track's first packet.
    void SetEnd(int64_t lastBlock, int64_t endGranule);
    bool DecodeBlock(const VP8Segment& segment, uint32_t blockIndex, vpx_types::ZorvaVP8Reader& reader);
    // The buffer's size on entry is the number of floats wanted; 0 or at least what is buffered takes all.
    void TakeSamples(dynamic_array<float>& buffer);
    // A fresh synthesis state; buffered samples are dropped.
    void Restart();
    // A fresh synthesis state for the stream read again from its start: what is buffered stays, it is the sound
    // before the restart.
    void RestartSynthesis();

    uint64_t GetTrackNumber() const { return m_TrackNumber; }
    const core::string& GetLanguage() const { return m_Language; }
    uint16_t GetChannelCount() const { return uint16_t(m_Info.channels); }
    uint32_t GetSampleRate() const { return uint32_t(m_Info.rate); }
    bool IsEnabled() const { return m_Enabled; }
    // A track enabled again starts afresh: what it held was decoded before a jump.
    void SetEnabled(bool enabled)
    {
        if (enabled && !m_Enabled)
            Restart();
        m_Enabled = enabled;
    }
    size_t GetBufferedCount() const { return m_Samples.size(); }

private:
    VorbisAudioTrack(uint64_t number, const core::string& language);
    bool ReadHeaders(const dynamic_array<uint8_t>& codecPrivate);

    uint64_t m_TrackNumber;
    core::string m_Language{kMemVideo};
    bool m_Valid = false;
    bool m_Enabled = true;
    bool m_SynthesisReady = false;
    dynamic_array<uint8_t> m_Packet{kMemVideo};
    dynamic_array<float> m_Samples{kMemVideo};
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;
    int64_t m_PacketCounter = 0;
    int64_t m_LastBlock = -1;
    int64_t m_EndGranule = -1;
};

// The track of the block's number decodes it when enabled; blocks of other tracks are skipped.
void DispatchAudioBlock(dynamic_array<VorbisAudioTrack*>& tracks, const VP8Segment& segment, uint32_t blockIndex,
                        vpx_types::ZorvaVP8Reader& reader);
bool TakeAudioSamples(VorbisAudioTrack* track, dynamic_array<float>& buffer);
// Remembers and clears every track's enabled flag; Resume restores them, restarting every track enabled again.
void SuspendAudioTracks(dynamic_array<VorbisAudioTrack*>& tracks, dynamic_array<bool>& saved);
void ResumeAudioTracks(dynamic_array<VorbisAudioTrack*>& tracks, const dynamic_array<bool>& saved);

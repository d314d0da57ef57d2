/*
 * Turns the Vorbis packets of a WebM audio track into interleaved floats, which gather in
 * m_Samples until a caller takes them. Create feeds the three codec headers to libvorbis;
 * afterwards DispatchAudioBlock routes a block by track number to DecodeBlock, which reads its
 * packets through the reader passed in, and TakeAudioSamples drains the result. Packets need to
 * come in stream order, because the synthesis state carries over from one to the next. After a
 * jump that state has to be restarted, which re-enabling a track also does.
 */
#include "Modules/Video/Public/Media/VP8/VorbisAudioTrack.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <climits>
#include <cstring>

VorbisAudioTrack* VorbisAudioTrack::Create(const VP8TrackInfo& track, int trackIndex, const char* path)
{
    if (!BeginsWith(track.codecId.c_str(), "A_VORBIS"))
    {
        ErrorStringMsg("Error: Unsupported codec '%s' found in audio track %i of %s",
                       CodecNameForMessage(track.codecId, "A_"), trackIndex, path);
        return nullptr;
    }
    // The constructor leaves the info and comment structs initialised, so a track whose headers
    // fail can go through the normal destructor.
    VorbisAudioTrack* result = ZORVA_NEW(VorbisAudioTrack, kMemVideo)(track.number, track.language);
    if (!result->ReadHeaders(track.codecPrivate))
    {
        Destroy(result);
        return nullptr;
    }
    return result;
}

void VorbisAudioTrack::Destroy(VorbisAudioTrack* track)
{
    if (track != nullptr)
        ZORVA_DELETE(track, kMemVideo);
}

VorbisAudioTrack::VorbisAudioTrack(uint64_t number, const core::string& language)
    : m_TrackNumber(number), m_Language(language)
{
    vorbis_info_init(&m_Info);
    vorbis_comment_init(&m_Comment);
}

VorbisAudioTrack::~VorbisAudioTrack()
{
    // The block and DSP state exist only once ReadHeaders has succeeded. The info goes last
    // because the DSP state points to it.
    if (m_SynthesisReady)
    {
        vorbis_block_clear(&m_Block);
        vorbis_dsp_clear(&m_Dsp);
    }
    vorbis_comment_clear(&m_Comment);
    vorbis_info_clear(&m_Info);
}

namespace
{
// A laced size: a run of 255s ended by a byte below 255, summed. False when the data ends first.
bool ReadVorbisLacedSize(const uint8_t* data, size_t size, size_t& at, uint64_t& value)
{
    value = 0;
    while (at < size)
    {
        // Bytes 255, 255, 10 give 520; an exact 255 needs a closing zero byte.
        const uint8_t byte = data[at++];
        value += byte;
        if (byte < 255)
            return true;
    }
    return false;
}
} // namespace

bool VorbisAudioTrack::ReadHeaders(const dynamic_array<uint8_t>& codecPrivate)
{
    const uint8_t* data = codecPrivate.data();
    const size_t size = codecPrivate.size();
    // The first byte holds the packet count less one, so 2 means three headers.
    if (size < 1 || data[0] != 2)
        return false;
    size_t at = 1;
    uint64_t s1 = 0, s2 = 0;
    if (!ReadVorbisLacedSize(data, size, at, s1) || !ReadVorbisLacedSize(data, size, at, s2))
        return false;
    // Sizes from the file that leave no setup header give no track.
    if (s1 > size - at || s2 > size - at - s1 || size - at - s1 - s2 == 0)
        return false;
    // Only two sizes are stored; the third header takes the rest. With 100 bytes, at = 3, s1 = 30
    // and s2 = 20, it gets 47. The checks above subtract in this order so that huge sizes cannot
    // wrap around.
    const uint64_t lengths[3] = {s1, s2, size - at - s1 - s2};
    const uint8_t* starts[3] = {data + at, data + at + s1, data + at + s1 + s2};
    for (int i = 0; i < 3; ++i)
    {
        ogg_packet packet = {};
        packet.packet = const_cast<uint8_t*>(starts[i]);
        packet.bytes = long(lengths[i]);
        packet.b_o_s = i == 0;
        packet.granulepos = -1;
        packet.packetno = m_PacketCounter++;
        // The first packet must be a Vorbis identification header before libvorbis parses it.
        if (i == 0 && vorbis_synthesis_idheader(&packet) != 1)
            return false;
        if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) != 0)
            return false;
    }
    if (vorbis_synthesis_init(&m_Dsp, &m_Info) != 0)
        return false;
    if (vorbis_block_init(&m_Dsp, &m_Block) != 0)
    {
        // m_SynthesisReady is still false here, so the destructor would not release the DSP state.
        vorbis_dsp_clear(&m_Dsp);
        return false;
    }
    m_SynthesisReady = true;
    m_Valid = true;
    return true;
}

void VorbisAudioTrack::SetEnd(int64_t lastBlock, int64_t endGranule)
{
    // While lastBlock is -1 it equals no block index, so no packet is marked as the end.
    m_LastBlock = lastBlock;
    m_EndGranule = endGranule;
}

bool VorbisAudioTrack::DecodeBlock(const VP8Segment& segment, uint32_t blockIndex, vpx_types::ZorvaVP8Reader& reader)
{
    if (blockIndex >= segment.blocks.size())
        return false;
    const VP8BlockEntry& block = segment.blocks[blockIndex];
    // A block that is not for this track, or arrives while it is disabled, counts as success;
    // false is kept for a bad index and for read or decode failures.
    if (block.track != m_TrackNumber || !m_Enabled || !m_Valid)
        return true;
    const int channels = m_Info.channels;
    for (uint32_t f = 0; f < block.frameCount; ++f)
    {
        const VP8FrameRange& frame = segment.frames[block.firstFrame + f];
        const uint64_t total = reader.GetSize();
        // Subtracting avoids overflow: position 90 with size 20 in a 100-byte file fails as 20 >
        // 10. The LONG_MAX test guards the casts to long, which is 32 bits wide on some platforms.
        if (frame.position > total || frame.size > total - frame.position || frame.size > uint64_t(LONG_MAX))
            return false;
        m_Packet.resize_uninitialized(frame.size);
        if (reader.Read(int64_t(frame.position), long(frame.size), m_Packet.data()) != 0)
            return false;
        ogg_packet packet = {};
        packet.packet = m_Packet.data();
        packet.bytes = long(frame.size);
        // A block can hold several packets, so only the final one of the last block ends the
        // stream.
        packet.e_o_s = int64_t(blockIndex) == m_LastBlock && f + 1 == block.frameCount;
        packet.granulepos = packet.e_o_s ? m_EndGranule : -1;
        packet.packetno = ++m_PacketCounter;
        if (vorbis_synthesis(&m_Block, &packet) != 0 || vorbis_synthesis_blockin(&m_Dsp, &m_Block) != 0)
            return false;
        float** pcm = nullptr;
        // The first packet after a fresh start yields no samples, since Vorbis overlaps each
        // packet with its predecessor.
        const int n = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
        if (n > 0)
        {
            const size_t old = m_Samples.size();
            m_Samples.resize_uninitialized(old + size_t(n) * size_t(channels));
            // libvorbis returns one array per channel; in stereo, channel 1 of sample frame 3
            // lands at old + 7.
            for (int c = 0; c < channels; ++c)
                for (int k = 0; k < n; ++k)
                    m_Samples[old + c + size_t(k) * channels] = pcm[c][k];
            // Marks the n sample frames as consumed; otherwise the next vorbis_synthesis_pcmout
            // would return them again.
            if (vorbis_synthesis_read(&m_Dsp, n) != 0)
                return false;
        }
    }
    return true;
}

void VorbisAudioTrack::TakeSamples(dynamic_array<float>& buffer)
{
    const size_t wanted = buffer.size();
    // Asking for 4 of 10 floats copies 4 and moves the other 6 to the front, with memmove as the
    // ranges may overlap.
    if (wanted != 0 && wanted < m_Samples.size())
    {
        std::memcpy(buffer.data(), m_Samples.data(), wanted * sizeof(float));
        std::memmove(m_Samples.data(), m_Samples.data() + wanted, (m_Samples.size() - wanted) * sizeof(float));
        m_Samples.resize_uninitialized(m_Samples.size() - wanted);
        return;
    }
    // The buffer's size changes to what was held: asking for 10 with 6 buffered returns 6. The
    // clear drops the caller's old contents, which the swap brought in.
    buffer.swap(m_Samples);
    m_Samples.clear();
}

void VorbisAudioTrack::Restart()
{
    RestartSynthesis();
    m_Samples.clear();
}

void VorbisAudioTrack::RestartSynthesis()
{
    if (m_SynthesisReady)
        vorbis_synthesis_restart(&m_Dsp);
}

void DispatchAudioBlock(dynamic_array<VorbisAudioTrack*>& tracks, const VP8Segment& segment, uint32_t blockIndex,
                        vpx_types::ZorvaVP8Reader& reader)
{
    // The caller must pass a valid index, as it is used here before DecodeBlock checks it.
    const uint64_t number = segment.blocks[blockIndex].track;
    for (VorbisAudioTrack* track : tracks)
    {
        if (track != nullptr && track->GetTrackNumber() == number)
        {
            // A decode error ends this block; samples already appended stay.
            if (track->IsEnabled())
                track->DecodeBlock(segment, blockIndex, reader);
            return;
        }
    }
}

bool TakeAudioSamples(VorbisAudioTrack* track, dynamic_array<float>& buffer)
{
    // False means only that there is no track; an empty result still returns true.
    if (track == nullptr)
        return false;
    track->TakeSamples(buffer);
    return true;
}

void SuspendAudioTracks(dynamic_array<VorbisAudioTrack*>& tracks, dynamic_array<bool>& saved)
{
    saved.resize_initialized(tracks.size(), false);
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        // The flag must be read before it is cleared below. Suspending twice into the same array
        // would therefore save false for all tracks.
        saved[i] = tracks[i] != nullptr && tracks[i]->IsEnabled();
        if (tracks[i] != nullptr)
            tracks[i]->SetEnabled(false);
    }
}

void ResumeAudioTracks(dynamic_array<VorbisAudioTrack*>& tracks, const dynamic_array<bool>& saved)
{
    // Tracks beyond the saved list keep their current flag.
    for (size_t i = 0; i < tracks.size() && i < saved.size(); ++i)
    {
        if (tracks[i] == nullptr)
            continue;
        tracks[i]->SetEnabled(saved[i]);
    }
}

// The sound bank writer: PCM stored as it is asked, Vorbis through libvorbisenc.

#include "FMOD/FMODSoundBank.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace FMOD
{
namespace
{
// Turns float audio pieces into a little-endian bank held in memory. WriteSoundBank first makes
// the bytes of every piece, by quantising the samples or by running libvorbisenc, and only then
// lays down the header and the entry table, since each entry holds the size and offset of its
// piece's bytes. The caller's vector is cleared after all pieces have succeeded, so a refused
// piece leaves its old contents alone. The encoder, by contrast, appends to whatever its vector
// already holds.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
// The low word goes first, which keeps the whole 64-bit value little-endian.
void PutU64(std::vector<uint8_t>& out, uint64_t value)
{
    PutU32(out, uint32_t(value));
    PutU32(out, uint32_t(value >> 32));
}
void Append(std::vector<uint8_t>& out, const unsigned char* data, long size)
{
    out.insert(out.end(), data, data + size);
}

// An unknown format is found at the first sample, before any byte is added.
bool StorePCM(const SoundBankPiece& piece, std::vector<uint8_t>& out)
{
    for (float sample : piece.frames)
    {
        // NaN and both infinities become silence before the clamp, because rounding them to an
        // integer has no defined result.
        const float v = std::min(std::max(std::isfinite(sample) ? sample : 0.0f, -1.0f), 1.0f);
        switch (piece.pcmFormat)
        {
        case 1:
            // Unsigned 8-bit is centred on 128: -1 gives 1, 0 gives 128 and 1 gives 255.
            out.push_back(uint8_t(std::lround(v * 127.0f) + 128));
            break;
        case 2:
        {
            // 0.5 scales to 16383.5, rounds away from zero to 16384 and is stored as the bytes
            // 0x00, 0x40.
            const int32_t s = int32_t(std::lround(v * 32767.0f));
            out.push_back(uint8_t(s));
            out.push_back(uint8_t(s >> 8));
            break;
        }
        case 3:
        {
            // The product needs more bits than a float's significand has, so it is formed in
            // double.
            const int32_t s = int32_t(std::lround(double(v) * 8388607.0));
            for (int i = 0; i < 3; ++i)
                out.push_back(uint8_t(s >> (8 * i)));
            break;
        }
        case 4:
            // As a double the factor is exact, so 1.0 lands on the largest int32_t; as a float it
            // would round up to 2147483648 and overflow the cast.
            PutU32(out, uint32_t(int32_t(std::llround(double(v) * 2147483647.0))));
            break;
        case 5:
        {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            PutU32(out, bits);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}
} // namespace

bool EncodeOggVorbis(const float* frames, size_t frameCount, int channels, int rate, float quality,
                     std::vector<uint8_t>& out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // A refused setup has only the info structure to clear, as nothing else has been initialised
    // yet.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number: the same samples give the same bytes.
    ogg_stream_init(&stream, 0x5A534231);
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing forces the three header packets out, so that audio starts on a fresh page as Ogg
    // Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        Append(out, page.header, page.header_len);
        Append(out, page.body, page.body_len);
    }
    size_t at = 0;
    bool ended = false;
    while (!ended)
    {
        // 2500 frames go in as 1024, 1024 and 452; the next count is 0, which tells the encoder
        // that the input has ended.
        const size_t count = std::min<size_t>(1024, frameCount - at);
        if (count == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            // The encoder wants one array per channel, so the interleaved input is split here.
            for (size_t f = 0; f < count; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = frames[(at + f) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(count));
            at += count;
        }
        // One write can complete several blocks or none, so blocks are drained until the encoder
        // asks for more input.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    Append(out, page.header, page.header_len);
                    Append(out, page.body, page.body_len);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (count == 0)
            ended = true;
    }
    // Page output waits for a well-filled page; this collects the packets it still holds.
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        Append(out, page.header, page.header_len);
        Append(out, page.body, page.body_len);
    }
    // The info goes last, because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool WriteSoundBank(const std::vector<SoundBankPiece>& pieces, std::vector<uint8_t>& out)
{
    if (pieces.empty() || pieces.size() > kSoundBankMaxSubsounds)
        return false;
    std::vector<std::vector<uint8_t>> data(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const SoundBankPiece& piece = pieces[i];
        // Samples must form whole frames: 7 floats at 2 channels are refused. The channel test
        // comes first because it guards the division.
        if (piece.channels < 1 || piece.frames.empty() || piece.frames.size() % size_t(piece.channels) != 0)
            return false;
        const bool stored = piece.codec == kSoundBankCodecVorbis
                                ? EncodeOggVorbis(piece.frames.data(), piece.frames.size() / size_t(piece.channels),
                                                  piece.channels, piece.rate, piece.vorbisQuality, data[i])
                                : StorePCM(piece, data[i]);
        if (!stored)
            return false;
    }
    out.clear();
    for (int k = 0; k < 4; ++k)
        out.push_back(uint8_t(kSoundBankMagic[k]));
    PutU32(out, kSoundBankVersion);
    PutU32(out, uint32_t(pieces.size()));
    PutU32(out, 0);
    // Offsets count from the bank's start: with two pieces the first data begins at 16 + 2 x 48 =
    // 112, and if it takes 1000 bytes the second begins at 1112.
    uint64_t offset = kSoundBankHeaderSize + kSoundBankEntrySize * pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const SoundBankPiece& piece = pieces[i];
        PutU32(out, uint32_t(piece.codec));
        PutU32(out, piece.codec == kSoundBankCodecPCM ? uint32_t(piece.pcmFormat) : 0u);
        PutU32(out, uint32_t(piece.channels));
        PutU32(out, uint32_t(piece.rate));
        PutU64(out, piece.frames.size() / size_t(piece.channels));
        PutU64(out, offset);
        PutU64(out, data[i].size());
        PutU64(out, 0);
        offset += data[i].size();
    }
    // The data follows in entry order without padding, as the running offsets assumed.
    for (const std::vector<uint8_t>& bytes : data)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}
} // namespace FMOD

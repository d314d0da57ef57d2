/*
 * Builds a small WebM file in memory from a clip description, with generated pictures and tones as
 * its content. An element's size stands before its body, so each body is filled in a buffer of its
 * own and then appended to its parent, from the innermost outwards. WriteClip first encodes all
 * the sound, then writes the track list, then encodes the pictures frame by frame and merges the
 * waiting sound packets into the clusters by time. Positions for the cues are noted on the way and
 * written last. Encoder failures leave as std::runtime_error.
 */
#include "Tools/make-webm/WebmClipWriter.h"

#include <vorbis/vorbisenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace webm_clip
{
namespace
{
using Bytes = std::vector<uint8_t>;

// An element id carries its own length in its leading bits, so it is written high byte first
// without leading zero bytes: 0x4286 takes two bytes, 0x2AD7B1 three.
void PutId(Bytes& out, uint32_t id)
{
    int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(id >> (8 * i)));
}

// Sizes are written in eight bytes: one form for every element.
void PutSize(Bytes& out, uint64_t size)
{
    // The leading 0x01 says that seven more bytes follow, which hold the size high byte first. A
    // body of 5 bytes gives 01 00 00 00 00 00 00 05.
    out.push_back(0x01);
    for (int i = 6; i >= 0; --i)
        out.push_back(uint8_t(size >> (8 * i)));
}

void PutElement(Bytes& out, uint32_t id, const Bytes& body)
{
    PutId(out, id);
    PutSize(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

// The value always takes eight bytes, leading zeros included, so an element's length does not
// depend on its value.
void PutUInt(Bytes& out, uint32_t id, uint64_t value)
{
    Bytes body;
    for (int i = 7; i >= 0; --i)
        body.push_back(uint8_t(value >> (8 * i)));
    PutElement(out, id, body);
}

void PutFloat(Bytes& out, uint32_t id, double value)
{
    // The bits are copied into an integer and shifted out, which gives high byte first on any
    // host.
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Bytes body;
    for (int i = 7; i >= 0; --i)
        body.push_back(uint8_t(bits >> (8 * i)));
    PutElement(out, id, body);
}

void PutString(Bytes& out, uint32_t id, const std::string& value)
{
    PutElement(out, id, Bytes(value.begin(), value.end()));
}

// Integer BT.601 conversion into the video range: black gives a luma of 16 and white 235. A grey
// has both chroma values at 128, since each row of chroma factors adds up to zero.
void RgbToYuv(Colour c, uint8_t& y, uint8_t& u, uint8_t& v)
{
    y = uint8_t(16 + ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8));
    u = uint8_t(128 + ((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8));
    v = uint8_t(128 + ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8));
}

// One VP8 stream: every frame a key frame, so any frame starts a cue.
class Vp8Encoder
{
public:
    Vp8Encoder(int width, int height)
    {
        vpx_codec_enc_cfg_t cfg;
        if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
            throw std::runtime_error("VP8 encoder configuration failed");
        cfg.g_w = unsigned(width);
        cfg.g_h = unsigned(height);
        // Times handed to the encoder are in milliseconds.
        cfg.g_timebase = {1, 1000};
        cfg.rc_end_usage = VPX_Q;
        cfg.g_threads = 1;
        // Without look-ahead the encoder holds no frames back, so each Encode call gets the packet
        // of its own picture.
        cfg.g_lag_in_frames = 0;
        cfg.kf_max_dist = 0;
        if (vpx_codec_enc_init(&m_Codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
            throw std::runtime_error("VP8 encoder failed to start");
        vpx_codec_control(&m_Codec, VP8E_SET_CQ_LEVEL, 4);
        vpx_img_alloc(&m_Image, VPX_IMG_FMT_I420, unsigned(width), unsigned(height), 1);
    }
    ~Vp8Encoder()
    {
        vpx_img_free(&m_Image);
        vpx_codec_destroy(&m_Codec);
    }
    // The codec context and the image are released in the destructor, so a copy would release them
    // twice.
    Vp8Encoder(const Vp8Encoder&) = delete;
    Vp8Encoder& operator=(const Vp8Encoder&) = delete;

    // The left `split` columns take the colour, the rest the grey (when split is less than the width).
    // With a pixel function the colour columns take its colour at (x, row) instead, row 0 at the top.
    Bytes Encode(Colour colour, int split, uint8_t grey, int64_t pts,
                 const std::function<Colour(int x, int row)>& pixel = nullptr)
    {
        uint8_t y, u, v, gy, gu, gv;
        RgbToYuv(colour, y, u, v);
        RgbToYuv({grey, grey, grey}, gy, gu, gv);
        // The alpha half stores the value itself as luma, as a decoder reads it back.
        gy = grey;
        // Gives one plane's value for a colour column. Without a pixel function it is the one
        // colour converted above; with one, the pixel is converted anew for each plane asked for.
        const auto at = [&](int x, int row, int plane)
        {
            if (!pixel)
                return plane == 0 ? y : plane == 1 ? u : v;
            uint8_t py, pu, pv;
            RgbToYuv(pixel(x, row), py, pu, pv);
            return plane == 0 ? py : plane == 1 ? pu : pv;
        };
        // Rows are addressed through the stride, which may be larger than the width.
        for (unsigned row = 0; row < m_Image.d_h; ++row)
            for (unsigned x = 0; x < m_Image.d_w; ++x)
                m_Image.planes[0][row * m_Image.stride[0] + x] = int(x) < split ? at(int(x), int(row), 0) : gy;
        // Chroma has half the size in both directions, rounded up for odd sizes: 5 columns need 3
        // samples. Each sample takes the colour of its block's top left pixel rather than an
        // average.
        for (unsigned row = 0; row < (m_Image.d_h + 1) / 2; ++row)
            for (unsigned x = 0; x < (m_Image.d_w + 1) / 2; ++x)
            {
                const bool left = int(x * 2) < split;
                m_Image.planes[1][row * m_Image.stride[1] + x] = left ? at(int(x * 2), int(row * 2), 1) : 128;
                m_Image.planes[2][row * m_Image.stride[2] + x] = left ? at(int(x * 2), int(row * 2), 2) : 128;
            }
        if (vpx_codec_encode(&m_Codec, &m_Image, pts, 1, VPX_EFLAG_FORCE_KF, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
            throw std::runtime_error("VP8 encoding failed");
        Bytes out;
        vpx_codec_iter_t it = nullptr;
        // The encoder may hand out other kinds of packet as well; only frame data belongs in the
        // file. The bytes are copied, as the buffer stays the encoder's.
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&m_Codec, &it))
            if (packet->kind == VPX_CODEC_CX_FRAME_PKT)
                out.insert(out.end(), static_cast<const uint8_t*>(packet->data.frame.buf),
                           static_cast<const uint8_t*>(packet->data.frame.buf) + packet->data.frame.sz);
        return out;
    }

private:
    vpx_codec_ctx_t m_Codec{};
    vpx_image_t m_Image{};
};

struct AudioPacket
{
    int64_t timeNs; // of the packet's last sample
    Bytes data;
};

// Writes a size as a run of 255s and a final byte below 255, which ends it: 300 becomes 255, 45,
// and 255 becomes 255, 0.
void PutLacedSize(Bytes& out, size_t size)
{
    while (size >= 255)
    {
        out.push_back(255);
        size -= 255;
    }
    out.push_back(uint8_t(size));
}

// Encodes the tone for the given number of sample frames; the laced headers go to codecPrivate.
std::vector<AudioPacket> EncodeVorbis(const AudioTrack& track, int64_t total, Bytes* codecPrivate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, track.channels, track.sampleRate, 0.4f) != 0)
        throw std::runtime_error("Vorbis encoder failed to start");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_packet id, com, setup;
    vorbis_analysis_headerout(&dsp, &comment, &id, &com, &setup);
    if (codecPrivate != nullptr)
    {
        // The first byte is the number of headers less one. Only the first two sizes are written,
        // as the third header takes whatever remains.
        codecPrivate->push_back(2);
        PutLacedSize(*codecPrivate, size_t(id.bytes));
        PutLacedSize(*codecPrivate, size_t(com.bytes));
        codecPrivate->insert(codecPrivate->end(), id.packet, id.packet + id.bytes);
        codecPrivate->insert(codecPrivate->end(), com.packet, com.packet + com.bytes);
        codecPrivate->insert(codecPrivate->end(), setup.packet, setup.packet + setup.bytes);
    }
    std::vector<AudioPacket> packets;
    const int chunk = 1024;
    // Takes out every packet that is ready. It runs after each chunk and once more after the end
    // mark, so that nothing stays in the encoder.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                // The granule position counts sample frames up to the packet's end: 24000 at 48000
                // Hz is half a second, 500000000 ns. A negative position counts as the start.
                const int64_t granule = packet.granulepos < 0 ? 0 : packet.granulepos;
                packets.push_back({int64_t(double(granule) * 1e9 / track.sampleRate),
                                   Bytes(packet.packet, packet.packet + packet.bytes)});
            }
        }
    };
    for (int64_t at = 0; at < total; at += chunk)
    {
        const int n = int(std::min<int64_t>(chunk, total - at));
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int k = 0; k < n; ++k)
        {
            // The phase comes from the absolute sample number, so the tone runs on without a jump
            // from one chunk to the next. All channels get the same samples.
            const float s = 0.5f * float(std::sin(2.0 * M_PI * track.toneHz * double(at + k) / track.sampleRate));
            for (int c = 0; c < track.channels; ++c)
                buffer[c][k] = s;
        }
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    // Zero samples mark the end of the stream, which lets the encoder finish its last blocks for
    // the drain below.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    // The block refers to the analysis state, and that to the info, so they are cleared in this
    // order. The header packets also live in that state, which is why they were copied earlier.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return packets;
}

// A block starts with the track number, whose top bit marks a one-byte number, then the signed
// time relative to its cluster, high byte first: 300 ticks are 01 2C. Track numbers must stay
// below 127 for this form.
Bytes BlockBody(uint64_t track, int16_t relativeTime, uint8_t flags, const Bytes& frame)
{
    Bytes body;
    body.push_back(uint8_t(0x80 | track));
    body.push_back(uint8_t(uint16_t(relativeTime) >> 8));
    body.push_back(uint8_t(uint16_t(relativeTime) & 0xFF));
    body.push_back(flags);
    body.insert(body.end(), frame.begin(), frame.end());
    return body;
}
} // namespace

// Frame 0 is (40, 200, 60) and frame 1 (77, 177, 113). Each step shares no factor with its range,
// so red repeats after 176 frames, green after 160 and blue after 140.
Colour FrameColour(int frame)
{
    // Distinct, well inside the video range so that coding keeps them.
    return {uint8_t(40 + (frame * 37) % 176), uint8_t(200 - (frame * 23) % 160), uint8_t(60 + (frame * 53) % 140)};
}

std::vector<uint8_t> VorbisCodecPrivate(int sampleRate, int channels)
{
    AudioTrack track;
    track.sampleRate = sampleRate;
    track.channels = channels;
    Bytes out;
    // With no samples to encode, just the headers are produced, and the empty packet list is
    // dropped.
    EncodeVorbis(track, 0, &out);
    return out;
}

std::vector<uint8_t> WriteClip(const ClipDescription& clip)
{
    Bytes file;
    Bytes ebml;
    PutUInt(ebml, 0x4286, 1);
    PutUInt(ebml, 0x42F7, 1);
    PutUInt(ebml, 0x42F2, 4);
    PutUInt(ebml, 0x42F3, 8);
    PutString(ebml, 0x4282, "webm");
    PutUInt(ebml, 0x4287, 4);
    PutUInt(ebml, 0x4285, 2);
    PutElement(file, 0x1A45DFA3, ebml);

    // A tick is a hundredth of a frame, so frame n lies at n * 100 ticks; a cluster's blocks lie within the
    // 32767 ticks its 16-bit relative times reach.
    const int64_t tickNs = std::max<int64_t>(std::llround(clip.frameTimeMs * 1e4), 1);
    const int64_t ticksPerFrame = 100;
    const double pictureMs = double(clip.frameCount) * clip.frameTimeMs;
    // A negative duration means the length of the picture. An explicit one changes just the
    // header's value, not the frames or the sound.
    const double durationMs = clip.durationMs >= 0.0 ? clip.durationMs : pictureMs;
    Bytes segment;
    Bytes info;
    PutUInt(info, 0x2AD7B1, uint64_t(tickNs));
    // The duration is stored in ticks: ten frames of 40 ms are 400 ms, or 1000 ticks.
    PutFloat(info, 0x4489, durationMs * 1e6 / double(tickNs));
    PutString(info, 0x4D80, "zorva-make-webm");
    PutString(info, 0x5741, "zorva-make-webm");
    PutElement(segment, 0x1549A966, info);

    // Audio first, so the writer knows each track's codec data. The sound lasts as long as the picture.
    std::vector<std::vector<AudioPacket>> audioPackets;
    std::vector<Bytes> audioPrivate;
    for (const AudioTrack& track : clip.audio)
    {
        Bytes headers;
        // Ten frames of 40 ms at 48000 Hz need 19200 samples.
        const int64_t samples = std::llround(pictureMs * track.sampleRate / 1000.0);
        // Tracks of another codec get an empty packet list, so they appear in the track list but
        // have no blocks. The list keeps one entry per track, as later loops use the same index
        // for both.
        audioPackets.push_back(track.codecId == "A_VORBIS" ? EncodeVorbis(track, samples, &headers)
                                                            : std::vector<AudioPacket>{});
        // Codec data given in the description replaces the encoder's headers.
        audioPrivate.push_back(track.codecPrivate.empty() ? headers : track.codecPrivate);
    }

    const bool side = clip.alpha == AlphaLayout::SideBySide;
    // Side by side, the colour takes the left half and the alpha the right, so a clip 320 wide is
    // coded and listed as 640 wide.
    const int codedWidth = side ? clip.width * 2 : clip.width;
    Bytes tracks;
    if (clip.writeVideoTrack)
    {
        Bytes entry;
        PutUInt(entry, 0xD7, 1);
        PutUInt(entry, 0x73C5, 1);
        PutUInt(entry, 0x83, 1);
        PutString(entry, 0x86, clip.videoCodecId);
        if (clip.defaultDurationNs > 0)
            PutUInt(entry, 0x23E383, clip.defaultDurationNs);
        Bytes video;
        PutUInt(video, 0xB0, uint64_t(codedWidth));
        PutUInt(video, 0xBA, uint64_t(clip.height));
        PutUInt(video, 0x54B0, uint64_t(codedWidth));
        PutUInt(video, 0x54BA, uint64_t(clip.height));
        if (clip.alpha == AlphaLayout::BlockAdditions)
            PutUInt(video, 0x53C0, 1);
        if (clip.frameRate > 0.0)
            PutFloat(video, 0x2383E3, clip.frameRate);
        PutElement(entry, 0xE0, video);
        PutElement(tracks, 0xAE, entry);
    }
    for (size_t i = 0; i < clip.audio.size(); ++i)
    {
        const AudioTrack& track = clip.audio[i];
        Bytes entry;
        // Sound tracks are numbered from 2 even when the video track is left out; the blocks below
        // use the same 2 + a.
        PutUInt(entry, 0xD7, 2 + i);
        PutUInt(entry, 0x73C5, 2 + i);
        PutUInt(entry, 0x83, 2);
        PutString(entry, 0x86, track.codecId);
        PutString(entry, 0x22B59C, track.language);
        if (!audioPrivate[i].empty())
            PutElement(entry, 0x63A2, audioPrivate[i]);
        Bytes audio;
        PutFloat(audio, 0xB5, track.sampleRate);
        PutUInt(audio, 0x9F, uint64_t(track.channels));
        PutElement(entry, 0xE1, audio);
        PutElement(tracks, 0xAE, entry);
    }
    PutElement(segment, 0x1654AE6B, tracks);

    // Made even when the video track is left out, so the clip's size must be one that the encoder
    // accepts.
    Vp8Encoder colourEncoder(codedWidth, clip.height);
    std::unique_ptr<Vp8Encoder> largeEncoder;
    std::unique_ptr<Vp8Encoder> alphaEncoder;
    if (clip.alpha == AlphaLayout::BlockAdditions)
        alphaEncoder = std::make_unique<Vp8Encoder>(clip.width, clip.height);
    // The next unwritten packet of each sound track. It carries over from cluster to cluster, so
    // each packet is written once and in order.
    std::vector<size_t> audioNext(clip.audio.size(), 0);
    std::vector<std::pair<int64_t, uint64_t>> cuePoints; // time, cluster position in the segment
    const auto colourOf = [&](int n) { return clip.colour ? clip.colour(n) : FrameColour(n); };
    // The default alpha falls by 8 a frame, from 255 at frame 0 to 7 at frame 31, and wraps to 255
    // again at frame 32.
    const auto alphaOf = [&](int n) { return clip.alphaValue ? clip.alphaValue(n) : uint8_t(255 - n * 8); };
    // Zero or less means 10 frames. The upper limit is 32767 / 100 = 327, which puts a cluster's
    // last frame at most 326 * 100 = 32600 ticks after its start.
    const int perCluster =
        std::clamp(clip.framesPerCluster > 0 ? clip.framesPerCluster : 10, 1, int(32767 / ticksPerFrame));
    const auto ticksOf = [tickNs](int64_t ns) { return ns / tickNs; };
    for (int first = 0; first < clip.frameCount; first += perCluster)
    {
        const int64_t clusterTime = int64_t(first) * ticksPerFrame;
        const int last = std::min(clip.frameCount, first + perCluster);
        const int64_t endTime = last == clip.frameCount ? INT64_MAX : int64_t(last) * ticksPerFrame;
        Bytes cluster;
        PutUInt(cluster, 0xE7, uint64_t(clusterTime));
        for (int n = first; n < last; ++n)
        {
            const int64_t time = int64_t(n) * ticksPerFrame;
            // The encoders count in milliseconds.
            const int64_t pts = std::llround(double(n) * clip.frameTimeMs);
            // Audio packets up to this frame's time go first.
            for (size_t a = 0; a < clip.audio.size(); ++a)
                while (audioNext[a] < audioPackets[a].size() &&
                       ticksOf(audioPackets[a][audioNext[a]].timeNs) <= std::min(time, endTime - 1))
                {
                    const AudioPacket& packet = audioPackets[a][audioNext[a]++];
                    // A packet that falls between two clusters is placed at the start of the later
                    // one. With 10 frames to a cluster, a packet at tick 950 comes after frame 9
                    // at 900 and waits for the cluster at 1000, where its -50 becomes 0.
                    PutElement(cluster, 0xA3,
                               BlockBody(2 + a, int16_t(std::max<int64_t>(ticksOf(packet.timeNs) - clusterTime, 0)),
                                         0x80, packet.data));
                }
            // Checked after the sound, so a clip without a video track still gets its sound
            // packets in clusters.
            if (!clip.writeVideoTrack)
                continue;
            Bytes frame;
            if (clip.resizeFromFrame > 0 && n >= clip.resizeFromFrame)
            {
                // An encoder's size is fixed when it is made, so the doubled pictures have one of
                // their own, made at the first such frame. They are filled with the frame's plain
                // colour, without the pixel function or an alpha half.
                if (!largeEncoder)
                    largeEncoder = std::make_unique<Vp8Encoder>(codedWidth * 2, clip.height * 2);
                frame = largeEncoder->Encode(colourOf(n), codedWidth * 2, 0, pts);
            }
            else
                frame = colourEncoder.Encode(colourOf(n), side ? clip.width : codedWidth, alphaOf(n), pts,
                                             clip.pixel ? std::function<Colour(int, int)>([&clip, n](int x, int row)
                                                                                         { return clip.pixel(n, x, row); })
                                                        : nullptr);
            const int16_t relative = int16_t(time - clusterTime);
            if (alphaEncoder)
            {
                const uint8_t a = alphaOf(n);
                // A split of 0 makes every column grey, so the whole picture holds the alpha value
                // as its luma.
                Bytes alphaFrame = alphaEncoder->Encode({a, a, a}, 0, a, pts);
                Bytes group;
                // A simple block has no room for additions, so with separate alpha the colour
                // frame goes into a group together with its alpha frame.
                PutElement(group, 0xA1, BlockBody(1, relative, 0, frame));
                Bytes more;
                PutUInt(more, 0xEE, 1);
                PutElement(more, 0xA5, alphaFrame);
                Bytes additions;
                PutElement(additions, 0xA6, more);
                PutElement(group, 0x75A1, additions);
                PutElement(cluster, 0xA0, group);
            }
            else
                PutElement(cluster, 0xA3, BlockBody(1, relative, 0x80, frame));
        }
        // Packets later than the last frame's time go into the last cluster, with times held at
        // the largest value a block can store.
        if (last == clip.frameCount)
            for (size_t a = 0; a < clip.audio.size(); ++a)
                while (audioNext[a] < audioPackets[a].size())
                {
                    const AudioPacket& packet = audioPackets[a][audioNext[a]++];
                    const int64_t relative = std::clamp<int64_t>(ticksOf(packet.timeNs) - clusterTime, 0, 32767);
                    PutElement(cluster, 0xA3, BlockBody(2 + a, int16_t(relative), 0x80, packet.data));
                }
        // Noted before the cluster is appended, so it is the offset of the cluster's first byte
        // counted from the start of the segment's body, which is what a cue stores.
        cuePoints.push_back({clusterTime, segment.size()});
        PutElement(segment, 0x1F43B675, cluster);
    }
    // The cues refer to track 1, so they are left out when there is no video track.
    if (clip.writeCues && clip.writeVideoTrack)
    {
        Bytes cues;
        for (const auto& [time, position] : cuePoints)
        {
            Bytes point;
            PutUInt(point, 0xB3, uint64_t(time));
            Bytes positions;
            PutUInt(positions, 0xF7, 1);
            PutUInt(positions, 0xF1, position);
            PutElement(point, 0xB7, positions);
            PutElement(cues, 0xBB, point);
        }
        PutElement(segment, 0x1C53BB6B, cues);
    }
    PutElement(file, 0x18538067, segment);
    return file;
}
} // namespace webm_clip

/*
 * Turns the bytes of a WebM file into a packet index and decodes from it on demand. Media::Parse
 * runs the parser with an Indexer, which fills the tracks with packets that are offsets into the
 * media's own bytes, then sorts them, works out the duration and tries the first picture.
 * VideoDecoder walks that index forward from a key frame and converts the last picture, while
 * DecodeVorbisTrack runs through an audio track in one go. Both read packets straight from the
 * media's bytes, so these must stay unchanged.
 */
#include "iOS/MediaDecode.h"

#include <vorbis/codec.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <webm/buffer_reader.h>
#include <webm/callback.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace ios
{
namespace media
{
namespace
{
const uint32_t kMaxPictureSide = 4096;
const uint32_t kMaxChannels = 8;
// 64 MiB of decoded samples at most (a minute of 8-channel 48 kHz audio): a file of tiny packets cannot make
// the decoder fill the memory.
const size_t kMaxAudioSamples = size_t(1) << 24;

// Receives the parser's events in file order and keeps the state between them: the scale from the
// info, the time of the cluster, then the track, time and key flag of the block, which OnFrame
// puts into each packet. A block that comes before its track's entry finds no track, and its
// frames are dropped.
class Indexer : public webm::Callback
{
public:
    Indexer(std::vector<Track>& tracks, uint64_t size) : m_Tracks(tracks), m_Size(size) {}

    bool webm = false;
    double durationNs = -1.0;

    webm::Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
    {
        *action = webm::Action::kRead;
        // Sizes beyond the data are refused before the parser sizes a buffer; a segment or cluster cut short
        // plays up to the cut.
        if (metadata.size != webm::kUnknownElementSize && metadata.id != webm::Id::kSegment &&
            metadata.id != webm::Id::kCluster)
        {
            // Compared by subtraction, since start plus size could wrap. With 1000 bytes of data
            // and a body starting at 900, a size of 100 passes and 101 is refused.
            const uint64_t start = metadata.position + metadata.header_size;
            if (start > m_Size || metadata.size > m_Size - start)
                return webm::Status(webm::Status::kInvalidElementSize);
        }
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml) override
    {
        webm = ebml.doc_type.value() == "webm";
        return webm::Status(webm ? webm::Status::kOkCompleted : webm::Status::kInvalidElementValue);
    }
    webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override
    {
        // Nanoseconds per tick: at a scale of 1000000 a duration of 2500 ticks is 2.5e9 ns. Block
        // times use the same scale, so it has to arrive before the first block.
        m_Scale = info.timecode_scale.value();
        if (info.duration.is_present())
            durationNs = info.duration.value() * double(m_Scale);
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override
    {
        Track track;
        track.number = entry.track_number.value();
        track.kind = int(entry.track_type.value());
        track.codecId = entry.codec_id.value();
        track.language = entry.language.value();
        track.codecPrivate = entry.codec_private.value();
        track.defaultDurationNs = entry.default_duration.value();
        const webm::Video& video = entry.video.value();
        // Clamped rather than cut to 32 bits: 4294967936 would otherwise turn into 640 and pass
        // the size checks.
        track.width = uint32_t(std::min<uint64_t>(video.pixel_width.value(), UINT32_MAX));
        track.height = uint32_t(std::min<uint64_t>(video.pixel_height.value(), UINT32_MAX));
        track.displayWidth = video.display_width.is_present()
                                 ? uint32_t(std::min<uint64_t>(video.display_width.value(), UINT32_MAX))
                                 : track.width;
        track.displayHeight = video.display_height.is_present()
                                  ? uint32_t(std::min<uint64_t>(video.display_height.value(), UINT32_MAX))
                                  : track.height;
        track.frameRate = video.frame_rate.value();
        m_Tracks.push_back(std::move(track));
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                                webm::Action* action) override
    {
        m_ClusterTime = int64_t(std::min<uint64_t>(cluster.timecode.value(), INT64_MAX / 2));
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                    webm::Action* action) override
    {
        Begin(block.track_number, block.timecode, block.is_key_frame);
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override
    {
        // No key flag is taken from a plain block, so OnFrame looks at the VP8 data instead.
        Begin(block.track_number, block.timecode, false);
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader,
                         std::uint64_t* bytes_remaining) override
    {
        const uint64_t start = metadata.position;
        const uint64_t size = metadata.size;
        // Only frames that lie wholly within the data get a packet, so the decoders can use offset
        // and size without checking them again. Frames laced into one block all take the block's
        // time.
        if (m_Current != nullptr && start <= m_Size && size <= m_Size - start)
        {
            Packet packet;
            packet.timeNs = m_BlockTimeNs;
            packet.offset = size_t(start);
            packet.size = size_t(size);
            packet.key = m_Key || (size > 0 && m_Current->kind == Track::kVideo && IsVP8KeyFrame(start));
            m_Current->packets.push_back(packet);
            m_Current->totalBytes += size;
        }
        // The bytes stay in the buffer; the parser only moves past them.
        while (*bytes_remaining > 0)
        {
            std::uint64_t skipped = 0;
            const webm::Status status = reader->Skip(*bytes_remaining, &skipped);
            *bytes_remaining -= skipped;
            if (!status.completed_ok() && status.code != webm::Status::kOkPartial)
                return status;
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    const uint8_t* data = nullptr;

private:
    // The lowest bit of a VP8 frame's first byte is 0 for a key frame. OnFrame calls this only for
    // a non-empty frame inside the data.
    bool IsVP8KeyFrame(uint64_t start) const { return data != nullptr && (data[start] & 1) == 0; }
    void Begin(uint64_t trackNumber, int16_t timecode, bool key)
    {
        m_Current = nullptr;
        // Looked up anew for each block, because adding a track can move the vector's elements.
        // Where two tracks share a number, the later one gets the packets.
        for (Track& track : m_Tracks)
            if (track.number == trackNumber)
                m_Current = &track;
        const double ticks = double(m_ClusterTime) + double(timecode);
        // Block timecodes are signed and relative to the cluster: cluster 5000 with block -20 at
        // scale 1000000 gives 4980 ticks, or 4.98e9 ns. The clamp keeps the product within
        // int64_t, whose limit is about 9.22e18.
        m_BlockTimeNs = int64_t(std::clamp(ticks * double(m_Scale), -9.0e18, 9.0e18));
        m_Key = key;
    }

    std::vector<Track>& m_Tracks;
    uint64_t m_Size;
    uint64_t m_Scale = 1000000;
    int64_t m_ClusterTime = 0;
    int64_t m_BlockTimeNs = 0;
    bool m_Key = false;
    Track* m_Current = nullptr;
};

// The three headers of Xiph-laced codec data; false when the lacing does not add up.
bool SplitVorbisHeaders(const std::vector<uint8_t>& data, std::vector<uint8_t> headers[3])
{
    if (data.size() < 3 || data[0] != 2)
        return false;
    size_t position = 1;
    size_t sizes[2] = {0, 0};
    for (size_t& size : sizes)
    {
        for (;;)
        {
            if (position >= data.size())
                return false;
            const uint8_t byte = data[position++];
            // A size is a run of bytes that ends with the first one below 255: 300 is stored as
            // 255, 45, and 255 as 255, 0.
            size += byte;
            if (byte != 255)
                break;
        }
    }
    // The order of the two tests matters: once the first passes, the subtraction in the second
    // cannot wrap. The third header has no stored size and takes whatever is left, which must not
    // be nothing.
    if (sizes[0] > data.size() - position || sizes[1] > data.size() - position - sizes[0])
        return false;
    headers[0].assign(data.begin() + long(position), data.begin() + long(position + sizes[0]));
    headers[1].assign(data.begin() + long(position + sizes[0]), data.begin() + long(position + sizes[0] + sizes[1]));
    headers[2].assign(data.begin() + long(position + sizes[0] + sizes[1]), data.end());
    return !headers[2].empty();
}

// Owns the libvorbis structures for one track. The decoder state keeps a pointer to info, so the
// object must stay in place once synthesis has begun, and block and dsp are cleared before info.
// Whoever sets up dsp and block also sets synthesis, without which the destructor leaves them
// alone.
struct VorbisState
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    bool synthesis = false;

    VorbisState()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisState()
    {
        if (synthesis)
        {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    bool ReadHeaders(const std::vector<uint8_t>& codecPrivate)
    {
        std::vector<uint8_t> headers[3];
        if (!SplitVorbisHeaders(codecPrivate, headers))
            return false;
        for (int i = 0; i < 3; ++i)
        {
            ogg_packet packet = {};
            packet.packet = headers[i].data();
            packet.bytes = long(headers[i].size());
            packet.b_o_s = i == 0;
            packet.packetno = i;
            if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0)
                return false;
        }
        // DecodeVorbisTrack divides by the channel count and relies on it being above zero.
        return info.channels > 0 && uint32_t(info.channels) <= kMaxChannels && info.rate > 0 && info.rate <= 384000;
    }
};

void ConvertI420ToBGRA(const vpx_image_t& image, std::vector<uint8_t>& bgra)
{
    const uint32_t width = image.d_w, height = image.d_h;
    bgra.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
    {
        // Rows are found through the stride, which can be wider than the picture. Each chroma
        // sample serves two by two pixels, so pixels 0 and 1 of rows 0 and 1 share one.
        const uint8_t* luma = image.planes[0] + ptrdiff_t(y) * image.stride[0];
        const uint8_t* cb = image.planes[1] + ptrdiff_t(y / 2) * image.stride[1];
        const uint8_t* cr = image.planes[2] + ptrdiff_t(y / 2) * image.stride[2];
        uint8_t* out = bgra.data() + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x)
        {
            // BT.601 studio range, as VP8 is coded.
            const int c = (int(luma[x]) - 16) * 298;
            const int d = int(cb[x / 2]) - 128;
            const int e = int(cr[x / 2]) - 128;
            // Fixed point with 8 fraction bits, where 128 rounds. With neutral chroma, luma 235
            // gives (219 * 298 + 128) >> 8 = 255 and luma 16 gives 0, while luma 255 gives 278 and
            // needs the clamp.
            out[x * 4 + 0] = uint8_t(std::clamp((c + 516 * d + 128) >> 8, 0, 255));
            out[x * 4 + 1] = uint8_t(std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255));
            out[x * 4 + 2] = uint8_t(std::clamp((c + 409 * e + 128) >> 8, 0, 255));
            out[x * 4 + 3] = 255;
        }
    }
}
} // namespace

std::shared_ptr<const Media> Media::Parse(std::vector<uint8_t> bytes)
{
    static const uint8_t kEbmlMagic[4] = {0x1A, 0x45, 0xDF, 0xA3};
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kEbmlMagic, 4) != 0)
        return nullptr;
    std::shared_ptr<Media> media(new Media());
    media->m_Bytes = std::move(bytes);
    Indexer indexer(media->m_Tracks, media->m_Bytes.size());
    indexer.data = media->m_Bytes.data();
    webm::BufferReader reader(media->m_Bytes);
    webm::WebmParser parser;
    // The parser's status is not looked at: tracks and packets gathered before an error or a cut
    // are kept, and the check below decides whether they are enough.
    parser.Feed(&indexer, &reader);
    if (!indexer.webm || media->m_Tracks.empty())
        return nullptr;

    double lastNs = 0.0;
    for (Track& track : media->m_Tracks)
    {
        // FrameAt searches by time and GetFramePeriod takes the first and last packet, so both
        // need this order. The sort is stable, so packets with equal times, as in a laced block,
        // keep their file order.
        std::stable_sort(track.packets.begin(), track.packets.end(),
                         [](const Packet& a, const Packet& b) { return a.timeNs < b.timeNs; });
        if (!track.packets.empty())
            lastNs = std::max(lastNs, double(track.packets.back().timeNs));
        if (track.kind == Track::kAudio && track.codecId == "A_VORBIS")
        {
            VorbisState vorbis;
            if (vorbis.ReadHeaders(track.codecPrivate))
            {
                track.channels = uint32_t(vorbis.info.channels);
                track.sampleRate = double(vorbis.info.rate);
            }
        }
    }
    media->m_Duration = indexer.durationNs > 0.0 && std::isfinite(indexer.durationNs) ? indexer.durationNs * 1e-9 : 0.0;
    if (media->m_Duration <= 0.0)
    {
        const Track* video = media->GetVideoTrack();
        // The last packet's time is the start of its picture, so one frame period is added: a last
        // packet at 2.96 s with a period of 0.04 s gives 3 s.
        media->m_Duration = lastNs * 1e-9 + (video != nullptr ? media->GetFramePeriod() : 0.0);
    }
    media->m_Duration = std::min(media->m_Duration, 1.0e9);

    const Track* video = media->GetVideoTrack();
    if (video != nullptr && !video->packets.empty() && video->width > 0 && video->height > 0 &&
        video->width <= kMaxPictureSide && video->height <= kMaxPictureSide)
    {
        // A trial with a decoder of its own, dropped at the end of this block along with the
        // picture. It fails when the first packet is no key frame.
        VideoDecoder decoder(media);
        std::vector<uint8_t> picture;
        uint32_t width = 0, height = 0;
        media->m_Playable = decoder.Decode(0, picture, width, height);
    }
    return media;
}

const Track* Media::GetVideoTrack() const
{
    for (const Track& track : m_Tracks)
        if (track.kind == Track::kVideo && track.codecId == "V_VP8")
            return &track;
    return nullptr;
}

double Media::GetFramePeriod() const
{
    const Track* video = GetVideoTrack();
    if (video == nullptr)
        return 0.0;
    if (video->defaultDurationNs > 0)
        return double(video->defaultDurationNs) * 1e-9;
    if (video->frameRate > 0.0 && std::isfinite(video->frameRate))
        return 1.0 / video->frameRate;
    if (video->packets.size() >= 2)
    {
        // Packets less one is the number of gaps: 61 packets across 2 s give 1/30 s. Equal times
        // leave no span and fall through to 30 frames a second.
        const double span = double(video->packets.back().timeNs - video->packets.front().timeNs) * 1e-9;
        if (span > 0.0)
            return span / double(video->packets.size() - 1);
    }
    return 1.0 / 30.0;
}

VideoDecoder::VideoDecoder(std::shared_ptr<const Media> media) : m_Media(std::move(media))
{
    // Points into the media, which m_Media keeps alive. It is null when there is no VP8 track, and
    // then FrameAt gives -1 and Decode false.
    m_Track = m_Media->GetVideoTrack();
}

VideoDecoder::~VideoDecoder()
{
    Reset();
}

void VideoDecoder::Reset()
{
    if (m_Codec != nullptr)
    {
        vpx_codec_destroy(static_cast<vpx_codec_ctx_t*>(m_Codec));
        delete static_cast<vpx_codec_ctx_t*>(m_Codec);
    }
    m_Codec = nullptr;
    m_Decoded = -1;
}

int64_t VideoDecoder::FrameAt(double seconds) const
{
    if (m_Track == nullptr || m_Track->packets.empty() || std::isnan(seconds))
        return -1;
    const double ns = std::clamp(seconds * 1e9, -9.0e18, 9.0e18);
    const auto after = std::upper_bound(m_Track->packets.begin(), m_Track->packets.end(), int64_t(ns),
                                        [](int64_t t, const Packet& p) { return t < p.timeNs; });
    // The frame shown is the one before the first later packet: with packets at 0, 40 and 80 ms,
    // 50 ms gives 1 and anything from 80 ms on gives 2.
    return int64_t(after - m_Track->packets.begin()) - 1;
}

bool VideoDecoder::DecodePacket(const Packet& packet)
{
    const uint8_t* data = m_Media->GetBytes().data() + packet.offset;
    if (packet.size < 10)
        return false;
    // A key frame whose picture size differs from the track's is refused before the decoder sizes for it.
    if ((data[0] & 1) == 0)
    {
        if (data[3] != 0x9d || data[4] != 0x01 || data[5] != 0x2a)
            return false;
        // Each side is 14 bits, little-endian, below two bits of scaling: bytes 0x80 0x02 give
        // 640.
        const uint32_t width = (data[6] | (data[7] << 8)) & 0x3fff;
        const uint32_t height = (data[8] | (data[9] << 8)) & 0x3fff;
        if (width != m_Track->width || height != m_Track->height)
            return false;
    }
    else if (m_Decoded < 0)
        return false;
    return vpx_codec_decode(static_cast<vpx_codec_ctx_t*>(m_Codec), data, unsigned(packet.size), nullptr, 0) ==
           VPX_CODEC_OK;
}

bool VideoDecoder::Decode(int64_t frame, std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height)
{
    if (m_Track == nullptr || frame < 0 || frame >= int64_t(m_Track->packets.size()))
        return false;
    int64_t key = frame;
    while (key > 0 && !m_Track->packets[size_t(key)].key)
        --key;
    // The last picture is not kept: a frame asked for again is decoded again from its key frame.
    if (m_Codec == nullptr || m_Decoded >= frame || m_Decoded < key)
    {
        // With key frames at 0 and 30 and frame 10 decoded last, asking for 12 goes on with 11 and
        // 12, 35 starts over at 30, and 10 or less starts over at 0.
        Reset();
        vpx_codec_ctx_t* codec = new vpx_codec_ctx_t();
        if (vpx_codec_dec_init(codec, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK)
        {
            delete codec;
            return false;
        }
        m_Codec = codec;
        m_Decoded = key - 1;
    }
    const vpx_image_t* image = nullptr;
    while (m_Decoded < frame)
    {
        const int64_t next = m_Decoded + 1;
        if (!DecodePacket(m_Track->packets[size_t(next)]))
        {
            // Later frames build on this one, so the codec is dropped rather than carried past a
            // failed packet.
            Reset();
            return false;
        }
        m_Decoded = next;
        vpx_codec_iter_t iterator = nullptr;
        const vpx_image_t* got = vpx_codec_get_frame(static_cast<vpx_codec_ctx_t*>(m_Codec), &iterator);
        if (got != nullptr)
            image = got;
    }
    if (image == nullptr || image->fmt != VPX_IMG_FMT_I420 || image->d_w != m_Track->width ||
        image->d_h != m_Track->height)
        return false;
    ConvertI420ToBGRA(*image, bgra);
    width = image->d_w;
    height = image->d_h;
    return true;
}

bool DecodeVorbisTrack(const Media& media, const Track& track, DecodedAudio& out)
{
    out = DecodedAudio();
    VorbisState vorbis;
    if (!vorbis.ReadHeaders(track.codecPrivate))
        return false;
    if (vorbis_synthesis_init(&vorbis.dsp, &vorbis.info) != 0)
        return false;
    vorbis_block_init(&vorbis.dsp, &vorbis.block);
    vorbis.synthesis = true;
    out.channels = uint32_t(vorbis.info.channels);
    out.sampleRate = uint32_t(vorbis.info.rate);
    // A frame is one sample per channel, so stereo allows 16777216 / 2 = 8388608 frames.
    const size_t maxFrames = kMaxAudioSamples / out.channels;
    int64_t number = 3;
    for (const Packet& source : track.packets)
    {
        ogg_packet packet = {};
        packet.packet = const_cast<uint8_t*>(media.GetBytes().data() + source.offset);
        packet.bytes = long(source.size);
        packet.packetno = number++;
        if (vorbis_synthesis(&vorbis.block, &packet) != 0)
            continue;
        vorbis_synthesis_blockin(&vorbis.dsp, &vorbis.block);
        float** pcm = nullptr;
        int frames = 0;
        while ((frames = vorbis_synthesis_pcmout(&vorbis.dsp, &pcm)) > 0)
        {
            // At the limit the track ends early and still counts as decoded, with the samples up
            // to here.
            if (out.FrameCount() + size_t(frames) > maxFrames)
                return true;
            // libvorbis gives a separate array per channel; the output alternates them, for stereo
            // as left 0, right 0, left 1, right 1.
            for (int j = 0; j < frames; ++j)
                for (uint32_t c = 0; c < out.channels; ++c)
                    out.samples.push_back(pcm[c][j]);
            // Marks the samples as taken; without it the next call would offer the same ones
            // again.
            vorbis_synthesis_read(&vorbis.dsp, frames);
        }
    }
    return true;
}
} // namespace media
} // namespace ios

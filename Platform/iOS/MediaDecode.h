#pragma once
// What the media-framework stand-in plays: WebM files with VP8 video and Vorbis audio, recognised by their
// content (an EBML header of doc type "webm"), demuxed from memory with libwebm's callback parser, VP8
// decoded with libvpx into top-down BGRA and Vorbis decoded whole with libvorbis. Independent of the
// engine's own clip media.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
namespace media
{
struct Packet
{
    int64_t timeNs = 0;
    size_t offset = 0;
    size_t size = 0;
    bool key = false;
};

struct Track
{
    enum Kind { kVideo = 1, kAudio = 2 };
    uint64_t number = 0;
    int kind = 0;
    std::string codecId;
    std::string language;
    std::vector<uint8_t> codecPrivate;
    uint32_t width = 0, height = 0;
    uint32_t displayWidth = 0, displayHeight = 0;
    double frameRate = 0.0;
    uint64_t defaultDurationNs = 0;
    std::vector<Packet> packets;
    uint64_t totalBytes = 0;
    // Audio: what the codec data states (0 when it does not decode).
    uint32_t channels = 0;
    double sampleRate = 0.0;
};

class Media
{
public:
    // Null when the bytes are not a WebM file that demuxes far enough to hold any track.
    static std::shared_ptr<const Media> Parse(std::vector<uint8_t> bytes);

    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    const std::vector<Track>& GetTracks() const { return m_Tracks; }
    // The segment's duration, or the end of the last packet when it states none.
    double GetDurationSeconds() const { return m_Duration; }
    // The first VP8 track, or null.
    const Track* GetVideoTrack() const;
    // A VP8 track whose first picture decodes at its stated size.
    bool IsPlayable() const { return m_Playable; }
    // Seconds from one frame to the next: the default duration, the stated rate or the packet times.
    double GetFramePeriod() const;

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<Track> m_Tracks;
    double m_Duration = 0.0;
    bool m_Playable = false;
};

// Decodes one VP8 track on demand; pictures come out as top-down BGRA rows.
class VideoDecoder
{
public:
    explicit VideoDecoder(std::shared_ptr<const Media> media);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The index of the frame shown at a time, -1 before the first.
    int64_t FrameAt(double seconds) const;
    // Decodes up to the frame (from its key frame when needed) and converts it; false when it does not decode.
    bool Decode(int64_t frame, std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height);

private:
    bool DecodePacket(const Packet& packet);
    void Reset();

    std::shared_ptr<const Media> m_Media;
    const Track* m_Track;
    void* m_Codec = nullptr;
    int64_t m_Decoded = -1;
};

// A Vorbis track decoded whole into interleaved floats.
struct DecodedAudio
{
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    std::vector<float> samples;
    size_t FrameCount() const { return channels != 0 ? samples.size() / channels : 0; }
};
bool DecodeVorbisTrack(const Media& media, const Track& track, DecodedAudio& out);
} // namespace media
} // namespace ios

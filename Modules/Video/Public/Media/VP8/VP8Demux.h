#pragma once
// The demuxed layout of a WebM file: its tracks, and every cluster, block, frame and cue point with the byte
// ranges of the frames. One pass of libwebm's callback parser builds it at open; frame data stays in the file
// and is read through the reader when a frame is taken.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <webm/reader.h>

#include <cstdint>

class VideoDataProvider;

namespace vpx_types
{
// A libwebm reader over one data provider, which it owns; positions count from the provider's window.
class ZorvaVP8Reader : public webm::Reader
{
public:
    ZorvaVP8Reader() = default;
    ZorvaVP8Reader(const ZorvaVP8Reader&) = delete;
    ZorvaVP8Reader& operator=(const ZorvaVP8Reader&) = delete;
    ~ZorvaVP8Reader() override;

    // A web provider for an address with a scheme, a file provider for anything else; the provider's Init.
    int Open(const char* path, uint64_t offset, uint64_t size);
    // 0 when exactly length bytes were read at the position, -1 otherwise.
    int Read(int64_t position, long length, unsigned char* buffer);
    // Each given output receives the window's size; -1 without a provider.
    int Length(int64_t* total, int64_t* available);

    // The parser's sequential reads.
    webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* read) override;
    webm::Status Skip(std::uint64_t count, std::uint64_t* skipped) override;
    std::uint64_t Position() const override { return m_Cursor; }

    uint64_t GetSize() const;

private:
    VideoDataProvider* m_Provider = nullptr;
    uint64_t m_Cursor = 0;
};
} // namespace vpx_types

struct VP8TrackInfo
{
    uint64_t number = 0;
    uint64_t type = 0; // 1 video, 2 audio
    core::string codecId{kMemVideo};
    dynamic_array<uint8_t> codecPrivate{kMemVideo};
    core::string language{kMemVideo};
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t displayWidth = 0;
    uint64_t displayHeight = 0;
    uint64_t alphaMode = 0;
    double frameRate = 0.0;
    uint64_t defaultDuration = 0;
};

struct VP8FrameRange
{
    uint64_t position = 0;
    uint64_t size = 0;
};

struct VP8BlockEntry
{
    uint64_t track = 0;
    int64_t timeNs = 0;
    uint32_t firstFrame = 0;
    uint32_t frameCount = 0;
    uint32_t cluster = 0;
    // The block group's first addition (the alpha picture), size 0 when none.
    VP8FrameRange addition;
};

struct VP8ClusterEntry
{
    uint64_t position = 0; // of the cluster element, from the window's start
    uint32_t firstBlock = 0;
};

struct VP8CueEntry
{
    int64_t timeNs = 0;
    uint64_t track = 0;
    uint64_t clusterPosition = 0; // from the window's start
    uint64_t blockNumber = 1;
};

enum VP8DemuxResult
{
    kVP8DemuxOK = 0,
    kVP8DemuxNoHeader,  // no EBML header of a WebM or Matroska document
    kVP8DemuxNoSegment, // no segment after it
    kVP8DemuxLoadFailed // the segment's header elements could not be read
};

struct VP8Segment
{
    dynamic_array<VP8TrackInfo> tracks{kMemVideo};
    dynamic_array<VP8ClusterEntry> clusters{kMemVideo};
    dynamic_array<VP8BlockEntry> blocks{kMemVideo};
    dynamic_array<VP8FrameRange> frames{kMemVideo};
    dynamic_array<VP8CueEntry> cues{kMemVideo};
    double durationNs = -1.0;
    // The file ended, or held what is not WebM, inside its clusters: the stream cannot be read past the last
    // block indexed, which is no end of the stream.
    bool endsInFault = false;

    // The first block of the track's cue nearest at or before the time (the first cue for an earlier
    // time); -1 without cues for it.
    int64_t FindCueBlock(uint64_t track, int64_t timeNs, int64_t* cueTimeNs) const;
    // The first and the last block of the track, -1 when it has none.
    int64_t FirstBlockOfTrack(uint64_t track) const;
    int64_t LastBlockOfTrack(uint64_t track) const;
};

// A codec id as the open errors name it: without the kind's prefix ("V_", "A_") when more follows.
const char* CodecNameForMessage(const core::string& codecId, const char* prefix);

VP8DemuxResult DemuxWebm(vpx_types::ZorvaVP8Reader& reader, VP8Segment& segment);

/*
 * Builds the index of a WebM stream that playback later walks, and supplies the bytes behind it.
 * DemuxWebm feeds the reader to libwebm's parser, whose callbacks on WebmIndexer append to the
 * arrays of one VP8Segment. Those arrays refer to each other by index (a cluster to its first
 * block, a block to its first frame), so they must grow in file order. The reader has two ways in:
 * the parser's sequential calls, which move m_Cursor, and reads at a stated position, which leave
 * it alone. Cues are matched to blocks after the parse, in FindCueBlock.
 */
#include "Modules/Video/Public/Media/VP8/VP8Demux.h"

#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <webm/callback.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace vpx_types
{
ZorvaVP8Reader::~ZorvaVP8Reader()
{
    if (m_Provider != nullptr)
        ZORVA_DELETE(m_Provider, kMemVideo);
}

// Returns 0 or -1. A second Open replaces the provider of the first and puts the parser's cursor
// back at 0, while a null path leaves the old provider in place. When Init fails the new provider
// is still kept, so the other methods go on asking it.
int ZorvaVP8Reader::Open(const char* path, uint64_t offset, uint64_t size)
{
    if (path == nullptr)
        return -1;
    if (m_Provider != nullptr)
        ZORVA_DELETE(m_Provider, kMemVideo);
    m_Cursor = 0;
    const core::string normalised = VideoUrlToPath(core::string(path));
    if (VideoUrlHasScheme(normalised.c_str()))
        m_Provider = ZORVA_NEW(VideoDataWebProvider, kMemVideo)();
    else
        m_Provider = ZORVA_NEW(VideoDataFileProvider, kMemVideo)();
    return m_Provider->Init(normalised.c_str(), offset, size) ? 0 : -1;
}

int ZorvaVP8Reader::Read(int64_t position, long length, unsigned char* buffer)
{
    // The signs are tested first because both values are cast to unsigned below, where -1 would
    // become a huge position.
    if (position < 0 || length < 0 || m_Provider == nullptr)
        return -1;
    if (length == 0)
        return 0;
    // A short read counts as failure: 80 bytes got for a length of 100 gives -1.
    return m_Provider->ReadAt(uint64_t(position), uint64_t(length), buffer) == uint64_t(length) ? 0 : -1;
}

int ZorvaVP8Reader::Length(int64_t* total, int64_t* available)
{
    if (m_Provider == nullptr)
        return -1;
    if (total != nullptr)
        *total = int64_t(m_Provider->GetSize());
    if (available != nullptr)
        *available = int64_t(m_Provider->GetSize());
    return 0;
}

uint64_t ZorvaVP8Reader::GetSize() const
{
    return m_Provider != nullptr ? m_Provider->GetSize() : 0;
}

// Advances m_Cursor by what was got and reports a shortfall as partial; the end of the data shows
// as a read that got 0 bytes. Without a provider the reader looks like an empty file.
webm::Status ZorvaVP8Reader::Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* read)
{
    *read = 0;
    // A request for nothing must succeed here, or it would reach the got == 0 test and be reported
    // as the end of the file.
    if (count == 0)
        return webm::Status(webm::Status::kOkCompleted);
    const uint64_t got = m_Provider != nullptr ? m_Provider->ReadAt(m_Cursor, count, buffer) : 0;
    m_Cursor += got;
    *read = got;
    if (got == 0)
        return webm::Status(webm::Status::kEndOfFile);
    return webm::Status(got == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
}

webm::Status ZorvaVP8Reader::Skip(std::uint64_t count, std::uint64_t* skipped)
{
    *skipped = 0;
    if (count == 0)
        return webm::Status(webm::Status::kOkCompleted);
    const uint64_t size = GetSize();
    // The inner min keeps the subtraction from wrapping when the cursor is past the size. With
    // size 100 and cursor 90, a skip of 25 moves 10 and is partial; the next one moves 0 and
    // reports the end. No data is read.
    const uint64_t n = std::min(count, size - std::min(m_Cursor, size));
    m_Cursor += n;
    *skipped = n;
    if (n == 0)
        return webm::Status(webm::Status::kEndOfFile);
    return webm::Status(n == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
}
} // namespace vpx_types

namespace
{
// An element that states more bytes than the data holds is refused before libwebm sizes a buffer for it;
// the segment and its clusters may run to the end of a file that was cut short.
const webm::Status kVP8ElementPastData(-1000);

// State of one parse: what later callbacks need from earlier ones (segment start, time scale,
// cluster time, open block group). It writes into the caller's segment, which must outlive it. A
// callback that returns an error status ends the parse, and Feed hands that status back to
// DemuxWebm.
class WebmIndexer : public webm::Callback
{
public:
    WebmIndexer(VP8Segment& segment, uint64_t size) : m_Segment(segment), m_Size(size) {}

    // How far the parse came. DemuxWebm reads these after Feed to tell a file of another kind from
    // a stream that breaks off.
    bool sawHeader = false;
    bool sawSegment = false;
    bool sawCluster = false;
    bool sawSegmentEnd = false;

    webm::Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
    {
        *action = webm::Action::kRead;
        if (metadata.size != webm::kUnknownElementSize && metadata.id != webm::Id::kSegment &&
            metadata.id != webm::Id::kCluster)
        {
            // The start is tested before the subtraction so that it cannot wrap, and the sizes are
            // not added, since a huge stated size could overflow. In 1000 bytes, an element whose
            // data starts at 905 may state at most 95.
            const uint64_t start = metadata.position + metadata.header_size;
            if (start > m_Size || metadata.size > m_Size - start)
                return kVP8ElementPastData;
        }
        if (metadata.id == webm::Id::kBlockAdditional && m_InGroup && m_Segment.blocks.size() > 0)
        {
            // Only the place of the alpha picture is kept; its bytes are read with the frame.
            VP8BlockEntry& block = m_Segment.blocks.back();
            // A size of 0 means no addition yet, so the first one is kept and later ones of the
            // same group are skipped without being recorded.
            if (block.addition.size == 0 && metadata.size != webm::kUnknownElementSize)
            {
                block.addition.position = metadata.position + metadata.header_size;
                block.addition.size = metadata.size;
            }
            *action = webm::Action::kSkip;
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml) override
    {
        const std::string& type = ebml.doc_type.value();
        // Another document type ends the parse with sawHeader still false, which DemuxWebm reports
        // as a missing header.
        sawHeader = type == "webm" || type == "matroska";
        return webm::Status(sawHeader ? webm::Status::kOkCompleted : webm::Status::kInvalidElementValue);
    }

    webm::Status OnSegmentBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
    {
        if (!sawHeader)
            return webm::Status(webm::Status::kInvalidElementValue);
        sawSegment = true;
        // Cue positions count from the segment's data, cluster positions from the window's start.
        // With a segment at 40 and a 12-byte header this is 52, and a cue for cluster 500 becomes
        // 552, the value the cluster's own entry holds.
        m_SegmentStart = metadata.position + metadata.header_size;
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnSegmentEnd(const webm::ElementMetadata&) override
    {
        sawSegmentEnd = true;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override
    {
        m_Scale = info.timecode_scale.value();
        // The duration is stated in ticks: 5000 ticks at the scale of 1000000 are 5e9 ns, or 5 s.
        // When it is absent durationNs stays at -1, which Open takes as unknown.
        if (info.duration.is_present())
            m_Segment.durationNs = info.duration.value() * double(m_Scale);
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override
    {
        VP8TrackInfo& track = m_Segment.tracks.emplace_back();
        track.number = entry.track_number.value();
        track.type = uint64_t(entry.track_type.value());
        track.codecId = entry.codec_id.value().c_str();
        track.language = entry.language.value().c_str();
        const std::vector<std::uint8_t>& codecPrivate = entry.codec_private.value();
        track.codecPrivate.assign(codecPrivate.data(), codecPrivate.data() + codecPrivate.size());
        track.defaultDuration = entry.default_duration.value();
        const webm::Video& video = entry.video.value();
        track.width = video.pixel_width.value();
        track.height = video.pixel_height.value();
        // A file may leave out the display size; the picture is then shown at its pixel size.
        track.displayWidth = video.display_width.is_present() ? video.display_width.value() : track.width;
        track.displayHeight = video.display_height.is_present() ? video.display_height.value() : track.height;
        track.alphaMode = video.alpha_mode.value();
        track.frameRate = video.frame_rate.value();
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnClusterBegin(const webm::ElementMetadata& metadata, const webm::Cluster& cluster,
                                webm::Action* action) override
    {
        sawCluster = true;
        // Clamped while still unsigned, since a larger value would turn negative in the cast.
        m_ClusterTime = int64_t(std::min<uint64_t>(cluster.timecode.value(), INT64_MAX));
        VP8ClusterEntry& entry = m_Segment.clusters.emplace_back();
        entry.position = metadata.position;
        // The cluster's blocks run from here to the next cluster's firstBlock, or to the end of
        // the array for the last one.
        entry.firstBlock = uint32_t(m_Segment.blocks.size());
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                    webm::Action* action) override
    {
        AddBlock(block);
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockGroupBegin(const webm::ElementMetadata&, webm::Action* action) override
    {
        // Marks additions as belonging to the block of this group; OnElementBegin ignores them
        // outside a group.
        m_InGroup = true;
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override
    {
        AddBlock(block);
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup&) override
    {
        m_InGroup = false;
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader,
                         std::uint64_t* remaining) override
    {
        if (!m_Segment.blocks.empty())
        {
            // A laced block brings several frames, which land next to each other from its
            // firstFrame on. The check above keeps out frames whose block was not indexed. The
            // base call then skips the frame's bytes in the reader.
            VP8FrameRange& frame = m_Segment.frames.emplace_back();
            frame.position = metadata.position;
            frame.size = metadata.size;
            m_Segment.blocks.back().frameCount++;
        }
        return webm::Callback::OnFrame(metadata, reader, remaining);
    }

    webm::Status OnCuePoint(const webm::ElementMetadata&, const webm::CuePoint& point) override
    {
        for (const webm::Element<webm::CueTrackPositions>& positions : point.cue_track_positions)
        {
            VP8CueEntry& cue = m_Segment.cues.emplace_back();
            cue.timeNs = int64_t(point.time.value() * m_Scale);
            cue.track = positions.value().track.value();
            cue.clusterPosition = m_SegmentStart + positions.value().cluster_position.value();
            cue.blockNumber = positions.value().block_number.value();
        }
        return webm::Status(webm::Status::kOkCompleted);
    }

private:
    void AddBlock(const webm::Block& block)
    {
        // Blocks before any cluster have no time base and are not indexed.
        if (m_Segment.clusters.empty())
            return;
        VP8BlockEntry& entry = m_Segment.blocks.emplace_back();
        entry.track = block.track_number;
        // Times beyond the 64-bit range of nanoseconds are the file's fault; they are held at its ends.
        int64_t ticks = 0, time = 0;
        // Block times are relative to their cluster. Cluster time 5000 and block time -20 give
        // 4980 ticks, at the scale of 1000000 that is 4980000000 ns.
        if (__builtin_add_overflow(m_ClusterTime, int64_t(block.timecode), &ticks) ||
            __builtin_mul_overflow(ticks, int64_t(std::min<uint64_t>(m_Scale, INT64_MAX)), &time))
            time = ticks < 0 ? INT64_MIN : INT64_MAX;
        entry.timeNs = time;
        // The block is added before its frames arrive, so this is the index the next frame will
        // get; frameCount stays 0 until OnFrame counts one.
        entry.firstFrame = uint32_t(m_Segment.frames.size());
        entry.cluster = uint32_t(m_Segment.clusters.size() - 1);
    }

    VP8Segment& m_Segment;
    uint64_t m_Size;
    uint64_t m_SegmentStart = 0;
    uint64_t m_Scale = 1000000;
    int64_t m_ClusterTime = 0;
    bool m_InGroup = false;
};
} // namespace

int64_t VP8Segment::FindCueBlock(uint64_t track, int64_t timeNs, int64_t* cueTimeNs) const
{
    const VP8CueEntry* best = nullptr;
    for (const VP8CueEntry& cue : cues)
    {
        if (cue.track != track)
            continue;
        // Cues need not be sorted. A cue at or before the time beats one after it, and the later
        // of two such cues wins; while none is found the earliest stays. For cues at 2 s and 4 s,
        // a time of 3 s or of 1 s gives the one at 2 s.
        if (best == nullptr || (cue.timeNs <= timeNs && (best->timeNs > timeNs || cue.timeNs > best->timeNs)) ||
            (best->timeNs > timeNs && cue.timeNs < best->timeNs))
            best = &cue;
    }
    if (best == nullptr)
        return -1;
    for (size_t c = 0; c < clusters.size(); ++c)
    {
        if (clusters[c].position != best->clusterPosition)
            continue;
        const size_t end = c + 1 < clusters.size() ? clusters[c + 1].firstBlock : blocks.size();
        for (size_t b = clusters[c].firstBlock; b < end; ++b)
        {
            // The time handed back is the block's own, which may be later than the cue's. When the
            // cue's cluster was not indexed or holds no such block the result is -1 and *cueTimeNs
            // is left as it was.
            if (blocks[b].track == track && blocks[b].timeNs >= best->timeNs)
            {
                *cueTimeNs = blocks[b].timeNs;
                return int64_t(b);
            }
        }
    }
    return -1;
}

int64_t VP8Segment::FirstBlockOfTrack(uint64_t track) const
{
    for (size_t b = 0; b < blocks.size(); ++b)
        if (blocks[b].track == track)
            return int64_t(b);
    return -1;
}

int64_t VP8Segment::LastBlockOfTrack(uint64_t track) const
{
    // Counts one above the index, because an unsigned b could not go below 0 to end the loop.
    for (size_t b = blocks.size(); b > 0; --b)
        if (blocks[b - 1].track == track)
            return int64_t(b - 1);
    return -1;
}

// The result points into codecId and lives no longer than that string. "V_VP9" with "V_" gives
// "VP9"; a bare "V_" is returned whole.
const char* CodecNameForMessage(const core::string& codecId, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (codecId.size() > length && std::strncmp(codecId.c_str(), prefix, length) == 0)
        return codecId.c_str() + length;
    return codecId.c_str();
}

// Expects a newly opened reader, since the parse starts at its cursor, and an empty segment, since
// the callbacks append to it. The tests follow the order of the file, so the result names the
// first thing that was not found.
VP8DemuxResult DemuxWebm(vpx_types::ZorvaVP8Reader& reader, VP8Segment& segment)
{
    WebmIndexer indexer(segment, reader.GetSize());
    webm::WebmParser parser;
    const webm::Status status = parser.Feed(&indexer, &reader);
    if (!indexer.sawHeader)
        return kVP8DemuxNoHeader;
    if (!indexer.sawSegment)
        return kVP8DemuxNoSegment;
    // A fault in the clusters ends the stream where it stands; one before them leaves no stream.
    if (!status.completed_ok() && !indexer.sawCluster)
        return kVP8DemuxLoadFailed;
    // What follows a whole segment is not the stream's.
    segment.endsInFault = !status.completed_ok() && !indexer.sawSegmentEnd;
    // Blocks of the last cluster before a fault may lack their frames.
    while (!segment.blocks.empty() && segment.blocks.back().frameCount == 0)
        segment.blocks.pop_back();
    return kVP8DemuxOK;
}

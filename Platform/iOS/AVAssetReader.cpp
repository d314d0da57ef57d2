/*
 * Hands out the decoded pictures of one video track in packet order, limited to a time range. A
 * reader is made from an asset whose media has loaded, takes one output, and goes from kUnknown to
 * kReading in startReading, which also gives the output its decoder. The output reaches its reader
 * through a raw back pointer and marks it completed when the packets or the range run out. A
 * reader that completed, failed or was cancelled does not start again.
 */
#include "Platform/iOS/AVAssetReader.h"

#include "Platform/iOS/MediaDecode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ios
{
std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::Create(AVAssetTrackRef track, uint32_t pixelFormat)
{
    if (track == nullptr || pixelFormat != kCVPixelFormatType_32BGRA)
        return nullptr;
    std::shared_ptr<AVAssetReaderTrackOutput> output(new AVAssetReaderTrackOutput());
    output->m_Track = std::move(track);
    output->m_PixelFormat = pixelFormat;
    return output;
}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput() = default;

CMSampleBufferRef AVAssetReaderTrackOutput::copyNextSampleBuffer()
{
    if (m_Reader == nullptr || m_Reader->m_Status != AVAssetReaderStatus::kReading || m_Decoder == nullptr)
        return nullptr;
    const media::Track* track = m_Reader->m_Media->GetVideoTrack();
    const CMTimeRange range = m_Reader->m_TimeRange;
    const double start = CMTimeGetSeconds(range.start);
    // The range is half open: with start 1 s and duration 2 s, a frame at 1.0 s is returned and
    // one at 3.0 s ends the read.
    const double end = CMTimeIsPositiveInfinity(range.duration) ? HUGE_VAL : start + CMTimeGetSeconds(range.duration);
    while (m_NextPacket < track->packets.size())
    {
        // Advanced before any test, so a packet that is skipped or does not decode is not tried
        // again on the next call.
        const size_t index = m_NextPacket++;
        const double seconds = double(track->packets[index].timeNs) / 1e9;
        if (seconds < start)
            continue;
        if (seconds >= end)
            break;
        std::vector<uint8_t> bgra;
        uint32_t width = 0, height = 0;
        if (!m_Decoder->Decode(int64_t(index), bgra, width, height))
            continue;
        std::shared_ptr<CVPixelBuffer> pixels;
        if (CVPixelBufferCreate(width, height, kCVPixelFormatType_32BGRA, &pixels) != kCVReturnSuccess)
            continue;
        // Bounded by the smaller of the two buffers, so neither is overrun if their sizes differ.
        std::memcpy(pixels->pixels.data(), bgra.data(), std::min(bgra.size(), pixels->pixels.size()));
        std::shared_ptr<CMSampleBuffer> sample = std::make_shared<CMSampleBuffer>();
        sample->imageBuffer = std::move(pixels);
        // Nanoseconds over a scale of 1000000000 keep the packet's time exact: 1.5 s is 1500000000
        // ticks.
        sample->presentationTimeStamp = CMTimeMake(track->packets[index].timeNs, 1000000000);
        ++m_Copied;
        return sample;
    }
    m_Reader->m_Status = AVAssetReaderStatus::kCompleted;
    return nullptr;
}

std::shared_ptr<AVAssetReader> AVAssetReader::Create(const std::shared_ptr<AVURLAsset>& asset, Error* error)
{
    std::shared_ptr<const media::Media> media = asset != nullptr ? asset->GetMedia() : nullptr;
    if (media == nullptr)
    {
        if (error != nullptr)
            *error = Error{-11800, "The operation could not be completed", "The asset has not loaded."};
        return nullptr;
    }
    std::shared_ptr<AVAssetReader> reader(new AVAssetReader());
    reader->m_Asset = asset;
    reader->m_Media = std::move(media);
    return reader;
}

AVAssetReader::~AVAssetReader()
{
    // The output is shared and may outlive the reader; with the pointer cleared, its
    // copyNextSampleBuffer returns null.
    if (m_Output != nullptr)
        m_Output->m_Reader = nullptr;
}

void AVAssetReader::setTimeRange(CMTimeRange range)
{
    if (m_Status == AVAssetReaderStatus::kUnknown)
        m_TimeRange = range;
}

bool AVAssetReader::canAddOutput(const AVAssetReaderTrackOutput& output) const
{
    if (m_Status != AVAssetReaderStatus::kUnknown || m_Output != nullptr || output.m_Reader != nullptr)
        return false;
    // Tracks are matched by pointer, so an identical track taken from another asset is refused.
    for (const AVAssetTrackRef& track : m_Asset->GetTracks())
        if (track == output.m_Track && track->mediaType == AVMediaTypeVideo)
            return true;
    return false;
}

void AVAssetReader::addOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output)
{
    if (output == nullptr || !canAddOutput(*output))
        return;
    m_Output = output;
    output->m_Reader = this;
}

bool AVAssetReader::startReading()
{
    // A second call while reading returns true and leaves the packet position alone.
    if (m_Status != AVAssetReaderStatus::kUnknown)
        return m_Status == AVAssetReaderStatus::kReading;
    if (m_Output == nullptr || m_Media->GetVideoTrack() == nullptr || !m_Media->IsPlayable())
    {
        m_Status = AVAssetReaderStatus::kFailed;
        m_Error = Error{-11800, "The operation could not be completed",
                        m_Output == nullptr ? "The reader has no output." : "The video track does not decode."};
        return false;
    }
    // The decoder and the packet index are set before the status, because copyNextSampleBuffer
    // needs both once it sees kReading.
    m_Output->m_Decoder.reset(new media::VideoDecoder(m_Media));
    m_Output->m_NextPacket = 0;
    m_Status = AVAssetReaderStatus::kReading;
    return true;
}

void AVAssetReader::cancelReading()
{
    if (m_Status == AVAssetReaderStatus::kReading || m_Status == AVAssetReaderStatus::kUnknown)
        m_Status = AVAssetReaderStatus::kCancelled;
}
} // namespace ios

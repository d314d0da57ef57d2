#pragma once
// Stand-ins for the media framework's asset reader: a track output hands out the decoded frames of a URL
// asset's video track as 32BGRA sample buffers in presentation order, inside the reader's time range. The
// asset's keys must have loaded (its bytes are what is read). One thread at a time.

#include "iOS/AVFoundation.h"
#include "iOS/CoreMedia.h"
#include "iOS/CoreVideo.h"

#include <cstdint>
#include <memory>

namespace ios
{
// A decoded picture and the time it is shown at.
struct CMSampleBuffer
{
    CVPixelBufferRef imageBuffer;
    CMTime presentationTimeStamp;
};
typedef std::shared_ptr<const CMSampleBuffer> CMSampleBufferRef;
inline CVPixelBufferRef CMSampleBufferGetImageBuffer(const CMSampleBufferRef& buffer)
{
    return buffer != nullptr ? buffer->imageBuffer : nullptr;
}
inline CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& buffer)
{
    return buffer != nullptr ? buffer->presentationTimeStamp : kCMTimeInvalid;
}

enum class AVAssetReaderStatus
{
    kUnknown = 0,
    kReading = 1,
    kCompleted = 2,
    kFailed = 3,
    kCancelled = 4
};

class AVAssetReader;

class AVAssetReaderTrackOutput
{
public:
    // Only 32BGRA output is offered.
    static std::shared_ptr<AVAssetReaderTrackOutput> Create(AVAssetTrackRef track, uint32_t pixelFormat);
    ~AVAssetReaderTrackOutput();
    AVAssetReaderTrackOutput(const AVAssetReaderTrackOutput&) = delete;
    AVAssetReaderTrackOutput& operator=(const AVAssetReaderTrackOutput&) = delete;

    const AVAssetTrackRef& track() const { return m_Track; }
    uint32_t pixelFormat() const { return m_PixelFormat; }
    bool alwaysCopiesSampleData() const { return m_AlwaysCopies; }
    void setAlwaysCopiesSampleData(bool copies) { m_AlwaysCopies = copies; }
    // The next frame, or null at the end of the range (the reader is then completed) or when not reading.
    CMSampleBufferRef copyNextSampleBuffer();
    // Samples handed out so far (tests).
    uint64_t samplesCopied() const { return m_Copied; }

private:
    friend class AVAssetReader;
    AVAssetReaderTrackOutput() = default;

    AVAssetTrackRef m_Track;
    uint32_t m_PixelFormat = 0;
    bool m_AlwaysCopies = true;
    AVAssetReader* m_Reader = nullptr;
    std::unique_ptr<media::VideoDecoder> m_Decoder;
    size_t m_NextPacket = 0;
    uint64_t m_Copied = 0;
};

class AVAssetReader
{
public:
    // Null with an error when the asset's bytes have not loaded.
    static std::shared_ptr<AVAssetReader> Create(const std::shared_ptr<AVURLAsset>& asset, Error* error);
    ~AVAssetReader();
    AVAssetReader(const AVAssetReader&) = delete;
    AVAssetReader& operator=(const AVAssetReader&) = delete;

    const std::shared_ptr<AVURLAsset>& asset() const { return m_Asset; }
    CMTimeRange timeRange() const { return m_TimeRange; }
    // Before reading only.
    void setTimeRange(CMTimeRange range);
    // A track output of this asset's video track, not yet added, while not reading.
    bool canAddOutput(const AVAssetReaderTrackOutput& output) const;
    void addOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output);
    // False (failed, with the error) without an output or when the track does not decode.
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    const Error& error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    AVAssetReader() = default;

    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<const media::Media> m_Media;
    CMTimeRange m_TimeRange{kCMTimeZero, kCMTimePositiveInfinity};
    std::shared_ptr<AVAssetReaderTrackOutput> m_Output;
    AVAssetReaderStatus m_Status = AVAssetReaderStatus::kUnknown;
    Error m_Error;
};
} // namespace ios

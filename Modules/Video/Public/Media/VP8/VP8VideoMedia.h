#pragma once
// The software clip media for WebM with a VP8 video track, optional Vorbis audio tracks and optional alpha
// (a second VP8 stream in block additions, or colour and alpha side by side in one picture).

#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Media/VP8/VP8Demux.h"
#include "Modules/Video/Public/Media/VP8/VP8MediaAttributes.h"

#include <vpx/vpx_decoder.h>

#include <atomic>

class VorbisAudioTrack;

struct VP8StreamInfo
{
    core::string path{kMemVideo};
    int32_t width = 0;
    int32_t height = 0;
    char fourcc[5] = {};
    double frameRate = 0.0;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
};

struct VP8DemuxState
{
    vpx_types::ZorvaVP8Reader* reader = nullptr;
    dynamic_array<VorbisAudioTrack*> audioTracks{kMemVideo};
    VP8Segment* segment = nullptr;
    // The next block entry to look at, or the segment's block count at the end of the stream.
    int64_t blockEntry = 0;
    int32_t frameIndex = 0;
    int32_t videoTrack = -1;
    int64_t blockTime = 0;
};

class VP8VideoMedia : public VideoClipMedia
{
public:
    VP8VideoMedia() = default;
    ~VP8VideoMedia() override;

    const MediaAttributes& GetAttributes() const override { return m_Attributes; }
    void SetAudioTrackEnabled(uint16_t track, bool enabled) override;
    bool ReadFrame(ImageReference* image) override { return ReadFrameRGBA(image, nullptr); }
    bool ReadAudioSamples(uint16_t track, dynamic_array<float>& buffer) override;
    bool Seek(double time, double lead) override;
    bool SeekToFrame(int64_t frame) override { return Seek(FrameToTime(frame), 0.0); }
    bool SeekToFrameAndRead(int64_t frame, ImageReference* image) override;
    bool SeekAndRead(double time, ImageReference* image) override;
    uint64_t GetFrameCount() const override { return uint64_t(m_FrameCount); }
    void GetFrameRange(int64_t& first, int64_t& last) const override;
    core::string GetPath() const override { return m_Path; }
    // 2 (the file cannot be read) once a frame read found data it could not read; it stays until the next open.
    int32_t GetError() const override { return m_Error.load(std::memory_order_acquire); }
    // "Error: Unable to read frame N of <clip>", N the first frame that could not be read.
    core::string GetErrorMessage() const override;

    bool OpenPath(const char* path, char mode, const MediaAttributes* desired) override;
    bool Open(const char* path, uint64_t offset, uint64_t size, char mode, const MediaAttributes* desired) override;
    // The second path is the clip's own name (its original path), which messages name it by.
    bool OpenRequest(const char* path, const char* secondPath, uint64_t offset, uint64_t size, char mode,
                     const MediaAttributes* desired) override;
    bool Close() override;
    bool ReadFrameRGBA(ImageReference* image, VideoFrameInfo* info) override;
    bool ReadFrameYUV(ImageReference* y, ImageReference* u, ImageReference* v, VideoFrameInfo* info) override;
    bool SkipFrames(uint64_t count) override;
    bool Rewind() override;
    void Shutdown() override { Close(); }

    // 0 a frame read, 1 the end of the stream, -1 an error.
    int ReadNextVideoFrame(dynamic_array<uint8_t>& frame, dynamic_array<uint8_t>& alpha);

private:
    bool IsReadable() const { return m_Open && m_Mode == 'r'; }
    void ResetDemux();
    void RewindDemux();
    // Decodes the frame (and its alpha) into the decoders; the decoded images, flipped, or false.
    bool DecodeFrame(vpx_image_t** image, vpx_image_t** alphaImage);
    bool ReadDecodedFrame(vpx_image_t** image, vpx_image_t** alphaImage, VideoFrameInfo* info);
    void EstimateFrameRate();
    // The time of the frame just read, and the next one's.
    void FinishFrameRead(VideoFrameInfo* info);
    // Kept for the playback to report when it reaches the failure; later reads fail at once.
    void FailRead();

    double m_CurrentTime = -1.0;
    // Refined by the decoding thread at the end of the stream while the playback reads it.
    std::atomic<int64_t> m_FrameCount{-1};
    int32_t m_OutputWidth = 0;
    int32_t m_OutputHeight = 0;
    VP8MediaAttributes m_Attributes;
    char m_Mode = 0;
    bool m_Open = false;
    core::string m_Path{kMemVideo};
    core::string m_ClipName{kMemVideo};
    std::atomic<int32_t> m_Error{0};
    // Written before the error is stored.
    int64_t m_ErrorFrame = -1;
    vpx_codec_ctx_t m_Decoder = {};
    vpx_codec_ctx_t m_AlphaDecoder = {};
    bool m_DecoderReady = false;
    bool m_AlphaDecoderReady = false;
    bool m_HasAlphaTrack = false;
    VP8StreamInfo m_StreamInfo;
    VP8DemuxState m_Demux;
    dynamic_array<uint8_t> m_FrameBuffer{kMemVideo};
    dynamic_array<uint8_t> m_AlphaBuffer{kMemVideo};
};

/*
 * Plays WebM files with VP8 pictures and Vorbis sound: opens them, decodes frames into RGBA or YUV
 * images, and seeks. Open indexes the file through DemuxWebm, sets up the audio tracks and
 * decoders and fills in the attributes. After that a cursor in m_Demux (block, frame within the
 * block, time) walks the index: ReadNextVideoFrame moves it and passes audio blocks on as it meets
 * them, DecodeFrame turns the buffers into pictures, and FinishFrameRead moves the clock. Seek,
 * SkipFrames and Rewind work on the same cursor and decoders, so calls on one object depend on the
 * calls before them.
 */
#include "Modules/Video/Public/Media/VP8/VP8VideoMedia.h"

#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/VP8/VorbisAudioTrack.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <vpx/vp8dx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

// The caller owns the copy, which is allocated under the label it passes.
MediaAttributes* VP8MediaAttributes::Clone(MemLabelId label) const
{
    VP8MediaAttributes* copy = ZORVA_NEW(VP8MediaAttributes, label)();
    copy->CopyFrom(*this);
    return copy;
}

namespace
{
struct VP8CodecEntry
{
    const char* name;
    // Four characters without a terminator, so it is copied by length and must not be used as a C
    // string.
    char fourcc[4];
    vpx_codec_iface_t* (*decoder)();
};

const VP8CodecEntry kVP8Codecs[] = {{"vp8", {'V', 'P', '8', '0'}, &vpx_codec_vp8_dx}};

// The rate of clip playback without media, for a stream whose times give none.
const double kVP8FallbackFrameRate = 30.0;

// Reads a range the file states into the buffer; -1 when the data does not hold it, before anything is sized.
int ReadVP8Range(vpx_types::ZorvaVP8Reader& reader, const VP8FrameRange& range, dynamic_array<uint8_t>& buffer)
{
    // The position is tested before the subtraction so that it cannot wrap: of 1000 bytes, a range
    // of 20 at 990 is refused because 20 > 10. The LONG_MAX test is for the cast below, as long
    // has 32 bits on some platforms. On refusal the buffer is left as it was.
    const uint64_t total = reader.GetSize();
    if (range.position > total || range.size > total - range.position || range.size > uint64_t(LONG_MAX))
        return -1;
    buffer.resize_uninitialized(range.size);
    return reader.Read(int64_t(range.position), long(range.size), buffer.data()) == 0 ? 0 : -1;
}

// The picture size a VP8 key frame states, read before the decoder sizes its buffers for it; false for an
// inter frame, which keeps the size of the key frame before it.
bool VP8KeyFrameSize(const dynamic_array<uint8_t>& frame, int32_t& width, int32_t& height)
{
    const uint8_t* data = frame.data();
    // The length test comes first, as bytes up to data[9] are looked at. A clear lowest bit in the
    // first byte marks a key frame, and the three constants are the start code that follows the
    // frame tag.
    if (frame.size() < 10 || (data[0] & 1) != 0 || data[3] != 0x9d || data[4] != 0x01 || data[5] != 0x2a)
        return false;
    // Each size is stored low byte first in 14 bits; the mask drops the two scaling bits above
    // them. Bytes 0x80 0x02 give 0x0280, or 640.
    width = (data[6] | (data[7] << 8)) & 0x3fff;
    height = (data[8] | (data[9] << 8)) & 0x3fff;
    return true;
}

// Copies what fits into the target from column x on. The stride is negative for a flipped image,
// so the row offset is computed in signed 64-bit arithmetic. When x is at or past the target's
// width, columns is 0 or less and nothing is copied, which also keeps a negative count from
// reaching memcpy as a huge size.
void CopyVP8Plane(const uint8_t* source, int32_t stride, int32_t width, int32_t height, const ImageReference& target,
                  int32_t x)
{
    const int32_t columns = std::min(width, target.GetWidth() - x);
    const int32_t rows = std::min(height, target.GetHeight());
    for (int32_t row = 0; row < rows && columns > 0; ++row)
        std::memcpy(target.GetRowPtr(row) + x, source + int64_t(row) * stride, size_t(columns));
}
} // namespace

// Close frees the decoders but resets the demuxer only for an open medium; the second call covers
// the other case and does nothing harmful when repeated, since the pointers are nulled.
VP8VideoMedia::~VP8VideoMedia()
{
    Close();
    ResetDemux();
}

void VP8VideoMedia::SetAudioTrackEnabled(uint16_t track, bool enabled)
{
    // A slot is null when its track could not be created.
    if (track < m_Demux.audioTracks.size() && m_Demux.audioTracks[track] != nullptr)
        m_Demux.audioTracks[track]->SetEnabled(enabled);
}

bool VP8VideoMedia::ReadAudioSamples(uint16_t track, dynamic_array<float>& buffer)
{
    if (!IsReadable() || track >= m_Demux.audioTracks.size())
        return false;
    return TakeAudioSamples(m_Demux.audioTracks[track], buffer);
}

bool VP8VideoMedia::SeekToFrameAndRead(int64_t frame, ImageReference* image)
{
    return SeekToFrame(frame) && ReadFrame(image);
}

bool VP8VideoMedia::SeekAndRead(double time, ImageReference* image)
{
    return Seek(time, 0.0) && ReadFrame(image);
}

// The upper value is the frame count, one more than the last frame's index: 300 frames give 0 and
// 300. After Close it is -1.
void VP8VideoMedia::GetFrameRange(int64_t& first, int64_t& last) const
{
    first = 0;
    last = m_FrameCount;
}

bool VP8VideoMedia::OpenPath(const char* path, char mode, const MediaAttributes* desired)
{
    return Open(path, 0, 0, mode, desired);
}

bool VP8VideoMedia::OpenRequest(const char* path, const char* secondPath, uint64_t offset, uint64_t size, char mode,
                                const MediaAttributes* desired)
{
    if (!Open(path, offset, size, mode, desired))
        return false;
    // Set after Open, which clears the name through Close. GetErrorMessage prefers this name to
    // the path; a null secondPath leaves it empty, so the path is shown.
    m_ClipName = secondPath != nullptr ? secondPath : "";
    return true;
}

// Frees all that Open built for demuxing. Pointers into the segment, such as the track infos Open
// works with, are invalid afterwards.
void VP8VideoMedia::ResetDemux()
{
    for (VorbisAudioTrack* track : m_Demux.audioTracks)
        VorbisAudioTrack::Destroy(track);
    m_Demux.audioTracks.clear_dealloc();
    if (m_Demux.reader != nullptr)
        ZORVA_DELETE(m_Demux.reader, kMemVideo);
    m_Demux.reader = nullptr;
    if (m_Demux.segment != nullptr)
        ZORVA_DELETE(m_Demux.segment, kMemVideo);
    m_Demux.segment = nullptr;
    m_Demux.blockEntry = 0;
    m_Demux.frameIndex = 0;
    m_Demux.videoTrack = -1;
    m_Demux.blockTime = 0;
}

// Moves only the cursor; the index, the reader and the audio tracks stay.
void VP8VideoMedia::RewindDemux()
{
    m_Demux.blockEntry = 0;
    m_Demux.frameIndex = 0;
    m_Demux.blockTime = 0;
}

// The mode is tested before anything is closed, so a refused mode leaves the current medium as it
// is. Past that point the old medium is gone, whether the new one opens or not.
bool VP8VideoMedia::Open(const char* path, uint64_t offset, uint64_t size, char mode, const MediaAttributes* desired)
{
    if (mode != 'r')
        return false;
    Close();
    ResetDemux();
    m_Path = path != nullptr ? path : "";
    m_StreamInfo.path = m_Path;
    m_Demux.reader = ZORVA_NEW(vpx_types::ZorvaVP8Reader, kMemVideo)();
    // A failed open shows as a header error.
    m_Demux.reader->Open(path, offset, size);
    m_Demux.segment = ZORVA_NEW(VP8Segment, kMemVideo)();
    VP8Segment& segment = *m_Demux.segment;

    // ResetDemux is called here because m_Open is still false and Close would leave the demuxer
    // alone. Close then destroys whichever decoders were already set up. Error messages must be
    // issued before this runs, as they may use strings of the segment.
    auto fail = [this]() {
        ResetDemux();
        Close();
        return false;
    };
    switch (DemuxWebm(*m_Demux.reader, segment))
    {
        case kVP8DemuxNoHeader:
            ErrorStringMsg("Error: Unable to read movie header for %s\n\nmkvparser::EBMLHeader::Parse() failed",
                           m_Path.c_str());
            return fail();
        case kVP8DemuxNoSegment:
            ErrorStringMsg("Error: Unable to read movie header for %s\n\nmkvparser::Segment::CreateInstance() failed",
                           m_Path.c_str());
            return fail();
        case kVP8DemuxLoadFailed:
            ErrorStringMsg("Error: Unable to read movie header for %s\n\nmkvparser::Segment::Load() failed",
                           m_Path.c_str());
            return fail();
        case kVP8DemuxOK:
            break;
    }

    const VP8TrackInfo* video = nullptr;
    dynamic_array<const VP8TrackInfo*> audio(kMemVideo);
    // The first video track is played and further ones are ignored. Audio tracks keep the file's
    // order, which gives them their index from here on.
    for (const VP8TrackInfo& track : segment.tracks)
    {
        if (track.type == 1 && video == nullptr)
            video = &track;
        else if (track.type == 2)
            audio.push_back(&track);
    }
    if (video == nullptr)
    {
        ErrorStringMsg("Error: No video tracks were found in %s", m_Path.c_str());
        return fail();
    }
    m_Demux.videoTrack = int32_t(video->number);
    double frameRate = video->frameRate;
    // A default duration of 40000000 ns gives 25 frames a second. With neither value the rate
    // stays 0 and is estimated below.
    if (frameRate == 0.0 && video->defaultDuration > 0)
        frameRate = 1e9 / double(video->defaultDuration);
    if (!BeginsWith(video->codecId.c_str(), "V_VP8"))
    {
        ErrorStringMsg("Error: Unsupported video codec '%s' found in %s", CodecNameForMessage(video->codecId, "V_"),
                       m_Path.c_str());
        return fail();
    }
    const VP8CodecEntry& codec = kVP8Codecs[0];
    std::memcpy(m_StreamInfo.fourcc, codec.fourcc, 4);
    // Sizes beyond what a picture can have are the file's fault; the decoder refuses such frames anyway.
    const auto clampSize = [](uint64_t value) { return int32_t(std::min<uint64_t>(value, 16384)); };
    m_StreamInfo.width = clampSize(video->width);
    m_StreamInfo.height = clampSize(video->height);
    m_StreamInfo.displayWidth = clampSize(video->displayWidth);
    m_StreamInfo.displayHeight = clampSize(video->displayHeight);
    m_HasAlphaTrack = video->alphaMode != 0;
    const double duration = segment.durationNs < 0.0 ? -1.0 : segment.durationNs;

    for (size_t i = 0; i < audio.size(); ++i)
    {
        // The end is handed over as the track's last block and a sample count: 5e9 ns at 48000 Hz
        // are 240000 samples, or -1 when the duration is unknown.
        VorbisAudioTrack* track = VorbisAudioTrack::Create(*audio[i], int(i), m_Path.c_str());
        // A track's sound ends with the segment: what its last packet decodes past that is the coder's padding.
        if (track != nullptr)
            track->SetEnd(segment.LastBlockOfTrack(track->GetTrackNumber()),
                          duration < 0.0 ? -1 : VideoClampToInt64(std::round(duration * track->GetSampleRate() / 1e9)));
        // A null track is stored too, so that later tracks keep their index.
        m_Demux.audioTracks.push_back(track);
    }

    RewindDemux();
    m_StreamInfo.frameRate = frameRate;
    // Written as a negated range so that a NaN from the file also fails it, as do 0, negative
    // rates and rates above 120. The estimate reads frames without decoding them, so it can run
    // before the decoders exist, but it needs the audio tracks to be in place.
    if (!(frameRate > 0.0 && frameRate <= 120.0))
    {
        EstimateFrameRate();
        frameRate = m_StreamInfo.frameRate;
    }

    if (vpx_codec_dec_init(&m_Decoder, codec.decoder(), nullptr, 0) != VPX_CODEC_OK)
        return fail();
    // Set directly after the init, so that Close destroys this decoder if a later step fails.
    m_DecoderReady = true;
    if (m_HasAlphaTrack)
    {
        if (vpx_codec_dec_init(&m_AlphaDecoder, codec.decoder(), nullptr, 0) != VPX_CODEC_OK)
            return fail();
        m_AlphaDecoderReady = true;
    }

    // The caller asks for pictures that hold colour and alpha side by side. If the file has an
    // alpha track of its own, the request affects the reported alpha mode but the width is not
    // halved.
    const bool split = desired != nullptr &&
                       (desired->GetAlphaMode() == kVideoAlphaInStream || desired->GetAlphaMode() == kVideoAlphaSplit) &&
                       desired->GetAlphaLayout() == 1;
    int32_t width = m_StreamInfo.width;
    const int32_t height = m_StreamInfo.height;
    m_OutputWidth = width;
    m_OutputHeight = height;
    if (split && !m_HasAlphaTrack)
    {
        // The right half of each picture carries the alpha.
        width /= 2;
        m_OutputWidth = width;
    }
    m_FrameCount = 0;
    // Adding half a frame in nanoseconds rounds the count to the nearest. At 30 frames a second
    // and 9.99 s, half a frame is 16666666 ns and the product about 300.2, so 300. An unknown
    // duration (-1) gives 0, and Seek then refuses all targets until a read reaches the end and
    // sets the count.
    if (frameRate > 0.0)
        m_FrameCount = VideoClampToInt64(std::trunc(frameRate * (duration + std::trunc(5e8 / frameRate)) / 1e9));

    m_Attributes.SetSize(width, height);
    m_Attributes.SetCrop(0, 0, width, height);
    m_Attributes.SetFrameRate(float(frameRate));
    m_Attributes.SetLastReservedValue(7);
    const int64_t dw = m_StreamInfo.displayWidth, dh = m_StreamInfo.displayHeight;
    if (dw != 0 && dh != 0 && m_StreamInfo.width != 0 && height != 0)
    {
        // Pixel shape is display shape over picture shape. 720x576 shown at 1024x576 gives 589824
        // / 414720, reduced to 64:45. The full picture width is used, even when half of it is
        // alpha. The zero tests above keep the divisor from being 0.
        const int64_t numerator = dw * height, denominator = dh * m_StreamInfo.width;
        const int64_t divisor = std::gcd(numerator, denominator);
        m_Attributes.SetPixelAspectRatio(int32_t(numerator / divisor), int32_t(denominator / divisor));
    }
    else
        m_Attributes.SetPixelAspectRatio(1, 1);
    m_Attributes.SetFrameCount(m_FrameCount);
    m_Attributes.SetAlphaMode(split ? desired->GetAlphaMode() : m_HasAlphaTrack ? kVideoAlphaInStream : kVideoAlphaNone);
    m_Attributes.SetAudioTrackCount(uint16_t(m_Demux.audioTracks.size()));
    for (uint16_t i = 0; i < m_Demux.audioTracks.size(); ++i)
    {
        const VorbisAudioTrack* track = m_Demux.audioTracks[i];
        m_Attributes.SetAudioChannelCount(i, track != nullptr ? track->GetChannelCount() : 0);
        m_Attributes.SetAudioSampleRate(i, track != nullptr ? track->GetSampleRate() : 0);
        m_Attributes.SetAudioLanguage(i, track != nullptr ? track->GetLanguage() : core::string());
    }
    // Set last, so a failure in any step above leaves the medium closed.
    m_Mode = 'r';
    m_Open = true;
    m_CurrentTime = 0.0;
    return true;
}

// Reads up to 50 frames, or until one is at 1 s or later, and divides the intervals by the time
// they span. Counting starts at the first frame with a time other than 0. Frames at 0, 40, ...
// 1000 ms give n = 26, i1 = 1 and 24 intervals in 960 ms, so 25 frames a second.
void VP8VideoMedia::EstimateFrameRate()
{
    dynamic_array<bool> saved(kMemVideo);
    SuspendAudioTracks(m_Demux.audioTracks, saved);
    int64_t n = 0, i1 = -1, t1 = 0, last = 0;
    while (n < 50 && m_Demux.blockTime < 1000000000)
    {
        if (ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer) != 0)
            break;
        if (i1 < 0 && m_Demux.blockTime != 0)
        {
            i1 = n;
            t1 = m_Demux.blockTime;
        }
        last = m_Demux.blockTime;
        ++n;
    }
    // With a single time there is no span to divide by, and the fallback rate is used.
    if (i1 >= 0 && last != t1)
        m_StreamInfo.frameRate = double(n - i1 - 1) * 1e9 / (double(last) - double(t1));
    else
        m_StreamInfo.frameRate = kVP8FallbackFrameRate;
    // Times that run backwards give a negative rate, which is replaced too.
    if (!(m_StreamInfo.frameRate > 0.0))
        m_StreamInfo.frameRate = kVP8FallbackFrameRate;
    // Playback must start at block 0, so the cursor goes back before the tracks are resumed.
    RewindDemux();
    ResumeAudioTracks(m_Demux.audioTracks, saved);
}

// Returns 0 with a frame, 1 at the end of the stream and -1 on failure. After taking a frame it
// goes on through the audio blocks and stops in front of the next video frame without taking it.
// For blocks V0 A0 A1 V1 the first call returns V0 with both audio blocks dispatched and the
// cursor on V1.
int VP8VideoMedia::ReadNextVideoFrame(dynamic_array<uint8_t>& frame, dynamic_array<uint8_t>& alpha)
{
    frame.clear();
    alpha.clear();
    if (m_Demux.segment == nullptr || m_Demux.reader == nullptr)
        return -1;
    const VP8Segment& segment = *m_Demux.segment;
    bool got = false;
    for (;;)
    {
        // Blocks that end at a fault are no end of the stream: what follows cannot be read.
        if (m_Demux.blockEntry >= int64_t(segment.blocks.size()))
            return got ? 0 : segment.endsInFault ? -1 : 1;
        const VP8BlockEntry& block = segment.blocks[size_t(m_Demux.blockEntry)];
        if (m_Demux.frameIndex < int32_t(block.frameCount))
        {
            if (block.track == uint64_t(m_Demux.videoTrack))
            {
                // The next picture is left for the next call; the buffers hold one frame.
                if (got)
                    return 0;
                const VP8FrameRange& range = segment.frames[block.firstFrame + uint32_t(m_Demux.frameIndex)];
                // The cursor and time move before the data is read, so after a failed read they
                // already stand past this frame.
                m_Demux.frameIndex += 1;
                m_Demux.blockTime = block.timeNs;
                if (ReadVP8Range(*m_Demux.reader, range, frame) != 0)
                    return -1;
                if (block.addition.size > 0 && ReadVP8Range(*m_Demux.reader, block.addition, alpha) != 0)
                    return -1;
                got = true;
                continue;
            }
            DispatchAudioBlock(m_Demux.audioTracks, segment, uint32_t(m_Demux.blockEntry), *m_Demux.reader);
        }
        // An audio block is dispatched whole, so its frames are not stepped through here. Blocks
        // without frames are passed over in the same way.
        m_Demux.blockEntry += 1;
        m_Demux.frameIndex = 0;
    }
}

// The images belong to the decoders and hold until the next decode call, so callers copy from them
// at once. A false result may still leave *image set when the alpha picture failed, so the result
// must be tested before the images are used.
bool VP8VideoMedia::DecodeFrame(vpx_image_t** image, vpx_image_t** alphaImage)
{
    *image = nullptr;
    *alphaImage = nullptr;
    // Frames are copied into pictures sized at open: a frame of another size is refused, before decoding.
    int32_t keyWidth = 0, keyHeight = 0;
    if (VP8KeyFrameSize(m_FrameBuffer, keyWidth, keyHeight) &&
        (keyWidth != m_StreamInfo.width || keyHeight != m_StreamInfo.height))
        return false;
    if (m_AlphaDecoderReady && VP8KeyFrameSize(m_AlphaBuffer, keyWidth, keyHeight) &&
        (keyWidth != m_StreamInfo.width || keyHeight != m_StreamInfo.height))
        return false;
    if (vpx_codec_decode(&m_Decoder, m_FrameBuffer.data(), unsigned(m_FrameBuffer.size()), nullptr, 0) !=
        VPX_CODEC_OK)
        return false;
    vpx_codec_iter_t iterator = nullptr;
    vpx_image_t* decoded = vpx_codec_get_frame(&m_Decoder, &iterator);
    // The decoder may accept data and yield no picture, and an inter frame states no size, so the
    // decoded picture is checked again.
    if (decoded == nullptr || int32_t(decoded->d_w) != m_StreamInfo.width ||
        int32_t(decoded->d_h) != m_StreamInfo.height)
        return false;
    // The flip moves no pixels: the planes point at their last row and the strides become
    // negative. Code that walks the rows must keep the stride signed.
    vpx_img_flip(decoded);
    *image = decoded;
    if (m_AlphaDecoderReady)
    {
        if (vpx_codec_decode(&m_AlphaDecoder, m_AlphaBuffer.data(), unsigned(m_AlphaBuffer.size()), nullptr, 0) !=
            VPX_CODEC_OK)
            return false;
        vpx_codec_iter_t alphaIterator = nullptr;
        vpx_image_t* alpha = vpx_codec_get_frame(&m_AlphaDecoder, &alphaIterator);
        // Both pictures are read with one set of dimensions, so the alpha picture must match the
        // colour picture.
        if (alpha == nullptr || alpha->d_w != decoded->d_w || alpha->d_h != decoded->d_h)
            return false;
        vpx_img_flip(alpha);
        *alphaImage = alpha;
    }
    return true;
}

// Gets the next picture for both read methods. False covers the end, a failed read and a refused
// frame; of these the failed read alone sets the error, and that error blocks further reads until
// Close clears it.
bool VP8VideoMedia::ReadDecodedFrame(vpx_image_t** image, vpx_image_t** alphaImage, VideoFrameInfo* info)
{
    if (GetError() != 0)
        return false;
    const int result = ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer);
    if (result == 1)
    {
        // The end corrects the count that Open derived from the duration: a last frame of index
        // 299 makes it 300. The guard keeps the + 1 from overflowing. Although false is returned,
        // info receives the last frame's index and time.
        const int64_t last = TimeToFrame(double(m_Demux.blockTime) / 1e9);
        m_FrameCount = last == INT64_MAX ? last : last + 1;
        if (info != nullptr)
            *info = {uint64_t(m_FrameCount - 1), double(m_Demux.blockTime) / 1e9};
        return false;
    }
    if (result != 0)
    {
        FailRead();
        return false;
    }
    // A frame the decoder refuses is only skipped.
    return DecodeFrame(image, alphaImage);
}

void VP8VideoMedia::FailRead()
{
    m_ErrorFrame = TimeToFrame(m_CurrentTime);
    // Stored after m_ErrorFrame and with release order, so a thread that sees the error through an
    // acquire load also sees the frame number.
    m_Error.store(2, std::memory_order_release);
}

core::string VP8VideoMedia::GetErrorMessage() const
{
    if (GetError() == 0)
        return core::string();
    return Format("Error: Unable to read frame %lld of %s", (long long)m_ErrorFrame,
                  m_ClipName.empty() ? m_Path.c_str() : m_ClipName.c_str());
}

// Reports the frame's own time, then moves m_CurrentTime on by one frame, to where the next is
// expected. At 25 frames a second a frame at 1.0 s is reported as 1.0 and leaves 1.04, so a Seek
// to the following frame finds itself already there.
void VP8VideoMedia::FinishFrameRead(VideoFrameInfo* info)
{
    m_CurrentTime = double(m_Demux.blockTime) / 1e9;
    if (info != nullptr)
        *info = {uint64_t(TimeToFrame(m_CurrentTime)), m_CurrentTime};
    m_CurrentTime += 1.0 / m_Attributes.GetFrameRate();
}

bool VP8VideoMedia::ReadFrameRGBA(ImageReference* target, VideoFrameInfo* info)
{
    if (!IsReadable() || target == nullptr)
        return false;
    vpx_image_t* image = nullptr;
    vpx_image_t* alphaImage = nullptr;
    if (!ReadDecodedFrame(&image, &alphaImage, info))
        return false;
    // Four bytes a pixel, at most the output's size.
    if (target->GetFormat() != 4)
        return false;
    // A target smaller than the output receives a part of the picture, a larger one keeps its
    // remaining area.
    const ImageReference out = target->GetSubImage(0, 0, std::min(target->GetWidth(), m_OutputWidth),
                                                   std::min(target->GetHeight(), m_OutputHeight));
    VideoYUVPlanes planes;
    planes.y = image->planes[VPX_PLANE_Y];
    planes.u = image->planes[VPX_PLANE_U];
    planes.v = image->planes[VPX_PLANE_V];
    planes.yStride = image->stride[VPX_PLANE_Y];
    planes.uStride = image->stride[VPX_PLANE_U];
    planes.vStride = image->stride[VPX_PLANE_V];
    const int32_t alphaMode = m_Attributes.GetAlphaMode();
    if (alphaMode == kVideoAlphaInStream || alphaMode == kVideoAlphaSplit)
    {
        // Alpha comes from the luma plane of the alpha picture when there is one. Otherwise it
        // lies beside the colour if Open halved the width: 640 * 2 <= 1280 holds, while an
        // unhalved 1280 fails. The <= allows for odd widths, where 1281 is halved to 640.
        if (alphaImage != nullptr)
        {
            planes.alpha = alphaImage->planes[VPX_PLANE_Y];
            planes.alphaStride = alphaImage->stride[VPX_PLANE_Y];
        }
        else
            planes.alphaBesideLuma = m_OutputWidth * 2 <= m_StreamInfo.width;
    }
    ConvertYUV420ToRGBA32(planes, out);
    FinishFrameRead(info);
    return true;
}

// The planes are written only if all three are given with format 1. Without them the frame is
// still read, the clock moves on and true is returned.
bool VP8VideoMedia::ReadFrameYUV(ImageReference* y, ImageReference* u, ImageReference* v, VideoFrameInfo* info)
{
    if (!IsReadable())
        return false;
    vpx_image_t* image = nullptr;
    vpx_image_t* alphaImage = nullptr;
    if (!ReadDecodedFrame(&image, &alphaImage, info))
        return false;
    if (y != nullptr && u != nullptr && v != nullptr && y->GetFormat() == 1 && u->GetFormat() == 1 &&
        v->GetFormat() == 1)
    {
        const int32_t w = int32_t(image->d_w), h = int32_t(image->d_h);
        // Chroma is half the size rounded up, so that an odd last column or row is kept: a width
        // of 5 has 3 chroma columns.
        const int32_t cw = (w + 1) / 2, ch = (h + 1) / 2;
        CopyVP8Plane(image->planes[VPX_PLANE_Y], image->stride[VPX_PLANE_Y], w, h, *y, 0);
        // Alpha goes to the right of the luma, so the y target must be 2 * w wide to hold it;
        // CopyVP8Plane cuts off what does not fit.
        if (alphaImage != nullptr)
            CopyVP8Plane(alphaImage->planes[VPX_PLANE_Y], alphaImage->stride[VPX_PLANE_Y], w, h, *y, w);
        CopyVP8Plane(image->planes[VPX_PLANE_U], image->stride[VPX_PLANE_U], cw, ch, *u, 0);
        CopyVP8Plane(image->planes[VPX_PLANE_V], image->stride[VPX_PLANE_V], cw, ch, *v, 0);
    }
    FinishFrameRead(info);
    return true;
}

// Places the cursor so that the next read yields the wanted frame, or the cue's block when that is
// already at or past it. The lead, in seconds, makes it stop earlier. False means a target outside
// the frames, or no usable cue for a move that is needed; the position is then unchanged.
bool VP8VideoMedia::Seek(double time, double lead)
{
    const int64_t target = TimeToFrame(time);
    if (!IsReadable() || target < 0 || target >= m_FrameCount)
        return false;
    if (TimeToFrame(m_CurrentTime) == target)
        return true;
    const VP8Segment& segment = *m_Demux.segment;
    if (segment.cues.empty())
        return false;
    const int64_t ns = VideoClampToInt64(std::trunc(time * 1e9));
    int64_t cueTime = 0;
    const int64_t cueBlock = segment.FindCueBlock(uint64_t(m_Demux.videoTrack), ns, &cueTime);
    if (cueBlock < 0)
        return false;
    const int64_t fromCue = TimeToFrame(double(cueTime) / 1e9 + lead);
    const int64_t want = TimeToFrame(double(ns) / 1e9);
    const bool backwards = target < TimeToFrame(m_CurrentTime);
    const int64_t currentNs = VideoClampToInt64(std::trunc(m_CurrentTime * 1e9));
    // Jumps to the cue when going back, when the cue is later than the current position, or when
    // the cue itself will do. From 5 s to 9 s, a cue at 8 s is taken, while one at 4 s is not and
    // decoding goes on from 5 s.
    if (backwards || double(ns) - double(cueTime) < double(ns) - double(currentNs) || fromCue >= want)
    {
        m_Demux.blockEntry = cueBlock;
        m_Demux.frameIndex = 0;
        m_Demux.blockTime = cueTime;
    }
    dynamic_array<bool> saved(kMemVideo);
    // Paired with the resume below, which gets the saved states back; the loop therefore leaves by
    // break and not by return.
    SuspendAudioTracks(m_Demux.audioTracks, saved);
    if (fromCue >= want)
        m_CurrentTime = double(m_Demux.blockTime) / 1e9;
    else
    {
        const double rate = m_Attributes.GetFrameRate();
        // Inter frames build on the ones before them, so those on the way are decoded and their
        // pictures dropped. The loop stops one frame short: at 25 frames a second and a time of
        // 2.01, the frame at 1.92 gives 2.00 and goes on, the one at 1.96 gives 2.04 and stops,
        // and the next read yields 2.00.
        do
        {
            if (ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer) != 0)
                break;
            vpx_image_t* image = nullptr;
            vpx_image_t* alphaImage = nullptr;
            DecodeFrame(&image, &alphaImage);
            m_CurrentTime = double(m_Demux.blockTime) / 1e9;
        } while (!(m_CurrentTime + 2.0 / rate > time - lead));
    }
    ResumeAudioTracks(m_Demux.audioTracks, saved);
    return true;
}

// Skipped frames are still decoded, because later frames refer to them. Reaching the end is no
// failure: the clock stays one frame after the last picture and the result is true. A failed read
// gives false without setting the error that ReadDecodedFrame would set.
bool VP8VideoMedia::SkipFrames(uint64_t count)
{
    if (count == 0)
        return true;
    if (!IsReadable())
        return false;
    dynamic_array<bool> saved(kMemVideo);
    SuspendAudioTracks(m_Demux.audioTracks, saved);
    bool ok = true;
    for (uint64_t i = 0; i < count; ++i)
    {
        const int result = ReadNextVideoFrame(m_FrameBuffer, m_AlphaBuffer);
        if (result < 0)
        {
            ok = false;
            break;
        }
        if (result == 0)
        {
            vpx_image_t* image = nullptr;
            vpx_image_t* alphaImage = nullptr;
            DecodeFrame(&image, &alphaImage);
        }
        m_CurrentTime = double(m_Demux.blockTime) / 1e9 + 1.0 / m_Attributes.GetFrameRate();
    }
    ResumeAudioTracks(m_Demux.audioTracks, saved);
    return ok;
}

bool VP8VideoMedia::Rewind()
{
    if (!IsReadable())
        return false;
    const VP8Segment& segment = *m_Demux.segment;
    int64_t first = segment.FirstBlockOfTrack(uint64_t(m_Demux.videoTrack));
    // Without a video block nothing has been changed yet, and the old position stays valid.
    if (first < 0)
        return false;
    // The stream starts again at the first block of every track, the sound's first packets included (they may
    // come before the first picture).
    for (VorbisAudioTrack* track : m_Demux.audioTracks)
    {
        const int64_t firstAudio = track != nullptr ? segment.FirstBlockOfTrack(track->GetTrackNumber()) : -1;
        // With the first picture in block 2 and the first sound in block 0, the stream restarts at
        // 0. Tracks without blocks give -1 and must not enter the min.
        if (firstAudio >= 0)
            first = std::min(first, firstAudio);
    }
    m_Demux.blockEntry = first;
    m_Demux.frameIndex = 0;
    m_Demux.blockTime = 0;
    m_CurrentTime = 0.0;
    // Samples not yet taken are the end of the stream before the rewind, and are still heard in order.
    for (VorbisAudioTrack* track : m_Demux.audioTracks)
        if (track != nullptr)
            track->RestartSynthesis();
    return true;
}

// Can be called in any state, also halfway through a failed Open: the flags tell which decoders
// exist, and it returns true in all cases.
bool VP8VideoMedia::Close()
{
    if (m_DecoderReady)
        vpx_codec_destroy(&m_Decoder);
    if (m_AlphaDecoderReady)
        vpx_codec_destroy(&m_AlphaDecoder);
    m_DecoderReady = false;
    m_AlphaDecoderReady = false;
    // Must come before m_Open is cleared below. When Open failed early the flag is false, and the
    // caller resets the demuxer itself.
    if (m_Open && m_Mode == 'r')
        ResetDemux();
    m_Attributes = VP8MediaAttributes();
    m_CurrentTime = 0.0;
    m_FrameCount = -1;
    m_Open = false;
    m_ClipName.clear();
    // Lifts the block on reading, so the object can be opened again.
    m_Error.store(0, std::memory_order_release);
    m_ErrorFrame = -1;
    return true;
}

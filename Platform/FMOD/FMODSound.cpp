// Sounds: opening (a path through the file hooks, a memory block read in place, user callbacks), the codecs
// (the kit's sound bank with PCM or Vorbis subsounds, Ogg Vorbis through libvorbisfile, MPEG through libmpg123,
// WAV through libsndfile's virtual I/O), samples decoded at open, compressed samples and streams decoded while
// playing, non-blocking opens, and the reader a playing voice pulls its frames from.
//
// The sound bank: a 16-byte header ("ZSB1", version 1, subsound count, reserved 0), then one 48-byte entry per
// subsound (codec 0 PCM or 1 Vorbis, sample format 1 to 5, channels, rate, frames (64-bit), data offset from the
// bank's start (64-bit), data size (64-bit), 8 reserved bytes), then the data; little-endian. A Vorbis subsound
// is a complete Ogg Vorbis stream; a PCM one holds exactly frames x channels samples.

#include "FMOD/FMODHost.h"
#include "FMOD/FMODInternal.h"
#include "FMOD/FMODSoundBank.h"

#include <pthread.h>
#include "FMOD/FMODCodecLibraries.h"

#include <samplerate.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace FMOD
{
namespace detail
{
namespace
{
typedef std::lock_guard<KitLock> Locked;

// A byte range to decode from: a block in memory or part of a file.
class ByteReader
{
public:
    virtual ~ByteReader() = default;
    virtual size_t Read(void* destination, size_t bytes) = 0;
    virtual bool Seek(uint64_t position) = 0;
    uint64_t Tell() const { return m_Position; }
    uint64_t Size() const { return m_Size; }

protected:
    // A seek within bytes held in place.
    bool MoveTo(uint64_t position)
    {
        if (position > m_Size)
            return false;
        m_Position = position;
        return true;
    }
    uint64_t m_Position = 0;
    uint64_t m_Size = 0;
};

class MemoryReader : public ByteReader
{
public:
    MemoryReader(const uint8_t* data, uint64_t size) : m_Data(data) { m_Size = size; }
    size_t Read(void* destination, size_t bytes) override
    {
        const size_t count = size_t(std::min<uint64_t>(bytes, m_Size - m_Position));
        std::memcpy(destination, m_Data + m_Position, count);
        m_Position += count;
        return count;
    }
    bool Seek(uint64_t position) override { return MoveTo(position); }

private:
    const uint8_t* m_Data;
};

// A file's range through the host's file callbacks, or the C library's.
struct FileHooks
{
    FMOD_FILE_OPENCALLBACK open = nullptr;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
    void* userdata = nullptr;
    bool Complete() const { return open != nullptr && close != nullptr && read != nullptr && seek != nullptr; }
};

class FileReader : public ByteReader
{
public:
    ~FileReader() override
    {
        if (m_Handle != nullptr)
            m_Hooks.close(m_Handle, m_HookUser);
        if (m_File != nullptr)
            std::fclose(m_File);
    }
    // Opens the range [offset, offset + length) of the file (length 0: to its end).
    FMOD_RESULT Open(const FileHooks& hooks, const char* path, uint64_t offset, uint64_t length)
    {
        uint64_t fileSize = 0;
        if (hooks.Complete())
        {
            m_Hooks = hooks;
            m_HookUser = hooks.userdata;
            unsigned int size = 0;
            const FMOD_RESULT result = hooks.open(path, 0, &size, &m_Handle, &m_HookUser);
            if (result != FMOD_OK)
            {
                m_Handle = nullptr;
                return result;
            }
            fileSize = size;
        }
        else
        {
            m_File = std::fopen(path, "rb");
            if (m_File == nullptr)
                return FMOD_ERR_FILE_NOTFOUND;
            if (std::fseek(m_File, 0, SEEK_END) != 0)
                return FMOD_ERR_FILE_BAD;
            const long end = std::ftell(m_File);
            if (end < 0)
                return FMOD_ERR_FILE_BAD;
            fileSize = uint64_t(end);
        }
        if (offset > fileSize || (length != 0 && length > fileSize - offset))
            return FMOD_ERR_FILE_BAD;
        m_Offset = offset;
        m_Size = length != 0 ? length : fileSize - offset;
        return Seek(0) ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
    }
    size_t Read(void* destination, size_t bytes) override
    {
        const size_t wanted = size_t(std::min<uint64_t>(bytes, m_Size - m_Position));
        size_t got = 0;
        if (m_Handle != nullptr)
        {
            unsigned int read = 0;
            const FMOD_RESULT result = m_Hooks.read(m_Handle, destination, unsigned(wanted), &read, m_HookUser);
            if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
                return 0;
            got = std::min<size_t>(read, wanted);
        }
        else if (m_File != nullptr)
            got = std::fread(destination, 1, wanted, m_File);
        m_Position += got;
        return got;
    }
    bool Seek(uint64_t position) override
    {
        if (position > m_Size || m_Offset + position > 0xFFFFFFFFull)
            return false;
        bool done = false;
        if (m_Handle != nullptr)
            done = m_Hooks.seek(m_Handle, unsigned(m_Offset + position), m_HookUser) == FMOD_OK;
        else if (m_File != nullptr)
            done = std::fseek(m_File, long(m_Offset + position), SEEK_SET) == 0;
        if (done)
            m_Position = position;
        return done;
    }

private:
    FileHooks m_Hooks;
    void* m_HookUser = nullptr;
    void* m_Handle = nullptr;
    std::FILE* m_File = nullptr;
    uint64_t m_Offset = 0;
};
} // namespace

// A file that cannot seek while it arrives (a download): its bytes are read forward into memory as they come,
// and its readers seek within them. A read of bytes that have not come yet is short and marks the source
// starved; while a sound opens, the read waits for them instead. Used by one play (or one open) at a time.
class ArrivingSource
{
public:
    ~ArrivingSource()
    {
        if (m_Handle != nullptr)
            m_Hooks.close(m_Handle, m_HookUser);
    }
    // `hooks` is the opened file; the range starts at the file's start.
    void Adopt(const FileHooks& hooks, void* handle, void* user, uint64_t size)
    {
        m_Hooks = hooks;
        m_Handle = handle;
        m_HookUser = user;
        m_Size = size;
    }
    // Takes in what has arrived up to byte `end` (waiting for it when patient); true when all of it is held.
    bool Fetch(uint64_t end)
    {
        end = std::min(end, m_Size);
        while (m_Bytes.size() < end && !m_Closed)
        {
            const size_t held = m_Bytes.size();
            // In pieces of 64 KiB: what has come beyond the need is taken too, and a claimed size that never
            // comes costs no memory.
            const size_t want = size_t(std::min<uint64_t>(m_Size - held, 65536));
            m_Bytes.resize(held + want);
            unsigned int got = 0;
            const FMOD_RESULT result = m_Hooks.read(m_Handle, m_Bytes.data() + held, unsigned(want), &got, m_HookUser);
            m_Bytes.resize(held + std::min<size_t>(got, want));
            if (result == FMOD_OK && got > 0)
                continue;
            if (result != FMOD_OK && result != FMOD_ERR_NOTREADY)
            {
                // The end, or a failed download: nothing more comes.
                m_Closed = true;
                break;
            }
            if (!patient || m_WaitedMs >= s_ArrivalWaitMs.load(std::memory_order_relaxed))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++m_WaitedMs;
        }
        return m_Bytes.size() >= end;
    }
    // Takes in whatever has arrived, without waiting.
    void TakeArrived()
    {
        const bool wasPatient = patient;
        patient = false;
        Fetch(m_Size);
        patient = wasPatient;
    }
    uint64_t Size() const { return m_Size; }
    uint64_t Held() const { return m_Bytes.size(); }
    const uint8_t* Bytes() const { return m_Bytes.data(); }
    // Every byte is held, or no more will come.
    bool Complete() const { return m_Closed || m_Bytes.size() >= m_Size; }

    // Waits for bytes that have not come instead of starving (for the open, which runs off the mixer).
    bool patient = false;
    // A read ran into bytes that have not come yet.
    bool starved = false;

    // How long an open waits for bytes, in all.
    static std::atomic<unsigned int> s_ArrivalWaitMs;

private:
    FileHooks m_Hooks;
    void* m_Handle = nullptr;
    void* m_HookUser = nullptr;
    uint64_t m_Size = 0;
    bool m_Closed = false;
    uint64_t m_WaitedMs = 0;
    std::vector<uint8_t> m_Bytes;
};

std::atomic<unsigned int> ArrivingSource::s_ArrivalWaitMs{5000};

namespace
{
// One reader's place in an arriving source.
class ArrivingReader : public ByteReader
{
public:
    explicit ArrivingReader(std::shared_ptr<ArrivingSource> source) : m_Source(std::move(source))
    {
        m_Size = m_Source->Size();
    }
    size_t Read(void* destination, size_t bytes) override
    {
        const uint64_t wanted = std::min<uint64_t>(bytes, m_Size - m_Position);
        m_Source->Fetch(m_Position + wanted);
        const uint64_t held = m_Source->Held();
        const size_t count = size_t(held > m_Position ? std::min(wanted, held - m_Position) : 0);
        if (count > 0)
            std::memcpy(destination, m_Source->Bytes() + m_Position, count);
        m_Position += count;
        if (count < wanted && !m_Source->Complete())
            m_Source->starved = true;
        return count;
    }
    bool Seek(uint64_t position) override { return MoveTo(position); }

private:
    std::shared_ptr<ArrivingSource> m_Source;
};

// Frames of float samples out of some encoded data.
class Decoder
{
public:
    virtual ~Decoder() = default;
    // Up to `frames` interleaved frames; fewer only at the end (or on a fault).
    virtual long Read(float* out, long frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    // Stopped at bytes that have not arrived; reads go on when they have.
    virtual bool Waiting() const { return false; }
    // Reads its file forward as it arrives, never seeking: it goes on where it ran dry once more bytes have come,
    // and seeks only to the frame it is at.
    virtual bool Forward() const { return false; }
    // Stopped at damaged data: nothing more comes.
    virtual bool Failed() const { return false; }
    // The arriving file it decodes, or null.
    std::shared_ptr<ArrivingSource> arriving;
    int channels = 0;
    int rate = 0;
    int format = FMOD_SOUND_FORMAT_PCM16;
    uint64_t frames = 0;
    // False while `frames` is not known: a forward decoder learns it only at the end.
    bool lengthKnown = true;
};

int BytesOfFormat(int format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        return 1;
    case FMOD_SOUND_FORMAT_PCM16:
        return 2;
    case FMOD_SOUND_FORMAT_PCM24:
        return 3;
    case FMOD_SOUND_FORMAT_PCM32:
    case FMOD_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

// One sample of `format` at `p` (little-endian; 8-bit unsigned, the rest signed) as a float.
float SampleToFloat(const uint8_t* p, int format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        return (float(p[0]) - 128.0f) / 128.0f;
    case FMOD_SOUND_FORMAT_PCM16:
        return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
    case FMOD_SOUND_FORMAT_PCM24:
    {
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
        return float(v >> 8) / 8388608.0f;
    }
    case FMOD_SOUND_FORMAT_PCM32:
    {
        const int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        return float(double(v) / 2147483648.0);
    }
    case FMOD_SOUND_FORMAT_PCMFLOAT:
    {
        float v;
        std::memcpy(&v, p, 4);
        return std::isfinite(v) ? v : 0.0f;
    }
    default:
        return 0.0f;
    }
}

class PcmDecoder : public Decoder
{
public:
    PcmDecoder(std::unique_ptr<ByteReader> reader, int sampleFormat, int channelCount, int sampleRate,
               uint64_t frameCount)
        : m_Reader(std::move(reader))
    {
        format = sampleFormat;
        channels = channelCount;
        rate = sampleRate;
        frames = frameCount;
        m_Frame = size_t(BytesOfFormat(format)) * size_t(channels);
    }
    long Read(float* out, long count) override
    {
        long done = 0;
        uint8_t bytes[4096];
        const long perChunk = long(sizeof(bytes) / m_Frame);
        while (done < count)
        {
            const long want = std::min(perChunk, count - done);
            const size_t got = m_Reader->Read(bytes, size_t(want) * m_Frame) / m_Frame;
            for (size_t i = 0; i < got * size_t(channels); ++i)
                out[size_t(done) * size_t(channels) + i] = SampleToFloat(bytes + i * size_t(BytesOfFormat(format)), format);
            done += long(got);
            if (long(got) < want)
                break;
        }
        return done;
    }
    bool Seek(uint64_t frame) override { return frame <= frames && m_Reader->Seek(frame * m_Frame); }

private:
    std::unique_ptr<ByteReader> m_Reader;
    size_t m_Frame = 1;
};

// A seek as the C library's: from the start, the reader's place or its end.
bool SeekFrom(ByteReader& reader, int64_t offset, int whence)
{
    const int64_t base = whence == SEEK_CUR ? int64_t(reader.Tell()) : whence == SEEK_END ? int64_t(reader.Size()) : 0;
    if (offset > INT64_MAX - base)
        return false;
    return base + offset >= 0 && reader.Seek(uint64_t(base + offset));
}

size_t VorbisRead(void* ptr, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    const size_t got = static_cast<ByteReader*>(source)->Read(ptr, size * count) / size;
    // The library takes a read of nothing with errno set for a fault; bytes that have not come are none.
    errno = 0;
    return got;
}
int VorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    return SeekFrom(*static_cast<ByteReader*>(source), offset, whence) ? 0 : -1;
}
long VorbisTell(void* source)
{
    return long(static_cast<ByteReader*>(source)->Tell());
}

class VorbisDecoder : public Decoder
{
public:
    ~VorbisDecoder() override
    {
        if (m_Open)
            m_Lib->clear(&m_File);
    }
    // `forward`: without a seek callback, so that the library reads the headers and pages in order and never
    // looks for the last page (the length is then not known).
    FMOD_RESULT Open(std::unique_ptr<ByteReader> reader, bool forward)
    {
        m_Reader = std::move(reader);
        m_Forward = forward;
        std::string why;
        m_Lib = Vorbisfile(why);
        if (m_Lib == nullptr)
        {
            KitDebug(FMOD_DEBUG_LEVEL_ERROR, "Ogg Vorbis cannot be decoded: %s", why.c_str());
            return FMOD_ERR_FORMAT;
        }
        const ov_callbacks callbacks = {&VorbisRead, forward ? nullptr : &VorbisSeek, nullptr,
                                        forward ? nullptr : &VorbisTell};
        if (m_Lib->open_callbacks(m_Reader.get(), &m_File, nullptr, 0, callbacks) != 0)
            return FMOD_ERR_FORMAT;
        m_Open = true;
        const vorbis_info* info = m_Lib->info(&m_File, -1);
        if (info == nullptr || info->channels < 1 || info->channels > kMaxChannelsPerUnit || info->rate < 1 ||
            info->rate > 384000)
            return FMOD_ERR_FORMAT;
        channels = info->channels;
        rate = int(info->rate);
        if (forward)
        {
            lengthKnown = false;
            return FMOD_OK;
        }
        const ogg_int64_t total = m_Lib->pcm_total(&m_File, -1);
        // One logical stream only: a chained file would change its format on the way.
        if (total < 0 || m_Lib->streams(&m_File) != 1)
            return FMOD_ERR_FORMAT;
        frames = uint64_t(total);
        return FMOD_OK;
    }
    long Read(float* out, long count) override
    {
        long done = 0;
        while (done < count && !m_Failed)
        {
            float** planes = nullptr;
            int section = 0;
            const long got = m_Lib->read_float(&m_File, &planes, int(std::min<long>(count - done, 4096)), &section);
            if (got == 0)
                break;
            // A forward read meets a chained stream only as it comes: it must keep the format.
            const vorbis_info* info = got > 0 ? m_Lib->info(&m_File, -1) : nullptr;
            if (info == nullptr || info->channels != channels || info->rate != rate)
            {
                KitDebug(FMOD_DEBUG_LEVEL_ERROR, "Ogg Vorbis stream refused after frame %llu: %s",
                         static_cast<unsigned long long>(m_At + uint64_t(done)),
                         got < 0 ? "a page is damaged or missing" : "a chained stream changes the format");
                m_Failed = true;
                break;
            }
            for (long f = 0; f < got; ++f)
                for (int c = 0; c < channels; ++c)
                    out[size_t(done + f) * size_t(channels) + size_t(c)] = planes[c][f];
            done += got;
        }
        m_At += uint64_t(done);
        return done;
    }
    bool Seek(uint64_t frame) override
    {
        if (m_Forward)
            return frame == m_At;
        if (frame > frames || m_Lib->pcm_seek(&m_File, ogg_int64_t(frame)) != 0)
            return false;
        m_At = frame;
        return true;
    }
    bool Forward() const override { return m_Forward; }
    bool Failed() const override { return m_Failed; }

private:
    std::unique_ptr<ByteReader> m_Reader;
    const VorbisfileFunctions* m_Lib = nullptr; // set before m_File is opened
    OggVorbis_File m_File = {};
    bool m_Open = false;
    bool m_Forward = false;
    bool m_Failed = false;
    uint64_t m_At = 0;
};

ssize_t Mpg123Read(void* source, void* destination, size_t bytes)
{
    return ssize_t(static_cast<ByteReader*>(source)->Read(destination, bytes));
}
off_t Mpg123Seek(void* source, off_t offset, int whence)
{
    ByteReader* reader = static_cast<ByteReader*>(source);
    return SeekFrom(*reader, offset, whence) ? off_t(reader->Tell()) : -1;
}

// MPEG audio through libmpg123: over a file that can seek (scanned for its exact length and sought
// sample-exactly), or fed forward as a file arrives.
class Mpg123Decoder : public Decoder
{
public:
    ~Mpg123Decoder() override
    {
        if (m_Handle != nullptr)
        {
            m_Lib->close(m_Handle);
            m_Lib->destroy(m_Handle);
        }
    }
    FMOD_RESULT Open(std::unique_ptr<ByteReader> reader, bool forward)
    {
        m_Reader = std::move(reader);
        m_Forward = forward;
        std::string why;
        m_Lib = Mpg123(why);
        if (m_Lib == nullptr)
        {
            KitDebug(FMOD_DEBUG_LEVEL_ERROR, "MPEG cannot be decoded: %s", why.c_str());
            return FMOD_ERR_FORMAT;
        }
        int error = MPG123_OK;
        m_Handle = m_Lib->create(nullptr, &error);
        if (m_Handle == nullptr)
            return FMOD_ERR_MEMORY;
        // Float samples, nothing printed, and data that loses the frame sync refused instead of searched past.
        m_Lib->param(m_Handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET | MPG123_NO_RESYNC, 0.0);
        if (forward)
            error = m_Lib->open_feed(m_Handle);
        else if ((error = m_Lib->replace_reader_handle(m_Handle, &Mpg123Read, &Mpg123Seek, nullptr)) == MPG123_OK)
            error = m_Lib->open_handle(m_Handle, m_Reader.get());
        if (error != MPG123_OK)
            return FMOD_ERR_FORMAT;
        long sampleRate = 0;
        int channelCount = 0, encoding = 0;
        while ((error = m_Lib->getformat(m_Handle, &sampleRate, &channelCount, &encoding)) == MPG123_NEED_MORE &&
               Feed())
        {
        }
        if (error != MPG123_OK || channelCount < 1 || channelCount > 2 || sampleRate < 1 || sampleRate > 384000 ||
            encoding != MPG123_ENC_FLOAT_32)
            return FMOD_ERR_FORMAT;
        channels = channelCount;
        rate = int(sampleRate);
        if (forward)
        {
            lengthKnown = false;
            return FMOD_OK;
        }
        if (m_Lib->scan(m_Handle) != MPG123_OK)
            return FMOD_ERR_FORMAT;
        const off_t length = m_Lib->length(m_Handle);
        if (length < 0)
            return FMOD_ERR_FORMAT;
        frames = uint64_t(length);
        return FMOD_OK;
    }
    long Read(float* out, long count) override
    {
        const size_t frameBytes = sizeof(float) * size_t(channels);
        long done = 0;
        while (done < count && !m_Failed)
        {
            size_t bytes = 0;
            const int result =
                m_Lib->read(m_Handle, reinterpret_cast<unsigned char*>(out + size_t(done) * size_t(channels)),
                            size_t(count - done) * frameBytes, &bytes);
            done += long(bytes / frameBytes);
            if (result == MPG123_OK && bytes > 0)
                continue;
            if (result == MPG123_NEED_MORE && m_Forward && Feed())
                continue;
            if (result == MPG123_NEW_FORMAT && SameFormat())
                continue;
            if (result == MPG123_NEED_MORE || result == MPG123_DONE)
                break;
            KitDebug(FMOD_DEBUG_LEVEL_ERROR, "MPEG stream refused after frame %llu: %s",
                     static_cast<unsigned long long>(m_At + uint64_t(done)),
                     result == MPG123_NEW_FORMAT ? "a frame changes the format" : "its frames are damaged");
            m_Failed = true;
        }
        m_At += uint64_t(done);
        return done;
    }
    bool Seek(uint64_t frame) override
    {
        if (m_Forward)
            return frame == m_At;
        if (frame > frames || m_Lib->seek(m_Handle, off_t(frame), SEEK_SET) < 0)
            return false;
        m_At = frame;
        return true;
    }
    bool Forward() const override { return m_Forward; }
    bool Failed() const override { return m_Failed; }

private:
    // Feeds the next bytes that have come; false when none have. In small pieces: an open waits for all of a
    // piece, and the first frames need little.
    bool Feed()
    {
        unsigned char bytes[4096];
        const size_t got = m_Reader->Read(bytes, sizeof(bytes));
        return got > 0 && m_Lib->feed(m_Handle, bytes, got) == MPG123_OK;
    }
    bool SameFormat()
    {
        long sampleRate = 0;
        int channelCount = 0, encoding = 0;
        return m_Lib->getformat(m_Handle, &sampleRate, &channelCount, &encoding) == MPG123_OK && sampleRate == rate &&
               channelCount == channels && encoding == MPG123_ENC_FLOAT_32;
    }

    std::unique_ptr<ByteReader> m_Reader;
    const Mpg123Functions* m_Lib = nullptr; // set before m_Handle is made
    mpg123_handle* m_Handle = nullptr;
    bool m_Forward = false;
    bool m_Failed = false;
    uint64_t m_At = 0;
};

sf_count_t SfLength(void* source)
{
    return sf_count_t(static_cast<ByteReader*>(source)->Size());
}
sf_count_t SfSeek(sf_count_t offset, int whence, void* source)
{
    ByteReader* reader = static_cast<ByteReader*>(source);
    return SeekFrom(*reader, offset, whence) ? sf_count_t(reader->Tell()) : -1;
}
sf_count_t SfRead(void* ptr, sf_count_t count, void* source)
{
    return count > 0 ? sf_count_t(static_cast<ByteReader*>(source)->Read(ptr, size_t(count))) : 0;
}
sf_count_t SfWrite(const void*, sf_count_t, void*)
{
    return 0;
}
sf_count_t SfTell(void* source)
{
    return sf_count_t(static_cast<ByteReader*>(source)->Tell());
}

// WAV through libsndfile.
class SndfileDecoder : public Decoder
{
public:
    ~SndfileDecoder() override
    {
        if (m_File != nullptr)
            m_Lib->close(m_File);
    }
    FMOD_RESULT Open(std::unique_ptr<ByteReader> reader, int* type)
    {
        m_Reader = std::move(reader);
        std::string why;
        m_Lib = Sndfile(why);
        if (m_Lib == nullptr)
        {
            KitDebug(FMOD_DEBUG_LEVEL_ERROR, "WAV cannot be decoded: %s", why.c_str());
            return FMOD_ERR_FORMAT;
        }
        SF_VIRTUAL_IO io = {&SfLength, &SfSeek, &SfRead, &SfWrite, &SfTell};
        SF_INFO info = {};
        m_File = m_Lib->open_virtual(&io, SFM_READ, &info, m_Reader.get());
        if (m_File == nullptr)
            return FMOD_ERR_FORMAT;
        const int major = info.format & SF_FORMAT_TYPEMASK;
        const int minor = info.format & SF_FORMAT_SUBMASK;
        if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64)
            *type = FMOD_SOUND_TYPE_WAV;
        else
            return FMOD_ERR_FORMAT;
        if (info.channels < 1 || info.channels > kMaxChannelsPerUnit || info.samplerate < 1 ||
            info.samplerate > 384000 || info.frames < 0)
            return FMOD_ERR_FORMAT;
        channels = info.channels;
        rate = info.samplerate;
        frames = uint64_t(info.frames);
        format = minor == SF_FORMAT_PCM_U8 || minor == SF_FORMAT_PCM_S8 ? FMOD_SOUND_FORMAT_PCM8
                 : minor == SF_FORMAT_PCM_24                             ? FMOD_SOUND_FORMAT_PCM24
                 : minor == SF_FORMAT_PCM_32                             ? FMOD_SOUND_FORMAT_PCM32
                 : minor == SF_FORMAT_FLOAT || minor == SF_FORMAT_DOUBLE ? FMOD_SOUND_FORMAT_PCMFLOAT
                                                                         : FMOD_SOUND_FORMAT_PCM16;
        return FMOD_OK;
    }
    long Read(float* out, long count) override { return long(m_Lib->readf_float(m_File, out, count)); }
    bool Seek(uint64_t frame) override
    {
        return frame <= frames && m_Lib->seek(m_File, sf_count_t(frame), SEEK_SET) >= 0;
    }

private:
    std::unique_ptr<ByteReader> m_Reader;
    const SndfileFunctions* m_Lib = nullptr; // set before m_File is opened
    SNDFILE* m_File = nullptr;
};
} // namespace

// Where a sound's encoded data is and how to make a decoder of it.
struct SoundData
{
    int codec = -1; // a sound bank codec, or -1 for a whole file probed by type
    int type = FMOD_SOUND_TYPE_UNKNOWN;
    // In memory (the container's block) or in a file.
    const uint8_t* memory = nullptr;
    KitString path;
    FileHooks hooks;
    uint64_t offset = 0;
    uint64_t size = 0;
    // PCM bank entries.
    int format = 0;
    int channels = 0;
    int rate = 0;
    uint64_t frames = 0;
};

struct SoundImpl : Sound
{
    SystemImpl* system = nullptr;
    FMOD_MODE mode = 0;
    int type = FMOD_SOUND_TYPE_UNKNOWN;
    int format = FMOD_SOUND_FORMAT_PCMFLOAT;
    int channels = 0;
    int rate = 0;
    uint64_t frames = 0;
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;
    void* userData = nullptr;
    std::atomic<int> openState{FMOD_OPENSTATE_READY};
    std::thread opener;
    SoundImpl* parent = nullptr;
    KitVector<SoundImpl*> subsounds;
    // The container's bytes: owned (read from a file) or the caller's block (FMOD_OPENMEMORY_POINT).
    uint8_t* ownedBytes = nullptr;
    const uint8_t* bytes = nullptr;
    uint64_t byteCount = 0;
    SoundData data;
    // A sample's decoded frames.
    std::vector<float, KitAllocator<float, FMOD_MEMORY_SAMPLEDATA>> pcm;
    // User sounds.
    FMOD_RESULT (*pcmRead)(Sound*, void*, unsigned int) = nullptr;
    FMOD_RESULT (*pcmSetPosition)(Sound*, int, unsigned int, unsigned int) = nullptr;
    // A stream opened forward while its file arrives: `frames` is 0 until a play has learnt the length.
    bool growing = false;
    // Voices reading this sound.
    int plays = 0;
    UnitImpl* streamUnit = nullptr;
};

namespace
{
// A decoder of the data (`reuse`: over an arriving source already open).
FMOD_RESULT MakeDecoder(const SoundData& data, std::unique_ptr<Decoder>& decoder, int* type, bool patient = false,
                        std::shared_ptr<ArrivingSource> reuse = nullptr);
FMOD_RESULT MakeDecoderOver(const SoundData& data, std::unique_ptr<ByteReader> reader,
                            std::unique_ptr<Decoder>& decoder, int* type, bool forward);
} // namespace

// A stream's decoder with frames decoded ahead of the mixer by the stream thread: what it reads is what the
// decoder itself would give, in order; a seek drops what was decoded ahead. Used under the system's lock.
// A stream of a file that is still arriving waits where its bytes run out, and goes on from that frame when
// more have come: a forward decoder goes on itself, another is made again over the bytes held. Once the whole
// file is held, a forward decoder hands over to one that seeks and knows the length.
class ReadAheadDecoder : public Decoder
{
public:
    ReadAheadDecoder(std::unique_ptr<Decoder> inner, const SoundData& data) : m_Inner(std::move(inner)), m_Data(data)
    {
        channels = m_Inner->channels;
        rate = m_Inner->rate;
        format = m_Inner->format;
        frames = m_Inner->frames;
        lengthKnown = m_Inner->lengthKnown;
    }
    long Read(float* out, long wanted) override
    {
        const size_t stride = size_t(channels);
        const long kept = std::min<long>(wanted, long(Ahead()));
        if (kept > 0)
        {
            std::memcpy(out, m_Ahead.data() + m_First * stride, size_t(kept) * stride * sizeof(float));
            m_First += size_t(kept);
        }
        if (kept == wanted || m_Ended || !Resume())
            return kept;
        return kept + ReadInner(out + size_t(kept) * stride, wanted - kept);
    }
    bool Seek(uint64_t frame) override
    {
        m_First = 0;
        m_Ahead.clear();
        m_Ended = false;
        m_Frame = frame;
        // A waiting decoder is placed at this frame when its bytes have come.
        return m_Waiting || Place();
    }
    bool Waiting() const override { return m_Waiting; }
    bool Failed() const override { return m_Inner->Failed(); }
    // Decodes until `capacity` frames wait, or the data ends.
    void Fill(size_t capacity)
    {
        Settle();
        if (m_Ended || Ahead() >= capacity || !Resume())
            return;
        const size_t stride = size_t(channels);
        // What was read is dropped from the front before more is added.
        m_Ahead.erase(m_Ahead.begin(), m_Ahead.begin() + long(m_First * stride));
        m_First = 0;
        const size_t have = m_Ahead.size() / stride;
        m_Ahead.resize((have + (capacity - have)) * stride);
        const long got = ReadInner(m_Ahead.data() + have * stride, long(capacity - have));
        m_Ahead.resize((have + size_t(got)) * stride);
    }
    size_t Ahead() const { return channels > 0 ? m_Ahead.size() / size_t(channels) - m_First : 0; }

private:
    // How many more bytes a waiting stream wants before it goes on (or the rest of the file).
    static constexpr uint64_t kResumeBytes = 16384;

    long ReadInner(float* out, long wanted)
    {
        if (m_InnerFrame != m_Frame && !Place())
        {
            m_Ended = true;
            return 0;
        }
        const long got = std::max<long>(m_Inner->Read(out, wanted), 0);
        m_Frame += uint64_t(got);
        m_InnerFrame = m_Frame;
        if (got < wanted)
        {
            ArrivingSource* source = m_Inner->arriving.get();
            if (source != nullptr && source->starved && !m_Inner->Failed())
            {
                m_Waiting = true;
                m_WaitHeld = source->Held();
            }
            else
            {
                m_Ended = true;
                // Where a forward decoder of the whole file ends is the stream's length.
                if (!lengthKnown && !m_Inner->Failed() && source != nullptr && source->Complete())
                {
                    frames = m_Frame;
                    lengthKnown = true;
                }
            }
        }
        return got;
    }
    // Puts the inner decoder at `m_Frame`: a forward one decodes on to it, or from the start again when it is
    // past it.
    bool Place()
    {
        if (m_InnerFrame == m_Frame)
            return true;
        if (m_Inner->Forward() && m_Frame < m_InnerFrame)
            return Reopen();
        if (m_Inner->Forward() ? !Skip(*m_Inner, m_Frame - m_InnerFrame) : !m_Inner->Seek(m_Frame))
            return false;
        m_InnerFrame = m_Frame;
        return true;
    }
    static bool Skip(Decoder& decoder, uint64_t count)
    {
        std::vector<float> dropped(size_t(4096) * size_t(decoder.channels));
        while (count > 0)
        {
            const long want = long(std::min<uint64_t>(count, 4096));
            if (decoder.Read(dropped.data(), want) != want)
                return false;
            count -= uint64_t(want);
        }
        return true;
    }
    // A new decoder over the bytes held, at `m_Frame`; the old one stays when that cannot be made.
    bool Reopen()
    {
        const std::shared_ptr<ArrivingSource> source = m_Inner->arriving;
        if (source == nullptr)
            return false;
        source->TakeArrived();
        std::unique_ptr<Decoder> fresh;
        int type = 0;
        if (MakeDecoder(m_Data, fresh, &type, false, source) != FMOD_OK ||
            (fresh->Forward() ? !Skip(*fresh, m_Frame) : !fresh->Seek(m_Frame)))
            return false;
        m_Inner = std::move(fresh);
        m_InnerFrame = m_Frame;
        if (m_Inner->lengthKnown)
        {
            frames = m_Inner->frames;
            lengthKnown = true;
        }
        return true;
    }
    // False while the bytes a waiting stream needs have not come.
    bool Resume()
    {
        if (!m_Waiting)
            return true;
        const std::shared_ptr<ArrivingSource> source = m_Inner->arriving;
        if (!source->Fetch(m_WaitHeld + kResumeBytes) && !source->Complete())
            return false;
        source->starved = false;
        m_Waiting = false;
        // A forward decoder goes on where it ran dry. Another may hold a part of a frame or packet: a new one over
        // the same bytes starts exactly at the frame where the stream stopped.
        if ((m_Inner->Forward() && !source->Complete() && Place()) || Reopen())
            return true;
        m_Ended = true;
        return false;
    }
    // Once a forward decoder's whole file is held, one that seeks takes over where it is.
    void Settle()
    {
        if (m_Settled || m_Waiting || m_Ended || !m_Inner->Forward() || m_Inner->arriving == nullptr)
            return;
        m_Inner->arriving->TakeArrived();
        if (!m_Inner->arriving->Complete())
            return;
        m_Settled = true;
        Reopen();
    }

    std::unique_ptr<Decoder> m_Inner;
    const SoundData& m_Data;
    std::vector<float> m_Ahead;
    size_t m_First = 0;
    bool m_Ended = false;
    bool m_Waiting = false;
    bool m_Settled = false;
    // The frame the inner decoder is to read next and the one it is at (they differ after a seek not yet
    // carried out), and the bytes held when it ran dry.
    uint64_t m_Frame = 0;
    uint64_t m_InnerFrame = 0;
    uint64_t m_WaitHeld = 0;
};

struct SoundPlay
{
    SoundImpl* sound = nullptr;
    std::unique_ptr<Decoder> decoder;
    // The decoder of a stream, as the stream thread fills it; null otherwise.
    ReadAheadDecoder* ahead = nullptr;
    uint64_t position = 0;
    // The part of a frame a virtual voice has moved on beyond `position`.
    double virtualFraction = 0.0;
    // The decoder is sought to `position` at the next read, not on every block a voice stays virtual.
    bool seekPending = false;
    // A seek a channel asked for, not yet carried out by the stream thread or the mixer; until then the stream
    // is not ready for another.
    bool seekRequested = false;
    SampleBuffer scratch;
};

namespace
{
// Opens the reader of a sound's data: its memory block, its file, or a file that cannot seek yet because it is
// still arriving (then read forward into memory; `patient` waits for its bytes). `arriving` gets that source.
FMOD_RESULT OpenReader(const SoundData& data, bool patient, std::unique_ptr<ByteReader>& reader,
                       std::shared_ptr<ArrivingSource>& arriving)
{
    arriving.reset();
    if (data.memory != nullptr)
    {
        reader.reset(new MemoryReader(data.memory + data.offset, data.size));
        return FMOD_OK;
    }
    std::unique_ptr<FileReader> file(new FileReader());
    const FMOD_RESULT opened = file->Open(data.hooks, data.path.c_str(), data.offset, data.size);
    if (opened == FMOD_OK)
    {
        reader = std::move(file);
        return FMOD_OK;
    }
    if (opened != FMOD_ERR_FILE_COULDNOTSEEK || !data.hooks.Complete() || data.offset != 0)
        return opened;
    file.reset();
    // Opened again, to be read forward from its start.
    unsigned int size = 0;
    void* handle = nullptr;
    void* user = data.hooks.userdata;
    const FMOD_RESULT again = data.hooks.open(data.path.c_str(), 0, &size, &handle, &user);
    if (again != FMOD_OK)
        return again;
    if (data.size != 0 && data.size > size)
    {
        data.hooks.close(handle, user);
        return FMOD_ERR_FILE_BAD;
    }
    arriving = std::make_shared<ArrivingSource>();
    arriving->Adopt(data.hooks, handle, user, data.size != 0 ? data.size : size);
    arriving->patient = patient;
    reader.reset(new ArrivingReader(arriving));
    return FMOD_OK;
}

FMOD_RESULT MakeDecoder(const SoundData& data, std::unique_ptr<Decoder>& decoder, int* type, bool patient,
                        std::shared_ptr<ArrivingSource> reuse)
{
    std::unique_ptr<ByteReader> reader;
    std::shared_ptr<ArrivingSource> arriving = reuse;
    if (reuse != nullptr)
        reader.reset(new ArrivingReader(reuse));
    else
    {
        const FMOD_RESULT opened = OpenReader(data, patient, reader, arriving);
        if (opened != FMOD_OK)
            return opened;
    }
    // A file whose bytes have all come is read as one that seeks; one still arriving, forward where the codec can.
    if (arriving != nullptr)
        arriving->TakeArrived();
    const bool forward = arriving != nullptr && !arriving->Complete();
    const FMOD_RESULT made = MakeDecoderOver(data, std::move(reader), decoder, type, forward);
    if (made == FMOD_OK)
        decoder->arriving = arriving;
    return made;
}

FMOD_RESULT MakeDecoderOver(const SoundData& data, std::unique_ptr<ByteReader> reader,
                            std::unique_ptr<Decoder>& decoder, int* type, bool forward)
{
    if (data.codec == kSoundBankCodecPCM)
    {
        decoder.reset(new PcmDecoder(std::move(reader), data.format, data.channels, data.rate, data.frames));
        *type = FMOD_SOUND_TYPE_FSB;
        return FMOD_OK;
    }
    uint8_t magic[4] = {};
    const size_t got = reader->Read(magic, 4);
    if (!reader->Seek(0))
        return FMOD_ERR_FILE_COULDNOTSEEK;
    if (data.codec == kSoundBankCodecVorbis || (got == 4 && std::memcmp(magic, "OggS", 4) == 0))
    {
        std::unique_ptr<VorbisDecoder> vorbis(new VorbisDecoder());
        const FMOD_RESULT result = vorbis->Open(std::move(reader), forward && data.codec != kSoundBankCodecVorbis);
        if (result != FMOD_OK)
            return result;
        *type = data.codec == kSoundBankCodecVorbis ? FMOD_SOUND_TYPE_FSB : FMOD_SOUND_TYPE_OGGVORBIS;
        decoder = std::move(vorbis);
        return FMOD_OK;
    }
    // An ID3v2 tag or an MPEG frame's sync word.
    if (got == 4 && (std::memcmp(magic, "ID3", 3) == 0 || (magic[0] == 0xFF && (magic[1] & 0xE0) == 0xE0)))
    {
        std::unique_ptr<Mpg123Decoder> mpeg(new Mpg123Decoder());
        const FMOD_RESULT result = mpeg->Open(std::move(reader), forward);
        if (result != FMOD_OK)
            return result;
        *type = FMOD_SOUND_TYPE_MPEG;
        decoder = std::move(mpeg);
        return FMOD_OK;
    }
    std::unique_ptr<SndfileDecoder> file(new SndfileDecoder());
    const FMOD_RESULT result = file->Open(std::move(reader), type);
    if (result != FMOD_OK)
        return result;
    decoder = std::move(file);
    return FMOD_OK;
}

// Reads a sound's facts from a decoder, and its frames when it is a sample.
FMOD_RESULT OpenPiece(SoundImpl& sound)
{
    if ((sound.mode & FMOD_OPENUSER) != 0)
    {
        if ((sound.mode & FMOD_CREATESTREAM) != 0)
            return FMOD_OK;
        // A user sample takes its whole length through the read callback now.
        const int bytes = BytesOfFormat(sound.format);
        const size_t frameBytes = size_t(bytes) * size_t(sound.channels);
        std::vector<uint8_t> chunk(4096 * frameBytes);
        sound.pcm.assign(size_t(sound.frames) * size_t(sound.channels), 0.0f);
        for (uint64_t at = 0; at < sound.frames;)
        {
            const uint64_t count = std::min<uint64_t>(4096, sound.frames - at);
            std::memset(chunk.data(), 0, chunk.size());
            if (sound.pcmRead != nullptr)
                sound.pcmRead(&sound, chunk.data(), unsigned(count * frameBytes));
            for (size_t i = 0; i < size_t(count) * size_t(sound.channels); ++i)
                sound.pcm[size_t(at) * size_t(sound.channels) + i] = SampleToFloat(chunk.data() + i * size_t(bytes), sound.format);
            at += count;
        }
        sound.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        return FMOD_OK;
    }
    std::unique_ptr<Decoder> decoder;
    int type = FMOD_SOUND_TYPE_UNKNOWN;
    // The open waits for the bytes its facts need, of a file still arriving.
    const FMOD_RESULT result = MakeDecoder(sound.data, decoder, &type, true);
    if (result != FMOD_OK)
        return result;
    sound.type = sound.parent != nullptr ? sound.parent->type : type;
    sound.channels = decoder->channels;
    sound.rate = decoder->rate;
    sound.frames = decoder->frames;
    sound.growing = !decoder->lengthKnown;
    sound.format = decoder->format;
    sound.loopStart = 0;
    sound.loopEnd = sound.frames > 0 ? sound.frames - 1 : 0;
    if ((sound.mode & (FMOD_CREATESTREAM | FMOD_CREATECOMPRESSEDSAMPLE)) != 0)
        return FMOD_OK;
    // A sample: decoded whole now, kept as float.
    const size_t total = size_t(sound.frames) * size_t(sound.channels);
    if (sound.frames > (uint64_t(1) << 31) / uint64_t(sound.channels))
        return FMOD_ERR_MEMORY;
    sound.pcm.assign(total, 0.0f);
    const long got = decoder->Read(sound.pcm.data(), long(sound.frames));
    if (got < 0)
        return FMOD_ERR_FILE_BAD;
    sound.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    return FMOD_OK;
}

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t ReadU64(const uint8_t* p)
{
    return uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32;
}

// The bank's table, every entry checked against the bank's size.
FMOD_RESULT ReadBankTable(SoundImpl& container, ByteReader& reader)
{
    uint8_t header[kSoundBankHeaderSize];
    if (reader.Read(header, sizeof(header)) != sizeof(header) || std::memcmp(header, kSoundBankMagic, 4) != 0)
        return FMOD_ERR_FORMAT;
    if (ReadU32(header + 4) != kSoundBankVersion)
        return FMOD_ERR_FORMAT;
    const uint32_t count = ReadU32(header + 8);
    const uint64_t size = reader.Size();
    if (count == 0 || count > kSoundBankMaxSubsounds ||
        uint64_t(count) * kSoundBankEntrySize > size - kSoundBankHeaderSize)
        return FMOD_ERR_FORMAT;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t entry[kSoundBankEntrySize];
        if (reader.Read(entry, sizeof(entry)) != sizeof(entry))
            return FMOD_ERR_FILE_BAD;
        SoundData data = container.data;
        data.codec = int(ReadU32(entry));
        data.format = int(ReadU32(entry + 4));
        data.channels = int(ReadU32(entry + 8));
        data.rate = int(ReadU32(entry + 12));
        data.frames = ReadU64(entry + 16);
        const uint64_t offset = ReadU64(entry + 24);
        data.size = ReadU64(entry + 32);
        if (offset > size || data.size > size - offset || data.size == 0)
            return FMOD_ERR_FORMAT;
        data.offset = container.data.offset + offset;
        if (data.codec == kSoundBankCodecPCM)
        {
            const int bytes = BytesOfFormat(data.format);
            if (bytes == 0 || data.channels < 1 || data.channels > kMaxChannelsPerUnit || data.rate < 1 ||
                data.rate > 384000 || data.frames == 0 || data.frames > data.size ||
                data.frames * uint64_t(bytes) * uint64_t(data.channels) != data.size)
                return FMOD_ERR_FORMAT;
        }
        else if (data.codec != kSoundBankCodecVorbis)
            return FMOD_ERR_FORMAT;
        SoundImpl* sub = KitNew<SoundImpl>();
        if (sub == nullptr)
            return FMOD_ERR_MEMORY;
        sub->system = container.system;
        sub->mode = container.mode;
        sub->parent = &container;
        sub->type = FMOD_SOUND_TYPE_FSB;
        sub->data = data;
        container.subsounds.push_back(sub);
    }
    for (SoundImpl* sub : container.subsounds)
    {
        const FMOD_RESULT result = OpenPiece(*sub);
        if (result != FMOD_OK)
            return result;
    }
    return FMOD_OK;
}

// The open itself: the container or the piece; on the caller's thread or the kit's opener.
FMOD_RESULT OpenSound(SoundImpl& sound, int suggestedType)
{
    if ((sound.mode & FMOD_OPENUSER) != 0)
        return OpenPiece(sound);
    if (suggestedType == FMOD_SOUND_TYPE_IT || suggestedType == FMOD_SOUND_TYPE_MOD ||
        suggestedType == FMOD_SOUND_TYPE_S3M || suggestedType == FMOD_SOUND_TYPE_XM)
        return FMOD_ERR_FORMAT;
    // Samples and compressed samples read a file's range into memory once; streams read as they play.
    if (sound.data.memory == nullptr && (sound.mode & FMOD_CREATESTREAM) == 0)
    {
        FileReader file;
        const FMOD_RESULT opened = file.Open(sound.data.hooks, sound.data.path.c_str(), sound.data.offset, sound.data.size);
        if (opened != FMOD_OK)
            return opened;
        if (file.Size() > 0x7FFFFFFFull)
            return FMOD_ERR_MEMORY;
        sound.ownedBytes = static_cast<uint8_t*>(KitAlloc(size_t(file.Size()) + 1, FMOD_MEMORY_SAMPLEDATA));
        if (sound.ownedBytes == nullptr)
            return FMOD_ERR_MEMORY;
        if (file.Read(sound.ownedBytes, size_t(file.Size())) != file.Size())
            return FMOD_ERR_FILE_BAD;
        sound.bytes = sound.ownedBytes;
        sound.byteCount = file.Size();
        sound.data.memory = sound.bytes;
        sound.data.offset = 0;
        sound.data.size = sound.byteCount;
    }
    std::unique_ptr<ByteReader> reader;
    std::shared_ptr<ArrivingSource> arriving;
    const FMOD_RESULT opened = OpenReader(sound.data, true, reader, arriving);
    if (opened != FMOD_OK)
        return opened;
    sound.data.size = reader->Size();
    uint8_t magic[4] = {};
    const bool isBank = reader->Read(magic, 4) == 4 && std::memcmp(magic, kSoundBankMagic, 4) == 0;
    if (suggestedType == FMOD_SOUND_TYPE_FSB && !isBank)
        return FMOD_ERR_FORMAT;
    if (isBank)
    {
        if (!reader->Seek(0))
            return FMOD_ERR_FILE_COULDNOTSEEK;
        sound.type = FMOD_SOUND_TYPE_FSB;
        return ReadBankTable(sound, *reader);
    }
    return OpenPiece(sound);
}

void FreeSound(SoundImpl* sound)
{
    if (sound->opener.joinable())
        sound->opener.join();
    for (SoundImpl* sub : sound->subsounds)
        FreeSound(sub);
    KitFree(sound->ownedBytes);
    KitDelete(sound);
}

// Stops the voices reading `sound` or its subsounds (under the lock).
void StopPlays(SystemImpl& system, SoundImpl* sound)
{
    for (size_t slot = 0; slot < system.voices.size(); ++slot)
    {
        Voice& voice = system.voices[slot];
        if (!voice.used || voice.played == nullptr || voice.played->kind != UnitKind::SoundSource)
            continue;
        SoundImpl* played = static_cast<SoundPlay*>(voice.played->state.plugindata)->sound;
        if (played == sound || played->parent == sound)
            system.StopVoice(int(slot), true);
    }
}

SoundImpl* Own(Sound* sound)
{
    return static_cast<SoundImpl*>(sound);
}

// A stream opened while its file arrived takes its length from a play that has learnt it (under the lock).
void LearnLength(SoundPlay& play)
{
    SoundImpl& sound = *play.sound;
    if (!sound.growing || play.ahead == nullptr || !play.ahead->lengthKnown)
        return;
    sound.frames = play.ahead->frames;
    sound.loopEnd = sound.frames > 0 ? sound.frames - 1 : 0;
    sound.growing = false;
}
} // namespace

void SystemImpl::ReadSound(UnitImpl* unit, Voice& voice, unsigned int frames, float* out)
{
    SoundPlay& play = *static_cast<SoundPlay*>(unit->state.plugindata);
    SoundImpl& sound = *play.sound;
    if (play.seekPending || play.seekRequested)
    {
        play.seekPending = play.seekRequested = false;
        play.decoder->Seek(play.position);
    }
    LearnLength(play);
    const int channels = sound.channels;
    const bool loops = (voice.mode & FMOD_LOOP_NORMAL) != 0 && sound.frames > 0;
    const uint64_t loopEnd = std::min<uint64_t>(sound.loopEnd, sound.frames > 0 ? sound.frames - 1 : 0);
    const uint64_t loopStart = std::min(sound.loopStart, loopEnd);
    unsigned int done = 0;
    while (done < frames)
    {
        const uint64_t end = loops ? loopEnd + 1 : sound.growing ? UINT64_MAX : sound.frames;
        if (play.position >= end && (sound.frames > 0 || (sound.mode & FMOD_OPENUSER) == 0))
        {
            if (!loops)
            {
                voice.ended = true;
                return;
            }
            play.position = loopStart;
            if (play.decoder != nullptr)
                play.decoder->Seek(loopStart);
            else if (sound.pcmSetPosition != nullptr)
                sound.pcmSetPosition(&sound, 0, unsigned(loopStart), FMOD_TIMEUNIT_PCM);
        }
        const unsigned int want = unsigned(std::min<uint64_t>(frames - done, end - play.position));
        float* target = out + size_t(done) * size_t(channels);
        unsigned int got = want;
        if (!sound.pcm.empty())
            std::memcpy(target, sound.pcm.data() + size_t(play.position) * size_t(channels),
                        size_t(want) * size_t(channels) * sizeof(float));
        else if (play.decoder != nullptr)
        {
            const long read = play.decoder->Read(target, long(want));
            got = read > 0 ? unsigned(read) : 0;
        }
        else if (sound.pcmRead != nullptr)
        {
            const int bytes = BytesOfFormat(sound.format);
            play.scratch.assign(size_t(want) * size_t(channels) * size_t(bytes) / sizeof(float) + 1, 0.0f);
            uint8_t* raw = reinterpret_cast<uint8_t*>(play.scratch.data());
            sound.pcmRead(&sound, raw, unsigned(size_t(want) * size_t(channels) * size_t(bytes)));
            for (size_t i = 0; i < size_t(want) * size_t(channels); ++i)
                target[i] = SampleToFloat(raw + i * size_t(bytes), sound.format);
        }
        else
            got = 0;
        play.position += got;
        done += got;
        // A stream whose file is still arriving stays where its bytes ran out; the rest of the block is silent.
        if (got < want && play.decoder != nullptr && play.decoder->Waiting())
            return;
        if (got < want)
        {
            LearnLength(play);
            // Damaged data ends the sound, also one that loops.
            if (play.decoder != nullptr && play.decoder->Failed())
            {
                voice.ended = true;
                return;
            }
            // The data ended before its stated length: that is the end.
            if (!loops || got == 0)
            {
                if (!loops)
                    voice.ended = true;
                return;
            }
        }
    }
}

void SystemImpl::AdvanceVirtualSound(Voice& voice, uint64_t frames)
{
    if (voice.played == nullptr || voice.played->kind != UnitKind::SoundSource || voice.paused ||
        GroupPaused(voice.group))
        return;
    SoundPlay& play = *static_cast<SoundPlay*>(voice.played->state.plugindata);
    SoundImpl& sound = *play.sound;
    const uint64_t first = dspClock;
    const uint64_t last = dspClock + frames;
    uint64_t begin = first, end = last;
    if (voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_START])
        begin = std::min(std::max(begin, voice.delay[FMOD_DELAYTYPE_DSPCLOCK_START]), last);
    const bool endsNow = voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_END] && voice.delay[FMOD_DELAYTYPE_DSPCLOCK_END] < last;
    if (endsNow)
        end = std::max(std::min(end, voice.delay[FMOD_DELAYTYPE_DSPCLOCK_END]), begin);
    const bool pausesNow =
        voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] && voice.delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] < last;
    if (pausesNow)
        end = std::max(std::min(end, voice.delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE]), begin);
    // Sounds a callback makes up as they are read keep their place: their producer decides what comes next.
    if (sound.pcmRead == nullptr && sound.frames > 0 && end > begin)
    {
        const double rate = double(voice.frequency) * double(GroupPitch(voice.group)) * double(voice.rateFactor);
        const double moved = rate > 0.0 ? double(end - begin) * rate / double(sampleRate) + play.virtualFraction : 0.0;
        const uint64_t whole = uint64_t(moved);
        play.virtualFraction = moved - double(whole);
        uint64_t position = play.position + whole;
        const bool loops = (voice.mode & FMOD_LOOP_NORMAL) != 0;
        const uint64_t loopEnd = std::min<uint64_t>(sound.loopEnd, sound.frames - 1);
        const uint64_t loopStart = std::min(sound.loopStart, loopEnd);
        if (loops && position > loopEnd)
            position = loopStart + (position - loopStart) % (loopEnd + 1 - loopStart);
        if (!loops && position >= sound.frames)
        {
            voice.ended = true;
            return;
        }
        if (position != play.position)
        {
            play.position = position;
            play.seekPending = play.decoder != nullptr;
            // What the resampler held belongs to where the voice was.
            if (voice.converter != nullptr)
                src_reset(voice.converter);
        }
    }
    if (endsNow)
        voice.ended = true;
    if (pausesNow)
    {
        voice.paused = true;
        voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
    }
}

void SystemImpl::RequestStreamWork()
{
    {
        std::lock_guard<std::mutex> guard(streamMutex);
        ++streamRequests;
        if (!streamRunning)
        {
            streamStopping = false;
            streamRunning = true;
            streamer = std::thread(
                [this]
                {
                    pthread_setname_np(pthread_self(), "Kit stream");
                    std::unique_lock<std::mutex> wait(streamMutex);
                    for (;;)
                    {
                        streamWake.wait(wait, [this] { return streamStopping || (streamRequests > 0 && !streamHeld); });
                        if (streamStopping)
                            return;
                        streamRequests = 0;
                        // The kit's lock is never taken while the stream lock is held.
                        wait.unlock();
                        {
                            std::lock_guard<KitLock> kit(lock);
                            RunStreamSeeks();
                        }
                        wait.lock();
                    }
                });
        }
    }
    streamWake.notify_all();
}

SoundPlay* PlayOfVoice(Voice& voice);

void SystemImpl::RunStreamSeeks()
{
    for (Voice& voice : voices)
    {
        SoundPlay* play = voice.used ? PlayOfVoice(voice) : nullptr;
        if (play == nullptr)
            continue;
        if (play->seekRequested)
        {
            play->seekRequested = play->seekPending = false;
            play->decoder->Seek(play->position);
        }
        // Then a stream that is heard decodes ahead of the mixer.
        if (play->ahead != nullptr && !voice.ended && !play->seekPending)
        {
            play->ahead->Fill(size_t(bufferLength) * 4);
            LearnLength(*play);
        }
    }
}

size_t SystemImpl::CountFramesAhead()
{
    size_t frames = 0;
    for (Voice& voice : voices)
    {
        const SoundPlay* play = voice.used ? PlayOfVoice(voice) : nullptr;
        frames += play != nullptr && play->ahead != nullptr ? play->ahead->Ahead() : 0;
    }
    return frames;
}

void SystemImpl::StopStreamer()
{
    {
        std::lock_guard<std::mutex> guard(streamMutex);
        if (!streamRunning)
            return;
        streamStopping = true;
    }
    streamWake.notify_all();
    // The thread may be waiting for the kit's lock that this thread holds.
    const int held = lock.ReleaseAll();
    streamer.join();
    lock.Reacquire(held);
    std::lock_guard<std::mutex> guard(streamMutex);
    streamRunning = false;
    streamRequests = 0;
}

void SystemImpl::EndSoundPlay(UnitImpl* unit)
{
    SoundPlay* play = static_cast<SoundPlay*>(unit->state.plugindata);
    if (play != nullptr)
    {
        if (play->ahead != nullptr)
            --streamPlays;
        --play->sound->plays;
        if (play->sound->streamUnit == unit)
            play->sound->streamUnit = nullptr;
        KitDelete(play);
    }
    unit->state.plugindata = nullptr;
    DeleteUnit(unit);
}
} // namespace detail

using detail::KitNew;
using detail::Own;
using detail::SoundImpl;
using detail::SystemImpl;
using detail::UnitImpl;
using detail::UnitKind;
typedef std::lock_guard<detail::KitLock> Locked;

void Host::SetArrivalWait(unsigned int milliseconds)
{
    detail::ArrivingSource::s_ArrivalWaitMs.store(milliseconds, std::memory_order_relaxed);
}

FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (exinfo != nullptr && exinfo->cbsize != int(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    const bool user = (mode & FMOD_OPENUSER) != 0;
    const bool memory = (mode & FMOD_OPENMEMORY_POINT) != 0;
    if ((!user && name_or_data == nullptr) || (memory && (exinfo == nullptr || exinfo->length == 0)))
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = detail::Impl(this);
    SoundImpl* created = KitNew<SoundImpl>();
    if (created == nullptr)
        return FMOD_ERR_MEMORY;
    created->system = self;
    created->mode = mode;
    if ((mode & (FMOD_CREATESTREAM | FMOD_CREATECOMPRESSEDSAMPLE)) == 0)
        created->mode |= FMOD_CREATESAMPLE;
    if (exinfo != nullptr)
        created->userData = exinfo->userdata;
    int suggested = exinfo != nullptr ? exinfo->suggestedsoundtype : 0;
    if (user)
    {
        if (exinfo == nullptr || exinfo->numchannels < 1 || exinfo->numchannels > detail::kMaxChannelsPerUnit ||
            exinfo->defaultfrequency < 1 || detail::BytesOfFormat(exinfo->format) == 0)
        {
            detail::KitDelete(created);
            return FMOD_ERR_INVALID_PARAM;
        }
        created->type = FMOD_SOUND_TYPE_USER;
        created->channels = exinfo->numchannels;
        created->rate = exinfo->defaultfrequency;
        created->format = exinfo->format;
        created->frames = exinfo->length / unsigned(detail::BytesOfFormat(exinfo->format) * exinfo->numchannels);
        created->loopEnd = created->frames > 0 ? created->frames - 1 : 0;
        created->pcmRead = exinfo->pcmreadcallback;
        created->pcmSetPosition = exinfo->pcmsetposcallback;
    }
    else if (memory)
    {
        created->bytes = reinterpret_cast<const uint8_t*>(name_or_data);
        created->byteCount = exinfo->length;
        created->data.memory = created->bytes;
        created->data.offset = 0;
        created->data.size = exinfo->length;
    }
    else
    {
        created->data.path = name_or_data;
        created->data.offset = exinfo != nullptr ? exinfo->fileoffset : 0;
        created->data.size = exinfo != nullptr ? exinfo->length : 0;
        detail::FileHooks hooks;
        if (exinfo != nullptr && exinfo->useropen != nullptr)
            hooks = {exinfo->useropen, exinfo->userclose, exinfo->userread, exinfo->userseek, exinfo->fileuserdata};
        else
        {
            Locked guard(self->lock);
            hooks = {self->fileOpen, self->fileClose, self->fileRead, self->fileSeek, nullptr};
        }
        created->data.hooks = hooks;
    }
    {
        Locked guard(self->lock);
        self->sounds.push_back(created);
    }
    if ((mode & FMOD_NONBLOCKING) != 0)
    {
        created->openState = FMOD_OPENSTATE_LOADING;
        created->opener = std::thread(
            [created, suggested]()
            {
                const FMOD_RESULT result = detail::OpenSound(*created, suggested);
                created->openState = result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR;
            });
        *sound = created;
        return FMOD_OK;
    }
    const FMOD_RESULT result = detail::OpenSound(*created, suggested);
    if (result != FMOD_OK)
    {
        created->release();
        return result;
    }
    *sound = created;
    return FMOD_OK;
}

FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                 Sound** sound)
{
    return createSound(name_or_data, (mode & ~(FMOD_CREATESAMPLE | FMOD_CREATECOMPRESSEDSAMPLE)) | FMOD_CREATESTREAM,
                       exinfo, sound);
}

FMOD_RESULT System::playSound(int channelid, Sound* sound, bool paused, Channel** channel)
{
    if (sound == nullptr || channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    SoundImpl* played = Own(sound);
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (played->openState.load() == FMOD_OPENSTATE_LOADING ||
        (played->parent != nullptr && played->parent->openState.load() == FMOD_OPENSTATE_LOADING))
        return FMOD_ERR_NOTREADY;
    if (played->openState.load() == FMOD_OPENSTATE_ERROR || !played->subsounds.empty() || played->channels < 1)
        return FMOD_ERR_FORMAT;
    std::unique_ptr<detail::Decoder> decoder;
    if (played->pcm.empty() && (played->mode & FMOD_OPENUSER) == 0)
    {
        int type = 0;
        const FMOD_RESULT made = detail::MakeDecoder(played->data, decoder, &type);
        if (made != FMOD_OK)
            return made;
    }
    // A stream has one reader: playing it again takes it from the channel that had it.
    if ((played->mode & FMOD_CREATESTREAM) != 0 && played->streamUnit != nullptr)
        self->StopVoice(played->streamUnit->playedBy, true);
    UnitImpl* unit = self->NewUnit(UnitKind::SoundSource, "Sound");
    detail::SoundPlay* play = KitNew<detail::SoundPlay>();
    if (unit == nullptr || play == nullptr)
    {
        self->DeleteUnit(unit);
        detail::KitDelete(play);
        return FMOD_ERR_MEMORY;
    }
    play->sound = played;
    if (decoder != nullptr && (played->mode & FMOD_CREATESTREAM) != 0)
    {
        play->ahead = new detail::ReadAheadDecoder(std::move(decoder), played->data);
        decoder.reset(play->ahead);
    }
    play->decoder = std::move(decoder);
    if (played->pcmSetPosition != nullptr && (played->mode & FMOD_CREATESTREAM) != 0)
        played->pcmSetPosition(played, 0, 0, FMOD_TIMEUNIT_PCM);
    unit->description.channels = played->channels;
    unit->state.plugindata = play;
    // The source unit is the kit's own: playDSP refuses internal units, so it is placed here directly.
    unit->kind = UnitKind::Custom;
    const FMOD_RESULT result = playDSP(channelid, unit, paused, channel);
    unit->kind = UnitKind::SoundSource;
    if (result != FMOD_OK)
    {
        self->EndSoundPlay(unit);
        ++played->plays;
        return result;
    }
    ++played->plays;
    if ((played->mode & FMOD_CREATESTREAM) != 0)
        played->streamUnit = unit;
    if (play->ahead != nullptr)
    {
        ++self->streamPlays;
        self->RequestStreamWork();
    }
    detail::Voice* voice = self->VoiceOf(*channel);
    voice->frequency = float(played->rate);
    voice->mode = (voice->mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI | FMOD_2D | FMOD_3D)) |
                  (played->mode & (FMOD_LOOP_NORMAL | FMOD_3D) ? played->mode & (FMOD_LOOP_NORMAL | FMOD_3D) : 0);
    if ((voice->mode & FMOD_LOOP_NORMAL) == 0)
        voice->mode |= FMOD_LOOP_OFF;
    if ((voice->mode & FMOD_3D) == 0)
        voice->mode |= FMOD_2D;
    return FMOD_OK;
}

FMOD_RESULT Sound::release()
{
    SoundImpl* self = Own(this);
    if (self->parent != nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (self->opener.joinable())
        self->opener.join();
    SystemImpl* system = self->system;
    {
        Locked guard(system->lock);
        detail::StopPlays(*system, self);
        for (size_t i = 0; i < system->sounds.size(); ++i)
            if (system->sounds[i] == self)
            {
                system->sounds.erase(system->sounds.begin() + long(i));
                break;
            }
    }
    detail::FreeSound(self);
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Own(this)->system;
    return FMOD_OK;
}

FMOD_RESULT Sound::getOpenState(int* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy)
{
    SoundImpl* self = Own(this);
    const int state = self->parent != nullptr ? self->parent->openState.load() : self->openState.load();
    if (openstate != nullptr)
        *openstate = state;
    if (percentbuffered != nullptr)
        *percentbuffered = state == FMOD_OPENSTATE_READY ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    if (diskbusy != nullptr)
        *diskbusy = state == FMOD_OPENSTATE_LOADING;
    return FMOD_OK;
}

#define KIT_SOUND_READY(self)                                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        const int state_ = (self)->parent != nullptr ? (self)->parent->openState.load() : (self)->openState.load();   \
        if (state_ == FMOD_OPENSTATE_LOADING)                                                                          \
            return FMOD_ERR_NOTREADY;                                                                                  \
        if (state_ == FMOD_OPENSTATE_ERROR)                                                                            \
            return FMOD_ERR_FORMAT;                                                                                    \
    } while (false)

FMOD_RESULT Sound::getNumSubSounds(int* numsubsounds)
{
    if (numsubsounds == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    *numsubsounds = int(self->subsounds.size());
    return FMOD_OK;
}

FMOD_RESULT Sound::getSubSound(int index, Sound** subsound)
{
    if (subsound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subsound = nullptr;
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    if (index < 0 || size_t(index) >= self->subsounds.size())
        return FMOD_ERR_INVALID_PARAM;
    *subsound = self->subsounds[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    if (type != nullptr)
        *type = self->type;
    if (format != nullptr)
        *format = self->format;
    if (channels != nullptr)
        *channels = self->channels;
    if (bits != nullptr)
        *bits = detail::BytesOfFormat(self->format) * 8;
    return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, int* priority)
{
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    if (frequency != nullptr)
        *frequency = float(self->rate);
    if (priority != nullptr)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* length, unsigned int lengthtype)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    // A stream opened while its file arrives learns its length while it plays.
    std::unique_lock<detail::KitLock> guard;
    if (self->system != nullptr)
        guard = std::unique_lock<detail::KitLock>(self->system->lock);
    switch (lengthtype)
    {
    case FMOD_TIMEUNIT_PCM:
        *length = unsigned(std::min<uint64_t>(self->frames, 0xFFFFFFFFu));
        return FMOD_OK;
    case FMOD_TIMEUNIT_MS:
        *length = self->rate > 0 ? unsigned(self->frames * 1000 / uint64_t(self->rate)) : 0;
        return FMOD_OK;
    case FMOD_TIMEUNIT_PCMBYTES:
        *length = unsigned(std::min<uint64_t>(self->frames * uint64_t(self->channels) *
                                                  uint64_t(detail::BytesOfFormat(self->format)),
                                              0xFFFFFFFFu));
        return FMOD_OK;
    default:
        return FMOD_ERR_INVALID_PARAM;
    }
}

FMOD_RESULT Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                        unsigned int* len2)
{
    if (ptr1 == nullptr || len1 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    if (self->pcm.empty())
        return FMOD_ERR_UNSUPPORTED;
    const uint64_t bytes = uint64_t(self->pcm.size()) * sizeof(float);
    if (offset > bytes)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = reinterpret_cast<uint8_t*>(self->pcm.data()) + offset;
    *len1 = unsigned(std::min<uint64_t>(length, bytes - offset));
    if (ptr2 != nullptr)
        *ptr2 = nullptr;
    if (len2 != nullptr)
        *len2 = 0;
    return FMOD_OK;
}

FMOD_RESULT Sound::unlock(void*, void*, unsigned int, unsigned int)
{
    return FMOD_OK;
}

FMOD_RESULT Sound::setLoopPoints(unsigned int loopstart, unsigned int loopstarttype, unsigned int loopend,
                                 unsigned int loopendtype)
{
    if (loopstarttype != FMOD_TIMEUNIT_PCM || loopendtype != FMOD_TIMEUNIT_PCM || loopstart > loopend)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    Locked guard(self->system->lock);
    self->loopStart = loopstart;
    self->loopEnd = loopend;
    for (SoundImpl* sub : self->subsounds)
    {
        sub->loopStart = loopstart;
        sub->loopEnd = loopend;
    }
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned int* loopstart, unsigned int loopstarttype, unsigned int* loopend,
                                 unsigned int loopendtype)
{
    if (loopstarttype != FMOD_TIMEUNIT_PCM || loopendtype != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* self = Own(this);
    KIT_SOUND_READY(self);
    if (loopstart != nullptr)
        *loopstart = unsigned(self->loopStart);
    if (loopend != nullptr)
        *loopend = unsigned(self->loopEnd);
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    SoundImpl* self = Own(this);
    const FMOD_MODE playing = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI | FMOD_2D | FMOD_3D;
    self->mode = (self->mode & ~playing) | (mode & playing);
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = Own(this)->mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    Own(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = Own(this)->userData;
    return FMOD_OK;
}

namespace detail
{
// The play a channel reads, under the lock; null for a played DSP.
SoundPlay* PlayOfVoice(Voice& voice)
{
    if (voice.played == nullptr || voice.played->kind != UnitKind::SoundSource)
        return nullptr;
    return static_cast<SoundPlay*>(voice.played->state.plugindata);
}

FMOD_RESULT SetPlayPosition(Voice& voice, unsigned int position, unsigned int postype)
{
    SoundPlay* play = PlayOfVoice(voice);
    if (play == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    uint64_t frame = position;
    if (postype == FMOD_TIMEUNIT_MS)
        frame = uint64_t(position) * uint64_t(play->sound->rate) / 1000;
    else if (postype != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    if (frame > play->sound->frames && (play->sound->mode & FMOD_OPENUSER) == 0)
        return FMOD_ERR_INVALID_PARAM;
    if (play->decoder != nullptr && (play->sound->mode & FMOD_CREATESTREAM) != 0)
    {
        // A stream seeks on the stream thread: until it has, the stream is not ready for another position.
        if (play->seekRequested)
            return FMOD_ERR_NOTREADY;
        play->seekRequested = true;
        play->seekPending = false;
        play->virtualFraction = 0.0;
        play->position = frame;
        voice.system->RequestStreamWork();
        return FMOD_OK;
    }
    if (play->decoder != nullptr && !play->decoder->Seek(frame))
        return FMOD_ERR_FILE_COULDNOTSEEK;
    if (play->sound->pcmSetPosition != nullptr && (play->sound->mode & FMOD_CREATESTREAM) != 0)
        play->sound->pcmSetPosition(play->sound, 0, unsigned(frame), FMOD_TIMEUNIT_PCM);
    play->position = frame;
    return FMOD_OK;
}

FMOD_RESULT GetPlayPosition(Voice& voice, unsigned int* position, unsigned int postype)
{
    SoundPlay* play = PlayOfVoice(voice);
    if (play == nullptr || position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (postype == FMOD_TIMEUNIT_MS)
        *position = play->sound->rate > 0 ? unsigned(play->position * 1000 / uint64_t(play->sound->rate)) : 0;
    else if (postype == FMOD_TIMEUNIT_PCM)
        *position = unsigned(play->position);
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

Sound* SoundOfVoice(Voice& voice)
{
    SoundPlay* play = PlayOfVoice(voice);
    return play != nullptr ? play->sound : nullptr;
}

void ReleaseSounds(SystemImpl& system)
{
    while (!system.sounds.empty())
    {
        SoundImpl* sound = system.sounds.back();
        system.sounds.pop_back();
        FreeSound(sound);
    }
}
} // namespace detail
} // namespace FMOD

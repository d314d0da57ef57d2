// Fuzzes a clip's sound data the way a player takes it: the bytes (a sound bank, WAV, Ogg Vorbis or MPEG) are
// written into a resource file behind other data, an audio clip names their byte range, and the clip is played
// through the sound manager on the kit's test capture: opened in the load type the first option byte chooses
// (decoded at load, compressed in memory, streamed, or read in the background), with the subsound, compression
// format, length and loop the option bytes choose; ten blocks are mixed, then the channel is stopped, the clip's
// data unloaded and the clip destroyed. With option bit 0x08 of the second byte the bytes arrive as a download
// instead: the clip is made through the audio module from a URL whose type the option bits choose, and played
// once the download is complete or while it streams, its second half arriving after ten blocks if the option
// bits say so. An empty corpus is seeded with a bank of each codec, a WAV,
// an Ogg Vorbis and an MP3 file.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FMOD/FMODHost.h"
#include "FMOD/FMODKit.h"
#include "FMOD/FMODSoundBank.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Tests/StoredAudioSettings.h"
#include "Modules/ZorvaWebRequest/Public/IWWWStream.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <sndfile.h>

namespace
{
AudioManager* s_Manager = nullptr;
std::string s_ResourcePath;
// Other data before the clip's range, as a resource file holds several clips.
const size_t kPadding = 16;

// The input as a download, its size known from the start: finished, or with its last `held` bytes still to come
// until Arrive.
class FuzzDownload : public IWWWStream
{
public:
    FuzzDownload(const uint8_t* data, size_t size, size_t held)
        : m_Bytes(data, data + size), m_Received(size - std::min(held, size)), m_Done(held == 0)
    {
    }
    void Arrive()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Received = m_Bytes.size();
        m_Done = true;
    }
    void Retain() override { ++m_References; }
    void Release() override
    {
        if (--m_References == 0)
            delete this;
    }
    bool IsDone() const override { return m_Done; }
    bool HasFailed() const override { return false; }
    bool AreHeadersDone() const override { return true; }
    bool HasTotalSize() const override { return true; }
    size_t GetTotalSize() const override { return m_Bytes.size(); }
    size_t GetReceivedSize() const override { return m_Received; }
    float GetProgress() const override { return m_Bytes.empty() ? 1.0f : float(m_Received) / float(m_Bytes.size()); }
    void LockReceived() override { m_Lock.lock(); }
    void UnlockReceived() override { m_Lock.unlock(); }
    const uint8_t* GetReceivedData() const override { return m_Bytes.data(); }

private:
    ~FuzzDownload() override = default;
    std::atomic<int> m_References{1};
    std::mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
    std::atomic<size_t> m_Received;
    std::atomic<bool> m_Done;
};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void WriteSeed(const std::string& folder, const char* name, uint8_t mode, const std::vector<uint8_t>& bytes,
               uint8_t more = 0)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(mode));
    out.put(char(more));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteSoundFile(const std::string& path, const std::vector<float>& frames, int rate, int format)
{
    SF_INFO info = {};
    info.channels = 1;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_format_check(&info) ? sf_open(path.c_str(), SFM_WRITE, &info) : nullptr;
    if (file == nullptr)
        return false;
    sf_writef_float(file, frames.data(), sf_count_t(frames.size()));
    return sf_close(file) == 0;
}

void Seed(const std::string& folder)
{
    std::vector<float> tone(2205);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / 22050.0));
    for (int codec : {FMOD::kSoundBankCodecPCM, FMOD::kSoundBankCodecVorbis})
    {
        FMOD::SoundBankPiece piece;
        piece.rate = 22050;
        piece.codec = codec;
        piece.frames = tone;
        std::vector<uint8_t> bank;
        if (FMOD::WriteSoundBank({piece, piece}, bank))
            for (uint8_t mode = 0; mode < 4; ++mode)
                WriteSeed(folder, (std::string("bank") + char('0' + codec) + char('a' + mode)).c_str(), mode, bank);
    }
    const struct
    {
        const char* name;
        int format;
        // The download URL of its type (option bits 2 to 4).
        uint8_t url;
    } files[] = {{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0x00},
                 {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0x04},
                 {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0x08}};
    // The files hold a second of the tone over noise: half of one holds its headers and first pages or frames,
    // so that a stream of its first half starts before the rest arrives.
    std::vector<float> music(22050);
    uint32_t noise = 1;
    for (size_t i = 0; i < music.size(); ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        music[i] = 0.8f * tone[i % tone.size()] + 0.2f * (float(noise >> 8) / float(1u << 24) - 0.5f);
    }
    for (const auto& file : files)
    {
        const std::string path = folder + "/." + file.name;
        if (WriteSoundFile(path, music, 22050, file.format))
        {
            const std::vector<uint8_t> bytes = ReadAll(path);
            WriteSeed(folder, file.name, 1, bytes);
            // Downloaded, played once complete and while it streams.
            WriteSeed(folder, (std::string("download-") + file.name).c_str(), file.url, bytes, 0x08);
            WriteSeed(folder, (std::string("streamed-") + file.name).c_str(), uint8_t(file.url | 0x20), bytes, 0x08);
            WriteSeed(folder, (std::string("halves-") + file.name).c_str(), uint8_t(file.url | 0x20), bytes, 0x48);
        }
        std::remove(path.c_str());
    }
}

// Frames until a background read has ended (bounded: a read that never ends is a finding of its own).
void UpdateUntilLoaded()
{
    for (int frame = 0; frame < 20000 && GetSoundManager()->CountLoading() != 0; ++frame)
    {
        s_Manager->Update();
        std::this_thread::yield();
    }
}
// Ten blocks of the channel, unpaused and unspatialized, looped and placed as the option bits say; then it stops,
// or goes on for ten more after `between`.
void Hear(SoundChannel& channel, uint8_t choice, uint8_t more, FuzzDownload* between = nullptr)
{
    if (!channel.IsValid())
        return;
    channel->SetLoop((choice & 0x80) != 0);
    channel->m_SpatialLevel = 0.0f;
    channel->m_Paused = false;
    channel->setChannelGroup(s_Manager->GetChannelGroup_FX_UseVolume());
    channel->Update3DPanLevel();
    channel->UpdatePauseState();
    if ((more & 0x04) != 0)
        channel->SetPositionPCM(uint32_t(more) * 97u);
    FMOD::Host::ClearCaptured(s_Manager->GetFMODSystem());
    FMOD::Host::StepCapture(s_Manager->GetFMODSystem(), 10);
    s_Manager->Update();
    if (between != nullptr)
    {
        between->Arrive();
        FMOD::Host::StepCapture(s_Manager->GetFMODSystem(), 10);
        s_Manager->Update();
    }
    if (channel.IsValid())
        channel->Stop();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string folder = fuzzcorpus::Folder(*argc, *argv);
    if (!folder.empty() && fuzzcorpus::IsEmptyFolder(folder))
        Seed(folder);
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    FMOD::Host::SetAutomaticOutput(FMOD_OUTPUTTYPE_CAPTURE);
    // A sound of a download that lacks the bytes its open needs fails soon instead of after five seconds.
    FMOD::Host::SetArrivalWait(20);
    CreateVirtualFileSystem();
    CreateAsyncReadManager();
    s_Manager = static_cast<AudioManager*>(Object::Produce(TypeOf<AudioManager>(), TypeOf<AudioManager>(),
                                                           kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_Manager->Reset();
    StoredAudioSettings stored;
    ReadFromStoredLayout(stored, *s_Manager, "AudioManager");
    s_Manager->CheckConsistency();
    SetManagerInSlot(ManagerContext::kAudioManager, s_Manager);
    s_Manager->AwakeFromLoad(kDidLoadFromDisk);
    if (GetSoundManager() == nullptr)
        std::abort();
    s_ResourcePath = fuzzsandbox::Make("zorva-fuzz-audioclip") + "/clip.resource";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 20))
        return 0;
    const uint8_t choice = data[0];
    const uint8_t more = data[1];
    data += 2;
    size -= 2;
    {
        std::ofstream out(s_ResourcePath, std::ios::binary | std::ios::trunc);
        const std::vector<char> padding(kPadding, 'x');
        out.write(padding.data(), std::streamsize(padding.size()));
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // A range that runs past the file now and then, as damaged data would name it.
    const uint64_t extra = (more & 0x80) != 0 ? 1 + (more & 0x0F) : 0;
    static const float kLengths[] = {0.25f, 1.0f, 2.0f, 0.0f};
    static const int kCompressions[] = {0, 1, 7, 4};

    if ((more & 0x08) != 0)
    {
        static const char* const kURLs[] = {"http://host/a.wav", "http://host/a.OGG", "http://host/a.mp3",
                                            "http://host/a.mp2", "http://host/a",     "http://host/a.xm",
                                            "http://host/a.wav?q=1", "a.ogg"};
        // Option bit 0x40: the second half of the bytes arrives only after ten blocks.
        const bool halves = (more & 0x40) != 0;
        FuzzDownload* download = new FuzzDownload(data, size, halves ? size / 2 : 0);
        const int type = (choice & 0x1C) == 0x10 ? FMOD_SOUND_TYPE_WAV : 0;
        AudioClip* clip =
            GetIAudio()->CreateAudioClip(download, kURLs[(choice >> 2) & 7], (choice & 0x20) != 0, false, type);
        if (clip != nullptr)
        {
            SoundChannel channel = clip->CreateChannel(true);
            Hear(channel, choice, more, halves ? download : nullptr);
            DestroyObjectHighLevel(clip);
            s_Manager->Update();
        }
        download->Release();
        return 0;
    }

    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    SampleClip::Settings settings;
    settings.loadType = (choice & 3) == 3 ? 1 : choice & 3;
    settings.loadInBackground = (choice & 3) == 3;
    settings.channels = 1 + ((choice >> 2) & 7);
    settings.frequency = (more & 0x40) != 0 ? 22050 : 48000;
    settings.bitsPerSample = 16;
    settings.length = kLengths[(more >> 4) & 3];
    settings.subsoundIndex = (choice >> 5) & 3;
    settings.preloadAudioData = (more & 0x20) == 0;
    settings.compressionFormat = kCompressions[more & 3];
    settings.resource.m_Source = s_ResourcePath.c_str();
    settings.resource.m_Offset = kPadding;
    settings.resource.m_Size = size + extra;
    clip->SetSettings(settings);
    clip->LoadAudioData();
    SoundChannel channel = clip->CreateChannel(true);
    UpdateUntilLoaded();
    Hear(channel, choice, more);
    clip->UnloadAudioData();
    DestroyObjectHighLevel(clip);
    s_Manager->Update();
    std::remove(s_ResourcePath.c_str());
    return 0;
}

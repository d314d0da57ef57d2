// Fuzzes a clip's sound data the way the sound kit takes it: the bytes (a sound bank, WAV, Ogg Vorbis or MPEG)
// are opened as a sound bank first and, when refused as no bank, opened again with the kit probing the data, in
// the load mode the first byte chooses (decoded at open, compressed in memory, streamed from a file, or opened
// without blocking); its first subsound (or the sound) plays on the test capture for ten blocks, then the sound
// is released. An empty corpus is seeded with a bank of each codec, a WAV, an Ogg Vorbis and an MP3 file.

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FMOD/FMODHost.h"
#include "FMOD/FMODKit.h"
#include "FMOD/FMODSoundBank.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include <sndfile.h>

namespace
{
FMOD::System* s_System = nullptr;
std::string s_StreamPath;

void WriteSeed(const std::string& folder, const char* name, uint8_t mode, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(mode));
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
    } files[] = {{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                 {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                 {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    for (const auto& file : files)
    {
        const std::string path = folder + "/." + file.name;
        if (WriteSoundFile(path, tone, 22050, file.format))
            WriteSeed(folder, file.name, 1, ReadAll(path));
        std::remove(path.c_str());
    }
}

FMOD_RESULT Open(const uint8_t* data, size_t size, FMOD_MODE mode, bool fromFile, int type, FMOD::Sound** sound)
{
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(size);
    info.suggestedsoundtype = type;
    if (fromFile)
        return s_System->createSound(s_StreamPath.c_str(), mode, &info, sound);
    return s_System->createSound(reinterpret_cast<const char*>(data), mode | FMOD_OPENMEMORY_POINT, &info, sound);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string folder = fuzzcorpus::Folder(*argc, *argv);
    if (!folder.empty() && fuzzcorpus::IsEmptyFolder(folder))
        Seed(folder);
    FMOD::System_Create(&s_System);
    s_System->setOutput(FMOD_OUTPUTTYPE_CAPTURE);
    s_System->init(32, 0, nullptr);
    s_StreamPath = "/tmp/fuzz_AudioClipData." + std::to_string(getpid()) + ".resource";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    static const FMOD_MODE kModes[] = {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM,
                                       FMOD_CREATESAMPLE | FMOD_NONBLOCKING};
    const FMOD_MODE mode = kModes[choice & 3] | ((choice & 4) != 0 ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF) | FMOD_3D;
    const bool fromFile = (mode & (FMOD_CREATESTREAM | FMOD_NONBLOCKING)) != 0;
    if (fromFile)
    {
        std::ofstream out(s_StreamPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = Open(data, size, mode, fromFile, FMOD_SOUND_TYPE_FSB, &sound);
    if (result == FMOD_ERR_FORMAT)
        result = Open(data, size, mode, fromFile, FMOD_SOUND_TYPE_UNKNOWN, &sound);
    if (result == FMOD_OK)
    {
        int state = FMOD_OPENSTATE_LOADING;
        while (state == FMOD_OPENSTATE_LOADING)
        {
            sound->getOpenState(&state, nullptr, nullptr, nullptr);
            if (state == FMOD_OPENSTATE_LOADING)
                std::this_thread::yield();
        }
        FMOD::Sound* played = sound;
        int subsounds = 0;
        if (sound->getNumSubSounds(&subsounds) == FMOD_OK && subsounds > 0)
            sound->getSubSound(int(choice >> 4) % subsounds, &played);
        FMOD::Channel* channel = nullptr;
        if (s_System->playSound(FMOD_CHANNEL_FREE, played, false, &channel) == FMOD_OK)
        {
            channel->setPosition(unsigned(choice) * 7u, FMOD_TIMEUNIT_PCM);
            FMOD::Host::ClearCaptured(s_System);
            FMOD::Host::StepCapture(s_System, 10);
        }
        s_System->update();
        sound->release();
    }
    if (fromFile)
        std::remove(s_StreamPath.c_str());
    return 0;
}

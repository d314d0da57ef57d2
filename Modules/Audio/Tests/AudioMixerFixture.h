#pragma once
// Mixers made from code on the test capture: group objects with fresh identifiers, a constant built from a
// description, and the sample mixer's layout (groups "Master", "Music" and "SFX"; a send from "SFX" to a duck
// volume on "Music").

#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioMixerConstantBuilder.h"
#include "Modules/Audio/Public/AudioMixerGroup.h"
#include "Modules/Audio/Public/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/mixer/audiomixerruntime.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"

#include <map>
#include <string>
#include <vector>

namespace mixertest
{
using audio::mixer::MixerDescription;

// Parameters of the sample layout.
enum SampleParameter : uint32_t
{
    kMasterVolume,
    kMasterPitch,
    kMusicVolume,
    kMusicPitch,
    kSfxVolume,
    kSfxPitch,
    kSendLevel,
    kDuckFirst,
    kSampleParameterCount = kDuckFirst + 7
};

inline std::vector<float> SampleValues(float musicDb)
{
    // Duck: threshold -30 dB, ratio 2, attack 0.01 s, release 0.3 s, make-up 0, knee 10, side chain only.
    return {0.0f, 1.0f, musicDb, 1.0f, 0.0f, 1.0f, 0.0f, -30.0f, 2.0f, 0.01f, 0.3f, 0.0f, 10.0f, 1.0f};
}

inline MixerDescription SampleDescription(bool withDuck = true)
{
    MixerDescription d;
    const char* names[] = {"Master", "Music", "SFX"};
    for (uint32_t g = 0; g < 3; ++g)
    {
        MixerDescription::Group group;
        group.name = names[g];
        group.parent = g == 0 ? -1 : 0;
        group.volumeIndex = 2 * g;
        group.pitchIndex = 2 * g + 1;
        group.sendIndex = kSendLevel;
        d.groups.push_back(group);
    }
    if (withDuck)
    {
        MixerDescription::Effect duck;
        duck.type = audio::mixer::kEffectDuckVolume;
        duck.group = 1;
        for (uint32_t p = 0; p < 7; ++p)
            duck.parameterIndices.push_back(kDuckFirst + p);
        MixerDescription::Effect send;
        send.type = audio::mixer::kEffectSend;
        send.group = 2;
        send.sendTarget = 0;
        send.wetMixLevelIndex = kSendLevel;
        d.effects = {duck, send};
        d.numSideChainBuffers = 1;
    }
    d.snapshots.push_back({"Default", SampleValues(-6.02f), {}});
    d.snapshots.push_back({"Quiet", SampleValues(-80.0f), {}});
    d.exposed.push_back({"MusicVolume", kMusicVolume});
    return d;
}
} // namespace mixertest

class AudioMixerTest : public AudioSourceTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_MixerObjects.rbegin(); it != m_MixerObjects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        m_MixerObjects.clear();
        AudioSourceTest::TearDown();
    }

    // A mixer of the description with a group object per group (their identifiers go into the constant), and
    // snapshot objects named as the description's.
    AudioMixer* MakeMixer(mixertest::MixerDescription description, const char* name = "mixer")
    {
        AudioMixer* mixer = CreateObjectFromCode<AudioMixer>();
        mixer->SetName(name);
        m_MixerObjects.push_back(mixer->GetInstanceID());
        std::vector<AudioMixerGroup*> groups;
        for (mixertest::MixerDescription::Group& group : description.groups)
        {
            AudioMixerGroup* object = CreateObjectFromCode<AudioMixerGroup>();
            object->SetName(group.name.c_str());
            object->SetAudioMixer(mixer);
            group.id = object->GetGroupID();
            groups.push_back(object);
            m_MixerObjects.push_back(object->GetInstanceID());
        }
        if (!groups.empty())
            mixer->SetMasterGroup(groups[0]);
        for (const mixertest::MixerDescription::Snapshot& snapshot : description.snapshots)
        {
            AudioMixerSnapshot* object = CreateObjectFromCode<AudioMixerSnapshot>();
            object->SetName(snapshot.name.c_str());
            object->SetAudioMixer(mixer);
            mixer->GetSnapshots().push_back(PPtr<AudioMixerSnapshot>(object));
            m_MixerObjects.push_back(object->GetInstanceID());
        }
        mixer->CheckConsistency();
        mixer->SetMixerConstant(audio::mixer::BuildAudioMixerConstant(description, mixer->GetAllocator()));
        m_Groups[mixer->GetInstanceID()] = groups;
        return mixer;
    }
    AudioMixerGroup* GroupOf(AudioMixer* mixer, size_t index) { return m_Groups[mixer->GetInstanceID()][index]; }
    AudioMixerSnapshot* SnapshotOf(AudioMixer* mixer, size_t index) { return mixer->GetSnapshots()[index]; }

    // A looping flat source of a tone that outputs into `group`.
    AudioSource& GroupSource(double frequency, AudioMixerGroup* group)
    {
        AudioSource& source = Source(ToneClip(frequency));
        source.SetOutputAudioMixerGroup(group);
        return source;
    }

    // Frames of 1/64 s, each followed by one block of 750 frames: the mixers move exactly one frame per block.
    void UseFrameBlocks()
    {
        StoredAudioSettings settings;
        settings.dspBufferSize = settings.requestedDSPBufferSize = 750;
        ReloadManager(settings);
    }
    AudioSamples FramesHeard(int frames)
    {
        AudioSamples heard;
        for (int i = 0; i < frames; ++i)
        {
            Frame();
            const AudioSamples block = StepCapture(System(), 1);
            heard.rate = block.rate;
            heard.channels = block.channels;
            heard.samples.insert(heard.samples.end(), block.samples.begin(), block.samples.end());
        }
        return heard;
    }
    double Level(const AudioSamples& heard, double frequency) { return ToneLevel(heard.Channel(0), heard.rate, frequency); }

    std::vector<InstanceID> m_MixerObjects;
    std::map<InstanceID, std::vector<AudioMixerGroup*>> m_Groups;
};

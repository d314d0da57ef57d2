/*
 * Builds the objects of a small scene that exercises looping, spatial, filtered, reverberated and
 * script-driven audio through a mixer. Clips and script are looked up before anything is created;
 * then come the camera, the mixer, the sources and last the script object whose fields tie
 * speaker, clip and mixer together. Whatever belongs to the scene has to be pushed to `objects`,
 * since AddComponent does not do it. A failure after the lookups leaves the objects made so far in
 * that list.
 */
#include "Tools/build-player-data/AudioSampleSceneSource.h"

#include "Tools/build-player-data/AudioClipsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"

#include "Modules/Audio/Public/AudioBuiltInFilters.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioMixerConstantBuilder.h"
#include "Modules/Audio/Public/AudioMixerGroup.h"
#include "Modules/Audio/Public/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Returns null both when the path is not listed and when the asset under it is not an audio clip;
// the first match decides.
AudioClip* ListedClip(const std::vector<GameSettingsAsset>& resources, const char* path)
{
    for (const GameSettingsAsset& asset : resources)
        if (asset.resourcePath == path)
            return dynamic_cast<AudioClip*>(asset.asset);
    return nullptr;
}

// A game object at `position` with a source; null when the source cannot be added.
AudioSource* AddSource(const char* name, const Vector3f& position, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(position);
    objects.push_back(&go);
    objects.push_back(&transform);
    auto* source = static_cast<AudioSource*>(AddComponent(go, TypeOf<AudioSource>(), nullptr, nullptr));
    // When the source cannot be added, the game object and its transform are already in `objects`
    // and stay there.
    if (source != nullptr)
        objects.push_back(source);
    return source;
}

// A source looping `clip` from awake.
AudioSource* AddLoopingSource(const char* name, const Vector3f& position, AudioClip& clip,
                              std::vector<Object*>& objects)
{
    AudioSource* source = AddSource(name, position, objects);
    if (source == nullptr)
        return nullptr;
    source->SetAudioClip(&clip);
    source->SetLoop(true);
    source->SetPlayOnAwake(true);
    return source;
}
} // namespace

// Builds the mixer twice over in step: as linked group and snapshot objects, and as a description
// that refers to groups and parameters by index. Both must keep the same order. `groups` has to
// arrive empty, because the code below takes its first three places as Master, Music and SFX.
AudioMixer* AddSampleMixer(std::vector<Object*>& objects, std::vector<AudioMixerGroup*>& groups)
{
    namespace scene = audio_sample_scene;
    using audio::mixer::MixerDescription;
    // Parameters: each group's volume and pitch, the send level, then the duck volume's seven.
    enum : uint32_t
    {
        // The three volume and pitch pairs take indices 0 to 5, the send level 6 and the duck's
        // parameters 7 to 13, so each snapshot needs 14 values in this order.
        kSendLevel = 6,
        kDuckFirst = 7
    };
    AudioMixer* mixer = CreateObjectFromCode<AudioMixer>();
    mixer->SetName(scene::kMixerName);
    objects.push_back(mixer);
    MixerDescription description;
    const char* names[] = {"Master", "Music", "SFX"};
    for (uint32_t g = 0; g < 3; ++g)
    {
        AudioMixerGroup* group = CreateObjectFromCode<AudioMixerGroup>();
        group->SetName(names[g]);
        group->SetAudioMixer(mixer);
        objects.push_back(group);
        groups.push_back(group);
        MixerDescription::Group entry;
        entry.name = names[g];
        entry.parent = g == 0 ? -1 : 0;
        entry.id = group->GetGroupID();
        // Music, with g = 1, gets volume index 2 and pitch index 3.
        entry.volumeIndex = 2 * g;
        entry.pitchIndex = 2 * g + 1;
        entry.sendIndex = kSendLevel;
        description.groups.push_back(entry);
    }
    // The same tree as the parent indices above, this time between the group objects.
    groups[0]->GetChildren().push_back(PPtr<AudioMixerGroup>(groups[1]));
    groups[0]->GetChildren().push_back(PPtr<AudioMixerGroup>(groups[2]));
    mixer->SetMasterGroup(groups[0]);
    MixerDescription::Effect duck;
    duck.type = audio::mixer::kEffectDuckVolume;
    // Group 1 is Music, which is lowered; the send below sits on group 2, SFX, whose signal does
    // the lowering.
    duck.group = 1;
    for (uint32_t p = 0; p < 7; ++p)
        duck.parameterIndices.push_back(kDuckFirst + p);
    MixerDescription::Effect send;
    send.type = audio::mixer::kEffectSend;
    send.group = 2;
    send.sendTarget = 0;
    send.wetMixLevelIndex = kSendLevel;
    description.effects = {duck, send};
    description.numSideChainBuffers = 1;
    // The two snapshots differ only in the value at index 2, Music's volume: -6.02 dB in the first
    // and -80 dB in the second.
    for (const auto& [name, music] : {std::pair<const char*, float>{"Default", scene::kMusicDecibels},
                                      std::pair<const char*, float>{"Quiet", -80.0f}})
    {
        // Duck: threshold, ratio, attack 0.01 s, release 0.3 s, no make-up gain, knee 10 dB, side chain only.
        description.snapshots.push_back({name,
                                         {0.0f, 1.0f, music, 1.0f, 0.0f, 1.0f, 0.0f, scene::kDuckThreshold,
                                          scene::kDuckRatio, 0.01f, 0.3f, 0.0f, 10.0f, 1.0f},
                                         {}});
        AudioMixerSnapshot* snapshot = CreateObjectFromCode<AudioMixerSnapshot>();
        snapshot->SetName(name);
        snapshot->SetAudioMixer(mixer);
        mixer->GetSnapshots().push_back(PPtr<AudioMixerSnapshot>(snapshot));
        objects.push_back(snapshot);
    }
    // Index 2 is Music's volume, 2 * g for g = 1; it has to follow any change to the parameter
    // layout.
    description.exposed.push_back({scene::kExposedMusicVolume, 2});
    // Default was pushed first, so it is the snapshot at index 0.
    mixer->SetStartSnapshot(mixer->GetSnapshots()[0]);
    // Comes last because the constant is built from the finished description, with its groups,
    // effects, snapshots and exposed name.
    mixer->SetMixerConstant(audio::mixer::BuildAudioMixerConstant(description, mixer->GetAllocator()));
    return mixer;
}

bool MakeAudioSampleScene(const std::vector<GameSettingsAsset>& resources,
                          const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                          std::string& error)
{
    namespace scene = audio_sample_scene;
    AudioClip* centre = ListedClip(resources, sample_clips::kTone440);
    AudioClip* right = ListedClip(resources, sample_clips::kTone660);
    AudioClip* twoTones = ListedClip(resources, sample_clips::kTone300And8000);
    AudioClip* burst = ListedClip(resources, sample_clips::kOneShot880);
    if (centre == nullptr || right == nullptr || twoTones == nullptr || burst == nullptr)
    {
        error = "no sample clips for the audio sample";
        return false;
    }
    MonoScript* sampleScript = FindScript(scripts, "Sample.AudioSample");
    if (sampleScript == nullptr)
    {
        error = "no script for the audio sample";
        return false;
    }
    if (!AddSampleCamera("Audio_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    // The front element is the camera only if `objects` was empty on entry.
    auto& camera = static_cast<GameObject&>(*objects.front());
    std::vector<AudioMixerGroup*> groups;
    AudioMixer* mixer = AddSampleMixer(objects, groups);
    auto* listener = static_cast<AudioListener*>(AddComponent(camera, TypeOf<AudioListener>(), nullptr, nullptr));
    // The listener sits on the camera, so a source placed here is at zero distance from it; only
    // the 660 Hz source is moved, 3 units along x.
    const Vector3f ear = camera.QueryComponent<Transform>()->GetLocalPosition();
    AudioSource* flat = AddLoopingSource("Tone440", ear, *centre, objects);
    AudioSource* spatial =
        AddLoopingSource("Tone660", ear + Vector3f(scene::kRightDistance, 0.0f, 0.0f), *right, objects);
    AudioSource* lowPassed = AddLoopingSource("LowPassed", ear, *twoTones, objects);
    // The filter goes on the source's own game object. A missing source yields a null filter,
    // which the joint check below reports.
    auto* lowPass = lowPassed != nullptr ? static_cast<AudioLowPassFilter*>(AddComponent(
                                               lowPassed->GetGameObject(), TypeOf<AudioLowPassFilter>(), nullptr, nullptr))
                                         : nullptr;
    AudioSource* reverberated = AddLoopingSource("Reverberated", ear, *burst, objects);
    auto* zone = static_cast<AudioReverbZone*>(AddComponent(camera, TypeOf<AudioReverbZone>(), nullptr, nullptr));
    // One check covers all the additions, and it must stay ahead of the setters below, which use
    // these pointers without testing them.
    if (listener == nullptr || flat == nullptr || spatial == nullptr || lowPass == nullptr || reverberated == nullptr ||
        zone == nullptr)
    {
        error = "cannot add the audio sample's listener and sources";
        return false;
    }
    objects.push_back(listener);
    flat->SetSpatialBlend(0.0f);
    // The groups come in the order Master, Music, SFX, so this tone plays through Music and the
    // 660 Hz one through SFX, where it ducks the music.
    flat->SetOutputAudioMixerGroup(groups[1]);
    spatial->SetOutputAudioMixerGroup(groups[2]);
    spatial->SetSpatialBlend(1.0f);
    spatial->SetRolloffMode(AudioSource::kRolloffLogarithmic);
    spatial->SetMinDistance(scene::kRightMinDistance);
    lowPassed->SetSpatialBlend(0.0f);
    objects.push_back(lowPass);
    // The curve holds the cutoff as a fraction of the span from 10 to 22000 Hz: for 1000 Hz, 990 /
    // 21990 or about 0.045. Its single key sets one value for the whole curve.
    const Keyframe cutoff(0.0f, (scene::kLowPassCutoff - 10.0f) / 21990.0f);
    lowPass->lowpassLevelCustomCurve.Assign(&cutoff, &cutoff + 1);
    // The steady tones keep out of the room, so that their levels stay as they are measured.
    for (AudioSource* steady : {flat, spatial, lowPassed})
        steady->SetBypassReverbZones(true);
    // Undoes the loop that AddLoopingSource set, while play on awake stays on. This source is left
    // out of the bypass above so that the zone can act on it.
    reverberated->SetLoop(false);
    reverberated->SetSpatialBlend(0.0f);
    // The first environment around the listener, its default.
    objects.push_back(zone);

    // The script's source plays only its one-shot, dry.
    AudioSource* speaker = AddSource("AudioSample", ear, objects);
    if (speaker == nullptr)
    {
        error = "cannot add the audio sample's script source";
        return false;
    }
    // The source gets no clip of its own and stays silent at start; the script receives the clip
    // through its field.
    speaker->SetPlayOnAwake(false);
    speaker->SetSpatialBlend(0.0f);
    speaker->SetBypassReverbZones(true);
    Tarvik::Object* sample =
        AddScript<Tarvik::Object>(speaker->GetGameObject(), *sampleScript, objects, error);
    if (sample == nullptr)
        return false;
    // A sample script: its fields are set through its class.
    ScriptingClassPtr klass = ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(sample));
    // These names must match the script's fields exactly, as they are looked up by text; a renamed
    // field makes the whole scene fail.
    const std::pair<const char*, Object*> fields[] = {{"speaker", speaker}, {"clip", burst}, {"mixer", mixer}};
    for (const auto& [name, value] : fields)
    {
        ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
        if (field == nullptr)
        {
            error = std::string("the audio sample script has no field ") + name;
            return false;
        }
        // The field's address is the object's start plus the field's byte offset. What is stored
        // is the script-side wrapper of the native object, so each of the three must be a
        // reference field.
        ScriptingObjectRef::Store(
            reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(sample) + ScriptingFieldGetOffset(field)),
            GetOrCreateScriptingWrapper(value));
    }
    return true;
}

// The audio sample's script: a second into the run it plays the 880 Hz clip once through its source's
// one-shot, and half a second later fades the mixer's exposed music volume to silence over half a second.
#include "game/util/tweens/TweenShortcuts.h"

#include "ScriptAPI/Audio/AudioMixer.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Registration.h"

#include <cstdio>

namespace Sample
{
class AudioSample : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AudioSample, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kOneShotAt = 1.0f;
    static constexpr float kFadeAt = 1.5f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kSilentDecibels = -80.0f;

    void Update()
    {
        const float now = ZorvaEngine::Time::get_time();
        if (!m_Played && now >= kOneShotAt && ZorvaEngine::Object::op_Implicit(speaker))
        {
            m_Played = true;
            speaker->PlayOneShot(clip, oneShotVolume);
            Say("Audio sample: one-shot at %.2f s", now);
        }
        if (!m_Faded && now >= kFadeAt && ZorvaEngine::Object::op_Implicit(mixer))
        {
            m_Faded = true;
            Game::AudioTweens::TweenMixerFloat(mixer, Tarvik::String::New("MusicVolume"), kSilentDecibels,
                                               kFadeSeconds)
                ->SetEase(Zorva::Kits::Ease::Linear)
                ->OnComplete(Tarvik::Action<>::FromLambda(
                    [] { Say("Audio sample: music faded at %.2f s", ZorvaEngine::Time::get_time()); }));
        }
    }

    ZorvaEngine::AudioSource* speaker = nullptr;
    ZorvaEngine::AudioClip* clip = nullptr;
    ZorvaEngine::Audio::AudioMixer* mixer = nullptr;
    // The one-shot's volume scale; the source keeps whatever is stored to [0, 1].
    float oneShotVolume = 1.0f;

private:
    // State of this run only, not saved with the scene.
    bool m_Played = false;
    bool m_Faded = false;

    static void Say(const char* format, float seconds)
    {
        char line[64];
        std::snprintf(line, sizeof(line), format, double(seconds));
        ZorvaEngine::Debug::Log(Tarvik::String::New(line));
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::AudioSample, "SampleScripts.dll", "Sample", "AudioSample")
{
    r.Field("speaker", &Sample::AudioSample::speaker);
    r.Field("clip", &Sample::AudioSample::clip);
    r.Field("mixer", &Sample::AudioSample::mixer);
    r.Field("oneShotVolume", &Sample::AudioSample::oneShotVolume);
    r.Method("Update", &Sample::AudioSample::Update);
}

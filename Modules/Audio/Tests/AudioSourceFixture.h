#pragma once
// Audio sources and a listener in a playing world, with the audio manager on the test capture and a time manager
// on an injected clock (frames of 1/64 s), so velocities and Doppler are exact. Each frame is the audio update the
// player loop runs; sound is heard by mixing capture blocks.

#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/InjectedClockTime.h"

#include <vector>

class AudioSourceTest : public ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        ClipPlaybackTest::SetUp();
        SetIsWorldPlaying(true);
        m_Time = m_Clock.Install();
        m_ListenerObject = &NewGameObject("ear");
        m_Listener = &AddComponent<AudioListener>(*m_ListenerObject);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyGameObject(*object);
        m_Objects.clear();
        if (m_ListenerObject != nullptr)
            DestroyGameObject(*m_ListenerObject);
        m_ListenerObject = nullptr;
        m_Clock.Remove();
        SetIsWorldPlaying(false);
        ClipPlaybackTest::TearDown();
    }

    // A looping source of `clip` at `position`, spatial blend `blend`, not yet playing.
    AudioSource& Source(AudioClip* clip, const Vector3f& position = Vector3f(0, 0, 0), float blend = 0.0f)
    {
        GameObject& object = NewGameObject("speaker");
        m_Objects.push_back(&object);
        object.GetTransformPtr()->SetPosition(position);
        AudioSource& source = AddComponent<AudioSource>(object);
        source.SetAudioClip(clip);
        source.SetLoop(true);
        source.SetSpatialBlend(blend);
        return source;
    }
    static void Move(Component& component, const Vector3f& position)
    {
        component.GetGameObject().GetTransformPtr()->SetPosition(position);
    }
    // One frame of 1/64 s: the clock, then the audio update.
    void Frame()
    {
        InjectedClockTime::Advance(1);
        m_Time->Update();
        m_Manager->Update();
    }
    void RemoveListener()
    {
        DestroyGameObject(*m_ListenerObject);
        m_ListenerObject = nullptr;
        m_Listener = nullptr;
    }
    // Reloads the manager with other settings (its sound system is built again; sources made before are gone).
    void ReloadManager(const StoredAudioSettings& settings)
    {
        if (m_Listener != nullptr)
            m_Listener->SetEnabled(false);
        m_Manager->RemovePlatformHook(&m_Hook);
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
        Load(settings);
        if (m_Listener != nullptr)
            m_Listener->SetEnabled(true);
    }

    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
    GameObject* m_ListenerObject = nullptr;
    AudioListener* m_Listener = nullptr;
    std::vector<GameObject*> m_Objects;
};

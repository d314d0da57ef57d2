// The game's audio manager on real sources playing tone clips on the capture: play modes against a source still
// playing, channels sharing a source, the mute flags kept across a restart, database registration and music
// that is not restarted unless forced.

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tarvik/TypeOf.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Game::AudioEntry;
using Game::DefaultAudioDatabase;
using Game::GameAudioManager;

class GameAudioManagerTest : public ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        ClipPlaybackTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Game Audio Tests Domain",
            std::initializer_list<const char*>{Game::kGameImage, ZorvaEngine::kAudioModuleImage});
        for (int kind : {0, 1})
            ZorvaEngine::PlayerPrefs::DeleteKey(Key(kind));
        GameAudioManager::Reset();
        // The scene's ear: new sources then play on awake at once (with no clip, nothing).
        m_Ear = &NewGameObject("ear");
        AddComponent<AudioListener>(*m_Ear);
    }
    void TearDown() override
    {
        Restart();
        DestroyGameObject(*m_Ear);
        for (DefaultAudioDatabase* database : m_Databases)
            ZorvaEngine::Object::DestroyImmediate(database);
        m_Databases.clear();
        for (int kind : {0, 1})
            ZorvaEngine::PlayerPrefs::DeleteKey(Key(kind));
        m_Scripts.reset();
        ClipPlaybackTest::TearDown();
    }
    // As after a new start of the game: the host object is gone and the manager starts afresh.
    static void Restart()
    {
        if (ZorvaEngine::GameObject* host = ZorvaEngine::GameObject::Find(Str(GameAudioManager::kHostName)))
            ZorvaEngine::Object::DestroyImmediate(host);
        GameAudioManager::Reset();
    }
    static Tarvik::String* Str(const char* text) { return Tarvik::String::New(text); }
    static Tarvik::String* Key(int kind)
    {
        return Tarvik::String::New((std::string(GameAudioManager::kMutedKeyPrefix) + std::to_string(kind)).c_str());
    }
    ZorvaEngine::AudioClip* NewClip(const char* name, float seconds)
    {
        AudioClip* clip = ToneClip(440.0, seconds);
        clip->SetName(name);
        return Tarvik::As<ZorvaEngine::AudioClip>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(clip)));
    }
    AudioEntry* Entry(const char* name, int channel, ZorvaEngine::AudioClip* clip)
    {
        auto* entry = Tarvik::New<AudioEntry>();
        entry->Name = Str(name);
        entry->Channel = channel;
        entry->Clip = clip;
        return entry;
    }
    // A database named "sfx": "hit" and "swoosh" on channel 2 (0.5 s and 1.5 s), "coin" on 5 (0.5 s), music
    // "theme" on 0 (4 s) in a nested database.
    DefaultAudioDatabase* Database()
    {
        auto* sounds = ZorvaEngine::ScriptableObject::CreateInstance<DefaultAudioDatabase>();
        sounds->set_name(Str("sfx"));
        sounds->Entries->Add(Entry("hit", 2, NewClip("hit", 0.5f)));
        sounds->Entries->Add(Entry("swoosh", 2, NewClip("swoosh", 1.5f)));
        sounds->Entries->Add(Entry("coin", 5, NewClip("coin", 0.5f)));
        auto* music = ZorvaEngine::ScriptableObject::CreateInstance<DefaultAudioDatabase>();
        m_Databases.push_back(sounds);
        m_Databases.push_back(music);
        music->Entries->Add(Entry("theme", 0, NewClip("theme", 4.0f)));
        sounds->Databases->Add(music);
        return sounds;
    }
    std::vector<ZorvaEngine::AudioSource*> Sources()
    {
        std::vector<ZorvaEngine::AudioSource*> found;
        ZorvaEngine::GameObject* host = ZorvaEngine::GameObject::Find(Str(GameAudioManager::kHostName));
        if (host == nullptr)
            return found;
        for (ZorvaEngine::Component* c : *host->GetComponents(Tarvik::TypeOf<ZorvaEngine::AudioSource>()))
            found.push_back(Tarvik::As<ZorvaEngine::AudioSource>(c));
        return found;
    }
    bool AnyPlaying()
    {
        for (ZorvaEngine::AudioSource* source : Sources())
            if (source->get_isPlaying())
                return true;
        return false;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Ear = nullptr;
    std::vector<DefaultAudioDatabase*> m_Databases;
};

TEST_F(GameAudioManagerTest, ModesDecideWhetherASoundOnABusyChannelPlays)
{
    // "hit" (0.5 s) is playing on channel 2 when the second sound is asked for a quarter of a second later.
    struct Case
    {
        const char* second;
        int mode;
        bool playingLater; // at 0.6 s the hit is over; a second sound (from 0.25 s) is not
    };
    const Case cases[] = {
        {"swoosh", 3, false}, // the channel is busy: nothing new
        {"swoosh", 1, true},  // cut and played
        {"swoosh", 0, true},  // played beside it
        {"coin", 3, true},    // another channel is free
        {"swoosh", 4, false}, // any sound playing blocks it
        {"hit", 3, false},    // same channel, busy
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.second) + " mode " + std::to_string(c.mode));
        Restart();
        GameAudioManager::LoadDatabase(Database(), false);
        GameAudioManager::PlaySound(Str("hit"), 0, 1.0f);
        ASSERT_TRUE(AnyPlaying());
        Mix(0.25);
        GameAudioManager::PlaySound(Str(c.second), c.mode, 1.0f);
        Mix(0.35);
        EXPECT_EQ(AnyPlaying(), c.playingLater);
    }
}

TEST_F(GameAudioManagerTest, EntriesOfOneChannelShareOneSourceAndModeOneStopsTheOther)
{
    GameAudioManager::LoadDatabase(Database(), false);
    GameAudioManager::PlaySound(Str("swoosh"), 0, 1.0f);
    GameAudioManager::PlaySound(Str("coin"), 0, 1.0f);
    ASSERT_EQ(Sources().size(), 2u); // channel 2 and channel 5
    Mix(0.25);
    GameAudioManager::PlaySound(Str("hit"), 1, 1.0f); // stops the swoosh on the shared source
    EXPECT_EQ(Sources().size(), 2u);
    Mix(0.65); // the hit ends at 0.75 s, the coin at 0.5 s; the swoosh would have run to 1.5 s
    EXPECT_FALSE(AnyPlaying());
}

TEST_F(GameAudioManagerTest, MuteFlagsAreStoredSavedAndReadAfterARestart)
{
    ZorvaEngine::PlayerPrefs::SetInt(Key(0), 2); // anything but 1 is not muted
    GameAudioManager::LoadDatabase(Database(), false);
    EXPECT_FALSE(GameAudioManager::get_IsSoundMuted());
    EXPECT_TRUE(GameAudioManager::PlayMusic(Str("theme"), false));
    GameAudioManager::SetMuted(1, true);
    for (ZorvaEngine::AudioSource* source : Sources())
        EXPECT_TRUE(source->get_mute());
    EXPECT_EQ(ZorvaEngine::PlayerPrefs::GetInt(Key(1), 0), 1);
    EXPECT_TRUE(GameAudioManager::get_IsMusicMuted());

    Restart();
    EXPECT_TRUE(GameAudioManager::get_IsMusicMuted());
    EXPECT_FALSE(GameAudioManager::get_IsSoundMuted());
    // Music plays while muted; sounds do not play at all while muted.
    GameAudioManager::LoadDatabase(Database(), false);
    GameAudioManager::SetMuted(0, true);
    GameAudioManager::PlaySound(Str("hit"), 0, 1.0f);
    EXPECT_FALSE(AnyPlaying());
    EXPECT_EQ(ZorvaEngine::PlayerPrefs::GetInt(Key(0), 0), 1);
}

TEST_F(GameAudioManagerTest, DatabasesRegisterOnceAdditivelyAndReplaceTheTableOtherwise)
{
    DefaultAudioDatabase* sfx = Database();
    GameAudioManager::LoadDatabase(sfx, true);
    sfx->Entries->Clear(); // a second additive load of the same database must not read it again
    GameAudioManager::LoadDatabase(sfx, true);
    m_Log.Clear();
    GameAudioManager::PlaySound(Str("hit"), 0, 1.0f);
    EXPECT_TRUE(AnyPlaying());
    EXPECT_EQ(m_Log.Count("no sound named"), 0);

    GameAudioManager::LoadDatabase(sfx, false); // not additive: the table is now the emptied database
    GameAudioManager::PlaySound(Str("coin"), 0, 1.0f);
    EXPECT_EQ(m_Log.Count("no sound named \"coin\""), 1);
    // The whole line, with a name beyond ASCII.
    GameAudioManager::PlaySound(Str("m\xC3\xBCnze"), 0, 1.0f);
    EXPECT_EQ(m_Log.Count("Audio: no sound named \"m\xC3\xBCnze\" in the audio databases"), 1);
    // The nested music database is still registered through the parent.
    EXPECT_TRUE(GameAudioManager::PlayMusic(Str("theme"), false));
}

TEST_F(GameAudioManagerTest, MusicIsNotRestartedUnlessForced)
{
    GameAudioManager::LoadDatabase(Database(), false);
    EXPECT_TRUE(GameAudioManager::PlayMusic(Str("theme"), false));
    Mix(1.0);
    EXPECT_FALSE(GameAudioManager::PlayMusic(Str("theme"), false));
    EXPECT_TRUE(AnyPlaying());
    EXPECT_TRUE(GameAudioManager::PlayMusic(Str("theme"), true));
    EXPECT_FALSE(GameAudioManager::PlayMusic(Str("unknown"), true));
    EXPECT_FALSE(GameAudioManager::PlayMusic(nullptr, true));
    GameAudioManager::StopAll(1);
    EXPECT_FALSE(AnyPlaying());
    // Stopping dropped the clip: the same entry starts again.
    EXPECT_TRUE(GameAudioManager::PlayMusic(Str("theme"), false));
}
} // namespace

namespace
{
TEST_F(GameAudioManagerTest, TheSourcesItMakesAreFlatAndDry)
{
    GameAudioManager::LoadDatabase(Database(), false);
    GameAudioManager::PlaySound(Str("coin"), 0, 1.0f);
    ASSERT_TRUE(GameAudioManager::PlayMusic(Str("theme"), false));
    ASSERT_EQ(2u, Sources().size()); // one sound channel and the music
    for (ZorvaEngine::AudioSource* script : Sources())
    {
        const auto& source = *static_cast<AudioSource*>(script->GetCachedPtr());
        SCOPED_TRACE(source.GetLoop() ? "music" : "sound");
        EXPECT_TRUE(source.GetBypassEffects());
        EXPECT_TRUE(source.GetBypassListenerEffects());
        EXPECT_TRUE(source.GetBypassReverbZones());
        EXPECT_EQ(0.0f, source.GetReverbZoneMixCurve().GetKey(0).value);
        EXPECT_EQ(0.0f, source.GetDopplerLevel());
        EXPECT_EQ(0.0f, source.GetPanLevelCurve().GetKey(0).value);
    }
}
} // namespace

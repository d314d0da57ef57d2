// The game's audio manager on real sources with clips that have lengths: play modes against a source still
// playing, channels sharing a source, the mute flags kept across a restart, database registration and music
// that is not restarted unless forced.

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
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

double s_Now = 0.0;

class GameAudioManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Game Audio Tests Domain",
            std::initializer_list<const char*>{Game::kGameImage, ZorvaEngine::kAudioModuleImage});
        s_Now = 100.0;
        AudioSource::SetClock(+[] { return s_Now; });
        for (int kind : {0, 1})
            ZorvaEngine::PlayerPrefs::DeleteKey(Key(kind));
        GameAudioManager::Reset();
    }
    void TearDown() override
    {
        Restart();
        for (DefaultAudioDatabase* database : m_Databases)
            ZorvaEngine::Object::DestroyImmediate(database);
        m_Databases.clear();
        for (int kind : {0, 1})
            ZorvaEngine::PlayerPrefs::DeleteKey(Key(kind));
        AudioSource::SetClock(nullptr);
        for (AudioClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        m_Clips.clear();
        m_Scripts.reset();
        EngineTest::TearDown();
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
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        clip->SetName(name);
        SampleClip::Settings settings;
        settings.length = seconds;
        clip->SetSettings(settings);
        m_Clips.push_back(clip);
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
    // A database named "sfx": "hit" and "swoosh" on channel 2 (1 s and 3 s), "coin" on 5, music "theme" on 0
    // in a nested database.
    DefaultAudioDatabase* Database()
    {
        auto* sounds = ZorvaEngine::ScriptableObject::CreateInstance<DefaultAudioDatabase>();
        sounds->set_name(Str("sfx"));
        sounds->Entries->Add(Entry("hit", 2, NewClip("hit", 1.0f)));
        sounds->Entries->Add(Entry("swoosh", 2, NewClip("swoosh", 3.0f)));
        sounds->Entries->Add(Entry("coin", 5, NewClip("coin", 1.0f)));
        auto* music = ZorvaEngine::ScriptableObject::CreateInstance<DefaultAudioDatabase>();
        m_Databases.push_back(sounds);
        m_Databases.push_back(music);
        music->Entries->Add(Entry("theme", 0, NewClip("theme", 60.0f)));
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

    LogCapture m_Log;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<AudioClip*> m_Clips;
    std::vector<DefaultAudioDatabase*> m_Databases;
};

TEST_F(GameAudioManagerTest, ModesDecideWhetherASoundOnABusyChannelPlays)
{
    // "hit" (1 s) is playing on channel 2 when the second sound is asked for half a second later.
    struct Case
    {
        const char* second;
        int mode;
        bool playingLater; // at 101.2 the hit (from 100) is over; a second sound (from 100.5) is not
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
        s_Now = 100.0;
        GameAudioManager::PlaySound(Str("hit"), 0, 1.0f);
        ASSERT_TRUE(AnyPlaying());
        s_Now = 100.5;
        GameAudioManager::PlaySound(Str(c.second), c.mode, 1.0f);
        s_Now = 101.2;
        EXPECT_EQ(AnyPlaying(), c.playingLater);
    }
}

TEST_F(GameAudioManagerTest, EntriesOfOneChannelShareOneSourceAndModeOneStopsTheOther)
{
    GameAudioManager::LoadDatabase(Database(), false);
    GameAudioManager::PlaySound(Str("swoosh"), 0, 1.0f);
    GameAudioManager::PlaySound(Str("coin"), 0, 1.0f);
    ASSERT_EQ(Sources().size(), 2u); // channel 2 and channel 5
    s_Now = 100.5;
    GameAudioManager::PlaySound(Str("hit"), 1, 1.0f); // stops the swoosh on the shared source
    EXPECT_EQ(Sources().size(), 2u);
    s_Now = 101.8; // the hit (1 s from 100.5) ends at 101.5; the swoosh would have run to 103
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
    s_Now = 130.0;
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

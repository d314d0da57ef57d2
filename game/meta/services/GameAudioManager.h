#pragma once
// Where the game plays its sounds and music by name. Names come from audio database assets among the
// resources; each entry names a clip, a volume and a channel, and entries of one channel share one source
// (one set of sources for sounds, another for music) on a host object that outlives scene loads. The two
// mute flags are kept in the player preferences. Modes of PlaySound: 0 play, 1 stop the channel's source
// first, 2 stop every sound first, 3 skip while the channel plays, 4 skip while any sound plays.
// Main thread only; set up on first use.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class AudioClip;
class AudioSource;
class GameObject;
} // namespace ZorvaEngine

namespace Game
{
class AudioEntry final : public Tarvik::Object
{
    TARVIK_CLASS(AudioEntry, Tarvik::Object)

public:
    AudioEntry() = default;

    Tarvik::String* get_Name() const { return Name; }
    int32_t get_Channel() const { return Channel; }
    float get_Volume() const { return Volume; }
    ZorvaEngine::AudioClip* get_Clip() const { return Clip; }

    Tarvik::String* Name = nullptr;
    int32_t Channel = 0;
    float Volume = 1.0f;
    ZorvaEngine::AudioClip* Clip = nullptr;
};

class DefaultAudioDatabase final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(DefaultAudioDatabase, ZorvaEngine::ScriptableObject)

public:
    DefaultAudioDatabase() = default;

    Tarvik::List<AudioEntry*>* Entries = Tarvik::New<Tarvik::List<AudioEntry*>>();
    // Registered after this one's entries, depth first.
    Tarvik::List<DefaultAudioDatabase*>* Databases = Tarvik::New<Tarvik::List<DefaultAudioDatabase*>>();
};

// Marks the object that carries the manager's sources.
class GameAudioHost final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(GameAudioHost, ZorvaEngine::MonoBehaviour)
};

class GameAudioManager final : public Tarvik::Object
{
    TARVIK_CLASS(GameAudioManager, Tarvik::Object)

public:
    static constexpr int32_t kSounds = 0;
    static constexpr int32_t kMusic = 1;
    static constexpr const char* kMutedKeyPrefix = "audio.muted.";
    static constexpr const char* kDatabaseFolder = "Audio/";
    static constexpr const char* kDefaultDatabase = "Audio Database";
    static constexpr const char* kHostName = "Game Audio";
    // The entry the battle falls back to when a level names no track of its own.
    static constexpr const char* kDefaultMusic = "music_default";

    // An empty name plays nothing; an unknown one warns.
    static void PlaySound(Tarvik::String* name, int32_t mode, float volumeScale);
    // Whether the entry was (re)started: the track already on its channel is kept unless forced. Plays also
    // while music is muted, so that unmuting makes it heard.
    static bool PlayMusic(Tarvik::String* name, bool force);
    // Kind 1 stops every music source, any other every sound source; each also loses its clip.
    static void StopAll(int32_t kind);
    // Mutes or unmutes every source of the kind and stores the flag in the preferences at once.
    static void SetMuted(int32_t kind, bool muted);
    static bool get_IsMusicMuted();
    static void set_IsMusicMuted(bool value);
    static bool get_IsSoundMuted();
    static void set_IsSoundMuted(bool value);
    static void LoadDatabase(Tarvik::String* name, bool additive);
    static void LoadDatabase(DefaultAudioDatabase* database, bool additive);

    // Told of every sound asked for by name, before muting and lookup (the game's tests listen here).
    static Tarvik::Action<Tarvik::String*, int32_t, float>* Output;

    // Forgets every table, source and flag: the next use starts afresh, as after a restart.
    static void Reset();

private:
    static void EnsureStarted();
    static void RegisterDatabase(DefaultAudioDatabase* database);
    static ZorvaEngine::AudioSource* GetSource(int32_t channel, bool music);
    static ZorvaEngine::GameObject* GetHost();
};
} // namespace Game

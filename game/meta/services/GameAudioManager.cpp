/*
 * Turns a sound or music name into a clip playing on a shared source. Databases fill one table
 * from name to entry; playing looks the entry up and takes its channel's source from the sound or
 * the music map, making it on the host object when it is missing. The state is static, so the
 * public calls other than Reset go through EnsureStarted before they use it. Maps and host belong
 * together: a new host empties both maps, because their sources sat on the old one.
 */
#include "game/meta/services/GameAudioManager.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace Game;
using ZorvaEngine::AudioSource;
using ZorvaEngine::GameObject;

namespace
{
using SourceMap = Tarvik::Dictionary<int32_t, AudioSource*>;

// Statics are scanned by the collector, so these keep their objects alive; the object ones are also
// registered as static fields, so that unloading unused assets sees the clips and sources they hold.
bool s_Started = false;
bool s_MusicMuted = false;
bool s_SoundMuted = false;
SourceMap* s_SoundSources = nullptr;
SourceMap* s_MusicSources = nullptr;
Tarvik::Dictionary<Tarvik::String*, AudioEntry*>* s_EntriesByName = nullptr;
Tarvik::List<Tarvik::String*>* s_LoadedDatabases = nullptr;
GameObject* s_Host = nullptr;

// One preference per kind, holding 1 when muted: kind 1 is stored under "audio.muted.1".
Tarvik::String* MutedKey(int32_t kind)
{
    return Tarvik::String::New((GameAudioManager::kMutedKeyPrefix + std::to_string(kind)).c_str());
}

// The two texts around the name are plain ASCII: the line is put together in one string, as a missing sound
// warns every time it is asked for.
void Warn(const char* before, Tarvik::String* what, const char* after)
{
    // The length has to be exact, as the three copies below fill the buffer without a check: 23
    // characters before a five-letter sound name and 24 after it allocate 52. A null name counts
    // as empty.
    const std::size_t head = std::strlen(before);
    const std::size_t tail = std::strlen(after);
    const std::u16string_view name = what == nullptr ? std::u16string_view() : what->View();
    Tarvik::String* line = Tarvik::String::Allocate(static_cast<int32_t>(head + name.size() + tail));
    char16_t* out = line->Chars();
    out = std::copy(before, before + head, out);
    out = std::copy(name.begin(), name.end(), out);
    std::copy(after, after + tail, out);
    ZorvaEngine::Debug::LogWarning(line);
}


// StopAll drops the clips as well, so that PlayMusic no longer finds the track on its channel and
// starts it again; PlaySound in mode 2 keeps them. Sources destroyed with their host may still be
// in the map, so dead ones are skipped.
void StopEvery(SourceMap* sources, bool dropClips)
{
    for (auto& entry : *sources)
    {
        if (!Alive(entry.value))
            continue;
        entry.value->Stop();
        if (dropClips)
            entry.value->set_clip(nullptr);
    }
}
} // namespace

Tarvik::Action<Tarvik::String*, int32_t, float>* GameAudioManager::Output = nullptr;

void GameAudioManager::EnsureStarted()
{
    if (s_Started)
        return;
    // Set before the default database is loaded: LoadDatabase calls EnsureStarted itself and would
    // otherwise recurse without end.
    s_Started = true;
    s_SoundSources = Tarvik::New<SourceMap>();
    s_MusicSources = Tarvik::New<SourceMap>();
    s_EntriesByName = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, AudioEntry*>>();
    s_LoadedDatabases = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    LoadDatabase(Tarvik::String::New(kDefaultDatabase), true);
    s_SoundMuted = ZorvaEngine::PlayerPrefs::GetInt(MutedKey(kSounds), 0) == 1;
    s_MusicMuted = ZorvaEngine::PlayerPrefs::GetInt(MutedKey(kMusic), 0) == 1;
}

// Drops the references without destroying the host object; the next GetHost finds that one by name
// and destroys it. Output and the stored preferences are kept.
void GameAudioManager::Reset()
{
    s_Started = false;
    s_MusicMuted = s_SoundMuted = false;
    s_SoundSources = s_MusicSources = nullptr;
    s_EntriesByName = nullptr;
    s_LoadedDatabases = nullptr;
    s_Host = nullptr;
}

void GameAudioManager::LoadDatabase(Tarvik::String* name, bool additive)
{
    EnsureStarted();
    const std::string text = name == nullptr ? std::string() : name->ToUtf8();
    Tarvik::String* key = Tarvik::String::New((kDatabaseFolder + text).c_str());
    // A replacing load empties both tables before the check below, so it reads the asset again
    // even when that database was already loaded. If the asset is not found, the tables stay
    // empty.
    if (!additive)
    {
        s_LoadedDatabases->Clear();
        s_EntriesByName->Clear();
    }
    if (s_LoadedDatabases->Contains(key))
        return;
    auto* database =
        Tarvik::As<DefaultAudioDatabase>(ZorvaEngine::Resources::Load(key, Tarvik::TypeOf<DefaultAudioDatabase>()));
    if (!Alive(database))
    {
        Warn("Audio: no audio database at \"", key, "\"");
        return;
    }
    RegisterDatabase(database);
    s_LoadedDatabases->Add(key);
}

// Takes an asset already at hand, but records it under the key the load by name uses: an asset
// named "Extra" becomes "Audio/Extra", so a second additive load does nothing, whichever way it
// comes.
void GameAudioManager::LoadDatabase(DefaultAudioDatabase* database, bool additive)
{
    if (!Alive(database))
        return;
    EnsureStarted();
    const std::string text = database->get_name() == nullptr ? std::string() : database->get_name()->ToUtf8();
    Tarvik::String* key = Tarvik::String::New((kDatabaseFolder + text).c_str());
    if (!additive)
    {
        s_LoadedDatabases->Clear();
        s_EntriesByName->Clear();
    }
    if (s_LoadedDatabases->Contains(key))
        return;
    RegisterDatabase(database);
    s_LoadedDatabases->Add(key);
}

// Set replaces an earlier entry of the same name, so the last one registered wins: a nested
// database overrides the one that lists it, and a later load overrides an earlier one. Entries
// without a name cannot be looked up and are left out.
void GameAudioManager::RegisterDatabase(DefaultAudioDatabase* database)
{
    if (database == nullptr)
        return;
    if (database->Entries != nullptr)
        for (AudioEntry* entry : *database->Entries)
            if (entry != nullptr && entry->Name != nullptr)
                s_EntriesByName->Set(entry->Name, entry);
    if (database->Databases != nullptr)
        for (DefaultAudioDatabase* nested : *database->Databases)
            if (nested != database)
                RegisterDatabase(nested);
}

GameObject* GameAudioManager::GetHost()
{
    if (Alive(s_Host))
        return s_Host;
    Tarvik::String* name = Tarvik::String::New(kHostName);
    // After a Reset the former host may still exist with its sources, as it outlives scene loads;
    // the name is the only way left to find it.
    if (GameObject* stale = GameObject::Find(name); Alive(stale))
        ZorvaEngine::Object::Destroy(stale);
    s_Host = Tarvik::New<GameObject>(name);
    s_Host->AddComponent<GameAudioHost>();
    ZorvaEngine::Object::DontDestroyOnLoad(s_Host);
    // Sources of the old host went with it.
    s_SoundSources->Clear();
    s_MusicSources->Clear();
    return s_Host;
}

AudioSource* GameAudioManager::GetSource(int32_t channel, bool music)
{
    SourceMap* sources = music ? s_MusicSources : s_SoundSources;
    AudioSource* source = nullptr;
    if (sources->TryGetValue(channel, source) && Alive(source) && Alive(s_Host))
        return source;
    // GetHost may clear both maps, so it has to run before the new source is stored. It empties
    // them in place, which keeps the sources pointer valid.
    GameObject* host = GetHost();
    source = host->AddComponent<AudioSource>();
    sources->Set(channel, source);
    source->set_loop(music);
    // Game sounds are flat: no effects, no reverb, no Doppler, fully two-dimensional.
    source->set_bypassEffects(true);
    source->set_bypassListenerEffects(true);
    source->set_bypassReverbZones(true);
    source->set_reverbZoneMix(0.0f);
    source->set_dopplerLevel(0.0f);
    source->set_spatialBlend(0.0f);
    // A source made while its kind is muted starts muted; SetMuted reaches only those already in
    // the map.
    source->set_mute(music ? s_MusicMuted : s_SoundMuted);
    return source;
}

void GameAudioManager::PlaySound(Tarvik::String* name, int32_t mode, float volumeScale)
{
    if (Tarvik::String::IsNullOrEmpty(name))
        return;
    if (Output != nullptr)
        Output->Invoke(name, mode, volumeScale);
    EnsureStarted();
    // Muted sounds end here, before the lookup, so an unknown name warns only while sounds are
    // unmuted.
    if (s_SoundMuted)
        return;
    AudioEntry* entry = nullptr;
    if (!s_EntriesByName->TryGetValue(name, entry))
    {
        Warn("Audio: no sound named \"", name, "\" in the audio databases");
        return;
    }
    AudioSource* source = GetSource(entry->Channel, false);
    switch (mode)
    {
    case 1:
        source->Stop();
        break;
    case 2:
        StopEvery(s_SoundSources, false);
        break;
    case 3:
        if (source->get_isPlaying())
            return;
        break;
    case 4:
        for (auto& other : *s_SoundSources)
            if (Alive(other.value) && other.value->get_isPlaying())
                return;
        break;
    default:
        break;
    }
    // One-shots mix on the source instead of replacing each other, and each carries its own scale:
    // an entry volume of 0.8 with a scale of 0.5 is passed as 0.4.
    source->PlayOneShot(entry->Clip, entry->Volume * volumeScale);
}

bool GameAudioManager::PlayMusic(Tarvik::String* name, bool force)
{
    if (name == nullptr)
        return false;
    EnsureStarted();
    AudioEntry* entry = nullptr;
    if (!s_EntriesByName->TryGetValue(name, entry))
    {
        Warn("Audio: no music named \"", name, "\" in the audio databases");
        return false;
    }
    AudioSource* source = GetSource(entry->Channel, true);
    // Compares clips, not names: two entries of one channel that share a clip count as the same
    // track, and the volume is then left as it was.
    if (!force && source->get_clip() == entry->Clip)
        return false;
    source->Stop();
    source->set_clip(entry->Clip);
    source->set_volume(entry->Volume);
    source->Play();
    return true;
}

void GameAudioManager::StopAll(int32_t kind)
{
    EnsureStarted();
    StopEvery(kind == kMusic ? s_MusicSources : s_SoundSources, true);
}

void GameAudioManager::SetMuted(int32_t kind, bool muted)
{
    EnsureStarted();
    for (auto& entry : *(kind == kMusic ? s_MusicSources : s_SoundSources))
        if (Alive(entry.value))
            entry.value->set_mute(muted);
    if (kind == kSounds)
        s_SoundMuted = muted;
    else if (kind == kMusic)
        s_MusicMuted = muted;
    ZorvaEngine::PlayerPrefs::SetInt(MutedKey(kind), muted ? 1 : 0);
    ZorvaEngine::PlayerPrefs::Save();
}

bool GameAudioManager::get_IsMusicMuted()
{
    EnsureStarted();
    return s_MusicMuted;
}

// Sets the flag alone, for sources made afterwards; switching those that exist and storing the
// preference is the work of SetMuted.
void GameAudioManager::set_IsMusicMuted(bool value)
{
    EnsureStarted();
    s_MusicMuted = value;
}

bool GameAudioManager::get_IsSoundMuted()
{
    EnsureStarted();
    return s_SoundMuted;
}

// Takes effect at the next PlaySound, which reads the flag; existing sources and the stored
// preference are left alone here too.
void GameAudioManager::set_IsSoundMuted(bool value)
{
    EnsureStarted();
    s_SoundMuted = value;
}

namespace
{
// Named arrays, because a string literal cannot be a template argument and AssetMenu takes both
// texts as such.
constexpr char kDatabaseMenu[] = "Resources/Audio Database";
constexpr char kDatabaseFileName[] = "Audio Database";
} // namespace

TARVIK_REGISTER(AudioEntry, kGameImage, "Game", "AudioEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Name", &AudioEntry::Name);
    r.Field("Channel", &AudioEntry::Channel);
    r.Field("Volume", &AudioEntry::Volume);
    r.Field("Clip", &AudioEntry::Clip);
    r.Method("get_Name", &AudioEntry::get_Name);
    r.Method("get_Channel", &AudioEntry::get_Channel);
    r.Method("get_Volume", &AudioEntry::get_Volume);
    r.Method("get_Clip", &AudioEntry::get_Clip);
}

TARVIK_REGISTER(DefaultAudioDatabase, kGameImage, "Game", "DefaultAudioDatabase")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kDatabaseMenu, kDatabaseFileName>);
    r.Field("Entries", &DefaultAudioDatabase::Entries);
    r.Field("Databases", &DefaultAudioDatabase::Databases);
}

TARVIK_REGISTER(GameAudioHost, kGameImage, "Game", "GameAudioHost") {}

TARVIK_REGISTER(GameAudioManager, kGameImage, "Game", "GameAudioManager")
{
    r.StaticField("s_SoundSources", &s_SoundSources);
    r.StaticField("s_MusicSources", &s_MusicSources);
    r.StaticField("s_EntriesByName", &s_EntriesByName);
    r.StaticField("s_LoadedDatabases", &s_LoadedDatabases);
    r.StaticField("s_Host", &s_Host);
    r.Method("PlaySound", &GameAudioManager::PlaySound);
    r.Method("PlayMusic", &GameAudioManager::PlayMusic);
    r.Method("StopAll", &GameAudioManager::StopAll);
    r.Method("SetMuted", &GameAudioManager::SetMuted);
    r.Method("get_IsMusicMuted", &GameAudioManager::get_IsMusicMuted);
    r.Method("set_IsMusicMuted", &GameAudioManager::set_IsMusicMuted);
    r.Method("get_IsSoundMuted", &GameAudioManager::get_IsSoundMuted);
    r.Method("set_IsSoundMuted", &GameAudioManager::set_IsSoundMuted);
}

/*
 * Builds the paths of the save files, replaces a file in steps that survive a cut-off, and deletes
 * or rewrites the saved state. Each path comes from UnderData or UnderState, and ProgressReset
 * goes through the same getters, so it deletes exactly the names handed out here. DeleteSaveFiles
 * lists its files one by one, while the state folder is emptied whatever it holds: a new file
 * directly under the data path has to be added to that list, a new one in the state folder does
 * not.
 */
#include "game/boot/profile/GameFiles.h"

#include "game/boot/profile/PlayerProfile.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/Directory.h"
#include "Tarvik/File.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

#include <utility>

namespace Game
{
namespace
{
// Existing saves are found by these names: changing one leaves a file already on the device under
// its old name.
constexpr const char* kProfileFile = "profile.json";
constexpr const char* kLevelProgressFile = "progressData.json";
constexpr const char* kLegacyProgressFile = "progress.json";
constexpr const char* kStateFolder = "state";
constexpr const char* kClientStateFile = "client.json";
constexpr const char* kBackendStoreFile = "backend.json";

Tarvik::String* UnderData(const char* name)
{
    return Tarvik::Path::Combine(ZorvaEngine::Application::get_persistentDataPath(), Tarvik::String::New(name));
}

Tarvik::String* UnderState(const char* name)
{
    return Tarvik::Path::Combine(ZorvaEngine::Application::get_persistentDataPath(),
                                 Tarvik::String::New(kStateFolder), Tarvik::String::New(name));
}

constexpr const char* kTempSuffix = ".tmp";

// A function-local static is built on first use, so the hook does not depend on the order of
// static initialisation. The returned reference lets SetSaveHookForTests assign to it.
GameFiles::SaveHook& Hook()
{
    static GameFiles::SaveHook s_Hook;
    return s_Hook;
}

void Tell(GameFiles::SaveStep step, const std::string& tempPath, const std::string& text)
{
    // Calling an empty std::function raises bad_function_call, and the hook is empty until one is
    // set.
    if (Hook())
        Hook()(step, tempPath, text);
}

void DeleteIfPresent(Tarvik::String* path)
{
    if (Tarvik::File::Exists(path))
        Tarvik::File::Delete(path);
}
} // namespace

Tarvik::String* GameFiles::ProfilePath()
{
    return UnderData(kProfileFile);
}

Tarvik::String* GameFiles::LevelProgressPath()
{
    return UnderData(kLevelProgressFile);
}

Tarvik::String* GameFiles::LegacyProgressPath()
{
    return UnderData(kLegacyProgressFile);
}

Tarvik::String* GameFiles::StateFolder()
{
    return UnderData(kStateFolder);
}

Tarvik::String* GameFiles::ClientStatePath()
{
    return UnderState(kClientStateFile);
}

Tarvik::String* GameFiles::BackendStorePath()
{
    return UnderState(kBackendStoreFile);
}

void GameFiles::WriteReplacing(Tarvik::String* path, const std::string& text)
{
    // The suffix goes on the whole path, so the temporary file lies in the same folder and the
    // later step can be a rename instead of a copy. Two writers of one path at the same time would
    // share this name.
    Tarvik::String* temp = Tarvik::String::Concat(path, Tarvik::String::New(kTempSuffix));
    const std::string tempPath = temp->ToUtf8();
    Tell(SaveStep::Writing, tempPath, text);
    // The contents must reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    Tarvik::File::WriteUtf8(tempPath, text, false, true);
    Tell(SaveStep::Flushed, tempPath, text);
    Tarvik::File::Move(temp, path, true);
    Tell(SaveStep::Renamed, tempPath, text);
    Tarvik::String* folder = Tarvik::Path::GetDirectoryName(path);
    // Flushing the folder makes the rename itself durable. A bare name such as "profile.json" has
    // no folder part, so the current folder is flushed.
    Tarvik::File::FlushFolder(folder != nullptr && folder->Length() > 0 ? folder->ToUtf8() : std::string("."));
    Tell(SaveStep::FolderFlushed, tempPath, text);
}

void GameFiles::SetSaveHookForTests(SaveHook hook)
{
    Hook() = std::move(hook);
}

Zorva::Kits::JsonSerializerSettings* GameFiles::CreateJsonSettings()
{
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    settings->set_TypeNameHandling(Zorva::Kits::TypeNameHandling::Auto);
    settings->set_Formatting(Zorva::Kits::Formatting::Indented);
    return settings;
}

// Only stored state goes: a PlayerProfile already in memory keeps its data.
void ProgressReset::ResetAll()
{
    ZorvaEngine::PlayerPrefs::DeleteAll();
    DeleteSaveFiles();
    DeleteStateFolderFiles();
}

void ProgressReset::DeleteSaveFiles()
{
    DeleteIfPresent(GameFiles::ProfilePath());
    DeleteIfPresent(GameFiles::LevelProgressPath());
    DeleteIfPresent(GameFiles::LegacyProgressPath());
}

void ProgressReset::DeleteStateFolderFiles()
{
    Tarvik::String* folder = GameFiles::StateFolder();
    // A missing folder counts as already empty.
    if (!Tarvik::Directory::Exists(folder))
        return;
    Tarvik::Array<Tarvik::String*>* files = Tarvik::Directory::GetFiles(folder);
    for (int32_t i = 0; i < files->Length(); ++i)
        Tarvik::File::Delete((*files)[i]);
}

// Works on its own PlayerProfile, so another instance in memory keeps its old lists. Both lists
// are emptied before the one Save.
void ProgressReset::ClearProfileLists()
{
    auto* profile = Tarvik::New<PlayerProfile>();
    profile->Data->Quests->QuestIds->Clear();
    profile->Data->Quests->LevelIds->Clear();
    profile->Save();
}

void ProgressReset::ResetUnitUpgrades()
{
    auto* profile = Tarvik::New<PlayerProfile>();
    profile->Data->UnitUpgrades->Units->Clear();
    profile->Save();
}

// Changes the caller's object, unlike the two resets above. FillMissing has to come after the new
// Data and before Save, or what it fills in would not be saved.
void ProgressReset::RebuildProfile(PlayerProfile* profile)
{
    Tarvik::Ref<PlayerProfile> player(profile);
    player->Data = PlayerProfile::CreateDefault();
    player->FillMissing();
    player->Save();
}
} // namespace Game

TARVIK_REGISTER(Game::GameFiles, Game::kGameImage, "Game", "GameFiles")
{
    r.Method("get_ProfilePath", &Game::GameFiles::ProfilePath);
    r.Method("get_LevelProgressPath", &Game::GameFiles::LevelProgressPath);
    r.Method("get_LegacyProgressPath", &Game::GameFiles::LegacyProgressPath);
    r.Method("get_StateFolder", &Game::GameFiles::StateFolder);
    r.Method("get_ClientStatePath", &Game::GameFiles::ClientStatePath);
    r.Method("get_BackendStorePath", &Game::GameFiles::BackendStorePath);
    r.Method("CreateJsonSettings", &Game::GameFiles::CreateJsonSettings);
}
TARVIK_REGISTER(Game::ProgressReset, Game::kGameImage, "Game", "ProgressReset")
{
    r.Method("ResetAll", &Game::ProgressReset::ResetAll);
    r.Method("DeleteSaveFiles", &Game::ProgressReset::DeleteSaveFiles);
    r.Method("DeleteStateFolderFiles", &Game::ProgressReset::DeleteStateFolderFiles);
    r.Method("ClearProfileLists", &Game::ProgressReset::ClearProfileLists);
    r.Method("ResetUnitUpgrades", &Game::ProgressReset::ResetUnitUpgrades);
    r.Method("RebuildProfile", &Game::ProgressReset::RebuildProfile);
}

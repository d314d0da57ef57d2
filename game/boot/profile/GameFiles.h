#pragma once
// Where the game keeps its own writable files: every path under the persistent data path, the serializer
// settings most of them are written with, and the debug reset that wipes the player's saved state.

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <functional>
#include <string>

namespace Game
{
class PlayerProfile;
// Nothing is cached: every path asks the engine for the persistent data path again, so a test (or a host
// that moves the folder) sees the change at once.
class GameFiles final : public Tarvik::Object
{
    TARVIK_CLASS(GameFiles, Tarvik::Object)

public:
    static Tarvik::String* ProfilePath();
    static Tarvik::String* LevelProgressPath();
    static Tarvik::String* LegacyProgressPath();
    static Tarvik::String* StateFolder();
    static Tarvik::String* ClientStatePath();
    static Tarvik::String* BackendStorePath();
    // Automatic type names and indented text; a new object on every call.
    static Zorva::Kits::JsonSerializerSettings* CreateJsonSettings();

    // Replaces a save file so that a run killed at any point leaves the old file or the new one, whole: the
    // text goes to a temporary file beside it, which is flushed to the disk, renamed over the file, and the
    // folder flushed. File errors reach the caller.
    static void WriteReplacing(Tarvik::String* path, const std::string& text);

    // The points of WriteReplacing a test hook sees, in this order.
    enum class SaveStep
    {
        Writing, // before the temporary file is written; a hook that raises stands for a write cut off
        Flushed, // the temporary file is whole on the disk, the old file untouched
        Renamed, // the new file stands under the path
        FolderFlushed,
    };
    using SaveHook = std::function<void(SaveStep step, const std::string& tempPath, const std::string& text)>;
    static void SetSaveHookForTests(SaveHook hook);
};

// The debug panel's actions. Errors are not caught: a file that cannot be deleted ends the action, and the
// steps already done stay done.
class ProgressReset final : public Tarvik::Object
{
    TARVIK_CLASS(ProgressReset, Tarvik::Object)

public:
    // Preferences, then the save files, then the files directly inside the state folder.
    static void ResetAll();
    static void DeleteSaveFiles();
    // Files of sub-folders and the folder itself stay.
    static void DeleteStateFolderFiles();
    // Empties the quest ids and level identifiers of a freshly loaded profile and saves it.
    static void ClearProfileLists();
    // Empties the per-unit upgrade entries of a freshly loaded profile and saves it.
    static void ResetUnitUpgrades();
    // The profile starts afresh, as on a first run, and is saved.
    static void RebuildProfile(PlayerProfile* profile);
};
} // namespace Game

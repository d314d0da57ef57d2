#pragma once
// What was built into the player: the ordered scene list (a scene's build index is its position), the
// level file names derived from it, plug-ins to preload, build tags, the build's GUID, build-wide flags,
// the hashes of the compiled engine classes and scripts and the chosen graphics interfaces. Read once from
// the global managers at start-up, never written by the player. Manager slot 10.

#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class BuildSettings : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(BuildSettings, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef dynamic_array<core::string> StringList;
    typedef std::pair<const RuntimeType*, Hash128> ClassHash;
    typedef std::pair<Hash128, Hash128> ScriptHash;

    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    // Rebuilds the level file names: "level0", "level1", ...
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    core::string GetScenePathAt(int index) const;
    // The build index of a scene named by a path or a bare name; -1 when none.
    int GetSceneIndex(const char* name) const;
    int GetSceneCount() const { return static_cast<int>(scenes.size()); }
    const core::string& GetLevelFileName(int index) const { return m_LevelFileNames[index]; }
    const StringList& GetLevelFileNames() const { return m_LevelFileNames; }
    // The recorded hash bytes and their length; null and 0 when there is none.
    const uint8_t* GetRuntimeClassHash(const RuntimeType* type, size_t& length) const;
    const uint8_t* GetScriptHash(const Hash128& hash, size_t& length) const;

    // Reading: ends the process when the stored format is older than the player accepts.
    static void CheckVersion(const core::string& version);
    // After a read of the class hashes: sort by class record, then by hash.
    void SortHashes();
    // One class hash as stored: a "pair" whose key, typed "Type*", is the class's persistent ID. Reading
    // maps each ID to its class (the registry's placeholder for an ID it does not know, none for -1).
    struct StoredClassHash
    {
        int32_t first;
        Hash128 second;

        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.TransferWithTypeString(first, "first", "Type*");
            transfer.Transfer(second, "second");
        }
    };
    void GetStoredClassHashes(dynamic_array<StoredClassHash>& stored) const;
    void SetStoredClassHashes(const dynamic_array<StoredClassHash>& stored);

    StringList scenes{kMemString};
    StringList preloadedPlugins{kMemString};
    StringList enabledVRDevices{kMemString};
    StringList buildTags{kMemString};
    GUID buildGUID;
    dynamic_array<ClassHash> runtimeClassHashes{kMemDynamicArray};
    dynamic_array<ScriptHash> scriptHashes{kMemDynamicArray};
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    core::string m_Version{"1.6.0", kMemString};
    core::string m_AuthToken{kMemString};
    dynamic_array<int32_t> m_GraphicsAPIs{kMemDynamicArray};

private:
    StringList m_LevelFileNames{kMemString};
};

BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();

// The path without its extension and, under "Assets/", without that first folder.
core::string ScenePathToName(const char* path);
// "Assets/" prepended and ".zorva" appended unless already there.
core::string SceneNameToAssetPath(const char* name);

// The fields in stored order (format version 2); reading checks the format version after the
// authentication token.
template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    // The base managers store no fields of their own.
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Align();
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Align();
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Align();
    transfer.Transfer(buildTags, "buildTags");
    transfer.Align();
    transfer.Transfer(buildGUID, "buildGUID");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Align();
    if (transfer.IsReading())
        CheckVersion(m_Version);
    // Both hash tables are stored as maps: arrays of "pair".
    dynamic_array<StoredClassHash> storedClassHashes(kMemTempAlloc);
    if (!transfer.IsReading())
        GetStoredClassHashes(storedClassHashes);
    transfer.TransferWithTypeString(storedClassHashes, "runtimeClassHashes", "map");
    if (transfer.IsReading())
        SetStoredClassHashes(storedClassHashes);
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
    if (transfer.IsReading())
        SortHashes();
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Align();
}

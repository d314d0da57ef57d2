#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/ZorvaVersion.h"

ZORVA_IMPLEMENT_OBJECT(BuildSettings, 141, kTypeNoFlags)

namespace
{
const char* const kAssetsFolder = "Assets/";
const char* const kSceneExtension = ".zorva";

bool EqualsIgnoringCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    return aLength == bLength && StrNICmp(a, b, aLength) == 0;
}

// Under the folder: leading characters equal without regard to case; a trailing '/' counts as absent.
bool IsUnderFolder(const char* path, const char* folder)
{
    size_t folderLength = std::strlen(folder);
    while (folderLength > 0 && folder[folderLength - 1] == '/')
        --folderLength;
    const size_t pathLength = std::strlen(path);
    if (pathLength < folderLength || StrNICmp(path, folder, folderLength) != 0)
        return false;
    return pathLength == folderLength || path[folderLength] == '/';
}

// The last path component without its extension, as [first, last).
void LastComponentWithoutExtension(const char* path, const char*& first, const char*& last)
{
    const char* slash = std::strrchr(path, '/');
    first = slash != nullptr ? slash + 1 : path;
    const char* dot = std::strrchr(first, '.');
    last = dot != nullptr ? dot : first + std::strlen(first);
}

template <class Pair>
const uint8_t* FindHash(const dynamic_array<Pair>& pairs, const typename Pair::first_type& key, size_t& length)
{
    typename dynamic_array<Pair>::const_iterator found =
        std::lower_bound(pairs.begin(), pairs.end(), key,
                         [](const Pair& pair, const typename Pair::first_type& value) { return pair.first < value; });
    if (found == pairs.end() || !(found->first == key))
    {
        length = 0;
        return nullptr;
    }
    length = sizeof(found->second.bytes);
    return found->second.bytes;
}

bool HashLess(const Hash128& a, const Hash128& b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) < 0;
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_LevelFileNames.clear();
    m_LevelFileNames.reserve(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        m_LevelFileNames.push_back(Format("level%d", static_cast<int>(i)));
}

core::string BuildSettings::GetScenePathAt(int index) const
{
    if (index < 0 || index >= GetSceneCount())
        return core::string(kMemString);
    return scenes[index];
}

int BuildSettings::GetSceneIndex(const char* name) const
{
    const size_t nameLength = std::strlen(name);
    if (std::strchr(name, '/') == nullptr)
    {
        for (int i = 0; i < GetSceneCount(); ++i)
        {
            const char* first;
            const char* last;
            LastComponentWithoutExtension(scenes[i].c_str(), first, last);
            if (EqualsIgnoringCase(first, static_cast<size_t>(last - first), name, nameLength))
                return i;
        }
        return -1;
    }
    for (int i = 0; i < GetSceneCount(); ++i)
        if (EqualsIgnoringCase(scenes[i].c_str(), scenes[i].size(), name, nameLength))
            return i;
    for (int i = 0; i < GetSceneCount(); ++i)
    {
        const core::string reduced = ScenePathToName(scenes[i].c_str());
        if (EqualsIgnoringCase(reduced.c_str(), reduced.size(), name, nameLength))
            return i;
    }
    return -1;
}

const uint8_t* BuildSettings::GetRuntimeClassHash(const RuntimeType* type, size_t& length) const
{
    return FindHash(runtimeClassHashes, type, length);
}

const uint8_t* BuildSettings::GetScriptHash(const Hash128& hash, size_t& length) const
{
    dynamic_array<ScriptHash>::const_iterator found =
        std::lower_bound(scriptHashes.begin(), scriptHashes.end(), hash,
                         [](const ScriptHash& pair, const Hash128& value) { return HashLess(pair.first, value); });
    if (found == scriptHashes.end() || std::memcmp(found->first.bytes, hash.bytes, sizeof(hash.bytes)) != 0)
    {
        length = 0;
        return nullptr;
    }
    length = sizeof(found->second.bytes);
    return found->second.bytes;
}

void BuildSettings::CheckVersion(const core::string& version)
{
    if (ZorvaVersion(version.c_str()) < ZorvaVersion("5.0.0a1"))
    {
        DebugStringToFile("Incompatible build settings.", "./Runtime/Misc/BuildSettings", __LINE__, kLogModeError);
        std::exit(1);
    }
}

void BuildSettings::SortHashes()
{
    std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
              [](const ClassHash& a, const ClassHash& b)
              { return a.first != b.first ? a.first < b.first : HashLess(a.second, b.second); });
    std::sort(scriptHashes.begin(), scriptHashes.end(),
              [](const ScriptHash& a, const ScriptHash& b) { return HashLess(a.first, b.first); });
}

void BuildSettings::GetStoredClassHashes(dynamic_array<StoredClassHash>& stored) const
{
    stored.clear();
    stored.reserve(runtimeClassHashes.size());
    for (const ClassHash& pair : runtimeClassHashes)
        stored.push_back(StoredClassHash{pair.first != nullptr ? pair.first->persistentTypeID : -1, pair.second});
}

void BuildSettings::SetStoredClassHashes(const dynamic_array<StoredClassHash>& stored)
{
    TypeManager& registry = TypeManager::Get();
    runtimeClassHashes.clear();
    runtimeClassHashes.reserve(stored.size());
    for (const StoredClassHash& pair : stored)
    {
        const RuntimeType* type = registry.FindTypeByClassID(pair.first);
        if (type == nullptr && pair.first != -1)
            type = registry.GetPlaceholderType(pair.first);
        runtimeClassHashes.push_back(ClassHash(type, pair.second));
    }
    SortHashes();
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerBySlot(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

core::string ScenePathToName(const char* path)
{
    const char* start = path;
    if (IsUnderFolder(path, kAssetsFolder))
        start = path + std::strlen(kAssetsFolder);
    const char* slash = std::strrchr(start, '/');
    const char* dot = std::strrchr(slash != nullptr ? slash : start, '.');
    const char* end = dot != nullptr ? dot : start + std::strlen(start);
    return core::string(start, end, kMemString);
}

core::string SceneNameToAssetPath(const char* name)
{
    core::string path(kMemString);
    if (!IsUnderFolder(name, kAssetsFolder))
        path += kAssetsFolder;
    path += name;
    if (!EndsWith(path.c_str(), path.size(), kSceneExtension, std::strlen(kSceneExtension)))
        path += kSceneExtension;
    return path;
}

// Read from the global managers by the player; written by the data builders.
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BuildSettings)

// The player-data folder holds "Data/globalgamemanagers" (the global managers that exist),
// "Data/globalgamemanagers.assets" (their preload data), "Data/level0" (the first
// scene's game objects and transforms), "Data/sharedassets0.assets" (the scene's assets) and
// "Data/boot.config". Objects are made by the engine and written through its own transfer functions, so
// the player reads exactly what the engine writes.

#include "Tools/build-player-data/PlayerDataBuilder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/ObjectFileWriter.h"
#include "Tools/build-player-data/PlayerSettingsSource.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Serializes objects into one file under the given local identifiers, each with the type tree of its class.
bool WriteNumberedObjects(const std::vector<std::pair<int64_t, Object*>>& numbered, const std::string& path)
{
    const ObjectFileWriter writer(numbered);
    const std::vector<uint8_t> data = writer.Write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Numbered 1, 2, ... in list order.
bool WriteObjects(const std::vector<Object*>& objects, const std::string& path)
{
    std::vector<std::pair<int64_t, Object*>> numbered;
    for (size_t i = 0; i < objects.size(); ++i)
        numbered.emplace_back(static_cast<int64_t>(i + 1), objects[i]);
    return WriteNumberedObjects(numbered, path);
}

// Lines of a source file without blank lines and "#" comments.
std::vector<std::string> ReadSourceLines(const std::string& path, bool& ok)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        lines.push_back(line.substr(start));
    }
    return lines;
}

bool ReadPlayerSettings(const std::string& path, PlayerSettings& settings)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !ApplyPlayerSettingsSource(text.str(), settings, error))
    {
        std::fprintf(stderr, "zorva-build-player-data: %s: %s\n", path.c_str(), in ? error.c_str() : "cannot read");
        return false;
    }
    return true;
}

bool BuildGlobalManagers(const std::string& content, const std::string& path)
{
    bool ok = false;
    const std::vector<std::string> scenes = ReadSourceLines(content + "/scenes.txt", ok);
    if (!ok || scenes.empty())
    {
        std::fprintf(stderr, "zorva-build-player-data: no scene in %s/scenes.txt\n", content.c_str());
        return false;
    }
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    if (!ReadPlayerSettings(content + "/settings.txt", *player))
    {
        DestroyObjectHighLevel(player);
        return false;
    }
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    for (const std::string& scene : scenes)
        build->scenes.push_back(core::string(scene.c_str()));
    // The engine version that wrote the data; the player refuses build settings older than it accepts.
    build->m_Version = SerializedFileWriter().engineVersion.c_str();
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    TagManager* tags = CreateObjectFromCode<TagManager>();
    DelayedCallManager* delayed = CreateObjectFromCode<DelayedCallManager>();
    // No resource folders in the sample game yet: the manager is stored empty.
    ResourceManager* resources = CreateObjectFromCode<ResourceManager>();
    // The player finds each global manager under local identifier slot + 1.
    const std::vector<std::pair<int64_t, Object*>> managers = {
        {ManagerContext::kPlayerSettings + 1, player},      {ManagerContext::kBuildSettings + 1, build},
        {ManagerContext::kTimeManager + 1, time},           {ManagerContext::kTagManager + 1, tags},
        {ManagerContext::kDelayedCallManager + 1, delayed}, {ManagerContext::kResourceManager + 1, resources}};
    bool written = WriteNumberedObjects(managers, path);
    for (const auto& manager : managers)
        DestroyObjectHighLevel(manager.second);
    // The managers' preload data: no manager refers to an asset yet, so the list is empty.
    PreloadData* preload = CreateObjectFromCode<PreloadData>();
    written = written && WriteObjects({preload}, path + ".assets");
    DestroyObjectHighLevel(preload);
    return written;
}

bool BuildFirstScene(const std::string& content, const std::string& path)
{
    bool ok = false;
    const std::vector<std::string> lines = ReadSourceLines(content + "/level0.txt", ok);
    if (!ok)
    {
        std::fprintf(stderr, "zorva-build-player-data: cannot read %s/level0.txt\n", content.c_str());
        return false;
    }
    std::map<std::string, GameObject*> byName;
    std::vector<Object*> objects;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        std::string name, parent;
        float x = 0, y = 0, z = 0;
        if (!(fields >> name >> parent >> x >> y >> z))
        {
            std::fprintf(stderr, "zorva-build-player-data: bad scene line \"%s\"\n", line.c_str());
            return false;
        }
        GameObject& gameObject = CreateGameObject(name.c_str(), "Transform", nullptr);
        Transform& transform = *gameObject.QueryComponent<Transform>();
        if (parent != "-")
        {
            const auto found = byName.find(parent);
            if (found == byName.end())
            {
                std::fprintf(stderr, "zorva-build-player-data: unknown parent \"%s\"\n", parent.c_str());
                return false;
            }
            transform.SetParent(&*found->second->QueryComponent<Transform>());
        }
        transform.SetLocalPosition(Vector3f(x, y, z));
        byName[name] = &gameObject;
        objects.push_back(&gameObject);
        objects.push_back(&transform);
    }
    const bool written = WriteObjects(objects, path);
    // Roots only: destroying a root takes its children along.
    std::vector<InstanceID> roots;
    for (Object* object : objects)
        if (GameObject* gameObject = object_cast<GameObject>(object))
            if (gameObject->QueryComponent<Transform>()->GetParent() == nullptr)
                roots.push_back(gameObject->GetInstanceID());
    for (InstanceID root : roots)
        DestroyObjectHighLevel(Object::IDToPointer(root));
    return written;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return static_cast<bool>(out);
}
} // namespace

bool WritePlayerData(const std::string& contentFolder, const std::string& outputFolder)
{
    const std::string content = contentFolder + "/player";
    const std::string data = outputFolder + "/Data";
    mkdir(outputFolder.c_str(), 0755);
    mkdir(data.c_str(), 0755);
    bool ok = BuildGlobalManagers(content, data + "/globalgamemanagers");
    ok = ok && BuildFirstScene(content, data + "/level0");
    // The scene's own assets; the sample scene has none yet.
    ok = ok && WriteObjects({}, data + "/sharedassets0.assets");
    ok = ok && CopyFile(content + "/boot.config", data + "/boot.config");
    return ok;
}

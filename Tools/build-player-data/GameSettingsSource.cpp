/*
 * Builds live settings assets from a folder's text list by pairing each line's class with a listed
 * script and its JSON source. MakeGameSettingsAssets parses the list and calls
 * MakeGameSettingsAsset per line, which looks up the script, reads the source and hands both to
 * MakeScriptAsset. Failures travel upwards as null or false, and the outer levels add the source
 * path and the line to the error text. A host that fails halfway is destroyed on the spot, while
 * finished hosts stay in the caller's list even when a later line fails.
 */
#include "Tools/build-player-data/GameSettingsSource.h"

#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <fstream>
#include <sstream>

namespace
{
// Settings sources are small; a larger file is a mistake rather than an asset.
constexpr std::streamsize kMaxSourceBytes = 4 << 20;

bool ReadSource(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    // tellg answers -1 after a failed seek, which the test for a negative size turns into a failed
    // read. A size of exactly 4 MiB is still accepted, and an empty file gives an empty text with
    // success.
    const std::streamsize size = in.tellg();
    if (size < 0 || size > kMaxSourceBytes)
        return false;
    in.seekg(0, std::ios::beg);
    text.resize(static_cast<size_t>(size));
    return static_cast<bool>(in.read(text.data(), size));
}

// A name that stays inside the settings folder.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

} // namespace

Object* MakeScriptAsset(MonoScript& script, const std::string& source, std::string& error)
{
    script.Rebuild();
    ScriptingClassPtr klass = script.GetScriptClass();
    // Nothing has been created by this point, so this exit has nothing to destroy.
    if (klass == nullptr)
    {
        error = "no script class";
        return nullptr;
    }
    // From here on the host exists, so each failing exit below destroys it before it returns null.
    MonoBehaviour* host = CreateObjectFromCode<MonoBehaviour>();
    host->GetManagedMonoReference().SetScriptInstanceIDInternal(script.GetInstanceID());
    // The host makes its instance, as a scriptable object's creation does: the constructor then finds its host
    // instead of taking the instance for one made with "new". No message runs.
    host->GetManagedMonoReference().RebuildInstanceBase(*host, klass, nullptr);
    ScriptingObjectPtr instance = host->GetInstance();
    if (instance == nullptr)
    {
        error = "no script instance";
        DestroyObjectHighLevel(host);
        return nullptr;
    }
    host->SetName(script.GetName());
    ScriptingExceptionPtr exception = nullptr;
    JSONUtility::JSONToObject(source.c_str(), instance, klass, exception);
    if (exception != nullptr)
    {
        error = ScriptingStringToUtf8(ScriptingExceptionGetMessage(exception)).c_str();
        DestroyObjectHighLevel(host);
        return nullptr;
    }
    return host;
}

MonoScript* FindScript(const std::vector<std::pair<int64_t, Object*>>& scripts, const std::string& className)
{
    for (const auto& entry : scripts)
    {
        MonoScript* script = static_cast<MonoScript*>(entry.second);
        if (className == script->GetFullClassName().c_str())
            return script;
    }
    return nullptr;
}

Object* MakeGameSettingsAsset(const std::vector<std::pair<int64_t, Object*>>& scripts, const std::string& className,
                              const std::string& sourcePath, std::string& error)
{
    MonoScript* script = FindScript(scripts, className);
    if (script == nullptr)
    {
        error = "no settings-asset class " + className;
        return nullptr;
    }
    std::string source;
    if (!ReadSource(sourcePath, source))
    {
        error = "cannot read " + sourcePath;
        return nullptr;
    }
    Object* asset = MakeScriptAsset(*script, source, error);
    if (asset == nullptr)
        error = sourcePath + ": " + error;
    return asset;
}

bool MakeGameSettingsAssets(const std::string& folder, const std::vector<std::pair<int64_t, Object*>>& scripts,
                            std::vector<GameSettingsAsset>& assets, std::string& error)
{
    std::ifstream list(folder + "/resources.txt");
    if (!list)
    {
        error = "cannot read " + folder + "/resources.txt";
        return false;
    }
    for (std::string line; std::getline(list, line);)
    {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream fields(line);
        std::string path, className, sourceName, extra;
        // Exactly three fields are required: with two the chained read fails, and a fourth is
        // caught by the read into extra. A path with a space in it would therefore count as four
        // fields and be refused.
        if (!(fields >> path >> className >> sourceName) || fields >> extra || !IsPlainFileName(sourceName))
        {
            error = "bad settings line \"" + line + "\"";
            return false;
        }
        Object* asset = MakeGameSettingsAsset(scripts, className, folder + "/" + sourceName, error);
        if (asset == nullptr)
        {
            // The message grows from the inside out: first the cause, with the source path in
            // front of a JSON error, then the line it stood on.
            error += " on line \"" + line + "\"";
            return false;
        }
        assets.push_back({path, asset});
    }
    return true;
}

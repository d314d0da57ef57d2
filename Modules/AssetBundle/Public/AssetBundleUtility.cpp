/*
 * Runs the file operation for one bundle and decides whether a bundle, or the serialized file
 * behind it, fits the running runtime. Both checks return true when the bundle may be used; on a
 * refusal they leave the finished error text in message and post nothing themselves. One check
 * reads a mark on the bundle object, the other the file that the persistent manager has for a
 * path, so the second passes when no such file is found.
 */
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"

#include <cstdio>
#include <cstring>

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleLoadFromFileAsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
core::string FormatWithName(const char* format, const core::string& name)
{
    // A longer result is cut to 1023 characters and the terminator.
    char text[1024];
    snprintf(text, sizeof(text), format, name.c_str());
    return core::string(text);
}

// The hash recorded at build time, all zero when there is none.
Hash128 RecordedHash(const uint8_t* bytes, size_t length)
{
    Hash128 hash;
    // A record shorter than the hash fills its leading bytes, a longer one is cut to the hash's
    // size.
    if (bytes != nullptr)
        memcpy(hash.bytes, bytes, length < sizeof(hash.bytes) ? length : sizeof(hash.bytes));
    return hash;
}
} // namespace

AssetBundle* LoadAssetBundleFromFile(const core::string& path, uint32_t expectedCRC, uint64_t offset)
{
    AssetBundleLoadFromFileAsyncOperation* operation =
        ZORVA_NEW(AssetBundleLoadFromFileAsyncOperation, kMemFile)(kMemFile);
    operation->SetExpectedCRC(expectedCRC);
    operation->SetPath(path);
    operation->SetOffset(offset);
    operation->Run();
    // Read before Release, because this function gives up its reference there and must not touch
    // the operation afterwards.
    const InstanceID id = operation->GetAssetBundleInstanceID();
    operation->Release();
    return id != kInstanceIDNone ? object_cast<AssetBundle>(Object::IDToPointer(id)) : nullptr;
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const core::string& name, core::string& message)
{
    message.clear();
    if (bundle.GetRuntimeCompatibility() != 0)
        return true;
    message = FormatWithName("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                             "version of the Zorva runtime. Rebuild the AssetBundle to fix this error.",
                             name);
    return false;
}

bool CheckTypeCompatibility(const core::string& path, const core::string& name, core::string& message)
{
    SerializedFile* file = GetPersistentManager().FileAtPath(path);
    // Tolerant reading copes with stored layouts that differ.
    if (file == nullptr || file->HasTypeTrees())
        return true;
    BuildSettings* settings = GetBuildSettingsPtr();
    for (const SerializedTypeRecord& record : file->GetTypes())
    {
        if (record.type == nullptr)
            continue;
        const bool script = record.scriptTypeIndex >= 0;
        size_t length = 0;
        const uint8_t* bytes = nullptr;
        // Without build settings bytes stays null, so the type is compared with the all-zero hash
        // and passes when that is what the file stores.
        if (settings != nullptr)
            bytes = script ? settings->GetScriptHash(record.scriptID, length)
                           : settings->GetRuntimeClassHash(record.type, length);
        if (RecordedHash(bytes, length) == record.oldTypeHash)
            continue;
        message = FormatWithName(
            script ? "The AssetBundle '%s' could not be loaded because it references scripts that are not compatible "
                     "with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                   : "The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible "
                     "version. Rebuild the AssetBundle to fix this error.",
            name);
        // The first mismatch decides; message names the bundle, not the type.
        return false;
    }
    return true;
}

void UnloadSerializedFiles(const std::vector<core::string>& paths)
{
    PersistentManager& manager = GetPersistentManager();
    for (const core::string& path : paths)
        manager.CloseStreamAtPath(path, true);
}

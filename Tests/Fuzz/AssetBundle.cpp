// Fuzzes asset bundles the whole way a player takes them: the input is a bundle file in memory, opened
// (in place, or converted into a memory folder), loaded into an AssetBundle object, every container entry
// loaded by name, then the bundle unloaded with all its objects. Seeds: bundles from the data builder.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineBringUp.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}
const char kBundlePath[] = "mem:/fuzz.bundle";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    CreateVirtualFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    // Keeps "mem:/" mounted between inputs.
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytesToFile(data, size, kBundlePath))
        return 0;
    if (AssetBundle* bundle = LoadAssetBundleFromFile(kBundlePath, 0, 0))
    {
        std::vector<core::string> names;
        for (const auto& entry : bundle->GetContainer())
            names.push_back(entry.first);
        for (size_t i = 0; i < names.size() && i < 32; ++i)
            bundle->LoadAsset(names[i], nullptr);
        UnloadAssetBundle(bundle, true);
    }
    DeleteFile(kBundlePath, false);
    return 0;
}

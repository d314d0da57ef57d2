/*
 * Turns an asset name into the whole contents of one file below the bundle's DataAssets folder,
 * held in memory, or into null when the name is refused or the file does not open.
 */
#include "iOS/DataAsset.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Runtime/VirtualFileSystem/HostFolders.h"

namespace ios
{
std::unique_ptr<DataAsset> DataAsset::Create(const std::string& name)
{
    const char* bundle = GetApplicationBundlePath();
    if (bundle == nullptr || name.empty() || name.front() == '/')
        return nullptr;
    // Names from data never leave the catalog folder.
    for (size_t start = 0; start <= name.size();)
    {
        // Without a further slash, find gives npos and min cuts it to the size, so start becomes
        // size + 1 and ends the loop.
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == ".." || part == ".")
            return nullptr;
        start = end + 1;
    }
    std::ifstream in(std::string(bundle) + "/DataAssets/" + name, std::ios::binary);
    if (!in)
        return nullptr;
    std::unique_ptr<DataAsset> asset(new DataAsset());
    asset->m_Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return asset;
}
} // namespace ios

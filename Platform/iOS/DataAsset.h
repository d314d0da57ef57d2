#pragma once
// Stand-in for the asset catalog's data assets: the asset "Foo/bar" is the file "DataAssets/Foo/bar" of
// the application bundle. A name that would leave that folder names no asset.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
class DataAsset
{
public:
    // Null when the bundle has no such asset.
    static std::unique_ptr<DataAsset> Create(const std::string& name);
    const std::vector<uint8_t>& GetData() const { return m_Data; }

private:
    std::vector<uint8_t> m_Data;
};
} // namespace ios

#pragma once
// Loading a bundle from a file for scripts, and the two checks that refuse bundles built for another
// runtime: the bundle's runtime-compatibility mark and the class hashes of files stored without type trees.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <vector>

class AssetBundle;

// Runs the file operation to completion on the calling thread; null (after its errors were posted) when
// no bundle was loaded. expectedCRC 0 skips the CRC check.
AssetBundle* LoadAssetBundleFromFile(const core::string& path, uint32_t expectedCRC, uint64_t offset);
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const core::string& name, core::string& message);
bool CheckTypeCompatibility(const core::string& path, const core::string& name, core::string& message);
void UnloadSerializedFiles(const std::vector<core::string>& paths);

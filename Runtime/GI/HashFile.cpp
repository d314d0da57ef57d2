/*
 * Turns a data hash into a path, opens the file there and has a reader build one object from it.
 * Each ReadHashFile overload only picks the kind's extension, whether the platform's name is added
 * and the reader to call; ReadObjectFile does the rest by way of MakeExtension,
 * GetHashFileRelativePath and OpenHashFile. An object that is answered belongs to the caller,
 * which must release it with the function for its type. No state is kept between calls: each works
 * on its own FileAccessor and stream.
 */
#include "Runtime/GI/HashFile.h"

#include "Runtime/GI/Enlighten/ZorvaGeoStream.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>

namespace
{
namespace hashfile
{
// Kind "iws" with a platform named "neo" gives "iws.neo"; without `perPlatform` the platform
// number is ignored.
core::string MakeExtension(const char* kind, bool perPlatform, int32_t platform)
{
    core::string extension(kind);
    if (perPlatform)
    {
        extension += ".";
        extension += Enlighten::GetEnlightenPlatformName(platform);
    }
    return extension;
}

// Opens, reads with `read` (which answers the object or null) and closes; the shared steps of every kind.
template <class T, class ReadObject>
bool ReadObjectFile(T*& out, const core::string& folder, const Hash128& hash, const char* kind, bool perPlatform,
                    int32_t platform, bool quiet, ReadObject read)
{
    // Cleared first, so that the caller finds null instead of an old pointer on each failing path;
    // an object already held there is not released.
    out = nullptr;
    const core::string relativePath = GetHashFileRelativePath(hash, MakeExtension(kind, perPlatform, platform));
    FileAccessor accessor;
    // OpenHashFile has reported the failure itself, unless quiet, so nothing is added here.
    if (!OpenHashFile(accessor, folder, relativePath, quiet))
        return false;
    {
        // The stream is handed a pointer to the accessor, so the inner block ends the stream's
        // life before the accessor is closed.
        ZorvaGeoStream stream(&accessor);
        out = read(stream);
    }
    // Reached for a null object too, so a file that failed to read is closed as well.
    accessor.Close();
    if (out != nullptr)
        return true;
    if (quiet)
        return true;
    ErrorStringMsg("Failed reading from: '%s'.\n", relativePath.c_str());
    return false;
}
} // namespace hashfile
} // namespace

core::string GetHashFileRelativePath(const Hash128& hash, const core::string& extension)
{
    const core::string digits = Hash128ToString(hash);
    // The first two digits name the folder and appear again in the file name, so a "vis" path has
    // 2 + 1 + 32 + 1 + 3 = 39 characters.
    core::string path(digits.c_str(), 2);
    path += "/";
    path += digits;
    path += ".";
    path += extension;
    return path;
}

core::string MakeGIFilePath(const core::string& folder, const core::string& relativePath)
{
    const core::string joined = AppendPathName(folder, relativePath);
    return IsAbsoluteFilePath(folder) ? joined : GetFileSystemResolvedPath(joined);
}

bool OpenHashFile(FileAccessor& accessor, const core::string& folder, const core::string& relativePath, bool quiet)
{
    core::string path = MakeGIFilePath(folder, relativePath);
    if (accessor.Open(path.c_str(), kFileOpenRead))
        return true;
    IAssetBundle* bundles = GetIAssetBundle();
    if (bundles != nullptr)
    {
        const char* prefix = bundles->GetArchivePrefix();
        // Compares over the prefix's length only, so a folder at whatever depth inside an archive
        // passes.
        if (std::strncmp(folder.c_str(), prefix, std::strlen(prefix)) == 0)
        {
            // Bundled scenes keep their GI data in one folder beside the scenes' own.
            const core::string lightmaps =
                AppendPathName(DeleteLastPathNameComponent(DeleteLastPathNameComponent(folder)), "Lightmaps");
            // `path` is reused, so the message below names the last path tried. "archive:/A/B"
            // loses "B", then "A", and gains "Lightmaps".
            path = MakeGIFilePath(lightmaps, relativePath);
            if (accessor.Open(path.c_str(), kFileOpenRead))
                return true;
        }
    }
    if (!quiet)
        ErrorStringMsg("Failed opening GI file at relative path: '%s'. Absolute path: '%s'.\n", relativePath.c_str(),
                       path.c_str());
    return false;
}

core::string GetGIDataFolderForScenePath(const core::string& scenePath)
{
    // Only the last component loses its extension, so a dot in a folder's name stays:
    // "My.Maps/Level.zorva" gives "My.Maps/GI/Level".
    const core::string name = DeletePathNameExtension(GetLastPathNameComponent(scenePath));
    return AppendPathName(AppendPathName(DeleteLastPathNameComponent(scenePath), "GI"), name);
}

bool ReadHashFile(Enlighten::InputWorkspace*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                  bool quiet)
{
    // The `true` makes the kind per platform, so `platform` decides which file is opened.
    // kAllDataBlocks asks the reader for every block, unlike the "rsc" reader below.
    return hashfile::ReadObjectFile(out, folder, hash, "iws", true, platform, quiet,
                                    [](Geo::IGeoStream& stream) { return ReadInputWorkspace(stream, kAllDataBlocks); });
}

bool ReadHashFile(Enlighten::PrecomputedVisibilityData*& out, const core::string& folder, const Hash128& hash,
                  int32_t platform, bool quiet)
{
    // This kind has no platform part, so `platform` does not change which file is sought.
    return hashfile::ReadObjectFile(out, folder, hash, "vis", false, platform, quiet,
                                    [](Geo::IGeoStream& stream) { return ReadVisibilityData(stream); });
}

bool ReadHashFile(Enlighten::RadSystemCore*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                  bool quiet)
{
    // The engine loads the output map and the points' sky view only.
    return hashfile::ReadObjectFile(out, folder, hash, "rsc", true, platform, quiet,
                                    [](Geo::IGeoStream& stream) { return ReadRadSystemCore(stream, 4); });
}

bool ReadHashFile(Geo::GeoRGBXTexture*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                  bool quiet)
{
    return hashfile::ReadObjectFile(out, folder, hash, "rgb", false, platform, quiet,
                                    [](Geo::IGeoStream& stream)
                                    {
                                        auto* texture = new Geo::GeoRGBXTexture();
                                        if (texture != nullptr && !texture->ReadFromStream(stream))
                                        {
                                            // A texture whose read failed is released here,
                                            // because ReadObjectFile receives only the null and
                                            // could not free it.
                                            ReleaseRGBXTexture(texture);
                                            texture = nullptr;
                                        }
                                        return texture;
                                    });
}

bool ReadHashFile(ChartMask*& out, const core::string& folder, const Hash128& hash, int32_t platform, bool quiet)
{
    return hashfile::ReadObjectFile(out, folder, hash, "ecm", false, platform, quiet,
                                    [](Geo::IGeoStream& stream)
                                    {
                                        // ReadChartMask needs an existing mask to fill, so a 0 by
                                        // 0 one is made first. After a failed read it is
                                        // destroyed, and the null tells ReadObjectFile that the
                                        // file is bad.
                                        ChartMask* mask = CreateChartMask(0, 0);
                                        if (mask != nullptr && !ReadChartMask(*mask, stream))
                                        {
                                            DestroyChartMask(mask);
                                            mask = nullptr;
                                        }
                                        return mask;
                                    });
}

bool ReadHashFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const core::string& folder, const Hash128& hash,
                  int32_t platform, bool quiet)
{
    // The reader makes the object itself, so there is no half-filled one to destroy in this
    // lambda.
    return hashfile::ReadObjectFile(out, folder, hash, "caw", false, platform, quiet,
                                    [](Geo::IGeoStream& stream)
                                    { return ReadClusterAlbedoWorkspaceMaterialData(stream); });
}

bool ReadHashFile(Enlighten::RadProbeSetCore*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                  bool quiet)
{
    // The core of a probe set is stored per platform, while the "pos" file of the same set is
    // shared by all platforms.
    return hashfile::ReadObjectFile(out, folder, hash, "rpc", true, platform, quiet,
                                    [](Geo::IGeoStream& stream)
                                    { return ReadRadProbeSetCore(stream, kAllDataBlocks); });
}

bool ReadHashFile(ProbeSetPositions*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                  bool quiet)
{
    return hashfile::ReadObjectFile(out, folder, hash, "pos", false, platform, quiet,
                                    [](Geo::IGeoStream& stream)
                                    {
                                        // Made, filled or destroyed as chart masks are: the caller
                                        // gets positions whose read succeeded, or null.
                                        ProbeSetPositions* positions = CreateProbeSetPositions();
                                        if (positions != nullptr && !ReadProbeSetPositions(*positions, stream))
                                        {
                                            DestroyProbeSetPositions(positions);
                                            positions = nullptr;
                                        }
                                        return positions;
                                    });
}

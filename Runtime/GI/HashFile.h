#pragma once
// Finding and reading the baked GI data files of a scene. A file is named by the Hash128 of its GI system or
// probe set and by its kind: the first two hex digits of the hash as a folder, then the 32 digits and the kind's
// extension, which the per-platform kinds ("iws", "rsc", "rpc") follow with the platform's name ("a3/a3...iws.neo").
// A system is read from six kinds ("iws", "vis", "rsc", "rgb", "ecm", "caw"), a probe set from two ("rpc",
// "pos"). Each ReadHashFile opens, reads and closes one file on the caller's thread and answers through its
// output; a file that is missing or does not hold its object is reported, unless quiet.

#include "Platform/Enlighten/EnlightenData.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GI/GIDataObjects.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class FileAccessor;

core::string GetHashFileRelativePath(const Hash128& hash, const core::string& extension);
// The folder joined with the relative path; resolved through the file system unless the folder is absolute.
core::string MakeGIFilePath(const core::string& folder, const core::string& relativePath);
// Opens the file read-only. A folder inside a mounted asset bundle ("archive:/A/B") that lacks the file is tried
// again as the bundle's "Lightmaps" folder ("archive:/Lightmaps").
bool OpenHashFile(FileAccessor& accessor, const core::string& folder, const core::string& relativePath, bool quiet);
// A scene's GI data folder: the scene's folder, "GI", the scene's name without its extension
// ("Scenes/Level.zorva" gives "Scenes/GI/Level").
core::string GetGIDataFolderForScenePath(const core::string& scenePath);

// platform -1 is this build's own. False when the file is missing, or (unless quiet) does not hold its object;
// with quiet, a present file that fails answers true with a null object.
bool ReadHashFile(Enlighten::InputWorkspace*& out, const core::string& folder, const Hash128& hash,
                  int32_t platform = -1, bool quiet = false);
bool ReadHashFile(Enlighten::PrecomputedVisibilityData*& out, const core::string& folder, const Hash128& hash,
                  int32_t platform = -1, bool quiet = false);
bool ReadHashFile(Enlighten::RadSystemCore*& out, const core::string& folder, const Hash128& hash,
                  int32_t platform = -1, bool quiet = false);
bool ReadHashFile(Geo::GeoRGBXTexture*& out, const core::string& folder, const Hash128& hash, int32_t platform = -1,
                  bool quiet = false);
bool ReadHashFile(ChartMask*& out, const core::string& folder, const Hash128& hash, int32_t platform = -1,
                  bool quiet = false);
bool ReadHashFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const core::string& folder, const Hash128& hash,
                  int32_t platform = -1, bool quiet = false);
bool ReadHashFile(Enlighten::RadProbeSetCore*& out, const core::string& folder, const Hash128& hash,
                  int32_t platform = -1, bool quiet = false);
bool ReadHashFile(ProbeSetPositions*& out, const core::string& folder, const Hash128& hash, int32_t platform = -1,
                  bool quiet = false);

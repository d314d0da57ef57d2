#pragma once
// The GI data writer: bakes a scene's real-time GI data from a description of its lit surfaces and writes the
// eight kinds of GI data files under the scene's GI folder ("Assets/Scenes/X.zorva" gives
// "Assets/Scenes/GI/X"). A system is a set of parallelogram surfaces, each divided into texels of the system's
// output; every texel holds one sample point. The bake computes per pair of points of a system the form factor
// through which one lights the other (none where another surface lies between them), per point the part of its
// hemisphere open to the sky, and per probe the solid angle through which it sees each point of the scene. It also
// fills the lightmap settings' GI mapping for the scene (systems, atlases, probe sets, the renderers given) and
// makes damaged copies of the files for the readers' tests and the fuzz seeds.

#include "Platform/Enlighten/GeoBase.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gi_data_source
{
// Bounds of what the writer bakes: the pairs of a system grow with the square of its points.
constexpr int32_t kMaxOutputSize = 1024;
constexpr int32_t kMaxSystemPoints = 4096;

struct Surface
{
    // The surface is origin + u x edgeU + v x edgeV for u, v in [0, 1]; it faces edgeU x edgeV.
    Vector3f origin;
    Vector3f edgeU;
    Vector3f edgeV;
    int32_t texelsU = 1;
    int32_t texelsV = 1;
    // The output texel of the point at the origin's corner; u runs along x, v along y.
    int32_t outputX = 0;
    int32_t outputY = 0;
    // Index into the system's materials.
    uint32_t material = 0;
};

struct System
{
    // Names the system's GeoGuid, with the scene's path.
    std::string name;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    std::vector<Surface> surfaces;
    // The GeoGuids of the system's materials: the instance hashes of its renderers. At least one.
    std::vector<Hash128> materials;
    int32_t atlas = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    // Appended to the mapping as the system's renderers (their system index is set).
    std::vector<EnlightenRendererInformation> renderers;
};

struct ProbeSet
{
    std::string name;
    std::vector<Vector3f> positions;
};

struct Scene
{
    std::string scenePath;
    // Edge of each square atlas.
    std::vector<int32_t> atlases;
    std::vector<System> systems;
    std::vector<ProbeSet> probeSets;
};

// The kinds in the order a system's files are read, then a probe set's.
enum Kind
{
    kKindInputWorkspace,
    kKindVisibility,
    kKindSystemCore,
    kKindRGBXTexture,
    kKindChartMask,
    kKindMaterialData,
    kKindProbeSetCore,
    kKindProbeSetPositions,
    kKindCount
};
// "iws.neo", "vis", ... as the file names carry them.
const char* GetKindExtension(Kind kind);

struct File
{
    Kind kind;
    // Under the scene's GI folder.
    std::string relativePath;
    std::vector<uint8_t> bytes;
};

struct SceneData
{
    // The scene's GI folder, relative to the player data folder.
    std::string folder;
    // Six per system, then two per probe set, in scene order.
    std::vector<File> files;
    std::vector<Hash128> systemHashes;
    std::vector<Geo::GeoGuid> systemGuids;
    std::vector<Hash128> probeSetHashes;
    std::vector<Geo::GeoGuid> probeSetGuids;
};

// Bakes the scene; false with `error` for a description outside the bounds or inconsistent. The mapping's
// systems, atlases, probe sets and renderers are replaced by the scene's.
bool BakeScene(const Scene& scene, SceneData& data, EnlightenSceneMapping& mapping, std::string& error);
// Writes every file under rootFolder/data.folder.
bool WriteSceneData(const SceneData& data, const std::string& rootFolder, std::string& error);

// A copy of one file with a fault of one kind; `readable` says whether the file's reader still accepts it.
struct DamagedFile
{
    std::string name;
    size_t file;
    std::vector<uint8_t> bytes;
    bool readable;
};
// Damaged copies of the first system's and the first probe set's files.
std::vector<DamagedFile> MakeDamagedFiles(const SceneData& data);

// Two systems on one atlas and one probe set: a room open at the front and the top, its floor and left side one
// system (one material), its back wall and right side the other (a material each), and four probes inside.
Scene MakeTwoSystemScene(const std::string& scenePath);
} // namespace gi_data_source

/*
 * Works out the albedo and emission of a system's sample points, from textures and from materials
 * whose emission is set at run time. Colours move in two stages: the Initialise functions sample a
 * texture into a buffer's staged colours, and the Update functions copy these, or a dynamic
 * material's emission, to the applied colours that the getters expose. The dynamic state of the
 * materials lives in a separate workspace. Everything sits in 16-byte aligned memory from the
 * user, headed by a magic and a count that are checked on each use against the material data
 * passed in.
 */
#include "Platform/Enlighten/EnlightenMaterials.h"

#include "Platform/Enlighten/EnlightenPayloads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
// Albedo and emissive buffers have the same layout, so the magic is all that tells one from the
// other when an opaque pointer comes back.
constexpr uint32_t kWorkspaceMagic = 0x574D445Au; // "ZDMW"
constexpr uint32_t kAlbedoMagic = 0x4C42415Au;    // "ZABL"
constexpr uint32_t kEmissiveMagic = 0x4D45455Au;  // "ZEEM"

struct BlockHeader
{
    uint32_t magic;
    // Materials in a workspace, points in an albedo or emissive buffer.
    uint32_t count;
    // Raised by ApplyStaged for buffers; in a workspace it stays 0.
    uint32_t updateCount;
    uint32_t reserved;
};

struct MaterialState
{
    // Used for the material's points only while dynamic is not 0.
    float emissive[4];
    uint32_t dynamic;
    uint32_t reserved[3];
};

constexpr uint64_t RoundUp16(uint64_t bytes)
{
    // 24 becomes 32, and 32 stays 32.
    return (bytes + 15) & ~uint64_t(15);
}

// Header, the points' output texels, then the staged and the applied colours.
uint64_t BufferBytes(uint64_t pointCount)
{
    // Must describe the same arrangement as LayOutBuffer. The texels are padded so that the
    // colours after them start on a 16-byte boundary; the two colour arrays together take 32 bytes
    // per point.
    return sizeof(BlockHeader) + RoundUp16(pointCount * sizeof(ProjectedPoint)) + 2 * pointCount * 4 * sizeof(float);
}

struct BufferLayout
{
    BlockHeader* header;
    ProjectedPoint* texels;
    // Written by the Initialise functions and not visible through the getters until an Update
    // call.
    float (*staged)[4];
    float (*applied)[4];
};

BufferLayout LayOutBuffer(void* memory, uint32_t pointCount)
{
    auto* bytes = static_cast<uint8_t*>(memory);
    BufferLayout layout;
    layout.header = reinterpret_cast<BlockHeader*>(bytes);
    layout.texels = reinterpret_cast<ProjectedPoint*>(bytes + sizeof(BlockHeader));
    auto* colours = bytes + sizeof(BlockHeader) + RoundUp16(uint64_t(pointCount) * sizeof(ProjectedPoint));
    layout.staged = reinterpret_cast<float(*)[4]>(colours);
    // The applied colours follow the staged ones without a gap: with 10 points they start 160
    // bytes later.
    layout.applied = reinterpret_cast<float(*)[4]>(colours + uint64_t(pointCount) * 4 * sizeof(float));
    return layout;
}

uint32_t CalcBufferSize(const InputWorkspace* workspace)
{
    InputWorkspaceView view;
    if (!GetInputWorkspaceView(workspace, view))
        return 0;
    const uint64_t bytes = BufferBytes(uint32_t(view.pointCount));
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

void* CreateBuffer(const InputWorkspace* workspace, void* memory, uint32_t magic)
{
    InputWorkspaceView view;
    // A workspace whose buffer size would not fit 32 bits is refused too, since CalcBufferSize
    // answers 0 for it.
    if (memory == nullptr || (reinterpret_cast<uintptr_t>(memory) & 15) != 0 || CalcBufferSize(workspace) == 0 ||
        !GetInputWorkspaceView(workspace, view))
        return nullptr;
    const BufferLayout layout = LayOutBuffer(memory, uint32_t(view.pointCount));
    *layout.header = BlockHeader{magic, uint32_t(view.pointCount), 0, 0};
    // The buffer keeps its own copy of the texels, so sampling a texture later does not need the
    // input workspace.
    std::memcpy(layout.texels, view.texels, size_t(view.pointCount) * sizeof(ProjectedPoint));
    // Eight floats per point clear the staged and the applied colours in one go, which relies on
    // the two arrays being adjacent.
    std::memset(layout.staged, 0, size_t(view.pointCount) * 8 * sizeof(float));
    return memory;
}

// The buffer's layout when it is one of that kind made for the material data's points.
bool OpenBuffer(const void* buffer, uint32_t magic, const ClusterAlbedoWorkspaceMaterialData* materialData,
                BufferLayout& layout, MaterialDataView* materials)
{
    if (buffer == nullptr)
        return false;
    const auto* header = static_cast<const BlockHeader*>(buffer);
    if (header->magic != magic)
        return false;
    // The material data lists one material per point, so its count must equal the buffer's before
    // a point may index it. GetColours passes null for materials and skips this, as it needs only
    // the buffer.
    if (materials != nullptr &&
        (!GetMaterialDataView(materialData, *materials) || uint32_t(materials->clusterCount) != header->count))
        return false;
    layout = LayOutBuffer(const_cast<void*>(buffer), header->count);
    return true;
}

struct WorkspaceLayout
{
    BlockHeader* header;
    MaterialState* materials;
};

bool OpenWorkspace(const void* workspace, const MaterialDataView& materials, WorkspaceLayout& layout)
{
    if (workspace == nullptr)
        return false;
    auto* header = static_cast<BlockHeader*>(const_cast<void*>(workspace));
    // With equal counts, a material index checked against the material data is also valid in the
    // state array.
    if (header->magic != kWorkspaceMagic || header->count != uint32_t(materials.materialCount))
        return false;
    layout.header = header;
    layout.materials = reinterpret_cast<MaterialState*>(header + 1);
    return true;
}

// The instance's material, through the lookup workspace: the material indices in identifier order.
int32_t FindMaterial(const MaterialDataView& materials, const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh,
                     const Geo::GeoGuid& material, void* lookupWorkspace)
{
    // Only the instance identifier selects a material; the call finds nothing unless the other two
    // are all ones.
    if (lookupWorkspace == nullptr || !mesh.IsAllOnes() || !material.IsAllOnes())
        return -1;
    auto* order = static_cast<uint32_t*>(lookupWorkspace);
    // The lookup workspace is scratch memory, rebuilt on each call. It needs no prior contents,
    // but room for one uint32_t per material, and two calls running at once must not share it.
    for (int32_t i = 0; i < materials.materialCount; ++i)
        order[i] = uint32_t(i);
    const Geo::GeoGuid* guids = materials.materialGuids;
    std::sort(order, order + materials.materialCount, [guids](uint32_t a, uint32_t b) { return guids[a] < guids[b]; });
    const uint32_t* found =
        std::lower_bound(order, order + materials.materialCount, instance,
                         [guids](uint32_t index, const Geo::GeoGuid& key) { return guids[index] < key; });
    // lower_bound stops at the first identifier not below the key, so the end and then equality
    // must be tested. The answer is the index in the material data, not the sorted position: for
    // identifiers C, A, B the order is 1, 2, 0, and a search for B stops at position 1 and returns
    // 2. Among duplicates, which one is returned is not fixed.
    return found != order + materials.materialCount && guids[*found] == instance ? int32_t(*found) : -1;
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half >> 15) << 31;
    const int32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    float magnitude;
    // Exponent 0 holds zero and the subnormals, which have no implicit leading bit, so 0x0001 is
    // 2^-24. Exponent 31 holds infinity and NaN. Otherwise the leading bit 0x400 is added: 0x3C00
    // has exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1.
    if (exponent == 0)
        magnitude = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        magnitude = mantissa == 0 ? INFINITY : NAN;
    else
        magnitude = std::ldexp(float(mantissa | 0x400), exponent - 25);
    // The sign is set in the bit pattern, so negative zero keeps it as well.
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof(bits));
    bits |= sign;
    std::memcpy(&magnitude, &bits, sizeof(bits));
    return magnitude;
}

bool IsUsableTexture(const InputTexture& texture, int32_t bytesPerTexel, int32_t reduction)
{
    // Rows may be padded but not shorter than their texels. The product is taken in 64 bits so
    // that a large width cannot wrap past the test.
    return texture.data != nullptr && texture.width >= 1 && texture.height >= 1 && reduction >= 0 && reduction <= 30 &&
           int64_t(texture.rowBytes) >= int64_t(texture.width) * bytesPerTexel;
}

const uint8_t* TexelOf(const InputTexture& texture, int32_t bytesPerTexel, int32_t reduction,
                       const ProjectedPoint& point)
{
    // The points store full-size output texels, and the shift brings them to the reduced texture.
    // The clamp covers textures smaller than that: x = 37 with reduction 2 gives 9, and a texture
    // 8 wide uses column 7.
    const int32_t x = std::min(point.x >> reduction, texture.width - 1);
    const int32_t y = std::min(point.y >> reduction, texture.height - 1);
    return static_cast<const uint8_t*>(texture.data) + int64_t(y) * texture.rowBytes + int64_t(x) * bytesPerTexel;
}

// A buffer with the material data and workspace it was made for.
struct MaterialContext
{
    MaterialDataView view;
    WorkspaceLayout workspace;
    BufferLayout buffer;
};

bool OpenMaterialContext(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                         const void* buffer, uint32_t magic, MaterialContext& context)
{
    // The order matters: OpenBuffer fills the material view that OpenWorkspace then compares with.
    return OpenBuffer(buffer, magic, materialData, context.buffer, &context.view) &&
           OpenWorkspace(workspace, context.view, context.workspace);
}

// Each point's staged colour from its texel of the texture.
template <class Decode>
bool StageFromTexture(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                      const InputTexture& texture, int32_t reduction, void* buffer, uint32_t magic,
                      int32_t bytesPerTexel, Decode decode)
{
    MaterialContext context;
    // All checks come before the first write, so a refused call leaves the staged colours as they
    // were.
    if (!IsUsableTexture(texture, bytesPerTexel, reduction) ||
        !OpenMaterialContext(workspace, materialData, buffer, magic, context))
        return false;
    for (uint32_t i = 0; i < context.buffer.header->count; ++i)
        decode(TexelOf(texture, bytesPerTexel, reduction, context.buffer.texels[i]), context.buffer.staged[i]);
    return true;
}

// Each point's applied colour from the one `source` names, then one more update counted.
template <class Source>
bool ApplyStaged(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* buffer,
                 uint32_t magic, Source source)
{
    MaterialContext context;
    if (!OpenMaterialContext(workspace, materialData, buffer, magic, context))
        return false;
    for (uint32_t i = 0; i < context.buffer.header->count; ++i)
        std::memcpy(context.buffer.applied[i], source(context, i), 4 * sizeof(float));
    // Counts each successful pass, whether or not a colour changed, so a reader can compare counts
    // to learn that an update ran.
    ++context.buffer.header->updateCount;
    return true;
}

bool GetColours(const void* buffer, uint32_t magic, BufferColours& colours)
{
    BufferLayout layout;
    if (!OpenBuffer(buffer, magic, nullptr, layout, nullptr))
        return false;
    colours.pointCount = int32_t(layout.header->count);
    colours.updateCount = layout.header->updateCount;
    // Points into the buffer, so the colours seen through it change with the next update and end
    // with the buffer's memory.
    colours.colours = layout.applied;
    return true;
}
} // namespace

uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    MaterialDataView view;
    if (!GetMaterialDataView(materialData, view))
        return 0;
    // 16 bytes of header and 32 per material, so 10 materials need 336.
    const uint64_t bytes = sizeof(BlockHeader) + uint64_t(view.materialCount) * sizeof(MaterialState);
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         void* memory)
{
    MaterialDataView view;
    if (memory == nullptr || (reinterpret_cast<uintptr_t>(memory) & 15) != 0 ||
        CalcDynamicMaterialWorkspaceSize(materialData) == 0 || !GetMaterialDataView(materialData, view))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(memory);
    *header = BlockHeader{kWorkspaceMagic, uint32_t(view.materialCount), 0, 0};
    // Materials start as not dynamic, with black emission.
    std::memset(header + 1, 0, size_t(view.materialCount) * sizeof(MaterialState));
    return static_cast<DynamicMaterialWorkspace*>(memory);
}

uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return CalcBufferSize(workspace);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    return static_cast<AlbedoBuffer*>(CreateBuffer(workspace, memory, kAlbedoMagic));
}

uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    return CalcBufferSize(workspace);
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    return static_cast<EmissiveBuffer*>(CreateBuffer(workspace, memory, kEmissiveMagic));
}

uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    MaterialDataView view;
    if (!GetMaterialDataView(materialData, view))
        return 0;
    // At least 16 bytes, so that a set without materials still gets a usable size and 0 is left to
    // mean failure. 3 materials give 16, 10 give 40.
    const uint64_t bytes = std::max<uint64_t>(16, uint64_t(view.materialCount) * sizeof(uint32_t));
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh,
                                         const Geo::GeoGuid& material, void* lookupWorkspace)
{
    MaterialDataView view;
    WorkspaceLayout layout;
    if (!GetMaterialDataView(materialData, view) || !OpenWorkspace(workspace, view, layout))
        return false;
    const int32_t index = FindMaterial(view, instance, mesh, material, lookupWorkspace);
    if (index < 0)
        return false;
    // The emission is not touched: unless a colour was set before, the material's points turn
    // black at the next UpdateEmissiveBuffer, until SetMaterialEmissiveColour supplies one.
    layout.materials[index].dynamic = 1;
    return true;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace,
                               const ClusterAlbedoWorkspaceMaterialData* materialData, const Geo::GeoGuid& instance,
                               const Geo::GeoGuid& mesh, const Geo::GeoGuid& material, const float colour[4],
                               void* lookupWorkspace)
{
    MaterialDataView view;
    WorkspaceLayout layout;
    if (colour == nullptr || !GetMaterialDataView(materialData, view) || !OpenWorkspace(workspace, view, layout))
        return false;
    const int32_t index = FindMaterial(view, instance, mesh, material, lookupWorkspace);
    // A material must first be made dynamic with InitialiseMaterialEmissiveAsDynamic; otherwise
    // the colour is refused, not kept for later.
    if (index < 0 || layout.materials[index].dynamic == 0)
        return false;
    // Changes the workspace only. The points show the colour after the next UpdateEmissiveBuffer.
    std::memcpy(layout.materials[index].emissive, colour, sizeof(float) * 4);
    return true;
}

bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                       const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const InputTexture& texture, int32_t reduction, AlbedoBuffer* buffer)
{
    return StageFromTexture(workspace, materialData, texture, reduction, buffer, kAlbedoMagic, 4,
                            [](const uint8_t* texel, float* staged)
                            {
                                // Four 8-bit channels are scaled to 0 to 1: 255 becomes 1 and 51
                                // becomes 0.2.
                                for (int c = 0; c < 4; ++c)
                                    staged[c] = float(texel[c]) / 255.0f;
                            });
}

bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const InputTexture& texture, int32_t reduction, EmissiveBuffer* buffer)
{
    return StageFromTexture(workspace, materialData, texture, reduction, buffer, kEmissiveMagic, 8,
                            [](const uint8_t* texel, float* staged)
                            {
                                for (int c = 0; c < 4; ++c)
                                {
                                    uint16_t half;
                                    // Copied bytewise because the row layout does not promise the
                                    // alignment of a uint16_t.
                                    std::memcpy(&half, texel + 2 * c, sizeof(half));
                                    // The finite test below must come before the clamp, since
                                    // std::max with a NaN as first argument returns the NaN.
                                    // Infinity, NaN and -0.5 all end as 0.
                                    const float value = HalfToFloat(half);
                                    // Emission is light leaving a surface: never negative, never unbounded.
                                    staged[c] = std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
                                }
                            });
}

bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace,
                        const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer)
{
    // The workspace adds nothing to the albedo, yet it must still match the material data or the
    // update is refused.
    return ApplyStaged(workspace, materialData, buffer, kAlbedoMagic,
                       [](const MaterialContext& context, uint32_t point) { return context.buffer.staged[point]; });
}

bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace,
                          const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* buffer)
{
    // A material made dynamic gives its points its own emission instead of the texture's.
    return ApplyStaged(workspace, materialData, buffer, kEmissiveMagic,
                       [](const MaterialContext& context, uint32_t point) -> const float*
                       {
                           // Needs no bounds check here: GetMaterialDataView has limited the index
                           // to the material count, and OpenWorkspace has matched that count with
                           // the states.
                           const MaterialState& material =
                               context.workspace.materials[context.view.clusterMaterials[point]];
                           return material.dynamic ? material.emissive : context.buffer.staged[point];
                       });
}

bool GetAlbedoColours(const AlbedoBuffer* buffer, BufferColours& colours)
{
    // The magic makes this refuse an emissive buffer passed through a cast.
    return GetColours(buffer, kAlbedoMagic, colours);
}

bool GetEmissiveColours(const EmissiveBuffer* buffer, BufferColours& colours)
{
    return GetColours(buffer, kEmissiveMagic, colours);
}
} // namespace Enlighten

/*
 * Turns streams of baked GI data into objects in memory and frees them again. The four kit readers
 * describe to ReadKitObject where the header goes and which blocks follow; it checks the envelope,
 * allocates, fills the header and passes the blocks in order to ReadDataBlock, which loads or
 * skips them. A failure after allocation ends in that kind's release function, so the caller gets
 * a filled object or null. Chart masks and probe-set positions are instead created first, filled
 * by a reader that returns a bool, and destroyed by the caller even when the read failed.
 */
#include "Runtime/GI/GIDataObjects.h"

#include "Platform/Enlighten/GeoMemory.h"
#include "Platform/Enlighten/GeoMessages.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <new>

namespace
{
namespace gidataobjects
{
// Reads the magic and the version; a wrong magic is reported, a wrong version is not.
bool ReadEnvelope(Geo::IGeoStream& stream, uint32_t expectedVersion, const char* kind)
{
    uint32_t magic = 0, version = 0;
    Geo::ReadValue(stream, magic);
    Geo::ReadValue(stream, version);
    if (magic != GI_DATA_MAGIC)
    {
        Geo::GeoPrintf(Geo::eGeoMessageTypeError, "%s failed : invalid data format", kind);
        return false;
    }
    return version == expectedVersion;
}

// The object is built in place in kit memory, so it must never be deleted: its owner calls the
// destructor by hand and then frees the memory through the kit. Null when the allocation fails.
template <class T> T* AllocateKitObject(size_t alignment, const char* text)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(T), alignment, text);
    return memory != nullptr ? new (memory) T() : nullptr;
}

// Where a kit object's header goes and which of its blocks are read always, which by mask bit.
struct KitObjectLayout
{
    // The header need not start at the object itself: the two core kinds point this at their
    // m_MetaData member.
    void* header;
    uint32_t headerSize;
    Enlighten::DataBlock* required[2];
    size_t requiredCount;
    Enlighten::DataBlock* optional[5];
    // Runs parallel to optional: bits[i] is the mask bit of optional[i], and both follow the order
    // of the blocks in the stream. It may be null only when optionalCount is 0.
    const uint32_t* bits;
    size_t optionalCount;
};

// The envelope, the header over the object's start, then its blocks. A stream found short or bad afterwards
// refuses the object, reported with the kind's corrupt-data message when it has one.
template <class T, class Describe, class Release>
T* ReadKitObject(Geo::IGeoStream& stream, uint32_t version, const char* kind, size_t alignment, const char* text,
                 uint32_t mask, bool reportCorrupt, Describe describe, Release release)
{
    if (!ReadEnvelope(stream, version, kind))
        return nullptr;
    T* object = AllocateKitObject<T>(alignment, text);
    if (object == nullptr)
        return nullptr;
    // Describe runs before the header is read, so whatever it sets inside the header's bytes is
    // replaced by the stream, while values outside them stay.
    const KitObjectLayout layout = describe(*object);
    // The header is asked for as one element of headerSize bytes, so a result of 1 means it came
    // in whole and a partial header counts as a failure.
    bool read = stream.Read(layout.header, layout.headerSize, 1) == 1;
    // The always-read blocks go through the same checks as optional ones that are asked for.
    for (size_t i = 0; read && i < layout.requiredCount; ++i)
        read = ReadDataBlock(*layout.required[i], stream, 1, 1);
    // Skipped blocks still have to be walked, since the next block starts where the last one ends.
    // With a mask of 8, a system core loads its high-quality block (bit 8) and steps over the
    // environment visibility (4) and the debug data (1).
    for (size_t i = 0; read && i < layout.optionalCount; ++i)
        read = ReadDataBlock(*layout.optional[i], stream, mask, layout.bits[i]);
    if (read && stream.IsOk())
        return object;
    if (reportCorrupt)
        Geo::GeoPrintf(Geo::eGeoMessageTypeError, "%s failed : corrupt data", kind);
    // The release visits each block of the object, also those the loops never reached, so a block
    // that was not read must still hold a null start from construction.
    release(object);
    return nullptr;
}

// The length and type are cleared with the pointer, so a block never describes a payload that has
// been freed. Takes an array of pointers because the blocks are separate members of their object.
template <size_t N> void FreeBlocks(Enlighten::DataBlock* const (&blocks)[N])
{
    for (Enlighten::DataBlock* block : blocks)
    {
        GEO_ALIGNED_FREE(block->m_DataStart, "block->m_DataStart");
        block->m_DataStart = nullptr;
        block->m_Length = 0;
        block->m_Type = 0;
    }
}

} // namespace gidataobjects
} // namespace

// The eight bytes of type, platform and length are consumed even for a block that is not wanted.
// After false the stream stands somewhere inside the block, so nothing more can be read from it.
bool ReadDataBlock(Enlighten::DataBlock& block, Geo::IGeoStream& stream, uint32_t requestedMask, uint32_t blockBit)
{
    uint16_t type = 0, platform = 0;
    int32_t length = 0;
    if (!Geo::ReadValue(stream, type) || !Geo::ReadValue(stream, platform) || !Geo::ReadValue(stream, length))
        return false;
    // Before anything is allocated or skipped: a length the file cannot hold is a damaged file.
    if (length < 0 || length > Geo::GetRemainingLength(stream))
        return false;
    // A skipped block is left exactly as it was; only the stream moves. ReadKitObject passes 1 for
    // both mask and bit to force a load.
    if ((requestedMask & blockBit) == 0)
        return stream.Skip(length);
    block.m_Type = type;
    block.m_PlatformId = platform;
    block.m_Length = length;
    block.m_DataStart = nullptr;
    // Negative lengths were refused above, so this is a length of 0: the type and platform are
    // kept and the start stays null.
    if (length < 1)
        return true;
    block.m_DataStart = GEO_ALIGNED_MALLOC(size_t(length), Enlighten::DataBlock::GetRequiredAlignment(),
                                           "block->m_Length block->GetRequiredAlignment()");
    // When the read comes up short the new payload stays in the block, and whoever owns the block
    // has to free it. ReadKitObject does so through its release function.
    return block.m_DataStart != nullptr && stream.Read(block.m_DataStart, size_t(length), 1) == 1;
}

Enlighten::InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t mask)
{
    return gidataobjects::ReadKitObject<Enlighten::InputWorkspace>(
        stream, kInputWorkspaceVersion, "ReadInputWorkspace", 8, "InputWorkspace", mask, true,
        [](Enlighten::InputWorkspace& workspace)
        {
            workspace.m_SystemId = Geo::GeoGuid::AllOnes();
            return gidataobjects::KitObjectLayout{
                &workspace,
                kInputWorkspaceHeaderSize,
                {&workspace.m_InputWorkspacePrecomp},
                1,
                {&workspace.m_ProjectedPointData, &workspace.m_ClusteringData, &workspace.m_DebugData},
                kInputWorkspaceBlockBits,
                3};
        },
        ReleaseInputWorkspace);
}

Enlighten::RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t mask)
{
    return gidataobjects::ReadKitObject<Enlighten::RadSystemCore>(
        stream, kRadSystemCoreVersion, "ReadRadSystemCore", 8, "RadSystemCore", mask, true,
        [](Enlighten::RadSystemCore& core)
        {
            return gidataobjects::KitObjectLayout{
                &core.m_MetaData,
                kRadSystemCoreHeaderSize,
                {&core.m_RadiosityPrecomp},
                1,
                {&core.m_HighQualityPrecomp, &core.m_EnvironmentVisibility, &core.m_DebugData},
                kRadSystemCoreBlockBits,
                3};
        },
        ReleaseRadSystemCore);
}

Enlighten::RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t mask)
{
    return gidataobjects::ReadKitObject<Enlighten::RadProbeSetCore>(
        stream, kRadProbeSetCoreVersion, "ReadRadProbeSetCore", 16, "RadProbeSetCore", mask, true,
        [](Enlighten::RadProbeSetCore& core)
        {
            // This kind has no always-read block, so a mask of 0 gives an object with just its
            // header filled.
            return gidataobjects::KitObjectLayout{&core.m_MetaData,
                                                  kRadProbeSetCoreHeaderSize,
                                                  {},
                                                  0,
                                                  {&core.m_ProbeSetPrecomp, &core.m_EntireProbeSetPrecomp,
                                                   &core.m_InterpolationData, &core.m_VisibilityData,
                                                   &core.m_ProbeSetDebugData},
                                                  kRadProbeSetCoreBlockBits,
                                                  5};
        },
        ReleaseRadProbeSetCore);
}

Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
{
    // Refused when short like the other kinds, but the kit has no message of its own for it.
    return gidataobjects::ReadKitObject<Enlighten::ClusterAlbedoWorkspaceMaterialData>(
        stream, kClusterAlbedoWorkspaceMaterialDataVersion, "ReadClusterAlbedoWorkspaceMaterialData", 8,
        "ClusterAlbedoWorkspaceMaterialData", 0, false,
        [](Enlighten::ClusterAlbedoWorkspaceMaterialData& data)
        {
            data.m_SystemId = Geo::GeoGuid::AllOnes();
            return gidataobjects::KitObjectLayout{&data,
                                                  kClusterAlbedoWorkspaceMaterialDataHeaderSize,
                                                  {&data.m_ClusterMaterials, &data.m_MaterialGuids},
                                                  2,
                                                  {},
                                                  nullptr,
                                                  0};
        },
        ReleaseClusterAlbedoWorkspaceMaterialData);
}

Enlighten::PrecomputedVisibilityData* ReadVisibilityData(Geo::IGeoStream& stream)
{
    // There is no magic or version here, so the length check and the kit's validation are what
    // refuse a wrong stream.
    int32_t length = 0;
    if (!Geo::ReadValue(stream, length) || length < 0 || length > Geo::GetRemainingLength(stream))
        return nullptr;
    void* blob = GEO_ALIGNED_MALLOC(size_t(length), 16, "visLength 16");
    if (blob == nullptr)
        return nullptr;
    // The blob is the object: no constructor runs on it and no destructor is called later, and
    // freeing this one allocation frees all of it.
    auto* visibility = static_cast<Enlighten::PrecomputedVisibilityData*>(blob);
    const bool read = length == 0 || stream.Read(blob, size_t(length), 1) == 1;
    // A length of 0 skips the read but not the validation, so the kit decides whether an empty
    // blob is accepted.
    if (!read || !stream.IsOk() || !Enlighten::ValidatePrecomputedVisibilityData(visibility, size_t(length)))
    {
        ReleaseVisibilityData(visibility);
        return nullptr;
    }
    return visibility;
}

void ReleaseInputWorkspace(Enlighten::InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return;
    Enlighten::DataBlock* const blocks[4] = {&workspace->m_InputWorkspacePrecomp, &workspace->m_ProjectedPointData,
                                             &workspace->m_ClusteringData, &workspace->m_DebugData};
    gidataobjects::FreeBlocks(blocks);
    // The payloads are freed first because their pointers live inside the workspace. The
    // destructor is called by hand to match the placement new in AllocateKitObject.
    workspace->~InputWorkspace();
    GEO_ALIGNED_FREE(workspace, "InputWorkspace inputWorkspace");
}

void ReleaseRadSystemCore(Enlighten::RadSystemCore* core)
{
    if (core == nullptr)
        return;
    // Lists the always-read block with the optional ones; a block added to the core must be added
    // here too, or its payload leaks.
    Enlighten::DataBlock* const blocks[4] = {&core->m_RadiosityPrecomp, &core->m_HighQualityPrecomp,
                                             &core->m_EnvironmentVisibility, &core->m_DebugData};
    gidataobjects::FreeBlocks(blocks);
    core->~RadSystemCore();
    GEO_ALIGNED_FREE(core, "RadSystemCore system");
}

void ReleaseRadProbeSetCore(Enlighten::RadProbeSetCore* core)
{
    if (core == nullptr)
        return;
    Enlighten::DataBlock* const blocks[5] = {&core->m_ProbeSetPrecomp, &core->m_EntireProbeSetPrecomp,
                                             &core->m_InterpolationData, &core->m_VisibilityData,
                                             &core->m_ProbeSetDebugData};
    gidataobjects::FreeBlocks(blocks);
    core->~RadProbeSetCore();
    GEO_ALIGNED_FREE(core, "RadProbeSetCore probeSet");
}

void ReleaseClusterAlbedoWorkspaceMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData)
{
    if (materialData == nullptr)
        return;
    // The second block's payload first, as the kit laid them out.
    Enlighten::DataBlock* const blocks[2] = {&materialData->m_MaterialGuids, &materialData->m_ClusterMaterials};
    gidataobjects::FreeBlocks(blocks);
    materialData->~ClusterAlbedoWorkspaceMaterialData();
    GEO_ALIGNED_FREE(materialData, "ClusterAlbedoWorkspaceMaterialData materialData");
}

void ReleaseVisibilityData(Enlighten::PrecomputedVisibilityData* visibility)
{
    GEO_ALIGNED_FREE(visibility, "visibilityData");
}

void ReleaseRGBXTexture(Geo::GeoRGBXTexture* texture)
{
    // Unlike the kit objects above, the texture goes through plain delete, so it has to come from
    // new.
    delete texture;
}

ChartMask* CreateChartMask(int32_t width, int32_t height)
{
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass as an
    // empty mask.
    const int64_t count = int64_t(width) * height;
    if (count > INT32_MAX)
        return nullptr;
    auto* mask = static_cast<ChartMask*>(ZORVA_MALLOC_ALIGNED(kMemGI, sizeof(ChartMask), 16));
    mask->ids = nullptr;
    mask->width = width;
    mask->height = height;
    // With a width or height of 0 the mask keeps its size but has no identifiers, so ids must be
    // tested before it is indexed.
    if (count >= 1)
        mask->ids = static_cast<int32_t*>(ZORVA_MALLOC_ALIGNED(kMemGI, size_t(count) * sizeof(int32_t), 16));
    return mask;
}

void DestroyChartMask(ChartMask* mask)
{
    if (mask == nullptr)
        return;
    // The identifiers go first, as their pointer is stored in the mask.
    ZORVA_FREE(kMemGI, mask->ids);
    ZORVA_FREE(kMemGI, mask);
}

bool ReadChartMask(ChartMask& mask, Geo::IGeoStream& stream)
{
    int32_t width = 0, height = 0;
    if (stream.Read(&width, sizeof(width), 1) != 1 || stream.Read(&height, sizeof(height), 1) != 1)
        return false;
    // Each size is tested by itself because two negative ones have a positive product: -2 x -3
    // would look like 6 texels.
    if (width < 0 || height < 0)
        return false;
    const int64_t count = int64_t(width) * height;
    // A 100 x 100 mask needs 40000 more bytes in the stream; with fewer it is refused here, before
    // any memory is taken.
    if (count > INT32_MAX || count * int64_t(sizeof(int32_t)) > Geo::GetRemainingLength(stream))
        return false;
    // The old identifiers are dropped only after all size checks, so a refused size leaves the
    // mask as it was.
    ZORVA_FREE(kMemGI, mask.ids);
    mask.ids = nullptr;
    mask.width = width;
    mask.height = height;
    if (count < 1)
        return true;
    mask.ids = static_cast<int32_t*>(ZORVA_MALLOC_ALIGNED(kMemGI, size_t(count) * sizeof(int32_t), 16));
    // On a short read the mask already has its new size and buffer but only part of the contents.
    // It still owns the buffer, and DestroyChartMask frees it.
    return stream.Read(mask.ids, sizeof(int32_t), size_t(count)) == size_t(count);
}

ProbeSetPositions* CreateProbeSetPositions()
{
    return gidataobjects::AllocateKitObject<ProbeSetPositions>(8, "ProbeSetPositions");
}

void DestroyProbeSetPositions(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    // The array's storage and the header have different owners, so the array gives its storage
    // back before the header's memory goes to the kit.
    positions->positions.clear_dealloc();
    positions->~ProbeSetPositions();
    GEO_ALIGNED_FREE(positions, "ProbeSetPositions ptr");
}

bool ReadProbeSetPositions(ProbeSetPositions& positions, Geo::IGeoStream& stream)
{
    uint32_t count = 0;
    if (stream.Read(&count, sizeof(count), 1) != 1)
        return false;
    // The multiplication is done in 64 bits, where even the largest 32-bit count cannot overflow.
    // A count of 5 needs 80 bytes to remain.
    if (uint64_t(count) * sizeof(Vector4f) > uint64_t(Geo::GetRemainingLength(stream)))
        return false;
    // The new elements are left unset because the read fills them; after a short read the tail
    // holds no meaningful positions, so the array must not be used when this returns false.
    positions.positions.resize_uninitialized(count);
    return count == 0 || stream.Read(positions.positions.data(), sizeof(Vector4f), count) == count;
}

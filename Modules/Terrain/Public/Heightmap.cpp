/*
 * Turns a level count into a square grid of 16-bit heights and keeps what is computed from it:
 * patch errors and height ranges, a physics height field and a copy on the GPU. The level count
 * comes first, because grid size, patch count and patch numbering are all worked out from it.
 * RecomputePatches then runs from fine levels to coarse, since a coarse height range is merged
 * from finer ones. A new resolution replaces the samples, rebuilds an existing physics field and
 * drops the GPU copy, whereas writing a raw sample updates none of the derived data. Height and
 * normal queries read the samples directly, clamping at the edge or stepping into a neighbouring
 * terrain.
 */
#include "Modules/Terrain/Public/Heightmap.h"

#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// Neither shown nor saved, and kept out of unloading passes.
constexpr uint32_t kHeightmapTextureHideFlags = 125;
constexpr const char* kHeightmapTextureName = "TerrainHeightMap";

// The extra sample closes the last patch, as adjacent patches share their border samples: level 1
// gives 33 samples a side, level 8 gives 4097.
int GridSizeForLevels(int levels) { return 16 * (1 << levels) + 1; }

// Sample-space coordinate of a normalised one. Far outside the grid (or not a number) it is held one step
// past the edge, which reads the edge sample, so the conversion to an index stays defined.
float SampleCoordinate(int size, float t)
{
    const float f = (size - 1) * t;
    // Written as a negated comparison because a comparison with NaN is false, so NaN takes this
    // branch too instead of reaching the integer conversion.
    if (!(f >= -1.0f))
        return -1.0f;
    return std::min(f, float(size));
}
} // namespace

// The normal at a sample from the Sobel slopes of its eight neighbours' local heights.
template <class Height> Vector3f Heightmap::SobelNormal(int x, int z, Height H) const
{
    // The weights 1, 2, 1 add up to 4 and the two sides lie two samples apart, so this is 8 times
    // the slope, which is why the normal's y is 8. With heights rising by 1 per sample and a
    // spacing of 2, sx is (4 + 4) / 2 = 4, and 4 / 8 is the slope 0.5.
    const float sx = ((H(x + 1, z - 1) + 2 * H(x + 1, z) + H(x + 1, z + 1)) -
                      (H(x - 1, z - 1) + 2 * H(x - 1, z) + H(x - 1, z + 1))) /
                     m_Scale.x;
    const float sz = ((H(x - 1, z + 1) + 2 * H(x, z + 1) + H(x + 1, z + 1)) -
                      (H(x - 1, z - 1) + 2 * H(x, z - 1) + H(x + 1, z - 1))) /
                     m_Scale.z;
    return Normalize(Vector3f(-sx, 8.0f, -sz));
}

// Starts with no samples and a width and height of 0. SetResolution, or loading followed by
// CheckConsistency, gives the grid its size.
Heightmap::Heightmap(TerrainData* owner)
    : m_Owner(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain), m_MinMaxPatchHeights(kMemTerrain)
{
}

// The GPU copy is not touched here; MainThreadCleanup destroys it and has to be called earlier.
Heightmap::~Heightmap()
{
    // Colliders destroyed later find themselves unlinked.
    m_Colliders.clear();
    ReleasePhysicsHeightField();
}

// Counts the patches of all finer levels, which is the index where this level begins. With
// m_Levels 2 the levels hold 16, 4 and 1 patches, so they begin at 0, 16 and 20.
int Heightmap::PatchOffset(int level) const
{
    int offset = 0;
    for (int i = 0; i < level; ++i)
    {
        const int grid = 1 << (m_Levels - i);
        offset += grid * grid;
    }
    return offset;
}

// The top level has a single patch, hence the one added to its offset: 21 patches for m_Levels 2.
// A negative level count is answered with 0 before it can reach a shift.
int Heightmap::GetPatchCount() const { return m_Levels < 0 ? 0 : PatchOffset(m_Levels) + 1; }

// Row by row within the level: with m_Levels 2, patch (1, 1) of level 1 is 16 + 1 + 1 * 2 = 19.
// Nothing is range checked, so x and z must be below the level's grid width.
int Heightmap::GetPatchIndex(int x, int z, int level) const
{
    return PatchOffset(level) + x + z * (1 << (m_Levels - level));
}

// Discards all heights and leaves flat ground. Zero errors and zero height ranges are already
// right for that, so no RecomputePatches is needed. The level count must be valid and is stored
// first, because GetPatchCount reads it.
void Heightmap::ResetToLevels(int levels)
{
    m_Levels = levels;
    m_Width = m_Height = GridSizeForLevels(levels);
    const int patches = GetPatchCount();
    m_Heights.clear();
    m_Heights.resize_initialized(static_cast<size_t>(m_Width) * m_Height, 0);
    m_PrecomputedError.clear();
    m_PrecomputedError.resize_initialized(patches, 0.0f);
    m_MinMaxPatchHeights.clear();
    m_MinMaxPatchHeights.resize_initialized(2 * patches, 0.0f);
}

void Heightmap::SetResolution(int resolution)
{
    // Finds the smallest power of two that is at least resolution / 17, with whole-number
    // division. Exact grid sizes come out unchanged: 513 / 17 = 30 gives 5 levels and 16 * 32 + 1
    // = 513. Others move to a grid size, usually upwards: 1000 becomes 1025, but 70 becomes 65.
    const int n = resolution / 17;
    int levels = 1;
    if (n > 1)
    {
        levels = 0;
        while ((1 << levels) < n)
            ++levels;
        levels = std::max(levels, 1);
    }
    levels = std::min(levels, kMaxLevels);
    ResetToLevels(levels);
    // The height field is renewed before the shapes, because the colliders build their shapes from
    // the current one. If none existed, none is cooked here.
    RebuildPhysicsHeightField();
    RecreateColliderShapes();
    DestroyHeightmapTexture();

    // Users hear of the change last, when samples, patches and physics already have the new size.
    if (m_Owner)
    {
        m_Owner->NotifyUsers(kTerrainChangedHeightmap | kTerrainChangedHeightmapResolution);
        m_Owner->SendHeightmapChangedCallback(RectInt(0, 0, m_Width, m_Height), true);
    }
}

// Brings loaded data into a state the other methods can index. The level count is checked first
// because every size below is derived from it.
void Heightmap::CheckConsistency()
{
    if (m_Levels < 0 || m_Levels > kMaxLevels)
    {
        // A hostile or damaged level count would size the grid absurdly (or shift by a negative amount).
        ErrorStringObject(Format("Terrain data '%s' has an invalid heightmap level count %d; its heightmap is reset.",
                                 m_Owner ? m_Owner->GetName() : "", m_Levels)
                              .c_str(),
                          m_Owner ? m_Owner->GetInstanceID() : 0);
        ResetToLevels(1);
        return;
    }
    // Width and height follow from the level count, whatever values were loaded.
    m_Width = m_Height = GridSizeForLevels(m_Levels);
    const size_t samples = static_cast<size_t>(m_Width) * m_Height;
    if (m_Heights.size() != samples)
    {
        m_Heights.clear();
        m_Heights.resize_initialized(samples, 0);
    }
    const size_t patches = GetPatchCount();
    // Patch data of the right size is kept as loaded; only a size mismatch leads to a
    // recomputation.
    if (m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches)
        return;
    // The arrays may stay uninitialised here because the region passed below covers the whole
    // grid, so each patch entry gets written.
    m_PrecomputedError.resize_uninitialized(patches);
    m_MinMaxPatchHeights.resize_uninitialized(2 * patches);
    RecomputePatches(0, 0, m_Width, m_Height, false);
}

void Heightmap::PostLoad()
{
    // Cooks a field even when none existed, unlike SetResolution, and does so before the colliders
    // build their shapes on it.
    CreatePhysicsHeightField();
    RecreateColliderShapes();
    DestroyHeightmapTexture();
}

void Heightmap::RecreateColliderShapes()
{
    // A collider that makes its shape moves itself to the front of the list, so the list is read first.
    dynamic_array<HeightmapCollider*> colliders(kMemTempAlloc);
    for (const IntrusiveListNode<HeightmapCollider>* node = m_Colliders.front(); node && node != m_Colliders.end();
         node = node->GetNext())
        colliders.push_back(node->GetData());
    for (HeightmapCollider* collider : colliders)
        collider->CreateShapeFromHeightmap();
}

physx::PxHeightField* Heightmap::GetPhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        CreatePhysicsHeightField();
    return m_PhysicsHeightField;
}

void Heightmap::ReleasePhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(m_PhysicsHeightField);
    // The pointer is cleared even when there is no physics module to hand the field back to, so a
    // later call cannot release it again.
    m_PhysicsHeightField = nullptr;
}

bool Heightmap::CreatePhysicsHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return false;
    // The old field goes before the new one is built. If the build or the cooking fails, the
    // pointer stays null and the next GetPhysicsHeightField tries again.
    ReleasePhysicsHeightField();
    PhysicsHeightFieldDesc desc;
    if (!BuildPhysicsHeightFieldDesc(desc))
        return false;
    m_PhysicsHeightField = physics->CreateHeightField(desc);
    // The sample buffer made by BuildPhysicsHeightFieldDesc is owned here and is freed whether or
    // not cooking succeeded. The description holds it as const, hence the cast.
    ZORVA_FREE(kMemTempAlloc, const_cast<PhysicsHeightFieldSample*>(desc.samples));
    return m_PhysicsHeightField != nullptr;
}

// Without an existing field there is nothing to refresh: the first request will cook one from the
// samples as they are by then.
bool Heightmap::RebuildPhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        return false;
    return CreatePhysicsHeightField();
}

bool Heightmap::BuildPhysicsHeightFieldDesc(PhysicsHeightFieldDesc& desc) const
{
    if (m_Width <= 0 || m_Height <= 0 || static_cast<size_t>(m_Width) * m_Height != m_Heights.size())
        return false;
    const size_t count = static_cast<size_t>(m_Width) * m_Height;
    const size_t bytes = count * sizeof(PhysicsHeightFieldSample);
    auto* samples = static_cast<PhysicsHeightFieldSample*>(ZORVA_MALLOC_NULL(kMemTempAlloc, bytes));
    if (samples == nullptr)
    {
        ErrorStringObject(
            Format("Insufficient memory for allocating terrain physics data of %lld bytes", (long long)bytes).c_str(),
            m_Owner ? m_Owner->GetInstanceID() : 0);
        return false;
    }
    for (int x = 0; x < m_Width; ++x)
        for (int z = 0; z < m_Height; ++z)
        {
            // Swaps the storage order, since a physics row runs along z at a fixed x. In a 33 x 33
            // grid sample (2, 3) is read from 3 * 33 + 2 = 101 and written to 2 * 33 + 3 = 69.
            // That is also why rows is set to the width and columns to the height.
            PhysicsHeightFieldSample& sample = samples[static_cast<size_t>(x) * m_Height + z];
            sample.height = m_Heights[static_cast<size_t>(z) * m_Width + x];
            sample.materialIndex0 = 0x80; // material 0, cells split along the other diagonal
            sample.materialIndex1 = 0;
        }
    desc.rows = m_Width;
    desc.columns = m_Height;
    desc.samples = samples;
    desc.sampleStride = sizeof(PhysicsHeightFieldSample);
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
    return true;
}

void Heightmap::MainThreadCleanup()
{
    // The GPU copy may be the active target, so the target is reset before the texture is
    // destroyed.
    RenderTexture::SetActive(nullptr);
    DestroyHeightmapTexture();
}

void Heightmap::DestroyHeightmapTexture()
{
    if (RenderTexture* texture = m_HeightmapTexture)
        DestroyObjectHighLevel(texture);
    // Cleared even when the object it refers to is already gone.
    m_HeightmapTexture = PPtr<RenderTexture>();
}

RenderTexture* Heightmap::GetHeightmapTexture() const { return m_HeightmapTexture; }

// Both usable formats take two bytes per texel. UpdateHeightmapTexture depends on this when it
// copies rows of 16-bit samples straight into an image of this format.
uint32_t Heightmap::GetHeightmapTextureFormat()
{
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return kFormatR16_UNorm;
    if (GetGraphicsCaps().IsFormatSupported(kFormatRG8_UNorm, kUsageRender, kFormatSupportExact))
        return kFormatRG8_UNorm;
    ErrorString("Terrains require either R16_Unorm or R8G8_UNorm format support but these formats are not supported "
                "by the platform.\n");
    return kFormatNone;
}

// Fills a temporary texture from the samples, uploads it and blits it into the render texture that
// is kept.
void Heightmap::UpdateHeightmapTexture()
{
    if (RenderTexture* existing = m_HeightmapTexture)
    {
        // Device state and size decide whether the copy is kept. Its contents are not compared
        // with the samples, so samples changed in place do not cause a new copy.
        if (existing->IsCreated() && existing->GetWidth() == m_Width && existing->GetHeight() == m_Height)
            return;
        DestroyHeightmapTexture();
    }
    if (m_Width <= 0 || m_Height <= 0 || static_cast<size_t>(m_Width) * m_Height != m_Heights.size())
        return;

    const uint32_t format = GetHeightmapTextureFormat();
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    if (texture == nullptr)
        return;
    texture->SetHideFlags(kHeightmapTextureHideFlags);
    texture->SetWidth(m_Width);
    texture->SetHeight(m_Height);
    texture->SetName(kHeightmapTextureName);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(kDepthFormatNone);
    // Heights are data, not colours; an sRGB conversion would bend the values.
    texture->SetSRGBReadWrite(false);
    // Stored before Create is called, so that a texture that failed there is found by the next
    // call, seen as not created, and destroyed before another is made.
    m_HeightmapTexture = texture;
    // A texture that is not on the device would make the blit below fall back to the back buffer and draw
    // the heights over it; it is tried again on the next request.
    if (!texture->Create())
        return;

    Texture2D* samples = CreateObjectFromCode<Texture2D>();
    if (samples == nullptr)
        return;
    samples->SetHideFlags(kHeightmapTextureHideFlags);
    samples->SetName(kHeightmapTextureName);
    ImageReference image;
    if (samples->InitTextureFromGraphicsFormat(m_Width, m_Height, format, 0) &&
        samples->GetWritableImageData(image, 0, 0))
    {
        // Same size: texel centres land on texel centres, so the copy is exact either way.
        samples->GetSettings().m_FilterMode = kTexFilterNearest;
        // The sample bits go over unchanged, one row at a time because the image decides where
        // each row starts. A 16-bit UNorm read returns the sample over 65535, so 32766 arrives as
        // about 0.5 and the reader has to scale it back.
        const size_t rowBytes = static_cast<size_t>(m_Width) * sizeof(int16_t);
        for (int z = 0; z < m_Height; ++z)
            std::memcpy(image.GetRowPtr(z), m_Heights.data() + static_cast<size_t>(z) * m_Width, rowBytes);
        samples->UploadTexture();

        // The blit makes the heightmap texture the render target, so the caller's target is
        // remembered and put back afterwards.
        RenderTexture* previous = RenderTexture::GetActive(0);
        ImageFilters::BlitWithBuiltinMaterial(GetGlobalPassContext(), samples, texture, 0, 0, Vector2f(1.0f, 1.0f),
                                              Vector2f(0.0f, 0.0f), ImageFilters::kBlitSetRenderTarget);
        RenderTexture::SetActive(previous);
    }
    DestroyObjectHighLevel(samples);
}

// Runs while older data is being read, before CheckConsistency, so the sizes are still the loaded
// ones and need not be equal.
void Heightmap::TransposeHeights()
{
    if (m_Width <= 0 || m_Height <= 0 ||
        m_Heights.size() != static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height))
        return; // the consistency check replaces samples that do not fill the grid
    if (m_Width == m_Height)
    {
        // Starting x at z + 1 swaps each pair once; a full loop would swap every pair twice and
        // leave the samples as they were.
        for (int z = 0; z < m_Height; ++z)
            for (int x = z + 1; x < m_Width; ++x)
                std::swap(m_Heights[z * m_Width + x], m_Heights[x * m_Width + z]);
        return;
    }
    // A grid that is not square cannot be swapped pair by pair, so it goes through a second
    // buffer. With width 3 and height 2, sample (1, 0) moves from entry 0 + 1 * 2 = 2 to entry 1.
    dynamic_array<int16_t> rows(kMemTerrain);
    rows.resize_uninitialized(m_Heights.size());
    for (int z = 0; z < m_Height; ++z)
        for (int x = 0; x < m_Width; ++x)
            rows[z * m_Width + x] = m_Heights[z + x * m_Height];
    m_Heights.swap(rows);
}

// Refreshes the patches touching a region of samples. Levels must go from 0 upwards, because
// ComputeMinMaxPatchHeights reads the ranges of the level below. With markInfinite the error is
// not measured but set to infinity, which exceeds any finite threshold; height ranges are computed
// either way.
void Heightmap::RecomputePatches(int xStart, int zStart, int xCount, int zCount, bool markInfinite)
{
    if (m_Levels < 0)
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int grid = 1 << (m_Levels - level);
        const int span = 16 << level;
        for (int z = 0; z < grid; ++z)
        {
            // The tested range reaches one step past the patch's last sample, and both comparisons
            // include their ends, so rather too many patches are refreshed than too few. Changing
            // row 15 alone refreshes patch rows 0 and 1 of level 0, though row 1 starts at sample
            // 16. Border samples belong to both patches and need this.
            const int zFirst = span * z, zLast = zFirst + 17 * (1 << level);
            if (!(zFirst <= zStart + zCount && zLast >= zStart))
                continue;
            for (int x = 0; x < grid; ++x)
            {
                const int xFirst = span * x, xLast = xFirst + 17 * (1 << level);
                if (!(xFirst <= xStart + xCount && xLast >= xStart))
                    continue;
                m_PrecomputedError[GetPatchIndex(x, z, level)] =
                    markInfinite ? std::numeric_limits<float>::infinity() : ComputeMaximumHeightError(x, z, level);
                ComputeMinMaxPatchHeights(x, z, level);
            }
        }
    }
}

// Measures how far the samples stray from the surface a patch shows at this level, which keeps one
// sample in every 2^level and blends bilinearly between them. Level 0 keeps all samples and has no
// error. The result is a fraction of the full height, not yet multiplied by the scale.
float Heightmap::ComputeMaximumHeightError(int x, int z, int level) const
{
    if (level == 0)
        return 0.0f;
    const int step = 1 << level;
    const int size = 16 * step;
    if (static_cast<int64_t>(m_Width) * size > std::numeric_limits<int32_t>::max())
        return 0.0f;
    const int x0 = x * size, z0 = z * size;

    // Bilinear coefficients of one cell: the corner height, the slopes along z and x, and the
    // mixed term. One row of 16 cells is held and reused until the next row of corners replaces
    // it.
    struct Cell
    {
        float c0, cz, cx, cxz;
    };
    Cell cells[16];
    const float invStep = 1.0f / step;
    float maxError = 0.0f;
    for (int row = z0; row <= z0 + size; ++row)
    {
        // On the closing row the remainder would be 0 and start a new row of cells beyond the
        // patch, reading past the grid at its edge. Using step instead evaluates the last cells at
        // their far side. At level 1, row 3 gives 1 and row 32 gives 2. Columns work the same way,
        // so column 32 stays in cell 15.
        const int dz = row == z0 + size ? step : (row - z0) % step;
        int cell = -1;
        for (int column = x0; column <= x0 + size; ++column)
        {
            const int dx = column == x0 + size ? step : (column - x0) % step;
            if (dx == 0)
                ++cell;
            const float actual = m_Heights[row * m_Width + column];
            // At a kept sample the surface equals the height, so there is no error to measure,
            // just the cell to set up. With step 2 and corners 0, 4 (right), 8 (down) and 20
            // (diagonal), cz is 4, cx is 2 and cxz is 2. The middle is then predicted as 0 + 4 + 2
            // + 2 = 8, and a sample of 11 there is off by 3.
            if (dx == 0 && dz == 0)
            {
                const float h00 = actual;
                const float hR = m_Heights[row * m_Width + column + step];
                const float hD = m_Heights[(row + step) * m_Width + column];
                const float hDR = m_Heights[(row + step) * m_Width + column + step];
                cells[cell] = Cell{h00, (hD - h00) * invStep, (hR - h00) * invStep,
                                   (hDR - hR - hD + h00) * invStep * invStep};
                continue;
            }
            const Cell& c = cells[std::min(cell, 15)];
            const float predicted = c.c0 + c.cz * dz + c.cx * dx + c.cxz * dx * dz;
            maxError = std::max(maxError, std::fabs(predicted - actual));
        }
    }
    return maxError * kNormalizedHeightScale;
}

void Heightmap::ComputeMinMaxPatchHeights(int x, int z, int level)
{
    float low, high;
    if (level == 0)
    {
        // The limits start swapped, so the first sample replaces both.
        int minimum = 32767, maximum = -32768;
        if (m_Width >= 1)
            for (int row = 16 * z; row <= 16 * z + 16; ++row)
                for (int column = 16 * x; column <= 16 * x + 16; ++column)
                {
                    const int h = m_Heights[row * m_Width + column];
                    minimum = std::min(minimum, h);
                    maximum = std::max(maximum, h);
                }
        low = minimum / 32766.0f;
        high = maximum / 32766.0f;
    }
    else
    {
        low = std::numeric_limits<float>::infinity();
        high = -std::numeric_limits<float>::infinity();
        for (int child = 0; child < 4; ++child)
        {
            // Patch (1, 0) merges patches (2, 0), (3, 0), (2, 1) and (3, 1) of the level below,
            // which must be up to date. The range therefore covers all samples in the area,
            // including those this level does not show.
            const int index = GetPatchIndex(2 * x + (child & 1), 2 * z + (child >> 1), level - 1);
            low = std::min(low, m_MinMaxPatchHeights[2 * index]);
            high = std::max(high, m_MinMaxPatchHeights[2 * index + 1]);
        }
    }
    const int index = GetPatchIndex(x, z, level);
    m_MinMaxPatchHeights[2 * index] = low;
    m_MinMaxPatchHeights[2 * index + 1] = high;
}

float Heightmap::GetPatchError(int x, int z, int level) const
{
    // The stored error is free of the scale, so SetScale needs no recomputation.
    return m_PrecomputedError[GetPatchIndex(x, z, level)] * m_Scale.y;
}

AABB Heightmap::GetPatchBounds(int x, int z, int level) const
{
    const int index = GetPatchIndex(x, z, level);
    // Bounds are in the terrain's local space. At level 1 a patch is 32 samples wide, so patch x =
    // 1 with a spacing of 2 reaches from 64 to 128.
    const float step = static_cast<float>(16 << level);
    const Vector3f low(m_Scale.x * step * x, m_MinMaxPatchHeights[2 * index] * m_Scale.y, m_Scale.z * step * z);
    const Vector3f high(m_Scale.x * step * (x + 1), m_MinMaxPatchHeights[2 * index + 1] * m_Scale.y,
                        m_Scale.z * step * (z + 1));
    Vector3f extent = (high - low) * 0.5f;
    // Flat ground would give a box without height; a small minimum keeps its volume above zero.
    extent.y = std::max(extent.y, 0.0001f);
    return AABB((low + high) * 0.5f, extent);
}

void Heightmap::FillPatchVertices(int x, int z, int level, Vector3f* positions, size_t positionStride,
                                  Vector3f* normals, size_t normalStride, Vector2f* uvs, size_t uvStride,
                                  const TerrainTile* tile) const
{
    const int step = 1 << level;
    // A null output stays null, so an unwanted one is neither written nor moved.
    auto advance = [](auto*& p, size_t stride) {
        if (p)
            p = reinterpret_cast<std::remove_reference_t<decltype(p)>>(reinterpret_cast<char*>(p) + stride);
    };
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
        {
            // Vertices are counted across the whole level and then multiplied by the step: at
            // level 2, patch x = 1, vertex j = 3 is column 19 and sample 76. Column 16 of one
            // patch is column 0 of the next, so patches of the same level meet exactly.
            const int column = 16 * x + j, row = 16 * z + i;
            const int sx = step * column, sz = step * row;
            if (positions)
                *positions = Vector3f(m_Scale.x * column * step, GetHeight(sx, sz), m_Scale.z * row * step);
            // The normal is taken from directly adjacent samples at any level, so a vertex keeps
            // its normal when the level changes.
            if (normals)
                *normals = GetNormalRespectingNeighbors(sx, sz, tile);
            if (uvs)
                *uvs = Vector2f(float(column * step) / (m_Width - 1), float(row * step) / (m_Height - 1));
            advance(positions, positionStride);
            advance(normals, normalStride);
            advance(uvs, uvStride);
        }
}

void Heightmap::FillPatchPositions(Vector3f* positions, size_t stride, int x, int z, int level) const
{
    FillPatchVertices(x, z, level, positions, stride, nullptr, 0, nullptr, 0, nullptr);
}

Vector3f Heightmap::GetSize() const
{
    // Scale x and z are the spacing between samples, while y is already the full height, reached
    // at sample 32766. With 33 samples and a spacing of 2 the side is 32 * 2 = 64.
    return Vector3f(m_Scale.x * (m_Width - 1), m_Scale.y, m_Scale.z * (m_Height - 1));
}

float Heightmap::GetHeight(int x, int z) const
{
    // Clamping needs at least one sample in each direction; the interpolating queries return early
    // on an empty grid for this reason.
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return m_Heights[z * m_Width + x] * kNormalizedHeightScale * m_Scale.y;
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    if (m_Width <= 0 || m_Height <= 0)
        return 0.0f;
    const float fx = SampleCoordinate(m_Width, u), fz = SampleCoordinate(m_Height, v);
    const int tx = static_cast<int>(fx), tz = static_cast<int>(fz);
    const int x = std::clamp(tx, 0, m_Width - 1), z = std::clamp(tz, 0, m_Height - 1);
    const float ax = fx - tx, az = fz - tz;
    // At u = 1, x is the last column and ax is 0, and x + 1 is clamped back onto the same column.
    const float h00 = GetHeight(x, z), h10 = GetHeight(x + 1, z);
    const float h01 = GetHeight(x, z + 1), h11 = GetHeight(x + 1, z + 1);
    // The cell is two triangles split from (x, z) to (x + 1, z + 1), and the height lies on the
    // one containing the point. With h00 0, h10 4, h01 8 and h11 20, the point (0.75, 0.25) gives
    // 3 + 4 = 7 and (0.25, 0.75) gives 3 + 6 = 9. On the diagonal both formulas agree.
    if (ax > az)
        return h00 + ax * (h10 - h00) + az * (h11 - h10);
    return h00 + ax * (h11 - h01) + az * (h01 - h00);
}

// Past the edge GetHeight repeats the border sample, so these normals take no account of
// neighbouring terrains.
Vector3f Heightmap::ComputeSampleNormal(int x, int z) const
{
    return SobelNormal(x, z, [this](int sx, int sz) { return GetHeight(sx, sz); });
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    if (m_Width <= 0 || m_Height <= 0)
        return Vector3f(0.0f, 1.0f, 0.0f);
    const float fx = SampleCoordinate(m_Width, u), fz = SampleCoordinate(m_Height, v);
    const int x = static_cast<int>(fx), z = static_cast<int>(fz);
    const float ax = fx - x, az = fz - z;
    // Blends the four corner normals with weights that add up to 1; ax 0.25 and az 0.5 give 0.375,
    // 0.125, 0.375 and 0.125. Blending directions shortens the vector, hence the final
    // normalisation.
    const Vector3f n = ComputeSampleNormal(x, z) * ((1 - ax) * (1 - az)) +
                       ComputeSampleNormal(x + 1, z) * (ax * (1 - az)) +
                       ComputeSampleNormal(x, z + 1) * ((1 - ax) * az) + ComputeSampleNormal(x + 1, z + 1) * (ax * az);
    return Normalize(n);
}

// The tile passed in should be this heightmap's own, as the walk starts from this map together
// with that tile's neighbours and height. It takes at most one step along x and then one along z
// from the tile reached, so a corner lookup gets to the diagonal terrain through the side
// neighbour. Without a usable neighbour the index is clamped at the edge.
float Heightmap::GetHeightRespectingNeighbors(int x, int z, const TerrainTile* tile) const
{
    const Heightmap* map = this;
    auto usable = [](const TerrainTile* t) { return t && t->heightmap && t->heightmap->m_Width > 0; };
    if (tile)
    {
        const TerrainTile* next = tile->neighbors[TerrainTile::kLeft];
        if (x < 0 && usable(next))
        {
            // Adjacent terrains share their border samples, so our column 0 is the left
            // neighbour's last. With 33 columns there, x = -1 becomes 31, not 32; on the right, x
            // = 33 becomes 1.
            x += next->heightmap->m_Width - 1;
            tile = next;
            map = next->heightmap;
        }
        next = tile->neighbors[TerrainTile::kRight];
        if (x >= map->m_Width && usable(next))
        {
            x += 1 - map->m_Width;
            tile = next;
            map = next->heightmap;
        }
        next = tile->neighbors[TerrainTile::kBottom];
        if (z < 0 && usable(next))
        {
            z += next->heightmap->m_Height - 1;
            tile = next;
            map = next->heightmap;
        }
        next = tile->neighbors[TerrainTile::kTop];
        if (z >= map->m_Height && usable(next))
        {
            z += 1 - map->m_Height;
            tile = next;
            map = next->heightmap;
        }
    }
    // With a tile the result includes the base height of the terrain reached; without one it is a
    // local height.
    return (tile ? tile->positionY : 0.0f) + map->GetHeight(x, z);
}

Vector3f Heightmap::GetNormalRespectingNeighbors(int x, int z, const TerrainTile* tile) const
{
    // Slopes use height differences, so a base height common to all samples cancels out, while
    // terrains standing at different heights are still compared correctly across the border.
    return SobelNormal(x, z, [this, tile](int sx, int sz) { return GetHeightRespectingNeighbors(sx, sz, tile); });
}

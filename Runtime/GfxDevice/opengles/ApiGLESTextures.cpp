// Texture objects, sampler objects and renderbuffers of the GL call layer: storage by the format row
// (immutable, mutable or compressed), level and region uploads, copies and sampling parameters.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

#ifndef GL_MIRROR_CLAMP_TO_EDGE
#define GL_MIRROR_CLAMP_TO_EDGE 0x8743
#endif
#ifndef GL_TEXTURE_LOD_BIAS
#define GL_TEXTURE_LOD_BIAS 0x8501
#endif
#ifndef GL_VIRTUAL_PAGE_SIZE_X_ARB
#define GL_VIRTUAL_PAGE_SIZE_X_ARB 0x9195
#define GL_VIRTUAL_PAGE_SIZE_Y_ARB 0x9196
#define GL_TEXTURE_SPARSE_ARB 0x91A6
#define GL_NUM_SPARSE_LEVELS_ARB 0x91AA
#endif

namespace
{
// A second mark for "no object" beside 0. The delete methods write it into the caller's variable
// and return early on either value, so deleting the same variable twice is harmless.
constexpr uint32_t kInvalidName = 0xFFFFFFFFu;

// Indexed by the wrap setting: 0 repeats, 1 clamps, 2 mirrors, 3 mirrors once and then clamps.
const uint32_t kWrapModes[4] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRROR_CLAMP_TO_EDGE};
// Magnification never reads smaller levels, so trilinear (2) uses the same entry as bilinear (1).
const uint32_t kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
// Bilinear picks the nearest level and filters inside it; only trilinear blends two neighbouring
// levels.
const uint32_t kMinFiltersMipmapped[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
// Trilinear without mipmaps has nothing to blend between levels: it minifies like bilinear.
const uint32_t kMinFiltersPlain[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
// Codes 0 to 3 select a channel of the texel, 4 and 5 a constant zero or one.
const uint32_t kSwizzleSources[6] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
const uint32_t kSRGBDecode[2] = {GL_SKIP_DECODE_EXT, GL_DECODE_EXT};

// Counts the shifts until the value is empty: 10 goes 5, 2, 1, 0 and gives 3. A value of 0 gives
// -1, so callers keep their input at 1 or more.
int FloorLog2(uint32_t v)
{
    int r = -1;
    while (v != 0)
    {
        v >>= 1;
        ++r;
    }
    return r;
}

// Levels of the full chain of a size, down to the format's block size.
int32_t GetMipLevelCount(int32_t width, int32_t height, int32_t depth, uint32_t format)
{
    const GraphicsFormatDesc& desc = GetDesc(format);
    // The longest side decides the length, because the chain goes on until every side has reached
    // 1.
    const uint32_t side = uint32_t(std::max({width, height, depth, 1}));
    const uint32_t block = std::max<uint32_t>({desc.blockWidth, desc.blockHeight, desc.blockDepth, 1u});
    // With 4x4 blocks a 1024x512 texture gets 10 + 1 - 2 = 9 levels, the last one 4 texels wide;
    // with 1x1 blocks it gets 11. A texture smaller than its block would come out at 0, hence the
    // floor of 1.
    return std::max(1, FloorLog2(side) + 1 - FloorLog2(block));
}

bool IsMultisampleTarget(uint32_t target)
{
    return target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

bool HasMultisampleTextures(const GraphicsCapsGLES& gles)
{
    return gles.level >= 3;
}

uint32_t GLWrapMode(int wrap, uint32_t target)
{
    // External images accept no wrap mode other than clamp to edge, so the request is ignored for
    // them.
    if (target == GL_TEXTURE_EXTERNAL_OES)
        return GL_CLAMP_TO_EDGE;
    // Without mirror-once support the nearest relative is plain mirroring, which matches it for
    // coordinates from -1 to 1.
    if (wrap == 3 && !GetGraphicsCaps().hasMirrorOnce)
        wrap = 2;
    return kWrapModes[std::clamp(wrap, 0, 3)];
}
} // namespace

// Turns a GL target into the dimension code that the upload and storage methods branch on.
// Multisample targets share the code of their plain counterparts, so the mapping can't be reversed
// for them. Single cube faces and external images have no code and give -1.
int32_t TextureDimensionOfTarget(uint32_t target)
{
    switch (target)
    {
    case GL_TEXTURE_2D:
        return 2;
    case GL_TEXTURE_3D:
        return 3;
    case GL_TEXTURE_CUBE_MAP:
        return 4;
    case GL_TEXTURE_2D_ARRAY:
        return 5;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        return 6;
    case GL_TEXTURE_BUFFER:
        return 7;
    case GL_TEXTURE_2D_MULTISAMPLE:
        return 2;
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
        return 5;
    default:
        return -1;
    }
}

// Inverse of TextureDimensionOfTarget for the plain targets: 5 reads entry 3, the 2D array. Codes
// outside 2 to 7 give 0, which is no valid target.
uint32_t TargetOfTextureDimension(int32_t dimension)
{
    static const uint32_t kTargets[6] = {
        GL_TEXTURE_2D,    GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY,
        GL_TEXTURE_BUFFER};
    return dimension >= 2 && dimension <= 7 ? kTargets[dimension - 2] : 0u;
}

// Second half of the save and restore pattern used here: a method notes name and target of the
// active unit, binds its own texture, and must come through here on every exit, early returns
// included.
void ApiGLES::RestoreTexture(uint32_t name, uint32_t target)
{
    BindTextureToActiveUnit(name, target);
}

// Reserves a name only. GL fixes the kind of texture at the first bind, so that bind must use the
// right target.
uint32_t ApiGLES::GenTexture()
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    return name;
}

void ApiGLES::DeleteTexture(uint32_t& name)
{
    if (name == 0 || name == kInvalidName)
        return;
    // Done while the name is still valid. GL may hand a deleted name to the next texture, and a
    // record left over from the old one would then point at the wrong object.
    UnbindTexture(name);
    gl.glDeleteTextures(1, &name);
    name = kInvalidName;
}

// Allocates all levels without filling them and returns the level count after clamping. The format
// row chooses between immutable storage, which ends the method early, and mutable storage, where
// level 0 is defined first and the rest is generated from it.
int32_t ApiGLES::CreateTextureStorage(uint32_t name, uint32_t target, uint32_t format, int32_t mipCount,
                                      int32_t samples, int32_t width, int32_t height, int32_t depth)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    const int32_t dimension = TextureDimensionOfTarget(target);
    const FormatDescGLES& row = GetFormatDesc(format);
    int32_t clamped = mipCount;
    // Asking for 12 levels of a 256x256 uncompressed texture gives 9. Counts below 2 pass through
    // unchanged.
    if (mipCount >= 2)
        clamped = std::min(mipCount, GetMipLevelCount(width, height, depth, format));
    // Immutable storage takes exactly its level count: levels past the chain make the call fail.
    const int32_t levels = clamped;

    // Read before the bind below, which replaces what the active unit holds.
    const uint32_t savedName = m_TextureNames[m_ActiveUnit];
    const uint32_t savedTarget = m_TextureTargets[m_ActiveUnit];
    BindTextureToActiveUnit(name, target);
    const bool multisampled = IsMultisampleTarget(target) && HasMultisampleTextures(gles);

    if (gles.hasTextureStorage)
    {
        GLint immutable = 0;
        // Immutable storage can't be defined a second time, so a texture that has it is left as it
        // is. The returned count then comes from the arguments, not from the texture; another size
        // or format needs a new texture name.
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
        {
            RestoreTexture(savedName, savedTarget);
            return clamped;
        }
    }

    // Multisample textures carry no filter state, and setting it on them raises a GL error.
    if (!multisampled)
    {
        // GL's default minification filter expects mipmaps, which would leave a single-level
        // texture incomplete. These values hold until ApplySamplerSettings sets the real ones.
        gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (gles.isNotES2)
            gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        // Tells GL where the chain ends: 9 levels make 8 the last index. The default lies far
        // beyond that, and a mutable texture would count as incomplete for lacking the levels up
        // to it.
        if (gles.hasTextureMaxLevel)
            gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, clamped - 1);
    }

    // These kinds use the 3D entry points: depth means slices for a volume and layers for an
    // array.
    const bool volume = dimension == 3 || dimension == 5 || dimension == 6;
    // UploadTextureLevel tests the same flag to pick its calls. The two must agree, because
    // glTexImage calls fail on immutable storage.
    if (row.flags & kFormatFlagImmutableStorage)
    {
        if (volume)
        {
            if (multisampled)
                gl.glTexStorage3DMultisample(target, samples, row.internalFormat, width, height, depth, GL_FALSE);
            else
                gl.glTexStorage3D(target, levels, row.internalFormat, width, height, depth);
        }
        else if (multisampled)
            gl.glTexStorage2DMultisample(target, samples, row.internalFormat, width, height, GL_TRUE);
        else
            gl.glTexStorage2D(target, levels, row.internalFormat, width, height);
        RestoreTexture(savedName, savedTarget);
        return clamped;
    }

    if (IsCompressedFormat(format))
    {
        if (dimension == 2)
            gl.glCompressedTexImage2D(target, 0, row.internalFormat, width, height, 0, 0, nullptr);
        else if (dimension == 4)
            for (int face = 0; face < 6; ++face)
                gl.glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, row.internalFormat, width, height,
                                          0, 0, nullptr);
        else if (volume)
            gl.glCompressedTexImage3D(target, 0, row.internalFormat, width, height, depth, 0, 0, nullptr);
    }
    else
    {
        // ES 2.0 takes unsized formats: the pixel format stands in for the internal one, floats included.
        const uint32_t internal = gles.level == 1 ? row.format : row.internalFormat;
        // The null data pointer reserves memory and leaves the contents undefined until an upload.
        if (dimension == 2)
        {
            if (multisampled)
                gl.glTexImage2DMultisample(target, samples, internal, width, height, GL_TRUE);
            else
                gl.glTexImage2D(target, 0, internal, width, height, 0, row.format, row.type, nullptr);
        }
        else if (dimension == 4)
            for (int face = 0; face < 6; ++face)
                gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, width, height, 0, row.format,
                                row.type, nullptr);
        else if (volume)
            gl.glTexImage3D(target, 0, internal, width, height, depth, 0, row.format, row.type, nullptr);
    }
    // The uncompressed calls above define level 0 only; this defines the levels below it.
    // UploadTextureLevel depends on that for arrays, which it fills with sub-image calls that need
    // an existing level.
    if (target != GL_TEXTURE_EXTERNAL_OES && mipCount >= 2)
        gl.glGenerateMipmap(target);
    RestoreTexture(savedName, savedTarget);
    return clamped;
}

// Works on the texture currently bound to the target, so the caller binds it first. A size that
// doesn't fit the page size gives false before the texture is touched, with the page size still
// reported through tileWidth and tileHeight.
bool ApiGLES::CreateSparseTextureStorage(uint32_t target, uint32_t format, int32_t levels, int32_t width,
                                         int32_t height, int32_t& tileWidth, int32_t& tileHeight, int32_t& sparseLevels)
{
    const FormatDescGLES& row = GetFormatDesc(format);
    // The query may be absent or write nothing, so the outputs need defined values first.
    tileWidth = tileHeight = 0;
    sparseLevels = 0;
    if (gl.glGetInternalformativ != nullptr)
    {
        gl.glGetInternalformativ(target, row.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &tileWidth);
        gl.glGetInternalformativ(target, row.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &tileHeight);
    }
    // A page size of 0 means none was reported: only a size of 0 passes then, and the division by
    // zero is avoided. With pages of 128, a width of 512 passes and 300 is refused.
    const auto multiple = [](int32_t size, int32_t tile) { return tile == 0 ? size == 0 : size % tile == 0; };
    if (!multiple(width, tileWidth) || !multiple(height, tileHeight) || gl.glTexPageCommitmentARB == nullptr)
    {
        ErrorStringMsg("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                       "trying to create texture of size %ix%i",
                       tileWidth, tileHeight, width, height);
        return false;
    }
    // Must come before the storage call, since the sparse setting can't change once the storage is
    // immutable.
    gl.glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, GL_TRUE);
    gl.glTexStorage2D(target, levels, row.internalFormat, width, height);
    gl.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_ARB, &sparseLevels);
    // Levels from sparseLevels on form the mip tail, which is committed as one unit, so one call
    // on its first level backs them all. For a width of 1024 and 3 sparse levels that call covers
    // 1024 >> 3 = 128 texels. The larger levels stay without memory until CommitTexturePages is
    // called for them.
    if (sparseLevels < levels)
        CommitTexturePages(target, sparseLevels, 0, 0, 0, std::max(width >> sparseLevels, 1),
                           std::max(height >> sparseLevels, 1), 1, true);
    return true;
}

// Gives memory to a region of the bound sparse texture or takes it away. Offsets and sizes are in
// texels and must follow page borders, except where the region ends at the edge of the level. Does
// nothing without the extension.
void ApiGLES::CommitTexturePages(uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                                 int32_t height, int32_t depth, bool commit)
{
    if (gl.glTexPageCommitmentARB != nullptr)
        gl.glTexPageCommitmentARB(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

// A buffer texture has no storage of its own: it reads the buffer's memory through the given
// format, so later writes to the buffer show up in it.
void ApiGLES::SetTextureBuffer(uint32_t texture, uint32_t format, uint32_t buffer)
{
    const uint32_t savedName = m_TextureNames[m_ActiveUnit];
    const uint32_t savedTarget = m_TextureTargets[m_ActiveUnit];
    BindTextureToActiveUnit(texture, GL_TEXTURE_BUFFER);
    gl.glTexBuffer(GL_TEXTURE_BUFFER, GetFormatDesc(format).internalFormat, buffer);
    RestoreTexture(savedName, savedTarget);
}

// Writes the settings into the texture bound to the target, so the bind comes first. A sampler
// object on the same unit takes precedence over them when the texture is sampled.
void ApiGLES::ApplySamplerSettings(uint32_t format, uint32_t target, const SamplerSettingsGLES& settings,
                                   int decodeIndex)
{
    if (IsMultisampleTarget(target))
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, GLWrapMode(settings.wrap[0], target));
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, GLWrapMode(settings.wrap[1], target));
    if (caps.has3DTextures)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, GLWrapMode(settings.wrap[2], target));

    int filter = std::clamp(settings.filter, 0, 2);
    // Linear filtering of float formats is an optional feature. Dropping to point here changes
    // both filters below, and the one between levels too.
    if (IsFloatFormat(format) && !caps.IsFormatSupported(format, kUsageLinear, kFormatSupportExact))
        filter = 0;
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, kMagFilters[filter]);
    uint32_t minFilter;
    // External images have a single level, so hasMipmaps is not consulted.
    if (target == GL_TEXTURE_EXTERNAL_OES)
        minFilter = kMinFiltersPlain[filter];
    else
        minFilter = settings.hasMipmaps ? kMinFiltersMipmapped[filter] : kMinFiltersPlain[filter];
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);

    // A request for 16 on hardware that allows 8 sets 8; levels below 1 make no call.
    if (settings.anisoLevel >= 1 && caps.hasAnisoFilter)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(settings.anisoLevel, caps.maxAnisoLevel));
    // OpenGL ES has no texture LOD bias parameter.
    if (caps.hasMipLevelBias && caps.gles.isDesktop)
        gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, settings.mipBias);
    if (caps.gles.isNotES2 || caps.hasNativeShadowMap)
    {
        // Mode 1 turns depth comparison off and 0 turns it on; other values leave the texture's
        // state alone. With GL_LEQUAL the lookup passes where the reference is not greater than
        // the stored depth.
        if (settings.compareMode == 1)
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        else if (settings.compareMode == 0)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    if (caps.gles.hasSRGBDecode)
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, kSRGBDecode[decodeIndex != 0 ? 1 : 0]);
}

// Sets which source each channel reads in the bound texture. Codes 0, 0, 0, 5 show a one-channel
// texture as opaque grey. Codes out of range are clamped to the nearest valid one.
void ApiGLES::SetTextureSwizzle(uint32_t target, int r, int g, int b, int a)
{
    const auto source = [](int code) { return kSwizzleSources[std::clamp(code, 0, 5)]; };
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, source(r));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, source(g));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, source(b));
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, source(a));
}

// Fills one whole level of one layer or face. The layer is the z offset for arrays and the face
// number for cubes; other kinds ignore it. In a cube array it counts faces, so face 3 of cube 2 is
// layer 15.
void ApiGLES::UploadTextureLevel(uint32_t name, uint32_t target, int32_t layer, uint32_t format, int32_t level,
                                 int32_t width, int32_t height, int32_t depth, int64_t imageSize, const void* data)
{
    const FormatDescGLES& row = GetFormatDesc(format);
    const int32_t dimension = TextureDimensionOfTarget(target);
    const bool array = dimension == 5 || dimension == 6;
    // Cubes are bound as a whole but uploaded by face, and the six face constants are consecutive:
    // layer 3 gives the negative Y face.
    const uint32_t uploadTarget = dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + layer : target;
    // GL takes a 32-bit size, so one level must stay below 2 GB. Only the compressed calls use it.
    const GLsizei size = GLsizei(imageSize);
    const uint32_t savedName = m_TextureNames[m_ActiveUnit];
    const uint32_t savedTarget = m_TextureTargets[m_ActiveUnit];
    BindTextureToActiveUnit(name, target);

    if (IsCompressedFormat(format))
    {
        if (array)
            gl.glCompressedTexSubImage3D(target, level, 0, 0, layer, width, height, depth, row.internalFormat, size,
                                         data);
        else if (row.flags & kFormatFlagImmutableStorage)
            gl.glCompressedTexSubImage2D(uploadTarget, level, 0, 0, width, height, row.internalFormat, size, data);
        else
            gl.glCompressedTexImage2D(uploadTarget, level, row.internalFormat, width, height, 0, size, data);
    }
    else if (array)
        gl.glTexSubImage3D(target, level, 0, 0, layer, width, height, depth, row.format, row.type, data);
    else if (row.flags & kFormatFlagImmutableStorage)
    {
        // Immutable levels already exist, so their contents are replaced in place and the size
        // must match the level.
        if (dimension == 3)
            gl.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, row.format, row.type, data);
        else
            gl.glTexSubImage2D(uploadTarget, level, 0, 0, width, height, row.format, row.type, data);
    }
    else
    {
        // Mutable levels are defined anew by each upload, which therefore also sets their size.
        // The internal format follows the same ES 2.0 rule as in CreateTextureStorage, so both
        // describe the level alike.
        const uint32_t internal = GetGraphicsCaps().gles.level == 1 ? row.format : row.internalFormat;
        if (dimension == 3)
            gl.glTexImage3D(target, level, internal, width, height, depth, 0, row.format, row.type, data);
        else
            gl.glTexImage2D(uploadTarget, level, internal, width, height, 0, row.format, row.type, data);
    }
    RestoreTexture(savedName, savedTarget);
}

// Replaces part of a level that must already exist. For compressed formats the rectangle has to
// follow block borders, and only they read imageSize.
void ApiGLES::UploadTextureRegion(uint32_t name, uint32_t target, uint32_t format, int32_t level, int32_t x, int32_t y,
                                  int32_t z, int32_t width, int32_t height, int32_t depth, int64_t imageSize,
                                  const void* data)
{
    const FormatDescGLES& row = GetFormatDesc(format);
    const uint32_t savedName = m_TextureNames[m_ActiveUnit];
    const uint32_t savedTarget = m_TextureTargets[m_ActiveUnit];
    // A cube face target binds as the cube.
    const bool face = target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    // Only the bind uses the cube; the upload below keeps the face target, which tells GL where
    // the texels go.
    BindTextureToActiveUnit(name, face ? GL_TEXTURE_CUBE_MAP : target);
    if (IsCompressedFormat(format))
        gl.glCompressedTexSubImage2D(target, level, x, y, width, height, row.internalFormat, GLsizei(imageSize), data);
    else if (TextureDimensionOfTarget(target) == 3)
        gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, row.format, row.type, data);
    else
        gl.glTexSubImage2D(target, level, x, y, width, height, row.format, row.type, data);
    RestoreTexture(savedName, savedTarget);
}

// Copies on the GPU by texture name, so no binding changes and nothing needs restoring. Without
// copy support it returns without copying or reporting.
void ApiGLES::CopyTextureImage(uint32_t srcName, uint32_t srcTarget, int32_t srcLayer, int32_t srcMip, int32_t srcX,
                               int32_t srcY, int32_t srcZ, uint32_t dstName, uint32_t dstTarget, int32_t dstLayer,
                               int32_t dstMip, int32_t dstX, int32_t dstY, int32_t dstZ, int32_t layerCount,
                               int32_t mipCount, int32_t width, int32_t height, int32_t depth)
{
    if (GetGraphicsCaps().copyTextureSupport == 0)
        return;
    const bool srcVolume = srcTarget == GL_TEXTURE_3D;
    const bool dstVolume = dstTarget == GL_TEXTURE_3D;
    // Two layers with three levels make six calls. A width of 64 is copied as 64, 32 and 16, never
    // below 1. The slices of a volume halve with each level too, while the depth of other kinds
    // stays as given.
    for (int32_t i = 0; i < layerCount; ++i)
        for (int32_t j = 0; j < mipCount; ++j)
            gl.glCopyImageSubData(srcName, srcTarget, srcMip + j, srcX, srcY, srcVolume ? srcZ : srcLayer + i, dstName,
                                  dstTarget, dstMip + j, dstX, dstY, dstVolume ? dstZ : dstLayer + i,
                                  std::max(width >> j, 1), std::max(height >> j, 1),
                                  srcVolume ? std::max(depth >> j, 1) : depth);
}

// Builds the smaller levels from the base level and overwrites what they held, so it belongs after
// the upload of that level.
void ApiGLES::GenerateMipmaps(uint32_t name, uint32_t target)
{
    if (target == GL_TEXTURE_EXTERNAL_OES)
        return;
    const uint32_t savedName = m_TextureNames[m_ActiveUnit];
    const uint32_t savedTarget = m_TextureTargets[m_ActiveUnit];
    BindTextureToActiveUnit(name, target);
    gl.glGenerateMipmap(target);
    RestoreTexture(savedName, savedTarget);
}

uint32_t ApiGLES::ResolveTextureTarget(int32_t dimension, uint32_t) const
{
    return TargetOfTextureDimension(dimension);
}

// Makes a sampler object whose state replaces the texture's own on the unit it is bound to. The
// minification filter comes from the table without mipmaps, so only the base level is read.
uint32_t ApiGLES::CreateSampler(uint32_t target, int filter, int wrapU, int wrapV, int wrapW, int32_t anisoLevel,
                                bool decodeSRGB)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLWrapMode(wrapU, target));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLWrapMode(wrapV, target));
    if (caps.has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLWrapMode(wrapW, target));
    filter = std::clamp(filter, 0, 2);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, kMagFilters[filter]);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, kMinFiltersPlain[filter]);
    if (anisoLevel > 0 && caps.hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, caps.maxAnisoLevel));
    // Decoding is GL's default, so only the other choice needs a call.
    if (!decodeSRGB && caps.gles.hasSRGBDecode)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
    return sampler;
}

void ApiGLES::DeleteSampler(uint32_t& sampler)
{
    if (sampler == 0 || sampler == kInvalidName)
        return;
    gl.glDeleteSamplers(1, &sampler);
    sampler = kInvalidName;
}

// Leaves no renderbuffer bound, whatever was bound before. Where multisampling is unavailable the
// buffer silently gets one sample per pixel.
uint32_t ApiGLES::CreateRenderbuffer(int32_t samples, uint32_t format, int32_t width, int32_t height)
{
    const uint32_t internal = GetFormatDesc(format).internalFormat;
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 1 && GetGraphicsCaps().gles.maxSamples > 1 && gl.glRenderbufferStorageMultisample != nullptr)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void ApiGLES::DeleteRenderbuffer(uint32_t& name)
{
    if (name == 0 || name == kInvalidName)
        return;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(1, &name);
    name = kInvalidName;
}

/*
 * Fills the table that turns a graphics format number into the GL enums for creating and uploading
 * a texture, and searches that table in the other direction. The row index is the format number
 * itself, so the literal indices below are the mapping. The capabilities pick between alternative
 * enums while the rows are written, which leaves later readers with a plain array lookup. Some
 * rows are copied from or patched over earlier ones, so the order of the statements matters. The
 * reverse search walks the finished rows and therefore depends on those same choices.
 */
#include "Runtime/GfxDevice/opengles/FormatGLES.h"

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Catches a change in the number of formats, but not a reordering: a moved enum entry still
// compiles and silently shifts the meaning of the literal indices below.
static_assert(kFormatTableSizeGLES == kGraphicsFormatCount, "one GL row per graphics format");

// Rows 91, 92 and 142 may copy rows written before them, and the sRGB patch at the end overwrites
// finished rows. A new row has to be written before anything that copies it.
void BuildFormatTableGLES(const GraphicsCaps& caps, FormatDescGLES (&t)[kFormatTableSizeGLES])
{
    const GraphicsCapsGLES& gles = caps.gles;
    // Level 1 selects the ES 2.0 enums and levels from 6 up the desktop ones; a level in between
    // takes neither special case.
    const bool es2 = gles.level == 1;
    const bool desktop = gles.level >= 6;
    const bool swizzle = gles.hasTextureSwizzle;
    // Goes into the flags of the rows written through row(). Rows that must not use immutable
    // storage are assigned directly instead, because glTexStorage takes sized internal formats and
    // rejects unsized ones such as GL_ALPHA.
    const uint32_t st = gles.hasTextureStorage ? kFormatFlagImmutableStorage : 0u;
    const uint32_t UB = GL_UNSIGNED_BYTE, B = GL_BYTE, US = GL_UNSIGNED_SHORT, S = GL_SHORT, UI = GL_UNSIGNED_INT,
                   I = GL_INT, F = GL_FLOAT;
    // The OES extension enum and the core enum have different values, so ES 2.0 needs its own for
    // half-float uploads.
    const uint32_t half = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    auto row = [&t, st](int f, uint32_t internal, uint32_t format, uint32_t type) {
        t[f] = FormatDescGLES{internal, format, type, st};
    };
    // Writes four consecutive rows for one, two, three and four channels sharing a pixel type. For
    // example, first = 45 puts GL_R16F in row 45 and GL_RGBA16F in row 48.
    auto rows4 = [&row](int first, const uint32_t(&internals)[4], const uint32_t(&formats)[4], uint32_t type)
    {
        for (int i = 0; i < 4; ++i)
            row(first + i, internals[i], formats[i], type);
    };
    auto compressed = [&row](int f, uint32_t internal) { row(f, internal, 0, 0); };

    const uint32_t normal[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    const uint32_t integer[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};

    // Format 0 has no GL counterpart. Its zero internal format also means that a reverse lookup of
    // 0 stops here and returns 0.
    t[0] = FormatDescGLES{0, 0, 0, 0};
    rows4(1, {GL_SR8_EXT, GL_SRG8_EXT, GL_SRGB8, GL_SRGB8_ALPHA8}, normal, UB);
    // Without GL_R8 the single channel is stored as luminance, which a shader reads back in red,
    // green and blue alike.
    if (gles.hasRGTextures)
        row(5, GL_R8, GL_RED, UB);
    else
        row(5, GL_LUMINANCE, GL_LUMINANCE, UB);
    row(6, GL_RG8, GL_RG, UB);
    row(7, GL_RGB8, GL_RGB, UB);
    row(8, GL_RGBA8, GL_RGBA, UB);
    rows4(9, {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM}, normal, B);
    rows4(13, {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI}, integer, UB);
    rows4(17, {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I}, integer, B);
    rows4(21, {GL_R16_EXT, GL_RG16_EXT, GL_RGB16_EXT, GL_RGBA16_EXT}, normal, US);
    rows4(25, {GL_R16_SNORM_EXT, GL_RG16_SNORM_EXT, GL_RGB16_SNORM_EXT, GL_RGBA16_SNORM_EXT}, normal, S);
    rows4(29, {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI}, integer, US);
    rows4(33, {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I}, integer, S);
    rows4(37, {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI}, integer, UI);
    rows4(41, {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I}, integer, I);
    rows4(45, {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F}, normal, half);
    rows4(49, {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F}, normal, F);
    t[53] = FormatDescGLES{0, 0, UB, swizzle ? st : 0u};
    // With swizzling, alpha-only data can live in the red channel of a sized GL_R8 texture.
    // Without it the unsized GL_ALPHA is used, and the flags stay 0 because that enum cannot be
    // allocated immutably.
    if (swizzle)
        row(54, GL_R8, GL_RED, UB);
    else
        t[54] = FormatDescGLES{GL_ALPHA, GL_ALPHA, UB, 0};
    // The internal format has RGBA order either way; with swizzling the pixels are uploaded as
    // RGBA and the channel exchange is left to the texture swizzle.
    row(55, GL_R16_EXT, GL_RED, US);
    row(56, GL_SRGB8, GL_RGB, UB);
    row(57, GL_SRGB8_ALPHA8, swizzle ? GL_RGBA : GL_BGRA_EXT, UB);
    row(58, GL_RGB8, GL_RGB, UB);
    // Immutable GL_BGRA8_EXT storage is refused by some drivers, so the swizzled RGBA8 comes first.
    if (desktop)
        row(59, GL_RGBA8, GL_BGRA_EXT, UB);
    else if (swizzle)
        row(59, GL_RGBA8, GL_RGBA, UB);
    else if (gles.hasTextureStorage)
        row(59, GL_BGRA8_EXT, GL_BGRA_EXT, UB);
    else
        row(59, GL_BGRA_EXT, GL_BGRA_EXT, UB);
    // The BGR(A) signed and integer rows take the 8-bit formats of their RGB(A) twins.
    row(60, GL_RGB8_SNORM, GL_RGB, B);
    row(61, GL_RGBA8_SNORM, GL_RGBA, B);
    row(62, GL_RGB8UI, GL_RGB_INTEGER, UB);
    row(63, GL_RGBA8UI, GL_RGBA_INTEGER, UB);
    row(64, GL_RGB8I, GL_RGB_INTEGER, B);
    row(65, GL_RGBA8I, GL_RGBA_INTEGER, B);
    row(66, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    row(67, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    row(68, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    row(69, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    row(70, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    row(71, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    row(72, GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1);
    row(73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV);
    row(74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    row(75, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    row(78, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    row(76, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    row(79, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    // These formats get no GL enums. The zero internal format marks them as not available even
    // though the immutable flag may be set, so test the internal format and not the flags.
    for (int f : {77, 80, 81, 82, 83, 84, 85, 86, 141, 144})
        t[f] = FormatDescGLES{0, 0, 0, st};
    row(87, GL_SRGB8_ALPHA8, GL_RGBA, UB);
    row(88, GL_RGBA8, GL_RGBA, UB);
    row(89, GL_RGBA32F, GL_RGBA, F);

    const uint32_t depth16 = gles.hasDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    row(90, depth16, GL_DEPTH_COMPONENT, US);
    // Missing depth formats fall back one step at a time: packed depth-stencil to 24-bit depth,
    // and that to 16-bit depth. With neither capability, rows 90, 91, 92 and 142 all hold the
    // 16-bit enums, so this order must stay.
    if (gles.hasDepth24)
        row(91, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, UI);
    else
        t[91] = t[90];
    if (gles.hasPackedDepthStencil)
        row(92, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
    else
        t[92] = t[91];
    row(93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, F);
    row(94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    row(95, GL_STENCIL_INDEX8, GL_STENCIL_INDEX, UB);

    const uint32_t dxt[6] = {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                             GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                             GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
    const uint32_t bc45[4] = {GL_COMPRESSED_RED_RGTC1_EXT, GL_COMPRESSED_SIGNED_RED_RGTC1_EXT,
                              GL_COMPRESSED_RED_GREEN_RGTC2_EXT, GL_COMPRESSED_SIGNED_RED_GREEN_RGTC2_EXT};
    const uint32_t bc67[4] = {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT,
                              GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, GL_COMPRESSED_RGBA_BPTC_UNORM_EXT};
    const uint32_t pvrtc[8] = {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT,       GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
                               GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT,       GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
                               GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
                               GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG};
    const uint32_t etc[10] = {GL_COMPRESSED_SRGB8_ETC2,
                              GL_COMPRESSED_RGB8_ETC2,
                              GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                              GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                              GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC,
                              GL_COMPRESSED_RGBA8_ETC2_EAC,
                              GL_COMPRESSED_R11_EAC,
                              GL_COMPRESSED_SIGNED_R11_EAC,
                              GL_COMPRESSED_RG11_EAC,
                              GL_COMPRESSED_SIGNED_RG11_EAC};
    const uint32_t astc[12] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_4x4_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    for (int i = 0; i < 6; ++i)
        compressed(96 + i, dxt[i]);
    for (int i = 0; i < 4; ++i)
        compressed(102 + i, bc45[i]), compressed(106 + i, bc67[i]);
    for (int i = 0; i < 8; ++i)
        compressed(110 + i, pvrtc[i]);
    // ETC2 decoders also read ETC1 data, so the ETC1 enum is needed on ES 2.0 alone.
    compressed(118, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2);
    for (int i = 0; i < 10; ++i)
        compressed(119 + i, etc[i]);
    for (int i = 0; i < 12; ++i)
        compressed(129 + i, astc[i]);
    // Takes the odd entries, which are the non-sRGB halves of the pairs: row 145 gets astc[1]
    // (4x4) and row 150 gets astc[11] (12x12). The same enums already sit in rows 130 to 140, so a
    // reverse lookup returns those lower rows.
    for (int i = 0; i < 6; ++i)
        compressed(145 + i, astc[2 * i + 1]);
    t[142] = t[92];
    row(143, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);

    // OpenGL ES 2.0 without immutable storage takes the unsized sRGB formats of the extension.
    if (es2 && !gles.hasTextureStorage && caps.hasSRGBReadWrite)
    {
        // ES 2.0 wants the internal format and the pixel format of an upload to be equal, so both
        // fields change together here. With immutable storage the sized enums have to stay, hence
        // the condition.
        t[3].internalFormat = t[3].format = GL_SRGB_EXT;
        t[4].internalFormat = t[4].format = GL_SRGB_ALPHA_EXT;
        t[56].internalFormat = t[56].format = GL_SRGB_EXT;
        t[57].internalFormat = GL_SRGB_ALPHA_EXT;
        t[87].internalFormat = t[87].format = GL_SRGB_ALPHA_EXT;
    }
}

uint32_t GraphicsFormatFromInternalFormatGLES(const FormatDescGLES (&rows)[kFormatTableSizeGLES],
                                              uint32_t internalFormat)
{
    // Several rows share an internal format and the lowest index wins. GL_SRGB8_ALPHA8, for
    // instance, gives 4 and not 57 or 87, so the result need not be the format a texture was
    // created with.
    for (int f = 0; f < kFormatTableSizeGLES; ++f)
        if (rows[f].internalFormat == internalFormat)
            return uint32_t(f);
    // Reached when the capabilities made the table choose another enum. GL_ETC1_RGB8_OES is in row
    // 118 on ES 2.0; elsewhere that row holds the ETC2 enum and the answer is 120, the RGB ETC2
    // row.
    switch (internalFormat)
    {
    case GL_SRGB_ALPHA_EXT:
        return kFormatRGBA8_SRGB;
    case GL_ETC1_RGB8_OES:
        return 120;
    case GL_BGRA8_EXT:
        return kFormatBGRA8_UNorm;
    default:
        return kFormatRGBA8_UNorm;
    }
}

// The format stage of the OpenGL ES capability reader: one usage mask per graphics format from the
// context level, the extension sets and the flags the reader settled before, the default formats, and
// the multisample counts that need the GL format table.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

namespace
{
// The kUsage values are bit positions, so each shorthand is a one-bit mask and a table row below
// is an OR of such masks.
constexpr uint32_t S = 1u << kUsageSample;
constexpr uint32_t L = 1u << kUsageLinear;
constexpr uint32_t R = 1u << kUsageRender;
constexpr uint32_t B = 1u << kUsageBlend;
constexpr uint32_t RW = 1u << kUsageRandomWrite;
constexpr uint32_t kFormatCapsCompute = 0x4000;

// Lets a row stay one OR expression: a rule that does not hold adds 0 and leaves the other bits
// alone.
uint32_t If(bool condition, uint32_t bits)
{
    return condition ? bits : 0u;
}

bool LevelInRange(int32_t level, int32_t first, int32_t last)
{
    return level >= first && level <= last;
}

// Works out the whole table in one pass. Besides caps.gles it reads the shader caps, the renderer
// string and the sparse, depth texture and shadow map flags, so those must be settled before it
// runs. The index into m is the format's number, so a change in the format numbering has to be
// carried into the rows here.
void ComputeUsageMasks(const GraphicsCaps& caps, uint32_t (&m)[kGraphicsFormatCount])
{
    const GraphicsCapsGLES& gles = caps.gles;
    const int32_t level = gles.level;
    // D and ES split all levels between them, as ES is just the negation. E2 and es3 are narrower:
    // a level outside 1 to 13 would count as ES yet as neither of those two.
    const bool D = LevelInRange(level, 6, 13);
    const bool ES = !D;
    const bool E2 = level == 1;
    const bool es3 = LevelInRange(level, 2, 5);
    // Rules that join an extension with free ignore that extension while the level is clamped.
    const bool free = !gles.forceClamped;
    const bool RG = gles.hasRGTextures;
    const bool swizzle = gles.hasTextureSwizzle;
    const uint32_t sp = If(caps.hasSparseTextures != 0, 1u << kUsageSparse);
    const bool compute = (caps.shaderCaps & kFormatCapsCompute) != 0;
    // Two grades of random write: LS needs compute and a D level, LSA just compute. At level 5
    // with compute, row 8 gets RW and row 5 does not.
    const uint32_t LS = If(compute && D, RW);
    const uint32_t LSA = If(compute, RW);
    const auto has = [](GLExtension e) { return HasExtension(e); };
    const auto hasWeb = [](WebGLExtension e) { return HasWebGLExtension(e); };

    // Rules that do not look at the clamp.
    const bool renderSnorm = D || (ES && has(kGL_EXT_render_snorm));
    const bool norm16 = D || (es3 && has(kGL_EXT_texture_norm16));
    const bool renderNorm16 = D || (ES && has(kGL_EXT_texture_norm16));
    const bool halfSample = level != 1 || (free && has(kGL_OES_texture_half_float));
    const bool floatSample = level != 1 || (free && has(kGL_OES_texture_float));
    // Filtering is decided apart from sampling. At level 1 with the clamp on and the half-float
    // linear extension present, halfLinear is true while halfSample is false, so row 48 has L
    // without S.
    const bool halfLinear = D || (level == 1 && has(kGL_OES_texture_half_float_linear)) || es3;
    const bool floatLinear = D || (ES && has(kGL_OES_texture_float_linear));
    const bool floatBlend = D || has(kGL_EXT_float_blend);
    const bool cbf = has(kGL_EXT_color_buffer_float);
    const bool cbhf = has(kGL_EXT_color_buffer_half_float);
    const bool adreno3 = gles.gpu[kGpuAdreno] && ES && std::strstr(caps.rendererString.c_str(), "Adreno (TM) 3");
    // The adreno3 match only cancels what kGL_EXT_color_buffer_float would grant here. At level 3,
    // unclamped and with that extension alone, such a GPU gets H false but HR true: rows 45 and 46
    // cannot be rendered to, row 48 can.
    const bool H = D || level == 5 ||
                   (free && ((cbf && !adreno3) || (cbhf && es3) ||
                             (level == 1 && has(kGL_EXT_texture_rg) && has(kGL_OES_texture_half_float))));
    const bool HR = D || level == 5 || (free && (cbf || cbhf));
    const bool FR = D || level == 5 || (free && cbf);
    // Wider than FR by the WebGL extension, and used for row 52 alone; rows 49 and 50 stay with
    // FR.
    const bool FRW = FR || (free && hasWeb(kWEBGL_color_buffer_float));
    const bool PF = level != 1 || (free && (has(kGL_APPLE_texture_packed_float) || has(kGL_NV_packed_float)));
    // Not implied by a D level: without the color buffer extension, row 73 can be sampled there
    // but has neither R nor B.
    const bool PC = free && has(kGL_APPLE_color_buffer_packed_float) && (es3 || has(kGL_APPLE_texture_packed_float));
    const bool PR =
        D || level == 4 || level == 5 ||
        (free && ((es3 && (cbf || has(kGL_APPLE_color_buffer_packed_float))) ||
                  (level == 1 && ((has(kGL_APPLE_texture_packed_float) && has(kGL_APPLE_color_buffer_packed_float)) ||
                                  has(kGL_NV_packed_float)))));

    // Clearing first matters because some indices get no row, such as 0, 77, 89 and 144, and must
    // read as no usage. L says nothing about S: row 1 has L even where the format cannot be
    // sampled, so callers have to test the very bit they need.
    std::fill(std::begin(m), std::end(m), 0u);
    m[1] = L | If(free && has(kGL_EXT_texture_sRGB_R8), S);
    m[2] = L | If(free && has(kGL_EXT_texture_sRGB_RG8), S);
    m[3] = L | If(!E2, S) | If(D, R | B);
    m[4] = E2 ? L : S | L | R | B;
    // Sampling is open to every ES level, while rendering needs RG. At level 1 without RG the row
    // is L, S and, where available, sparse.
    m[5] = L | If(RG || ES, S | sp) | If(RG, R | B) | LS;
    m[6] = L | If(RG, S | R | B | sp) | LS;
    m[7] = S | L | R | B;
    m[8] = S | L | R | B | sp | LSA;
    for (int f : {9, 10, 12})
    {
        // The masks double as conditions: sparse is granted when either is non-zero. At level 2
        // without kGL_EXT_render_snorm, rows 9 and 10 get L, S and sparse, and row 12 adds RW
        // where compute is present.
        const uint32_t sampled = If(!E2, S), render = If(renderSnorm, R | B);
        m[f] = L | sampled | render | If(sampled || render, sp) | (f == 12 ? LSA : LS);
    }
    m[11] = L | If(!E2, S) | If(D, R | B);
    // Neither this loop nor the next three grants L or B, so these formats report no filtering and
    // no blending at any level.
    for (int f : {13, 14, 17, 18, 29, 30, 33, 34, 38, 42})
        m[f] = If(!E2, S | R | sp) | LS;
    for (int f : {15, 19, 31, 35})
        m[f] = If(!E2, S) | If(D, R);
    for (int f : {16, 20, 32, 36, 37, 40, 41, 44})
        m[f] = If(!E2, S | R | sp) | LSA;
    for (int f : {39, 43})
        m[f] = If(!E2, S) | If(D, R) | If(!E2 || D, sp);
    // norm16 and renderNorm16 part at level 1: with the extension there, the first is false and
    // the second true, which gives R, B and sparse without S.
    for (int f : {21, 22, 24})
        m[f] = L | If(norm16, S) | If(renderNorm16, R | B) | If(norm16 || renderNorm16, sp) | LS;
    for (int f : {23, 27})
        m[f] = If(norm16, S) | L | If(D, R | B);
    for (int f : {25, 26, 28})
        m[f] = L | If(norm16, S) | If(renderSnorm, R | B) | If(norm16 || renderSnorm, sp) | LS;
    for (int f : {45, 46})
    {
        const bool sampled = RG && halfSample;
        m[f] = If(sampled, S) | If(halfLinear, L) | If(H, R | B) | If(H || sampled, sp) | LS;
    }
    m[47] = If(halfSample, S) | If(halfLinear, L) | If(D, R | B);
    m[48] = If(halfSample, S) | If(halfLinear, L) | If(HR, R | B) | LSA | If(HR || halfSample, sp);
    for (int f : {49, 50})
    {
        // Blending is a separate grant: on an ES level with FR but no kGL_EXT_float_blend, the
        // format can be a render target and still lacks B.
        const bool sampled = RG && floatSample;
        m[f] = If(sampled, S) | If(floatLinear, L) | If(FR, R) | If(FR && floatBlend, B) | (f == 49 ? LSA : LS) |
               If(FR || sampled, sp);
    }
    m[51] = If(floatSample, S) | If(floatLinear, L) | If(D, R | B);
    m[52] = If(floatSample, S) | If(FRW, R) | If(FRW && floatBlend, B) | LSA | If(floatLinear, L) |
            If(floatSample || FRW, sp);
    m[53] = L | If(E2, S);
    m[54] = L | If(E2 || (RG && swizzle), S);
    m[55] = L | If(norm16 && swizzle, S);
    m[56] = m[58] = L | If(swizzle, S);
    // On ES without a swizzle, sampling these two rows takes one of the three BGRA extensions.
    // Otherwise they get S outright, unlike rows 56 and 58, which need the swizzle even on D.
    if (ES && !swizzle)
    {
        const bool bgra = has(kGL_APPLE_texture_format_BGRA8888) || has(kGL_EXT_texture_format_BGRA8888);
        m[57] = m[59] = L | If(bgra || has(kGL_IMG_texture_format_BGRA8888), S);
    }
    else
        m[57] = m[59] = S | L;
    m[60] = m[61] = L | If(!E2, S);
    for (int f = 62; f <= 65; ++f)
        m[f] = If(!E2, S);
    m[66] = S | L | R;
    m[67] = L | R;
    m[68] = L | R | If(D, S) | sp;
    m[69] = m[71] = S | L | R;
    m[70] = L | R | If(ES, S);
    m[72] = L | If(D, S | R);
    m[73] = L | If(PF, S) | If(PC, R | B) | If(PF || PC, sp);
    m[74] = L | If(PF, S) | If(PR, R | B) | LS | If(PF || PR, sp);
    m[75] = L | If(!E2 || has(kGL_EXT_texture_type_2_10_10_10_REV), S | R | B | sp) | LS;
    m[76] = L | If(D, S | R | sp) | LS;
    m[78] = m[79] = If(!E2, S);
    m[87] = L | If(D, R | B);
    m[88] = L | If(!E2, R | B);
    m[90] = S | R | B | If(D, L);
    m[91] = If(gles.hasDepth24, S | R | B) | If(D, L);
    m[92] = R | If(gles.hasPackedDepthStencil, S | B) | If(D, L);
    m[93] = m[94] = If(!E2, S | R | B) | If(D, L);
    m[95] = L | If(!E2, S | R | B);

    // The compressed rows, 96 to 140 and 145 to 150, get S and L at most; having no R, they are
    // passed over by SetupFormatSampleCounts.
    const bool s3tcSRGB = D || (ES && free &&
                                (has(kGL_EXT_sRGB) || has(kGL_NV_sRGB_formats) || gles.gpu[kGpuIntel] ||
                                 hasWeb(kWEBGL_compressed_texture_s3tc_srgb)));
    const bool s3tc = D || (ES && free &&
                            (has(kGL_EXT_texture_compression_s3tc) || hasWeb(kWEBGL_compressed_texture_s3tc) ||
                             hasWeb(kWEBKIT_WEBGL_compressed_texture_s3tc)));
    const bool rgtc =
        D || (ES && free && (has(kGL_ARB_texture_compression_rgtc) || has(kGL_EXT_texture_compression_rgtc)));
    // Levels 6 to 9 are D as well but need the extension here, unlike s3tc and rgtc, which any D
    // level grants.
    const bool bptc = LevelInRange(level, 10, 13) || (free && has(kGL_ARB_texture_compression_bptc));
    const bool pvrtcSRGB = free && has(kGL_EXT_pvrtc_sRGB);
    const bool pvrtc = free && (has(kGL_IMG_texture_compression_pvrtc) || hasWeb(kWEBGL_compressed_texture_pvrtc));
    // The GPU flag overrides level and extension alike. etc1 inherits the refusal but can still be
    // granted by its own extensions, so row 118 may have S where rows 119 to 128 do not.
    const bool etc2 =
        !gles.gpu[kGpuAMD] && (LevelInRange(level, 11, 13) || es3 ||
                               (free && (has(kGL_ARB_ES3_compatibility) || hasWeb(kWEBGL_compressed_texture_es3))));
    const bool etc1 =
        etc2 || (free && (has(kGL_OES_compressed_ETC1_RGB8_texture) || hasWeb(kWEBGL_compressed_texture_etc1)));
    const bool astc =
        level == 4 || level == 5 ||
        (free && (has(kGL_KHR_texture_compression_astc_ldr) || hasWeb(kWEBGL_compressed_texture_astc_ldr)));
    const bool astcHDR = free && has(kGL_KHR_texture_compression_astc_hdr);
    for (int f : {96, 98, 100})
        m[f] = L | If(s3tcSRGB, S);
    for (int f : {97, 99, 101})
        m[f] = L | If(s3tc, S);
    for (int f = 102; f <= 105; ++f)
        m[f] = L | If(rgtc, S);
    for (int f = 106; f <= 109; ++f)
        m[f] = L | If(bptc, S);
    // Even numbers take the sRGB rule and odd ones the plain rule: 110 asks pvrtcSRGB, 111 asks
    // pvrtc.
    for (int f = 110; f <= 117; ++f)
        m[f] = L | If((f % 2 == 0) ? pvrtcSRGB : pvrtc, S);
    m[118] = L | If(etc1, S);
    for (int f = 119; f <= 128; ++f)
        m[f] = L | If(etc2, S);
    for (int f = 129; f <= 140; ++f)
        m[f] = L | If(astc, S);
    m[141] = L;
    m[142] = If(caps.hasDepthTextures, R) | If(D, L);
    m[143] = L | If(caps.hasNativeShadowMap, R);
    for (int f = 145; f <= 150; ++f)
        m[f] = L | If(astcHDR, S);
}

// The bits add up, so a higher count also reports the lower ones; this needs the MSAA bits to be
// consecutive from 2x upward. A count between two steps rounds down: 6 sets 2x and 4x. Anything
// below 2 sets nothing.
uint32_t SampleCountBits(int32_t n)
{
    if (n >= 16)
        return 0xFu << kUsageMSAA2x;
    if (n >= 8)
        return 0x7u << kUsageMSAA2x;
    if (n >= 4)
        return 0x3u << kUsageMSAA2x;
    if (n >= 2)
        return 0x1u << kUsageMSAA2x;
    return 0;
}
} // namespace

// Replaces the whole masks in formatUsage, so SetupFormatSampleCounts must come later or its bits
// would be lost.
void InitFormatCapsGLES(ApiGLES& api, GraphicsCaps& caps)
{
    uint32_t masks[kGraphicsFormatCount];
    ComputeUsageMasks(caps, masks);
    std::copy(std::begin(masks), std::end(masks), caps.formatUsage);
    for (uint32_t f = 0; f < kGraphicsFormatCount; ++f)
    {
        uint32_t& usage = caps.formatUsage[f];
        // CPU access is layered on the GL rules: GetPixels and SetPixels need a format that can be
        // sampled, ReadPixels one that can be rendered to.
        if (usage & S)
        {
            if (GraphicsCaps::IsCPUReadableFormat(f))
                usage |= 1u << kUsageGetPixels;
            if (GraphicsCaps::IsCPUWritableFormat(f))
                usage |= 1u << kUsageSetPixels;
        }
        if ((usage & R) && caps.IsReadPixelsFormat(f))
            usage |= 1u << kUsageReadPixels;
    }
    caps.hasMipStreaming = true;

    const auto hasUsage = [&caps](uint32_t format, uint32_t bit) { return (caps.formatUsage[format] & bit) != 0; };
    uint32_t color =
        hasUsage(kFormatRGBA8_SRGB, R) && GetActiveColorSpace() == 1 ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm;
    // An exact 5-6-5 framebuffer replaces even an sRGB choice. This has to precede the HDR choice,
    // which falls back to color.
    if (caps.gles.isES)
    {
        const FramebufferBitsGLES bits = api.GetFramebufferBits();
        if (bits.red == 5 && bits.green == 6 && bits.blue == 5)
            color = kFormatB5G6B5_UNorm;
    }
    caps.defaultFormats[kDefaultFormatLDR] = color;
    if (hasUsage(kFormatRGBA16_SFloat, R))
        caps.defaultFormats[kDefaultFormatHDR] = kFormatRGBA16_SFloat;
    else if (hasUsage(kFormatRGBA32_SFloat, R))
        caps.defaultFormats[kDefaultFormatHDR] = kFormatRGBA32_SFloat;
    else
        caps.defaultFormats[kDefaultFormatHDR] = color;
    if (hasUsage(kFormatR16_UNorm, S))
        caps.defaultFormats[kDefaultFormatSingleChannel16] = kFormatR16_UNorm;
    else if (hasUsage(kFormatR16_SFloat, S))
        caps.defaultFormats[kDefaultFormatSingleChannel16] = kFormatR16_SFloat;
    else
        caps.defaultFormats[kDefaultFormatSingleChannel16] = kFormatR8_UNorm;
}

void SetupFormatSampleCounts(ApiGLES& api, GraphicsCaps& caps)
{
    for (uint32_t f = 0; f < kGraphicsFormatCount; ++f)
    {
        if ((caps.formatUsage[f] & R) == 0)
            continue;
        int32_t n = caps.gles.maxSamples;
        // The query can lower the count but not raise it: with maxSamples 8 and a format limit of
        // 4, n is 4 and the 2x and 4x bits are set. At level 1 no query is made and maxSamples
        // stands for each renderable format.
        if (n != 1 && caps.gles.level != 1)
            n = std::min(n, api.GetMaxFormatSamples(GL_RENDERBUFFER, api.GetFormatDesc(f).internalFormat));
        caps.formatUsage[f] |= SampleCountBits(n);
    }
}

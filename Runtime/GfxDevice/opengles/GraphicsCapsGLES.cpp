/*
 * Reads what the current OpenGL or OpenGL ES driver can do and turns it into the capability record
 * that the rest of the renderer tests. The requested level is first lowered to the driver's
 * version. Each feature is then decided from that level, the extension checks, the driver strings
 * or integer queries. The steps build on one another: the GPU flags come from the renderer and
 * vendor strings, later decisions read those flags, and shaderCaps starts as a mask per level
 * whose bits are added or removed on the way. The record filled last stays reachable through a
 * file-level pointer, and a file-level switch can force the PowerVR path.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef GL_STEREO
#define GL_STEREO 0x0C33
#endif
#ifndef GL_MAX_TRANSFORM_FEEDBACK_BUFFERS
// Step 29 uses this query on desktop levels, and GL headers without the name would otherwise stop
// the build.
#define GL_MAX_TRANSFORM_FEEDBACK_BUFFERS 0x8E70
#endif

namespace
{
// Not owned: it points at the gles member of the GraphicsCaps last passed to InitGraphicsCapsGLES.
GraphicsCapsGLES* s_PublishedCaps = nullptr;
// Read while a record is being filled, so a change has no effect on flags already stored.
bool s_ForcePowerVR = false;

// Shader feature bits.
constexpr uint32_t kCapsMRT4 = 0x8;
constexpr uint32_t kCapsMRT8 = 0x10;
constexpr uint32_t kCaps2DArray = 0x400;
constexpr uint32_t kCapsInstancing = 0x800;
constexpr uint32_t kCapsGeometry = 0x1000;
constexpr uint32_t kCapsCubeArray = 0x2000;
constexpr uint32_t kCapsCompute = 0x4000;
constexpr uint32_t kCapsRandomWrite = 0x8000;
// Two bits that are set together.
constexpr uint32_t kCapsTessellation = 0x30000;
constexpr uint32_t kCapsES31 = 0x100000;

// The mask is a starting point, not the final answer. InitGraphicsCapsGLES adds bits for
// extensions and limits, and takes some away again: instancing is cleared and decided afresh in
// step 30, and random write is dropped when the driver offers no targets.
uint32_t StartShaderCaps(int32_t level)
{
    switch (level)
    {
    case 1:
        return 0xE3;
    case 2:
        return 0xEEB;
    case 3:
    case 4:
    case 5:
        // This is the level 2 mask 0xEEB plus compute (0x4000), random write (0x8000) and the ES
        // 3.1 bit (0x100000).
        return 0x10CEEB;
    case 6:
    case 7:
    case 8:
        return 0x1EFF;
    case 9:
    case 10:
        // This is 0x1EFF plus cube arrays (0x2000), tessellation (0x30000) and the ES 3.1 bit
        // (0x100000). The default mask below adds compute and random write, 0xC000, to it.
        return 0x133EFF;
    default:
        return 0x13FEFF;
    }
}

// Both ends belong to the range.
bool InRange(int32_t level, int32_t first, int32_t last)
{
    return level >= first && level <= last;
}

// The level that the driver's version allows, or 0 for no cap.
int32_t LevelCap(int32_t requested, int32_t major, int32_t minor)
{
    // A request for level 4 or 5 on an ES 3.1 driver becomes 3. Level 4 therefore survives only on
    // a driver that reports a version without a cap here, such as 3.2, which is why later steps
    // can group 4 with 5 rather than with 3.
    if (InRange(requested, 1, 5))
    {
        if (major == 2)
            return 1;
        if (major == 3 && minor == 0)
            return 2;
        if (major == 3 && minor == 1)
            return 3;
        return 0;
    }
    // GL 4.0 is level 8, so 4.1 gives 9 and 4.5 gives 13. A 4.6 driver gives 14, which lowers
    // nothing because requests end at 13.
    if (major == 4)
        return minor + 8;
    // GL 3.3 is level 7; 3.2 and below give 6.
    if (major == 3)
        return minor > 2 ? 7 : 6;
    return 0;
}

// A case-sensitive substring test, so "ATI" is found only in capitals and a prefix such as "Radeon
// HD 4" matches a whole series.
bool Contains(const core::string& text, const char* part)
{
    return std::strstr(text.c_str(), part) != nullptr;
}

// Levels 2 to 5 have the call as part of ES 3.0, so clamping does not remove it there. Desktop
// levels answer false whatever extensions they list, and level 1 depends on an extension.
bool HasInvalidateFramebuffer(int32_t level, bool clamped)
{
    if (InRange(level, 6, 13))
        return false;
    if (InRange(level, 2, 5))
        return true;
    return level == 1 && !clamped &&
           (HasExtension(kGL_ARB_invalidate_subdata) || HasExtension(kGL_EXT_discard_framebuffer));
}

// Reads esVersionFromString, so the version string must have been parsed before the call.
bool HasTextureStorage(const GraphicsCapsGLES& gles, int32_t level, bool clamped)
{
    // Texture storage is core from GL 4.2, which is level 10, and from ES 3.0, which is level 2.
    if (InRange(level, 10, 13) || InRange(level, 2, 5))
        return true;
    if (clamped)
        return false;
    if (HasExtension(kGL_ARB_texture_storage))
        return true;
    if (!HasExtension(kGL_EXT_texture_storage))
        return false;
    // At level 1 the EXT extension alone is not enough. The driver must also be able to limit the
    // mip level or name a version above 2: a level 1 context whose string says "OpenGL ES 3.0"
    // passes because 3 > 2.
    return level != 1 || HasExtension(kGL_APPLE_texture_max_level) || gles.esVersionFromString > 2;
}

bool HasDrawBuffers(int32_t level)
{
    if (InRange(level, 2, 13))
        return true;
    // The two NV extensions count only as a pair: one allows several draw buffers, the other gives
    // the framebuffer more than one colour attachment.
    return level == 1 && (HasWebGLExtension(kWEBGL_draw_buffers) ||
                          (HasExtension(kGL_NV_draw_buffers) && HasExtension(kGL_NV_fbo_color_attachments)));
}

// Reads the GPU flags, so it is valid only after they are set. Three families are refused even
// when they list the extension.
bool HasDisjointTimerQuery(const GraphicsCapsGLES& gles, bool clamped)
{
    if (gles.gpu[kGpuNVIDIA] || gles.gpu[kGpuTegra] || gles.gpu[kGpuAdreno] || clamped)
        return false;
    return HasExtension(kGL_EXT_disjoint_timer_query);
}

// Runs of spaces give no empty parts, and empty text gives an empty vector. The text must not be
// null.
std::vector<std::string> SplitAtSpaces(const char* text)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text;; ++p)
    {
        // The terminator is handled like a space so that the last word is stored before the loop
        // ends.
        if (*p == ' ' || *p == '\0')
        {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        }
        else
            part += *p;
    }
    return parts;
}

// Matched as substrings, so "Adreno (TM) 2" covers every renderer name that continues after the 2.
const char* const kLegacyES2Renderers[] = {
    "Mali-200", "Mali-300", "Mali-400",       "Mali-450",    "Mali-470",     "PowerVR SGX", "Adreno (TM) 2",
    "Tegra 3",  "Tegra 4",  "Vivante GC1000", "GC1000 core", "VideoCore IV", "Bluestacks",
};
} // namespace

// Call it before InitGraphicsCapsGLES; a record that is already filled keeps its flags until the
// next initialisation.
void SetForcePowerVRGLES(bool force)
{
    s_ForcePowerVR = force;
}

bool GetForcePowerVRGLES()
{
    return s_ForcePowerVR;
}

// The pointer is valid only while the GraphicsCaps that was passed to the last initialisation
// lives.
GraphicsCapsGLES* GetPublishedGraphicsCapsGLES()
{
    return s_PublishedCaps;
}

// Needs a current context, since the limits are queried from the driver. Some fields are written
// only under a condition, such as the uniform buffer limits and hasMultiview, and otherwise keep
// the value the record came with. Moving a step is risky because many read results of earlier
// ones.
void InitGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, int32_t& level, const GLExtensionNameList& names)
{
    GraphicsCapsGLES& gles = caps.gles;
    auto getInteger = [&api](uint32_t pname) { return api.GetInteger(pname); };

    // 1.
    s_PublishedCaps = &gles;

    // 2.
    if (level == 1)
    {
        // ES 2.0 has no GL_MAJOR_VERSION or GL_MINOR_VERSION query, so the version is written down
        // instead of asked for.
        gles.majorVersion = 2;
        gles.minorVersion = 0;
    }
    else
    {
        gles.majorVersion = getInteger(GL_MAJOR_VERSION);
        gles.minorVersion = getInteger(GL_MINOR_VERSION);
    }

    // 3.
    const int32_t cap = LevelCap(level, gles.majorVersion, gles.minorVersion);
    // Zero means no cap. Passed to std::min it would turn the level into 0, which belongs to no
    // API.
    if (cap != 0)
        level = std::min(level, cap);
    // level is also the caller's variable, so the caller sees the lowered value. All later tests
    // use this one, not the request.
    gles.level = level;
    caps.isOpenGLES = InRange(level, 1, 5);
    const bool desktop = InRange(level, 6, 13);
    const bool es3 = InRange(level, 2, 5);

    // 4.
    caps.shaderCaps = StartShaderCaps(level);

    // 5.
    auto driverString = [&api](int index)
    {
        // A null string becomes empty, so the searches and the splitting below can run on it.
        const char* text = api.GetDriverString(index);
        return core::string(text != nullptr ? text : "");
    };
    caps.vendorString = driverString(0);
    caps.rendererString = driverString(1);
    caps.versionString = driverString(2);
    // With this flag the features guarded by free ignore their extensions and keep only what the
    // level itself guarantees. Checks without that guard, such as those for debug labels, still
    // look at the extensions.
    gles.forceClamped = HasCommandLineFlag("force-clamped");
    const bool clamped = gles.forceClamped;
    const bool free = !clamped;

    // 6.
    caps.driverVersionString = "n/a";
    gles.esVersionFromString = 0;
    const std::vector<std::string> versionParts = SplitAtSpaces(caps.versionString.c_str());
    // "OpenGL ES 3.2 build7" splits into four parts: atoi turns "3.2" into 3, and "build7" becomes
    // the driver version. Desktop strings usually begin with the number, so they leave 0 and
    // "n/a".
    if (versionParts.size() >= 3 && versionParts[0] == "OpenGL" && versionParts[1] == "ES")
    {
        gles.esVersionFromString = std::atoi(versionParts[2].c_str());
        if (versionParts.size() >= 4)
            caps.driverVersionString = versionParts[3].c_str();
    }
    // Makes both kinds of string begin with "OpenGL": "4.5.0 build7" becomes "OpenGL 4.5.0
    // build7", while an ES string is kept as it is.
    if (!versionParts.empty() && versionParts[0] == "OpenGL")
        caps.fixedVersionString = caps.versionString;
    else
        caps.fixedVersionString = core::string("OpenGL ") + caps.versionString;

    // 8. GPU families.
    const core::string& renderer = caps.rendererString;
    // The flags are independent, so one renderer string can set several of them. They must be
    // complete before step 9, and before the texture storage and timer query decisions.
    gles.gpu[kGpuVideoCore] = Contains(renderer, "VideoCore");
    gles.gpu[kGpuPowerVR] = Contains(renderer, "PowerVR");
    gles.gpu[kGpuMali] = Contains(renderer, "Mali");
    gles.gpu[kGpuAdreno] = Contains(renderer, "Adreno");
    gles.gpu[kGpuTegra] = Contains(renderer, "Tegra");
    gles.gpu[kGpuIntel] = Contains(renderer, "Intel");
    gles.gpu[kGpuNVIDIA] = Contains(renderer, "NVIDIA");
    gles.gpu[kGpuAMD] = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    // Only the Vega test ignores case; the other families are matched as written.
    std::string lowerRenderer(renderer.c_str());
    std::transform(lowerRenderer.begin(), lowerRenderer.end(), lowerRenderer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    gles.gpu[kGpuVega] = lowerRenderer.find("vega") != std::string::npos;
    // This family is recognised by the vendor string, unlike the rest.
    gles.gpu[kGpuVivante] = Contains(caps.vendorString, "Vivante");
    gles.gpu[kGpuLegacyES2] = false;
    // Uses the lowered level, so a context that was asked for as ES 3 but fell back to ES 2.0 is
    // checked too.
    if (level == 1)
    {
        for (const char* name : kLegacyES2Renderers)
            gles.gpu[kGpuLegacyES2] = gles.gpu[kGpuLegacyES2] || Contains(renderer, name);
    }
    caps.hasTiledGPU = gles.gpu[kGpuPowerVR] || gles.gpu[kGpuAdreno] || gles.gpu[kGpuMali] || gles.gpu[kGpuVivante];
    caps.isPowerVRGPU = gles.gpu[kGpuPowerVR];
    caps.hasDynamicIndexingES2 = level != 1 || !(gles.gpu[kGpuVivante] || gles.gpu[kGpuTegra]);
    // The device counts every GPU as PowerVR and tile-based; here the renderer string decides unless a
    // test asks for the device's behaviour.
    if (s_ForcePowerVR)
    {
        // The other family flags stay as detected. A forced Mali renderer has both flags set, and
        // because step 9 asks for PowerVR first, it takes the clear path.
        gles.gpu[kGpuPowerVR] = true;
        caps.hasTiledGPU = true;
        caps.isPowerVRGPU = true;
    }

    // 9. Loads whose contents are not needed.
    const bool invalidate = HasInvalidateFramebuffer(level, clamped);
    // At most one of the two switches ends up on. Both stay off when the GPU has no reason to
    // clear and invalidation is unavailable, as on desktop levels with other GPUs.
    gles.useClearForDontCare = false;
    gles.useInvalidateForDontCare = false;
    if (gles.gpu[kGpuPowerVR])
        gles.useClearForDontCare = true;
    else if (gles.gpu[kGpuMali])
    {
        // Mali-G parts clear only if they cannot invalidate; other Mali parts clear regardless. A
        // Mali-G at level 3 therefore invalidates, while another Mali at the same level clears.
        gles.useClearForDontCare = Contains(renderer, "Mali-G") ? !invalidate : true;
        gles.useInvalidateForDontCare = !gles.useClearForDontCare && invalidate;
    }
    else
        gles.useInvalidateForDontCare = !gles.useClearForDontCare && invalidate;

    // 10.
    gles.hasFboRenderMipmap = level == 1 ? HasExtension(kGL_OES_fbo_render_mipmap) : true;
    gles.hasDebugLabels = HasExtension(kGL_EXT_debug_label);
    gles.hasKHRDebug = HasExtension(kGL_KHR_debug);

    // 11.
    gles.hasDepthNonlinear = free && HasExtension(kGL_NV_depth_nonlinear);
    gles.hasCoverageSample = free && HasExtension(kGL_NV_coverage_sample);
    caps.maxRandomWriteTargets = 0;

    // 12. Compute.
    if (InRange(level, 11, 13) || InRange(level, 3, 5) ||
        (free && HasExtension(kGL_ARB_compute_shader) && HasExtension(kGL_ARB_shader_image_load_store) &&
         HasExtension(kGL_ARB_shader_storage_buffer_object)))
        caps.shaderCaps |= kCapsCompute;
    // The bit may come from the starting mask or from the extensions just checked; the limits are
    // read only if it is set, because these queries belong to that feature.
    if ((caps.shaderCaps & kCapsCompute) != 0)
    {
        gles.maxShaderStorageBufferBindings = std::min(getInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        gles.maxAtomicCounterBufferBindings = std::min(getInteger(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
        // Buffers and images share one target count, so the smaller limit decides: 24 buffer
        // bindings with 8 image units give 8 targets. With 0 targets the random write bit goes,
        // while the compute bit stays.
        caps.maxRandomWriteTargets = std::min(gles.maxShaderStorageBufferBindings, getInteger(GL_MAX_IMAGE_UNITS));
        if (caps.maxRandomWriteTargets >= 1)
            caps.shaderCaps |= kCapsRandomWrite;
        else
            caps.shaderCaps &= ~kCapsRandomWrite;
    }

    // 13.
    gles.hasDrawIndirect =
        InRange(level, 8, 13) || InRange(level, 3, 5) || (free && HasExtension(kGL_ARB_draw_indirect));
    gles.hasBaseVertex = InRange(level, 5, 13) || (free && (HasExtension(kGL_EXT_draw_elements_base_vertex) ||
                                                            HasExtension(kGL_OES_draw_elements_base_vertex) ||
                                                            HasExtension(kGL_ARB_draw_elements_base_vertex)));

    // 14. What the driver is, on the console.
    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.versionString.c_str());
    PrintConsole("GLES:     %d\n", gles.esVersionFromString);
    std::string extensionText;
    // Each name is copied by its length and gets a space in front, which is why the format string
    // below has none after the colon.
    for (const GLExtensionName& name : names)
    {
        extensionText += ' ';
        extensionText.append(name.text, name.length);
    }
    // One line however long: cut into console-sized pieces the list filled screens of the player's output.
    if (extensionText.empty())
        PrintConsole("glGetString(GL_EXTENSIONS) - failure");
    else
        PrintConsole("Extensions:%s\n", extensionText.c_str());
    // The conditional operator binds last, so the whole chain of conditions chooses between 2 and
    // 1.
    gles.bufferTargetIndex = desktop || es3 || (level == 1 && free && HasExtension(kGL_ARB_copy_buffer)) ? 2 : 1;

    // 15. Multisampling.
    caps.hasMultiSampleAutoResolve = free && (HasExtension(kGL_EXT_multisampled_render_to_texture) ||
                                              HasExtension(kGL_IMG_multisampled_render_to_texture));
    if (desktop || es3)
        caps.hasMultiSample = true;
    else
        caps.hasMultiSample =
            free && (HasExtension(kGL_EXT_multisampled_render_to_texture) ||
                     HasExtension(kGL_IMG_multisampled_render_to_texture) || HasExtension(kGL_ARB_framebuffer_object) ||
                     HasExtension(kGL_APPLE_framebuffer_multisample) ||
                     (HasExtension(kGL_NV_framebuffer_multisample) && HasExtension(kGL_NV_framebuffer_blit)));
    if (!caps.hasMultiSampleAutoResolve && !caps.hasMultiSample)
        gles.maxSamples = 1;
    else
    {
        // The IMG extension has its own name for the sample limit, so the query must match the
        // extension the driver lists.
        gles.maxSamples =
            getInteger(HasExtension(kGL_IMG_multisampled_render_to_texture) ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        // A driver that reports 0 samples loses both multisample flags, and the count falls back
        // to 1, so maxSamples is not left at 0.
        if (gles.maxSamples == 0)
        {
            caps.hasMultiSampleAutoResolve = false;
            caps.hasMultiSample = false;
            gles.maxSamples = 1;
        }
    }

    // 16.
    gles.hasSRGBDecode = level == 4 || level == 5 || (free && HasExtension(kGL_EXT_texture_sRGB_decode));
    caps.hasSRGBReadWrite = level == 1 ? HasExtension(kGL_EXT_sRGB) && HasExtension(kGL_EXT_pvrtc_sRGB) : true;
    gles.hasTextureView =
        InRange(level, 11, 13) || (free && (HasExtension(kGL_ARB_texture_view) || HasExtension(kGL_OES_texture_view) ||
                                            HasExtension(kGL_EXT_texture_view)));

    // 17.
    caps.hasMipMaxLevel = level != 1 || (free && HasExtension(kGL_APPLE_texture_max_level));
    gles.isNotES2 = level != 1;
    // ES 3.0 and desktop GL take textures of any size in full. ES 2.0 does so only with the
    // extension, and the lower value 1 is kept for clamped contexts and VideoCore even if it is
    // listed.
    if (level != 1)
        caps.npotSupport = 2;
    else if (clamped || gles.gpu[kGpuVideoCore])
        caps.npotSupport = 1;
    else
        caps.npotSupport = HasExtension(kGL_OES_texture_npot) ? 2 : 1;

    // 18.
    caps.hasMirrorOnce =
        level == 12 || level == 13 ||
        (free &&
         (HasExtension(kGL_EXT_texture_mirror_clamp_to_edge) || HasExtension(kGL_ARB_texture_mirror_clamp_to_edge) ||
          HasExtension(kGL_EXT_texture_mirror_clamp) || HasExtension(kGL_ATI_texture_mirror_once)));
    gles.hasTextureStorage = HasTextureStorage(gles, level, clamped);
    caps.hasSparseTextures =
        !clamped && (HasExtension(kGL_ARB_sparse_texture) || HasExtension(kGL_EXT_sparse_texture)) ? 1 : 0;
    // Level 3 needs the extension, whereas 4 and 5 have it by level.
    gles.hasTextureBuffer = InRange(level, 11, 13) || level == 4 || level == 5 ||
                            (level == 3 && free && HasExtension(kGL_EXT_texture_buffer));
    gles.hasTextureStorageES2 = level == 1 && HasTextureStorage(gles, 1, clamped);

    // 19.
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        gles.hasTextureSwizzle = false;
    else
        gles.hasTextureSwizzle =
            InRange(level, 7, 13) || es3 ||
            (free && (HasExtension(kGL_ARB_texture_swizzle) || HasExtension(kGL_EXT_texture_swizzle)));
    gles.isES = !desktop;
    gles.hasRGTextures = es3 || desktop || (free && HasExtension(kGL_EXT_texture_rg));
    caps.has3DTextures = level == 1 ? HasExtension(kGL_OES_texture_3D) : true;
    caps.hasRenderToDepthCubemap = level != 1;
    caps.hasRenderTo3D = level != 1;
    // Framebuffer textures keep the back buffer's row order.
    caps.hasNoProjectionFlip = true;

    // 20.
    if (level != 1 && !gles.gpu[kGpuVivante])
        caps.shaderCaps |= kCaps2DArray;
    // The extensions can add the bit only at levels 6 and 7, as higher desktop levels already have
    // it. ES levels 1 to 3 do not get it from an extension.
    if (InRange(level, 8, 13) || level == 4 || level == 5 ||
        (InRange(level, 6, 13) && free &&
         (HasExtension(kGL_ARB_texture_cube_map_array) || HasExtension(kGL_OES_texture_cube_map_array) ||
          HasExtension(kGL_EXT_texture_cube_map_array))))
        caps.shaderCaps |= kCapsCubeArray;
    gles.hasDirectStateAccess =
        level == 13 ||
        (free && (HasExtension(kGL_EXT_direct_state_access) || HasExtension(kGL_ARB_direct_state_access)));
    if (InRange(level, 11, 13) || level == 4 || level == 5)
        caps.copyTextureSupport = 31;
    else
        caps.copyTextureSupport = free && (HasExtension(kGL_ARB_copy_image) || HasExtension(kGL_OES_copy_image) ||
                                           HasExtension(kGL_EXT_copy_image))
                                      ? 31
                                      : 0;
    gles.allowDesktopContext = desktop ? true : HasCommandLineFlag("force-desktop-glcontext");

    // 21.
    gles.hasSamplerObjects = InRange(level, 7, 13) || es3 || (free && HasExtension(kGL_ARB_sampler_objects));
    gles.hasInternalFormatQuery = InRange(level, 11, 13) || (free && HasExtension(kGL_ARB_internalformat_query2));
    caps.maxTexUnits = std::min(getInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    gles.hasVertexTextureFetch = getInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
    caps.maxTextureSize = getInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = getInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // Reads the 2D array bit, so it must follow step 20. Without the bit the driver is not asked
    // and one slice is reported.
    caps.maxTextureArraySlices = (caps.shaderCaps & kCaps2DArray) != 0 ? getInteger(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    // The anisotropy limit is an extension query, so it is made only when one of the extensions is
    // present. A limit of 1 means no anisotropic filtering, which the next flag relies on.
    if (free &&
        (HasExtension(kGL_EXT_texture_filter_anisotropic) || HasWebGLExtension(kWEBKIT_EXT_texture_filter_anisotropic)))
        caps.maxAnisoLevel = getInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    else
        caps.maxAnisoLevel = 1;
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;
    caps.has2DArrayTextures = caps.has3DTextures && (caps.shaderCaps & kCaps2DArray) != 0;

    // 22.
    gles.noStencilOnDepthAttachment = level == 1 && gles.gpu[kGpuAdreno] && gles.gpu[kGpuLegacyES2];
    caps.hasDepthTextures = level != 1 || HasExtension(kGL_OES_depth_texture) ||
                            HasExtension(kGL_GOOGLE_depth_texture) || HasWebGLExtension(kWEBGL_depth_texture) ||
                            HasExtension(kGL_WEBGL_depth_texture) || HasExtension(kGL_ARB_depth_texture);
    gles.hasPackedDepthStencil =
        InRange(level, 2, 13) ||
        (level == 1 && (HasExtension(kGL_OES_packed_depth_stencil) || HasExtension(kGL_EXT_packed_depth_stencil)));
    caps.hasDepthStencilTextures =
        caps.hasDepthTextures && gles.hasPackedDepthStencil && !gles.noStencilOnDepthAttachment;
    gles.hasInvalidateFramebuffer = invalidate;

    // 23. Blits.
    if (desktop)
    {
        gles.hasFramebufferBlit = true;
        gles.hasMultisampleResolve = true;
    }
    else if (es3 || clamped)
    {
        gles.hasFramebufferBlit = es3;
        gles.hasMultisampleResolve = gles.hasFramebufferBlit || HasExtension(kGL_APPLE_framebuffer_multisample);
    }
    else if (HasExtension(kGL_NV_framebuffer_blit) && HasExtension(kGL_NV_read_buffer))
    {
        gles.hasFramebufferBlit = true;
        gles.hasMultisampleResolve = true;
    }
    else
    {
        gles.hasFramebufferBlit = HasExtension(kGL_ARB_framebuffer_blit);
        gles.hasMultisampleResolve = gles.hasFramebufferBlit || HasExtension(kGL_APPLE_framebuffer_multisample);
    }
    gles.hasBlitScaled = free && HasExtension(kGL_EXT_framebuffer_multisample_blit_scaled);
    gles.needsDrawBufferNone =
        desktop && (!HasExtension(kGL_ARB_ES2_compatibility) || gles.gpu[kGpuIntel] || gles.gpu[kGpuAMD]);
    gles.hasDrawBuffers = HasDrawBuffers(level);
    gles.hasDepth24 = level == 1 ? HasExtension(kGL_OES_depth24) : true;
    caps.maxMRTs = 1;
    if (gles.hasDrawBuffers)
    {
        const int32_t attachments = getInteger(GL_MAX_COLOR_ATTACHMENTS);
        // With 6 attachments maxMRTs is 6 and only the four-target bit is added; 8 or more add
        // both bits and the count stops at 8. A reported 0 still gives one target.
        caps.maxMRTs = std::clamp(attachments, 1, 8);
        if (attachments > 7)
            caps.shaderCaps |= kCapsMRT4 | kCapsMRT8;
        else if (attachments >= 4)
            caps.shaderCaps |= kCapsMRT4;
    }
    caps.isES2Class = gles.level == 1;

    // 24.
    if (!desktop)
        gles.useES2Compatibility = true;
    else if (InRange(level, 9, 13))
        gles.useES2Compatibility = !gles.gpu[kGpuIntel];
    else
        gles.useES2Compatibility = free && HasExtension(kGL_ARB_ES2_compatibility) && !gles.gpu[kGpuIntel];
    // Depends on the resolve flag from step 23, so it cannot move above the blit decisions.
    gles.framebufferTarget = gles.hasMultisampleResolve && gles.gpu[kGpuVivante] ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    gles.hasES2Compatibility =
        (InRange(level, 9, 13) && gles.isES) || (free && HasExtension(kGL_ARB_ES2_compatibility));
    caps.maxRenderTextureSize = getInteger(GL_MAX_RENDERBUFFER_SIZE);
    // Depth comparison in the sampler is core from OpenGL ES 3.0 on; drivers need not list the ES 2 extension.
    const bool shadowSamplers = es3 || HasExtension(kGL_EXT_shadow_samplers);
    caps.hasNativeShadowMap = shadowSamplers;
    caps.hasShadows = shadowSamplers;

    // 25.
    const bool halfFloatVertices = desktop || es3 || (free && HasExtension(kGL_OES_vertex_half_float));
    // The masks are stored by vertex format index, so the order of the entries matters. Only the
    // second depends on the driver: 0 switches it off where half-float vertex data is not
    // supported.
    const uint32_t dimensionMasks[kVertexFormatCount] = {
        15, halfFloatVertices ? 10u : 0u, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15, 5};
    std::copy(std::begin(dimensionMasks), std::end(dimensionMasks), caps.vertexFormatDimensionMasks);
    caps.has32BitIndexBuffer = desktop || es3 || (free && HasExtension(kGL_OES_element_index_uint));
    gles.hasMapBuffer =
        desktop || (free && (HasExtension(kGL_OES_mapbuffer) || HasExtension(kGL_ARB_vertex_buffer_object)));
    gles.hasMapBufferRange =
        desktop || es3 || (free && (HasExtension(kGL_EXT_map_buffer_range) || HasExtension(kGL_ARB_map_buffer_range)));
    gles.hasCopyBuffer = desktop || es3 || (free && HasExtension(kGL_ARB_copy_buffer));
    // The extension name is not enough: the entry point must have been loaded as well, and the
    // storage is of use only if ranges can be mapped.
    gles.hasBufferStorage =
        gles.hasMapBufferRange && HasExtension(kGL_EXT_buffer_storage) && api.gl.glBufferStorageEXT != nullptr;
    caps.hasPersistentGeometryBuffers = gles.hasBufferStorage;
    gles.hasVertexArrayObjects = InRange(level, 3, 13);

    // 26.
    gles.hasArbES2Compatibility = desktop && HasExtension(kGL_ARB_ES2_compatibility);
    gles.hasArbES3Compatibility = desktop && HasExtension(kGL_ARB_ES3_compatibility);
    gles.hasArbES31Compatibility = desktop && HasExtension(kGL_ARB_ES3_1_compatibility);
    gles.hasHighpFragment = true;
    // High precision in fragment shaders is optional in ES 2.0. A driver without it reports zero
    // for both range ends and the precision, and since the variables start at zero, a call that
    // writes nothing reads the same way. If the function is missing, support is assumed.
    if (level == 1 && api.gl.glGetShaderPrecisionFormat != nullptr)
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        api.gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasHighpFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    gles.hasShaderTextureLod = level == 1 ? HasExtension(kGL_EXT_shader_texture_lod) : true;
    gles.hasFenceSync = InRange(level, 2, 13);

    // 27.
    caps.hasRenderTargetArrayIndexFromAnyShader = HasExtension(kGL_NV_viewport_array2) ||
                                                  HasExtension(kGL_AMD_vertex_shader_layer) ||
                                                  HasExtension(kGL_ARB_shader_viewport_layer_array);
    if (es3 && free)
    {
        gles.hasMultiview = HasExtension(kGL_OVR_multiview);
        caps.hasMultiviewMultiSampleAutoResolve = HasExtension(kGL_OVR_multiview_multisampled_render_to_texture);
    }
    gles.isVivante = gles.gpu[kGpuVivante];
    gles.maxInstancesPerBatch = gles.gpu[kGpuAdreno] ? 128 : -1;
    gles.instancingArraySize = gles.gpu[kGpuAdreno] ? 128 : 2;
    gles.hasTextureMaxLevel = level != 1 || (free && HasExtension(kGL_APPLE_texture_max_level));

    // 28. Program types accepted from shader assets.
    gles.programTypeCount = 0;
    auto addProgramType = [&gles](int32_t type) { gles.programTypes[gles.programTypeCount++] = type; };
    if (desktop)
    {
        addProgramType(6);
        if (InRange(level, 9, 13))
            addProgramType(7);
        if (InRange(level, 11, 13))
            addProgramType(8);
    }
    else if (level == 1)
        addProgramType(5);
    else
    {
        addProgramType(4);
        if (InRange(level, 3, 5))
            addProgramType(3);
        if (InRange(level, 4, 5))
            addProgramType(2);
    }

    // 29.
    if (InRange(level, 4, 13) || ((InRange(level, 3, 5) || free) &&
                                  (HasExtension(kGL_ARB_geometry_shader4) || HasExtension(kGL_OES_geometry_shader) ||
                                   HasExtension(kGL_EXT_geometry_shader))))
        caps.shaderCaps |= kCapsGeometry;
    gles.isDesktopCore = desktop;
    if (InRange(level, 8, 13) || level == 4 || level == 5 ||
        ((InRange(level, 3, 5) || free) &&
         (HasExtension(kGL_ARB_tessellation_shader) || HasExtension(kGL_OES_tessellation_shader) ||
          HasExtension(kGL_EXT_tessellation_shader))))
        caps.shaderCaps |= kCapsTessellation;
    // Several buffers at once need GL 4.0, which is level 8, or the ARB extension; the driver's
    // limit is then cut to 4. Otherwise ES 3 and older desktop levels get one, and ES 2.0 has no
    // transform feedback.
    if (level == 1)
        gles.maxTransformFeedbackBuffers = 0;
    else if (InRange(level, 8, 13) || (free && HasExtension(kGL_ARB_transform_feedback3)))
        gles.maxTransformFeedbackBuffers = std::min(getInteger(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else
        gles.maxTransformFeedbackBuffers = 1;
    gles.minBufferSize = 64;
    // ES 2.0 counts uniforms in vectors of four components, so 128 vectors become 512 components,
    // the unit the other query already uses.
    gles.maxVertexUniformComponents =
        level == 1 ? 4 * getInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) : getInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);

    // 30. Uniform buffers.
    gles.hasUniformBuffers = desktop || es3 || (free && HasExtension(kGL_ARB_uniform_buffer_object));
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = getInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings = std::min(getInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        gles.uniformBufferOffsetAlignment = getInteger(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
    }
    // A copy of the block size read just above, so it must come after that query. Without uniform
    // buffers it repeats whatever the record held.
    caps.maxConstantBufferSize = gles.maxUniformBlockSize;
    // Most starting masks include the instancing bit. It is removed here and returned only if
    // uniform buffers and instanced drawing are both present, so an ES 2.0 driver with instancing
    // but no uniform buffers does not get it.
    caps.shaderCaps &= ~kCapsInstancing;
    const bool instancing = desktop || es3 ||
                            (level == 1 && free &&
                             (HasExtension(kGL_NV_draw_instanced) || HasExtension(kGL_EXT_draw_instanced) ||
                              HasExtension(kGL_ARB_draw_instanced) || HasWebGLExtension(kANGLE_instanced_arrays)));
    if (gles.hasUniformBuffers && instancing)
        caps.shaderCaps |= kCapsInstancing;

    // 31.
    gles.maxVertexAttributes = std::min(getInteger(GL_MAX_VERTEX_ATTRIBS), 15);
    gles.bindBuffersByUsageTarget = gles.gpu[kGpuMali];
    caps.hasIndependentBlend =
        InRange(level, 8, 13) || level == 5 || ((level == 6 || level == 7) && HasExtension(kGL_ARB_draw_buffers_blend));
    caps.hasBlendMinMax = level == 1 ? HasExtension(kGL_EXT_blend_minmax) : true;
    caps.hasAdvancedBlend =
        level == 4 || level == 5 ||
        (free && (HasExtension(kGL_KHR_blend_equation_advanced) || HasExtension(kGL_NV_blend_equation_advanced)));
    caps.hasAdvancedBlendCoherent = free && (HasExtension(kGL_KHR_blend_equation_advanced_coherent) ||
                                             HasExtension(kGL_NV_blend_equation_advanced_coherent));
    gles.isDesktop = desktop;
    // Timer queries are core from GL 3.3, which is level 7. Other levels need an extension, and
    // the disjoint one also depends on the GPU family.
    caps.hasTimerQuery =
        InRange(level, 7, 13) || (free && (HasExtension(kGL_ARB_timer_query) || HasExtension(kGL_NV_timer_query) ||
                                           HasDisjointTimerQuery(gles, clamped)));
    gles.hasDisjointTimerQuery = HasDisjointTimerQuery(gles, clamped);
    gles.hasClipDistance = desktop || (free && HasExtension(kGL_EXT_clip_cull_distance));
    gles.hasDepthClamp = desktop || (free && HasExtension(kGL_ARB_depth_clamp));
    gles.hasSeamlessCubemap = desktop;
    gles.hasProgramPointSize = desktop;

    // 32.
    gles.hasES31Features = InRange(level, 3, 13);
    if (gles.hasES31Features)
        caps.shaderCaps |= kCapsES31;
    gles.hasComputeByVersion = InRange(level, 3, 5) || InRange(level, 11, 13);
    caps.hasGPUFence = true;

    // 33.
    InitFormatCapsGLES(api, caps);

    // 34.
    caps.hasExplicitUniformLocation = InRange(level, 3, 5) || InRange(level, 10, 13);
    // The first match wins: desktop takes 1 even if multiview or layer selection is available,
    // multiview comes next with 3, and layer selection from any shader stage gives 2.
    if (desktop)
        caps.singlePassStereoSupport = 1;
    else if (gles.hasMultiview)
        caps.singlePassStereoSupport = 3;
    else
        caps.singlePassStereoSupport = caps.hasRenderTargetArrayIndexFromAnyShader ? 2 : 0;
    caps.hasInstancedSinglePassStereo = caps.hasRenderTargetArrayIndexFromAnyShader;
    // glClear is limited by the scissor test.
    caps.hasScissoredClear = true;
}

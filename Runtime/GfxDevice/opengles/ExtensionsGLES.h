/*
 * Expands two macro lists into enums, so that one list entry gives an enumerator, a bit position
 * and, in the name tables, a string. A context's names go in as a GLExtensionNameList through
 * BuildExtensionSets, and the two query functions then read the result. Before the first build
 * both sets are zero and each query answers false; a later build replaces the earlier result
 * instead of adding to it. GetGLProcAddress stands apart: it reads neither set, so an address from
 * it says nothing about which extensions were reported.
 */
#pragma once
// The GL extensions the back end knows, the two process-wide bit sets that say which of them the driver
// of the last initialised context reports, and the lookup of GL functions by name. Capability decisions
// are taken once from these sets (GraphicsCapsGLES); later code tests capability flags, never names.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Known extensions; an enumerator's value is its bit in the set. The order is the program's own.
#define GLES_GL_EXTENSIONS(X)                                                                                          \
    X(GL_AMD_vertex_shader_layer)                                                                                      \
    X(GL_ANDROID_extension_pack_es31a)                                                                                 \
    X(GL_APPLE_color_buffer_packed_float)                                                                              \
    X(GL_APPLE_framebuffer_multisample)                                                                                \
    X(GL_APPLE_texture_format_BGRA8888)                                                                                \
    X(GL_APPLE_texture_max_level)                                                                                      \
    X(GL_APPLE_texture_packed_float)                                                                                   \
    X(GL_ARB_clear_buffer_object)                                                                                      \
    X(GL_ARB_compute_shader)                                                                                           \
    X(GL_ARB_copy_buffer)                                                                                              \
    X(GL_ARB_copy_image)                                                                                               \
    X(GL_ARB_depth_clamp)                                                                                              \
    X(GL_ARB_depth_texture)                                                                                            \
    X(GL_ARB_direct_state_access)                                                                                      \
    X(GL_ARB_draw_buffers_blend)                                                                                       \
    X(GL_ARB_draw_elements_base_vertex)                                                                                \
    X(GL_ARB_draw_indirect)                                                                                            \
    X(GL_ARB_draw_instanced)                                                                                           \
    X(GL_ARB_ES2_compatibility)                                                                                        \
    X(GL_ARB_ES3_compatibility)                                                                                        \
    X(GL_ARB_ES3_1_compatibility)                                                                                      \
    X(GL_ARB_ES3_2_compatibility)                                                                                      \
    X(GL_ARB_framebuffer_blit)                                                                                         \
    X(GL_ARB_framebuffer_object)                                                                                       \
    X(GL_ARB_framebuffer_sRGB)                                                                                         \
    X(GL_ARB_geometry_shader4)                                                                                         \
    X(GL_ARB_get_program_binary)                                                                                       \
    X(GL_ARB_internalformat_query2)                                                                                    \
    X(GL_ARB_invalidate_subdata)                                                                                       \
    X(GL_ARB_map_buffer_range)                                                                                         \
    X(GL_ARB_sampler_objects)                                                                                          \
    X(GL_ARB_separate_shader_objects)                                                                                  \
    X(GL_ARB_shader_image_load_store)                                                                                  \
    X(GL_ARB_shader_storage_buffer_object)                                                                             \
    X(GL_ARB_shader_viewport_layer_array)                                                                              \
    X(GL_ARB_sparse_texture)                                                                                           \
    X(GL_ARB_tessellation_shader)                                                                                      \
    X(GL_ARB_texture_compression_bptc)                                                                                 \
    X(GL_ARB_texture_compression_rgtc)                                                                                 \
    X(GL_ARB_texture_cube_map_array)                                                                                   \
    X(GL_ARB_texture_mirror_clamp_to_edge)                                                                             \
    X(GL_ARB_texture_storage)                                                                                          \
    X(GL_ARB_texture_swizzle)                                                                                          \
    X(GL_ARB_texture_view)                                                                                             \
    X(GL_ARB_timer_query)                                                                                              \
    X(GL_ARB_transform_feedback3)                                                                                      \
    X(GL_ARB_uniform_buffer_object)                                                                                    \
    X(GL_ARB_vertex_array_object)                                                                                      \
    X(GL_ARB_vertex_buffer_object)                                                                                     \
    X(GL_ATI_meminfo)                                                                                                  \
    X(GL_ATI_texture_mirror_once)                                                                                      \
    X(GL_EXT_blend_minmax)                                                                                             \
    X(GL_EXT_clip_cull_distance)                                                                                       \
    X(GL_EXT_color_buffer_float)                                                                                       \
    X(GL_EXT_color_buffer_half_float)                                                                                  \
    X(GL_EXT_copy_image)                                                                                               \
    X(GL_EXT_debug_label)                                                                                              \
    X(GL_EXT_debug_marker)                                                                                             \
    X(GL_EXT_direct_state_access)                                                                                      \
    X(GL_EXT_discard_framebuffer)                                                                                      \
    X(GL_EXT_disjoint_timer_query)                                                                                     \
    X(GL_EXT_draw_buffers)                                                                                             \
    X(GL_EXT_buffer_storage)                                                                                           \
    X(GL_EXT_draw_elements_base_vertex)                                                                                \
    X(GL_EXT_draw_instanced)                                                                                           \
    X(GL_EXT_float_blend)                                                                                              \
    X(GL_EXT_framebuffer_multisample_blit_scaled)                                                                      \
    X(GL_EXT_geometry_shader)                                                                                          \
    X(GL_EXT_map_buffer_range)                                                                                         \
    X(GL_EXT_multisampled_render_to_texture)                                                                           \
    X(GL_EXT_packed_depth_stencil)                                                                                     \
    X(GL_EXT_pvrtc_sRGB)                                                                                               \
    X(GL_EXT_render_snorm)                                                                                             \
    X(GL_EXT_separate_shader_objects)                                                                                  \
    X(GL_EXT_shader_texture_lod)                                                                                       \
    X(GL_EXT_shadow_samplers)                                                                                          \
    X(GL_EXT_sparse_texture)                                                                                           \
    X(GL_EXT_sRGB)                                                                                                     \
    X(GL_EXT_sRGB_write_control)                                                                                       \
    X(GL_EXT_tessellation_shader)                                                                                      \
    X(GL_EXT_texture_buffer)                                                                                           \
    X(GL_EXT_texture_compression_rgtc)                                                                                 \
    X(GL_EXT_texture_compression_s3tc)                                                                                 \
    X(GL_EXT_texture_cube_map_array)                                                                                   \
    X(GL_EXT_texture_filter_anisotropic)                                                                               \
    X(GL_EXT_texture_format_BGRA8888)                                                                                  \
    X(GL_EXT_texture_mirror_clamp)                                                                                     \
    X(GL_EXT_texture_mirror_clamp_to_edge)                                                                             \
    X(GL_EXT_texture_norm16)                                                                                           \
    X(GL_EXT_texture_rg)                                                                                               \
    X(GL_EXT_texture_sRGB_decode)                                                                                      \
    X(GL_EXT_texture_sRGB_R8)                                                                                          \
    X(GL_EXT_texture_sRGB_RG8)                                                                                         \
    X(GL_EXT_texture_storage)                                                                                          \
    X(GL_EXT_texture_swizzle)                                                                                          \
    X(GL_EXT_texture_type_2_10_10_10_REV)                                                                              \
    X(GL_EXT_texture_view)                                                                                             \
    X(GL_GOOGLE_depth_texture)                                                                                         \
    X(GL_IMG_multisampled_render_to_texture)                                                                           \
    X(GL_IMG_texture_compression_pvrtc)                                                                                \
    X(GL_IMG_texture_format_BGRA8888)                                                                                  \
    X(GL_KHR_blend_equation_advanced)                                                                                  \
    X(GL_KHR_blend_equation_advanced_coherent)                                                                         \
    X(GL_KHR_debug)                                                                                                    \
    X(GL_KHR_texture_compression_astc_ldr)                                                                             \
    X(GL_KHR_texture_compression_astc_hdr)                                                                             \
    X(GLX_MESA_query_renderer)                                                                                         \
    X(GL_NV_blend_equation_advanced)                                                                                   \
    X(GL_NV_blend_equation_advanced_coherent)                                                                          \
    X(GL_NV_coverage_sample)                                                                                           \
    X(GL_NV_depth_nonlinear)                                                                                           \
    X(GL_NV_draw_buffers)                                                                                              \
    X(GL_NV_draw_instanced)                                                                                            \
    X(GL_NV_fbo_color_attachments)                                                                                     \
    X(GL_NV_framebuffer_blit)                                                                                          \
    X(GL_NV_framebuffer_multisample)                                                                                   \
    X(GL_NV_packed_float)                                                                                              \
    X(GL_NV_read_buffer)                                                                                               \
    X(GL_NV_sRGB_formats)                                                                                              \
    X(GL_NV_timer_query)                                                                                               \
    X(GL_NV_viewport_array2)                                                                                           \
    X(GL_NVX_gpu_memory_info)                                                                                          \
    X(GL_OES_compressed_ETC1_RGB8_texture)                                                                             \
    X(GL_OES_copy_image)                                                                                               \
    X(GL_OES_depth24)                                                                                                  \
    X(GL_OES_depth_texture)                                                                                            \
    X(GL_OES_depth_texture_cube_map)                                                                                   \
    X(GL_OES_draw_elements_base_vertex)                                                                                \
    X(GL_OES_EGL_image)                                                                                                \
    X(GL_OES_element_index_uint)                                                                                       \
    X(GL_OES_fbo_render_mipmap)                                                                                        \
    X(GL_OES_geometry_shader)                                                                                          \
    X(GL_OES_get_program_binary)                                                                                       \
    X(GL_OES_mapbuffer)                                                                                                \
    X(GL_OES_packed_depth_stencil)                                                                                     \
    X(GL_OES_tessellation_shader)                                                                                      \
    X(GL_OES_texture_3D)                                                                                               \
    X(GL_OES_texture_cube_map_array)                                                                                   \
    X(GL_OES_texture_float)                                                                                            \
    X(GL_OES_texture_float_linear)                                                                                     \
    X(GL_OES_texture_half_float)                                                                                       \
    X(GL_OES_texture_half_float_linear)                                                                                \
    X(GL_OES_texture_npot)                                                                                             \
    X(GL_OES_texture_view)                                                                                             \
    X(GL_OES_vertex_array_object)                                                                                      \
    X(GL_OES_vertex_half_float)                                                                                        \
    X(GL_OVR_multiview)                                                                                                \
    X(GL_OVR_multiview_multisampled_render_to_texture)                                                                 \
    X(GL_WEBGL_depth_texture)

// The missing "GL_" is what routes a name to this list: BuildExtensionSets looks here only if the
// name starts with neither "GL_" nor "GLX_", so an entry added here with such a prefix would never
// match. WEBGL_depth_texture here and GL_WEBGL_depth_texture in the GL list are therefore two
// extensions with separate bits, and reporting one doesn't set the other. The WEBKIT_ spellings
// have bits of their own too, so code that accepts either spelling has to query both.
#define GLES_WEBGL_EXTENSIONS(X)                                                                                       \
    X(ANGLE_instanced_arrays)                                                                                          \
    X(EXT_texture_filter_anisotropic)                                                                                  \
    X(EXT_sRGB)                                                                                                        \
    X(WEBGL_color_buffer_float)                                                                                        \
    X(WEBGL_compressed_texture_astc_ldr)                                                                               \
    X(WEBGL_compressed_texture_es3)                                                                                    \
    X(WEBGL_compressed_texture_etc1)                                                                                   \
    X(WEBGL_compressed_texture_pvrtc)                                                                                  \
    X(WEBGL_compressed_texture_s3tc)                                                                                   \
    X(WEBGL_compressed_texture_s3tc_srgb)                                                                              \
    X(WEBGL_depth_texture)                                                                                             \
    X(WEBGL_draw_buffers)                                                                                              \
    X(WEBKIT_EXT_texture_filter_anisotropic)                                                                           \
    X(WEBKIT_WEBGL_compressed_texture_s3tc)

// The values run from 0 without gaps, which the code relies on: each is used both as an index into
// the name table and as a bit number. GL_AMD_vertex_shader_layer is 0, and
// GL_ARB_shader_image_load_store is 32, which makes it bit 0 of the second word. Inserting an
// entry shifts the ones after it, so a number shouldn't be saved or shared between separately
// built programs; the name is the stable key. Don't assign explicit values, as a gap would break
// the match with the table.
enum GLExtension : uint32_t
{
// Pastes a "k" in front of the listed token, so GL_KHR_debug becomes kGL_KHR_debug. The ##
// operator also keeps the token from being macro-expanded first. That matters because the usual GL
// headers define extension names as macros with the value 1; a list visitor that used its argument
// without # or ## could see 1 in place of the name wherever such a header is included.
#define GLES_DECLARE_EXTENSION(name) k##name,
    // Expands the list in its written order, the same order in which the name table is filled:
    // kGL_ARB_compute_shader is 8, and entry 8 of the table is "GL_ARB_compute_shader". The
    // visitor is passed by its bare name, and the preprocessor applies it only where the list puts
    // parentheses after it. The count has to stay behind the expansion, because it gets its value
    // by following the last entry.
    GLES_GL_EXTENSIONS(GLES_DECLARE_EXTENSION)
#undef GLES_DECLARE_EXTENSION
        kGLExtensionCount
};
// Adding or removing a list entry means changing this number as well, or the build stops here. The
// count is one more than the last value, 148 for GL_WEBGL_depth_texture, which lands in word 148 /
// 32 = 4 at bit 148 % 32 = 20. The set is sized from the count and grows by itself: five words
// hold up to 160 entries, and a 161st would add a sixth word.
static_assert(kGLExtensionCount == 149, "149 known GL extensions");

// WebGL-style names, reported without the "GL_" prefix.
enum WebGLExtension : uint32_t
{
// Defined anew because the GL enum removed its visitor after use. Both enums are unscoped, so
// their enumerators share one scope and have to differ. The prefix takes care of that: EXT_sRGB
// becomes kEXT_sRGB here, while GL_EXT_sRGB became kGL_EXT_sRGB above.
#define GLES_DECLARE_EXTENSION(name) k##name,
    // The position in the list decides the mask: ANGLE_instanced_arrays is 0 and has mask 0x1,
    // EXT_sRGB is 2 and has mask 0x4, and the last entry, WEBKIT_WEBGL_compressed_texture_s3tc, is
    // 13 and has mask 0x2000. Entries may be reordered if all code that uses the enum is rebuilt,
    // since the set is filled by comparing names at run time and not from stored numbers.
    GLES_WEBGL_EXTENSIONS(GLES_DECLARE_EXTENSION)
#undef GLES_DECLARE_EXTENSION
        kWebGLExtensionCount
};
// This count has a ceiling that the GL count lacks. The WebGL set is one uint32_t and not an
// array, so it doesn't grow with the list. The 14 entries take bits 0 to 13, and there is room up
// to bit 31. A 33rd entry would have the value 32, and shifting a 32-bit word by 32 is undefined,
// so the set would have to become an array like the GL one before the list got that long.
static_assert(kWebGLExtensionCount == 14, "14 known WebGL extensions");

// Returns a string with static lifetime, which the caller must not free. The result is never null:
// kGLExtensionCount or a larger value gives "" instead of reading past the table. It is the
// spelling from the list and doesn't depend on the sets, so it can be asked for before any context
// exists and doesn't show that the driver has the extension.
const char* GetGLExtensionName(GLExtension extension);
// Follows the same rules with the WebGL table, where kWebGLExtensionCount and above give "". The
// two enums number different tables: 2 is "GL_APPLE_color_buffer_packed_float" in one and
// "EXT_sRGB" in the other. Keep the enum type with the value, since the compiler then refuses to
// pass one kind to the other's function, a check that is lost once the value is held as a plain
// integer.
const char* GetWebGLExtensionName(WebGLExtension extension);

// A driver's extension name: a view into the driver's own string, without a terminating NUL.
struct GLExtensionName
{
    // Not owned. The bytes have to stay valid until BuildExtensionSets returns; it compares them
    // in place and keeps no pointer to them, so they may go away afterwards. The view may lie in
    // the middle of a longer string, so strlen, strcmp or printing with a plain "%s" would run on
    // into whatever follows.
    const char* text;
    // Counted in bytes and without any separator: "GL_KHR_debug" has length 12, and a trailing
    // space counted in would make the exact match fail. The comparisons check this length before
    // they touch the text, so a name shorter than a prefix is never read too far. A length of 0
    // fails both prefix tests, goes to the WebGL list and matches nothing there, without its text
    // being read.
    size_t length;
};
// Holds views and no copies of the text, so filling the list doesn't extend the life of the
// driver's string. Order and repeats don't affect the result, since a match only ORs its bit in.
// Names that are in neither list are skipped without a report, and an empty list is valid input
// that leaves both sets clear. Each name is compared entry by entry, up to 149 times for a GL name
// and 14 times for the others.
typedef dynamic_array<GLExtensionName> GLExtensionNameList;

// Clears both sets and fills them from the names: "GL_" and "GLX_" names are matched against the GL
// list, any other against the WebGL list, exactly (length, bytes and case).
void BuildExtensionSets(const GLExtensionNameList& names);
// Reads word extension / 32 and tests bit extension % 32; GL_ARB_tessellation_shader, with the
// value 36, is bit 4 of word 1. The range check comes before the array access, so
// kGLExtensionCount and above answer false. True means that exactly this name was in the last list
// built. False doesn't mean that the feature is missing, because a core version may include it
// without the extension, or the driver may report a sibling: GL_EXT_copy_image and
// GL_OES_copy_image are separate bits.
bool HasExtension(GLExtension extension);
// Shifts the wanted bit down to bit 0 and masks it. If the set is 0x804, bits 2 and 11 are on:
// WEBGL_draw_buffers, value 11, gives 0x804 >> 11 = 1 and so true, while WEBGL_depth_texture,
// value 10, gives 2, whose lowest bit is 0, and so false. The range check also keeps the shift
// count below 32. A reported GL_EXT_texture_filter_anisotropic doesn't count here; only the name
// without the prefix sets kEXT_texture_filter_anisotropic.
bool HasWebGLExtension(WebGLExtension extension);

// The address of a GL function, or null. The process namespace first (libGLESv2 is linked), then
// eglGetProcAddress, the only source of extension functions such as glTextureViewOES. The latter answers
// even names that no driver has, so "missing means null" holds for the first step only; harmless, since
// every use of an extension function sits behind a capability flag.
void* GetGLProcAddress(const char* name);
// Has the signature of GetGLProcAddress, so that function can be passed wherever this type is
// accepted. It is a plain function pointer with no room for state: a lambda without captures
// converts to it, one with captures doesn't. The name has to end in a NUL, as dlsym and
// eglGetProcAddress both expect, which rules out passing the text of a GLExtensionName directly.
// The result has no type, so the caller must cast it to the function's exact signature before
// calling it, and must not call a null one.
typedef void* (*GLProcAddressLookup)(const char* name);

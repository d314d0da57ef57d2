/*
 * Loads the GL entry points of the current context and issues GL calls through a cache of what is
 * bound and enabled. Init fills the entry points, capabilities and translation tables; ResetState
 * then brings GL and the records to a known common state. While m_CacheValid is set, a setter that
 * finds its argument already recorded leaves GL alone, so a GL call made around this class leaves
 * the records stale. Framebuffers and vertex arrays travel as handles that carry their context.
 * Deleting a buffer, program or framebuffer first clears the bindings recorded for it.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>
#include <vector>

#ifndef GL_MULTISAMPLE
// Some GL headers, those of ES above all, do not declare the desktop and extension enums below.
// The fallbacks let one source compile against any of them; whether an enum may be passed to GL is
// decided at run time by the capabilities.
#define GL_MULTISAMPLE 0x809D
#endif
#ifndef GL_LINE_SMOOTH
#define GL_LINE_SMOOTH 0x0B20
#endif
#ifndef GL_POLYGON_OFFSET_LINE
#define GL_POLYGON_OFFSET_LINE 0x2A02
#endif
#ifndef GL_FRAMEBUFFER_SRGB
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#endif
#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif
#ifndef GL_PROGRAM_POINT_SIZE
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif
#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif
#ifndef GL_CLIP_DISTANCE0
#define GL_CLIP_DISTANCE0 0x3000
#endif
#ifndef GL_SCALED_RESOLVE_NICEST_EXT
#define GL_SCALED_RESOLVE_NICEST_EXT 0x90BB
#endif
#ifndef GL_LINE
#define GL_LINE 0x1B01
#endif
#ifndef GL_FILL
#define GL_FILL 0x1B02
#endif

// Points to the instance whose Init ran last and does not own it. It is null before the first Init
// and again once that instance is destroyed.
ApiGLES* CurrentApiGLES = nullptr;

// Tables that depend on the context's level and capabilities.
struct TranslationGLES
{
    // Index 0 is the draw binding and 1 the read binding, as in m_Framebuffers. Where the context
    // has no separate targets both entries stay GL_FRAMEBUFFER, and BindFramebuffer takes that
    // value as the sign that one binding serves both.
    uint32_t framebufferTargets[2] = {GL_FRAMEBUFFER, GL_FRAMEBUFFER};
    uint32_t labelTypes[kLabelKindCount] = {};
    // The integer flag selects glVertexAttribIPointer, which hands the shader whole numbers. The
    // normalized flag counts on the float path: an unsigned byte of 255 arrives as 1.0 with it and
    // as 255.0 without it.
    struct VertexType
    {
        uint32_t type;
        bool integer;
        bool normalized;
    };
    VertexType vertexTypes[12] = {};
};

// What InsertDebugMessage writes through.
struct DebugMessageRecordGLES
{
    // Back pointer to the owning ApiGLES, set in its constructor.
    ApiGLES* api;
    uint64_t words[3];
};

namespace
{
// Indexed by BufferKindGLES, as m_Buffers is, so the order here must follow the enum. The
// capability bufferTargetIndex is an index into this table too.
const uint32_t kBufferTargets[] = {
    GL_ELEMENT_ARRAY_BUFFER,     GL_ARRAY_BUFFER,          GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER,
    GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,  GL_UNIFORM_BUFFER,    GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_SHADER_STORAGE_BUFFER,    GL_ATOMIC_COUNTER_BUFFER,
};

// Indexed by CapabilityGLES. The same number is the bit position in the 32-bit m_Capabilities, so
// an entry added here needs its enum value at the same place, and no more than 32 can fit.
const uint32_t kCapabilityEnums[kCapabilityCount] = {
    GL_BLEND,
    GL_CULL_FACE,
    GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS,
    GL_DEPTH_TEST,
    GL_DITHER,
    GL_FRAMEBUFFER_SRGB,
    GL_LINE_SMOOTH,
    GL_MULTISAMPLE,
    GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE,
    GL_RASTERIZER_DISCARD,
    GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SCISSOR_TEST,
    GL_STENCIL_TEST,
    GL_TEXTURE_CUBE_MAP_SEAMLESS,
    GL_PROGRAM_POINT_SIZE,
    GL_DEPTH_CLAMP,
};

// Indexed by ShaderStageGLES in CreateShader, so the order must follow that enum.
const uint32_t kShaderTypes[kShaderStageCount] = {
    GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
    GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER,
};

// Quads have no GL mode; their entry is 0 (GL_POINTS), which DrawMode refuses.
constexpr uint32_t kQuadTopology = 2;
// The last entry is a real GL_POINTS and has the value 0 as well, so quads must be recognised by
// their index and not by the mode read from this table.
const uint32_t kTopologyModes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, 0, GL_LINES, GL_LINE_STRIP, GL_POINTS};

// Both ends of the table, 0 and 8, give GL_ALWAYS; SetStencilState turns any number above 8 into
// GL_ALWAYS too.
const uint32_t kCompareFunctions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                      GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// A name that stands for no object. Cache records hold it when the GL binding is to be treated as
// unknown, delete functions leave it in the caller's variable, and ContextName returns it for an
// object of another context. It differs from 0, which is a real binding in GL (nothing bound, or
// the default framebuffer).
constexpr uint32_t kNoName = 0xFFFFFFFFu;
constexpr uint32_t kShaderCapsCompute = 0x4000;
constexpr uint32_t kShaderCapsInstancing = 0x800;
constexpr int kMaxReportedErrors = 10;

bool IsES(ContextLevelGLES level)
{
    // This range test, like the level comparisons in LoadEntryPoints, depends on the numeric order
    // of the ContextLevelGLES values. A new level has to be placed with that order in mind.
    return level >= kContextLevelES20 && level <= kContextLevelES32;
}

bool IsDesktop(ContextLevelGLES level)
{
    return level >= kContextLevelDesktopFirst && level <= kContextLevelDesktopLast;
}

// Slot loading: a core lookup stores whatever it finds; a variant only fills an empty slot, and only
// when it is found.
template <class F> void LoadCore(F& slot, GLProcAddressLookup lookup, const char* name)
{
    // A failed lookup stores null, overwriting what the slot held. That empty slot is what allows
    // a later LoadVariant to fill it.
    slot = reinterpret_cast<F>(lookup(name));
}

// The result is true only when this very call filled the slot: false can mean that the slot was
// already taken or that the driver does not know the name.
template <class F> bool LoadVariant(F& slot, GLProcAddressLookup lookup, const char* name)
{
    if (slot != nullptr)
        return false;
    if (void* address = lookup(name))
    {
        slot = reinterpret_cast<F>(address);
        return true;
    }
    return false;
}

// Slots that the core stage does not look up by their own name.
bool IsLoadedByRuleOnly(const char* name)
{
    // Some loaders return an address even for a function the context does not support.
    // glTextureView, for instance, therefore waits for a rule that checks the level or an
    // extension before it is looked up. A name added here stays unloaded until LoadEntryPoints has
    // a rule for it.
    static const char* const kNames[] = {
        "glFramebufferTextureMultiviewOVR",
        "glFramebufferTextureMultisampleMultiviewOVR",
        "glFramebufferTexture2DMultisampleEXT",
        "glResolveMultisampleFramebufferAPPLE",
        "glMapBufferOES",
        "glEGLImageTargetTexture2DOES",
        "glTextureView",
        "glTexBuffer",
        "glTexPageCommitmentARB",
        "glTexStorage2DMultisample",
        "glDebugMessageControl",
        "glDebugMessageCallback",
        "glDebugMessageInsert",
        "glObjectLabel",
        "glGetObjectLabel",
        "glPushDebugGroup",
        "glPopDebugGroup",
        "glLabelObjectEXT",
        "glGetObjectLabelEXT",
        "glPushGroupMarkerEXT",
        "glPopGroupMarkerEXT",
        "glBlendBarrier",
    };
    for (const char* excluded : kNames)
    {
        if (std::strcmp(name, excluded) == 0)
            return true;
    }
    return false;
}

const char* GetErrorText(GLenum error)
{
    switch (error)
    {
    case 0x500:
        return "GL_INVALID_ENUM: enum argument out of range";
    case 0x501:
        return "GL_INVALID_VALUE: Numeric argument out of range";
    case 0x502:
        return "GL_INVALID_OPERATION: Operation illegal in current state";
    case 0x503:
        return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
    case 0x504:
        return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
    case 0x505:
        return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
    case 0x506:
        return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
    default:
        return "Unknown error";
    }
}
} // namespace

// Generated from the same GLES_ENTRY_POINTS list that the core loading stage expands, so adding an
// entry point to the list updates the names and the loading together.
const char* const kGLESEntryPointNames[kGLESEntryPointCount] = {
#define GLES_ENTRY_POINT_NAME(name, type) #name,
    GLES_ENTRY_POINTS(GLES_ENTRY_POINT_NAME)
#undef GLES_ENTRY_POINT_NAME
};

ApiGLES::ApiGLES() : m_Translation(new TranslationGLES()), m_DebugMessage(new DebugMessageRecordGLES{this, {}})
{
    // A stride of -1 marks an empty record. No real call passes it, so the first SetVertexAttrib
    // on an index cannot be taken for a repeat of what is already set.
    for (VertexAttribute& attribute : m_VertexAttributes)
        attribute = {0, 0, 0, -1, 0};
}

ApiGLES::~ApiGLES()
{
    delete m_Translation;
    delete m_DebugMessage;
    // Another instance may have run Init since then; its pointer must survive the destruction of
    // this one.
    if (CurrentApiGLES == this)
        CurrentApiGLES = nullptr;
}

void ApiGLES::Init(ContextLevelGLES level)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The context must already be current on this thread: it is recorded as the owner of the
    // framebuffers and vertex arrays generated later, and the lookups and queries below address
    // it.
    m_CurrentContext = GetCurrentNativeContext();
    CurrentApiGLES = this;
    caps.gles.level = level;

    GLExtensionNameList names(kMemTempAlloc);
    // The order matters. The query functions are needed to read the extension names, the names to
    // build the extension sets, and the rules of LoadEntryPoints ask HasExtension about each
    // variant.
    LoadQueryEntryPoints();
    CollectExtensionNames(level, names);
    BuildExtensionSets(names);
    LoadEntryPoints(level);

    // Capabilities are worked out before the tables, because InitTranslation reads
    // hasMultisampleResolve and hasKHRDebug from them, and the format table and sample counts are
    // given them as well.
    InitGraphicsCapsGLES(*this, caps, level, names);
    InitTranslation(level);
    BuildFormatTableGLES(caps, m_FormatTable);
    SetupFormatSampleCounts(*this, caps);

    // UnbindTexture passes the recorded target back to glBindTexture, so each unit needs a valid
    // target even before its first real bind.
    for (uint32_t& target : m_TextureTargets)
        target = GL_TEXTURE_2D;
}

void ApiGLES::InitTranslation(ContextLevelGLES level)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    TranslationGLES& t = *m_Translation;

    // Separate draw and read targets exist only where GL can blit or resolve between two
    // framebuffers. Without them, binding either kind replaces the single framebuffer binding.
    const bool separate = gles.hasMultisampleResolve;
    t.framebufferTargets[0] = separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    t.framebufferTargets[1] = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;

    const uint32_t khrTypes[] = {GL_BUFFER, GL_SHADER, GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY};
    const uint32_t extTypes[] = {GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT,
                                 GL_VERTEX_ARRAY_OBJECT_EXT, GL_QUERY_OBJECT_EXT};
    // EXT_debug_label has its own enums for the first five object kinds, while the remaining five
    // are the same in both extensions. Entries 0 to 4 therefore depend on the extension and 5 to 9
    // do not; the kind passed to SetObjectLabel indexes the result.
    const uint32_t* firstTypes = gles.hasKHRDebug ? khrTypes : extTypes;
    const uint32_t commonTypes[] = {GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
    std::copy(firstTypes, firstTypes + 5, t.labelTypes);
    std::copy(std::begin(commonTypes), std::end(commonTypes), t.labelTypes + 5);

    // ES 2.0 has no integer attributes: integer formats pass as plain floats there.
    const bool integers = level != kContextLevelES20;
    // The OES half-float enum has a different value from the core one, and an ES 2.0 context
    // accepts only the OES value.
    const uint32_t halfFloat = level == kContextLevelES20 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const TranslationGLES::VertexType types[12] = {
        {GL_FLOAT, false, false},
        {halfFloat, false, false},
        {GL_UNSIGNED_BYTE, false, true},
        {GL_BYTE, false, true},
        {GL_UNSIGNED_SHORT, false, true},
        {GL_SHORT, false, true},
        {GL_UNSIGNED_BYTE, integers, false},
        {GL_BYTE, integers, false},
        {GL_UNSIGNED_SHORT, integers, false},
        {GL_SHORT, integers, false},
        {GL_UNSIGNED_INT, integers, false},
        {GL_INT, integers, false},
    };
    std::copy(std::begin(types), std::end(types), t.vertexTypes);
}

// These three are loaded ahead of the others since the extension names, on which the variant rules
// depend, can be read only through them. LoadEntryPoints looks them up again with the rest.
void ApiGLES::LoadQueryEntryPoints(GLProcAddressLookup lookup)
{
    LoadCore(gl.glGetString, lookup, "glGetString");
    LoadCore(gl.glGetIntegerv, lookup, "glGetIntegerv");
    LoadCore(gl.glGetStringi, lookup, "glGetStringi");
}

// With the no-extensions flag the list stays empty, and rules that ask for an extension then find
// none. A missing function or a null string from the driver also ends with an empty or shorter
// list and not with an error.
void ApiGLES::CollectExtensionNames(ContextLevelGLES level, GLExtensionNameList& names) const
{
    if (HasCommandLineFlag("no-extensions"))
        return;
    if (level == kContextLevelES20)
    {
        const char* text = gl.glGetString ? reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS)) : nullptr;
        if (text == nullptr)
            return;
        // The names are separated by spaces, possibly several, and the string may end in one. For
        // "GL_A  GL_B " the loop adds GL_A and GL_B; the last pass skips the trailing space, finds
        // start equal to p and adds nothing.
        for (const char* p = text; *p != '\0';)
        {
            while (*p == ' ')
                ++p;
            const char* start = p;
            while (*p != ' ' && *p != '\0')
                ++p;
            if (p != start)
                names.push_back({start, static_cast<size_t>(p - start)});
        }
        return;
    }
    // Later contexts list the names one at a time. A desktop core profile rejects
    // glGetString(GL_EXTENSIONS), so the single string cannot be used for every level.
    const int32_t count = GetInteger(GL_NUM_EXTENSIONS);
    if (count <= 0 || gl.glGetStringi == nullptr)
        return;
    if (names.capacity() < static_cast<size_t>(count))
        names.reserve(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* name = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, i));
        if (name != nullptr)
            names.push_back({name, std::strlen(name)});
    }
}

// The order of the stages is an order of preference: LoadVariant leaves a filled slot alone, so
// the first source that supplies a function keeps it. Moving a rule up or down can change which
// variant is called, even though the set of names stays the same.
void ApiGLES::LoadEntryPoints(ContextLevelGLES level, GLProcAddressLookup lookup)
{
    // 1. Every slot by its core name, but those that only their own rules below load.
#define GLES_LOAD_CORE(name, type)                                                                                     \
    if (!IsLoadedByRuleOnly(#name))                                                                                    \
        LoadCore(gl.name, lookup, #name);
    GLES_ENTRY_POINTS(GLES_LOAD_CORE)
#undef GLES_LOAD_CORE
    if (level == kContextLevelES32)
        LoadCore(gl.glBlendBarrier, lookup, "glBlendBarrier");

    // 2. Indexed blending.
    if (HasExtension(kGL_ARB_draw_buffers_blend))
    {
        // These matter where the core names of the indexed blend functions were not found; the ARB
        // functions take the same arguments.
        LoadVariant(gl.glBlendFuncSeparatei, lookup, "glBlendFuncSeparateiARB");
        LoadVariant(gl.glBlendEquationi, lookup, "glBlendEquationiARB");
        LoadVariant(gl.glBlendEquationSeparatei, lookup, "glBlendEquationSeparateiARB");
    }

    // 3. Multisampling: the EXT renderbuffer function wins over the core one; the rest by name alone.
    if (void* address = lookup("glRenderbufferStorageMultisampleEXT"))
        gl.glRenderbufferStorageMultisample = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(address);
    // For glRenderbufferStorageMultisample the preference is EXT, core, IMG, APPLE, NV; for the
    // framebuffer texture function it is EXT, then IMG. A driver that knows only the IMG names
    // leaves the slots empty up to the IMG lines and gets both functions there.
    LoadVariant(gl.glFramebufferTexture2DMultisampleEXT, lookup, "glFramebufferTexture2DMultisampleEXT");
    LoadVariant(gl.glRenderbufferStorageMultisample, lookup, "glRenderbufferStorageMultisampleIMG");
    LoadVariant(gl.glFramebufferTexture2DMultisampleEXT, lookup, "glFramebufferTexture2DMultisampleIMG");
    LoadVariant(gl.glRenderbufferStorageMultisample, lookup, "glRenderbufferStorageMultisampleAPPLE");
    LoadVariant(gl.glResolveMultisampleFramebufferAPPLE, lookup, "glResolveMultisampleFramebufferAPPLE");
    LoadVariant(gl.glRenderbufferStorageMultisample, lookup, "glRenderbufferStorageMultisampleNV");

    // 4. Debug output: core names from ES 3.2 and on desktop, KHR names below.
    const bool khr = level < kContextLevelES32;
    LoadVariant(gl.glDebugMessageControl, lookup, khr ? "glDebugMessageControlKHR" : "glDebugMessageControl");
    LoadVariant(gl.glDebugMessageCallback, lookup, khr ? "glDebugMessageCallbackKHR" : "glDebugMessageCallback");
    LoadVariant(gl.glDebugMessageInsert, lookup, khr ? "glDebugMessageInsertKHR" : "glDebugMessageInsert");
    LoadVariant(gl.glObjectLabel, lookup, khr ? "glObjectLabelKHR" : "glObjectLabel");
    LoadVariant(gl.glGetObjectLabel, lookup, khr ? "glGetObjectLabelKHR" : "glGetObjectLabel");
    LoadVariant(gl.glPushDebugGroup, lookup, khr ? "glPushDebugGroupKHR" : "glPushDebugGroup");
    LoadVariant(gl.glPopDebugGroup, lookup, khr ? "glPopDebugGroupKHR" : "glPopDebugGroup");
    // The EXT marker and label functions are looked up whatever the level, because SetObjectLabel
    // and GetObjectLabel fall back to the label functions when KHR_debug is absent.
    LoadVariant(gl.glPushGroupMarkerEXT, lookup, "glPushGroupMarkerEXT");
    LoadVariant(gl.glPopGroupMarkerEXT, lookup, "glPopGroupMarkerEXT");
    LoadVariant(gl.glLabelObjectEXT, lookup, "glLabelObjectEXT");
    LoadVariant(gl.glGetObjectLabelEXT, lookup, "glGetObjectLabelEXT");

    // 5. Queries.
    LoadVariant(gl.glGenQueries, lookup, "glGenQueriesEXT");
    LoadVariant(gl.glDeleteQueries, lookup, "glDeleteQueriesEXT");
    LoadVariant(gl.glBeginQuery, lookup, "glBeginQueryEXT");
    LoadVariant(gl.glEndQuery, lookup, "glEndQueryEXT");
    // The 64-bit result has two suffixed forms. The NV one is taken only when neither the core nor
    // the EXT name was found.
    LoadVariant(gl.glGetQueryObjectui64v, lookup, "glGetQueryObjectui64vEXT");
    LoadVariant(gl.glGetQueryObjectui64v, lookup, "glGetQueryObjectui64vNV");

    // 6. Texture buffers.
    if (level == kContextLevelES32 || level >= 11)
        LoadVariant(gl.glTexBuffer, lookup, "glTexBuffer");
    else if (level == kContextLevelES31 || level == kContextLevelES31AEP)
        LoadVariant(gl.glTexBuffer, lookup, "glTexBufferEXT");

    // 7. Texture views.
    if (level >= 11)
        LoadVariant(gl.glTextureView, lookup, "glTextureView");
    else if (HasExtension(kGL_ARB_texture_view))
        LoadVariant(gl.glTextureView, lookup, "glTextureView");
    else if (HasExtension(kGL_OES_texture_view))
        LoadVariant(gl.glTextureView, lookup, "glTextureViewOES");
    else if (HasExtension(kGL_EXT_texture_view))
        LoadVariant(gl.glTextureView, lookup, "glTextureViewEXT");

    // 8. Extension variants. Of two extensions in one rule only the first present one is used.
    if (HasExtension(kGL_OES_texture_3D))
    {
        LoadVariant(gl.glTexImage3D, lookup, "glTexImage3DOES");
        LoadVariant(gl.glTexSubImage3D, lookup, "glTexSubImage3DOES");
    }
    if (HasExtension(kGL_OES_vertex_array_object))
    {
        LoadVariant(gl.glBindVertexArray, lookup, "glBindVertexArrayOES");
        LoadVariant(gl.glDeleteVertexArrays, lookup, "glDeleteVertexArraysOES");
        LoadVariant(gl.glGenVertexArrays, lookup, "glGenVertexArraysOES");
    }
    if (HasExtension(kGL_EXT_draw_buffers))
        LoadVariant(gl.glDrawBuffers, lookup, "glDrawBuffersEXT");
    else if (HasExtension(kGL_NV_draw_buffers))
        LoadVariant(gl.glDrawBuffers, lookup, "glDrawBuffersNV");
    if (HasExtension(kGL_NV_read_buffer))
        LoadVariant(gl.glReadBuffer, lookup, "glReadBufferNV");
    if (HasExtension(kGL_NV_framebuffer_blit))
        LoadVariant(gl.glBlitFramebuffer, lookup, "glBlitFramebufferNV");
    // Discard and invalidate share one parameter list (target, count, attachments), so the EXT
    // function can sit in the slot of the core one.
    if (HasExtension(kGL_EXT_discard_framebuffer))
        LoadVariant(gl.glInvalidateFramebuffer, lookup, "glDiscardFramebufferEXT");
    if (HasExtension(kGL_EXT_map_buffer_range))
    {
        LoadVariant(gl.glMapBufferRange, lookup, "glMapBufferRangeEXT");
        LoadVariant(gl.glFlushMappedBufferRange, lookup, "glFlushMappedBufferRangeEXT");
        // LoadVariant also returns false when the slot is already full. The EXT lookup that
        // follows then changes nothing, so a core glUnmapBuffer is kept.
        if (!LoadVariant(gl.glUnmapBuffer, lookup, "glUnmapBufferOES"))
            LoadVariant(gl.glUnmapBuffer, lookup, "glUnmapBufferEXT");
    }
    if (HasExtension(kGL_OES_mapbuffer))
    {
        LoadVariant(gl.glMapBufferOES, lookup, "glMapBufferOES");
        LoadVariant(gl.glUnmapBuffer, lookup, "glUnmapBufferOES");
    }
    if (HasExtension(kGL_OES_get_program_binary))
    {
        LoadVariant(gl.glGetProgramBinary, lookup, "glGetProgramBinaryOES");
        LoadVariant(gl.glProgramBinary, lookup, "glProgramBinaryOES");
    }
    if (HasExtension(kGL_OES_EGL_image))
        LoadVariant(gl.glEGLImageTargetTexture2DOES, lookup, "glEGLImageTargetTexture2DOES");
    if (HasExtension(kGL_OES_copy_image))
        LoadVariant(gl.glCopyImageSubData, lookup, "glCopyImageSubDataOES");
    else if (HasExtension(kGL_EXT_copy_image))
        LoadVariant(gl.glCopyImageSubData, lookup, "glCopyImageSubDataEXT");
    if (HasExtension(kGL_OES_tessellation_shader))
        LoadVariant(gl.glPatchParameteri, lookup, "glPatchParameteriOES");
    else if (HasExtension(kGL_EXT_tessellation_shader))
        LoadVariant(gl.glPatchParameteri, lookup, "glPatchParameteriEXT");
    if (HasExtension(kGL_OES_draw_elements_base_vertex))
    {
        LoadVariant(gl.glDrawElementsBaseVertex, lookup, "glDrawElementsBaseVertexOES");
        LoadVariant(gl.glDrawElementsInstancedBaseVertex, lookup, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (HasExtension(kGL_EXT_draw_elements_base_vertex))
    {
        LoadVariant(gl.glDrawElementsBaseVertex, lookup, "glDrawElementsBaseVertexEXT");
        LoadVariant(gl.glDrawElementsInstancedBaseVertex, lookup, "glDrawElementsInstancedBaseVertexEXT");
    }
    // The slot is named after the ARB function whichever of the two it holds, so a caller does not
    // need to know which extension supplied it.
    if (HasExtension(kGL_ARB_sparse_texture))
        LoadVariant(gl.glTexPageCommitmentARB, lookup, "glTexPageCommitmentARB");
    else if (HasExtension(kGL_EXT_sparse_texture))
        LoadVariant(gl.glTexPageCommitmentARB, lookup, "glTexPageCommitmentEXT");
    if (HasExtension(kGL_EXT_texture_storage))
    {
        LoadVariant(gl.glTexStorage2D, lookup, "glTexStorage2DEXT");
        LoadVariant(gl.glTexStorage3D, lookup, "glTexStorage3DEXT");
    }
    if (HasExtension(kGL_KHR_blend_equation_advanced))
        LoadVariant(gl.glBlendBarrier, lookup, "glBlendBarrierKHR");
    else if (HasExtension(kGL_NV_blend_equation_advanced))
        LoadVariant(gl.glBlendBarrier, lookup, "glBlendBarrierNV");

    // 9. Multiview, at the ES 3 levels.
    if (level >= kContextLevelES30 && level <= kContextLevelES32 && HasExtension(kGL_OVR_multiview))
    {
        LoadVariant(gl.glFramebufferTextureMultiviewOVR, lookup, "glFramebufferTextureMultiviewOVR");
        if (HasExtension(kGL_OVR_multiview_multisampled_render_to_texture))
            LoadVariant(gl.glFramebufferTextureMultisampleMultiviewOVR, lookup,
                        "glFramebufferTextureMultisampleMultiviewOVR");
    }

    // 10.
    LoadCore(gl.glTexStorage2DMultisample, lookup, "glTexStorage2DMultisample");
}

// Asks the driver directly each time, without the sets built during Init, and needs just the three
// query entry points and the recorded level. With the no-extensions flag the answer is false for
// any name, in line with CollectExtensionNames.
bool ApiGLES::QueryExtension(const char* name) const
{
    if (HasCommandLineFlag("no-extensions"))
        return false;
    if (GetGraphicsCaps().gles.level == kContextLevelES20)
    {
        const char* text = gl.glGetString ? reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS)) : nullptr;
        if (text == nullptr)
            return false;
        // Only the first occurrence counts, and only when a space or the end follows it.
        const char* found = std::strstr(text, name);
        if (found == nullptr)
            return false;
        const char after = found[std::strlen(name)];
        return after == '\0' || after == ' ';
    }
    if (gl.glGetStringi == nullptr)
        return false;
    const int32_t count = GetInteger(GL_NUM_EXTENSIONS);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* driverName = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, i));
        if (driverName != nullptr && std::strcmp(driverName, name) == 0)
            return true;
    }
    return false;
}

// GL_VENDOR, GL_RENDERER and GL_VERSION are consecutive enums, so index 0 gives the vendor, 1 the
// renderer and 2 the version. Neither glGetString nor its result is checked for null here.
const char* ApiGLES::GetDriverString(int index) const
{
    return reinterpret_cast<const char*>(gl.glGetString(GL_VENDOR + index));
}

// This only records which context is current; it does not make the context current in the system.
// The record decides the owner of new handles and what ContextName lets through, so it has to
// follow the real switch.
bool ApiGLES::SetCurrentContext(NativeContextGLES context)
{
    if (context == kNoNativeContext)
        return false;
    m_CurrentContext = context;
    return true;
}

// Translates a handle into a name that is usable now. Framebuffers and vertex arrays are not
// shared between contexts, so the same number can be a different object elsewhere; a foreign name
// becomes kNoName. Name 0 exists in each context and passes unchanged.
uint32_t ApiGLES::ContextName(uint32_t name, NativeContextGLES context) const
{
    return name != 0 && context != m_CurrentContext ? kNoName : name;
}

// Sets GL and the records to the same known state, whatever foreign code did to the context
// before. Invalidating the cache first makes the setters below call GL without trusting old
// records; steps that call GL directly write their record beside the call where one is kept.
void ApiGLES::ResetState(const ContextRecordGLES& context)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    m_CacheValid = false;

    // 1.
    m_CurrentContext = GetCurrentNativeContext();
    m_Capabilities = 0;

    // 2.
    Disable(kCapDepthTest);
    Disable(kCapBlend);
    Disable(kCapSampleAlphaToCoverage);
    Disable(kCapStencilTest);
    Disable(kCapPolygonOffsetFill);
    Disable(kCapScissorTest);
    Disable(kCapRasterizerDiscard);
    Enable(kCapDither);
    // Desktop GL has a switch for multisampling, which ES lacks, so the enum would be an error
    // there. The next two capabilities are guarded by support flags for the same reason.
    if (IsDesktop(gles.level) && caps.hasMultiSample)
        Enable(kCapMultisample);
    if (gles.hasSeamlessCubemap)
        Enable(kCapTextureCubeMapSeamless);
    if (gles.hasProgramPointSize)
        Enable(kCapProgramPointSize);

    // 3.
    gl.glDepthMask(GL_FALSE);
    // Step 2 turned the depth test off; it is on again here with GL_ALWAYS and depth writes masked
    // out, so every fragment passes and the depth buffer stays as it is.
    Enable(kCapDepthTest);
    gl.glDepthFunc(GL_ALWAYS);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);

    // 4.
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    // The functions ending in Separate set one face per call, while this mask applies to both
    // faces at once.
    gl.glStencilMask(255);

    // 5.
    SetCullMode(2);
    gl.glFrontFace(GL_CW);
    SetWireframe(false);
    SetClipDistances(0);

    // 6.
    const int textureUnits = std::min(caps.maxTexUnits, kMaxTextureUnits);
    // Units that the loop below does not reach keep kNoName, so their first BindSampler differs
    // from the record and goes to GL.
    std::fill(std::begin(m_Samplers), std::end(m_Samplers), kNoName);
    if (gles.hasSamplerObjects)
    {
        for (int unit = 0; unit < textureUnits; ++unit)
        {
            m_Samplers[unit] = 0;
            gl.glBindSampler(unit, 0);
        }
    }

    // 7.
    std::fill(std::begin(m_Buffers), std::end(m_Buffers), kNoName);
    // GL has nothing bound after these calls, yet the records say kNoName. The first BindBuffer of
    // any kind therefore reaches GL, even one that binds 0.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (gles.hasDrawIndirect)
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (gles.hasCopyBuffer)
    {
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }

    // 8.
    if (gles.hasUniformBuffers)
    {
        for (int i = 0; i < std::min(gles.maxUniformBufferBindings, kMaxUniformBuffers); ++i)
        {
            // As with the plain buffer records, kNoName forces the first bind of each index
            // through to GL. The stamp moves because the binding really changed.
            m_UniformBuffers[i] = {kNoName, 0, 0};
            ++m_UniformBindingStamp;
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, i, 0);
        }
    }

    // 9.
    m_PatchVertices = -1;

    // 10.
    for (int i = 0; i < std::min(gles.maxTransformFeedbackBuffers, kMaxTransformFeedbackBuffers); ++i)
    {
        m_TransformFeedbackBuffers[i] = kNoName;
        gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, i, 0);
    }

    // 11.
    if ((caps.shaderCaps & kShaderCapsCompute) != 0)
    {
        for (int i = 0; i < std::min(gles.maxShaderStorageBufferBindings, kMaxStorageBuffers); ++i)
        {
            m_StorageBuffers[i] = kNoName;
            gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, i, 0);
        }
        for (int i = 0; i < std::min(gles.maxAtomicCounterBufferBindings, kMaxAtomicCounterBuffers); ++i)
        {
            m_AtomicCounterBuffers[i] = kNoName;
            gl.glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, i, 0);
        }
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }

    // 12.
    m_Program = 0;
    m_ProgramUsesTessellation = false;
    gl.glUseProgram(0);

    // 13. Unit 0 ends active.
    m_ActiveUnit = -1;
    for (int unit = textureUnits - 1; unit >= 0; --unit)
    {
        m_TextureNames[unit] = 0;
        BindTexture(unit, 0, GL_TEXTURE_2D);
    }

    // 14.
    if (gles.level != kContextLevelES20)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 packs rows without padding. With GL's default of 4, a row of three RGB8 pixels
    // would take 12 bytes instead of 9, and tightly packed images would be read and written
    // skewed.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // 15.
    m_Framebuffers[0] = m_Framebuffers[1] = kUnsetFramebufferHandle;
    // BindFramebuffer compares handles even while the cache is invalid, which is why both records
    // were unset just above: an old record equal to the default framebuffer would have skipped
    // this bind.
    BindFramebuffer(0, context.defaultFramebuffer);
    BindFramebuffer(1, {0, kAnyNativeContext});

    // 16.
    m_DefaultVertexArray = context.defaultVertexArray;
    if (gles.hasVertexArrayObjects)
    {
        m_VertexArray = kUnsetFramebufferHandle;
        // This comes before the attributes are disabled below, because their enabled flags belong
        // to whichever vertex array is bound at the time.
        BindVertexArray(m_DefaultVertexArray.name, m_DefaultVertexArray.context);
    }

    // 17.
    for (int i = 0; i < std::min(gles.maxVertexAttributes, kMaxVertexAttributes); ++i)
        DisableVertexAttrib(i);

    // 18.
    NoteVertexInputChange();
    // Set last on purpose. Had it been true earlier, the setters above could have skipped their GL
    // calls by trusting records from before the reset.
    m_CacheValid = true;
}

// The tessellation flag is stored with the program and makes GetTopologyMode answer GL_PATCHES. A
// repeated call with the same program returns before the flag is read, so a program must come with
// the same flag each time.
void ApiGLES::UseProgram(uint32_t program, bool usesTessellation)
{
    if (m_CacheValid && m_Program == program)
        return;
    m_Program = program;
    m_ProgramUsesTessellation = usesTessellation;
    gl.glUseProgram(program);
}

// The program is taken out of use first. GL would otherwise keep it alive while current, and
// m_Program would still hold the number: a new program given that number would look as if it were
// already in use. The caller's variable becomes kNoName, which makes a second delete harmless.
void ApiGLES::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == kNoName)
        return;
    if (m_Program == program)
        UseProgram(0);
    gl.glDeleteProgram(program);
    program = kNoName;
}

void ApiGLES::SetActiveTextureUnit(int unit)
{
    if (m_CacheValid && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    gl.glActiveTexture(GL_TEXTURE0 + unit);
}

void ApiGLES::BindTexture(int unit, uint32_t name, uint32_t target)
{
    SetActiveTextureUnit(unit);
    BindTextureToActiveUnit(name, target);
}

// Works on m_ActiveUnit, so a unit must have been selected before; ResetState leaves unit 0
// active. The recorded target is kept for UnbindTexture, which needs it to bind 0 at the right
// place.
void ApiGLES::BindTextureToActiveUnit(uint32_t name, uint32_t target)
{
    const int unit = m_ActiveUnit;
    // The target is not compared: a unit holds one name at a time in the cache.
    if (m_CacheValid && m_TextureNames[unit] == name)
        return;
    m_TextureNames[unit] = name;
    m_TextureTargets[unit] = target;
    gl.glBindTexture(target, name);
}

// Removes a texture from every unit that records it, as is needed before its name can be given to
// another texture. Each unbinding switches the active unit, so the previous one is restored at the
// end; a negative value means that none had been chosen yet.
void ApiGLES::UnbindTexture(uint32_t name)
{
    const int previous = m_ActiveUnit;
    const int units = std::min(GetGraphicsCaps().maxTexUnits, kMaxTextureUnits);
    for (int unit = 0; unit < units; ++unit)
    {
        if (m_TextureNames[unit] == name)
            BindTexture(unit, 0, m_TextureTargets[unit]);
    }
    if (previous >= 0)
        SetActiveTextureUnit(previous);
}

void ApiGLES::BindSampler(int unit, uint32_t sampler)
{
    if (m_CacheValid && m_Samplers[unit] == sampler)
        return;
    m_Samplers[unit] = sampler;
    gl.glBindSampler(unit, sampler);
}

// Binds for an operation on the buffer and returns the target, which the caller must use for its
// next GL call instead of deriving one from the kind. Where buffers are not bound by usage, each
// kind is redirected to one common target, and since the record is picked after the redirection,
// the cache still matches GL.
uint32_t ApiGLES::BindBuffer(uint32_t name, BufferKindGLES kind)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (!gles.bindBuffersByUsageTarget)
        kind = static_cast<BufferKindGLES>(gles.bufferTargetIndex);
    const uint32_t target = kBufferTargets[kind];
    if (m_CacheValid && m_Buffers[kind] == name)
        return target;
    m_Buffers[kind] = name;
    gl.glBindBuffer(target, name);
    return target;
}

void ApiGLES::BindUniformBuffer(int index, uint32_t name)
{
    UniformBufferBinding& binding = m_UniformBuffers[index];
    // Offset 0 with size 0 is the record for a whole-buffer binding. A range over the same buffer
    // has a nonzero size, so changing between the two forms is noticed and goes to GL.
    if (m_CacheValid && binding.name == name && binding.offset == 0 && binding.size == 0)
        return;
    binding = {name, 0, 0};
    ++m_UniformBindingStamp;
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, index, name);
}

void ApiGLES::BindUniformBufferRange(int index, uint32_t name, uint64_t offset, uint64_t size)
{
    UniformBufferBinding& binding = m_UniformBuffers[index];
    if (m_CacheValid && binding.name == name && binding.offset == offset && binding.size == size)
        return;
    // All three values take part in the comparison: moving from offset 0 to 256 within one buffer
    // is a new binding and advances the stamp, while repeating the same range does neither.
    binding = {name, offset, size};
    ++m_UniformBindingStamp;
    gl.glBindBufferRange(GL_UNIFORM_BUFFER, index, name, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size));
}

void ApiGLES::BindStorageBuffer(int index, uint32_t name)
{
    if (m_CacheValid && m_StorageBuffers[index] == name)
        return;
    m_StorageBuffers[index] = name;
    gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, name);
}

void ApiGLES::BindAtomicCounterBuffer(int index, uint32_t name)
{
    if (m_CacheValid && m_AtomicCounterBuffers[index] == name)
        return;
    m_AtomicCounterBuffers[index] = name;
    gl.glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, index, name);
}

// Clears one binding point if it records the buffer. The reference makes the record change
// together with GL.
void ApiGLES::UnbindBufferPoint(uint32_t target, uint32_t& cached, uint32_t name)
{
    if (cached != name)
        return;
    cached = 0;
    gl.glBindBuffer(target, 0);
}

// GL drops a deleted buffer from the current context's bindings by itself, but the records would
// not notice. If GL then reused the number, a bind of the new buffer would be skipped as already
// done. The points are cleared by hand for that reason, and the caller's variable ends as kNoName.
// Names 0 and kNoName are ignored.
void ApiGLES::DeleteBuffer(uint32_t& name)
{
    if (name == 0 || name == kNoName)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    // Unbind wherever the cache holds it, even while the cache is invalid.
    UnbindBufferPoint(GL_ARRAY_BUFFER, m_Buffers[kBufferKindArray], name);
    UnbindBufferPoint(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[kBufferKindElementArray], name);
    if (gles.hasCopyBuffer)
    {
        UnbindBufferPoint(GL_COPY_READ_BUFFER, m_Buffers[kBufferKindCopyRead], name);
        UnbindBufferPoint(GL_COPY_WRITE_BUFFER, m_Buffers[kBufferKindCopyWrite], name);
    }
    if ((caps.shaderCaps & kShaderCapsCompute) != 0)
        UnbindBufferPoint(GL_DISPATCH_INDIRECT_BUFFER, m_Buffers[kBufferKindDispatchIndirect], name);
    if (gles.hasDrawIndirect)
        UnbindBufferPoint(GL_DRAW_INDIRECT_BUFFER, m_Buffers[kBufferKindDrawIndirect], name);
    for (int i = 0; i < kMaxUniformBuffers; ++i)
    {
        if (m_UniformBuffers[i].name == name)
        {
            m_UniformBuffers[i] = {0, 0, 0};
            ++m_UniformBindingStamp;
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, i, 0);
        }
    }
    // Handles the three binding arrays that record a bare name. Uniform buffers have their own
    // loop because their records also hold a range and changes are counted by the stamp.
    auto unbindIndexed = [&](uint32_t target, uint32_t* points, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (points[i] == name)
            {
                points[i] = 0;
                gl.glBindBufferBase(target, i, 0);
            }
        }
    };
    unbindIndexed(GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackBuffers, kMaxTransformFeedbackBuffers);
    unbindIndexed(GL_SHADER_STORAGE_BUFFER, m_StorageBuffers, kMaxStorageBuffers);
    unbindIndexed(GL_ATOMIC_COUNTER_BUFFER, m_AtomicCounterBuffers, kMaxAtomicCounterBuffers);
    // GL resets the bound vertex array's attributes that use the buffer; a record still naming it would take a
    // buffer made again under the name for the one already set.
    for (VertexAttribute& attribute : m_VertexAttributes)
    {
        if (attribute.buffer == name)
        {
            attribute = {0, 0, 0, -1, 0};
            NoteVertexInputChange();
        }
    }
    gl.glDeleteBuffers(1, &name);
    name = kNoName;
}

// Generates a name and gives it storage; null data leaves the contents undefined. The buffer stays
// bound and recorded afterwards, so an upload to it with the same kind needs no new bind.
uint32_t ApiGLES::CreateBuffer(BufferKindGLES kind, int64_t size, const void* data, uint32_t usage)
{
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    const uint32_t target = BindBuffer(name, kind);
    gl.glBufferData(target, size, data, usage);
    return name;
}

void ApiGLES::BufferData(uint32_t name, BufferKindGLES kind, int64_t size, const void* data, uint32_t usage)
{
    // BindBuffer runs while the arguments are evaluated, so the buffer is bound before
    // glBufferData starts, and the target it returns is the one that was really used. The
    // functions below use the same form.
    gl.glBufferData(BindBuffer(name, kind), size, data, usage);
}

void ApiGLES::BufferSubData(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t size, const void* data)
{
    gl.glBufferSubData(BindBuffer(name, kind), offset, size, data);
}

// Returns null when GL cannot map the range, so callers have to check, as ClearBuffer does. The
// range must lie inside the buffer's storage.
void* ApiGLES::MapBufferRange(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t length, uint32_t access)
{
    return gl.glMapBufferRange(BindBuffer(name, kind), offset, length, access);
}

// False means that GL lost the contents while the buffer was mapped, in which case the data has to
// be written again.
bool ApiGLES::UnmapBuffer(uint32_t name, BufferKindGLES kind)
{
    return gl.glUnmapBuffer(BindBuffer(name, kind)) != GL_FALSE;
}

// GL counts this offset from the start of the mapped range and not from the start of the buffer:
// after mapping at 1024, flushing the first bytes written takes offset 0.
void ApiGLES::FlushMappedBufferRange(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t length)
{
    gl.glFlushMappedBufferRange(BindBuffer(name, kind), offset, length);
}

void ApiGLES::CopyBufferSubData(uint32_t source, uint32_t destination, int64_t sourceOffset, int64_t destinationOffset,
                                int64_t size)
{
    BindBuffer(destination, kBufferKindCopyWrite);
    // A copy needs two buffers bound at once. The source goes straight to the copy-read target,
    // because BindBuffer may redirect several kinds to one target.
    if (!m_CacheValid || m_Buffers[kBufferKindCopyRead] != source)
    {
        m_Buffers[kBufferKindCopyRead] = source;
        gl.glBindBuffer(GL_COPY_READ_BUFFER, source);
    }
    gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, sourceOffset, destinationOffset, size);
}

void ApiGLES::ClearBuffer(uint32_t name, BufferKindGLES kind, int64_t offset, int64_t length)
{
    // The invalidate flag tells GL that the old bytes of the range are not needed, so it need not
    // preserve them; the memset then has to cover the whole range, which it does. When mapping
    // fails the buffer is left as it was.
    void* mapped = MapBufferRange(name, kind, offset, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped == nullptr)
        return;
    std::memset(mapped, 0, static_cast<size_t>(length));
    UnmapBuffer(name, kind);
}

// Name 0 means the same in every context, so two zero names match without comparing contexts;
// other names must agree in both parts. A handle of another context reaches GL as kNoName and not
// as the number of an unrelated local object.
void ApiGLES::BindVertexArray(uint32_t name, NativeContextGLES context)
{
    if (m_CacheValid &&
        ((name == 0 && m_VertexArray.name == 0) || (name == m_VertexArray.name && context == m_VertexArray.context)))
        return;
    m_VertexArray = {name, context};
    NoteVertexInputChange();
    gl.glBindVertexArray(ContextName(name, context));
}

bool ApiGLES::IsVertexArray(uint32_t name, NativeContextGLES context)
{
    return gl.glIsVertexArray(ContextName(name, context)) != GL_FALSE;
}

// The handle remembers the context that made it, since vertex arrays are not shared between
// contexts and the bare number would be ambiguous.
VertexArrayHandle ApiGLES::GenVertexArray()
{
    GLuint name = 0;
    gl.glGenVertexArrays(1, &name);
    return {name, m_CurrentContext};
}

// A nonzero stride describes a stream read from the buffer. Stride 0 stands for no stream here,
// although GL itself would read it as tightly packed: the array is disabled and a constant is
// supplied, with the format and offset choosing its value.
void ApiGLES::SetVertexAttrib(int index, uint32_t buffer, uint32_t format, uint32_t dimension, int32_t stride,
                              uint64_t offset)
{
    // 1.
    if (stride != 0)
    {
        const uint32_t bit = 1u << index;
        if (!m_CacheValid || (m_EnabledAttributes & bit) == 0)
        {
            m_EnabledAttributes |= bit;
            NoteVertexInputChange();
            gl.glEnableVertexAttribArray(index);
        }
    }
    else
        DisableVertexAttrib(index);

    // 2.
    VertexAttribute& record = m_VertexAttributes[index];
    if (m_CacheValid && record.buffer == buffer && record.format == format && record.dimension == dimension &&
        record.stride == stride && record.offset == offset)
        return;
    // When step 1 has just disabled the attribute, its record holds stride -1, so the comparison
    // above fails and the constant value is sent even if the arguments are old ones.
    record = {buffer, static_cast<uint16_t>(format), static_cast<uint16_t>(dimension), stride, offset};
    NoteVertexInputChange();

    // 3. The array-buffer binding by the cache rule.
    if (!m_CacheValid || m_Buffers[kBufferKindArray] != buffer)
    {
        m_Buffers[kBufferKindArray] = buffer;
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }

    // 4.
    if (stride != 0)
    {
        // Formats beyond the table are read as plain floats, entry 0.
        const TranslationGLES::VertexType& type = m_Translation->vertexTypes[format < 12 ? format : 0];
        // With an array buffer bound, GL takes the pointer argument as a byte offset into that
        // buffer, hence the cast of a number to a pointer. The buffer must therefore be bound
        // before the pointer call, which captures it.
        const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
        if (type.integer)
            gl.glVertexAttribIPointer(index, dimension, type.type, stride, pointer);
        else
            gl.glVertexAttribPointer(index, dimension, type.type, type.normalized ? GL_TRUE : GL_FALSE, stride,
                                     pointer);
        return;
    }

    // 5. No stream: a constant value, chosen by the offset.
    float value[4] = {0, 0, 0, 0};
    // With a nonzero format, offset 4 gives (1,1,1,1), 8 gives (0,0,1,0), 12 gives (1,0,0,1), 16
    // gives (1,0,0,0), and any other offset gives zeros. With format 0, offset 0 gives (0,0,-1,0)
    // and any other gives (1,0,0,-1).
    if (format != 0)
    {
        switch (offset)
        {
        case 4:
            value[0] = value[1] = value[2] = value[3] = 1;
            break;
        case 8:
            value[2] = 1;
            break;
        case 12:
            value[0] = value[3] = 1;
            break;
        case 16:
            value[0] = 1;
            break;
        default:
            break;
        }
    }
    else if (offset != 0)
    {
        value[0] = 1;
        value[3] = -1;
    }
    else
        value[2] = -1;
    // While the array is disabled, GL feeds this value to every vertex.
    gl.glVertexAttrib4fv(index, value);
}

void ApiGLES::DisableVertexAttrib(int index)
{
    const uint32_t bit = 1u << index;
    if (m_CacheValid && (m_EnabledAttributes & bit) == 0)
        return;
    m_EnabledAttributes &= ~bit;
    // The emptied record makes the next SetVertexAttrib set the pointer again, even with the
    // arguments used before the attribute was disabled.
    m_VertexAttributes[index] = {0, 0, 0, -1, 0};
    NoteVertexInputChange();
    gl.glDisableVertexAttribArray(index);
}

void ApiGLES::DisableVertexAttribsExcept(uint32_t keep, int count)
{
    // Attribute 0 stays enabled. With a valid cache only the enabled ones are visited, lowest first, as the
    // one-by-one calls would disable them.
    const int limit = std::min(count, 32);
    // With count 4 the range is binary 1110, attributes 1 to 3; if keep is 0100, attributes 1 and
    // 3 are disabled. A count of 32 has its own branch since shifting a 32-bit value by 32 is
    // undefined, and a count of 0 is raised to 1, which gives an empty range.
    uint32_t range = limit >= 32 ? ~1u : ((1u << std::max(limit, 1)) - 1u) & ~1u;
    uint32_t pending = range & ~keep;
    if (m_CacheValid)
        pending &= m_EnabledAttributes;
    while (pending != 0)
    {
        const int index = __builtin_ctz(pending);
        // Clears the lowest set bit, the one just read, so the loop runs once per attribute to
        // disable and ends at zero.
        pending &= pending - 1;
        DisableVertexAttrib(index);
    }
}

// Kind 0 is the draw binding and 1 the read binding. Two zero names count as equal whatever their
// contexts, since both mean the default framebuffer.
void ApiGLES::BindFramebuffer(int kind, FramebufferHandle handle)
{
    // Always compared, whatever the cache flag.
    const FramebufferHandle cached = m_Framebuffers[kind];
    if ((handle.name == 0 && cached.name == 0) || handle == cached)
        return;
    const uint32_t target = m_Translation->framebufferTargets[kind];
    // With a single GL target, binding either kind changes what is drawn to and read from, so both
    // records must move together.
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = handle;
    else
        m_Framebuffers[kind] = handle;
    // GL would bind a new object of this context under the name it cannot know: refuse instead, and leave
    // GL's binding as it is.
    if (ContextName(handle.name, handle.context) == kNoName)
    {
        ErrorStringMsg("OpenGL: framebuffer %u of another context cannot be bound; the binding is left unchanged",
                       handle.name);
        return;
    }
    gl.glBindFramebuffer(target, handle.name);
    ApplyRasterizerDiscard();
}

// While this framebuffer is the draw binding, rasterization is switched off and drawing to it has
// no effect. The state is worked out again at once, because the framebuffer may be bound already;
// kUnsetFramebufferHandle ends the discarding.
void ApiGLES::SetDiscardedFramebuffer(FramebufferHandle handle)
{
    m_DiscardedFramebuffer = handle;
    ApplyRasterizerDiscard();
}

// Names a second framebuffer to which the discard extends. It has no effect unless a discarded
// framebuffer is set too.
void ApiGLES::SetBackBufferFeederFramebuffer(FramebufferHandle handle)
{
    m_FeederFramebuffer = handle;
    ApplyRasterizerDiscard();
}

void ApiGLES::ApplyRasterizerDiscard()
{
    // Discard also drops clears, so it must never outlast the binding it was meant for.
    const FramebufferHandle bound = m_Framebuffers[0];
    // The state is derived afresh from the draw binding at each call. With A discarded and B as
    // feeder, binding A or B turns the discard on and binding C turns it off; with B alone set, it
    // stays off.
    SetCapability(kCapRasterizerDiscard,
                  m_DiscardedFramebuffer != kUnsetFramebufferHandle &&
                      (bound == m_DiscardedFramebuffer ||
                       (m_FeederFramebuffer != kUnsetFramebufferHandle && bound == m_FeederFramebuffer)));
}

// The context is stored with the name since framebuffer objects are not shared between contexts.
FramebufferHandle ApiGLES::GenFramebuffer()
{
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    return {name, m_CurrentContext};
}

// The bindings move away before the deletion. GL itself would fall back to framebuffer 0 without
// the records noticing, and the caller may want another fallback. An unset handle or the default
// framebuffer is ignored; in the other cases the handle ends unset, even if its object belongs to
// another context.
void ApiGLES::DeleteFramebuffer(FramebufferHandle& handle, FramebufferHandle fallback)
{
    if (handle.name == 0 || handle == kUnsetFramebufferHandle)
        return;
    // The framebuffer being deleted cannot be its own fallback, so the default framebuffer takes
    // its place.
    const FramebufferHandle rebind = fallback == handle ? FramebufferHandle{0, kAnyNativeContext} : fallback;
    if (m_Framebuffers[0] == handle)
        BindFramebuffer(0, rebind);
    if (m_Framebuffers[1] == handle)
        BindFramebuffer(1, rebind);
    // Another context's object is not ours to delete, and its name means nothing here.
    if (ContextName(handle.name, handle.context) != kNoName)
        gl.glDeleteFramebuffers(1, &handle.name);
    handle = kUnsetFramebufferHandle;
}

// ES has no glDrawBuffer, so the list form serves any count there. On desktop a count of 1 or less
// takes the single form and reads buffers[0], so the array must hold at least one entry even when
// the count is 0.
void ApiGLES::DrawBuffers(int count, const uint32_t* buffers)
{
    const ContextLevelGLES level = GetGraphicsCaps().gles.level;
    if (IsES(level) || count > 1)
        gl.glDrawBuffers(count, buffers);
    else
        gl.glDrawBuffer(buffers[0]);
}

// Copies a rectangle between framebuffers and puts back both bindings and the read buffer. The
// intermediate is used only when a multisampled source has to be scaled and GL cannot do both in
// one blit. The readBuffer argument is a code: 0 none, 1 leave as is, 2 the back buffer, 3 and up
// colour attachments.
void ApiGLES::BlitFramebuffer(FramebufferHandle source, int readBuffer, FramebufferHandle destination,
                              FramebufferHandle intermediate, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                              int dh, int mask)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // 1.
    const FramebufferHandle previousDraw = m_Framebuffers[0];
    const FramebufferHandle previousRead = m_Framebuffers[1];
    // 2.
    BindFramebuffer(0, source);
    // GL_SAMPLES describes the draw framebuffer, which is why the source is bound for drawing just
    // to ask this.
    const bool multisampled = GetInteger(GL_SAMPLES) != 0;
    // 3.
    const bool sizesDiffer = sw != dw || sh != dh;
    // Equal sizes need no filtering. Scaling a multisampled source in one blit takes the special
    // filter of the scaled-resolve extension; where that is missing, the two-step path below picks
    // its own filters and ignores this one.
    const GLenum filter =
        sizesDiffer ? (multisampled ? GL_SCALED_RESOLVE_NICEST_EXT : GL_LINEAR) : static_cast<GLenum>(GL_NEAREST);
    static const GLbitfield kMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    // The argument is an index and not a set of GL bits: 2 selects stencil alone, and 3 colour
    // with depth. The masking keeps the index inside the table.
    const GLbitfield glMask = kMasks[mask & 3];
    // 4.
    const bool suspendSRGB = caps.hasSRGBReadWrite && (mask & 1) != 0 && IsEnabled(kCapFramebufferSRGB);
    if (suspendSRGB)
        Disable(kCapFramebufferSRGB);
    // 5.
    const int32_t previousReadBuffer = GetInteger(GL_READ_BUFFER);
    // The read buffer belongs to the read framebuffer, so the old value had to be fetched before
    // this bind replaced the framebuffer it describes.
    BindFramebuffer(1, source);
    if (readBuffer != 1)
    {
        // Code 3 is colour attachment 0, 4 is attachment 1, and so on. The default framebuffer has
        // no colour attachments, so for name 0 the choice is overruled with GL_BACK.
        GLenum buffer = readBuffer == 0 ? GL_NONE : readBuffer == 2 ? GL_BACK : GL_COLOR_ATTACHMENT0 + (readBuffer - 3);
        if (source.name == 0)
            buffer = GL_BACK;
        gl.glReadBuffer(buffer);
    }
    if (!caps.gles.hasBlitScaled && sizesDiffer && multisampled)
    {
        // 6. Resolve at the source size first, then scale.
        BindFramebuffer(0, intermediate);
        // GL resolves only between rectangles of the same size. From a multisampled 1280x720
        // source to 1920x1080, this blit resolves at 1280x720 and the next one stretches the
        // result with linear filtering. The intermediate has to cover the source rectangle at the
        // same coordinates.
        gl.glBlitFramebuffer(sx, sy, sx + sw, sy + sh, sx, sy, sx + sw, sy + sh, glMask, GL_NEAREST);
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh, glMask, GL_LINEAR);
    }
    else
    {
        // 7.
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh, glMask, filter);
    }
    // 8.
    BindFramebuffer(1, previousRead);
    // This follows the rebinding of the previous read framebuffer, since glReadBuffer changes
    // whichever framebuffer is bound for reading.
    if (readBuffer != 1)
        gl.glReadBuffer(previousReadBuffer);
    BindFramebuffer(0, previousDraw);
    // 9.
    if (suspendSRGB)
        Enable(kCapFramebufferSRGB);
}

void ApiGLES::BlitFramebufferWhole(FramebufferHandle source, int readBuffer, FramebufferHandle destination, int width,
                                   int height, int mask)
{
    if (!GetGraphicsCaps().gles.hasFramebufferBlit)
        return;
    // Source and destination rectangles are equal, so the scaling path cannot be taken and the
    // intermediate passed here goes unused.
    BlitFramebuffer(source, readBuffer, destination, {0, kAnyNativeContext}, 0, 0, width, height, 0, 0, width, height,
                    mask);
}

// GL answers attachment queries only for a bound framebuffer, so the handle is bound for drawing,
// which GL_FRAMEBUFFER means in a query, and the former draw binding is put back. Both queried
// fields start at zero.
FramebufferAttachmentGLES ApiGLES::GetFramebufferAttachment(FramebufferHandle handle, uint32_t attachment)
{
    FramebufferAttachmentGLES record = {};
    const FramebufferHandle previousDraw = m_Framebuffers[0];
    BindFramebuffer(0, handle);
    record.target = GL_FRAMEBUFFER;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                             &record.objectType);
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                             &record.objectName);
    BindFramebuffer(0, previousDraw);
    return record;
}

// Bit n of m_Capabilities mirrors entry n of kCapabilityEnums. While the cache is invalid the call
// always goes to GL and sets the bit as well, which is how ResetState rebuilds the mask from zero.
void ApiGLES::SetCapability(CapabilityGLES capability, bool on)
{
    const uint32_t bit = 1u << capability;
    if (m_CacheValid && ((m_Capabilities & bit) != 0) == on)
        return;
    if (on)
    {
        m_Capabilities |= bit;
        gl.glEnable(kCapabilityEnums[capability]);
    }
    else
    {
        m_Capabilities &= ~bit;
        gl.glDisable(kCapabilityEnums[capability]);
    }
}

void ApiGLES::Enable(CapabilityGLES capability)
{
    SetCapability(capability, true);
}

void ApiGLES::Disable(CapabilityGLES capability)
{
    SetCapability(capability, false);
}

// Mode 0 disables culling, 1 culls front faces and 2 back faces. The face is set before culling is
// enabled.
void ApiGLES::SetCullMode(uint32_t mode)
{
    if (m_CacheValid && m_CullMode == mode)
        return;
    m_CullMode = mode;
    if (mode == 0)
        Disable(kCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kCapCullFace);
    }
}

void ApiGLES::SetWireframe(bool on)
{
    // Polygon modes exist on desktop GL only.
    if (!GetGraphicsCaps().gles.isDesktop)
        return;
    if (m_CacheValid && m_Wireframe == on)
        return;
    m_Wireframe = on;
    // The offset for filled polygons does not apply to polygons drawn as lines, which have their
    // own switch, so it is turned on and off together with the line mode.
    SetCapability(kCapPolygonOffsetLine, on);
    gl.glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void ApiGLES::SetClipDistances(uint32_t mask)
{
    if (!GetGraphicsCaps().gles.hasClipDistance)
        return;
    if (m_CacheValid && m_ClipDistances == mask)
        return;
    // Only the bits that differ, even while the cache is invalid.
    const uint32_t changed = mask ^ m_ClipDistances;
    // Going from mask 0011 to 0101, the changed bits are 0110: distance 1 is disabled and 2
    // enabled, while 0 is left alone. The loop ends at i = 3, once neither mask has a bit left.
    for (uint32_t i = 0; i < 32 && ((mask | m_ClipDistances) >> i) != 0; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((changed & bit) == 0)
            continue;
        if ((mask & bit) != 0)
            gl.glEnable(GL_CLIP_DISTANCE0 + i);
        else
            gl.glDisable(GL_CLIP_DISTANCE0 + i);
    }
    m_ClipDistances = mask;
}

// ResetState records -1, which no real count equals, so the first call after it reaches GL.
void ApiGLES::SetPatchVertices(int32_t count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    gl.glPatchParameteri(GL_PATCH_VERTICES, count);
}

// The state must not be null, and its fields must not change while it is in use: a second call
// with the same pointer and reference returns before reading them, so edited values would not
// arrive.
void ApiGLES::SetStencilState(const StencilStateGLES* state, uint32_t reference)
{
    // Always compared: the same object (by identity) and reference.
    if (state == m_StencilState && reference == m_StencilReference)
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    SetCapability(kCapStencilTest, state->enabled != 0);
    // Function and operation numbers outside their tables fall back to GL_ALWAYS and GL_KEEP, so a
    // bad number cannot read past the end.
    auto function = [](uint8_t f) { return f < 9 ? kCompareFunctions[f] : GL_ALWAYS; };
    auto op = [](uint8_t o) { return o < 8 ? kStencilOps[o] : GL_KEEP; };
    gl.glStencilFuncSeparate(GL_FRONT, function(state->frontFunction), reference, state->readMask);
    gl.glStencilOpSeparate(GL_FRONT, op(state->frontFailOp), op(state->frontDepthFailOp), op(state->frontPassOp));
    gl.glStencilFuncSeparate(GL_BACK, function(state->backFunction), reference, state->readMask);
    gl.glStencilOpSeparate(GL_BACK, op(state->backFailOp), op(state->backDepthFailOp), op(state->backPassOp));
    gl.glStencilMask(state->writeMask);
}

// Compilation is started without asking for its result; CheckShader does that separately, since
// the query can make the driver wait until the compiler has finished. The source must be
// null-terminated, as no length is passed.
uint32_t ApiGLES::CreateShader(ShaderStageGLES stage, const char* source)
{
    const GLuint shader = gl.glCreateShader(kShaderTypes[stage]);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

// On failure the log is printed, the shader is deleted and the caller's variable becomes kNoName,
// so the old name cannot be used by mistake.
bool ApiGLES::CheckShader(uint32_t& shader)
{
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        // The buffer has one byte more than GL reports and starts zeroed, so the text is
        // terminated whatever the driver writes.
        std::vector<char> log(length + 1, '\0');
        gl.glGetShaderInfoLog(shader, length, nullptr, log.data());
        PrintConsole("%s\n", log.data());
    }
    else
        ErrorString("GLSL compilation failed, no infolog provided");
    DeleteShader(shader);
    return false;
}

void ApiGLES::DeleteShader(uint32_t& shader)
{
    if (shader != 0 && shader != kNoName)
        gl.glDeleteShader(shader);
    shader = kNoName;
}

// Stages that are not used are passed as 0 and skipped. The program is returned unlinked, which
// leaves room for settings that must be made before LinkProgram.
uint32_t ApiGLES::CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                                uint32_t fragment)
{
    const GLuint program = gl.glCreateProgram();
    // Program binaries are not kept yet, so no program asks for a retrievable one.
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
    {
        if (shader != 0)
            gl.glAttachShader(program, shader);
    }
    return program;
}

// Unlike the graphics version this links at once; CheckProgram still has to be called to learn
// whether that worked.
uint32_t ApiGLES::CreateComputeProgram(uint32_t compute)
{
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, compute);
    gl.glLinkProgram(program);
    return program;
}

uint32_t ApiGLES::CreateEmptyProgram()
{
    return gl.glCreateProgram();
}

void ApiGLES::LinkProgram(uint32_t program)
{
    gl.glLinkProgram(program);
}

// Mirrors CheckShader for linking: a failure is logged, and DeleteProgram then takes the program
// out of use if it is current and sets the variable to kNoName.
bool ApiGLES::CheckProgram(uint32_t& program)
{
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint length = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        std::vector<char> log(length + 1, '\0');
        gl.glGetProgramInfoLog(program, length, nullptr, log.data());
        ErrorStringMsg("-------- GLSL link error: %s\n\n", log.data());
    }
    else
        ErrorString("-------- GLSL link failed, no info log provided.");
    DeleteProgram(program);
    return false;
}

// A shader marked for deletion lives on while it is attached to a program. Detaching after the
// link lets GL free it, and the linked program keeps working. The zeros of unused stages are
// skipped as in CreateProgram.
void ApiGLES::DetachShaders(uint32_t program, uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation,
                            uint32_t geometry, uint32_t fragment)
{
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
    {
        if (shader != 0)
            gl.glDetachShader(program, shader);
    }
}

// The value starts at 0, so a query that GL rejects reads as 0. The name must be one that yields a
// single integer, since there is room for just one.
int32_t ApiGLES::GetInteger(uint32_t pname) const
{
    GLint value = 0;
    gl.glGetIntegerv(pname, &value);
    return value;
}

// The sizes are those of the framebuffer bound at the time of the call. Sample and coverage fields
// stay 0 where the capability is missing, and the unsupported enums are not queried.
FramebufferBitsGLES ApiGLES::GetFramebufferBits() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    FramebufferBitsGLES bits = {};
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (caps.hasMultiSample)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (caps.gles.hasCoverageSample)
    {
        bits.coverageSamples = GetInteger(GL_COVERAGE_SAMPLES_NV);
        bits.coverageBuffers = GetInteger(GL_COVERAGE_BUFFERS_NV);
    }
    return bits;
}

// GL lists the supported sample counts in descending order, so the single value asked for is the
// largest. It stays 0 when the format offers none or the query fails.
int32_t ApiGLES::GetMaxFormatSamples(uint32_t target, uint32_t internalFormat) const
{
    GLint samples = 0;
    gl.glGetInternalformativ(target, internalFormat, GL_SAMPLES, 1, &samples);
    return samples;
}

// A tessellating program takes patches whatever topology the mesh has, so quads pass there.
// Otherwise quads and numbers beyond the table give kNoName, which the draw functions take as the
// signal to skip the draw. The indirect draws pass false for allowPatches.
uint32_t ApiGLES::GetTopologyMode(uint32_t topology, bool allowPatches) const
{
    if (allowPatches && m_ProgramUsesTessellation)
        return GL_PATCHES;
    if (topology == kQuadTopology || topology >= sizeof(kTopologyModes) / sizeof(kTopologyModes[0]))
        return kNoName;
    return kTopologyModes[topology];
}

void ApiGLES::DrawArrays(uint32_t topology, int32_t first, int32_t count, int32_t instanceCount)
{
    const uint32_t mode = GetTopologyMode(topology, true);
    if (mode == kNoName)
    {
        ErrorString("OpenGL: quads cannot be drawn without tessellation; skipped draw call");
        return;
    }
    // Instance counts 0 and 1 take the plain call and draw the mesh once, so 0 does not mean that
    // nothing is drawn.
    if (instanceCount >= 2 && (GetGraphicsCaps().shaderCaps & kShaderCapsInstancing) != 0)
        gl.glDrawArraysInstanced(mode, first, count, instanceCount);
    else
        gl.glDrawArrays(mode, first, count);
}

// Convenience form that looks up the capabilities; a caller that already has them can use the
// overload below and save the lookup.
void ApiGLES::DrawElements(uint32_t topology, uint64_t indexOffset, int32_t indexCount, int32_t baseVertex,
                           int32_t instanceCount, int32_t indexSize)
{
    DrawElements(GetGraphicsCaps(), topology, indexOffset, indexCount, baseVertex, instanceCount, indexSize);
}

void ApiGLES::DrawElements(const GraphicsCaps& caps, uint32_t topology, uint64_t indexOffset, int32_t indexCount,
                           int32_t baseVertex, int32_t instanceCount, int32_t indexSize)
{
    if (indexSize == 4 && !caps.has32BitIndexBuffer)
    {
        WarningString("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    const uint32_t mode = GetTopologyMode(topology, true);
    if (mode == kNoName)
    {
        ErrorString("OpenGL: quads cannot be drawn without tessellation; skipped draw call");
        return;
    }
    const GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The index offset is in bytes from the start of the bound element array buffer, passed in the
    // pointer argument. The index 100 of a 16-bit buffer is thus at offset 200.
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset));
    const bool instanced = instanceCount >= 2 && (caps.shaderCaps & kShaderCapsInstancing) != 0;
    // Base vertex 0 takes the plain calls, which every level has, so the base-vertex functions are
    // called only when they are needed and supported.
    if (baseVertex != 0 && caps.gles.hasBaseVertex)
    {
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(mode, indexCount, type, offset, instanceCount, baseVertex);
        else
            gl.glDrawElementsBaseVertex(mode, indexCount, type, offset, baseVertex);
    }
    else if (instanced)
        gl.glDrawElementsInstanced(mode, indexCount, type, offset, instanceCount);
    else
        gl.glDrawElements(mode, indexCount, type, offset);
}

void ApiGLES::DrawArraysIndirect(uint32_t topology, uint32_t buffer, uint64_t offset)
{
    const uint32_t mode = GetTopologyMode(topology, false);
    if (mode == kNoName)
    {
        ErrorString("OpenGL: quads cannot be drawn without tessellation; skipped draw call");
        return;
    }
    // The draw reads its arguments from the buffer bound to GL_DRAW_INDIRECT_BUFFER. The bind is
    // made here directly, because BindBuffer may redirect to another target.
    if (!m_CacheValid || m_Buffers[kBufferKindDrawIndirect] != buffer)
    {
        m_Buffers[kBufferKindDrawIndirect] = buffer;
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    }
    gl.glDrawArraysIndirect(mode, reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
}

void ApiGLES::DrawElementsIndirect(uint32_t topology, uint32_t buffer, uint64_t offset, int32_t indexSize)
{
    const uint32_t mode = GetTopologyMode(topology, false);
    if (mode == kNoName)
    {
        ErrorString("OpenGL: quads cannot be drawn without tessellation; skipped draw call");
        return;
    }
    // Same binding rule as in DrawArraysIndirect. The indices come from the bound element array
    // buffer, which the caller has to bind.
    if (!m_CacheValid || m_Buffers[kBufferKindDrawIndirect] != buffer)
    {
        m_Buffers[kBufferKindDrawIndirect] = buffer;
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    }
    gl.glDrawElementsIndirect(mode, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
}

void ApiGLES::DispatchCompute(uint32_t x, uint32_t y, uint32_t z)
{
    gl.glDispatchCompute(x, y, z);
}

// The offset is a byte position in the dispatch-indirect buffer, passed to GL as a number and not
// as a pointer. The bind is made directly for the same reason as in the indirect draws.
void ApiGLES::DispatchComputeIndirect(uint32_t buffer, uint64_t offset)
{
    if (!m_CacheValid || m_Buffers[kBufferKindDispatchIndirect] != buffer)
    {
        m_Buffers[kBufferKindDispatchIndirect] = buffer;
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, buffer);
    }
    gl.glDispatchComputeIndirect(static_cast<GLintptr>(offset));
}

// The bits are GL's own clear bits, and color is read only when the colour bit is among them. The
// GL clear obeys the colour mask, which alphaOnly uses to leave red, green and blue untouched.
void ApiGLES::Clear(uint32_t bits, const float color[4], bool alphaOnly, int32_t stencil, float depth)
{
    if (bits == 0)
        return;
    if (alphaOnly)
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if ((bits & GL_COLOR_BUFFER_BIT) != 0)
        gl.glClearColor(color[0], color[1], color[2], color[3]);
    if ((bits & GL_DEPTH_BUFFER_BIT) != 0)
    {
        // ES has only the float version, and older desktop contexts may have only the double one,
        // so the loaded slot decides.
        if (gl.glClearDepthf != nullptr)
            gl.glClearDepthf(depth);
        else
            gl.glClearDepth(depth);
    }
    if ((bits & GL_STENCIL_BUFFER_BIT) != 0)
        gl.glClearStencil(stencil);
    gl.glClear(bits);
    // The mask is put back to all channels and not to an earlier value, so whoever uses another
    // mask has to set it again after an alpha-only clear.
    if (alphaOnly)
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Kind 0 hands the queued commands to the GPU and returns; 1 waits until they are finished. Other
// kinds do nothing.
void ApiGLES::Submit(int kind)
{
    if (kind == 0)
        gl.glFlush();
    else if (kind == 1)
        gl.glFinish();
}

// Logs the pending GL errors with the given place and returns true only if there were none. GL can
// hold several errors at once, so it is asked until it reports GL_NO_ERROR. Before the entry
// points are loaded there is nothing to ask, and the result is true.
bool ApiGLES::CheckError(const char* source, const char* file, int line)
{
    if (gl.glGetError == nullptr)
        return true;
    int reported = 0;
    for (;;)
    {
        const GLenum error = gl.glGetError();
        if (error == GL_NO_ERROR)
            return reported == 0;
        const char* text = GetErrorText(error);
        core::string message = source != nullptr ? Format("%s: %s", source, text) : core::string(text);
        LogEntry entry;
        entry.message = message.c_str();
        entry.file = file != nullptr ? file : "";
        entry.line = line;
        entry.mode = kLogModeAssert;
        PostLogEntry(entry);
        // The count is raised before the comparison, so the eleventh error is still logged and
        // then ends the loop. Without a limit, a driver that keeps returning an error, as can
        // happen with a lost context, would hold the thread here.
        if (++reported > kMaxReportedErrors)
        {
            PrintConsole("GLES: error count exceeds %i, stop reporting errors\n", kMaxReportedErrors);
            return false;
        }
    }
}

void ApiGLES::SetObjectLabel(ObjectLabelKindGLES kind, uint32_t name, const char* text)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (!gles.hasDebugLabels)
        return;
    const GLenum type = m_Translation->labelTypes[kind];
    // Both calls take null-terminated text but say so differently: KHR_debug by a negative length,
    // EXT_debug_label by a length of 0.
    if (gles.hasKHRDebug)
        gl.glObjectLabel(type, name, -1, text);
    else
        gl.glLabelObjectEXT(type, name, 0, text);
}

// Reads back through the extension that SetObjectLabel writes with. Without label support neither
// length nor text is touched, so the caller should set them beforehand.
void ApiGLES::GetObjectLabel(ObjectLabelKindGLES kind, uint32_t name, int32_t bufferSize, int32_t* length, char* text)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (!gles.hasDebugLabels)
        return;
    const GLenum type = m_Translation->labelTypes[kind];
    if (gles.hasKHRDebug)
        gl.glGetObjectLabel(type, name, bufferSize, length, text);
    else
        gl.glGetObjectLabelEXT(type, name, bufferSize, length, text);
}

// Puts a text into the driver's debug stream, where capture tools can show it among the GL calls.
// The EXT label extension has no counterpart, so KHR_debug is required; the length of -1 marks the
// text as null-terminated.
void ApiGLES::InsertDebugMessage(const char* text)
{
    if (!GetGraphicsCaps().gles.hasKHRDebug)
        return;
    m_DebugMessage->api->gl.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0,
                                                 GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

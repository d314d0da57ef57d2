/*
 * Turns one combined shader source into linked GL programs and feeds them their uniforms, constant
 * buffers, textures and storage buffers. The constructor splits the source into stages, patches
 * each text to suit the device, compiles and links, then reads the parameters back from the linked
 * program. Sources that use the instancing size macro can be built again for other array sizes,
 * and these builds sit in m_Variants sorted by key, with key 0 for the first. ApplyParameters
 * decodes a packed value stream, leaving plain uniforms in m_UniformCache, and PrepareVariant
 * chooses a variant, binds it and uploads the cached values it lacks. GL state goes through the
 * device context, which must outlive these programs.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceContextGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Indexed by stage slot. Slot 0 has no name because the stage loops start at kGlslStageVertex.
const char* const kStageNames[kGlslStageSlots] = {nullptr, "VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};
const char kInstancingMacro[] = "ZORVA_RUNTIME_INSTANCING_ARRAY_SIZE";
constexpr size_t kInstancingMacroLength = sizeof(kInstancingMacro) - 1;
// These lines are searched for literally, so spacing and digits must match the shader text
// exactly. In the defines the last character is the switch, which is what lets a patch flip them
// in place.
const char kUniformBuffersDefine[] = "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1";
const char kUniformLocationDefine[] = "#define ZORVA_SUPPORTS_UNIFORM_LOCATION 1";
const char kPrecisionHigh[] = "#ifdef GL_FRAGMENT_PRECISION_HIGH";
const char kDynamicIndexDefine[] = "#define ZORVA_DYNAMIC_INDEX_ES2 0";

// Attribute names in binding order and the vertex channel each stands for.
struct AttributeName
{
    const char* name;
    int32_t channel;
};
// Table order decides the attribute locations, and each channel has two accepted spellings.
// Reordering rows changes the locations given out; the channel numbers decide only the bits of the
// returned mask.
const AttributeName kAttributeNames[] = {
    {"_glesVertex", 0},          {"in_POSITION0", 0},      {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},          {"in_NORMAL0", 1},        {"_glesTANGENT", 2},         {"in_TANGENT0", 2},
    {"_glesColor", 3},           {"in_COLOR0", 3},         {"_glesMultiTexCoord0", 4},  {"in_TEXCOORD0", 4},
    {"_glesMultiTexCoord1", 5},  {"in_TEXCOORD1", 5},      {"_glesMultiTexCoord2", 6},  {"in_TEXCOORD2", 6},
    {"_glesMultiTexCoord3", 7},  {"in_TEXCOORD3", 7},      {"_glesMultiTexCoord4", 8},  {"in_TEXCOORD4", 8},
    {"_glesMultiTexCoord5", 9},  {"in_TEXCOORD5", 9},      {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10},
    {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11},     {"_glesBLENDWEIGHTS", 12},   {"in_BLENDWEIGHTS0", 12},
    {"_glesBLENDINDICES", 13},   {"in_BLENDINDICES0", 13},
};

// Levels 6 to 9, and those outside both ranges, count as lacking explicit uniform locations.
bool HasUniformLocationLevel()
{
    const int32_t level = GetGraphicsCaps().gles.level;
    return (level >= 3 && level <= 5) || (level >= 10 && level <= 13);
}

// Strips blanks at both ends. Text made only of blanks becomes empty, which the rest of the class
// takes to mean that the stage is absent.
void Trim(core::string& text)
{
    const char* blanks = " \t\r\n";
    const std::string s(text.c_str(), text.size());
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
    {
        text.assign("", 0);
        return;
    }
    const size_t last = s.find_last_not_of(blanks);
    text.assign(s.c_str() + first, last - first + 1);
}

bool SourceContains(const core::string& text, const char* part)
{
    return std::strstr(text.c_str(), part) != nullptr;
}

// Patches shared by every stage: the uniform-buffer define, and the uniform-location define or the version.
void PatchCommon(core::string& text)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Both defines are switched off where the device lacks the feature. The version is raised only
    // where the location define stays on.
    if (!caps.gles.hasUniformBuffers)
        DisableShaderDefine(text, kUniformBuffersDefine);
    if (!HasUniformLocationLevel())
        DisableShaderDefine(text, kUniformLocationDefine);
    else
        RaiseShaderVersion(text, caps.gles.majorVersion, caps.gles.minorVersion);
}

// Pads the number with spaces to the macro's own 35 characters: 64 becomes "64" plus 33 spaces.
// Overwriting the macro with it leaves the text length, and so all recorded offsets, unchanged.
core::string FormatInstancingSize(int32_t size)
{
    std::string text = std::to_string(size);
    text.resize(std::max(text.size(), kInstancingMacroLength), ' ');
    return core::string(text.c_str());
}

// Bytes one element takes in the value stream, not in GL: a matrix of any shape fills 64, a scalar
// 4, and vectors of two to four columns 16.
size_t ElementSize(const ValueParameter& p)
{
    if (p.IsMatrix())
        return 64;
    return p.columnCount == 1 ? 4 : 16;
}

// Floats from the stream as the parameter's type wants them: integer types are converted.
void ConvertElementValues(const ValueParameter& p, const float* in, float* out, size_t count)
{
    // Float and half parameters both travel as 32-bit floats, so their bits are copied as they
    // are.
    if (p.type == kShaderParamFloat || p.type == kShaderParamHalf)
    {
        std::memcpy(out, in, count * sizeof(float));
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        // The converted integer's bits are stored in the float slot: 3.0f becomes the integer 3,
        // bit pattern 0x00000003. Reading that slot as a float would not give 3 back.
        if (p.type == kShaderParamUInt)
        {
            const uint32_t v = uint32_t(in[i]);
            std::memcpy(&out[i], &v, 4);
        }
        else
        {
            const int32_t v = int32_t(in[i]);
            std::memcpy(&out[i], &v, 4);
        }
    }
}

GpuProgram* CreateGlslProgram(const uint8_t* source, size_t sourceSize, GpuProgramCreationParameters& info)
{
    // A null source becomes empty text whatever sourceSize says. The constructor then returns
    // early and the program stays marked as unsupported.
    const core::string text(
        reinterpret_cast<const char*>(source != nullptr ? source : reinterpret_cast<const uint8_t*>("")),
        source != nullptr ? sourceSize : 0);
    return new GlslGpuProgramGLES(text, info);
}

// Registration is a side effect of initialising this constant: the comma expression installs the
// factory, then yields true.
const bool s_FactoryInstalled = (SetGlslProgramFactory(&CreateGlslProgram), true);
} // namespace

// Turns a "#define NAME 1" line into "#define NAME 0" by overwriting its last character. Only the
// first match changes, and the text keeps its length. Returns false if the line is not there.
bool DisableShaderDefine(core::string& text, const char* line)
{
    char* found = std::strstr(text.data_mutable(), line);
    if (found == nullptr)
        return false;
    found[std::strlen(line) - 1] = '0';
    return true;
}

// Rewrites the first two digits of the first "#version" line and keeps the third: with major 3 and
// minor 1, "300 es" becomes "310 es". Version 100 is left alone, as is text without such a line.
// Major and minor must each be a single digit.
void RaiseShaderVersion(core::string& text, int32_t major, int32_t minor)
{
    char* p = text.data_mutable();
    while ((p = std::strchr(p, '#')) != nullptr)
    {
        if (std::strncmp(p, "#version ", 9) == 0)
        {
            char* digits = p + 9;
            if (std::strncmp(digits, "100", 3) == 0 || !std::isdigit((unsigned char)digits[0]) ||
                !std::isdigit((unsigned char)digits[1]))
                return;
            digits[0] = char('0' + major);
            digits[1] = char('0' + minor);
            return;
        }
        ++p;
    }
}

void WriteInstancingArraySize(core::string& text, const std::vector<uint32_t>& positions, int32_t size)
{
    const core::string value = FormatInstancingSize(size);
    for (uint32_t at : positions)
    {
        // An offset whose macro would run past the end of the text is skipped.
        if (at + kInstancingMacroLength <= text.size())
            std::memcpy(text.data_mutable() + at, value.c_str(), kInstancingMacroLength);
    }
}

// Gives consecutive locations to the attributes whose names occur in the vertex text, and returns
// a mask of their channels. A shader with in_POSITION0 and in_TEXCOORD0 gets locations 0 and 1 and
// the mask 0x11 (bits 0 and 4). If the device runs out of locations, the result has all bits set.
uint32_t BindVertexAttributesByName(ApiGLES& api, const char* vertexText, uint32_t program)
{
    const int32_t maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    uint32_t mask = 0;
    GLuint next = 0;
    for (const AttributeName& attribute : kAttributeNames)
    {
        if (std::strstr(vertexText, attribute.name) == nullptr)
            continue;
        if (int32_t(next) >= maxAttributes)
        {
            ErrorStringMsg("Shader uses too many vertex attributes for this platform (max is %i)", int(maxAttributes));
            return 0xFFFFFFFFu;
        }
        api.gl.glBindAttribLocation(program, next++, attribute.name);
        mask |= 1u << attribute.channel;
    }
    return mask;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const core::string& source, GpuProgramCreationParameters& info)
{
    m_BackendType = 6;
    // Starts as unsupported so that every early return below leaves it that way; only the last
    // lines clear it.
    m_NotSupported = true;
    m_Context = GetDeviceContextGLES();
    if (m_Context == nullptr || source.empty())
        return;
    ApiGLES& api = *m_Context->api;
    if (!CreateGlslProgram(source, info))
    {
        // A failure can come after a variant was stored, as with an unsupported geometry input
        // type, so its program is deleted here.
        for (GlslProgramVariant& variant : m_Variants)
            api.DeleteProgram(variant.program);
        m_Variants.clear();
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n",
                     info.shaderName != nullptr ? info.shaderName : "<unknown>");
        return;
    }

    GlslProgramVariant& first = m_Variants[0];
    m_SourceMap = info.sourceMap;
    // This bind passes 0 for the clip distances. Setting m_Rebind at the end makes the first
    // PrepareVariant bind again with m_ClipDistanceMask.
    m_Context->state->SetProgram(first.program, m_StagePresent[kGlslStageHull] || m_StagePresent[kGlslStageDomain],
                                 m_HullOutputVertices, 0);
    // Variants find the first program's uniforms again through their indices.
    bool anyMacro = false;
    for (const std::vector<uint32_t>& positions : m_InstancingMacroPositions)
        anyMacro = anyMacro || !positions.empty();
    m_HasIndexTable = (info.programFlags & 0x2000000u) != 0 || anyMacro;
    GpuProgramParameters& parameters = *info.CreateParameters();
    BuildProgramParameters(api, first.program, parameters, &info.propertyNames,
                           m_HasIndexTable ? &m_UniformIndexTable : nullptr);

    // m_Uniforms, the first variant's location list and parameters.GetValues() share one indexing.
    // ApplyParameters uses a position in the value list directly as a cache index, so entries must
    // not be filtered or reordered here.
    const dynamic_array<ValueParameter>& values = parameters.GetValues();
    m_Uniforms.resize(values.size());
    first.locations.values.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        const ValueParameter& v = values[i];
        m_Uniforms[i] = UniformDescGLES{uint32_t(v.name),
                                        v.index,
                                        v.arraySize,
                                        uint32_t(v.type),
                                        v.rowCount,
                                        v.columnCount,
                                        uint8_t(v.flags & kValueParamVectorized)};
        first.locations.values[i] = v.index;
    }
    m_UniformCache.Build(m_Uniforms);
    for (int slot = 0; slot < 6; ++slot)
        first.locations.builtinMatrices[slot] = parameters.GetBuiltinMatrix(slot).index;
    for (const ConstantBuffer& cb : parameters.GetConstantBuffers())
    {
        // Buffers named -1 get no entry in the context's list, and ApplyParameters reads past
        // their values to match.
        if (cb.name != -1)
            m_Context->constantBuffers->FindOrAdd(ConstantBufferListGLES::MakeKey(uint32_t(cb.size), uint32_t(cb.name)),
                                                  nullptr, 0);
    }

    // Leaves the object unsupported but keeps the linked program, which the destructor deletes.
    if (int32_t(parameters.GetTextures().size()) > GetGraphicsCaps().maxTexUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     info.shaderName != nullptr ? info.shaderName : "<unknown>");
        return;
    }
    m_NotSupported = false;
    m_Rebind = true;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // Without a context the constructor stopped before making any program, so there is nothing to
    // delete.
    if (m_Context == nullptr)
        return;
    for (GlslProgramVariant& variant : m_Variants)
        m_Context->api->DeleteProgram(variant.program);
}

// Returns 0, GL's name for no program, if creation failed.
uint32_t GlslGpuProgramGLES::GetCurrentProgram() const
{
    return m_Variants.empty() ? 0 : m_Variants[m_CurrentVariant].program;
}

bool GlslGpuProgramGLES::CreateGlslProgram(const core::string& source, GpuProgramCreationParameters& info)
{
    ApiGLES& api = *m_Context->api;
    const GraphicsCaps& caps = GetGraphicsCaps();

    core::string stages[kGlslStageSlots];
    core::string remaining = source;
    // Each extraction works on what the previous one left over. The text still in `remaining`
    // after the last stage is the part common to all of them.
    for (int stage = kGlslStageVertex; stage < kGlslStageSlots; ++stage)
    {
        core::string rest;
        stages[stage] = ExtractShaderStageSource(kStageNames[stage], remaining, &rest);
        remaining = rest;
    }
    bool anyMacro = false;
    for (int stage = kGlslStageVertex; stage < kGlslStageSlots; ++stage)
    {
        core::string& text = stages[stage];
        // A stage of two characters or fewer counts as absent. Others get the common text in front
        // and are trimmed before the macro search, since trimming later would shift the recorded
        // offsets.
        if (text.size() > 2)
        {
            core::string joined = remaining;
            joined.append(text.c_str(), text.size());
            text = joined;
            Trim(text);
        }
        else
            text.assign("", 0);

        // The first two occurrences are the macro's own #ifndef and #define.
        int seen = 0;
        for (const char* p = text.c_str(); (p = std::strstr(p, kInstancingMacro)) != nullptr;
             p += kInstancingMacroLength)
        {
            if (++seen > 2)
                m_InstancingMacroPositions[stage].push_back(uint32_t(p - text.c_str()));
        }
        anyMacro = anyMacro || !m_InstancingMacroPositions[stage].empty();
    }
    if (anyMacro)
    {
        for (int stage = kGlslStageVertex; stage < kGlslStageSlots; ++stage)
        {
            // The unsized text is kept so that SelectInstancingVariant can write another size at
            // the same offsets. The first build uses the device's own array size.
            m_StageSources[stage] = stages[stage];
            WriteInstancingArraySize(stages[stage], m_InstancingMacroPositions[stage], caps.gles.instancingArraySize);
        }
    }

    if (caps.gles.hasClipDistance)
    {
        const char kClip[] = "HLSLcc_ClipDistances_";
        for (const char* p = stages[kGlslStageVertex].c_str(); (p = std::strstr(p, kClip)) != nullptr;)
        {
            // The number right after the marker is a bit mask: "HLSLcc_ClipDistances_3" sets bits
            // 0 and 1. Several markers are combined.
            p += sizeof(kClip) - 1;
            m_ClipDistanceMask |= uint32_t(std::atoi(p));
        }
    }

    GlslProgramVariant variant = {};
    // The attribute channel mask is written into info.sourceMap, from where the constructor copies
    // it to m_SourceMap.
    if (!CompileAndLinkWithRetry(stages, variant.program, reinterpret_cast<uint32_t&>(info.sourceMap)))
        return false;
    m_Variants.push_back(variant);

    for (int stage = kGlslStageVertex; stage < kGlslStageSlots; ++stage)
        m_StagePresent[stage] = !stages[stage].empty();
    // This count is known only after linking. It is stored because each bind of the program passes
    // it on.
    if (m_StagePresent[kGlslStageHull])
        api.gl.glGetProgramiv(variant.program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_HullOutputVertices);
    if (m_StagePresent[kGlslStageGeometry])
    {
        GLint input = 0;
        api.gl.glGetProgramiv(variant.program, GL_GEOMETRY_INPUT_TYPE, &input);
        // Only these five input types are accepted. The adjacency primitives have no case, so they
        // make creation fail.
        switch (input)
        {
        case GL_POINTS:
            m_GeometryInputTopology = 5;
            break;
        case GL_LINES:
            m_GeometryInputTopology = 3;
            break;
        case GL_LINE_STRIP:
            m_GeometryInputTopology = 4;
            break;
        case GL_TRIANGLES:
            m_GeometryInputTopology = 0;
            break;
        case GL_TRIANGLE_STRIP:
            m_GeometryInputTopology = 1;
            break;
        default:
            ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
            return false;
        }
    }
    return true;
}

// Builds a second time only after a link failure (result 2) on a device without highp in fragment
// shaders. Compile errors (1) and missing stage support (3) are final.
bool GlslGpuProgramGLES::CompileAndLinkWithRetry(const core::string* stages, uint32_t& program, uint32_t& channelMask)
{
    const int result = CompileAndLink(stages, false, program, channelMask);
    if (result == 0)
        return true;
    if (result == 2 && !GetGraphicsCaps().gles.hasHighpFragment)
        return CompileAndLink(stages, true, program, channelMask) == 0;
    return false;
}

// Returns 0 on success, 1 if a stage fails to compile, 2 if the link fails and 3 if the device
// lacks a stage that is needed. The caller's stage texts stay untouched: patches go into copies,
// so recorded macro offsets remain valid even where a patch removes text.
int GlslGpuProgramGLES::CompileAndLink(const core::string* stages, bool precisionRetry, uint32_t& program,
                                       uint32_t& channelMask)
{
    ApiGLES& api = *m_Context->api;
    const GraphicsCaps& caps = GetGraphicsCaps();
    program = 0;
    if ((!stages[kGlslStageGeometry].empty() && (caps.shaderCaps & kShaderRequireGeometry) == 0) ||
        ((!stages[kGlslStageHull].empty() || !stages[kGlslStageDomain].empty()) &&
         (caps.shaderCaps & kShaderRequireTessDomain) == 0))
        return 3;

    uint32_t shaders[kGlslStageSlots] = {};
    core::string vertex = stages[kGlslStageVertex];
    if (!vertex.empty())
    {
        if (!caps.gles.hasVertexTextureFetch &&
            (SourceContains(vertex, "texture2D") || SourceContains(vertex, "tex2D")))
            PrintConsole("GLES20: vprog textures are used, but not supported.\n");
        else
        {
            PatchCommon(vertex);
            // Removes the #extension directive that names the external image extension. The search
            // goes back from the name to the nearest "#extension" and cuts up to the end of that
            // line, keeping the newline so that later lines keep their numbers.
            if (caps.gles.gpu[kGpuNVIDIA] && !caps.gles.hasVertexTextureFetch)
            {
                const char* external = std::strstr(vertex.c_str(), "GL_OES_EGL_image_external");
                if (external != nullptr)
                {
                    const std::string text(vertex.c_str(), vertex.size());
                    const size_t directive = text.rfind("#extension", size_t(external - vertex.c_str()));
                    if (directive != std::string::npos)
                    {
                        const size_t lineEnd = text.find('\n', directive);
                        std::string patched = text.substr(0, directive);
                        if (lineEnd != std::string::npos)
                            patched += text.substr(lineEnd);
                        vertex.assign(patched.c_str(), patched.size());
                    }
                }
            }
            shaders[kGlslStageVertex] = api.CreateShader(kShaderStageVertex, vertex.c_str());
        }
    }
    core::string fragment = stages[kGlslStageFragment];
    if (!fragment.empty())
    {
        PatchCommon(fragment);
        if (precisionRetry)
        {
            char* found = std::strstr(fragment.data_mutable(), kPrecisionHigh);
            if (found != nullptr)
            {
                // Replaces the #ifdef with "#if 1" padded by spaces, so the high precision branch
                // is always taken. The matching #else or #endif still pairs up.
                std::memset(found, ' ', sizeof(kPrecisionHigh) - 1);
                std::memcpy(found, "#if 1", 5);
            }
        }
        if (caps.hasDynamicIndexingES2)
        {
            // The define's size counts the terminating null, so subtracting 2 lands on its final
            // digit, which turns from 0 to 1.
            const size_t found = fragment.find(kDynamicIndexDefine);
            if (found != core::string::npos)
                fragment[found + sizeof(kDynamicIndexDefine) - 2] = '1';
        }
        shaders[kGlslStageFragment] = api.CreateShader(kShaderStageFragment, fragment.c_str());
    }
    const struct
    {
        int32_t slot;
        ShaderStageGLES stage;
    } others[] = {{kGlslStageGeometry, kShaderStageGeometry},
                  {kGlslStageHull, kShaderStageTessControl},
                  {kGlslStageDomain, kShaderStageTessEvaluation}};
    for (const auto& other : others)
    {
        if (stages[other.slot].empty())
            continue;
        core::string text = stages[other.slot];
        PatchCommon(text);
        shaders[other.slot] = api.CreateShader(other.stage, text.c_str());
    }

    auto deleteShaders = [&api, &shaders]()
    {
        for (uint32_t& shader : shaders)
        {
            if (shader != 0)
                api.DeleteShader(shader);
        }
    };
    for (int slot : {kGlslStageVertex, kGlslStageFragment, kGlslStageGeometry, kGlslStageHull, kGlslStageDomain})
    {
        if (shaders[slot] != 0 && !api.CheckShader(shaders[slot]))
        {
            shaders[slot] = 0;
            deleteShaders();
            return 1;
        }
    }

    program = api.CreateProgram(shaders[kGlslStageVertex], shaders[kGlslStageHull], shaders[kGlslStageDomain],
                                shaders[kGlslStageGeometry], shaders[kGlslStageFragment]);
    // Must come before the link, because GL applies attribute bindings only when a program is
    // linked.
    channelMask = BindVertexAttributesByName(api, vertex.c_str(), program);
    api.LinkProgram(program);
    // GL keeps a deleted shader alive while it is attached to a program, so detaching first lets
    // the deletion below free it.
    api.DetachShaders(program, shaders[kGlslStageVertex], shaders[kGlslStageHull], shaders[kGlslStageDomain],
                      shaders[kGlslStageGeometry], shaders[kGlslStageFragment]);
    deleteShaders();
    if (!api.CheckProgram(program))
    {
        program = 0;
        return 2;
    }
    return 0;
}

void GlslGpuProgramGLES::BindCurrent()
{
    m_Context->state->SetProgram(m_Variants[m_CurrentVariant].program,
                                 m_StagePresent[kGlslStageHull] || m_StagePresent[kGlslStageDomain],
                                 m_HullOutputVertices, m_ClipDistanceMask);
}

// Makes the variant for this array size current, building it if needed. Without the macro, or if
// the build fails, the current variant stays as it was.
void GlslGpuProgramGLES::SelectInstancingVariant(int32_t count, const GpuProgramParameters& parameters)
{
    // m_Variants must stay sorted by key for this search. With keys 0, 16 and 64, a count of 32
    // gives index 2, and the new variant goes in there, before 64.
    const auto found = std::lower_bound(m_Variants.begin(), m_Variants.end(), uint32_t(count),
                                        [](const GlslProgramVariant& v, uint32_t key) { return v.key < key; });
    if (found != m_Variants.end() && found->key == uint32_t(count))
    {
        m_CurrentVariant = uint32_t(found - m_Variants.begin());
        return;
    }
    bool anyMacro = false;
    for (const std::vector<uint32_t>& positions : m_InstancingMacroPositions)
        anyMacro = anyMacro || !positions.empty();
    if (!anyMacro)
        return;

    core::string stages[kGlslStageSlots];
    for (int stage = kGlslStageVertex; stage < kGlslStageSlots; ++stage)
    {
        stages[stage] = m_StageSources[stage];
        WriteInstancingArraySize(stages[stage], m_InstancingMacroPositions[stage], count);
    }
    GlslProgramVariant variant = {};
    variant.key = uint32_t(count);
    // This mask is dropped: only array sizes differ between variants, so the attributes are those
    // of the first program.
    uint32_t mask = 0;
    if (!CompileAndLinkWithRetry(stages, variant.program, mask))
        return;
    // The index is taken before the insert, which invalidates `found` and can move the elements.
    const size_t at = size_t(found - m_Variants.begin());
    const uint32_t firstProgram = m_Variants[0].program;
    m_Variants.insert(m_Variants.begin() + ptrdiff_t(at), variant);
    // The first variant keeps its place: a new size sorts after key 0.
    m_CurrentVariant = uint32_t(at);
    // PrepareVariant compares indices only, which can miss a new variant. With keys 0 and 16 and
    // index 1 current, adding key 8 puts it at index 1 as well, so the index looks unchanged
    // although the program differs.
    BindCurrent();
    ApiGLES& api = *m_Context->api;
    if (m_HasIndexTable)
    {
        ResolveVariantLocations(api, m_Variants[at].program, firstProgram, m_UniformIndexTable, parameters,
                                m_Variants[at].locations);
    }
    // The location list must be as long as m_Uniforms, since it is indexed in parallel. Entries
    // without a known location get -1, which glUniform calls ignore.
    if (m_Variants[at].locations.values.size() != m_Uniforms.size())
        m_Variants[at].locations.values.assign(m_Uniforms.size(), -1);
    if (!m_Name.empty())
        api.SetObjectLabel(kLabelProgram, m_Variants[at].program, m_Name.c_str());
}

// Call before drawing, and only on a program that was created successfully, since it indexes
// m_Variants without checking for an empty list.
void GlslGpuProgramGLES::PrepareVariant(uint32_t applyStamp, const GpuProgramParameters& parameters,
                                        int32_t instancingArraySize)
{
    const uint32_t previous = m_CurrentVariant;
    // Most draws keep the current variant: the search runs only for another instancing count.
    if (m_Variants[previous].key != uint32_t(instancingArraySize))
        SelectInstancingVariant(instancingArraySize, parameters);
    if (m_CurrentVariant != previous || m_Rebind)
    {
        BindCurrent();
        m_Rebind = false;
    }
    GlslProgramVariant& variant = m_Variants[m_CurrentVariant];
    // GL stores uniform values per program, so each variant keeps its own stamp and catches up on
    // what changed while another was in use. An applyStamp of 7 stores 8, putting values stamped 7
    // or lower below the mark. Key 0 passes no location list because m_Uniforms already holds the
    // first program's locations.
    m_UniformCache.Upload(*m_Context->api, variant.lastApplyStamp, m_Uniforms,
                          variant.key == 0 ? nullptr : variant.locations.values.data());
    // Everything stamped up to this apply is now on the GPU.
    variant.lastApplyStamp = applyStamp + 1;
}

void GlslGpuProgramGLES::SetName(const char* name)
{
    if (m_Context == nullptr || name == nullptr)
        return;
    bool anyMacro = false;
    for (const std::vector<uint32_t>& positions : m_InstancingMacroPositions)
        anyMacro = anyMacro || !positions.empty();
    // The name is kept only where more variants can appear, so that SelectInstancingVariant can
    // label them too.
    if (anyMacro)
        m_Name.assign(name);
    for (const GlslProgramVariant& variant : m_Variants)
        m_Context->api->SetObjectLabel(kLabelProgram, variant.program, name);
}

// Decodes the stream strictly in order: default block values, one value list per constant buffer,
// textures, storage buffers, samplers. No section has a stored offset, so each must be consumed to
// its exact end, even when its content is not used. The writer must use the same parameter lists.
void GlslGpuProgramGLES::ApplyParameters(uint32_t applyStamp, const GpuProgramParameters& parameters,
                                         const uint8_t* valueBuffer, bool bindConstantBuffers)
{
    if (m_Variants.empty() || valueBuffer == nullptr)
        return;
    const uint8_t* p = valueBuffer;
    ConstantBufferListGLES& constantBuffers = *m_Context->constantBuffers;
    float converted[512];
    std::vector<float> large;

    // Reads one list; cbIndex -1 is the default block.
    auto applyList = [&](const dynamic_array<ValueParameter>& list, int cbIndex, int bufferSlot)
    {
        for (;;)
        {
            // Each record starts with a 16-bit position in the list and a 16-bit element count.
            // Position -1 ends the list. Other values are read as unsigned, so positions up to
            // 65534 are possible.
            int16_t header[2];
            std::memcpy(header, p, 4);
            p += 4;
            if (header[0] == -1)
                return;
            const ValueParameter& param = list[size_t(uint16_t(header[0]))];
            const size_t count = size_t(uint16_t(header[1]));
            const size_t elementSize = ElementSize(param);
            const float* in = reinterpret_cast<const float*>(p);
            // Advances before any of the skips below, so that a dropped value does not put later
            // records out of step.
            p += count * elementSize;
            if (bufferSlot == -2)
                continue;
            // Floats per element as they are written.
            size_t perElement;
            // Only 4x4 and 3x3 matrices are written; other shapes are passed over.
            if (param.IsMatrix())
            {
                if (param.rowCount == 4 && param.columnCount == 4)
                    perElement = 16;
                else if (param.rowCount == 3 && param.columnCount == 3)
                    perElement = 9;
                else
                    continue;
            }
            else if (cbIndex >= 0 && count > 1)
                perElement = 4;
            else
                perElement = param.columnCount;
            // Array elements in a constant buffer are spaced 16 bytes apart. Three floats there
            // make 4 * 3 = 12 floats, while the same array as a plain uniform makes 3.
            const size_t total = perElement * count;
            // Float values already laid out as they are written go in straight from the stream.
            const bool isFloat = param.type == kShaderParamFloat || param.type == kShaderParamHalf;
            // A single vector can go straight in because its unused tail is simply not read. An
            // array needs matching strides: four-column elements fill their 16 bytes, whereas
            // three-column plain uniforms use 12 of 16 and must be packed.
            if (isFloat && perElement != 9 && (count == 1 || perElement * 4 == elementSize) &&
                !(cbIndex >= 0 && count > 1 && param.columnCount == 1 && !param.IsMatrix()))
            {
                if (cbIndex < 0)
                    m_UniformCache.Set(size_t(uint16_t(header[0])), in, total, applyStamp);
                else
                    constantBuffers.Write(bufferSlot, uint64_t(param.index), in, total * sizeof(float));
                continue;
            }
            float* out = converted;
            // Up to 512 floats fit on the stack, for example 56 matrices of 3x3 at 504 floats.
            // Larger values use the vector, which later records reuse.
            if (total > sizeof(converted) / sizeof(float))
            {
                large.resize(total);
                out = large.data();
            }
            for (size_t e = 0; e < count; ++e)
            {
                const float* element = in + e * (elementSize / 4);
                float* target = out + e * perElement;
                if (param.IsMatrix() && perElement == 9)
                {
                    // The stream pads each column to four floats. Floats 0-2, 4-6 and 8-10 become
                    // 0-8.
                    for (int column = 0; column < 3; ++column)
                        std::memcpy(target + 3 * column, element + 4 * column, 12);
                }
                else if (cbIndex >= 0 && count > 1 && param.columnCount == 1 && !param.IsMatrix())
                {
                    // Just one value is read, as scalars lie 4 bytes apart in the stream. The
                    // three zeros fill the rest of the 16-byte element.
                    ConvertElementValues(param, element, target, 1);
                    target[1] = target[2] = target[3] = 0.0f;
                }
                else
                    ConvertElementValues(param, element, target, perElement);
            }
            if (cbIndex < 0)
                m_UniformCache.Set(size_t(uint16_t(header[0])), out, total, applyStamp);
            else
                constantBuffers.Write(bufferSlot, uint64_t(param.index), out, total * sizeof(float));
        }
    };

    applyList(parameters.GetValues(), -1, -1);
    const dynamic_array<ConstantBuffer>& buffers = parameters.GetConstantBuffers();
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        const ConstantBuffer& cb = buffers[i];
        int slot = -2;
        if (cb.name != -1)
        {
            // The size and name form the same key as in the constructor, so values reach the entry
            // registered there. Programs in this context whose buffers share both also share the
            // entry.
            slot = constantBuffers.FindOrAdd(ConstantBufferListGLES::MakeKey(uint32_t(cb.size), uint32_t(cb.name)),
                                             nullptr, 0);
            if (bindConstantBuffers)
                constantBuffers.SetBindingSlot(slot, cb.bindIndex);
        }
        applyList(cb.values, int(i), slot);
    }

    GfxDevice* device = GetUncheckedRealGfxDevice();
    uint32_t textureCount;
    std::memcpy(&textureCount, p, 4);
    // Without a device the texture section is stepped over using its own count, so that the buffer
    // entries behind it are still read from the right place.
    if (device != nullptr)
        p = ApplyTextureBindings(p, *device, kGlslStageVertex);
    else
        p += 4 + textureCount * sizeof(GfxTextureBinding);
    // Buffer entries: (parameter position, buffer id), bound as storage buffers by the device.
    const dynamic_array<BufferParameter>& storageBuffers = parameters.GetBuffers();
    bool boundBuffers = false;
    for (;;)
    {
        int32_t position;
        std::memcpy(&position, p, 4);
        p += 4;
        if (position == -1)
            break;
        uint32_t id;
        std::memcpy(&id, p, 4);
        p += 4;
        // The id has been consumed by now, so an entry with an unknown position is ignored without
        // disturbing the next one.
        if (m_Context->device != nullptr && position >= 0 && size_t(position) < storageBuffers.size())
        {
            m_Context->device->BindProgramBuffer(storageBuffers[size_t(position)], id);
            boundBuffers = true;
        }
    }
    // Barriers are issued once, after the last buffer is bound. The flag is set only when the
    // context has a device, so the pointer is valid here.
    if (boundBuffers)
        m_Context->device->IssuePendingBarriers();
    if (device != nullptr)
        ApplySamplerBindings(p, *device, kGlslStageVertex);
}

/*
 * Builds and tears down the record for drawing a texture over the viewport with one triangle.
 * Create first decides where sRGB is handled, in a sampler that skips decoding or in the fragment
 * shader, then generates sources for the context level, links them, and adds the buffers and fixed
 * render states. A nonzero program marks the record as complete, so later calls return at once.
 * Both methods reach GL through the current device context, and a failed Create leaves the record
 * zeroed for another try.
 */
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceContextGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// DECLARE_FRAG_COLOR is left out on purpose: the fragment template tests for it, and gl_FragColor
// is built in and must not be declared.
const char kDefinesES2[] = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
                           "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
const char kDefines[] = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
                        "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
                        "#define SAMPLE_TEXTURE_2D texture\n";
// One attribute carries the position in xy and the texture coordinate in zw. Offset (0, 1) with
// scale (1, -1) flips the image: v = 0 becomes 1 and v = 1 becomes 0.
const char kVertexTemplate[] =
    "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
    "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
    "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
// Takes four strings in order: version, defines, an optional helper function and the output
// expression.
const char kFragmentTemplate[] =
    "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
    "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
    "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
// The step picks the curve per channel, the straight part below 0.00313 and the power part from
// there on: 0.001 becomes about 0.013 and 0.5 about 0.735.
const char kLinearToSRGB[] = "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - "
                             "vec3(0.055), step(vec3(0.003130), c));\n}\n";

// One triangle over the viewport: position x, y and texture coordinate u, v.
const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
// The corners reach out to 3 so that one triangle covers the whole viewport; the coordinate runs
// to 2 there and is exactly 1 at the viewport's edge.
const uint16_t kIndices[3] = {0, 1, 2};
} // namespace

void BuildBlitProgramSources(int32_t level, int32_t outputMode, bool convertInShader, core::string& vertex,
                             core::string& fragment)
{
    // The version directive must open the source, so it fills the template's first line. ES 2.0
    // leaves that line empty and gets the language's default version.
    const char* version = "";
    if (level >= kContextLevelES30 && level <= kContextLevelES32)
        version = "#version 300 es";
    else if (level >= kContextLevelDesktopFirst && level <= kContextLevelDesktopLast)
        version = "#version 150";
    const char* defines = level == kContextLevelES20 ? kDefinesES2 : kDefines;
    const bool alpha = outputMode == kBlitOutputColorAndAlpha;
    const char* expression;
    if (convertInShader)
        expression = alpha ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)";
    else
        expression = alpha ? "c" : "vec4(c.rgb, 1.0)";
    vertex = Format(kVertexTemplate, version, defines);
    fragment = Format(kFragmentTemplate, version, defines, convertInShader ? kLinearToSRGB : "", expression);
}

bool BlitProgramGLES::Create(BlitProgramGLES& record, int32_t outputMode, bool writeSRGB)
{
    if (record.program != 0)
        return true;
    const DeviceContextGLES* context = GetDeviceContextGLES();
    if (context == nullptr)
        return false;
    ApiGLES& api = *context->api;
    const GraphicsCaps& caps = GetGraphicsCaps();

    // With decode control the texture is read undecoded and written as it is stored.
    const bool samplerSkipsDecode = writeSRGB && caps.gles.hasSRGBDecode;
    // Arguments 1 choose bilinear filtering and clamping. The stored sRGB values then pass through
    // unchanged, so the shader must not encode them again; hence the negated flag in the next
    // call.
    if (samplerSkipsDecode)
        record.sampler = api.CreateSampler(GL_TEXTURE_2D, 1, 1, 1, 1, 0, false);
    core::string vertexSource, fragmentSource;
    BuildBlitProgramSources(caps.gles.level, outputMode, writeSRGB && !samplerSkipsDecode, vertexSource,
                            fragmentSource);

    uint32_t vertex = api.CreateShader(kShaderStageVertex, vertexSource.c_str());
    uint32_t fragment = api.CreateShader(kShaderStageFragment, fragmentSource.c_str());
    uint32_t program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    // Has to precede the link, which is when attribute locations take effect. Slot 0 is where the
    // vertex data is expected.
    api.gl.glBindAttribLocation(program, 0, "vertex");
    api.LinkProgram(program);
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    // A program that cannot draw is no program: the link is checked (which reports and deletes it).
    if (program == 0 || !api.CheckProgram(program))
    {
        // The sampler was made before the program and would leak here. Zeroing the record
        // afterwards also clears the invalid name that DeleteSampler writes.
        api.DeleteSampler(record.sampler);
        std::memset(&record, 0, sizeof(record));
        return false;
    }
    record.program = program;
    record.texLocation = api.gl.glGetUniformLocation(program, "tex");
    record.uvOffsetAndScaleLocation = api.gl.glGetUniformLocation(program, "uvOffsetAndScale");
    record.vertexBuffer = api.CreateBuffer(kBufferKindArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    record.indexBuffer = api.CreateBuffer(kBufferKindElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);

    DeviceStateGLES& state = *context->state;
    GfxDepthState depth = {};
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    record.depthState = state.CreateDepthState(depth);
    GfxStencilState stencil = {};
    stencil.readMask = 255;
    stencil.writeMask = 255;
    stencil.frontFunction = stencil.backFunction = 8; // always
    record.stencilState = state.CreateStencilState(stencil);
    GfxBlendState blend = {};
    // Source times one plus destination times zero: the copy replaces the target's contents, in
    // all four channels.
    for (GfxBlendTargetState& target : blend.targets)
    {
        target.writeMask = 0xF;
        target.srcBlend = target.srcBlendAlpha = 1; // one
        target.dstBlend = target.dstBlendAlpha = 0; // zero
    }
    record.blendState = state.CreateBlendState(blend);
    GfxRasterState raster = {};
    raster.depthClip = 1;
    record.rasterState = state.CreateRasterState(raster);
    return true;
}

// Without a device context no GL object can be deleted, so the names are only forgotten. In both
// cases the record ends zeroed and Create can fill it again.
void BlitProgramGLES::Destroy(BlitProgramGLES& record)
{
    const DeviceContextGLES* context = GetDeviceContextGLES();
    if (context != nullptr)
    {
        ApiGLES& api = *context->api;
        if (record.program != 0)
            api.DeleteProgram(record.program);
        if (record.vertexBuffer != 0)
            api.DeleteBuffer(record.vertexBuffer);
        if (record.indexBuffer != 0)
            api.DeleteBuffer(record.indexBuffer);
        if (record.sampler != 0)
            api.DeleteSampler(record.sampler);
    }
    std::memset(&record, 0, sizeof(record));
}

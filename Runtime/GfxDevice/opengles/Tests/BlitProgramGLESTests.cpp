/*
 * Checks the shader text made for blits and the life of the GL objects built from it. Create fills
 * a plain record with a program, its uniform locations, buffers, a blend state and sometimes a
 * sampler, and Destroy sets it back to zero. A record that is all zero is the empty one, so tests
 * start from it and compare against it. Create follows the shared graphics caps, which tests
 * change after the context exists to choose a path.
 */
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLDeviceTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BlitProgramSources, ByLevelModeAndConversion)
{
    core::string vertex, fragment;
    BuildBlitProgramSources(kContextLevelES20, kBlitOutputColorAndAlpha, false, vertex, fragment);
    const std::string es2 = fragment.c_str();
    // Position 0 means the text starts with exactly this. For ES 2.0 the first character is a
    // newline, so there is no #version line.
    EXPECT_EQ(0u, es2.find("\n#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
                           "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n"));
    EXPECT_NE(std::string::npos, es2.find("FRAG_COLOR = c;\n"));
    // Without conversion the helper function is left out altogether, not merely left uncalled.
    EXPECT_EQ(std::string::npos, es2.find("LinearToSRGB"));

    BuildBlitProgramSources(kContextLevelES30, kBlitOutputOpaque, true, vertex, fragment);
    const std::string converting = fragment.c_str();
    EXPECT_EQ(0u, converting.find("#version 300 es\n#define ATTRIBUTE_IN in\n"));
    EXPECT_NE(std::string::npos, converting.find("vec3 LinearToSRGB(vec3 c)\n{\n"));
    // Opaque output writes 1.0 for alpha whatever the texture holds, and the conversion touches
    // rgb alone.
    EXPECT_NE(std::string::npos, converting.find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);"));
    EXPECT_EQ(0u, std::string(vertex.c_str()).find("#version 300 es\n"));

    BuildBlitProgramSources(kContextLevelDesktopLast, kBlitOutputOpaque, false, vertex, fragment);
    EXPECT_EQ(0u, std::string(fragment.c_str()).find("#version 150\n"));
    EXPECT_NE(std::string::npos, std::string(fragment.c_str()).find("FRAG_COLOR = vec4(c.rgb, 1.0);"));
}

TEST(BlitProgramGLES, LinksAtEveryLevelAndDestroysOnce)
{
    // The cast gives the list a single element type, which the range-for needs to deduce it.
    for (int32_t level : {1, 2, 3, 4, 5, int32_t(kContextLevelDesktopLast)})
    {
        SCOPED_TRACE(level);
        // Made anew in each pass, so objects and caps of one level do not carry over to the next.
        GLDeviceTestContext gl(level);
        ASSERT_TRUE(gl.IsValid());
        BlitProgramGLES record = {};
        ASSERT_TRUE(BlitProgramGLES::Create(record, kBlitOutputOpaque, false));
        GLint linked = 0;
        gl.Api().gl.glGetProgramiv(record.program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(1, linked);
        // GL answers -1 for a uniform the linked program does not use, so both uniforms must
        // survive linking.
        EXPECT_NE(-1, record.texLocation);
        EXPECT_NE(-1, record.uvOffsetAndScaleLocation);
        EXPECT_NE(0u, record.vertexBuffer);
        EXPECT_NE(0u, record.indexBuffer);
        EXPECT_NE(nullptr, record.blendState);
        // A record with a program keeps it, whatever the mode.
        const uint32_t program = record.program;
        // Other arguments are passed on purpose: the call reports success without rebuilding, so a
        // caller who wants another mode has to destroy the record first.
        EXPECT_TRUE(BlitProgramGLES::Create(record, kBlitOutputColorAndAlpha, true));
        EXPECT_EQ(program, record.program);

        BlitProgramGLES::Destroy(record);
        const BlitProgramGLES zero = {};
        EXPECT_EQ(0, std::memcmp(&zero, &record, sizeof(record)));
        // Counting starts after the first Destroy, so a total of 0 shows that destroying an empty
        // record makes no GL calls.
        GLCallCounter counter(gl.Api());
        BlitProgramGLES::Destroy(record);
        EXPECT_EQ(0, counter.Total());
        EXPECT_TRUE(gl.Api().CheckError(nullptr, __FILE__, __LINE__));
    }
}

TEST(BlitProgramGLES, SRGBWritesConvertInTheShaderOrSkipDecoding)
{
    GLDeviceTestContext gl(kContextLevelES32);
    ASSERT_TRUE(gl.IsValid());
    ASSERT_TRUE(GetGraphicsCaps().gles.hasSRGBDecode);
    BlitProgramGLES withDecode = {};
    ASSERT_TRUE(BlitProgramGLES::Create(withDecode, kBlitOutputOpaque, true));
    ASSERT_NE(0u, withDecode.sampler);
    auto getSamplerParameter =
        reinterpret_cast<PFNGLGETSAMPLERPARAMETERIVPROC>(GetGLProcAddress("glGetSamplerParameteriv"));
    GLint decode = 0;
    getSamplerParameter(withDecode.sampler, GL_TEXTURE_SRGB_DECODE_EXT, &decode);
    // The sampler hands over the stored sRGB values undecoded, so they can be written as they are
    // and the shader has no conversion to do.
    EXPECT_EQ(GL_SKIP_DECODE_EXT, decode);
    BlitProgramGLES::Destroy(withDecode);

    // Without decode control the shader converts, and no sampler is made.
    GetGraphicsCaps().gles.hasSRGBDecode = false;
    BlitProgramGLES converting = {};
    ASSERT_TRUE(BlitProgramGLES::Create(converting, kBlitOutputOpaque, true));
    EXPECT_EQ(0u, converting.sampler);
    BlitProgramGLES::Destroy(converting);
}

TEST(BlitProgramGLES, AProgramThatDoesNotLinkIsNotKept)
{
    GLDeviceTestContext gl(kContextLevelES32);
    ASSERT_TRUE(gl.IsValid());
    // Desktop sources on an ES context do not compile.
    GetGraphicsCaps().gles.level = kContextLevelDesktopFirst;
    LogCapture log;
    BlitProgramGLES record = {};
    EXPECT_FALSE(BlitProgramGLES::Create(record, kBlitOutputOpaque, false));
    const BlitProgramGLES zero = {};
    // A failed Create leaves the record empty rather than half filled, so it can be passed to
    // Create or Destroy again.
    EXPECT_EQ(0, std::memcmp(&zero, &record, sizeof(record)));
    EXPECT_EQ(1, log.Count("GLSL link"));
}

/*
 * Follows extension names from the driver into the two global sets, one for GL names and one for
 * WebGL names, and on to the queries. At ES 2.0 the names are cut out of one string, from ES 3.0
 * on they are read one by one, and QueryExtension picks its source by the level in the graphics
 * capabilities, so tests set that level before asking. All tests but the last run on a fake
 * driver; the last one looks functions up in the real process.
 */
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace
{
std::vector<std::string> CollectedNames(ApiGLES& api, ContextLevelGLES level)
{
    GLExtensionNameList names;
    api.CollectExtensionNames(level, names);
    std::vector<std::string> result;
    // Each entry is a pointer with a length; a name inside a longer string has no terminator of
    // its own, so the length is what ends it.
    for (const GLExtensionName& name : names)
        result.emplace_back(name.text, name.length);
    return result;
}
} // namespace

TEST(ExtensionsGLES, ES2StringSplitsAtSpacesWithoutEmptyNames)
{
    FakeDriverScope scope;
    ApiGLES api;
    FakeDriverGLES::Install(api);
    const std::vector<std::string> expected = {"GL_OES_texture_npot", "GL_EXT_sRGB"};
    // The second text has leading, doubled and trailing spaces and must still give the same two
    // names.
    for (const char* text : {"GL_OES_texture_npot GL_EXT_sRGB", "  GL_OES_texture_npot  GL_EXT_sRGB "})
    {
        FakeDriverGLES::extensionString = text;
        EXPECT_EQ(expected, CollectedNames(api, kContextLevelES20)) << "'" << text << "'";
    }
    // An absent string gives no names.
    api.gl.glGetString = [](GLenum) -> const GLubyte* { return nullptr; };
    EXPECT_TRUE(CollectedNames(api, kContextLevelES20).empty());
}

TEST(ExtensionsGLES, ES3ListIsReadNameByName)
{
    FakeDriverScope scope;
    ApiGLES api;
    FakeDriverGLES::Install(api);
    // A decoy: this name would appear in the result if the string were read at ES 3.0.
    FakeDriverGLES::extensionString = "GL_WRONG_source";
    FakeDriverGLES::extensionList = {"GL_KHR_debug", "GL_OES_texture_view"};
    EXPECT_EQ(FakeDriverGLES::extensionList, CollectedNames(api, kContextLevelES30));
}

TEST(ExtensionsGLES, NamesMatchWholeAndCaseSensitive)
{
    FakeDriverScope scope;
    struct Case
    {
        const char* driverName;
        int glBit;    // -1 none
        int webGLBit; // -1 none
    };
    // Near misses sit beside real names: one that is the start of another, one cut short, one with
    // a tail, one in the wrong case, and the same extension with and without its prefix, which
    // belong to different sets.
    const Case cases[] = {
        {"GL_OES_texture_float_linear", kGL_OES_texture_float_linear, -1},
        {"GL_OES_texture_float", kGL_OES_texture_float, -1},
        {"GLX_MESA_query_renderer", kGLX_MESA_query_renderer, -1},
        {"GL_EXT_sRGB", kGL_EXT_sRGB, -1},
        {"EXT_sRGB", -1, kEXT_sRGB},
        {"WEBGL_draw_buffers", -1, kWEBGL_draw_buffers},
        {"GL_ext_srgb", -1, -1},
        {"GL_OES_texture_floa", -1, -1},
        {"GL_EXT_sRGB_write_control_x", -1, -1},
    };
    for (const Case& c : cases)
    {
        GLExtensionNameList names;
        names.push_back({c.driverName, std::strlen(c.driverName)});
        // Replaces what the previous case left in both sets, which the check of every bit below
        // relies on.
        BuildExtensionSets(names);
        // Walks the whole set, so a stray second match fails too. An expected -1 equals no bit and
        // thus demands an empty set.
        for (uint32_t bit = 0; bit < kGLExtensionCount; ++bit)
            EXPECT_EQ(static_cast<int>(bit) == c.glBit, HasExtension(static_cast<GLExtension>(bit)))
                << c.driverName << " / " << GetGLExtensionName(static_cast<GLExtension>(bit));
        for (uint32_t bit = 0; bit < kWebGLExtensionCount; ++bit)
            EXPECT_EQ(static_cast<int>(bit) == c.webGLBit, HasWebGLExtension(static_cast<WebGLExtension>(bit)))
                << c.driverName << " / " << GetWebGLExtensionName(static_cast<WebGLExtension>(bit));
    }
}

TEST(ExtensionsGLES, NoExtensionsFlagEmptiesBothSetsAndEveryQuery)
{
    FakeDriverScope scope;
    ApiGLES api;
    FakeDriverGLES::Install(api);
    FakeDriverGLES::extensionString = "GL_KHR_debug EXT_sRGB";
    // Both sources carry the names, so empty results at either level can only come from the flag.
    FakeDriverGLES::extensionList = {"GL_KHR_debug", "EXT_sRGB"};
    scope.SetCommandLine({"-no-extensions"});
    for (ContextLevelGLES level : {kContextLevelES20, kContextLevelES32})
    {
        GetGraphicsCaps().gles.level = level;
        GLExtensionNameList names;
        FakeDriverGLES::BuildSets(api, level, names);
        EXPECT_TRUE(names.empty());
        EXPECT_FALSE(HasExtension(kGL_KHR_debug));
        EXPECT_FALSE(HasWebGLExtension(kEXT_sRGB));
        EXPECT_FALSE(api.QueryExtension("GL_KHR_debug"));
    }
}

TEST(ExtensionsGLES, QueryAtES2LooksAtTheFirstOccurrenceOnly)
{
    FakeDriverScope scope;
    ApiGLES api;
    FakeDriverGLES::Install(api);
    GetGraphicsCaps().gles.level = kContextLevelES20;
    // The longer name comes first. A search for GL_OES_texture_float stops inside it, sees an
    // underscore where the name should end and gives up, so the whole name at the end of the
    // string is not reached.
    FakeDriverGLES::extensionString = "GL_OES_texture_float_linear GL_KHR_debug GL_OES_texture_float";
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture_float"));
    EXPECT_TRUE(api.QueryExtension("GL_OES_texture_float_linear"));
    EXPECT_TRUE(api.QueryExtension("GL_KHR_debug"));
    // The start of a name is no match either.
    EXPECT_FALSE(api.QueryExtension("GL_KHR"));
}

TEST(ExtensionsGLES, QueryAtES3ComparesWholeNames)
{
    FakeDriverScope scope;
    ApiGLES api;
    FakeDriverGLES::Install(api);
    GetGraphicsCaps().gles.level = kContextLevelES30;
    FakeDriverGLES::extensionList = {"GL_OES_texture_float_linear", "GL_KHR_debug"};
    // Here the entries are compared one at a time, so a longer name that begins the same way does
    // not count.
    EXPECT_FALSE(api.QueryExtension("GL_OES_texture_float"));
    EXPECT_TRUE(api.QueryExtension("GL_KHR_debug"));
}

TEST(ExtensionsGLES, LookupAsksTheProcessNamespaceThenEGL)
{
    // A null path gives a handle to the program itself and the libraries loaded with it.
    void* process = dlopen(nullptr, RTLD_LAZY);
    // libGLESv2 is linked into every program, so its functions are found without a context.
    void* bindTexture = dlsym(process, "glBindTexture");
    EXPECT_NE(nullptr, bindTexture);
    // Equal addresses show that the lookup returns the process's own function.
    EXPECT_EQ(bindTexture, GetGLProcAddress("glBindTexture"));
    // Extension functions come from EGL alone.
    EXPECT_EQ(nullptr, dlsym(process, "glTextureViewOES"));
    EXPECT_NE(nullptr, GetGLProcAddress("glTextureViewOES"));
}

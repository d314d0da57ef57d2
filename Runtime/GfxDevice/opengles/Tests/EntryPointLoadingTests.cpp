/*
 * Checks which driver function lands in a slot of the entry point table, given a context level,
 * the names a driver exports and the extensions it reports. Each load fills the fake driver's
 * static lists, builds the global extension sets from them and only then loads the table, because
 * the loader consults those sets. Slots are compared with the fake address of a name, which tells
 * the core function from its suffixed variants. Every test holds a FakeDriverScope while it uses
 * this shared state.
 */
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"

#include <gtest/gtest.h>

namespace
{
// Loads the table at a level from a driver that exports the names and reports the extensions.
void LoadFromFakeDriver(ApiGLES& api, ContextLevelGLES level, std::set<std::string> exported,
                        std::vector<std::string> extensions)
{
    // The lists are static, so each load replaces the driver of the load before it.
    FakeDriverGLES::exported = std::move(exported);
    FakeDriverGLES::extensionList = std::move(extensions);
    FakeDriverGLES::Install(api);
    GLExtensionNameList names;
    // At ES 2.0 names would be read from the single extension string, which is not filled here.
    // Building the sets as for ES 3.0 makes them come from the list, while the table below is
    // still loaded at the level asked for.
    FakeDriverGLES::BuildSets(api, level == kContextLevelES20 ? kContextLevelES30 : level, names);
    api.LoadEntryPoints(level, &FakeDriverGLES::Lookup);
}

// Ends without a semicolon so that a test can stream a message after it.
#define EXPECT_SLOT(api, slot, name) EXPECT_EQ(FakeDriverGLES::AddressOf(name), reinterpret_cast<void*>((api).gl.slot))
} // namespace

TEST(EntryPointLoadingGLES, ExtMultisampleRenderbufferReplacesTheCoreFunction)
{
    FakeDriverScope scope;
    ApiGLES api;
    LoadFromFakeDriver(api, kContextLevelES30,
                       {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT",
                        "glRenderbufferStorageMultisampleIMG"},
                       {});
    // The EXT function wins although the core one is exported and no extension is reported; the
    // IMG one is passed over.
    EXPECT_SLOT(api, glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
}

TEST(EntryPointLoadingGLES, ES2VertexArraysComeFromTheOESExtension)
{
    FakeDriverScope scope;
    ApiGLES api;
    LoadFromFakeDriver(
        api, kContextLevelES20,
        {"glBindVertexArrayOES", "glDeleteVertexArraysOES", "glGenVertexArraysOES", "glIsVertexArrayOES"},
        {"GL_OES_vertex_array_object"});
    EXPECT_SLOT(api, glBindVertexArray, "glBindVertexArrayOES");
    EXPECT_SLOT(api, glDeleteVertexArrays, "glDeleteVertexArraysOES");
    EXPECT_SLOT(api, glGenVertexArrays, "glGenVertexArraysOES");
    // This slot stays empty even though the driver exports the OES function for it.
    EXPECT_EQ(nullptr, api.gl.glIsVertexArray);

    // Without the extension the same driver's OES names stay unused.
    ApiGLES without;
    LoadFromFakeDriver(without, kContextLevelES20, {"glBindVertexArrayOES"}, {});
    EXPECT_EQ(nullptr, without.gl.glBindVertexArray);
}

TEST(EntryPointLoadingGLES, BlendBarrierByLevelAndExtension)
{
    FakeDriverScope scope;
    const std::set<std::string> exported = {"glBlendBarrier", "glBlendBarrierKHR", "glBlendBarrierNV"};
    ApiGLES es32;
    LoadFromFakeDriver(es32, kContextLevelES32, exported, {});
    EXPECT_SLOT(es32, glBlendBarrier, "glBlendBarrier");
    ApiGLES es30;
    LoadFromFakeDriver(es30, kContextLevelES30, exported, {});
    // The driver exports all three names, yet at ES 3.0 none is taken without a reported
    // extension.
    EXPECT_EQ(nullptr, es30.gl.glBlendBarrier);
    ApiGLES khr;
    // NV is listed first, so the result shows that KHR is preferred whatever the order of the
    // driver's list.
    LoadFromFakeDriver(khr, kContextLevelES30, exported,
                       {"GL_NV_blend_equation_advanced", "GL_KHR_blend_equation_advanced"});
    EXPECT_SLOT(khr, glBlendBarrier, "glBlendBarrierKHR");
}

TEST(EntryPointLoadingGLES, OfTwoExtensionsOnlyTheFirstPresentIsTried)
{
    FakeDriverScope scope;
    // The OES extension is reported but its function is missing: the EXT one is not taken instead.
    ApiGLES api;
    LoadFromFakeDriver(api, kContextLevelES30, {"glCopyImageSubDataEXT"}, {"GL_OES_copy_image", "GL_EXT_copy_image"});
    EXPECT_EQ(nullptr, api.gl.glCopyImageSubData);
    ApiGLES extOnly;
    // The same export is accepted once only its own extension is reported, so it was the OES name
    // that blocked it above.
    LoadFromFakeDriver(extOnly, kContextLevelES30, {"glCopyImageSubDataEXT"}, {"GL_EXT_copy_image"});
    EXPECT_SLOT(extOnly, glCopyImageSubData, "glCopyImageSubDataEXT");
}

TEST(EntryPointLoadingGLES, VariantsFillOnlyEmptySlots)
{
    FakeDriverScope scope;
    ApiGLES api;
    LoadFromFakeDriver(api, kContextLevelES30,
                       {"glTexImage3D", "glTexImage3DOES", "glTexSubImage3DOES", "glGenQueriesEXT"},
                       {"GL_OES_texture_3D"});
    // The core function already fills this slot, so the OES variant leaves it alone; the next slot
    // has no core export and takes the variant.
    EXPECT_SLOT(api, glTexImage3D, "glTexImage3D");
    EXPECT_SLOT(api, glTexSubImage3D, "glTexSubImage3DOES");
    // Queries are taken by name alone.
    EXPECT_SLOT(api, glGenQueries, "glGenQueriesEXT");
}

TEST(EntryPointLoadingGLES, DebugFamilyAndTextureBuffersFollowTheLevel)
{
    FakeDriverScope scope;
    const std::set<std::string> exported = {"glObjectLabel", "glObjectLabelKHR", "glTexBuffer", "glTexBufferEXT"};
    struct Case
    {
        ContextLevelGLES level;
        const char* objectLabel;
        const char* texBuffer; // null: the slot stays empty
    };
    // Every name is exported and no extension reported, so the level alone decides. At ES 3.0 the
    // texture buffer slot stays empty, at ES 3.1 it takes the EXT function despite the core
    // export, and at ES 3.2 the core one.
    const Case cases[] = {
        {kContextLevelES30, "glObjectLabelKHR", nullptr},
        {kContextLevelES31, "glObjectLabelKHR", "glTexBufferEXT"},
        {kContextLevelES32, "glObjectLabel", "glTexBuffer"},
        {11, "glObjectLabel", "glTexBuffer"},
        {9, "glObjectLabel", nullptr},
    };
    for (const Case& c : cases)
    {
        // A new table for each level keeps slots filled by the previous case from showing through.
        ApiGLES api;
        LoadFromFakeDriver(api, c.level, exported, {});
        EXPECT_SLOT(api, glObjectLabel, c.objectLabel) << "level " << c.level;
        if (c.texBuffer != nullptr)
            EXPECT_SLOT(api, glTexBuffer, c.texBuffer) << "level " << c.level;
        else
            EXPECT_EQ(nullptr, api.gl.glTexBuffer) << "level " << c.level;
    }
}

TEST(EntryPointLoadingGLES, NoExtensionsKeepsOnlyCoreAndNameAloneVariants)
{
    FakeDriverScope scope;
    // Must precede the load, which builds the extension sets while the flag is in force.
    scope.SetCommandLine({"-no-extensions"});
    ApiGLES api;
    LoadFromFakeDriver(api, kContextLevelES20,
                       {"glDrawArrays", "glBindVertexArrayOES", "glTextureViewOES", "glGenQueriesEXT",
                        "glRenderbufferStorageMultisampleAPPLE", "glTexStorage2DMultisample"},
                       {"GL_OES_vertex_array_object", "GL_OES_texture_view"});
    EXPECT_SLOT(api, glDrawArrays, "glDrawArrays");
    // Both extensions are reported and their functions exported, but the flag keeps them out of
    // the sets, so the slots that depend on them stay empty.
    EXPECT_EQ(nullptr, api.gl.glBindVertexArray);
    EXPECT_EQ(nullptr, api.gl.glTextureView);
    EXPECT_SLOT(api, glGenQueries, "glGenQueriesEXT");
    // Like the queries, this variant is chosen by name alone, so the flag does not affect it.
    EXPECT_SLOT(api, glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    EXPECT_SLOT(api, glTexStorage2DMultisample, "glTexStorage2DMultisample");
}

// Materials without a device: shaders and defaults, property setters and getters with their saved and
// runtime forms, copy on write of the shared data, keywords, tag overrides, instances for renderers, the
// engine's default materials and the shader's going.

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace materialtest;

// Every SharedMaterialData these tests acquire comes with a reference of its own, so each acquire
// is paired with a Release. Tests that only need the hashes computed release at once, because the
// material keeps its own reference.
class MaterialLogicTest : public MaterialTest
{
protected:
    // Reads the data it is given rather than asking the material, so a test can look into data the
    // material has already moved away from. A missing property gives -1, which matches none of the
    // values compared here (0.1, 0.9, 0.3), so a lost property fails the check instead of passing
    // as zero.
    static float SheetFloat(const SharedMaterialData& data, const char* name)
    {
        const int32_t index = data.GetProperties().FindPropertyIndex(ID(name), kShaderPropFloat);
        return index >= 0 ? data.GetProperties().GetFloat(index) : -1.0f;
    }
};

TEST_F(MaterialLogicTest, WithoutAShaderTheErrorShaderServesAndGettersAnswerQuietly)
{
    // Has to come before the material is used: GetShader falls back to the engine's error shader,
    // which exists only once the built-in resources file is written and loaded.
    LoadErrorShader();
    Material* material = New(nullptr);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(Shader::GetErrorShader(), material->GetShader());
    EXPECT_EQ(1, material->GetPassCount());
    EXPECT_EQ(kDefaultRenderQueue, material->GetActualRenderQueue());
    // Capturing starts after the material is made, so only what the three getters log is counted.
    // On the error shader they give zero, a clear colour and no texture without a message, while a
    // working shader reports each missing property.
    LogCapture log;
    EXPECT_EQ(0.0f, material->GetFloat(ID("_Cutoff")));
    const ColorRGBAf color = material->GetColor(ID("_Color"));
    EXPECT_EQ(0.0f, color.r + color.g + color.b + color.a);
    EXPECT_EQ(nullptr, material->GetTexture(ID("_MainTex")));
    EXPECT_EQ(0u, log.Entries().size());
    // Keyword operations need a shader of the material's own.
    material->EnableKeyword("KEY_OTHER");
    // EnableKeyword above had no effect: neither the set nor the string changes while the error
    // shader is only standing in.
    EXPECT_FALSE(material->IsKeywordEnabled("KEY_OTHER"));
    EXPECT_TRUE(material->GetShaderKeywordString().empty());
}

TEST_F(MaterialLogicTest, AWorkingShaderLogsWhatItLacks)
{
    Material* material = New(Load(ColorShaderSource()));
    LogCapture log;
    EXPECT_EQ(0.0f, material->GetFloat(ID("_Missing")));
    const ColorRGBAf color = material->GetColor(ID("_Missing"));
    EXPECT_EQ(0.0f, color.r + color.g + color.b + color.a);
    EXPECT_EQ(nullptr, material->GetTexture(ID("_Missing")));
    EXPECT_EQ(1, log.Count("Material doesn't have a float or range property '_Missing'"));
    EXPECT_EQ(1, log.Count("Material doesn't have a color property '_Missing'"));
    EXPECT_EQ(1, log.Count("Material doesn't have a texture property '_Missing'"));
    // Covers all captured entries, not just the three counted above, so an extra message of
    // another type or without the material's instance ID fails too.
    for (const LogCapture::Entry& entry : log.Entries())
    {
        EXPECT_EQ(kLogTypeError, entry.type);
        EXPECT_EQ(material->GetInstanceID(), entry.instanceID);
    }
    // The fallback for a missing texture is the identity transform, scale 1 in x and offset 0 in
    // z, not four zeros. It is asked for after the log was examined, so the test makes no
    // statement on whether this getter logs.
    const Vector4f st = material->GetTextureScaleAndOffset(ID("_Missing"));
    EXPECT_EQ(1.0f, st.x);
    EXPECT_EQ(0.0f, st.z);
    // What the shader has is found.
    EXPECT_FLOAT_EQ(0.5f, material->GetFloat(ID("_Cutoff")));
    EXPECT_TRUE(material->HasProperty(ID("_MainTex")));
    EXPECT_FALSE(material->HasProperty(ID("_Missing")));
}

TEST_F(MaterialLogicTest, AFloatTheSavedPropertiesLackLivesInTheSheetUntilTheNextBuild)
{
    Shader* shader = Load(ColorShaderSource());
    Material* material = New(shader);
    // Building saved every property of the shader.
    EXPECT_EQ(1u, material->GetSavedProperties().m_Floats.count(ID("_Cutoff")));
    // Erasing the entry directly gives a state the setters don't produce: the sheet still has
    // _Cutoff but the saved properties don't. SetFloat must then change the sheet alone and not
    // add a saved entry, and the same holds for _Extra, which the shader doesn't declare.
    material->GetSavedProperties().m_Floats.erase(ID("_Cutoff"));
    material->SetFloat(ID("_Cutoff"), 0.25f);
    material->SetFloat(ID("_Extra"), 3.0f);
    EXPECT_FLOAT_EQ(0.25f, material->GetFloat(ID("_Cutoff")));
    EXPECT_FLOAT_EQ(3.0f, material->GetFloat(ID("_Extra")));
    EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(ID("_Cutoff")));
    EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(ID("_Extra")));

    // Setting the same shader again still rebuilds the sheet from the shader's defaults and the
    // saved values. Neither 0.25 nor 3.0 was saved, so _Cutoff returns to its default 0.5 and
    // _Extra disappears.
    material->SetShader(shader);
    EXPECT_FLOAT_EQ(0.5f, material->GetFloat(ID("_Cutoff")));
    LogCapture log;
    EXPECT_EQ(0.0f, material->GetFloat(ID("_Extra")));
    EXPECT_EQ(1, log.Count("'_Extra'"));

    // A saved value comes back instead of the default.
    material->SetFloat(ID("_Cutoff"), 0.75f);
    // The previous build saved _Cutoff again, so this time SetFloat found an entry to update, and
    // 0.75 survives the rebuild that lost 0.25.
    material->SetShader(shader);
    EXPECT_FLOAT_EQ(0.75f, material->GetFloat(ID("_Cutoff")));
}

TEST_F(MaterialLogicTest, DataAcquiredBeforeAChangeKeepsTheOldValue)
{
    Material* material = New(Load(ColorShaderSource()));
    material->SetFloat(ID("_Cutoff"), 0.1f);
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    ASSERT_NE(nullptr, held);
    // One reference is the material's and one is held's. The count above 1 is what makes the next
    // write copy the data instead of changing it in place.
    EXPECT_EQ(2, held->GetRefCount());
    material->SetFloat(ID("_Cutoff"), 0.9f);
    EXPECT_FLOAT_EQ(0.1f, SheetFloat(*held, "_Cutoff"));
    // The material moved to its copy and gave up its reference to the old data, so held is now the
    // sole owner and must be released even though the material no longer knows of it.
    EXPECT_EQ(1, held->GetRefCount());
    SharedMaterialData* fresh = material->AcquireSharedMaterialData();
    EXPECT_NE(held, fresh);
    EXPECT_FLOAT_EQ(0.9f, SheetFloat(*fresh, "_Cutoff"));
    // Without other holders the material writes its data in place.
    fresh->Release();
    // After the release the material is the only holder, so the write goes into the same object.
    // The pointer fresh is still good for the comparison below because the material's own
    // reference keeps the data alive.
    material->SetFloat(ID("_Cutoff"), 0.3f);
    SharedMaterialData* again = material->AcquireSharedMaterialData();
    EXPECT_EQ(fresh, again);
    EXPECT_FLOAT_EQ(0.3f, SheetFloat(*again, "_Cutoff"));
    again->Release();

    // A destroyed material's data is no longer ready for the jobs that still hold it.
    EXPECT_TRUE(held->IsBuilt());
    SharedMaterialData* last = material->AcquireSharedMaterialData();
    // The reference in last keeps the data alive past its material, so IsBuilt can still be asked.
    // Deleting the material here doesn't upset teardown, which looks for the materials that exist
    // by type and keeps no list of them.
    DeleteObjectAndUnregister(material);
    EXPECT_FALSE(last->IsBuilt());
    last->Release();
    held->Release();
}

TEST_F(MaterialLogicTest, ChangingTheShaderResetsTheQueueAndRenderTypeAndKeepsWhatWasSaved)
{
    Shader* first = Load(ColorShaderSource());
    // Shares _Color and KEY_OTHER with the first shader but has no _Cutoff, and its default green
    // is 0. That tells a value carried over (0.4) from a fresh default.
    Shader* second = Load("shader Test/Second\nproperty _Color color 0 0 0 1\nsubshader\npass\ncull 0\n"
                          "variant color.glsl\nvariant other.glsl KEY_OTHER\n");
    Material* material = New(first);
    material->SetCustomRenderQueue(3100);
    material->SetTag("RenderType", "Opaque");
    material->SetTag("Other", "Kept");
    material->EnableKeyword("KEY_OTHER");
    material->SetColor(ID("_Color"), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(3100, material->GetActualRenderQueue());

    material->SetShader(second);
    EXPECT_EQ(second, material->GetShader());
    // The value -1 stands for no custom queue, so 3100 no longer overrides the queue the shader
    // gives.
    EXPECT_EQ(-1, material->GetCustomRenderQueue());
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    // Of the two overrides only RenderType is dropped with the old shader; an unrelated tag stays.
    EXPECT_FALSE(data->FindTagOverride(GetShaderTagID("RenderType")).IsValid());
    EXPECT_EQ(GetShaderTagID("Kept"), data->FindTagOverride(GetShaderTagID("Other")));
    data->Release();
    EXPECT_STREQ("KEY_OTHER", material->GetShaderKeywordString().c_str());
    EXPECT_TRUE(material->IsKeywordEnabled("KEY_OTHER"));
    const ColorRGBAf color = material->GetColor(ID("_Color"));
    EXPECT_FLOAT_EQ(0.4f, color.g);
    // The first shader's other properties stay saved.
    EXPECT_EQ(1u, material->GetSavedProperties().m_Floats.count(ID("_Cutoff")));
    // HasProperty answers for the current shader's sheet, not for the saved properties, so _Cutoff
    // can be saved and yet not be a property of the material.
    EXPECT_FALSE(material->HasProperty(ID("_Cutoff")));
}

TEST_F(MaterialLogicTest, KeywordsChangeTheStringAndMarkTheHashesStaleOnlyWhenTheSetChanges)
{
    Material* material = New(Load(ColorShaderSource()));
    // Acquiring brings the hashes up to date, which is what makes the data ready. The reference
    // itself isn't needed, so it goes back at once.
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    data->Release();
    ASSERT_TRUE(material->IsSharedMaterialDataReady());
    const ShaderKeywordSet same = material->GetKeywordSet();
    // Assigning an equal set must not count as a change, otherwise each redundant assignment would
    // cost a new hash computation.
    material->SetKeywordSet(same);
    EXPECT_TRUE(material->IsSharedMaterialDataReady());
    material->EnableKeyword("KEY_OTHER");
    EXPECT_FALSE(material->IsSharedMaterialDataReady());
    // This form returns null for stale data instead of computing the hashes, so there is no
    // reference to release here.
    EXPECT_EQ(nullptr, material->AcquireSharedMaterialDataIfReady());
    material->EnableKeyword("KEY_B");
    // The string is in sorted order, not in the order of enabling: KEY_B was enabled last but
    // stands first. KEY_C KEY_A comes back as KEY_A KEY_C below for the same reason.
    EXPECT_STREQ("KEY_B KEY_OTHER", material->GetShaderKeywordString().c_str());
    const dynamic_array<core::string> names = material->GetShaderKeywords();
    ASSERT_EQ(2u, names.size());
    EXPECT_STREQ("KEY_B", names[0].c_str());
    material->DisableKeyword("KEY_B");
    EXPECT_STREQ("KEY_OTHER", material->GetShaderKeywordString().c_str());
    // Replaces the whole set rather than adding to it, so KEY_OTHER is gone afterwards.
    material->SetShaderKeywordString("KEY_C KEY_A");
    EXPECT_STREQ("KEY_A KEY_C", material->GetShaderKeywordString().c_str());
    EXPECT_FALSE(material->IsKeywordEnabled("KEY_OTHER"));
    data = material->AcquireSharedMaterialData();
    EXPECT_TRUE(material->IsSharedMaterialDataReady());
    // Now that the data is ready, this gives the same object with a second reference, hence the
    // two releases that follow.
    SharedMaterialData* ready = material->AcquireSharedMaterialDataIfReady();
    EXPECT_EQ(data, ready);
    ready->Release();
    data->Release();
}

TEST_F(MaterialLogicTest, TagOverridesStaySortedWithOneEntryPerTag)
{
    Material* material = New(Load(ColorShaderSource()));
    const ShaderTagID b = GetShaderTagID("TagB"), a = GetShaderTagID("TagA");
    material->SetTagByID(b, GetShaderTagID("1"));
    material->SetTagByID(a, GetShaderTagID("2"));
    // The second value for TagB overwrites "1" in place. The next two calls pass an empty value
    // for tags without an override, once as a string and once as ID 0, and must add nothing, which
    // leaves two entries from five calls.
    material->SetTagByID(b, GetShaderTagID("3"));
    material->SetTag("TagNone", "");
    material->SetTagByID(GetShaderTagID("TagMissing"), ShaderTagID(0));
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    ASSERT_EQ(2u, data->m_TagOverrides.size());
    // The order is by tag ID, not by tag name, so the test asks only that the first ID is smaller
    // and not which tag it belongs to.
    EXPECT_LT(data->m_TagOverrides[0].first, data->m_TagOverrides[1].first);
    EXPECT_EQ(GetShaderTagID("3"), data->FindTagOverride(b));
    EXPECT_EQ(GetShaderTagID("2"), data->FindTagOverride(a));
    data->Release();
    // For a tag that has an override, an empty value removes the entry, so the list shrinks from
    // two to one.
    material->SetTag("TagB", "");
    data = material->AcquireSharedMaterialData();
    EXPECT_EQ(1u, data->m_TagOverrides.size());
    data->Release();
}

TEST_F(MaterialLogicTest, ARendererGetsOneInstanceNamedAfterTheSource)
{
    Material* source = New(Load(ColorShaderSource()));
    source->SetName("Tint");
    source->SetColor(ID("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    GameObject& renderer = NewGameObject("Renderer");
    Material* instance = Material::GetInstantiatedMaterial(source, renderer, false);
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(source, instance);
    EXPECT_STREQ("Tint (Instance)", instance->GetName());
    EXPECT_EQ(renderer.GetInstanceID(), instance->GetOwnerRenderer());
    EXPECT_EQ(source->GetShader(), instance->GetShader());
    EXPECT_FLOAT_EQ(0.5f, instance->GetColor(ID("_Color")).g);
    // The renderer's slot now holds the instance: asking again gives it back.
    EXPECT_EQ(instance, Material::GetInstantiatedMaterial(instance, renderer, false));
    // The instance starts with the source's values, but writing to it must not reach the source,
    // whose green stays 0.5.
    instance->SetColor(ID("_Color"), ColorRGBAf(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(0.5f, source->GetColor(ID("_Color")).g);

    LogCapture log;
    SetIsWorldPlaying(false);
    // Outside play mode the last argument decides about the message: true makes the instance
    // silently, false logs the warning but still returns an instance.
    Material* quiet = Material::GetInstantiatedMaterial(source, renderer, true);
    EXPECT_EQ(0u, log.Entries().size());
    Material* logged = Material::GetInstantiatedMaterial(source, renderer, false);
    EXPECT_NE(nullptr, quiet);
    EXPECT_NE(nullptr, logged);
    EXPECT_EQ(1, log.Count("Instantiating material due to calling renderer.material during edit mode. This will "
                           "leak materials into the scene. You most likely want to use renderer.sharedMaterial "
                           "instead."));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(renderer.GetInstanceID(), log.Entries()[0].instanceID);
    // Teardown sets this as well, which covers the case where a failed ASSERT leaves the test
    // early.
    SetIsWorldPlaying(true);
    DestroyGameObject(renderer);
}

TEST_F(MaterialLogicTest, TheShadersOwnTexturesWinAfterEveryBuild)
{
    Shader* shader = Load(ColorShaderSource());
    Texture2D* fixed = NewTexture();
    Texture2D* saved = NewTexture();
    ShaderTextureReference reference;
    reference.instanceID = fixed->GetInstanceID();
    // Entered before the material is made, so the first build already finds it and puts it in
    // place of the texture property's default.
    shader->GetNonModifiableTextures()[core::string("_MainTex")] = reference;
    Material* material = New(shader);
    EXPECT_EQ(fixed, material->GetTexture(ID("_MainTex")));
    material->SetTexture(ID("_MainTex"), saved);
    EXPECT_EQ(saved, material->GetTexture(ID("_MainTex")));
    // A texture set by hand holds only until the next build. The build applies the shader's own
    // texture last, over the saved one, so fixed is back.
    material->SetShader(shader);
    EXPECT_EQ(fixed, material->GetTexture(ID("_MainTex")));
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    const int32_t offset = data->GetProperties().FindPropertyOffset(ID("_MainTex"), kShaderPropTexture);
    ASSERT_GE(offset, 0);
    // GetTexture could answer from another place than the sheet, so the texture ID stored in the
    // sheet is compared too.
    EXPECT_EQ(fixed->GetTextureID(), data->GetProperties().ValueAt<ShaderTextureProperty>(uint32_t(offset))->textureID);
    data->Release();
}

TEST_F(MaterialLogicTest, AGammaColourSetInLinearSpaceReadsBackAsSet)
{
    // Holds linear colour space for the length of the test. Without it the setter would have
    // nothing to convert and the round trip would prove nothing.
    ColorSpaceScope linear(1);
    Material* material = New(Load(ColorShaderSource()));
    const ColorRGBAf set(0.5f, 0.25f, 0.75f, 0.5f);
    material->SetColor(ID("_Color"), set);
    const ColorRGBAf back = material->GetColor(ID("_Color"));
    // Red, green and blue are converted to linear on setting and back on reading, so they match
    // only within rounding. Alpha is never converted and must be exact.
    EXPECT_NEAR(set.r, back.r, 1e-5f);
    EXPECT_NEAR(set.g, back.g, 1e-5f);
    EXPECT_NEAR(set.b, back.b, 1e-5f);
    EXPECT_EQ(set.a, back.a);
    // The sheet holds it linear; the saved value stays as set.
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    const ShaderPropertySheet& sheet = data->GetProperties();
    const float* stored = sheet.ValueAt<float>(sheet.GetValueOffset(sheet.FindPropertyIndex(ID("_Color"), 1)));
    EXPECT_NEAR(GammaToLinearSpace(0.5f), stored[0], 1e-6f);
    EXPECT_EQ(0.5f, stored[3]);
    data->Release();
    // Saved values stay in the form they were set in, so a rebuild converts from the original 0.5
    // and repeated builds can't convert twice.
    EXPECT_EQ(0.5f, material->GetSavedProperties().m_Colors.at(ID("_Color")).r);
    // One component at a time: alpha is never converted.
    material->SetColorComponent(ID("_Color"), 3, 0.25f);
    material->SetColorComponent(ID("_Color"), 0, 0.125f);
    EXPECT_NEAR(0.125f, material->GetColor(ID("_Color")).r, 1e-5f);
    EXPECT_EQ(0.25f, material->GetColor(ID("_Color")).a);
}

TEST_F(MaterialLogicTest, TextureScaleAndOffsetGoToBothForms)
{
    Material* material = New(Load(ColorShaderSource()));
    material->SetTextureScaleAndOffset(ID("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    material->SetTextureOffset(ID("_MainTex"), Vector2f(0.75f, 1));
    // Component 1 is the y scale. The steps run from (2, 3, 0.5, 0.25) through (2, 3, 0.75, 1) to
    // (2, 4, 0.75, 1), and each setter has to leave the other components alone.
    material->SetTextureScaleOrOffsetComponent(ID("_MainTex"), 1, 4.0f);
    const Vector4f st = material->GetTextureScaleAndOffset(ID("_MainTex"));
    EXPECT_EQ(2.0f, st.x);
    EXPECT_EQ(4.0f, st.y);
    EXPECT_EQ(0.75f, st.z);
    EXPECT_EQ(1.0f, st.w);
    const ZorvaTexEnv& saved = material->GetSavedProperties().m_TexEnvs.at(ID("_MainTex"));
    EXPECT_EQ(4.0f, saved.m_Scale.y);
    EXPECT_EQ(0.75f, saved.m_Offset.x);
}

TEST_F(MaterialLogicTest, CopiesTakeTheSourcesStateAndCopyOnWriteSeparatesThem)
{
    Material* source = New(Load(ColorShaderSource()));
    source->SetName("Source");
    source->SetColor(ID("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    source->EnableKeyword("KEY_OTHER");
    source->SetCustomRenderQueue(2500);
    source->SetTag("RenderType", "Cutout");
    Material* copy = Material::CreateMaterialFrom(*source, 0);
    EXPECT_STREQ("Source", copy->GetName());
    EXPECT_EQ(source->GetShader(), copy->GetShader());
    EXPECT_FLOAT_EQ(0.2f, copy->GetColor(ID("_Color")).g);
    EXPECT_TRUE(copy->IsKeywordEnabled("KEY_OTHER"));
    EXPECT_EQ(2500, copy->GetCustomRenderQueue());
    EXPECT_EQ(source->ComputeCRC(), copy->ComputeCRC());

    Material* other = New(Load("shader Test/Plain\nproperty _Color color 1 1 1 1\nsubshader\npass\ncull 0\n"
                               "variant color.glsl\n"));
    // Takes the properties and keywords over, although this shader declares neither _Cutoff nor a
    // KEY_OTHER variant.
    other->CopyPropertiesFromMaterial(*source);
    EXPECT_FLOAT_EQ(0.3f, other->GetColor(ID("_Color")).b);
    EXPECT_STREQ("KEY_OTHER", other->GetShaderKeywordString().c_str());
    // If the two materials still shared their data after the copy, this write would show up in the
    // source, whose _Cutoff must stay 0.5.
    other->SetFloat(ID("_Cutoff"), 0.9f);
    EXPECT_FLOAT_EQ(0.5f, source->GetFloat(ID("_Cutoff")));
    EXPECT_NE(source->ComputeCRC(), other->ComputeCRC());
}

TEST_F(MaterialLogicTest, TheCrcCoversTheStateInMemoryOrder)
{
    Material* material = Material::NewMaterialObject();
    // Shader 0, queue -1, the two flags, lightmap flags 4, an empty keyword set; nothing saved.
    uint8_t expected[54] = {};
    const int32_t queue = -1;
    const uint32_t lightmap = 4;
    // The queue follows the 4 bytes of the shader. The flags take bytes 8 and 9, the lightmap
    // flags bytes 10 to 13, and the remaining 40 of the 54 bytes are the empty keyword set. A
    // change to the order or size of these fields changes the CRC and fails here.
    std::memcpy(expected + 4, &queue, 4);
    std::memcpy(expected + 10, &lightmap, 4);
    EXPECT_EQ(Crc32Compute(expected, sizeof(expected)), material->ComputeCRC());
    const uint32_t before = material->ComputeCRC();
    // Goes into the saved map without a setter, which shows that the CRC reads the saved
    // properties and not just the fixed fields.
    material->GetSavedProperties().m_Floats[ID("_Cutoff")] = 1.0f;
    EXPECT_NE(before, material->ComputeCRC());
}

TEST_F(MaterialLogicTest, TheEnginesMaterialsAreMadeOnceWithTheirShaders)
{
    LoadErrorShader();
    // No "Standard" shader: the error shader stands in.
    Material* standard = Material::GetDefaultMaterial();
    ASSERT_NE(nullptr, standard);
    EXPECT_EQ(Shader::GetErrorShader(), standard->GetShader());
    EXPECT_EQ(kHideAndDontSave, standard->GetHideFlags());
    // The second call returns the cached material. Teardown destroys it along with the others, so
    // the next test starts without it.
    EXPECT_EQ(standard, Material::GetDefaultMaterial());
    EXPECT_EQ(standard, Material::GetDefaultPipelineMaterial());
    // Load lists the shader with the script mapper, which is how the engine finds it by name, so
    // it has to happen before the stencil material is first asked for.
    Shader* stencil = Load("shader Hidden/Internal-StencilWrite\nsubshader\npass\nvariant color.glsl\n");
    Material* stencilMaterial = Material::GetStencilWriteMaterial();
    ASSERT_NE(nullptr, stencilMaterial);
    EXPECT_EQ(stencil, stencilMaterial->GetShader());
    // A renderer without a material gets an instance of the default.
    GameObject& renderer = NewGameObject("Renderer");
    Material* instance = Material::GetInstantiatedMaterial(nullptr, renderer, true);
    EXPECT_STREQ((std::string(standard->GetName()) + " (Instance)").c_str(), instance->GetName());
    DestroyGameObject(renderer);

    // The shader-less material comes with graphics.
    EXPECT_EQ(nullptr, Material::GetEmptyMaterial());
    // Invoked by hand because no graphics device starts up in this test; until then there is no
    // empty material.
    GetModuleCallbackRecord().initializedEngineGraphics.Invoke();
    Material* empty = Material::GetEmptyMaterial();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(kHideAndDontSave, empty->GetHideFlags());
    // Goes through the stored reference because GetShader would answer with the error shader for a
    // material without one.
    EXPECT_EQ(nullptr, ResolveShaderReference(empty->GetShaderPPtr().GetInstanceID()));
}

TEST_F(MaterialLogicTest, AShaderGoingLeavesItsMaterialsWithTheErrorShader)
{
    LoadErrorShader();
    Shader* shader = Load(ColorShaderSource());
    Material* material = New(shader);
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    ASSERT_EQ(shader, held->m_Shader);
    // The shader is deleted by the test itself, so it must leave the list or teardown would delete
    // it a second time. It is the only entry, as LoadErrorShader adds nothing to the list.
    m_Shaders.clear();
    DeleteObjectAndUnregister(shader);
    // The material's own data switched; the held copy still names what it was built from.
    SharedMaterialData* now = material->AcquireSharedMaterialData();
    EXPECT_NE(held, now);
    EXPECT_EQ(Shader::GetErrorShader(), now->m_Shader);
    now->Release();
    held->Release();
}

TEST_F(MaterialLogicTest, GraphicsShutdownClearsEveryMaterial)
{
    Material* material = New(Load(ColorShaderSource()));
    material->SetColor(ID("_Color"), ColorRGBAf(0, 0, 1, 1));
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    data->Release();
    const size_t built = material->GetRuntimeMemorySize();
    EXPECT_GT(built, sizeof(Material));
    Material::ClearPropertiesOfAllMaterials();
    EXPECT_FALSE(material->IsSharedMaterialDataReady());
    // Once cleared, the material counts only its own object, so the shared data is gone from the
    // total and not merely marked stale.
    EXPECT_EQ(sizeof(Material), material->GetRuntimeMemorySize());
    // The next use builds again from the saved values.
    EXPECT_FLOAT_EQ(1.0f, material->GetColor(ID("_Color")).b);
}
TEST_F(MaterialLogicTest, TheUnusedAssetCollectionKeepsTheShaderAndSavedTexturesOfAKeptMaterial)
{
    // Not listed with the script mapper, which would keep it on its own.
    Shader* shader = LoadBuilt(m_Sources.Build(ColorShaderSource()));
    // Load would have added it to this list and to the script mapper; only the list is wanted, for
    // teardown.
    m_Shaders.push_back(shader);
    Texture2D* kept = NewTexture();
    Texture2D* dropped = NewTexture();
    Material* material = New(shader);
    material->SetTexture(ID("_MainTex"), kept);
    // The flag keeps the material through the collection, and the material in turn has to keep its
    // shader and the texture saved in it.
    material->SetHideFlags(kDontUnloadUnusedAsset);
    const InstanceID droppedID = dropped->GetInstanceID();
    // The collection destroys this texture, so the pointer must leave the teardown list first. Its
    // ID was taken above because the object can't be asked afterwards.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), dropped));
    // The count of 1 is the dropped texture alone; a higher number would mean that something the
    // material needs went too.
    EXPECT_EQ(1, UnloadUnusedAssetsImmediate(true, false));
    EXPECT_EQ(nullptr, Object::IDToPointer(droppedID));
    EXPECT_EQ(shader, Object::IDToPointer(shader->GetInstanceID()));
    EXPECT_EQ(kept, Object::IDToPointer(kept->GetInstanceID()));
    EXPECT_EQ(material, Object::IDToPointer(material->GetInstanceID()));
}
TEST_F(MaterialLogicTest, OnlyPropertiesThatDriveRenderStateMakeTheHashesStale)
{
    // Both passes take their cull mode from _Cull, while no render state refers to _Cutoff. That
    // gives one property that matters to the hashes and one that doesn't.
    Shader* shader = Load("shader Test/Caster\nproperty _Cull float 2\nproperty _Cutoff float 0.5\nsubshader\n"
                          "pass\ncull [_Cull]\nvariant color.glsl\npass\ntag LIGHTMODE SHADOWCASTER\ncull [_Cull]\n"
                          "variant color.glsl\n");
    ASSERT_NE(nullptr, shader->GetShadowCasterPass());
    // A binary search is valid only on a sorted range, so the dependencies have to be kept in
    // order.
    EXPECT_TRUE(std::binary_search(shader->GetShadowCasterDependencies().begin(),
                                   shader->GetShadowCasterDependencies().end(), ID("_Cull")));
    Material* material = New(shader);
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    // Copied out as numbers, because with no other holder the material later changes this data in
    // place.
    const uint32_t caster = data->m_ShadowCasterHash, state = data->GetStateHash();
    data->Release();
    EXPECT_NE(0u, caster);
    material->SetFloat(ID("_Cutoff"), 0.25f);
    EXPECT_TRUE(material->IsSharedMaterialDataReady());
    material->SetFloat(ID("_Cull"), 0.0f);
    EXPECT_FALSE(material->IsSharedMaterialDataReady());
    data = material->AcquireSharedMaterialData();
    EXPECT_NE(caster, data->m_ShadowCasterHash);
    EXPECT_NE(state, data->GetStateHash());
    data->Release();
    // Back to the first value, back to the first hashes.
    material->SetFloat(ID("_Cull"), 2.0f);
    data = material->AcquireSharedMaterialData();
    // The hashes depend on the values alone and not on how often they were written, so going from
    // 2 to 0 and back to 2 gives the first hashes again.
    EXPECT_EQ(caster, data->m_ShadowCasterHash);
    EXPECT_EQ(state, data->GetStateHash());
    data->Release();
    // A shader without a caster pass has no caster hash.
    Material* plain = New(Load(ColorShaderSource()));
    data = plain->AcquireSharedMaterialData();
    EXPECT_EQ(0u, data->m_ShadowCasterHash);
    data->Release();
}
} // namespace

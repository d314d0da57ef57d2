// Materials, shaders and property blocks through their script classes: property IDs, the name and ID forms,
// the value conversions, the missing-property defaults, keywords, the three creations and the lifetime of a
// block's native sheet.

#include "Runtime/Export/Graphics/MaterialBindings.h"
#include "Runtime/Export/Graphics/Tests/ScriptGraphicsTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture.h"
#include "Tests/Support/ColorSpaceScope.h"

#include <gtest/gtest.h>

namespace
{
using scriptgraphics::ScriptGraphicsTest;

// A shader without a main texture property.
const char* PlainShaderSource()
{
    return "shader Test/Plain\n"
           "property _Color color 1 1 1 1\n"
           "subshader\npass\ncull 0\nvariant color.glsl\n";
}

// Loads a shader with the usual properties and one without a main texture, and offers shortcuts
// from script objects to the native material and property sheet behind them.
class MaterialScriptApiTest : public ScriptGraphicsTest
{
protected:
    // Test files share compile units: the script names stay inside the fixture.
    using Color = ZorvaEngine::Color;
    using MaterialPropertyBlock = ZorvaEngine::MaterialPropertyBlock;
    using Vector2 = ZorvaEngine::Vector2;
    using Vector4 = ZorvaEngine::Vector4;
    void SetUp() override
    {
        ScriptGraphicsTest::SetUp();
        // The order matters: ShadersAreFoundByName expects the first entry of m_Shaders to be
        // Test/Color.
        Load(materialtest::ColorShaderSource());
        Load(PlainShaderSource());
    }
    // Goes through the script's own Find and constructor. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value; for a shader that was not found, the
    // constructor then raises ArgumentNullException.
    ZorvaEngine::Material* NewMaterial(const char* shaderName)
    {
        ZorvaEngine::Shader* shader = ZorvaEngine::Shader::Find(Text(shaderName));
        EXPECT_NE(nullptr, shader) << shaderName;
        return Kept(Tarvik::New<ZorvaEngine::Material>(shader));
    }
    // Dereferences the cached pointer unchecked, so call it only while the native material exists.
    static ::Material& NativeOf(ZorvaEngine::Material* material)
    {
        return *static_cast<::Material*>(material->GetCachedPtr());
    }
    // Valid only until the block is disposed, since Dispose sets m_Ptr to null.
    static ShaderPropertySheet& SheetOf(MaterialPropertyBlock* block)
    {
        return *static_cast<ShaderPropertySheet*>(block->m_Ptr);
    }
};

TEST_F(MaterialScriptApiTest, PropertyToIDKeepsOneIDPerName)
{
    const int32_t first = ZorvaEngine::Shader::PropertyToID(Text("_ScriptApiFirst"));
    EXPECT_NE(-1, first);
    EXPECT_EQ(first, ZorvaEngine::Shader::PropertyToID(Text("_ScriptApiFirst")));
    EXPECT_NE(first, ZorvaEngine::Shader::PropertyToID(Text("_ScriptApiSecond")));
    // Script and native code draw on the same table of IDs. The property block test relies on this
    // when it searches a native sheet with IDs obtained from the script.
    EXPECT_EQ(GetPropertyID("_ScriptApiFirst"), first);
    // A null name gives -1 instead of an exception, which is why the first check rules out -1 for
    // a real name.
    EXPECT_EQ(-1, ZorvaEngine::Shader::PropertyToID(nullptr));
}

TEST_F(MaterialScriptApiTest, ShadersAreFoundByName)
{
    ZorvaEngine::Shader* shader = ZorvaEngine::Shader::Find(Text("Test/Color"));
    ASSERT_NE(nullptr, shader);
    // The script shader must stand for the very native shader the fixture loaded, not for a second
    // copy.
    EXPECT_EQ(m_Shaders[0], shader->GetCachedPtr());
    // An unknown name and a null name both give null without raising, so callers have to test the
    // result.
    EXPECT_EQ(nullptr, ZorvaEngine::Shader::Find(Text("Test/Missing")));
    EXPECT_EQ(nullptr, ZorvaEngine::Shader::Find(nullptr));
    ZorvaEngine::Material* material = NewMaterial("Test/Color");
    // The getter hands back the same script object that was passed to the constructor, so scripts
    // can compare shaders by reference.
    EXPECT_EQ(shader, material->get_shader());
    EXPECT_EQ(1, material->get_passCount());
}

TEST_F(MaterialScriptApiTest, ValuesConvertBetweenTheirForms)
{
    ZorvaEngine::Material* material = NewMaterial("Test/Color");
    // The integer is kept as a float: 3 reads back as 3.0, both by name and by ID.
    material->SetInt(Text("_Cutoff"), 3);
    EXPECT_EQ(3.0f, material->GetFloat(Text("_Cutoff")));
    EXPECT_EQ(3.0f, material->GetFloat(ZorvaEngine::Shader::PropertyToID(Text("_Cutoff"))));

    const int32_t other = ZorvaEngine::Shader::PropertyToID(Text("_Other"));
    // A vector reads back as a colour component by component, x to r through w to a. The exact
    // comparisons leave no room for a colour space conversion on the way.
    material->SetVector(other, Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    const Color color = material->GetColor(other);
    EXPECT_EQ(0.1f, color.r);
    EXPECT_EQ(0.2f, color.g);
    EXPECT_EQ(0.3f, color.b);
    EXPECT_EQ(0.4f, color.a);
    EXPECT_EQ(0.3f, material->GetVector(Text("_Other")).z);

    material->set_color(Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(0.75f, NativeOf(material).GetColor(GetPropertyID("_Color")).b);
    // Scale and offset share one vector, with the scale in x and y and the offset in z and w.
    // Setting the scale second must keep the offset already there, which gives (2, 3, 0.5, 0.25).
    material->set_mainTextureOffset(Vector2(0.5f, 0.25f));
    material->set_mainTextureScale(Vector2(2, 3));
    EXPECT_EQ(Vector4f(2, 3, 0.5f, 0.25f), NativeOf(material).GetTextureScaleAndOffset(GetPropertyID("_MainTex")));
    EXPECT_EQ(0.25f, material->get_mainTextureOffset().y);
    EXPECT_EQ(3.0f, material->get_mainTextureScale().y);
    EXPECT_TRUE(material->HasProperty(Text("_Other")));
    EXPECT_FALSE(material->HasProperty(Text("_Missing")));
    // The log covers the whole test, so this also shows that asking HasProperty about a missing
    // name reports no error.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MaterialScriptApiTest, MissingPropertiesLogAndGiveDefaults)
{
    // Its shader has no _MainTex, so the main texture getters reach the missing-property path
    // without a made-up name.
    ZorvaEngine::Material* plain = NewMaterial("Test/Plain");
    ZorvaEngine::Material* colour = NewMaterial("Test/Color");
    // The call checks the returned default itself; the loop then checks that the error is the
    // single one logged.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::string error;
    };
    const Case cases[] = {
        {"GetFloat", [&] { EXPECT_EQ(0.0f, colour->GetFloat(Text("_NoSuchFloat"))); },
         "Material doesn't have a float or range property '_NoSuchFloat'"},
        {"GetColor", [&] { EXPECT_EQ(0.0f, colour->GetColor(Text("_NoSuchColor")).a); },
         "Material doesn't have a color property '_NoSuchColor'"},
        {"GetTexture", [&] { EXPECT_EQ(nullptr, colour->GetTexture(Text("_NoSuchTex"))); },
         "Material doesn't have a texture property '_NoSuchTex'"},
        {"mainTextureOffset",
         [&]
         {
             const Vector2 offset = plain->get_mainTextureOffset();
             EXPECT_EQ(0.0f, offset.x);
             EXPECT_EQ(0.0f, offset.y);
         },
         "Material doesn't have a texture property '_MainTex'"},
        {"mainTextureScale",
         [&]
         {
             // The defaults differ: a missing scale is 1 and a missing offset is 0, which together
             // leave texture coordinates unchanged.
             const Vector2 scale = plain->get_mainTextureScale();
             EXPECT_EQ(1.0f, scale.x);
             EXPECT_EQ(1.0f, scale.y);
         },
         "Material doesn't have a texture property '_MainTex'"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, because the comparison is with the complete list of errors and an
        // earlier entry would break it.
        m_Log->Clear();
        c.call();
        EXPECT_EQ(std::vector<std::string>{c.error}, Errors()) << c.what;
    }
}

TEST_F(MaterialScriptApiTest, CreationsAndCopies)
{
    // Needed for the material made from a string below, which is expected to end up with the error
    // shader.
    LoadErrorShader();
    ZorvaEngine::Material* source = NewMaterial("Test/Color");
    // Changed before the copy is made, so the copy has to carry over both the value and the
    // enabled keyword and not just the shader.
    source->SetFloat(Text("_Cutoff"), 0.75f);
    source->EnableKeyword(Text("KEY_OTHER"));

    ZorvaEngine::Material* copy = Kept(Tarvik::New<ZorvaEngine::Material>(source));
    EXPECT_EQ(0.75f, copy->GetFloat(Text("_Cutoff")));
    Tarvik::Array<Tarvik::String*>* keywords = copy->get_shaderKeywords();
    ASSERT_EQ(1, keywords->Length());
    EXPECT_EQ("KEY_OTHER", (*keywords)[0]->ToUtf8());
    // Assigning an empty array switches off the keywords that were on.
    copy->set_shaderKeywords(Tarvik::Array<Tarvik::String*>::New(0));
    EXPECT_EQ(0, copy->get_shaderKeywords()->Length());
    // The keyword is already off here; disabling it again must simply pass.
    copy->DisableKeyword(Text("KEY_OTHER"));

    m_Log->Clear();
    // A null source is logged rather than raised, and the target keeps its values, as the 0.75
    // below shows.
    copy->CopyPropertiesFromMaterial(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Trying to copy properties from null material."}, Errors());
    EXPECT_EQ(0.75f, copy->GetFloat(Text("_Cutoff")));

    m_Log->Clear();
    // The constructor still returns a usable object: it logs one error and falls back to the error
    // shader whatever the text says.
    ZorvaEngine::Material* fromString = Kept(Tarvik::New<ZorvaEngine::Material>(Text("Shader \"Old\" {}")));
    EXPECT_EQ(std::vector<std::string>{"Trying to create a material from string - this is no longer supported."},
              Errors());
    EXPECT_EQ(::Shader::GetErrorShader(), NativeOf(fromString).GetShader());

    struct Refusal
    {
        const char* parameter;
        std::function<void()> make;
    };
    // The casts choose the constructor, since a bare nullptr would fit several. The second row
    // passes a shader object that exists in script but was never tied to a native shader, and it
    // is refused just like null.
    const Refusal refusals[] = {
        {"shader", [&] { Tarvik::New<ZorvaEngine::Material>(static_cast<ZorvaEngine::Shader*>(nullptr)); }},
        {"shader", [&] { Tarvik::New<ZorvaEngine::Material>(Tarvik::New<ZorvaEngine::Shader>()); }},
        {"source", [&] { Tarvik::New<ZorvaEngine::Material>(static_cast<ZorvaEngine::Material*>(nullptr)); }},
    };
    // Materials are counted before and after the refusals: a constructor that created its native
    // material before checking the argument would leave one behind and raise the second count.
    dynamic_array<::Object*> before(kMemTempAlloc);
    FindObjectsOfType(TypeOf<::Material>(), before, true);
    for (const Refusal& refusal : refusals)
        EXPECT_EQ((std::pair<std::string, std::string>("ArgumentNullException", refusal.parameter)),
                  Raised(refusal.make));
    dynamic_array<::Object*> after(kMemTempAlloc);
    FindObjectsOfType(TypeOf<::Material>(), after, true);
    EXPECT_EQ(before.size(), after.size());
}

TEST_F(MaterialScriptApiTest, TexturesAreSetAndReadByName)
{
    ZorvaEngine::Material* material = NewMaterial("Test/Color");
    Texture2D* native = NewTexture();
    auto* texture = static_cast<ZorvaEngine::Texture*>(reinterpret_cast<Tarvik::Object*>(ScriptingWrapperFor(native)));
    // The variable has the base type Texture, so this confirms that the wrapper was made as the
    // more derived Texture2D.
    ASSERT_NE(nullptr, Tarvik::As<ZorvaEngine::Texture2D>(texture));
    material->SetTexture(Text("_MainTex"), texture);
    EXPECT_EQ(native, NativeOf(material).GetTexture(GetPropertyID("_MainTex")));
    // The texture was set under the name _MainTex and is read through mainTexture, which must
    // reach the same slot and return the same script object.
    EXPECT_EQ(texture, material->get_mainTexture());
    // Null is a valid value that empties the slot, and reading the slot then gives null.
    material->set_mainTexture(nullptr);
    EXPECT_EQ(nullptr, material->GetTexture(Text("_MainTex")));
}

TEST_F(MaterialScriptApiTest, PropertyBlockColoursFollowTheColourSpace)
{
    struct Case
    {
        int32_t colorSpace;
        float stored;
    };
    // In colour space 1 the sRGB value 0.5 becomes linear: ((0.5 + 0.055) / 1.055)^2.4 is about
    // 0.2140. In colour space 0 it is stored as given.
    const Case cases[] = {{1, 0.2140f}, {0, 0.5f}};
    const int32_t colourID = ZorvaEngine::Shader::PropertyToID(Text("_BlockColor"));
    const int32_t floatID = ZorvaEngine::Shader::PropertyToID(Text("_BlockFloat"));
    for (const Case& c : cases)
    {
        // Must be in force before SetColor, because the value is converted when it is set and the
        // sheet already holds the result.
        ColorSpaceScope space(c.colorSpace);
        auto* block = Tarvik::New<MaterialPropertyBlock>();
        block->SetColor(colourID, Color(0.5f, 0.5f, 0.5f, 0.5f));
        block->SetFloat(Text("_BlockFloat"), 0.5f);
        // Stays usable after Clear, which empties the sheet without replacing it, but not after
        // Dispose.
        ShaderPropertySheet& sheet = SheetOf(block);
        // Colours are filed as vector properties, so the search has to use that type. A negative
        // index means not found and must not reach GetValueOffset.
        const int32_t vector = sheet.FindPropertyIndex(colourID, kShaderPropVector);
        ASSERT_GE(vector, 0);
        const float* stored = sheet.ValueAt<float>(sheet.GetValueOffset(vector));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.stored, stored[i], 1e-4f) << c.colorSpace;
        // Alpha is compared exactly because it is left unconverted in both colour spaces, unlike
        // the three channels before it.
        EXPECT_EQ(0.5f, stored[3]) << c.colorSpace;
        const int32_t scalar = sheet.FindPropertyIndex(floatID, kShaderPropFloat);
        ASSERT_GE(scalar, 0);
        // A plain float of the same 0.5 stays as it is even in colour space 1; the conversion
        // belongs to SetColor.
        EXPECT_EQ(0.5f, *sheet.ValueAt<float>(sheet.GetValueOffset(scalar))) << c.colorSpace;

        block->Clear();
        EXPECT_EQ(0, sheet.GetPropertyCount());
        block->Dispose();
    }
}

TEST_F(MaterialScriptApiTest, APropertyBlockReleasesItsSheetOnce)
{
    auto* block = Tarvik::New<MaterialPropertyBlock>();
    // The address is taken now because Dispose clears m_Ptr and SheetOf could not reach the sheet
    // afterwards.
    ShaderPropertySheet* sheet = &SheetOf(block);
    EXPECT_EQ(1, sheet->GetRefCount());
    EXPECT_EQ(kMemRenderer.identifier, sheet->GetMemoryLabel().identifier);
    // A renderer's reference keeps the sheet alive, so the count shows how often the block let go of it.
    sheet->AddRef();
    block->Dispose();
    EXPECT_EQ(nullptr, block->m_Ptr);
    // The count is 2 after AddRef and 1 after the first Dispose. This second Dispose and the
    // Finalize after it find a null pointer and must leave it at 1.
    block->Dispose();
    block->Finalize();
    EXPECT_EQ(1, sheet->GetRefCount());
    // Gives back the reference the test took, now the last one on the sheet.
    sheet->Release();

    // A disposed block is reported as a null argument named _zorva_self, unlike a destroyed
    // material, whose members raise NullReferenceException.
    const std::pair<std::string, std::string> nullSelf("ArgumentNullException", "_zorva_self");
    EXPECT_EQ(nullSelf, Raised([&] { block->SetFloat(Text("_A"), 1.0f); }));
    EXPECT_EQ(nullSelf, Raised([&] { block->SetColor(0, Color(1, 1, 1, 1)); }));
    EXPECT_EQ(nullSelf, Raised([&] { block->Clear(); }));
    // The native destroy function must accept null as well, without help from the check in
    // Dispose.
    MaterialPropertyBlock_CUSTOM_DestroyImpl(nullptr);
}

TEST_F(MaterialScriptApiTest, MembersOfADestroyedMaterialRaiseNullReference)
{
    ZorvaEngine::Material* material = NewMaterial("Test/Color");
    // Deletes the native half alone. The script object can still be called, and both a getter and
    // a keyword change must raise.
    DeleteObjectAndUnregister(&NativeOf(material));
    EXPECT_EQ("NullReferenceException", Raised([&] { material->GetFloat(0); }).first);
    EXPECT_EQ("NullReferenceException", Raised([&] { material->EnableKeyword(Text("KEY_OTHER")); }).first);
}
} // namespace

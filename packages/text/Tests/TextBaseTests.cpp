// The text base's properties: every setter compares, raises its flags and asks for its rebuilds in order,
// through a text that records the virtual calls; linking, the material-backed colours and the pixel scale.

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/assets/RGX_ColorGradient.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_ShaderProps.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace textbasetest
{
// Drives the text base's properties through a subclass whose virtual hooks write to a log, so a
// setter's effect can be read back as a short string of letters and bracketed names. The fixture
// puts that recorder on new game objects, wipes what adding the component logged, and destroys the
// objects before the shared teardown runs. One table test covers flags, request order and repeated
// values; the others follow text and font size, linked chains, and values held by a material. Log
// and flags pile up until Clear, so an assertion sees everything since the last call of it.
constexpr const char* kImage = "TextBaseTests.dll";

// Records each virtual call as one letter (V, L, M, A for all) or a name, and what the flags held then.
class RecordingBase final : public Zorva::Text::RGX_TextBase
{
    TARVIK_CLASS(RecordingBase, Zorva::Text::RGX_TextBase)

public:
    // The four dirty requests append and do nothing else, so a setter sets off no further work and
    // the string keeps its order: "VL" means vertices were asked for first, then layout.
    void SetAllDirty() override { calls += "A"; }
    void SetLayoutDirty() override { calls += "L"; }
    void SetVerticesDirty() override { calls += "V"; }
    void SetMaterialDirty() override { calls += "M"; }
    void ResolveFontAsset() override { calls += "[font]"; }
    void AssignSharedMaterial(ZorvaEngine::Material* material) override
    {
        calls += "[shared]";
        // The override has to keep the material it is given: the material test later reads the
        // face colour and outline width back through the text and expects the material's values.
        m_sharedMaterial = material;
    }
    void AssignSharedMaterials(Tarvik::Array<ZorvaEngine::Material*>*) override { calls += "[materials]"; }
    // Compares the red channel alone. With white cached, setting (1, 2, 3, 4) compares 255 with 1
    // and logs "[face]"; a test colour whose red equals the cached one would log "[face:stored]"
    // although nothing was stored yet.
    void ApplyFaceColor(ZorvaEngine::Color32 c) override
    {
        // The component sees the value before the base stores it.
        calls += m_faceColor.r == c.r ? "[face:stored]" : "[face]";
    }
    void ApplyOutlineColor(ZorvaEngine::Color32) override { calls += "[outline]"; }
    void ApplyOutlineWidth(float) override { calls += "[width]"; }
    void ApplyDepthTest() override { calls += "[overlay]"; }
    void ApplyCulling() override { calls += "[culling]"; }
    void RefreshPadding() override { calls += "[padding]"; }
    void UpdateMarginSize() override { calls += "[margin]"; }
    using RGX_TextBase::MaterialPadding;
    using RGX_TextBase::RebuildNow;
    float MaterialPadding() override { return 2.5f; }
    void RebuildNow() override
    {
        calls += "[rebuild]";
        // Taken before the possible throw, so the mode seen during the layout is known for a
        // rebuild that raises as well.
        renderModeDuringRebuild = m_renderMode;
        if (raiseInRebuild)
            Tarvik::Throw<Tarvik::InvalidOperationException>();
    }

    // Spells the flags in the fixed order P, S, I, whatever order they were raised in. Expected
    // strings must follow it: "PSI" or "PI", never "IP".
    std::string Flags() const
    {
        return std::string(m_havePropertiesChanged ? "P" : "") + (m_isCalculateSizeRequired ? "S" : "") +
               (m_isInputParsingRequired ? "I" : "");
    }
    // Resets the log and the three flags together. Clearing only one of them would let an earlier
    // setter show up in the next assertion. The property values stay as they are.
    void Clear()
    {
        calls.clear();
        m_havePropertiesChanged = m_isCalculateSizeRequired = m_isInputParsingRequired = false;
    }

    std::string calls;
    // Starts at -1, which no test sets as a render mode, so reading 0 afterwards proves that the
    // rebuild really ran.
    int32_t renderModeDuringRebuild = -1;
    // Makes the next rebuilds throw after they have logged, to check that the caller restores its
    // state on the way out. It stays on until it is reset; Clear does not touch it.
    bool raiseInRebuild = false;
};
} // namespace textbasetest

TARVIK_REGISTER(textbasetest::RecordingBase, textbasetest::kImage, "Tests", "RecordingBase") {}

namespace
{
using namespace Zorva::Text;
using textbasetest::RecordingBase;
using ZorvaEngine::Color;
using ZorvaEngine::Color32;
using ZorvaEngine::Vector4;

class TextBaseTest : public texttest::TextAssetTest
{
protected:
    // The order matters: strings first, then the game objects that own the recorders, then the
    // base teardown, which shuts down the font engine and the fixtures below it.
    void TearDown() override
    {
        // Collector memory runs no destructors: the recorders' strings are freed here, while their objects live.
        for (RecordingBase* text : m_Texts)
            std::string().swap(text->calls);
        // Objects are looked up by instance ID instead of by a kept pointer, so one that is
        // already gone, for example destroyed along with its parent, gives null and is skipped.
        for (InstanceID id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        TextAssetTest::TearDown();
    }
    ::GameObject& Made(::GameObject& object)
    {
        m_Made.push_back(object.GetInstanceID());
        return object;
    }
    // The native object and its scripting wrapper are two different types with the same short
    // name. The cast is applied to the wrapper, not to the native address.
    static ZorvaEngine::GameObject* Wrap(::GameObject& object)
    {
        return reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
    }
    RecordingBase* NewText(::GameObject* parent = nullptr)
    {
        ::GameObject& object = Made(CreateGameObject("Text", "RectTransform", nullptr));
        if (parent != nullptr)
            Wrap(object)->get_transform()->SetParent(Wrap(*parent)->get_transform(), false);
        auto* text = Wrap(object)->AddComponent<RecordingBase>();
        // Adding the component can already raise flags and log requests. They are wiped here so
        // that a test starts from an empty record.
        text->Clear();
        // Registered for the teardown, which frees the log's buffer. A recorder made without this
        // helper would not have its string released there.
        m_Texts.push_back(text);
        return text;
    }

    std::vector<InstanceID> m_Made;
    std::vector<RecordingBase*> m_Texts;
};

// One property: a change, then the same value again (an equal value for setters that always run).
struct SetterCase
{
    const char* name;
    std::function<void(RecordingBase*)> set;
    const char* flags;
    const char* calls;
    // True when a second call with the same value must leave flags and log empty; false when the
    // setter does its work again regardless.
    bool compares;
};

// Runs the table in two passes per row: the first call must give the listed flags and requests,
// then the record is cleared and the same call is made again. A new setter is covered by adding
// one row.
TEST_F(TextBaseTest, EverySetterRaisesItsFlagsAndRequestsInOrderAndEqualValuesDoNothing)
{
    RGX_ShaderProps::InitPropertyIds();
    auto* gradient = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_ColorGradient>());
    // A row that compares has to pass a value other than the default, or its first call would
    // already do nothing. That is why richText and ignoreVisibility are set to false and
    // renderMode to 0: they start as true, true and 255. Rows marked false may pass the default,
    // as geometrySortingOrder does.
    const std::vector<SetterCase> cases = {
        {"text", [](RecordingBase* t) { t->set_text(Tarvik::String::New("Hi")); }, "PSI", "VL", true},
        {"isRightToLeftText", [](RecordingBase* t) { t->set_isRightToLeftText(true); }, "PSI", "VL", true},
        {"fontSharedMaterials", [](RecordingBase* t) { t->set_fontSharedMaterials(nullptr); }, "PI",
         "[materials]VM", false},
        {"color", [](RecordingBase* t) { t->set_color(Color(0.5f, 1, 1, 1)); }, "P", "V", true},
        {"alpha", [](RecordingBase* t) { t->set_alpha(0.5f); }, "P", "V", true},
        {"enableVertexGradient", [](RecordingBase* t) { t->set_enableVertexGradient(true); }, "P", "V", true},
        {"colorGradient", [](RecordingBase* t) { t->set_colorGradient({}); }, "P", "V", false},
        {"colorGradientPreset", [&](RecordingBase* t) { t->set_colorGradientPreset(gradient); }, "P", "V", false},
        {"spriteAsset", [](RecordingBase* t) { t->set_spriteAsset(nullptr); }, "PSI", "VL", false},
        {"tintAllSprites", [](RecordingBase* t) { t->set_tintAllSprites(true); }, "P", "V", true},
        {"overrideColorTags", [](RecordingBase* t) { t->set_overrideColorTags(true); }, "P", "V", true},
        {"faceColor", [](RecordingBase* t) { t->set_faceColor(Color32(1, 2, 3, 4)); }, "P", "[face]VM", true},
        {"outlineColor", [](RecordingBase* t) { t->set_outlineColor(Color32(1, 2, 3, 4)); }, "P", "[outline]V",
         true},
        {"outlineWidth", [](RecordingBase* t) { t->set_outlineWidth(0.25f); }, "P", "[width]V", true},
        {"fontWeight", [](RecordingBase* t) { t->set_fontWeight(700); }, "PSI", "VL", true},
        {"enableAutoSizing", [](RecordingBase* t) { t->set_enableAutoSizing(true); }, "", "VL", true},
        {"fontSizeMin", [](RecordingBase* t) { t->set_fontSizeMin(8); }, "", "VL", true},
        {"fontSizeMax", [](RecordingBase* t) { t->set_fontSizeMax(80); }, "", "VL", true},
        {"fontStyle", [](RecordingBase* t) { t->set_fontStyle(1); }, "PSI", "VL", true},
        {"alignment", [](RecordingBase* t) { t->set_alignment(514); }, "P", "V", true},
        {"characterSpacing", [](RecordingBase* t) { t->set_characterSpacing(2); }, "PS", "VL", true},
        {"wordSpacing", [](RecordingBase* t) { t->set_wordSpacing(2); }, "PS", "VL", true},
        {"lineSpacing", [](RecordingBase* t) { t->set_lineSpacing(2); }, "PS", "VL", true},
        {"lineSpacingAdjustment", [](RecordingBase* t) { t->set_lineSpacingAdjustment(2); }, "PS", "VL", true},
        {"paragraphSpacing", [](RecordingBase* t) { t->set_paragraphSpacing(2); }, "PS", "VL", true},
        {"characterWidthAdjustment", [](RecordingBase* t) { t->set_characterWidthAdjustment(2); }, "PS", "VL", true},
        {"enableWordWrapping", [](RecordingBase* t) { t->set_enableWordWrapping(true); }, "PSI", "VL", true},
        {"wordWrappingRatios", [](RecordingBase* t) { t->set_wordWrappingRatios(0.5f); }, "PS", "VL", true},
        {"overflowMode", [](RecordingBase* t) { t->set_overflowMode(3); }, "PS", "VL", true},
        {"isLinkedTextComponent", [](RecordingBase* t) { t->set_isLinkedTextComponent(true); }, "PS", "VL", false},
        {"enableKerning", [](RecordingBase* t) { t->set_enableKerning(true); }, "PS", "VL", true},
        {"extraPadding", [](RecordingBase* t) { t->set_extraPadding(true); }, "P", "[padding]V", true},
        {"richText", [](RecordingBase* t) { t->set_richText(false); }, "PSI", "VL", true},
        {"parseCtrlCharacters", [](RecordingBase* t) { t->set_parseCtrlCharacters(false); }, "PSI", "VL", true},
        {"isOverlay", [](RecordingBase* t) { t->set_isOverlay(true); }, "P", "[overlay]V", true},
        {"isOrthographic", [](RecordingBase* t) { t->set_isOrthographic(true); }, "P", "V", true},
        {"enableCulling", [](RecordingBase* t) { t->set_enableCulling(true); }, "P", "[culling]", true},
        {"ignoreRectMaskCulling", [](RecordingBase* t) { t->set_ignoreRectMaskCulling(true); }, "P", "", true},
        {"ignoreVisibility", [](RecordingBase* t) { t->set_ignoreVisibility(false); }, "P", "", true},
        {"horizontalMapping", [](RecordingBase* t) { t->set_horizontalMapping(1); }, "P", "V", true},
        {"verticalMapping", [](RecordingBase* t) { t->set_verticalMapping(1); }, "P", "V", true},
        {"mappingUvLineOffset", [](RecordingBase* t) { t->set_mappingUvLineOffset(1); }, "P", "V", true},
        {"renderMode", [](RecordingBase* t) { t->set_renderMode(0); }, "P", "", true},
        {"geometrySortingOrder", [](RecordingBase* t) { t->set_geometrySortingOrder(0); }, "P", "V", false},
        {"vertexBufferAutoSizeReduction", [](RecordingBase* t) { t->set_vertexBufferAutoSizeReduction(true); }, "P",
         "V", false},
        {"isVolumetricText", [](RecordingBase* t) { t->set_isVolumetricText(true); }, "PI", "VL", true},
        {"firstVisibleCharacter", [](RecordingBase* t) { t->set_firstVisibleCharacter(3); }, "P", "V", true},
        {"maxVisibleCharacters", [](RecordingBase* t) { t->set_maxVisibleCharacters(3); }, "P", "V", true},
        {"maxVisibleWords", [](RecordingBase* t) { t->set_maxVisibleWords(3); }, "P", "V", true},
        {"maxVisibleLines", [](RecordingBase* t) { t->set_maxVisibleLines(3); }, "PI", "V", true},
        {"useMaxVisibleDescender", [](RecordingBase* t) { t->set_useMaxVisibleDescender(false); }, "PI", "V", true},
        {"pageToDisplay", [](RecordingBase* t) { t->set_pageToDisplay(2); }, "P", "V", true},
        {"margin", [](RecordingBase* t) { t->set_margin(Vector4(1, 2, 3, 4)); }, "P", "[margin]V", true},
    };
    for (const SetterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new text per row, so that values left by one setter cannot turn the next row's change
        // into an equal value.
        RecordingBase* text = NewText();
        c.set(text);
        EXPECT_EQ(c.flags, text->Flags());
        EXPECT_EQ(c.calls, text->calls);
        text->Clear();
        c.set(text);
        if (c.compares)
        {
            EXPECT_EQ("", text->Flags()) << "same value";
            EXPECT_EQ("", text->calls) << "same value";
        }
        else
        {
            // Only the requests are compared on the second pass of these setters; their flags are
            // not checked again.
            EXPECT_EQ(c.calls, text->calls) << "always runs";
        }
    }
}

TEST_F(TextBaseTest, TextFontSizeAndDefaults)
{
    RecordingBase* text = NewText();
    // The text starts as null, not as an empty string, so code that reads it has to allow for
    // null.
    EXPECT_EQ(nullptr, text->get_text());
    EXPECT_FLOAT_EQ(36.0f, text->get_fontSize());
    EXPECT_EQ(257, text->get_alignment());
    EXPECT_EQ(99999, text->get_maxVisibleLines());
    EXPECT_TRUE(text->get_richText());
    EXPECT_TRUE(text->get_ignoreVisibility());
    EXPECT_EQ(255, text->get_outlineColor().a);
    EXPECT_EQ(0, text->get_outlineColor().r);

    text->set_text(Tarvik::String::New("Hi"));
    // Besides storing the string, the setter marks the text property as the source the next parse
    // reads from.
    EXPECT_EQ(RGX_TextBase::kTextProperty, text->m_inputSource);
    text->Clear();
    text->set_text(Tarvik::String::New("Hi"));
    EXPECT_EQ("", text->Flags() + text->calls) << "an equal string in another object";
    // The record is still empty here because the equal string before it did nothing, so "PSI" and
    // "VL" below come from the step to null alone.
    text->set_text(nullptr);
    EXPECT_EQ(nullptr, text->get_text());
    EXPECT_EQ(nullptr, text->m_oldText);
    EXPECT_EQ("PSI", text->Flags());
    EXPECT_EQ("VL", text->calls);

    // The properties-changed flag: a change asks for everything, clearing it too.
    text->Clear();
    text->set_havePropertiesChanged(true);
    // S is missing: this setter asks for new parsing and a full refresh but does not raise the
    // size flag itself.
    EXPECT_EQ("PI", text->Flags());
    EXPECT_EQ("A", text->calls);
    text->set_havePropertiesChanged(true);
    EXPECT_EQ("A", text->calls);
    // The record was not cleared in between, so the log grows from "A" to "AA": one request for
    // raising the flag, none for the repeat, one for lowering it.
    text->set_havePropertiesChanged(false);
    EXPECT_EQ("AA", text->calls);

    // Auto-sizing keeps the base size the layout starts from; without it both take the value.
    text->set_fontSize(20);
    // Auto-sizing is still off, so 20 goes into both the size and the base. After it is turned on,
    // 50 reaches the size only and the base stays at 20.
    EXPECT_FLOAT_EQ(20, text->m_fontSizeBase);
    text->set_enableAutoSizing(true);
    text->set_fontSize(50);
    EXPECT_FLOAT_EQ(50, text->get_fontSize());
    EXPECT_FLOAT_EQ(20, text->m_fontSizeBase);

    // Colours and margins below the threshold change nothing; a larger step does.
    text->Clear();
    // The alpha differs from the white default by 5e-6, which counts as equal, and so does the
    // margin step after it. A margin of 2e-5 is taken, so the threshold lies between the two.
    text->set_color(Color(1, 1, 1, 1 - 5e-6f));
    text->set_margin(Vector4(5e-6f, 0, 0, 0));
    EXPECT_EQ("", text->Flags() + text->calls);
    text->set_margin(Vector4(2e-5f, 0, 0, 0));
    EXPECT_EQ("[margin]V", text->calls);

    // Turning the linked mark off shows the text from its start; on leaves it.
    text->set_firstVisibleCharacter(4);
    text->set_isLinkedTextComponent(true);
    EXPECT_EQ(4, text->get_firstVisibleCharacter());
    text->set_isLinkedTextComponent(false);
    EXPECT_EQ(0, text->get_firstVisibleCharacter());
}

// Builds the chain a, b, d and then points a at c. The old target must lose its mark, its overflow
// mode and its offset, and must let go of its own target too.
TEST_F(TextBaseTest, RelinkingReleasesTheOldChainAndALoopEnds)
{
    RecordingBase* a = NewText();
    RecordingBase* b = NewText();
    RecordingBase* c = NewText();
    RecordingBase* d = NewText();
    a->set_linkedTextComponent(b);
    b->set_linkedTextComponent(d);
    // Values other than 0, so the zeros expected after the relink show a real reset and not the
    // defaults.
    b->set_overflowMode(6);
    b->set_firstVisibleCharacter(12);
    EXPECT_TRUE(b->get_isLinkedTextComponent());
    // Linking has dirtied the texts already; clearing them leaves only what the relink does.
    for (RecordingBase* t : {a, b, c, d})
        t->Clear();

    a->set_linkedTextComponent(c);
    EXPECT_EQ(0, b->get_overflowMode());
    EXPECT_EQ(nullptr, b->get_linkedTextComponent());
    EXPECT_FALSE(b->get_isLinkedTextComponent());
    EXPECT_EQ(0, b->get_firstVisibleCharacter());
    EXPECT_FALSE(d->get_isLinkedTextComponent()) << "B's own link was released first";
    EXPECT_TRUE(c->get_isLinkedTextComponent());
    // The new target reports the same flags and requests as the isLinkedTextComponent row of the
    // table.
    EXPECT_EQ("PS", c->Flags());
    EXPECT_EQ("VL", c->calls);
    EXPECT_EQ(c, a->get_linkedTextComponent());

    // The same component again still dirties A.
    a->Clear();
    a->set_linkedTextComponent(c);
    EXPECT_EQ("PS", a->Flags());
    EXPECT_EQ("VL", a->calls);

    // A loop of three: unlinking walks the loop once and ends.
    c->set_linkedTextComponent(d);
    // Closes the ring a, c, d, a. A release that followed links still in place would go round it
    // without end, so the test finishing at all is part of what it checks.
    d->set_linkedTextComponent(a);
    a->set_linkedTextComponent(nullptr);
    EXPECT_EQ(nullptr, a->get_linkedTextComponent());
    EXPECT_EQ(nullptr, c->get_linkedTextComponent());
    EXPECT_EQ(nullptr, d->get_linkedTextComponent());
    EXPECT_FALSE(c->get_isLinkedTextComponent());
    EXPECT_FALSE(d->get_isLinkedTextComponent());
}

TEST_F(TextBaseTest, MaterialColoursPixelScaleAndLayingOutWithoutRendering)
{
    // The property ids must be filled in before the material calls below, which pass them to
    // SetColor and SetFloat.
    RGX_ShaderProps::InitPropertyIds();
    RecordingBase* text = NewText();
    // Read before a material is assigned, so it also pins the starting value: green is 255 now and
    // must be 0 once the red material is in place.
    EXPECT_EQ(255, text->get_faceColor().g) << "cached white without a material";
    ZorvaEngine::Material* material = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
    material->SetColor(RGX_ShaderProps::PropFaceColor, Color(1, 0, 0, 1));
    material->SetFloat(RGX_ShaderProps::PropOutlineWidth, 0.3f);
    text->set_fontSharedMaterial(material);
    EXPECT_EQ("[shared]VM", text->calls);
    Color32 face = text->get_faceColor();
    EXPECT_EQ(255, face.r);
    EXPECT_EQ(0, face.g);
    // Looks at the field after the getter has run: reading the colour also refreshes the cached
    // copy, so green has gone from 255 to 0.
    EXPECT_EQ(0, text->m_faceColor.g) << "the material's colour is cached";
    EXPECT_FLOAT_EQ(0.3f, text->get_outlineWidth());

    // The font material: the same instance does nothing; null over a material raises before storing.
    text->Clear();
    text->set_fontMaterial(material);
    EXPECT_EQ("", text->calls);
    EXPECT_THROW(text->set_fontMaterial(nullptr), Tarvik::ThrownException);
    // The throw must leave the text as it was: the material set earlier is still there, not null.
    EXPECT_EQ(material, text->get_fontSharedMaterial());

    EXPECT_FLOAT_EQ(1.0f, text->get_pixelsPerUnit()) << "no canvas";

    // Laying out without rendering restores drawing, also when the layout raises.
    text->LayOutWithoutRendering(Tarvik::String::New("measure"));
    // 0 was in force during the layout and 255 is back afterwards. The measured string is not
    // undone: it stays as the text.
    EXPECT_EQ(0, text->renderModeDuringRebuild);
    EXPECT_EQ(255, text->get_renderMode());
    EXPECT_EQ("measure", text->get_text()->ToUtf8());
    text->raiseInRebuild = true;
    EXPECT_THROW(text->LayOutWithoutRendering(Tarvik::String::New("x")), Tarvik::ThrownException);
    // The first call had already put 255 back, so this shows that the mode is restored while the
    // exception passes through, not only on a normal return.
    EXPECT_EQ(255, text->get_renderMode());
}
} // namespace

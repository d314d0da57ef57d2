// GUI styles kept in a script component's fields: the component's stored form carries every value of the
// style's native record, a single style and an array of them, written whole and read by the fast pass or the
// tolerant one; the loaded component gets records of its own, and the texture and font references inside
// them are remapped.

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Tarvik/Array.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <string>

namespace imguitest
{
// Script side of the component under test. FilledSource() fills these fields on the stored
// component and the tests compare them on the loaded one. The two integers stand on either side of
// the styles, so a shift in the stream shows in a plain number.
class StyledBehaviour : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(StyledBehaviour, ZorvaEngine::MonoBehaviour)

public:
    int32_t before = 0;
    // Null until a test makes a style. The first test gives the loaded component one before
    // reading, to check that the same script object is kept and filled.
    ZorvaEngine::GUIStyle* style = nullptr;
    // An array of references, so an element can be null; FilledSource() leaves element 0 that way
    // to cover the case.
    Tarvik::Array<ZorvaEngine::GUIStyle*>* styles = nullptr;
    // A field after the styles: a style read short or long would move it.
    int32_t after = 0;
};
} // namespace imguitest

// StyledClass() looks the class up by these same assembly, namespace and class names, so a change
// here has to be made there too.
TARVIK_REGISTER(imguitest::StyledBehaviour, "ZorvaEngine.IMGUIModule.dll", "Tests", "StyledBehaviour")
{
    r.Field("before", &imguitest::StyledBehaviour::before);
    r.Field("style", &imguitest::StyledBehaviour::style);
    r.Field("styles", &imguitest::StyledBehaviour::styles);
    r.Field("after", &imguitest::StyledBehaviour::after);
}

namespace
{
using imguitest::StyledBehaviour;

::GUIStyle& NativeOf(ZorvaEngine::GUIStyle* style)
{
    // Gives the record itself, not a copy: a write through the reference changes what the script
    // style shows. There is no null check, so the style must exist and hold its record.
    return *static_cast<::GUIStyle*>(style->m_Ptr);
}

// Every stored value of the record set apart from its default; `seed` tells two styles apart.
void FillStyle(::GUIStyle& style, int32_t seed, int32_t textureID, int32_t fontID)
{
    // The tests use seeds 1 and 2. Seed 1 gives "panel", a left margin of 5 * 1 = 5 and a width of
    // 50 * 1 = 50; seed 2 gives "row", 10 and 100. The first test checks the values of seed 1 as
    // literals, so they change together.
    style.m_Name = seed == 1 ? "panel" : "row";
    // The texture goes into two of the eight states. The hover state gets a colour but no
    // background, which the remap test uses to check that an empty reference stays empty.
    style.m_Normal.m_Background = textureID;
    style.m_Hover.m_TextColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    // 1/8 and 2/8 are exact in binary, as are the other fractions here, so the comparison can ask
    // for equal floats without a tolerance.
    style.m_OnFocused.m_TextColor = ColorRGBAf(1.0f, 0.0f, float(seed) / 8, 0.5f);
    style.m_OnFocused.m_Background = textureID;
    // The four sides differ within each offset, so two sides swapped on the way would show. The
    // overflow is negative to check that the sign survives.
    style.m_Border = RectOffset{1, 2, 3, 4};
    style.m_Margin = RectOffset{5 * seed, 6, 7, 8};
    style.m_Padding = RectOffset{9, 10, 11, 12};
    style.m_Overflow = RectOffset{-1, -2, -3, -4};
    // Just a number to the record: the first test passes 0 for no font, the remap test passes a
    // texture's ID.
    style.m_Font = fontID;
    style.m_Alignment = 4;
    // Neighbouring flags get opposite values, here and for the two stretch flags, so a flag read
    // from its neighbour's place would be noticed.
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_Clipping = 1;
    style.m_ImagePosition = 2;
    style.m_ContentOffset = Vector2f(1.5f, -2.5f);
    style.m_FixedWidth = 50.0f * float(seed);
    style.m_FixedHeight = 20.0f;
    style.m_FontSize = 13;
    style.m_FontStyle = 2;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
}

// Uses EXPECT throughout, so one call reports all differing values instead of stopping at the
// first. A value added to the record needs a line here and a non-default value in FillStyle(), or
// its loss goes unseen.
void ExpectSameStoredValues(const ::GUIStyle& expected, const ::GUIStyle& actual)
{
    // Made into strings first, because comparing the two c_str() results directly would compare
    // addresses.
    EXPECT_EQ(std::string(expected.m_Name.c_str()), std::string(actual.m_Name.c_str()));
    // Both tables must list the states in the same order, as they are paired by index. A failure
    // reported for "state 7" is about m_OnFocused.
    const ::GUIStyleState* e[] = {&expected.m_Normal,   &expected.m_Hover,    &expected.m_Active,
                                  &expected.m_Focused,  &expected.m_OnNormal, &expected.m_OnHover,
                                  &expected.m_OnActive, &expected.m_OnFocused};
    const ::GUIStyleState* a[] = {&actual.m_Normal,   &actual.m_Hover,   &actual.m_Active,   &actual.m_Focused,
                                  &actual.m_OnNormal, &actual.m_OnHover, &actual.m_OnActive, &actual.m_OnFocused};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(e[i]->m_Background, a[i]->m_Background) << "state " << i;
        EXPECT_EQ(e[i]->m_TextColor, a[i]->m_TextColor) << "state " << i;
    }
    // Paired by index as well: "offset 0" is the border, 1 the margin, 2 the padding and 3 the
    // overflow.
    const RectOffset* eo[] = {&expected.m_Border, &expected.m_Margin, &expected.m_Padding, &expected.m_Overflow};
    const RectOffset* ao[] = {&actual.m_Border, &actual.m_Margin, &actual.m_Padding, &actual.m_Overflow};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(eo[i]->left, ao[i]->left) << "offset " << i;
        EXPECT_EQ(eo[i]->right, ao[i]->right) << "offset " << i;
        EXPECT_EQ(eo[i]->top, ao[i]->top) << "offset " << i;
        EXPECT_EQ(eo[i]->bottom, ao[i]->bottom) << "offset " << i;
    }
    EXPECT_EQ(expected.m_Font, actual.m_Font);
    EXPECT_EQ(expected.m_Alignment, actual.m_Alignment);
    EXPECT_EQ(expected.m_WordWrap, actual.m_WordWrap);
    EXPECT_EQ(expected.m_RichText, actual.m_RichText);
    EXPECT_EQ(expected.m_Clipping, actual.m_Clipping);
    EXPECT_EQ(expected.m_ImagePosition, actual.m_ImagePosition);
    EXPECT_EQ(expected.m_ContentOffset, actual.m_ContentOffset);
    EXPECT_EQ(expected.m_FixedWidth, actual.m_FixedWidth);
    EXPECT_EQ(expected.m_FixedHeight, actual.m_FixedHeight);
    EXPECT_EQ(expected.m_FontSize, actual.m_FontSize);
    EXPECT_EQ(expected.m_FontStyle, actual.m_FontStyle);
    EXPECT_EQ(expected.m_StretchWidth, actual.m_StretchWidth);
    EXPECT_EQ(expected.m_StretchHeight, actual.m_StretchHeight);
}

// Replaces one ID by another and hands back any other ID unchanged, including 0 for no reference
// as long as `from` is not 0 itself.
class MapIDs : public GenerateIDFunctor
{
public:
    MapIDs(InstanceID from, InstanceID to) : m_From(from), m_To(to) {}
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override { return id == m_From ? m_To : id; }

private:
    InstanceID m_From, m_To;
};

// Adds the script field transfer to the IMGUI fixture and keeps track of what the tests create.
// The base is set up first and torn down last, so it is still in place while the objects are
// destroyed.
class GUIStyleFieldTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::SetUp();
        // What the player installs at start-up: script components carry their fields.
        InstallScriptFieldTransfer();
        // The field tables as the script manager makes them once the assemblies are open (the GUI style's row
        // needs this module's assembly), and no command lists from before.
        CreateTransferFunctionScriptingTraits();
        SerializationCache::Clear();
        // The script asset a stored component names, as the build lists one per class.
        MonoScript* script = CreateMonoScriptForClass(StyledClass());
        ASSERT_NE(nullptr, script);
        // Kept as an ID. If the ASSERT above ends SetUp(), the ID stays kInstanceIDNone and
        // TearDown(), which gtest still runs, skips the script.
        m_Script = script->GetInstanceID();
    }
    void TearDown() override
    {
        // The holders go first, then the textures their styles refer to, and the script asset
        // named by the components last.
        for (GameObject* made : m_GameObjects)
            DestroyObjectHighLevel(made);
        for (Object* made : m_Objects)
            DestroyObjectHighLevel(made);
        if (m_Script != kInstanceIDNone)
            DestroyObjectByInstanceID(m_Script, false);
        // Cleared again so that no command list built during this test reaches the next one.
        SerializationCache::Clear();
        IMGUITest::TearDown();
    }
    static ScriptingClassPtr StyledClass()
    {
        return ScriptingClassLookup("ZorvaEngine.IMGUIModule.dll", "Tests", "StyledBehaviour");
    }
    ::MonoBehaviour& AddStyled()
    {
        // Recorded before the component is added, so the holder is cleaned up whatever comes of
        // AddComponent().
        GameObject& holder = CreateGameObjectWithHideFlags("Styled", true, 0, "Transform", nullptr);
        m_GameObjects.push_back(&holder);
        core::string error;
        auto* behaviour =
            static_cast<::MonoBehaviour*>(::AddComponent(holder, TypeOf<::MonoBehaviour>(), StyledClass(), &error));
        // A fatal ASSERT cannot be used in a function that returns a value, hence the EXPECT; the
        // text filled in by AddComponent() goes into the message.
        EXPECT_NE(nullptr, behaviour) << error.c_str();
        return *behaviour;
    }
    static StyledBehaviour* Script(::MonoBehaviour& behaviour)
    {
        // Asks the component for its script object on each call, which lets the first test compare
        // the object before and after a read.
        return ZorvaEngine::FromScriptingObject<StyledBehaviour>(behaviour.GetInstance());
    }
    template <class T> T& Make()
    {
        // The fixture destroys the object in TearDown(); the caller just borrows the reference.
        T* made = CreateObjectFromCode<T>();
        m_Objects.push_back(made);
        return *made;
    }
    // A component whose first style and second array element are filled, and whose first element is null.
    StyledBehaviour* FilledSource(::MonoBehaviour& behaviour, int32_t textureID, int32_t fontID)
    {
        StyledBehaviour* source = Script(behaviour);
        // The first test checks 17 and -23 as literals.
        source->before = 17;
        source->after = -23;
        source->style = Tarvik::New<ZorvaEngine::GUIStyle>();
        FillStyle(NativeOf(source->style), 1, textureID, fontID);
        source->styles = Tarvik::Array<ZorvaEngine::GUIStyle*>::New(2);
        source->styles->Items()[1] = Tarvik::New<ZorvaEngine::GUIStyle>();
        FillStyle(NativeOf(source->styles->Items()[1]), 2, textureID, fontID);
        return source;
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
    InstanceID m_Script = kInstanceIDNone;
};

TEST_F(GUIStyleFieldTest, AComponentsStoredFormCarriesItsStylesByEveryPass)
{
    // Drops what the set-up logged. The loop at the end of the test turns any entry logged from
    // here on into a failure.
    m_Log->Clear();
    const int32_t textureID = Make<Texture2D>().GetInstanceID();
    ::MonoBehaviour& stored = AddStyled();
    StyledBehaviour* source = FilledSource(stored, textureID, 0);
    ScriptingClassPtr klass = StyledClass();

    enum class Pass
    {
        Component, // the whole component written and read, as a saved scene holds it
        Fast,      // the stored bytes read back by the same layout, as a scene saved by this build is
        Tolerant,  // read through their description, as a file of another layout is
    };
    // The passes share one stored component but get a fresh loaded one each, so values read by one
    // pass cannot make the next one succeed.
    for (Pass pass : {Pass::Component, Pass::Fast, Pass::Tolerant})
    {
        SCOPED_TRACE(pass == Pass::Component ? "component" : pass == Pass::Fast ? "fast" : "tolerant");
        ::MonoBehaviour& loaded = AddStyled();
        StyledBehaviour* copy = Script(loaded);
        // The loaded component already holds a style: the stored values replace its record's.
        copy->style = Tarvik::New<ZorvaEngine::GUIStyle>();
        // Remembered to check after the read that the field still refers to this very object.
        ZorvaEngine::GUIStyle* existing = copy->style;
        // Holds the script fields alone. The component pass uses just its size; the other two read
        // it back.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter out(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(out);
        TransferScriptingObject(write, ZorvaEngine::ToScriptingObject(source), klass);
        // The writing has to be finished before the array is used: the reader is made over it and
        // its size marks the end of the range to read.
        ASSERT_TRUE(write.GetCachedWriter().FinishWriting());
        MemoryCacheReader cache(bytes);
        if (pass == Pass::Component)
        {
            dynamic_array<uint8_t> component(kMemTempAlloc);
            WriteObjectToVector(stored, component, kNoTransferInstructionFlags);
            // The component's form has data of its own besides the script fields, so it must be
            // strictly longer.
            EXPECT_LT(bytes.size(), component.size()) << "the component holds its fields";
            ReadObjectFromVector(loaded, component, kNoTransferInstructionFlags);
            ASSERT_EQ(copy, Script(loaded)) << "the component keeps its script object";
        }
        else if (pass == Pass::Fast)
        {
            FastBinaryRead read;
            read.GetCachedReader().InitRead(cache, 0, bytes.size());
            TransferScriptingObject(read, ZorvaEngine::ToScriptingObject(copy), klass);
            EXPECT_FALSE(read.GetCachedReader().HasReadOutOfBounds());
            // The fast pass relies on order and sizes alone, so ending exactly at the last byte
            // shows that reader and writer agree on the length.
            EXPECT_EQ(bytes.size(), size_t(read.GetCachedReader().GetPosition())) << "the whole stored form is read";
            read.GetCachedReader().End();
        }
        else
        {
            TypeTree tree;
            TypeTreeBuilder builder(tree, kNoTransferInstructionFlags);
            // The description comes from running the same transfer over the source with a builder
            // in place of the writer. The fields were written without a root, so one is opened by
            // hand here and again, under the same names, in the reader.
            builder.BeginTransfer("Base", "StyledBehaviour", nullptr, kNoTransferFlags);
            TransferScriptingObject(builder, ZorvaEngine::ToScriptingObject(source), klass);
            builder.EndTransfer();
            SafeBinaryRead read(kNoTransferInstructionFlags);
            read.InitSafeRead(cache, 0, bytes.size(), tree.Root());
            ASSERT_NE(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", "StyledBehaviour", nullptr, AcceptAnyType));
            TransferScriptingObject(read, ZorvaEngine::ToScriptingObject(copy), klass);
            read.EndTransfer();
            EXPECT_FALSE(read.GetCachedReader().HasReadOutOfBounds());
            read.GetCachedReader().End();
        }
        EXPECT_EQ(17, copy->before);
        EXPECT_EQ(-23, copy->after) << "the fields after the styles stay in step";
        ASSERT_EQ(existing, copy->style);
        // Must hold for the comparison below to mean anything: with a shared pointer a record
        // would be compared with itself.
        EXPECT_NE(source->style->m_Ptr, copy->style->m_Ptr) << "each component has its own record";
        ExpectSameStoredValues(NativeOf(source->style), NativeOf(copy->style));
        // Scripts see the loaded values through the style's views.
        EXPECT_EQ("panel", copy->style->get_name()->ToUtf8());
        EXPECT_EQ(50.0f, copy->style->get_fixedWidth());
        EXPECT_EQ(5, copy->style->get_margin()->get_left());
        ASSERT_NE(nullptr, copy->styles);
        ASSERT_EQ(2, copy->styles->Length());
        // A null element is stored as a fresh style and comes back as one.
        ASSERT_NE(nullptr, copy->styles->Items()[0]);
        // Element 0 was null in the source, so it is compared with a default-constructed record.
        ExpectSameStoredValues(::GUIStyle(), NativeOf(copy->styles->Items()[0]));
        ASSERT_NE(nullptr, copy->styles->Items()[1]);
        ExpectSameStoredValues(NativeOf(source->styles->Items()[1]), NativeOf(copy->styles->Items()[1]));
        EXPECT_EQ("row", copy->styles->Items()[1]->get_name()->ToUtf8());

        // Changing the loaded style leaves the stored one alone.
        NativeOf(copy->style).m_FixedWidth = 7;
        // Comes last in the pass because it alters the loaded record; the source must stay as it
        // was for the passes that follow.
        EXPECT_EQ(50.0f, NativeOf(source->style).m_FixedWidth);
    }
    for (const LogCapture::Entry& entry : m_Log->Entries())
        ADD_FAILURE() << entry.message;
}

TEST_F(GUIStyleFieldTest, TextureAndFontReferencesInsideStoredStylesAreRemapped)
{
    Texture2D& oldTexture = Make<Texture2D>();
    Texture2D& newTexture = Make<Texture2D>();
    ::MonoBehaviour& behaviour = AddStyled();
    // The old texture's ID is stored as the font as well, so a single mapping covers both kinds of
    // reference.
    StyledBehaviour* styled = FilledSource(behaviour, oldTexture.GetInstanceID(), oldTexture.GetInstanceID());
    // A copy, not a reference: the remap changes the record in place, and the old values are
    // needed afterwards.
    const ::GUIStyle before = NativeOf(styled->style);

    MapIDs map(oldTexture.GetInstanceID(), newTexture.GetInstanceID());
    ReferenceRemapTransfer remap(kNoTransferInstructionFlags, map, true);
    // The component's own remap, as loading and instantiating run it.
    behaviour.TransferRemapPPtr(remap);

    // Element 0 of the array is left out, since FilledSource() left it null.
    for (ZorvaEngine::GUIStyle* style : {styled->style, styled->styles->Items()[1]})
    {
        const ::GUIStyle& record = NativeOf(style);
        EXPECT_EQ(newTexture.GetInstanceID(), record.m_Normal.m_Background);
        EXPECT_EQ(newTexture.GetInstanceID(), record.m_OnFocused.m_Background);
        EXPECT_EQ(newTexture.GetInstanceID(), record.m_Font);
        EXPECT_EQ(0, record.m_Hover.m_Background) << "no reference stays none";
    }
    // Nothing but the references changed.
    ::GUIStyle expected = before;
    // The texture was stored in these three places, so the copy taken before the remap, with just
    // them replaced, must equal the whole record.
    expected.m_Normal.m_Background = expected.m_OnFocused.m_Background = expected.m_Font = newTexture.GetInstanceID();
    ExpectSameStoredValues(expected, NativeOf(styled->style));
}
} // namespace

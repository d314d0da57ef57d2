// The text-rendering internal calls as scripts reach them by name: the generator's life, populate and its
// error word, the list copies into script lists, the exceptions for missing lists and natives, and the 3D
// text and font natives. Small script classes stand in for the module's element records.

#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/Tests/TextLayoutTestSupport.h"
#include "Modules/TextRendering/TextRenderingBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace textbindingtest
{
// Opaque bytes of the size of one native vertex. The list copy moves raw memory, so the size must
// match the native element exactly; the test compares all 76 bytes.
struct Vertex
{
    TARVIK_STRUCT(Vertex)
    uint8_t bytes[76];
};
// The first four bytes are the cursor's x as a float, which is the one value that a test reads out
// of it.
struct CharInfo
{
    TARVIK_STRUCT(CharInfo)
    uint8_t bytes[12];
};
// Only the number of lines is checked, so the content stays opaque.
struct LineInfo
{
    TARVIK_STRUCT(LineInfo)
    uint8_t bytes[16];
};
} // namespace textbindingtest

// The three structs are registered under the engine's namespace and element names, but in an
// assembly of the tests' own.
TARVIK_REGISTER(textbindingtest::Vertex, "TextBindingTests.dll", "ZorvaEngine", "UIVertex") {}
TARVIK_REGISTER(textbindingtest::CharInfo, "TextBindingTests.dll", "ZorvaEngine", "UICharInfo") {}
TARVIK_REGISTER(textbindingtest::LineInfo, "TextBindingTests.dll", "ZorvaEngine", "UILineInfo") {}

namespace
{
using namespace textlayouttest;
using namespace textbindingtest;

// Runs the call and returns "Class: message" for a script exception, or an empty string if nothing
// was raised. A missing message leaves the part after the colon empty. C++ exceptions of other
// types pass through.
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& thrown)
    {
        Tarvik::String* message = thrown.Get()->GetMessage();
        return std::string(thrown.Get()->GetClass()->Name()) + ": " + (message != nullptr ? message->ToUtf8() : "");
    }
    return "";
}

// F is the function type of the internal call. The cast is unchecked, so the name and the type
// given must belong together.
template <class F> F* Resolve(const char* name)
{
    return reinterpret_cast<F*>(Tarvik::ResolveInternalCall(name));
}

// Only changes the pointer type; the bindings work on the same object, so a list filled by a call
// can be read through the original pointer.
ScriptingObjectPtr ToScript(Tarvik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// Calls the bindings by name, as scripts do. The fixture owns at most one native generator at a
// time and destroys it through the same bindings.
class TextRenderingBindingsTest : public TextLayoutFixture
{
public:
    static void SetUpTestSuite()
    {
        // The test framework calls only the most derived version of this static function, so the
        // base's has to be called by hand. The script domain is then started once for the whole
        // suite.
        TextLayoutFixture::SetUpTestSuite();
        scriptingtest::StartScriptDomain("Text Rendering Bindings Domain");
    }

protected:
    void SetUp() override
    {
        TextLayoutFixture::SetUp();
        // Names can be resolved only after this, and both the tests and TearDown depend on it.
        RegisterAllInternalCalls();
    }
    void TearDown() override
    {
        // The generator comes from an internal call and not from the fixture's object lists, so it
        // is destroyed here. Tests that made none leave the pointer null.
        if (m_Native != nullptr)
            Resolve<TextGenerator_Internal_Destroy_Function>("ZorvaEngine.TextGenerator::Internal_Destroy")(m_Native);
        TextLayoutFixture::TearDown();
    }
    // A script generator holding a new native one.
    ScriptingObjectPtr NewGenerator()
    {
        // m_Native holds a single pointer, so a test should call this once: a second call would
        // replace the first generator, and TearDown would destroy only the later one.
        m_Native = Resolve<TextGenerator_Internal_Create_Function>("ZorvaEngine.TextGenerator::Internal_Create")();
        return scriptingtest::NewWrapper(m_Native);
    }
    // Lays the text out with fixed settings in a 300 x 100 rectangle; only text and font vary. A
    // null font is passed on as a null script object, to provoke the error. Returns whether the
    // call succeeded, with the error word in the last argument.
    bool Populate(ScriptingObjectPtr generator, const char* text, TextRendering::Font* font, uint32_t& error)
    {
        ScriptingObjectPtr fontObject = font != nullptr ? scriptingtest::NewWrapper(font) : nullptr;
        const ColorRGBAf white(1, 1, 1, 1);
        auto* populate = Resolve<TextGenerator_Populate_Internal_Injected_Function>(
            "ZorvaEngine.TextGenerator::Populate_Internal_Injected");
        // The 300 and 100 are the extents that the tests read back. The colour is passed by
        // address, as the injected form of the call expects.
        return populate(generator, reinterpret_cast<ScriptingStringPtr>(Tarvik::String::New(text)), fontObject, &white,
                        0, 1, 1, 0, 1, 0, 10, 40, 0, 0, 0, 0, 300, 100, 0, 1, 0, 0, &error) != 0;
    }

    // Untyped, as the create and destroy calls handle it; a test that looks inside casts it to
    // NativeTextGenerator.
    void* m_Native = nullptr;
};

TEST_F(TextRenderingBindingsTest, PopulateCountsExtentsAndErrors)
{
    TextRendering::Font& font = MetricFont();
    ScriptingObjectPtr generator = NewGenerator();
    auto* characters =
        Resolve<TextGenerator_get_characterCount_Function>("ZorvaEngine.TextGenerator::get_characterCount");
    auto* lines = Resolve<TextGenerator_get_lineCount_Function>("ZorvaEngine.TextGenerator::get_lineCount");
    auto* extents =
        Resolve<TextGenerator_get_rectExtents_Injected_Function>("ZorvaEngine.TextGenerator::get_rectExtents_Injected");
    // Stops the test before a null function pointer is called.
    ASSERT_NE(nullptr, characters);
    EXPECT_EQ(0, characters(generator)) << "before any populate";
    // A value that success does not produce, so the 0 expected below must have been written by the
    // call.
    uint32_t error = 99;
    ASSERT_TRUE(Populate(generator, "", &font, error));
    EXPECT_EQ(0u, error);
    EXPECT_EQ(1, characters(generator)) << "the empty string has its end position";
    // Two letters, the line break, two letters and the end position make 6 characters on 2 lines.
    ASSERT_TRUE(Populate(generator, "ab\ncd", &font, error));
    EXPECT_EQ(6, characters(generator));
    EXPECT_EQ(2, lines(generator));
    // Starts with ones, so an x of 0 shows that the call filled in the whole rectangle and not
    // just its size.
    Rectf rect(1, 1, 1, 1);
    extents(generator, &rect);
    EXPECT_NEAR(300, rect.width, 0.01f);
    EXPECT_NEAR(100, rect.height, 0.01f);
    EXPECT_EQ(0, rect.x);

    // No font: error 4, the previous extents stay, the counts read 0 while invalid.
    EXPECT_FALSE(Populate(generator, "x", nullptr, error));
    EXPECT_EQ(4u, error);
    // Starts at zero, so equality with the earlier rectangle proves that the old extents were
    // written out again after the failure.
    Rectf after(0, 0, 0, 0);
    extents(generator, &after);
    EXPECT_EQ(rect, after);
    EXPECT_EQ(0, characters(generator));
    EXPECT_EQ(0, lines(generator));

    // A null generator.
    EXPECT_EQ("ArgumentNullException: Value cannot be null.\nParameter name: _zorva_self",
              RaisedBy([&] { characters(scriptingtest::NewWrapper(nullptr)); }))
        << "raised for the generator's own pointer";
}

TEST_F(TextRenderingBindingsTest, ListCopiesReplaceShortArraysKeepLongOnesAndRaiseForNull)
{
    TextRendering::Font& font = MetricFont();
    ScriptingObjectPtr generator = NewGenerator();
    uint32_t error = 0;
    ASSERT_TRUE(Populate(generator, "ab", &font, error));
    auto* vertices =
        Resolve<TextGenerator_GetVerticesInternal_Function>("ZorvaEngine.TextGenerator::GetVerticesInternal");
    auto* characters =
        Resolve<TextGenerator_GetCharactersInternal_Function>("ZorvaEngine.TextGenerator::GetCharactersInternal");
    auto* lines = Resolve<TextGenerator_GetLinesInternal_Function>("ZorvaEngine.TextGenerator::GetLinesInternal");

    // Room for 2 elements is too little for the 12 vertices, which are four for each of the two
    // letters and four for the end position. The list must therefore get a new array.
    auto* vertexList = Tarvik::New<Tarvik::List<Vertex>>(2);
    vertices(generator, ToScript(vertexList));
    ASSERT_EQ(12, vertexList->Count());
    EXPECT_EQ(12, vertexList->Capacity()) << "a new array of exactly the count";
    const auto& native = static_cast<TextRendering::NativeTextGenerator*>(m_Native)->m_Vertices;
    // Element 4 is the first vertex of the second quad, 304 bytes into the array, so the
    // comparison checks the element size as well as the content.
    EXPECT_EQ(0, std::memcmp(&(*vertexList)[4], &native[4], 76));

    auto* large = Tarvik::New<Tarvik::List<CharInfo>>(50);
    // Remembered before the copy, to tell whether the list still uses the same array afterwards.
    // Its 50 places are more than the 3 characters need.
    Tarvik::Array<CharInfo>* backing = large->Items();
    characters(generator, ToScript(large));
    EXPECT_EQ(3, large->Count());
    EXPECT_EQ(backing, large->Items()) << "a larger array is kept";
    float x = 0;
    // The second character's cursor stands one advance of 8 pixels to the right of the first.
    std::memcpy(&x, (*large)[1].bytes, 4);
    EXPECT_FLOAT_EQ(8, x);

    auto* lineList = Tarvik::New<Tarvik::List<LineInfo>>();
    lines(generator, ToScript(lineList));
    EXPECT_EQ(1, lineList->Count());
    // Copies ignore validity: after a failed populate the last results are copied.
    EXPECT_FALSE(Populate(generator, "x", nullptr, error));
    // The line count getter would read 0 in this state, but the copy still delivers the one line
    // of "ab".
    lines(generator, ToScript(lineList));
    EXPECT_EQ(1, lineList->Count());

    EXPECT_EQ("ArgumentException: The vertices list cannot be null", RaisedBy([&] { vertices(generator, nullptr); }));
    EXPECT_EQ("ArgumentException: The characters list cannot be null",
              RaisedBy([&] { characters(generator, nullptr); }));
    EXPECT_EQ("ArgumentException: The lines list cannot be null", RaisedBy([&] { lines(generator, nullptr); }));
}

TEST_F(TextRenderingBindingsTest, TextMeshAndFontNatives)
{
    TextRendering::Font& font = MetricFont();
    ScriptingObjectPtr fontObject = scriptingtest::NewWrapper(&font);
    // The metric font is a static one with a fixed size of 16, so it answers only for the
    // characters it has glyphs for.
    EXPECT_EQ(0, Resolve<Font_get_dynamic_Function>("ZorvaEngine.Font::get_dynamic")(fontObject));
    EXPECT_EQ(16, Resolve<Font_get_fontSize_Function>("ZorvaEngine.Font::get_fontSize")(fontObject));
    EXPECT_EQ(1, Resolve<Font_HasCharacter_Function>("ZorvaEngine.Font::HasCharacter")(fontObject, 'a'));
    EXPECT_EQ(0, Resolve<Font_HasCharacter_Function>("ZorvaEngine.Font::HasCharacter")(fontObject, 0x4e2d));
    // No material has been given to the font in this test, and that reads as null rather than
    // raising an exception.
    EXPECT_EQ(nullptr, Resolve<Font_get_material_Function>("ZorvaEngine.Font::get_material")(fontObject));

    GameObject& go = NewGameObject("Text");
    TextRenderingPrivate::TextMesh& text = AddComponent<TextRenderingPrivate::TextMesh>(go);
    text.m_Font = &font;
    ScriptingObjectPtr textObject = scriptingtest::NewWrapper(&text);
    // The setter alone must build the mesh: there is no renderer and no call to ApplyToMesh. Three
    // glyphs of four vertices give the 12 below.
    Resolve<TextMesh_set_text_Function>("ZorvaEngine.TextMesh::set_text")(
        textObject, reinterpret_cast<ScriptingStringPtr>(Tarvik::String::New("abc")));
    EXPECT_EQ("abc", std::string(text.GetText().c_str()));
    EXPECT_EQ(12u, text.GetMesh()->GetVertexCount());
    Resolve<TextMesh_set_alignment_Function>("ZorvaEngine.TextMesh::set_alignment")(textObject, 2);
    EXPECT_EQ(2, Resolve<TextMesh_get_alignment_Function>("ZorvaEngine.TextMesh::get_alignment")(textObject));

    // A script object whose native object is gone.
    ScriptingObjectPtr gone = scriptingtest::NewWrapper(nullptr);
    // The wrapper exists but its native pointer is null, and getters and setters of both classes
    // must raise for it. The name has to stand at position 0 of the result; a call that raises
    // nothing returns an empty string and fails the check too.
    for (const std::function<void()>& call :
         std::vector<std::function<void()>>{
             [&] { Resolve<TextMesh_get_alignment_Function>("ZorvaEngine.TextMesh::get_alignment")(gone); },
             [&] { Resolve<TextMesh_set_alignment_Function>("ZorvaEngine.TextMesh::set_alignment")(gone, 1); },
             [&] { Resolve<Font_get_fontSize_Function>("ZorvaEngine.Font::get_fontSize")(gone); },
             [&] { Resolve<Font_HasCharacter_Function>("ZorvaEngine.Font::HasCharacter")(gone, 'a'); },
         })
        EXPECT_EQ(0u, RaisedBy(call).find("NullReferenceException"));
    // This fixture keeps no list of game objects, so the test destroys its own while the font is
    // still there.
    DestroyGameObject(go);
}
} // namespace

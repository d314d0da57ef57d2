// The glyph engine's records crossing to scripts: borrowed arrays, copies back from moved arrays, the face
// information, and the exception when an element class is missing.

#include "Modules/TextCore/Native/FontEngine/FontEngineMarshalling.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/String.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace TextCore;

// Takes a plain function pointer, so the lambdas passed in cannot capture. Exceptions of other
// types pass through and fail the test.
std::string RaisedMessage(void (*action)())
{
    try
    {
        action();
    }
    catch (const Tarvik::ThrownException& e)
    {
        return e.Get()->GetMessage()->ToUtf8();
    }
    return "";
}

class FontEngineMarshallingTest : public EngineTest
{
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        scriptingtest::StartScriptDomain("Font Engine Marshalling Domain");
    }
};

// The arrays are null on purpose: the MarshalledArray constructor checks the element class before
// it looks at the array, so the lookup is tested alone.
TEST_F(FontEngineMarshallingTest, ElementClassesComeFromTheTextCoreModuleAndAMissingOneRaises)
{
    // The script module's records are found; a class it does not declare raises the unmarshal exception.
    EXPECT_EQ("", RaisedMessage([] { MarshalledArray<GlyphMarshallingStruct> glyphs(nullptr); }));
    EXPECT_EQ("", RaisedMessage([] { MarshalledArray<GlyphRect> rects(nullptr); }));
    EXPECT_EQ("", RaisedMessage([] { MarshalledArray<GlyphPairAdjustmentRecord> pairs(nullptr); }));
    EXPECT_EQ("", RaisedMessage([] { GetMarshallingElementClass("ZorvaEngine.TextCore", "FaceInfo"); }));
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!",
              RaisedMessage([] { GetMarshallingElementClass("ZorvaEngine.TextCore", "GlyphOutline"); }));
}

TEST_F(FontEngineMarshallingTest, ArraysBorrowTheScriptMemoryAndCopyBackWhenMoved)
{
    // uint32_t is the one element type that skips the class check, so a core library class is
    // enough here.
    ScriptingClassPtr uint32Class = ScriptingClassFromName(ScriptingCorlibImage(), "System", "UInt32");
    ASSERT_NE(nullptr, uint32Class);
    // Element size 4 and length 3, matching uint32_t.
    ScriptingArrayPtr array = ScriptingArrayNew(uint32Class, 4, 3);
    uint32_t* script = static_cast<uint32_t*>(ScriptArrayData(array));
    {
        MarshalledArray<uint32_t> indices(array);
        ASSERT_EQ(3u, indices.Native().size());
        EXPECT_EQ(script, indices.Native().data()) << "the native array borrows the script's memory";
        // Writes straight into script memory. CopyBack then finds equal pointers and returns at
        // once.
        indices.Native()[1] = 7;
        indices.CopyBack();
        EXPECT_EQ(7u, script[1]);
    }
    {
        // Growing moves the native array; the script array gets back what fits.
        MarshalledArray<uint32_t> indices(array);
        // The borrowed memory has room for three elements, so a fourth forces the array into
        // memory of its own.
        indices.Native().push_back(99);
        // If the array had not moved, the writes below would reach the script array directly and
        // prove nothing about the copy.
        ASSERT_NE(script, indices.Native().data());
        indices.Native()[0] = 5;
        indices.Native()[2] = 11;
        EXPECT_EQ(0u, script[0]) << "nothing reaches the script array before the copy";
        // Copies the smaller of 4 native and 3 script elements, so the appended 99 is dropped.
        indices.CopyBack();
        EXPECT_EQ(5u, script[0]);
        // The 7 from the first block survives because growing carried the old elements along.
        EXPECT_EQ(7u, script[1]);
        EXPECT_EQ(11u, script[2]);
    }
    // With no script memory nothing is borrowed: the native array stays empty and CopyBack returns
    // early.
    MarshalledArray<uint32_t> none(nullptr);
    EXPECT_TRUE(none.Native().empty());
    none.CopyBack();
}

// The seventeen values are pointSize plus the 16 floats.
TEST_F(FontEngineMarshallingTest, FaceInformationBecomesScriptStringsAndSeventeenValues)
{
    FaceInfo info;
    info.familyName = core::string("DejaVu Sans");
    info.styleName = core::string("Book");
    info.pointSize = 32;
    // The nonzero values differ from one another, so a swapped slot shows up in the checks.
    info.scale = 1.0f;
    info.lineHeight = 37.5f;
    info.baseline = 0.0f;
    info.descentLine = -7.5f;
    info.tabWidth = 10.0f;
    ScriptFaceInfo out;
    MarshalFaceInfo(info, out);
    EXPECT_EQ(core::string("DejaVu Sans"), ScriptingStringToUtf8(out.familyName));
    EXPECT_EQ(core::string("Book"), ScriptingStringToUtf8(out.styleName));
    EXPECT_EQ(32, out.pointSize);
    EXPECT_FLOAT_EQ(1.0f, out.values[0]);
    EXPECT_FLOAT_EQ(37.5f, out.values[1]);
    // Slot 6 is descentLine and slot 15 tabWidth; with slots 0 and 1 they pin both ends and the
    // middle of the order.
    EXPECT_FLOAT_EQ(-7.5f, out.values[6]);
    EXPECT_FLOAT_EQ(10.0f, out.values[15]);
}
} // namespace

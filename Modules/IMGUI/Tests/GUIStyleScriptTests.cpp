// Script styles over their native records: the state and offset wrappers are cached views into the style,
// indices outside the records are refused, a standalone state starts black, and whether the height follows
// the width.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Export/IMGUI/GUIStyleBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

namespace
{
using scriptingtest::RaisedBy;

// Fixture for tests that act through the script-side style and then check the native record behind
// it.
class GUIStyleScriptTest : public IMGUITest
{
protected:
    // Returns a live alias of the record, so it shows what the script setters wrote. The cast is
    // unchecked: the style must still hold its pointer.
    static ::GUIStyle& NativeOf(ZorvaEngine::GUIStyle* style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }
};

TEST_F(GUIStyleScriptTest, StateAndOffsetWrappersAreCachedViewsIntoTheStyle)
{
    ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
    ScriptingObjectPtr self = ZorvaEngine::ToScriptingObject(style);
    // Subtracting as char pointers gives a distance in bytes, so neighbouring indices must lie
    // exactly one record apart.
    EXPECT_EQ(sizeof(::GUIStyleState), size_t(reinterpret_cast<char*>(GUIStyle_CUSTOM_GetStyleStatePtr(self, 1)) -
                                              reinterpret_cast<char*>(GUIStyle_CUSTOM_GetStyleStatePtr(self, 0))));
    // These compare wrapper addresses: a getter that built a new wrapper on each call would fail
    // here.
    EXPECT_EQ(style->get_normal(), style->get_normal());
    EXPECT_EQ(style->get_margin(), style->get_margin());
    EXPECT_NE(style->get_normal(), style->get_hover());
    // The wrapper points at the field inside the style, not at a copy, which is why the writes
    // below land in the style.
    EXPECT_EQ(static_cast<void*>(&NativeOf(style).m_OnFocused), style->get_onFocused()->m_Ptr);
    style->get_margin()->set_left(3);
    style->get_overflow()->set_bottom(-2);
    EXPECT_EQ(3, NativeOf(style).m_Margin.left);
    EXPECT_EQ(-2, NativeOf(style).m_Overflow.bottom);
    // Each colour channel gets a different value, so a swapped channel would show up in the green
    // one.
    style->get_hover()->set_textColor(ZorvaEngine::Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(0.5f, NativeOf(style).m_Hover.m_TextColor.g);
    style->set_name(imguitest::Text("box"));
    EXPECT_EQ("box", style->get_name()->ToUtf8());
    EXPECT_EQ("box", NativeOf(style).m_Name);
}

TEST_F(GUIStyleScriptTest, IndicesOutsideTheRecordsAreRefusedAndChangeNothing)
{
    ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
    ScriptingObjectPtr self = ZorvaEngine::ToScriptingObject(style);
    // No member is zero, so a refused assignment that still wrote into one of the records would
    // break the zero check below.
    const ::RectOffset offset{1, 2, 3, 4};
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // The bad indices sit just past the ends: states run from 0 to 7 and offsets from 0 to 3.
    const Case cases[] = {
        {"state 8", [&] { GUIStyle_CUSTOM_GetStyleStatePtr(self, 8); }},
        {"state -1", [&] { GUIStyle_CUSTOM_GetStyleStatePtr(self, -1); }},
        {"offset 4", [&] { GUIStyle_CUSTOM_GetRectOffsetPtr(self, 4); }},
        {"assign 4", [&] { GUIStyle_CUSTOM_AssignRectOffset(self, 4, &offset); }},
        {"assign -1", [&] { GUIStyle_CUSTOM_AssignRectOffset(self, -1, &offset); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ("ArgumentException", RaisedBy(c.call).className) << c.name;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, NativeOf(style).GetRectOffsetPtr(i)->left) << i;
    // The last valid index takes the same argument and reaches the overflow record, so the
    // refusals above come from the index alone.
    GUIStyle_CUSTOM_AssignRectOffset(self, 3, &offset);
    EXPECT_EQ(4, NativeOf(style).m_Overflow.bottom);

    // Index 0 is valid, so only the null self can raise here, and it has its own exception class.
    const scriptingtest::RaisedException nullSelf = RaisedBy([] { GUIStyle_CUSTOM_GetStyleStatePtr(nullptr, 0); });
    EXPECT_EQ("ArgumentNullException", nullSelf.className);
    EXPECT_EQ("_zorva_self", nullSelf.paramName);
    GUIStyle_CUSTOM_Internal_Destroy(nullptr);
}

TEST_F(GUIStyleScriptTest, AStandaloneStateStartsBlackWithoutBackground)
{
    ZorvaEngine::GUIStyleState* state = Tarvik::New<ZorvaEngine::GUIStyleState>();
    // This reference reaches into the native record, so it is read only before Finalize clears the
    // pointer.
    const ::GUIStyleState& record = *static_cast<::GUIStyleState*>(state->m_Ptr);
    EXPECT_EQ(0, record.m_Background);
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), record.m_TextColor);
    state->Finalize();
    EXPECT_EQ(nullptr, state->m_Ptr);
    // After Finalize the setter finds a null pointer and raises instead of writing.
    EXPECT_EQ("ArgumentNullException", RaisedBy([&] { state->set_textColor(ZorvaEngine::Color(1, 1, 1, 1)); }).className);
}

TEST_F(GUIStyleScriptTest, TheHeightFollowsTheWidthOnlyForWrappedTextWithoutFixedHeight)
{
    struct Case
    {
        bool wordWrap;
        float fixedHeight;
        int32_t imagePosition;
        bool follows;
    };
    // The first row follows the width. The next three each change one input, and each is enough to
    // stop it; the last shows that text without an image still follows.
    const Case cases[] = {
        {true, 0, kImageLeft, true},   {true, 20, kImageLeft, false}, {true, 0, kImageOnly, false},
        {false, 0, kImageLeft, false}, {true, 0, kTextOnly, true},
    };
    // One style serves all rows, so every round sets all three inputs; otherwise the fixed height
    // of 20 would leak into the third row.
    ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
    for (const Case& c : cases)
    {
        style->set_wordWrap(c.wordWrap);
        style->set_fixedHeight(c.fixedHeight);
        style->set_imagePosition(c.imagePosition);
        EXPECT_EQ(c.follows, style->get_heightFollowsWidth())
            << c.wordWrap << " " << c.fixedHeight << " " << c.imagePosition;
    }
}
} // namespace

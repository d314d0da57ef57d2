// The style counters of the markup, link identifiers, the numeric helpers and the scrollbar selection tracker.

#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/controls/RGX_ScrollbarSelectionTracker.h"
#include "packages/text/core/RGX_FontStyleCounters.h"
#include "packages/text/core/RGX_LinkInfo.h"
#include "packages/text/core/RGX_NumericTools.h"
#include "packages/text/core/RGX_SmallRecords.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

namespace
{
using namespace Zorva::Text;

// Checks small helper types of the text package one at a time, mostly through return values and
// public fields. The counters, link records and numeric helpers are called directly, while the
// scrollbar tracker, and the text a link refers to, are added as components to a game object that
// the test destroys at its end. The fixture adds nothing of its own to the base, whose log capture
// the tracker test reads.
class SmallTextTypesTest : public texttest::TextAssetTest
{
};

TEST_F(SmallTextTypesTest, StyleCountersNeverGoBelowZeroAndIgnoreOtherFlags)
{
    RGX_FontStyleCounters counters;
    // Add and Remove both return the count after the change, so the tests can read it from the
    // call.
    EXPECT_EQ(1, counters.Add(RGX_FontStyleCounters::kBold));
    EXPECT_EQ(0, counters.Remove(RGX_FontStyleCounters::kBold));
    // The count is already 0; taking one more away must not wrap the byte to 255.
    EXPECT_EQ(0, counters.Remove(RGX_FontStyleCounters::kBold));
    for (int32_t i = 0; i < 2; ++i)
        counters.Add(RGX_FontStyleCounters::kUnderline);
    EXPECT_EQ(3, counters.Add(RGX_FontStyleCounters::kUnderline));
    EXPECT_EQ(2, counters.Remove(RGX_FontStyleCounters::kUnderline));
    // A case style (16) has no counter: 0 and nothing changes.
    const RGX_FontStyleCounters before = counters;
    EXPECT_EQ(0, counters.Add(16));
    EXPECT_EQ(0, counters.Remove(16));
    // Comparing the raw bytes covers all the counters at once, so a change to an unrelated one
    // would show as well.
    EXPECT_EQ(0, std::memcmp(&before, &counters, sizeof counters));
    // Each counted style has its own counter; the byte wraps.
    const int32_t styles[] = {1, 2, 4, 64, 128, 256, 512};
    // Underline goes from 2 to 3 here, while the styles still at 0 go to 1.
    for (int32_t style : styles)
        counters.Add(style);
    EXPECT_EQ(1, counters.bold);
    EXPECT_EQ(1, counters.highlight);
    EXPECT_EQ(1, counters.subscript);
    EXPECT_EQ(3, counters.underline);
    // Italic stands at 1 after the loop above, so 255 more make 256, which a byte holds as 0.
    for (int32_t i = 0; i < 255; ++i)
        counters.Add(RGX_FontStyleCounters::kItalic);
    EXPECT_EQ(0, counters.italic);
    counters.uppercase = 4;
    counters.Clear();
    EXPECT_EQ(0, counters.underline);
    EXPECT_EQ(0, counters.uppercase);
}

TEST_F(SmallTextTypesTest, ALinkIdReusesItsArrayAndReadsOnlyItsLength)
{
    // The 16 units are "xx", then the tag; the id "alpha" takes units 9 to 13, hence the start of
    // 9 and length of 5 below.
    const char16_t source[] = u"xx<link=\"alpha\">";
    auto* units = Tarvik::Array<char16_t>::New(16);
    for (int32_t i = 0; i < 16; ++i)
        (*units)[i] = source[i];
    RGX_LinkInfo link;
    link.SetLinkId(units, 9, 5);
    ASSERT_EQ(5, link.idText->Length());
    Tarvik::Array<char16_t>* array = link.idText;
    // The test sets the length itself; the string is read by this field and not by the array's
    // length, which may be greater.
    link.idLength = 5;
    // No text component: the empty string.
    EXPECT_EQ("", link.LinkIdString()->ToUtf8());
    ::GameObject& object = CreateGameObject("text", "Transform", nullptr);
    auto* go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
    link.textComponent = go->AddComponent<RGX_TextBase>();
    ASSERT_NE(nullptr, link.textComponent);
    EXPECT_EQ("alpha", link.LinkIdString()->ToUtf8());
    // Shorter: the same array, the units past the new length as they were.
    link.SetLinkId(units, 0, 2);
    // Two units fit in the array of five, so it is reused and now holds "xxpha"; the old 'p' at
    // index 2 is still there.
    EXPECT_EQ(array, link.idText);
    link.idLength = 2;
    EXPECT_EQ("xx", link.LinkIdString()->ToUtf8());
    EXPECT_EQ(u'p', (*link.idText)[2]);
    // Longer: a new array of exactly the length.
    link.SetLinkId(units, 0, 8);
    EXPECT_NE(array, link.idText);
    EXPECT_EQ(8, link.idText->Length());
    // Units 12 to 16 would be needed, but the last index is 15.
    EXPECT_THROW(link.SetLinkId(units, 12, 5), Tarvik::ThrownException);
    DestroyObjectHighLevel(&object);
}

TEST_F(SmallTextTypesTest, NearlyEqualIsStrictlyWithinATenThousandth)
{
    // As floats the two differ by slightly more than 0.0001, so they fall outside the limit.
    EXPECT_FALSE(RGX_NumericTools::NearlyEqual(1.0f, 1.0001f));
    EXPECT_TRUE(RGX_NumericTools::NearlyEqual(1.0f, 1.00005f));
    // Swapping the arguments changes nothing: the size of the difference counts, not its sign.
    EXPECT_TRUE(RGX_NumericTools::NearlyEqual(1.00005f, 1.0f));
    EXPECT_FALSE(RGX_NumericTools::NearlyEqual(1.0002f, 1.0f));
    EXPECT_EQ(32767.0f, RGX_NumericTools::s_LargePositiveVector2.x);
    EXPECT_EQ(-32767.0f, RGX_NumericTools::s_LargeNegativeVector2.y);
}

// The listener is a plain function without an object, so it leaves the colour here for the test to
// read.
ZorvaEngine::Color s_tweenedColor;
void RecordTweenedColor(ZorvaEngine::Color color)
{
    s_tweenedColor = color;
}

TEST_F(SmallTextTypesTest, RecordsTurnIntoTextAndTheTweenEventCarriesItsColour)
{
    // Both records print four numbers with two decimals, rounded: 3.456 becomes 3.46.
    EXPECT_EQ("(1.00, -2.00, 3.46, 0.00)",
              RGX_Extents(ZorvaEngine::Vector2(1, -2), ZorvaEngine::Vector2(3.456f, 0)).ToString()->ToUtf8());
    EXPECT_EQ("(0.50, 0.00, 12.00, -1.25)", RGX_GlyphValueRecord(0.5f, 0, 12, -1.25f).ToString()->ToUtf8());
    auto* progress = Tarvik::New<RGX_ProgressRecord>(2, 0.75f);
    EXPECT_EQ(2, progress->m_kind);
    EXPECT_EQ(0.75f, progress->m_progress);
    // The colours were not passed, so they stay null.
    EXPECT_EQ(nullptr, progress->m_colors);
    auto* tween = Tarvik::New<RGX_ColorTweenEvent>();
    using Callback = ZorvaEngine::Events::EventCallbackOf<ZorvaEngine::Color>;
    tween->AddListener(Callback::Create<Callback>(&RecordTweenedColor));
    tween->Invoke(ZorvaEngine::Color(0.25f, 0.5f, 1, 1));
    EXPECT_EQ(0.5f, s_tweenedColor.g);
}

TEST_F(SmallTextTypesTest, TheScrollbarTrackerFollowsSelection)
{
    ::GameObject& object = CreateGameObject("scrollbar", "Transform", nullptr);
    auto* go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
    auto* tracker = go->AddComponent<RGX_ScrollbarSelectionTracker>();
    ASSERT_NE(nullptr, tracker);
    EXPECT_FALSE(tracker->m_selected);
    tracker->OnSelect(nullptr);
    EXPECT_TRUE(tracker->m_selected);
    // A click leaves the selection as it is; only selecting and deselecting change it.
    tracker->OnPointerClick(nullptr);
    EXPECT_TRUE(tracker->m_selected);
    tracker->OnDeselect(nullptr);
    EXPECT_FALSE(tracker->m_selected);
    int32_t lines = 0;
    // Each of the three events logs one message naming the scrollbar; the comparison adds 1 for a
    // match and 0 otherwise.
    for (const LogCapture::Entry& entry : m_Log->Entries())
        lines += entry.message.find("Scrollbar") != std::string::npos;
    EXPECT_EQ(3, lines);
    DestroyObjectHighLevel(&object);
}
} // namespace

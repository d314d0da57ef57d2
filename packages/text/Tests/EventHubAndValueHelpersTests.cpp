// The text package's event hub and its value helpers on colours, vectors and code arrays.

#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/core/RGX_EventHub.h"
#include "packages/text/core/RGX_ValueHelpers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::Color32;

// Checks that a raised event reaches the handlers of its own channel, and pins down how the value
// helpers compare, tint, multiply and convert. Both tests run on this fixture, which reinitialises
// the hub after the base set-up. The handlers are plain functions, so they leave their evidence in
// file-level variables that the test resets before raising.
class EventHubTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        // The hub's channels outlive a test: each one starts with empty channels.
        RGX_EventHub::InitializeClass();
    }
};

// Outlives a test, hence the clear before use. Order and repeats are kept, so one comparison shows
// a lost call as well as a doubled one.
std::vector<Tarvik::Object*> s_changedTexts;
void RecordChangedText(Tarvik::Object* text)
{
    s_changedTexts.push_back(text);
}
int s_plainCalls = 0;
void CountPlainCall()
{
    ++s_plainCalls;
}

TEST_F(EventHubTest, TextChangesReachEachHandlerOnceInOrder)
{
    s_changedTexts.clear();
    // Nobody listens: nothing happens.
    RGX_EventHub::RaiseTextChanged(nullptr);
    using Callback = RGX_EventHub::ObjectCallback;
    Callback* handler = Callback::Create(&RecordChangedText);
    RGX_EventHub::TextChanged()->Add(handler);
    // A second callback object for the same function counts as the same handler: two raises leave
    // two entries, not four, and removing the first object leaves no handler behind.
    RGX_EventHub::TextChanged()->Add(Callback::Create(&RecordChangedText));
    auto* first = Tarvik::New<Tarvik::Object>();
    auto* second = Tarvik::New<Tarvik::Object>();
    RGX_EventHub::RaiseTextChanged(first);
    RGX_EventHub::RaiseTextChanged(second);
    EXPECT_EQ((std::vector<Tarvik::Object*>{first, second}), s_changedTexts);
    RGX_EventHub::TextChanged()->Remove(handler);
    RGX_EventHub::RaiseTextChanged(first);
    EXPECT_EQ(2u, s_changedTexts.size());
    // The other channels: each raise reaches its own channel, of its own shape.
    s_plainCalls = 0;
    RGX_EventHub::Channel(10)->Add(RGX_EventHub::PlainCallback::Create(&CountPlainCall));
    // The handler sits on channel 10, so the count of 1 must come from the next raise.
    RGX_EventHub::RaiseChanged(9);
    RGX_EventHub::RaiseChanged(10);
    EXPECT_EQ(1, s_plainCalls);
    EXPECT_THROW(RGX_EventHub::RaiseChanged(7), Tarvik::ThrownException);
    EXPECT_THROW(RGX_EventHub::Channel(14), Tarvik::ThrownException);
}

Tarvik::Array<int32_t>* Ints(std::initializer_list<int32_t> values)
{
    auto* array = Tarvik::Array<int32_t>::New(int32_t(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        (*array)[i++] = v;
    return array;
}

TEST_F(EventHubTest, ValueHelpersCompareTintAndSpell)
{
    EXPECT_TRUE(RGX_ValueHelpers::SameRgb32(Color32(10, 20, 30, 0), Color32(10, 20, 30, 255)));
    EXPECT_FALSE(RGX_ValueHelpers::SameColor32(Color32(10, 20, 30, 0), Color32(10, 20, 30, 255)));
    // Alpha is scaled too, and results stop at 255: 200 * 2 = 400 and 128 * 2 = 256 both end
    // there, while 10 gives 20.
    const Color32 tinted = RGX_ValueHelpers::Tint32(Color32(200, 10, 0, 128), 2.0f);
    EXPECT_EQ((std::vector<int>{255, 20, 0, 255}), (std::vector<int>{tinted.r, tinted.g, tinted.b, tinted.a}));
    // Channels multiply as fractions of 255: 128 * 128 / 255 = 64.25, kept as 64.
    const Color32 product = RGX_ValueHelpers::Multiply32(Color32(255, 128, 0, 255), Color32(255, 128, 77, 255));
    EXPECT_EQ((std::vector<int>{255, 64, 0, 255}), (std::vector<int>{product.r, product.g, product.b, product.a}));
    EXPECT_TRUE(RGX_ValueHelpers::SameColor(ZorvaEngine::Color(1, 0.5f, 0, 1), ZorvaEngine::Color(1, 0.5f, 0, 1)));
    EXPECT_TRUE(RGX_ValueHelpers::SameRgb(ZorvaEngine::Color(1, 0.5f, 0, 1), ZorvaEngine::Color(1, 0.5f, 0, 0)));

    auto* chars = Tarvik::Array<char16_t>::New(4);
    const char16_t units[] = {72, 105, 0, 33};
    for (int32_t i = 0; i < 4; ++i)
        (*chars)[i] = units[i];
    EXPECT_EQ("Hi", RGX_ValueHelpers::CodesToString(chars)->ToUtf8());
    // Unlike the char16_t form, the int32_t form does not stop at the zero.
    EXPECT_EQ(4, RGX_ValueHelpers::CodesToString(Ints({72, 105, 0, 33}))->Length());
    Tarvik::Array<int32_t>* five = Ints({'a', 'b', 'c', 'd', 'e'});
    // A count past the end is cut to what is left: from index 3 of five, 10 becomes 2. A start
    // beyond the end gives an empty string.
    EXPECT_EQ("de", RGX_ValueHelpers::CodesToString(five, 3, 10)->ToUtf8());
    EXPECT_EQ("", RGX_ValueHelpers::CodesToString(five, 6, 2)->ToUtf8());
    EXPECT_EQ("bc", RGX_ValueHelpers::CodesToString(five, 1, 2)->ToUtf8());

    // Truncated toward zero: 0.99 and 0.5 agree at accuracy 1, as do -0.4 and 0.4; at 10 they differ.
    EXPECT_TRUE(RGX_ValueHelpers::SameVector(ZorvaEngine::Vector3(0.99f, -0.4f, 3), ZorvaEngine::Vector3(0.5f, 0.4f, 3),
                                             1));
    EXPECT_FALSE(RGX_ValueHelpers::SameVector(ZorvaEngine::Vector3(0.99f, 0, 0), ZorvaEngine::Vector3(0.5f, 0, 0), 10));
    // These two quaternions describe the same rotation, but the comparison goes by components, so
    // they differ.
    EXPECT_FALSE(RGX_ValueHelpers::SameRotation(ZorvaEngine::Quaternion(0, 0, 0, 1), ZorvaEngine::Quaternion(0, 0, 0, -1),
                                                100));
}
} // namespace

// Curves and gradients owned by script objects, and the global random generator drawn from scripts.
#include "Runtime/Math/Gradient.h"
#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/Gradient.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

// The script API's names, in a namespace of their own: the engine's of the same names stay unhidden in the files
// compiled after this one.
namespace curvegradienttest
{
using namespace ZorvaEngine;

namespace
{
// Needs the scripting manager: arrays of keys are made by their script class. The native values of the
// curves and gradients made here are freed at the end of each test, as their finalizers would.
class ScriptCurveTest : public scriptlogging::ScriptLoggingTest
{
protected:
    // The base fixture is torn down last, so the objects are finalized while it is still up.
    void TearDown() override
    {
        for (Tarvik::GCHandle handle : m_Made)
        {
            Tarvik::Object* made = Tarvik::HandleTarget(handle);
            // As gives null for an object of another type, so a handle takes either the curve
            // branch or the gradient branch. Objects whose native pointer is already null are not
            // finalized.
            if (auto* curve = Tarvik::As<AnimationCurve>(made); curve != nullptr && curve->m_NativePtr != nullptr)
                curve->Finalize();
            if (auto* gradient = Tarvik::As<ZorvaEngine::Gradient>(made); gradient != nullptr && gradient->m_NativePtr)
                gradient->Finalize();
            // The script object can outlive this loop until it is collected; clearing the pointer
            // keeps it from referring to a native value that has been freed.
            if (auto* curve = Tarvik::As<AnimationCurve>(made))
                curve->m_NativePtr = nullptr;
            if (auto* gradient = Tarvik::As<ZorvaEngine::Gradient>(made))
                gradient->m_NativePtr = nullptr;
            // The handle goes last, because it is what keeps the object alive during the steps
            // above.
            Tarvik::FreeHandle(handle);
        }
        m_Made.clear();
        scriptlogging::ScriptLoggingTest::TearDown();
    }

    // Holds the object with a strong handle until TearDown and returns the same pointer, so that a
    // creation can be wrapped in place. A curve or gradient made without it is not finalized by
    // TearDown.
    template <class T> T* Kept(T* made)
    {
        m_Made.push_back(Tarvik::NewStrongHandle(made));
        return made;
    }
    // Makes a curve from keys in the order given, sorted or not. The value is ten times the time,
    // so a value tells which key it belongs to: {2, 0, 1} gives the values 20, 0 and 10.
    AnimationCurve* CurveAt(std::initializer_list<float> times)
    {
        auto* keys = Tarvik::Array<Keyframe>::New(static_cast<int64_t>(times.size()));
        int64_t i = 0;
        for (float time : times)
        {
            (*keys)[i] = Keyframe(time, time * 10.0f);
            ++i;
        }
        return Kept(Tarvik::New<AnimationCurve>(keys));
    }
    ZorvaEngine::Gradient* NewGradient() { return Kept(Tarvik::New<ZorvaEngine::Gradient>()); }
    static std::string Text(Tarvik::String* s) { return Utf8(s); }

    // Strong handles to the objects passed through Kept, which CurveAt and NewGradient use as
    // well; TearDown frees them and empties the list.
    std::vector<Tarvik::GCHandle> m_Made;

    // The class and message of the script exception a call raises; empty when it raises none.
    static std::pair<std::string, std::string> Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            Tarvik::Exception* exception = e.Get();
            Tarvik::String* detail = exception->GetMessage();
            // Argument exceptions, ArgumentNullException among them, answer with their parameter
            // name in place of the message, so a test can name the argument at fault without
            // depending on the wording.
            if (auto* argument = Tarvik::As<Tarvik::ArgumentException>(exception))
                detail = argument->GetParamName();
            return {exception->GetClass()->Name(), Text(detail)};
        }
        return {};
    }
};

TEST_F(ScriptCurveTest, KeysAreSortedOnCreationAndAddKeyRefusesATakenTime)
{
    AnimationCurve* curve = CurveAt({2, 0, 1});
    Tarvik::Array<Keyframe>* keys = curve->get_keys();
    ASSERT_EQ(3, keys->Length());
    EXPECT_EQ(0.0f, (*keys)[0].get_time());
    EXPECT_EQ(1.0f, (*keys)[1].get_time());
    EXPECT_EQ(2.0f, (*keys)[2].get_time());
    // The value 20 shows that sorting moves whole keys, not just their times.
    EXPECT_EQ(20.0f, curve->GetKey(2).get_value());

    // Time 1 is taken: the answer is -1 and the count stays at 3.
    EXPECT_EQ(-1, curve->AddKey(Keyframe(1, 99)));
    EXPECT_EQ(3, curve->get_length());
    // 1.5 falls between the keys at 1 and 2, so the new key gets index 2, which AddKey returns.
    EXPECT_EQ(2, curve->AddKey(Keyframe(1.5f, 15)));
    EXPECT_EQ(1.5f, curve->get_Item(2).get_time());
    EXPECT_EQ(4, curve->get_length());

    // A NaN time never reaches the sort; the other keys keep their order.
    AnimationCurve* withNaN = CurveAt({3, std::numeric_limits<float>::quiet_NaN(), 1, 2});
    Tarvik::Array<Keyframe>* sorted = withNaN->get_keys();
    // A NaN next to another key would fail here too, since comparisons with NaN are false. The
    // number of keys left is not checked.
    for (int64_t i = 1; i < sorted->Length(); ++i)
        EXPECT_LT((*sorted)[i - 1].get_time(), (*sorted)[i].get_time());
}

TEST_F(ScriptCurveTest, EvaluationHoldsOneKeyAndIsZeroWithoutKeys)
{
    auto* empty = Kept(Tarvik::New<AnimationCurve>());
    EXPECT_EQ(0, empty->get_length());
    EXPECT_EQ(0.0f, empty->Evaluate(-3));
    EXPECT_EQ(0.0f, empty->Evaluate(7));
    // No keys means an empty array, not null.
    EXPECT_EQ(0, empty->get_keys()->Length());
    // With a single key its value, 4 * 10, holds at any time, even far before it.
    AnimationCurve* single = CurveAt({4});
    EXPECT_EQ(40.0f, single->Evaluate(-100));
    AnimationCurve* line = CurveAt({0, 1});
    // With zero tangents the middle of the segment is the mean of its ends, (0 + 10) / 2 = 5.
    EXPECT_FLOAT_EQ(5.0f, line->Evaluate(0.5f)); // flat tangents: the Hermite half way
    EXPECT_EQ(10.0f, line->Evaluate(1));
}

TEST_F(ScriptCurveTest, GetKeyOutsideTheKeysRaisesIndexOutOfRange)
{
    AnimationCurve* curve = CurveAt({0, 1});
    // IndexOutOfRangeException is no argument exception, so Raised gives its message. get_Item
    // reports the name GetKey as well.
    const std::pair<std::string, std::string> expected{"IndexOutOfRangeException", "GetKey"};
    // Two keys make 0 and 1 the valid indices; -1 and 2 are the nearest ones outside.
    EXPECT_EQ(expected, Raised([&] { curve->GetKey(-1); }));
    EXPECT_EQ(expected, Raised([&] { curve->GetKey(2); }));
    EXPECT_EQ(expected, Raised([&] { curve->get_Item(2); }));
}

TEST_F(ScriptCurveTest, WrapModesReadBackThroughTheEngineCodes)
{
    AnimationCurve* curve = CurveAt({0, 1});
    EXPECT_EQ(WrapMode::ClampForever, curve->get_preWrapMode());
    EXPECT_EQ(WrapMode::ClampForever, curve->get_postWrapMode());
    // Pairs of the mode set and the mode read back: 0, 2, 4 and 8 survive, while 1, 3 and values
    // outside the list, such as -5 and 77, read as 8.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 8}, {2, 2}, {3, 8}, {4, 4}, {8, 8}, {-5, 8}, {77, 8}};
    for (auto [set, read] : cases)
    {
        curve->set_preWrapMode(static_cast<WrapMode>(set));
        curve->set_postWrapMode(static_cast<WrapMode>(set));
        EXPECT_EQ(read, static_cast<int32_t>(curve->get_preWrapMode())) << set;
        EXPECT_EQ(read, static_cast<int32_t>(curve->get_postWrapMode())) << set;
    }
    // Loop before the keys: -0.25 reads like 0.75.
    curve->set_preWrapMode(WrapMode::Loop);
    // The keys span one unit, so looping moves -0.25 on by 1 to 0.75.
    EXPECT_FLOAT_EQ(curve->Evaluate(0.75f), curve->Evaluate(-0.25f));
}

TEST_F(ScriptCurveTest, EveryCallOnAZeroNativePointerRaisesArgumentNullForSelf)
{
    AnimationCurve* curve = CurveAt({0, 1});
    // Both pointers are kept aside and put back at the end; left null, TearDown would skip
    // Finalize and the native values would never be freed.
    void* saved = curve->m_NativePtr;
    curve->m_NativePtr = nullptr;
    auto* gradient = NewGradient();
    void* savedGradient = gradient->m_NativePtr;
    gradient->m_NativePtr = nullptr;
    // The calls are stored here and run in the loop below, while both pointers are null. The
    // Equals calls get a valid object as argument, so the exception can come from the receiver
    // alone.
    const std::function<void()> calls[] = {
        [&] { curve->Evaluate(0); },
        [&] { curve->get_keys(); },
        [&] { curve->AddKey(Keyframe(3, 3)); },
        [&] { curve->GetKey(0); },
        [&] { curve->get_length(); },
        [&] { curve->get_preWrapMode(); },
        [&] { curve->set_postWrapMode(WrapMode::Loop); },
        [&] { curve->Equals(CurveAt({5})); },
        [&] { gradient->Evaluate(0.5f); },
        [&] { gradient->get_colorKeys(); },
        [&] { gradient->Equals(NewGradient()); },
    };
    const std::pair<std::string, std::string> expected{"ArgumentNullException", "_zorva_self"};
    for (const auto& call : calls)
        EXPECT_EQ(expected, Raised(call));
    // A gradient made without its native value has nothing to free; a curve with it on the other side is
    // simply unequal.
    EXPECT_EQ((std::pair<std::string, std::string>{}), Raised([&] { gradient->Finalize(); }));
    EXPECT_FALSE(CurveAt({5})->Equals(curve));
    curve->m_NativePtr = saved;
    gradient->m_NativePtr = savedGradient;
}

TEST_F(ScriptCurveTest, EqualCurvesAndGradientsCompareByContentAndHashByAddress)
{
    AnimationCurve* a = CurveAt({0, 1, 2});
    // The same keys in reverse order: sorting on creation makes the contents equal.
    AnimationCurve* b = CurveAt({2, 1, 0});
    EXPECT_TRUE(a->Equals(static_cast<Tarvik::Object*>(b)));
    // Equal content does not give equal hashes, so a hash table keyed by curves finds the same
    // object, not an equal one.
    EXPECT_NE(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(static_cast<Tarvik::Object*>(CurveAt({0, 1}))));
    EXPECT_FALSE(a->Equals(static_cast<Tarvik::Object*>(nullptr)));
    EXPECT_FALSE(a->Equals(static_cast<Tarvik::Object*>(NewGradient())));
    b->AddKey(Keyframe(3, 3));
    EXPECT_FALSE(a->Equals(b));

    auto* g = NewGradient();
    auto* h = NewGradient();
    EXPECT_TRUE(g->Equals(static_cast<Tarvik::Object*>(h)));
    EXPECT_NE(g->GetHashCode(), h->GetHashCode());
}

TEST_F(ScriptCurveTest, ANewGradientIsOpaqueWhiteAndClampsItsTime)
{
    auto* gradient = NewGradient();
    Tarvik::Array<ZorvaEngine::GradientColorKey>* keys = gradient->get_colorKeys();
    ASSERT_EQ(2, keys->Length());
    for (int64_t i = 0; i < 2; ++i)
    {
        const Color c = (*keys)[i].color;
        EXPECT_EQ(1.0f, c.r);
        EXPECT_EQ(1.0f, c.g);
        EXPECT_EQ(1.0f, c.b);
        EXPECT_EQ(1.0f, c.a);
        // The index doubles as the expected time: the two keys stand at 0 and 1.
        EXPECT_EQ(static_cast<float>(i), (*keys)[i].time);
    }
    auto* native = static_cast<::Gradient*>(gradient->m_NativePtr);
    // The first key is changed directly in the native value. With both ends still white, the
    // clamping checks below would pass for any time at all.
    native->m_Keys[0] = ColorRGBAf(0, 0, 0, 0);
    // Compares exactly, since operator== on colours allows a small difference.
    const auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    EXPECT_TRUE(same(gradient->Evaluate(-1), gradient->Evaluate(0)));
    EXPECT_TRUE(same(gradient->Evaluate(2), gradient->Evaluate(1)));
    // Proves that the two ends differ, which gives the two checks above their meaning.
    EXPECT_FALSE(same(gradient->Evaluate(0), gradient->Evaluate(1)));
}

TEST_F(ScriptCurveTest, KeyframeModesAreNotStored)
{
    Keyframe key(1, 2);
    EXPECT_EQ(0.0f, key.m_InWeight);
    EXPECT_EQ(0.0f, key.m_OutWeight);
    EXPECT_EQ(0.0f, key.get_inTangent());
    // The setters accept a mode and drop it: the getters still answer 0, and time and value are
    // untouched.
    key.set_modeA(3);
    key.set_modeB(3);
    EXPECT_EQ(0, key.get_modeA());
    EXPECT_EQ(0, key.get_modeB());
    EXPECT_EQ(1.0f, key.get_time());
    EXPECT_EQ(2.0f, key.get_value());
}

TEST_F(ScriptCurveTest, IntegerRangeExcludesItsMaximumAndSavedStateReplays)
{
    // The generator is global, so its state is saved here and put back at the end to leave later
    // draws unaffected.
    const Random::State saved = Random::get_state();
    // A fixed seed makes the 2000 draws the same in each run.
    Random::InitState(7);
    bool sawNine = false;
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t drawn = Random::Range(0, 10);
        ASSERT_GE(drawn, 0);
        ASSERT_LT(drawn, 10);
        // Records that 9, the largest value allowed, does turn up; otherwise a range that stopped
        // at 8 would pass as well.
        sawNine = sawNine || drawn == 9;
    }
    EXPECT_TRUE(sawNine);
    const Random::State mark = Random::get_state();
    std::vector<float> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Random::get_value());
    // Going back to the marked state must repeat the five floats exactly, bit for bit, so no
    // tolerance is used.
    Random::set_state(mark);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first[static_cast<size_t>(i)], Random::get_value());
    Random::set_state(saved);
}
} // namespace
} // namespace curvegradienttest

// Line and trail renderers driven through their script classes: line colours rounded to bytes and the
// second gradient key an end colour needs, copy on write of shared parameters, trail widths over every
// shape of width curve (none among them), and the instancing limit the graphics class reads.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Graphics/Tests/ScriptGraphicsTestSupport.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/LineRenderer.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Holds two game objects, so that two renderers can be compared without sharing an object.
class LineRendererScriptApiTest : public scriptgraphics::ScriptGraphicsTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the game objects are created and
        // destroyed while the base's state is still in place.
        ScriptGraphicsTest::SetUp();
        m_Object = &NewGameObject("Beam");
        m_Other = &NewGameObject("Trail");
    }
    void TearDown() override
    {
        DestroyGameObject(*m_Object);
        DestroyGameObject(*m_Other);
        ScriptGraphicsTest::TearDown();
    }
    // Asks for the wrapper of a native renderer, creating it if there is none yet, and returns it
    // as the script class named by the caller.
    template <class Script, class Native> Script* ScriptOf(Native& native)
    {
        return ZorvaEngine::FromScriptingObject<Script>(GetOrCreateScriptingWrapper(&native));
    }
    // Writes the keys straight into the native curve and bypasses the script setters, so a test
    // can start from shapes those setters would not produce, such as an empty curve.
    static void SetWidthKeys(TrailRenderer& trail, std::initializer_list<Keyframe> keys)
    {
        AnimationCurve& curve = trail.GetWritableParameters().widthCurve;
        curve.Assign(keys.begin(), keys.end());
    }

    GameObject* m_Object = nullptr;
    GameObject* m_Other = nullptr;
};

TEST_F(LineRendererScriptApiTest, LineColoursAreStoredAsBytesAndTheEndColourGetsItsOwnKey)
{
    LineRenderer& line = AddComponent<LineRenderer>(*m_Object);
    auto* script = ScriptOf<ZorvaEngine::LineRenderer>(line);
    ASSERT_NE(nullptr, script);
    Gradient& start = line.GetWritableParameters().colorGradient;
    // Both counts are forced to one, so that the end colour below has to add its own key and the
    // start colour can be seen to add none.
    start.m_NumColorKeys = 1;
    start.m_NumAlphaKeys = 1;

    // Red shows the rounding: 0.5 * 255 + 0.5 = 128, stored as 128/255. Green at 2.0 and blue at
    // -1.0 lie outside the range and end at 1 and 0.
    script->set_startColor(ZorvaEngine::Color(0.5f, 2.0f, -1.0f, 1.0f));
    // The reference is kept across set_endColor below. That works while the line is the sole owner
    // of its parameters, because a copy on write would leave it on the old ones.
    const Gradient& gradient = line.GetParameters().colorGradient;
    EXPECT_FLOAT_EQ(128.0f / 255.0f, gradient.m_Keys[0].r) << "rounded by adding a half";
    EXPECT_FLOAT_EQ(1.0f, gradient.m_Keys[0].g) << "clamped";
    EXPECT_FLOAT_EQ(0.0f, gradient.m_Keys[0].b) << "clamped";
    EXPECT_EQ(1, gradient.m_NumColorKeys) << "the start colour adds no key";

    // Alpha 0.2 * 255 = 51, so 51/255 is expected. Colour and alpha keys are counted separately,
    // and both lists must grow to two.
    script->set_endColor(ZorvaEngine::Color(0, 0, 1, 0.2f));
    ASSERT_EQ(2, gradient.m_NumColorKeys);
    ASSERT_EQ(2, gradient.m_NumAlphaKeys);
    EXPECT_EQ(65535, gradient.m_ColorTimes[1]);
    EXPECT_EQ(65535, gradient.m_AlphaTimes[1]);
    EXPECT_FLOAT_EQ(1.0f, gradient.m_Keys[1].b);
    EXPECT_FLOAT_EQ(51.0f / 255.0f, gradient.m_Keys[1].a);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, gradient.m_Keys[0].r) << "the first key keeps the start colour";

    // Two lines sharing their parameters: the script's change copies them first.
    LineRenderer& twin = AddComponent<LineRenderer>(*m_Other);
    // From here both lines read one parameter block, so a write through the twin that skipped the
    // copy would also recolour the first line.
    twin.ShareParameters(line);
    ScriptOf<ZorvaEngine::LineRenderer>(twin)->SetColors(ZorvaEngine::Color(0, 1, 0, 1), ZorvaEngine::Color(1, 0, 0, 1));
    EXPECT_NE(&line.GetParameters(), &twin.GetParameters());
    // The twin's new start colour has red 0, so finding 128/255 here proves that the first line's
    // block was left alone.
    EXPECT_FLOAT_EQ(128.0f / 255.0f, line.GetParameters().colorGradient.m_Keys[0].r);
    EXPECT_FLOAT_EQ(1.0f, twin.GetParameters().colorGradient.m_Keys[0].g);
    EXPECT_FLOAT_EQ(1.0f, twin.GetParameters().colorGradient.m_Keys[1].r);

    // SetColors is marked obsolete with its replacement named.
    Tarvik::Method* setColors = ZorvaEngine::LineRenderer::StaticClass()->FindMethod("SetColors", 2);
    ASSERT_NE(nullptr, setColors);
    // Asserted before use, because the attribute lookup in the next statement goes through this
    // pointer.
    ASSERT_NE(nullptr, setColors->Attributes());
    auto* obsolete = Tarvik::As<Tarvik::ObsoleteAttribute>(
        setColors->Attributes()->Get(Tarvik::ObsoleteAttribute::StaticClass()));
    ASSERT_NE(nullptr, obsolete);
    EXPECT_EQ("Use startColor, endColor or colorGradient instead.", obsolete->m_message->ToUtf8());
}

TEST_F(LineRendererScriptApiTest, TrailWidthsFollowTheWidthCurveWhateverItsKeys)
{
    TrailRenderer& trail = AddComponent<TrailRenderer>(*m_Other);
    auto* script = ScriptOf<ZorvaEngine::TrailRenderer>(trail);
    ASSERT_NE(nullptr, script);
    // Held through the whole test while SetWidthKeys and the setters rewrite the curve; this
    // relies on the trail not sharing its parameters, which would make a write move to a new copy.
    const AnimationCurve& curve = trail.GetParameters().widthCurve;

    // One key at 0: the end width adds a key at 1.0.
    SetWidthKeys(trail, {Keyframe(0, 1)});
    // With its only key at time 0 the curve has nothing at the end, so the setter adds (1, 2) and
    // the start width keeps its value of 1.
    script->set_endWidth(2);
    ASSERT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
    EXPECT_EQ(2.0f, curve.GetKey(1).value);
    EXPECT_EQ(1.0f, script->get_startWidth());
    EXPECT_EQ(2.0f, script->get_endWidth());

    // One key at 1.0: nothing is added and its value stays.
    SetWidthKeys(trail, {Keyframe(1, 0.5f)});
    script->set_endWidth(2);
    ASSERT_EQ(1, curve.GetKeyCount());
    EXPECT_EQ(0.5f, curve.GetKey(0).value);

    // Through the multiplier both ways.
    SetWidthKeys(trail, {Keyframe(0, 1), Keyframe(1, 1)});
    // The curve stores width divided by the multiplier: setting 2 with a multiplier of 4 stores
    // 0.5, which reads back as 0.5 * 4 = 2. The untouched end key reads as 1 * 4 = 4.
    trail.SetWidthMultiplier(4);
    script->set_startWidth(2);
    EXPECT_EQ(0.5f, curve.GetKey(0).value);
    EXPECT_EQ(2.0f, script->get_startWidth());
    EXPECT_EQ(4.0f, script->get_endWidth());

    // A loaded trail without width keys: the getters answer 0 and a setter inserts the key.
    trail.SetWidthMultiplier(1);
    SetWidthKeys(trail, {});
    EXPECT_EQ(0.0f, script->get_startWidth());
    EXPECT_EQ(0.0f, script->get_endWidth());
    script->set_startWidth(3);
    ASSERT_EQ(1, curve.GetKeyCount());
    EXPECT_EQ(3.0f, script->get_startWidth());
    SetWidthKeys(trail, {});
    script->set_endWidth(5);
    ASSERT_EQ(1, curve.GetKeyCount());
    // On an empty curve the end setter places its single key at time 1, and the end getter then
    // reads 5 from it.
    EXPECT_EQ(1.0f, curve.GetKey(0).time);
    EXPECT_EQ(5.0f, script->get_endWidth());

    script->set_time(2.5f);
    EXPECT_EQ(2.5f, script->get_time());
    EXPECT_EQ(2.5f, trail.GetTime());
    // Switched off and then on, so the test sees both changes whatever value the trail starts
    // with.
    script->set_emitting(false);
    EXPECT_FALSE(trail.GetEmitting());
    script->set_emitting(true);
    EXPECT_TRUE(trail.GetEmitting());

    // The script object outlives its native trail, and its getters and setters must raise from now
    // on. The curve reference above belongs to the destroyed trail and must not be read after this
    // line.
    DestroyObjectHighLevel(&trail);
    EXPECT_EQ("NullReferenceException", Raised([&] { script->get_startWidth(); }).first);
    EXPECT_EQ("NullReferenceException", Raised([&] { script->set_endWidth(1); }).first);
}

TEST_F(LineRendererScriptApiTest, TheGraphicsClassStoresTheInstancingLimitWhenInitialised)
{
    // The limit is stored by the class initialiser, so that has to run before either read below.
    Tarvik::EnsureClassInitialized<ZorvaEngine::Graphics>();
    EXPECT_EQ(1023, ZorvaEngine::Graphics::maxDrawMeshInstanceCount);
    Tarvik::Field* field = ZorvaEngine::Graphics::StaticClass()->FindField("maxDrawMeshInstanceCount");
    ASSERT_NE(nullptr, field);
    // Reads the limit again through the address held in the field's metadata, so that reflection
    // and the C++ static must agree on the value.
    EXPECT_EQ(1023, *static_cast<int32_t*>(field->StaticAddress()));
}
} // namespace

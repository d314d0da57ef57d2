// The animation bindings of renderers: the sprite renderer's sprite as an object-reference curve, the width
// multiplier of lines and trails as a float whose setter leaves shared parameters to the other holder.

#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
class RendererAnimationBindingTest : public EngineTest
{
};

TEST_F(RendererAnimationBindingTest, OnlyTheirOwnAttributesBind)
{
    IAnimationBinding* sprite = CreateSpriteRendererAnimationBinding();
    IAnimationBinding* line = CreateLineWidthAnimationBinding();
    GameObject& go = NewGameObject("Bound");
    SpriteRenderer& spriteRenderer = AddComponent<SpriteRenderer>(go);
    GameObject& other = NewGameObject("Line");
    LineRenderer& lineRenderer = AddComponent<LineRenderer>(other);
    int32_t index = 0;
    GenericBinding binding;
    EXPECT_TRUE(sprite->GenerateBinding("m_Sprite", true, binding));
    EXPECT_FALSE(sprite->GenerateBinding("m_Sprite", false, binding)) << "a float curve";
    EXPECT_FALSE(sprite->GenerateBinding("m_Color", true, binding));
    EXPECT_EQ(kAnimationValuePPtr, sprite->BindValue(spriteRenderer, binding, index));
    EXPECT_EQ(kAnimationValueNone, sprite->BindValue(lineRenderer, binding, index)) << "not a sprite renderer";
    EXPECT_TRUE(line->GenerateBinding("m_Parameters.widthMultiplier", false, binding));
    EXPECT_FALSE(line->GenerateBinding("m_Parameters.widthMultiplier", true, binding));
    EXPECT_EQ(kAnimationValueFloat, line->BindValue(lineRenderer, binding, index));
    EXPECT_EQ(kAnimationValueNone, line->BindValue(spriteRenderer, binding, index));
    ZORVA_DELETE(sprite, kMemAnimation);
    ZORVA_DELETE(line, kMemAnimation);
    DestroyGameObject(go);
    DestroyGameObject(other);
}

TEST_F(RendererAnimationBindingTest, WidthCurvesWriteThroughCopyOnWrite)
{
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    LineRenderer& first = AddComponent<LineRenderer>(a);
    LineRenderer& second = AddComponent<LineRenderer>(b);
    second.ShareParameters(first);
    IAnimationBinding* line = CreateLineWidthAnimationBinding();
    BoundCurve bound;
    bound.targetObject = &second;
    line->SetFloatValue(bound, 4.0f);
    EXPECT_EQ(4.0f, line->GetFloatValue(bound));
    EXPECT_EQ(1.0f, first.GetWidthMultiplier()) << "the other renderer keeps its parameters";
    bound.targetObject = &first;
    EXPECT_EQ(1.0f, line->GetFloatValue(bound));

    TrailRenderer& trail = AddComponent<TrailRenderer>(a);
    IAnimationBinding* trails = CreateTrailWidthAnimationBinding();
    bound.targetObject = &trail;
    trails->SetFloatValue(bound, 0.25f);
    EXPECT_EQ(0.25f, trail.GetWidthMultiplier());
    bound.targetObject = &first;
    EXPECT_EQ(0.0f, trails->GetFloatValue(bound)) << "a line is not a trail";
    ZORVA_DELETE(line, kMemAnimation);
    ZORVA_DELETE(trails, kMemAnimation);
    DestroyGameObject(a);
    DestroyGameObject(b);
}
} // namespace

// The animation bindings of renderers: the sprite renderer's sprite as an object-reference curve, the width
// multiplier of lines and trails as a float whose setter leaves shared parameters to the other holder, every
// renderer's materials by index, its materials' shader properties through its property overrides, and its
// receive-shadows flag and sorting order.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/EngineTestHarness.h"

#include <memory>

namespace
{
// Shared helpers for bindings used without an animator: they go from a property name to a bound
// curve, which the tests then read and write directly.
class RendererAnimationBindingTest : public EngineTest
{
protected:
    // Bindings come from the engine's allocator under the animation label, so a plain delete would
    // not match how they were made.
    struct BindingDeleter
    {
        void operator()(IAnimationBinding* binding) const { ZORVA_DELETE(binding, kMemAnimation); }
    };
    typedef std::unique_ptr<IAnimationBinding, BindingDeleter> BindingPtr;

    // Generates and binds as a custom binding; bindType 0 when it does not bind (the generated attribute
    // goes to `attribute` either way).
    static BoundCurve Bind(const IAnimationBinding& binding, Object& target, const char* name, bool pptr,
                           uint32_t* attribute = nullptr)
    {
        BoundCurve bound;
        bound.targetObject = &target;
        // The curve holds a non-const pointer, while the helper takes the binding as const so that
        // tests can pass it freely.
        bound.customBinding = const_cast<IAnimationBinding*>(&binding);
        GenericBinding generic;
        generic.isPPtrCurve = pptr ? 1 : 0;
        // Two steps, the second only if the first accepts: the name is turned into an attribute,
        // then the target object is checked. A null type from BindValue means the object does not
        // suit, and the curve stays unbound.
        if (binding.GenerateBinding(name, pptr, generic) && binding.BindValue(target, generic, bound) != nullptr)
            bound.bindType = 21;
        if (attribute != nullptr)
            *attribute = generic.attribute;
        return bound;
    }
    // The bound index, -1 when unbound.
    static int32_t IndexOf(const BoundCurve& bound)
    {
        // Zero is a valid index, so an unbound curve needs a negative value to stand apart from
        // it.
        return bound.bindType != 0 ? int32_t(GetBoundCurveIndex(bound)) : -1;
    }
};

// Checks the two ways a binding can say no: GenerateBinding looks at the name and the kind of
// curve, BindValue at the type of the target.
TEST_F(RendererAnimationBindingTest, OnlyTheirOwnAttributesBind)
{
    IAnimationBinding* sprite = CreateSpriteRendererAnimationBinding();
    IAnimationBinding* line = CreateLineWidthAnimationBinding();
    GameObject& go = NewGameObject("Bound");
    SpriteRenderer& spriteRenderer = AddComponent<SpriteRenderer>(go);
    GameObject& other = NewGameObject("Line");
    LineRenderer& lineRenderer = AddComponent<LineRenderer>(other);
    BoundCurve bound;
    GenericBinding binding;
    EXPECT_TRUE(sprite->GenerateBinding("m_Sprite", true, binding));
    EXPECT_FALSE(sprite->GenerateBinding("m_Sprite", false, binding)) << "a float curve";
    EXPECT_FALSE(sprite->GenerateBinding("m_Color", true, binding));
    EXPECT_EQ(TypeOf<Sprite>(), sprite->BindValue(spriteRenderer, binding, bound));
    EXPECT_EQ(nullptr, sprite->BindValue(lineRenderer, binding, bound)) << "not a sprite renderer";
    EXPECT_TRUE(line->GenerateBinding("m_Parameters.widthMultiplier", false, binding));
    EXPECT_FALSE(line->GenerateBinding("m_Parameters.widthMultiplier", true, binding));
    EXPECT_EQ(TypeOf<float>(), line->BindValue(lineRenderer, binding, bound));
    EXPECT_EQ(nullptr, line->BindValue(spriteRenderer, binding, bound));
    ZORVA_DELETE(sprite, kMemAnimation);
    ZORVA_DELETE(line, kMemAnimation);
    DestroyGameObject(go);
    DestroyGameObject(other);
}

// Two line renderers share one parameter block. A write through the curve must first give its
// target a block of its own, or both lines would change width.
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
    // The same binding now serves another renderer: the target is taken from the curve, so one
    // binding object can be used for many.
    bound.targetObject = &first;
    EXPECT_EQ(1.0f, line->GetFloatValue(bound));

    TrailRenderer& trail = AddComponent<TrailRenderer>(a);
    IAnimationBinding* trails = CreateTrailWidthAnimationBinding();
    bound.targetObject = &trail;
    trails->SetFloatValue(bound, 0.25f);
    EXPECT_EQ(0.25f, trail.GetWidthMultiplier());
    bound.targetObject = &first;
    // A target of the wrong type reads as 0 instead of being treated as a trail.
    EXPECT_EQ(0.0f, trails->GetFloatValue(bound)) << "a line is not a trail";
    ZORVA_DELETE(line, kMemAnimation);
    ZORVA_DELETE(trails, kMemAnimation);
    DestroyGameObject(a);
    DestroyGameObject(b);
}

// The index in the name is parsed when binding, while the renderer's material count matters only
// when a value is read or written.
TEST_F(RendererAnimationBindingTest, MaterialCurvesSwapMaterialsByIndexWithinTheRenderersCount)
{
    BindingPtr binding(CreateRendererMaterialsAnimationBinding());
    GameObject& go = NewGameObject("Renderer");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMaterialCount(2);
    Material* material = Material::NewMaterialObject();
    struct IndexCase
    {
        const char* name;
        bool pptr;
        int32_t index;
    };
    // Index 3 binds although the renderer has two materials. A space before the number is
    // accepted; a negative index, a missing bracket, the array's size and a float curve are not.
    // An index of -1 in a row means that it must not bind.
    const IndexCase cases[] = {
        {"m_Materials.Array.data[3]", true, 3},  {"m_Materials.Array.data[3]", false, -1},
        {"m_Materials.Array.data[ 1]", true, 1}, {"m_Materials.Array.data[-1]", true, -1},
        {"m_Materials.Array.data[2", true, -1},  {"m_Materials.Array.size", true, -1},
    };
    for (const IndexCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.index, IndexOf(Bind(*binding, renderer, c.name, c.pptr)));
    }
    // Index 3 of a two-material renderer: writes are ignored and reads give 0.
    const BoundCurve third = Bind(*binding, renderer, "m_Materials.Array.data[3]", true);
    binding->SetPPtrValue(third, material->GetInstanceID());
    EXPECT_EQ(kInstanceIDNone, binding->GetPPtrValue(third));
    EXPECT_EQ(kInstanceIDNone, renderer.GetMaterial(0));
    EXPECT_EQ(kInstanceIDNone, renderer.GetMaterial(1));
    const BoundCurve second = Bind(*binding, renderer, "m_Materials.Array.data[1]", true);
    // The material is written through the binding and read back both from the renderer and through
    // the binding, so the two views must agree.
    binding->SetPPtrValue(second, material->GetInstanceID());
    EXPECT_EQ(material->GetInstanceID(), renderer.GetMaterial(1));
    EXPECT_EQ(material->GetInstanceID(), binding->GetPPtrValue(second));
    DestroyGameObject(go);
    DestroyObjectHighLevel(material);
}

// Kind and component are compared only in rows that bind; in the others they are placeholders.
struct AttributeCase
{
    const char* name;
    bool binds;
    uint32_t kind;
    uint32_t component;
};

TEST_F(RendererAnimationBindingTest, MaterialPropertyAttributesCarryKindAndComponent)
{
    BindingPtr binding(CreateRendererMaterialPropertyAnimationBinding());
    GameObject& go = NewGameObject("Renderer");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    // One letter after the last dot picks the component: r and x give 0, z gives 2, a gives 3, and
    // the letter also decides between colour and vector. No suffix means a float. An unknown
    // letter, two letters, an empty suffix or a prefix other than "material." is refused.
    const AttributeCase cases[] = {
        {"material._Color.a", true, kMaterialPropertyColor, 3},
        {"material._Color.r", true, kMaterialPropertyColor, 0},
        {"material._Offset.z", true, kMaterialPropertyVector, 2},
        {"material._Offset.x", true, kMaterialPropertyVector, 0},
        {"material._Glossiness", true, kMaterialPropertyFloat, 0},
        {"material._Color.q", false, 0, 0},
        {"material._Color.rg", false, 0, 0},
        {"material._Color.", false, 0, 0},
        {"materials._Color.r", false, 0, 0},
        {"m_Color.r", false, 0, 0},
    };
    for (const AttributeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t attribute = 0;
        const BoundCurve bound = Bind(*binding, renderer, c.name, false, &attribute);
        ASSERT_EQ(c.binds, bound.bindType != 0);
        // The rest of the loop takes the name apart by position, which holds only for names that
        // begin with "material.".
        if (!c.binds)
            continue;
        EXPECT_EQ(c.kind, MaterialPropertyKind(attribute));
        EXPECT_EQ(c.component, MaterialPropertyComponent(attribute));
        // Bound, the name bits become the shader property ID.
        const uint32_t bits = GetBoundCurveIndex(bound);
        // Skips the nine characters of "material.".
        const char* name = c.name + 9;
        // Cut at the next dot: "_Color.a" gives "_Color", while "_Glossiness" has no dot and stays
        // whole.
        const std::string property(name, std::strcspn(name, "."));
        EXPECT_EQ(uint32_t(GetPropertyID(property.c_str())), bits & kMaterialPropertyNameMask);
        // Binding replaces only the name bits; the kind and the component come through as they
        // were generated.
        EXPECT_EQ(attribute & ~kMaterialPropertyNameMask, bits & ~kMaterialPropertyNameMask);
    }
    EXPECT_EQ(-1, IndexOf(Bind(*binding, renderer, "material._Color.a", true))) << "object-reference curve";
    DestroyGameObject(go);
}

// Follows one renderer through the order of lookup: with no override a read falls through to the
// materials, and after a write the override answers first.
TEST_F(RendererAnimationBindingTest, MaterialPropertyCurvesWriteTheOverridesAndReadOverridesThenMaterials)
{
    BindingPtr binding(CreateRendererMaterialPropertyAnimationBinding());
    GameObject& go = NewGameObject("Renderer");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMaterialCount(2);
    Material* material = Material::NewMaterialObject();
    material->SetFloat(GetPropertyID("_Glossiness"), 0.75f);
    // Put in slot 1 with slot 0 left empty, so the lookup has to pass over a slot without a
    // material.
    renderer.SetMaterial(material->GetInstanceID(), 1);

    const BoundCurve gloss = Bind(*binding, renderer, "material._Glossiness", false);
    const BoundCurve blue = Bind(*binding, renderer, "material._Tint.b", false);
    const BoundCurve missing = Bind(*binding, renderer, "material._Nowhere.y", false);
    // Without overrides the first material holding the property answers; nothing holds "_Nowhere".
    EXPECT_FLOAT_EQ(0.75f, binding->GetFloatValue(gloss));
    // A property found nowhere reads as 0, and the binding itself still succeeds.
    EXPECT_FLOAT_EQ(0.0f, binding->GetFloatValue(missing));
    // Writes one component of a property that neither the overrides nor the material holds, so the
    // whole vector has to be added first.
    binding->SetFloatValue(blue, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, binding->GetFloatValue(blue));
    ShaderPropertySheet* overrides = renderer.GetCustomProperties();
    ASSERT_NE(nullptr, overrides);
    // The curve's suffix is a colour letter, yet the value is looked up as a vector property. The
    // index is needed for the read below, hence the ASSERT after it.
    const int32_t tint = overrides->FindPropertyIndex(GetPropertyID("_Tint"), kShaderPropVector);
    ASSERT_GE(tint, 0);
    float value[4];
    overrides->GetVector(tint, value);
    EXPECT_FLOAT_EQ(0.0f, value[0]) << "a new vector starts at zero";
    // Blue is component 2, the only one the curve wrote.
    EXPECT_FLOAT_EQ(0.5f, value[2]);
    // A float the overrides lack still comes from the materials.
    EXPECT_FLOAT_EQ(0.75f, binding->GetFloatValue(gloss));
    binding->SetFloatValue(gloss, 0.125f);
    EXPECT_FLOAT_EQ(0.125f, binding->GetFloatValue(gloss));
    // Writes stop at the renderer's overrides. Reaching the material would change every renderer
    // that uses it.
    EXPECT_FLOAT_EQ(0.75f, material->GetFloat(GetPropertyID("_Glossiness"))) << "the material is untouched";
    DestroyGameObject(go);
    DestroyObjectHighLevel(material);
}

// The value written through the curve and the value the same curve must then give back.
struct FieldCase
{
    const char* name;
    float value;
    float readBack;
};

TEST_F(RendererAnimationBindingTest, RendererFieldCurvesSetTheShadowFlagAndRoundTheSortingOrder)
{
    BindingPtr binding(CreateRendererFieldsAnimationBinding());
    GameObject& go = NewGameObject("Renderer");
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    // For the shadow flag 0.0005 counts as off and -0.5 as on, so the size matters and not the
    // sign. The sorting order adds a half and rounds down: 2.5 gives 3, -2.5 gives -2, -2.6 gives
    // -3. It is kept in 16 signed bits, so 40000 wraps to 40000 - 65536 = -25536.
    const FieldCase cases[] = {
        {"m_ReceiveShadows", 0.0005f, 0.0f}, {"m_ReceiveShadows", -0.5f, 1.0f}, {"m_ReceiveShadows", 0.0f, 0.0f},
        {"m_ReceiveShadows", 2.0f, 1.0f},    {"m_SortingOrder", 2.5f, 3.0f},    {"m_SortingOrder", -2.5f, -2.0f},
        {"m_SortingOrder", -2.6f, -3.0f},    {"m_SortingOrder", 2.49f, 2.0f},   {"m_SortingOrder", 40000.0f, -25536.0f},
    };
    // The rows share one renderer and each overwrites the one before, so the last row of each
    // field decides what the renderer holds after the loop.
    for (const FieldCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        const BoundCurve bound = Bind(*binding, renderer, c.name, false);
        ASSERT_NE(0u, bound.bindType);
        binding->SetFloatValue(bound, c.value);
        EXPECT_FLOAT_EQ(c.readBack, binding->GetFloatValue(bound));
    }
    // Left by the 40000 row. The renderer's own getter gives the wrapped number too, so the wrap
    // is in the stored value and not in the curve's reading.
    EXPECT_EQ(-25536, renderer.GetSortingOrder());
    // Left by the last shadow row, 2.0.
    EXPECT_TRUE(renderer.GetReceiveShadows());
    // The sorting order steps; the shadow flag interpolates.
    GenericBinding generic;
    ASSERT_TRUE(binding->GenerateBinding("m_SortingOrder", false, generic));
    EXPECT_EQ(1, generic.isIntCurve);
    BoundCurve bound;
    EXPECT_EQ(TypeOf<int>(), binding->BindValue(renderer, generic, bound));
    ASSERT_TRUE(binding->GenerateBinding("m_ReceiveShadows", false, generic));
    EXPECT_EQ(0, generic.isIntCurve);
    // The flag reports bool as its type although its curve is not marked as an integer one; the
    // two answers are separate, and the sorting order gives int with the mark set.
    EXPECT_EQ(TypeOf<bool>(), binding->BindValue(renderer, generic, bound));
    DestroyGameObject(go);
}
} // namespace

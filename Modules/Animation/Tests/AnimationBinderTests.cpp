// The legacy curve binder: curve identifiers shared between clips, material-property attributes and their
// writes by material index, the transforms listed as animated, and the compaction of unbound curves.

#include "Modules/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Fixture that lists the game objects and materials a test makes, so that a test body can stop at
// a failed assertion and TearDown still destroys what was listed.
class AnimationBinderTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Game objects go before the materials, so no renderer is left holding a material that has
        // already been destroyed.
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        for (Material* material : m_Materials)
            DestroyObjectHighLevel(material);
        // The harness is taken down last, after the objects made on top of it are gone.
        EngineTest::TearDown();
    }
    // Makes a game object whose renderer has a separate new material in each slot. For the first
    // renderer of a test, slot i holds m_Materials[i]; the write test relies on that when it looks
    // at m_Materials[2].
    MeshRenderer& RendererWithMaterials(int32_t count)
    {
        GameObject& go = NewGameObject("Drawn");
        m_Objects.push_back(&go);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        // The slots are made before the loop fills them by index.
        renderer.SetMaterialCount(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Material* material = CreateObjectFromCode<Material>();
            m_Materials.push_back(material);
            renderer.SetMaterial(material->GetInstanceID(), i);
        }
        return renderer;
    }
    static GenericAnimationBindingCache& Cache() { return *GetGenericAnimationBindingCache(); }

    std::vector<GameObject*> m_Objects;
    // The order matters to the write test, which finds an original material by its position.
    // Anything added later has to go to the end.
    std::vector<Material*> m_Materials;
};

TEST_F(AnimationBinderTest, MaterialAttributesBindTheirKindComponentAndMaterialIndex)
{
    MeshRenderer& renderer = RendererWithMaterials(3);
    // One attribute string and what binding it should give. Where binds is false the later fields
    // are placeholders, because the loop moves on before it reads them.
    struct Case
    {
        const char* attribute;
        bool binds;
        uint32_t kind;
        int32_t component;
        uint32_t materialIndex;
        const char* property;
    };
    // A component is the place of its letter: r is 0, y is 1, b is 2 and a is 3. A texture's four
    // numbers run scale.x, scale.y, offset.x, offset.y, so offset.x is 2. "[2]._Color.b" gives
    // material index 2 and component 2, and without a prefix the index is 0. The rejected rows
    // have a prefix with no dot after it, an unknown letter, and two letters.
    const Case cases[] = {
        {"[2]._Color.b", true, kBindMaterialColorOrVector, 2, 2, "_Color"},
        {"_Color.r", true, kBindMaterialColorOrVector, 0, 0, "_Color"},
        {"_Color.a", true, kBindMaterialColorOrVector, 3, 0, "_Color"},
        {"_Offsets.y", true, kBindMaterialColorOrVector, 1, 0, "_Offsets"},
        {"_MainTex.offset.x", true, kBindMaterialScaleOffset, 2, 0, "_MainTex"},
        {"_MainTex.offset.y", true, kBindMaterialScaleOffset, 3, 0, "_MainTex"},
        {"_MainTex.scale.y", true, kBindMaterialScaleOffset, 1, 0, "_MainTex"},
        {"_MainTex.scale.x", true, kBindMaterialScaleOffset, 0, 0, "_MainTex"},
        {"_Glossiness", true, kBindMaterialFloat, 0, 0, "_Glossiness"},
        {"[1]_Color.r", false, 0, 0, 0, nullptr},
        {"_Color.q", false, 0, 0, 0, nullptr},
        {"_Color.rg", false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        LegacyBoundCurve bound;
        const CurveID id = MakeCurveID("", TypeOf<Material>(), c.attribute);
        // An assertion and not an expectation, because the checks below mean something only if the
        // binding succeeded.
        ASSERT_EQ(c.binds, BindProperty(Cache(), TypeOf<Material>(), renderer, id, bound));
        if (!c.binds)
            continue;
        // Kind, component and property are all unpacked from bindType, while the material index is
        // read from the bound curve as a whole.
        EXPECT_EQ(c.kind, GetBindKind(bound.bindType));
        EXPECT_EQ(c.component, GetBindComponent(bound.bindType));
        EXPECT_EQ(c.materialIndex, GetBoundCurveIndex(bound));
        // The bind type has room for only the low 24 bits of the property ID, so the expected ID
        // is masked the same way.
        EXPECT_EQ(GetPropertyID(c.property) & 0xFFFFFF, GetBindPropertyID(bound.bindType));
        // The curve names the Material class, yet the target is the renderer: the material is
        // looked up by index when a value is written.
        EXPECT_EQ(&renderer, bound.targetObject);
    }
}

// Binding does not ask whether the slot exists; writing does. Index 2 is the last slot of a
// renderer with three materials, so the write succeeds. With two materials the same identifier
// still binds, but the write returns false and adds no slot.
TEST_F(AnimationBinderTest, AMaterialValueIsWrittenOnlyWhereTheRendererHasTheMaterial)
{
    const CurveID id = MakeCurveID("", TypeOf<Material>(), "[2]._Color.b");
    MeshRenderer& three = RendererWithMaterials(3);
    LegacyBoundCurve bound;
    ASSERT_TRUE(BindProperty(Cache(), TypeOf<Material>(), three, id, bound));
    // Taken before the write, which replaces the slot's material with a copy.
    const InstanceID shared = three.GetMaterial(2);
    EXPECT_TRUE(SetBoundCurveValue(bound, 0.25f));
    EXPECT_NE(shared, three.GetMaterial(2)) << "written into the renderer's own copy";
    // The helper did not make this copy, so it is listed here for TearDown. It becomes element 3,
    // which leaves the original at element 2 for the next check.
    m_Materials.push_back(static_cast<Material*>(Object::IDToPointer(three.GetMaterial(2))));
    EXPECT_EQ(shared, m_Materials[2]->GetInstanceID());

    MeshRenderer& two = RendererWithMaterials(2);
    LegacyBoundCurve unwritten;
    ASSERT_TRUE(BindProperty(Cache(), TypeOf<Material>(), two, id, unwritten));
    EXPECT_FALSE(SetBoundCurveValue(unwritten, 0.25f));
    EXPECT_EQ(2, two.GetMaterialCount());
}

TEST_F(AnimationBinderTest, ClipsShareCurveIndicesAndOnlyTheTopmostAnimatedTransformIsListed)
{
    CurveIDLookup lookup;
    ReserveCurveIDs(lookup);
    EXPECT_GE(lookup.bucket_count(), kCurveIDMinBuckets);
    const RuntimeType* transform = TypeOf<Transform>();
    // Two clips naming one path, class and attribute share the index.
    EXPECT_EQ(0, AddCurveID(lookup, MakeCurveID("Parent", transform, "m_LocalPosition")));
    EXPECT_EQ(1, AddCurveID(lookup, MakeCurveID("Missing", transform, "m_LocalScale")));
    EXPECT_EQ(2, AddCurveID(lookup, MakeCurveID("Parent/Child", transform, "m_LocalRotation")));
    EXPECT_EQ(0, AddCurveID(lookup, MakeCurveID("Parent", transform, "m_LocalPosition")));
    // The repeated identifier used up no number, so this one gets 3. It has the path of index 2
    // but another class and attribute, which makes it a separate identifier.
    EXPECT_EQ(3, AddCurveID(lookup, MakeCurveID("Parent/Child", TypeOf<GameObject>(), "m_IsActive")));
    EXPECT_EQ(4u, lookup.size());

    GameObject& root = NewGameObject("Root");
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    // Only the root is listed; the other two are parented below it.
    m_Objects.push_back(&root);
    SetParent(parent, &root);
    SetParent(child, &parent);
    dynamic_array<LegacyBoundCurve> bound(kMemTempAlloc);
    dynamic_array<Transform*> animated(kMemTempAlloc);
    // Paths are resolved from the root's children, so "Parent" is written without the root's own
    // name.
    BindCurves(Cache(), lookup, *root.GetTransformPtr(), bound, animated);
    ASSERT_EQ(4u, bound.size());
    // An unbound curve keeps its entry, so the indices handed out by the lookup still point to the
    // right places.
    EXPECT_EQ(kUnbound, bound[1].bindType) << "no such path";
    EXPECT_EQ(uint32_t(kBindTransformPosition), bound[0].bindType);
    EXPECT_EQ(uint32_t(kBindGameObjectActive), bound[3].bindType);
    EXPECT_EQ(&child, bound[3].targetObject);
    // The child has a rotation curve of its own but lies below the parent, which is already
    // listed.
    ASSERT_EQ(1u, animated.size());
    EXPECT_EQ(parent.GetTransformPtr(), animated[0]);

    // As many entries as identifiers: kept as they are, the unbound one skipped when values are written.
    RemoveUnboundCurves(lookup, bound);
    EXPECT_EQ(4u, bound.size());
    // An identifier gone: the unbound entries go and the rest are renumbered to their places.
    lookup.erase(MakeCurveID("Missing", transform, "m_LocalScale"));
    RemoveUnboundCurves(lookup, bound);
    ASSERT_EQ(3u, bound.size());
    EXPECT_EQ(3u, lookup.size());
    // The lookup is a hash map with no fixed order, so the expected target is worked out from each
    // identifier and not from its position.
    for (const auto& entry : lookup)
    {
        SCOPED_TRACE(entry.first.path.c_str());
        ASSERT_LT(size_t(entry.second), bound.size());
        const Object* expected = entry.first.type == TypeOf<GameObject>()
                                     ? static_cast<const Object*>(&child)
                                     : (entry.first.path == "Parent" ? static_cast<const Object*>(parent.GetTransformPtr())
                                                                     : child.GetTransformPtr());
        EXPECT_EQ(expected, bound[size_t(entry.second)].targetObject);
    }
}
} // namespace

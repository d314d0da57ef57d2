/*
 * Checks that cloning copies a whole hierarchy, redirects references inside it, keeps references
 * leading out of it, and puts the copy under the right parent or scene. Tests build their sources
 * with Root and Child, clone them, and pass most clones to Keep, which records the instance IDs
 * that TearDown destroys. A small test component with one inner and one outer reference shows how
 * pointers are treated. The refusal tests also count log messages, and one compares the number of
 * loaded objects to prove that nothing was left behind.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

// A component holding one reference into its hierarchy and one out of it.
class ReferenceHolder : public Component
{
    ZORVA_DECLARE_OBJECT(ReferenceHolder, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ReferenceHolder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    PPtr<Object> m_Inside;
    PPtr<Object> m_Outside;
    // A plain value beside the two references, to show that ordinary data arrives unchanged.
    int32_t m_Count = 0;
};

template <class TransferFunction> void ReferenceHolder::Transfer(TransferFunction& transfer)
{
    // The base class goes first, then the own fields. A field missing from this list is invisible
    // to whatever copies or remaps the component through Transfer.
    Super::Transfer(transfer);
    transfer.Transfer(m_Inside, "m_Inside");
    transfer.Transfer(m_Outside, "m_Outside");
    transfer.Transfer(m_Count, "m_Count");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ReferenceHolder)
ZORVA_IMPLEMENT_OBJECT(ReferenceHolder, 910070, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(ReferenceHolder)

namespace
{
class CloneObjectTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Newest first. An object that a test has already destroyed no longer resolves from its ID
        // and is skipped.
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            if (GameObject* gameObject = object_cast<GameObject>(Object::IDToPointer(*it)))
                DestroyGameObject(*gameObject);
        EngineTest::TearDown();
    }
    GameObject& Root(const char* name)
    {
        GameObject& gameObject = NewGameObject(name);
        m_Roots.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    // Not recorded in m_Roots, since a child is destroyed together with its parent.
    GameObject& Child(const char* name, GameObject& parent)
    {
        GameObject& gameObject = NewGameObject(name);
        SetParent(gameObject, &parent);
        return gameObject;
    }
    // Takes what the clone functions return, a GameObject or a Component, and records the
    // GameObject for TearDown. The argument must not be null, because whatever is not a GameObject
    // is treated as a component.
    GameObject& Keep(Object* clone)
    {
        GameObject* gameObject = object_cast<GameObject>(clone);
        if (gameObject == nullptr)
            gameObject = &static_cast<Component*>(clone)->GetGameObject();
        m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    static std::string Name(Transform& transform) { return transform.GetGameObject().GetName(); }
    // Names and child counts in depth-first order.
    static void Shape(Transform& transform, std::vector<std::string>& out)
    {
        // A middle node of the big test gives "Mid0/22", followed by "Leaf0_0/0" and its other
        // leaves, so names, child counts and order can be compared as one list.
        out.push_back(Name(transform) + "/" + std::to_string(transform.GetChildrenCount()));
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            Shape(*transform.GetChild(i), out);
    }
    static void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    // IDs rather than pointers, because tests may destroy some of these objects before TearDown
    // runs.
    std::vector<InstanceID> m_Roots;
};

TEST_F(CloneObjectTest, HierarchyOf300TransformsIsCopiedWithInternalReferencesRedirected)
{
    GameObject& outside = Root("Outside");
    GameObject& enemy = Root("Enemy");
    std::vector<GameObject*> mids;
    for (int m = 0; m < 13; ++m)
    {
        mids.push_back(&Child(("Mid" + std::to_string(m)).c_str(), enemy));
        for (int l = 0; l < 22; ++l)
            Child(("Leaf" + std::to_string(m) + "_" + std::to_string(l)).c_str(), *mids.back());
    }
    // The root, 13 middle nodes and 13 * 22 = 286 leaves make 300.
    ASSERT_EQ(300u, enemy.GetTransformPtr()->GetTransformCount());
    // The last leaf of the last branch. Its holder points into branch 3, so the redirect has to
    // work across branches and not just between neighbours.
    Transform& deep = *mids[12]->GetTransformPtr()->GetChild(21);
    ReferenceHolder& holder = AddComponent<ReferenceHolder>(deep.GetGameObject());
    holder.m_Inside = mids[3];
    holder.m_Outside = &outside;
    holder.m_Count = 5;
    // Set on the source only, to show further down that the clone starts with its hide flags at 0.
    mids[2]->SetHideFlags(3);

    GameObject& clone = Keep(CloneObject(enemy));
    EXPECT_STREQ("Enemy(Clone)", clone.GetName());
    Transform& cloneRoot = *clone.GetTransformPtr();
    EXPECT_EQ(nullptr, cloneRoot.GetParent());
    EXPECT_EQ(300u, cloneRoot.GetTransformCount());
    std::vector<std::string> sourceShape, cloneShape;
    Shape(*enemy.GetTransformPtr(), sourceShape);
    Shape(cloneRoot, cloneShape);
    // The root is the one entry meant to differ, because the clone's name has gained its suffix.
    sourceShape[0] = "Enemy(Clone)/13";
    EXPECT_EQ(sourceShape, cloneShape);

    Transform& cloneMid3 = *cloneRoot.GetChild(3);
    Transform& cloneDeep = *cloneRoot.GetChild(12)->GetChild(21);
    EXPECT_NE(&cloneDeep, &deep);
    // Going from the transform to its object and back must end at the same copy; a link left on
    // the source would show here.
    EXPECT_EQ(&cloneDeep.GetGameObject(), &cloneDeep.GetGameObject().GetTransformPtr()->GetGameObject());
    ReferenceHolder* cloneHolder = cloneDeep.GetGameObject().QueryComponent<ReferenceHolder>();
    ASSERT_NE(nullptr, cloneHolder);
    EXPECT_NE(&holder, cloneHolder);
    EXPECT_EQ(&cloneDeep.GetGameObject(), cloneHolder->GetGameObjectPtr());
    // The inner reference now names the clone's own third branch, while the outer one below still
    // names the original object.
    EXPECT_EQ(cloneMid3.GetGameObject().GetInstanceID(), cloneHolder->m_Inside.GetInstanceID());
    EXPECT_EQ(outside.GetInstanceID(), cloneHolder->m_Outside.GetInstanceID());
    EXPECT_EQ(5, cloneHolder->m_Count);
    EXPECT_EQ(0u, cloneRoot.GetChild(2)->GetGameObject().GetHideFlags());
    EXPECT_EQ(mids[3]->GetInstanceID(), holder.m_Inside.GetInstanceID()); // the source is untouched

    // The suffix is appended again even when the name already carries one.
    GameObject& again = Keep(CloneObject(clone));
    EXPECT_STREQ("Enemy(Clone)(Clone)", again.GetName());
}

TEST_F(CloneObjectTest, ComponentCloneComesWithACopyOfItsGameObject)
{
    GameObject& owner = Root("Owner");
    ReferenceHolder& holder = AddComponent<ReferenceHolder>(owner);
    holder.m_Inside = &owner;
    // Cloning a component returns the new component, not its GameObject, though the whole object
    // is copied with it.
    Object* clone = CloneObject(holder);
    ReferenceHolder* copy = object_cast<ReferenceHolder>(clone);
    ASSERT_NE(nullptr, copy);
    GameObject& copyOwner = Keep(copy);
    EXPECT_NE(&owner, &copyOwner);
    EXPECT_STREQ("Owner(Clone)", copyOwner.GetName());
    // The holder pointed at its own GameObject, which counts as part of the copied hierarchy and
    // is therefore redirected.
    EXPECT_EQ(copyOwner.GetInstanceID(), copy->m_Inside.GetInstanceID());
}

TEST_F(CloneObjectTest, ParentKeepsLocalValuesOrWorldValuesOnRequest)
{
    GameObject& parent = Root("Parent");
    Transform& p = *parent.GetTransformPtr();
    // Offset, a 90 degree turn about y and a scale of 2, so that local and world values clearly
    // differ for the clones below.
    p.SetPosition(Vector3f(10, 0, 0));
    p.SetRotation(Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    p.SetLocalScale(Vector3f(2, 2, 2));
    GameObject& source = Root("Source");
    Transform& s = *source.GetTransformPtr();
    s.SetPosition(Vector3f(1, 2, 3));

    // With false the source's values are taken over as local ones: (1, 2, 3) is then doubled,
    // turned and shifted by the parent.
    GameObject& local = Keep(CloneObjectWithParent(source, p, false));
    EXPECT_EQ(&p, local.GetTransformPtr()->GetParent());
    ExpectNear(Vector3f(1, 2, 3), local.GetTransformPtr()->GetLocalPosition());
    // With true the world pose is kept instead. A lossy scale of 1 under a parent scaled by 2
    // means a local scale of 0.5.
    GameObject& world = Keep(CloneObjectWithParent(source, p, true));
    EXPECT_EQ(&p, world.GetTransformPtr()->GetParent());
    ExpectNear(Vector3f(1, 2, 3), world.GetTransformPtr()->GetPosition());
    ExpectNear(Vector3f(1, 1, 1), world.GetTransformPtr()->GetLossyScale());
    EXPECT_EQ(2, p.GetChildrenCount());
    // The parent and its two clones; the source has no children.
    EXPECT_EQ(3u, p.GetTransformCount());
    m_Roots.erase(m_Roots.end() - 2, m_Roots.end()); // destroyed with their parent

    GameObject& placed = Keep(InstantiateObjectWithParent(source, p, Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 1)));
    // The position given is in world space, so the parent's offset, turn and scale must not show
    // in it.
    ExpectNear(Vector3f(4, 5, 6), placed.GetTransformPtr()->GetPosition());
    m_Roots.pop_back();
}

TEST_F(CloneObjectTest, PersistentParentIsRefusedAndTheCloneStaysAtTheRoot)
{
    GameObject& parent = Root("Prefab");
    parent.GetTransformPtr()->SetIsPersistent(true);
    GameObject& source = Root("Source");
    LogCapture log;
    // Only the parenting is refused: the clone is still made and returned, but without a parent.
    GameObject& clone = Keep(CloneObjectWithParent(source, *parent.GetTransformPtr(), false));
    EXPECT_EQ(1, log.Count("Cannot instantiate objects with a parent which is persistent."));
    EXPECT_EQ(nullptr, clone.GetTransformPtr()->GetParent());
    // Taken back so that TearDown destroys the parent as an ordinary scene object.
    parent.GetTransformPtr()->SetIsPersistent(false);
}

// A transform whose block is gone (as one left halfway through a destroy) cannot be copied: every way in
// refuses with an error and answers null, and nothing is made.
TEST_F(CloneObjectTest, ATransformWithoutAHierarchyIsRefusedWithAnErrorAndNoClone)
{
    GameObject& broken = Root("Broken");
    Child("Child", broken);
    GameObject& parent = Root("Parent");
    broken.GetTransformPtr()->DetachForDestroy();
    ASSERT_FALSE(broken.GetTransformPtr()->HasHierarchy());
    // The lambdas capture the local objects by reference, so they may only run inside this test.
    // Each builds its call when invoked, which lets the loop measure every way on its own.
    const std::vector<std::pair<const char*, std::function<Object*()>>> ways = {
        {"CloneObject", [&] { return CloneObject(broken); }},
        {"CloneObject of a component", [&] { return CloneObject(*broken.GetTransformPtr()); }},
        {"CloneObjectWithParent", [&] { return CloneObjectWithParent(broken, *parent.GetTransformPtr(), true); }},
        {"InstantiateObject", [&] { return InstantiateObject(broken, Vector3f(1, 2, 3), Quaternionf::identity()); }},
        {"InstantiateObjectWithParent",
         [&] {
             return InstantiateObjectWithParent(broken, *parent.GetTransformPtr(), Vector3f(0, 0, 0),
                                                Quaternionf::identity());
         }},
        // A sound source under a parent without a hierarchy is refused the same way.
        {"under a broken parent", [&] { return CloneObjectWithParent(parent, *broken.GetTransformPtr(), false); }},
    };
    for (const auto& [name, clone] : ways)
    {
        // A fresh capture for each way, so exactly one error must come from this call and none can
        // be carried over from the one before.
        LogCapture log;
        // Counted just before the call: an equal count afterwards shows that no half-made copy
        // stays loaded.
        const size_t objects = Object::GetLoadedObjectCount();
        EXPECT_EQ(nullptr, clone()) << name;
        EXPECT_EQ(1, log.Count("has no hierarchy")) << name;
        EXPECT_EQ(objects, Object::GetLoadedObjectCount()) << name;
    }
    // The sound parent was offered as the destination several times and must not have gained a
    // child.
    EXPECT_EQ(0, parent.GetTransformPtr()->GetChildrenCount());
}

TEST_F(CloneObjectTest, AClonedRootJoinsTheSceneOfItsSourcesRoot)
{
    ZorvaScene& scene = *SharedObjectFactory<ZorvaScene>::Create(kMemSceneManager, core::string("Assets/Other.zorva"),
                                                                 core::string(), GUID(), -1);
    GameObject& root = Root("Root");
    GameObject& child = Child("Child", root);
    // Only the root is added to the scene. The child belongs to it through its root, which is how
    // the clone has to find its scene.
    scene.AddRootToScene(*root.GetTransformPtr());
    ASSERT_EQ(1u, scene.GetRootCount());

    // The source is not a root itself: its root's scene takes the clone.
    GameObject& clone = Keep(CloneObject(child));
    EXPECT_EQ(nullptr, clone.GetTransformPtr()->GetParent());
    EXPECT_EQ(&scene, clone.GetTransformPtr()->GetRootScene());
    EXPECT_EQ(2u, scene.GetRootCount());

    // Under a parent the clone shares the parent's root and is no root of any scene.
    GameObject& parent = Root("Parent");
    // Not passed to Keep, since it is destroyed together with its parent.
    GameObject& placed = *object_cast<GameObject>(CloneObjectWithParent(child, *parent.GetTransformPtr(), false));
    EXPECT_EQ(parent.GetTransformPtr()->GetRootScene(), placed.GetTransformPtr()->GetRootScene());
    EXPECT_EQ(2u, scene.GetRootCount());
    // Done here instead of in TearDown, because the scene must still exist to show that its roots
    // leave it. Clearing the list afterwards leaves TearDown nothing to destroy.
    for (InstanceID id : m_Roots)
        if (GameObject* gameObject = object_cast<GameObject>(Object::IDToPointer(id)))
            DestroyGameObject(*gameObject);
    m_Roots.clear();
    EXPECT_EQ(0u, scene.GetRootCount());
    scene.Release();
}
} // namespace

// Physic materials: what reaches their kit materials, the default material and the kit's first material,
// resets from the default and refused kit materials; colliders hand the material to their shapes.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicMaterial.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Public/Tests/RefusingKit.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace materialtest
{
using namespace physx;
using physicstest::PhysicsTest;

// Serves both as the input of a case and as the writer of its stored form. The field order
// matters: cases brace-initialise the leading values and let the rest default, so {0.6f, 0.6f,
// 1.5f} stores a bounciness of 1.5 with both combine modes 0.
struct StoredMaterial
{
    float dynamicFriction = 0.6f, staticFriction = 0.6f, bounciness = 0.0f;
    int32_t frictionCombine = 0, bounceCombine = 0;
    // The key under which bounciness is written. It is a field so that a case can store the value
    // as "bouncyness" and show that the older key still loads.
    const char* bouncinessName = "bounciness";
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        core::string name("stored");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(staticFriction, "staticFriction");
        transfer.Transfer(bounciness, bouncinessName);
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
    }
};

// A settings asset that names its default material.
struct StoredDefault
{
    // Stored through a PhysicMaterialReference, so the settings receive an id to resolve and not a
    // pointer.
    InstanceID material;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(13);
        PhysicMaterialReference reference;
        reference.instanceID = material;
        transfer.Transfer(reference, "m_DefaultMaterial");
    }
};

class PhysicMaterialTest : public PhysicsTest
{
protected:
    // The list holds plain pointers. A test that destroys one of its materials itself must take it
    // off the list first, or this loop would destroy it a second time.
    void TearDown() override
    {
        for (PhysicMaterial* material : m_Materials)
            DestroyObjectHighLevel(material);
        m_Materials.clear();
        PhysicsTest::TearDown();
    }
    // Builds a material the way loading does: the stored fields are read first, then the awake
    // hands them to the kit. Skipping the awake would leave the kit material without the values
    // just read.
    PhysicMaterial& Material(const StoredMaterial& stored)
    {
        PhysicMaterial& material = *CreateObjectFromCode<PhysicMaterial>();
        m_Materials.push_back(&material);
        // Transfer is not a const method, so the const argument has to be copied before it can be
        // written out.
        StoredMaterial copy = stored;
        ReadFromStoredLayout(copy, material, "PhysicMaterial");
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        return material;
    }
    PxMaterial& KitFirst()
    {
        PxMaterial* first = nullptr;
        // Asks for one material starting at index 0. The result is dereferenced unchecked, so the
        // kit must be up and hold at least one material.
        Kit().getMaterials(&first, 1, 0);
        return *first;
    }
    std::vector<PhysicMaterial*> m_Materials;
};

TEST_F(PhysicMaterialTest, StoredValuesStayAndTheKitGetsThemInRange)
{
    struct Case
    {
        const char* what;
        StoredMaterial stored;
        float dynamicFriction, staticFriction, restitution;
    };
    // The kit's range is 0 to 1 for restitution and 0 upwards for friction: 1.5 arrives as 1, -0.2
    // as 0 and a friction of -1 as 0. NaN arrives as 0 as well, and a bad value in one field
    // leaves its neighbours alone, as the 0.3 beside it shows.
    const Case cases[] = {
        {"bounciness above one", {0.6f, 0.6f, 1.5f}, 0.6f, 0.6f, 1.0f},
        {"negative bounciness", {0.6f, 0.6f, -0.2f}, 0.6f, 0.6f, 0.0f},
        {"largest friction", {FLT_MAX, FLT_MAX, 0.0f}, 3.4028233e38f, 3.4028233e38f, 0.0f},
        {"negative friction", {-1.0f, 0.3f, 0.5f}, 0.0f, 0.3f, 0.5f},
        {"not a number", {NAN, 0.3f, NAN}, 0.0f, 0.3f, 0.0f},
        {"older name", {0.2f, 0.4f, 0.75f, 0, 0, "bouncyness"}, 0.2f, 0.4f, 0.75f},
    };
    for (const Case& c : cases)
    {
        PhysicMaterial& material = Material(c.stored);
        // NaN compares unequal even to itself, so the check that the asset keeps its stored value
        // would fail here although the value was kept.
        if (!std::isnan(c.stored.bounciness))
        {
            EXPECT_FLOAT_EQ(c.stored.bounciness, material.GetBounciness()) << c.what;
        }
        PxMaterial* kit = material.GetKitMaterial();
        // The checks below dereference the kit material, so a null one has to end the test here.
        ASSERT_NE(nullptr, kit) << c.what;
        EXPECT_FLOAT_EQ(c.dynamicFriction, kit->getDynamicFriction()) << c.what;
        EXPECT_FLOAT_EQ(c.staticFriction, kit->getStaticFriction()) << c.what;
        EXPECT_FLOAT_EQ(c.restitution, kit->getRestitution()) << c.what;
    }
}

TEST_F(PhysicMaterialTest, CombineModesReachTheKitAndCollidersHandTheMaterialToTheirShapes)
{
    StoredMaterial stored;
    // The stored numbers are the asset's own: 1 becomes eMIN and 3 becomes eMAX, while 2 is
    // checked as eMULTIPLY in the default material test.
    stored.frictionCombine = 1;
    stored.bounceCombine = 3;
    PhysicMaterial& material = Material(stored);
    EXPECT_EQ(PxCombineMode::eMIN, material.GetKitMaterial()->getFrictionCombineMode());
    EXPECT_EQ(PxCombineMode::eMAX, material.GetKitMaterial()->getRestitutionCombineMode());
    // Modes the kit does not know average, and the asset keeps what it holds.
    StoredMaterial unknown;
    // One value above the known modes and one below them, so that both ends of the range are
    // covered.
    unknown.frictionCombine = 9;
    unknown.bounceCombine = -4;
    PhysicMaterial& damaged = Material(unknown);
    EXPECT_EQ(9, damaged.GetFrictionCombine());
    EXPECT_EQ(PxCombineMode::eAVERAGE, damaged.GetKitMaterial()->getFrictionCombineMode());
    EXPECT_EQ(PxCombineMode::eAVERAGE, damaged.GetKitMaterial()->getRestitutionCombineMode());

    BoxCollider& box = AddComponent<BoxCollider>(MakeObject("box"));
    PxMaterial* used = nullptr;
    // The call returns how many materials it wrote. A collider that was given no material still
    // has one on its shape, the kit's first.
    ASSERT_EQ(1, box.GetShape()->getMaterials(&used, 1));
    EXPECT_EQ(&KitFirst(), used);
    box.SetMaterial(&material);
    box.GetShape()->getMaterials(&used, 1);
    EXPECT_EQ(material.GetKitMaterial(), used);
    // A material that went away leaves the default one.
    m_Materials.erase(std::find(m_Materials.begin(), m_Materials.end(), &material));
    DestroyObjectHighLevel(&material);
    // Setting the collider's own reference again makes it resolve the material anew. The target is
    // gone by now, so the shape gets the kit's first material.
    box.SetMaterial(box.GetMaterial());
    box.GetShape()->getMaterials(&used, 1);
    EXPECT_EQ(&KitFirst(), used);
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialNamesResetsAndFeedsTheKitsFirstMaterial)
{
    // These values differ from the 0.6, 0.6 and 0 that a plain StoredMaterial holds, so finding
    // them later proves that they were copied from this material.
    StoredMaterial stored{0.1f, 0.05f, 0.3f, 2, 0};
    PhysicMaterial& ice = Material(stored);
    ice.SetName("Ice");
    PhysicsManager& manager = Manager();
    StoredDefault storedDefault{ice.GetInstanceID()};
    ReadFromStoredLayout(storedDefault, manager, "PhysicsManager");
    // Reading only brings in the reference. The checks that follow look at the state after the
    // awake, where the default is cached and its values are in the kit's first material.
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(&ice, manager.GetCachedDefaultMaterial());
    EXPECT_FLOAT_EQ(0.05f, KitFirst().getStaticFriction());
    EXPECT_EQ(PxCombineMode::eMULTIPLY, KitFirst().getFrictionCombineMode());

    PhysicMaterial& fresh = Material(StoredMaterial());
    // Reset overwrites what was loaded: friction 0.6 becomes 0.1, combine mode 0 becomes 2, and
    // the name is the default's with " (Instance)" added.
    fresh.Reset();
    EXPECT_STREQ("Ice (Instance)", fresh.GetName());
    EXPECT_FLOAT_EQ(0.1f, fresh.GetDynamicFriction());
    EXPECT_EQ(2, fresh.GetFrictionCombine());

    // Awoken again, the default updates its own kit material and the kit's first one.
    ice.SetStaticFriction(0.9f);
    // The setter alone is not what is tested: the awake has to carry 0.9 to both kit materials,
    // with no call to the manager in between.
    ice.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(0.9f, ice.GetKitMaterial()->getStaticFriction());
    EXPECT_FLOAT_EQ(0.9f, KitFirst().getStaticFriction());
}

TEST_F(PhysicMaterialTest, ARefusedKitMaterialIsLoggedAndLeavesTheMaterialWithoutOne)
{
    // Must be in place before the material is made, because the kit material is asked for during
    // the awake inside Material().
    physicstest::RefusingKit refusing;
    refusing.refuseMaterials = true;
    PhysicMaterial& material = Material(StoredMaterial());
    // Every awake tries again and reports again.
    LogCapture log;
    // The first refusal happened inside Material(), before the capture began, so the count of one
    // below belongs to this awake alone.
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(nullptr, material.GetKitMaterial());
    EXPECT_EQ(1, log.Count("Could not create Material. Maybe you have too many materials in your scene. Only 65535 "
                           "are allowed."));
    // A collider with it builds on the default material.
    BoxCollider& box = AddComponent<BoxCollider>(MakeObject("box"));
    // The material itself is valid but has no kit material to offer, so the shape must fall back
    // and not be handed a null.
    box.SetMaterial(&material);
    PxMaterial* used = nullptr;
    box.GetShape()->getMaterials(&used, 1);
    EXPECT_EQ(&KitFirst(), used);
}
} // namespace materialtest

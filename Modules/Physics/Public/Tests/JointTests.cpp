// 3D joints: frames from anchors and axes, connecting and refusing bodies, what the kit joints get of the
// stored settings, old data, breaking under load, collision between the connected bodies, and the distance
// band under load.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CharacterJoint.h"
#include "Modules/Physics/ConfigurableJoint.h"
#include "Modules/Physics/FixedJoint.h"
#include "Modules/Physics/HingeJoint.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Tests/JointTestSupport.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SpringJoint.h"
#include "PhysX/PxJoint.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace jointtest
{
using namespace physx;
using physicstest::PhysicsTest;

constexpr float kStep = 0.02f;
constexpr float kDegrees = 3.1415927f / 180.0f;

// What "OnJointBreak" delivered, by receiver.
std::vector<std::pair<std::string, float>>& Breaks()
{
    // The list is a function-local static, so it outlives each test and is shared by them.
    // Whatever one test records stays until SetUp clears it.
    static std::vector<std::pair<std::string, float>> breaks;
    return breaks;
}

// A component whose only work is to receive the break message on the object that holds the joint.
// A test has to add it before stepping, or a break leaves no entry in Breaks().
class BreakWitness final : public Component
{
    ZORVA_DECLARE_OBJECT(BreakWitness, Component)
public:
    BreakWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
};
// Naming InitializeClass here is what gets the message callback installed. Without it the
// component would exist but record nothing.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(BreakWitness, 970274, kTypeNoFlags, &BreakWitness::InitializeClass, nullptr,
                                      nullptr)
template <class TransferFunction> void BreakWitness::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
// The unchecked cast to Component holds because the callback is installed for BreakWitness alone.
// The name is copied out as a string, so an entry stays readable after its object is gone.
void NoteJointBreak(Object* receiver, int, MessageData& data)
{
    Breaks().emplace_back(static_cast<Component*>(receiver)->GetGameObject().GetName(), data.GetData<float>());
}
void BreakWitness::InitializeClass()
{
    // The last argument declares the payload type and has to agree with the GetData<float>() in
    // NoteJointBreak.
    MessageHandler::Get().SetClassMessageCallback(TypeOf<BreakWitness>(), kJointBreak, &NoteJointBreak,
                                                  TypeOf<float>());
}
ZORVA_REGISTER_TEST_CLASS(BreakWitness)

class JointTest : public physicstest::JointFixture
{
protected:
    // The base fixture comes first, then the break list left by an earlier test is emptied, so
    // tests may count entries from zero.
    void SetUp() override
    {
        JointFixture::SetUp();
        Breaks().clear();
        Manager();
    }
};

// Compares with the identity rotation within 1e-5. A quaternion and its negative are the same
// rotation, so w is compared by magnitude and may be 1 or -1.
void ExpectIdentity(const PxQuat& q)
{
    EXPECT_NEAR(0.0f, q.x, 1e-5f);
    EXPECT_NEAR(0.0f, q.y, 1e-5f);
    EXPECT_NEAR(0.0f, q.z, 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(q.w), 1e-5f);
}

// ---- the base

TEST_F(JointTest, ADefaultOrZeroAxisWithAZeroAnchorGivesIdentityFramesAndTheUpNormal)
{
    // A zero axis has no direction, so it has to fall back to the default (1, 0, 0), and both
    // passes expect the same results. The bodies of the two passes share one place, which does no
    // harm because nothing is stepped.
    for (const Vector3f& axis : {Vector3f(1, 0, 0), Vector3f(0, 0, 0)})
    {
        Rigidbody& body = BoxBody("door", Vector3f(0, 0, 0));
        HingeJoint& hinge = AddComponent<HingeJoint>(body.GetGameObject());
        hinge.SetAxis(axis);
        Vector3f anchor, worldAxis, normal;
        hinge.CalculateWorldFrame(anchor, worldAxis, normal);
        EXPECT_TRUE(CompareApproximately(Vector3f(1, 0, 0), worldAxis));
        EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), normal));
        ASSERT_NE(nullptr, hinge.GetKitJoint());
        // The kit joint turns about its frame's x axis. An axis along x on an unrotated body
        // therefore needs no rotation in either frame.
        ExpectIdentity(Frame(hinge, 0).q);
        ExpectIdentity(Frame(hinge, 1).q);
    }
}

TEST_F(JointTest, AutoConfigurePutsTheConnectedAnchorAtTheOwnAnchorsWorldPoint)
{
    // The two bodies differ in x only, so the expected offset can be worked out by hand: the
    // anchor's world x is 1 + 0.5 = 1.5, and 1.5 - 4 = -2.5 from the other body.
    Rigidbody& own = BoxBody("own", Vector3f(1, 2, 3));
    Rigidbody& other = BoxBody("other", Vector3f(4, 2, 3));
    // A quarter turn about y.
    other.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    HingeJoint& hinge = AddComponent<HingeJoint>(own.GetGameObject());
    hinge.SetAnchor(Vector3f(0.5f, 0, 0));
    // The world point (1.5, 2, 3) in the world, then in the other body's space: 2.5 along its -z, which the
    // quarter turn lays on the world's -x.
    ExpectIdentity(Frame(hinge, 1).q);
    // With no connected body the second frame belongs to the world, so the connected anchor reads
    // as a plain world point.
    EXPECT_TRUE(CompareApproximately(Vector3f(1.5f, 2, 3), hinge.GetConnectedAnchor(), 1e-4f));
    hinge.SetConnectedBody(&other);
    EXPECT_EQ(other.GetKitActor(), Actor(hinge, 1));
    // Connecting works the anchor out again in the other body's space. If the world value were
    // kept, this would still read (1.5, 2, 3).
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, -2.5f), hinge.GetConnectedAnchor(), 1e-4f));
    // Positions in the frames are in world units about each body's own position.
    EXPECT_NEAR(0.5f, Frame(hinge, 0).p.x, 1e-4f);
    EXPECT_NEAR(-2.5f, Frame(hinge, 1).p.z, 1e-4f);
}

TEST_F(JointTest, ConnectingToItselfIsRefusedButRecreatesAndAnotherSceneChangesNothing)
{
    Rigidbody& own = BoxBody("own", Vector3f(0, 0, 0));
    Rigidbody& other = BoxBody("other", Vector3f(2, 0, 0));
    HingeJoint& hinge = AddComponent<HingeJoint>(own.GetGameObject());
    hinge.SetConnectedBody(&other);
    // A mark on the kit joint tells a joint made anew from the same one (a new one may take the old address).
    PxJoint* first = hinge.GetKitJoint();
    ASSERT_NE(nullptr, first);
    // The component's own pointer is saved before the mark replaces it. A kit joint that was kept
    // would still carry the mark, while a new one carries the component again, which is what the
    // comparison with owner detects.
    void* const owner = first->userData;
    int mark = 0;
    first->userData = &mark;
    // Capturing starts after the valid connection, so the count covers the refused call alone.
    LogCapture log;
    hinge.SetConnectedBody(&own);
    EXPECT_EQ(1, log.Count("A joint can't connect the body to itself."));
    // A refused self-connection keeps the former body; it does not fall back to the world.
    EXPECT_EQ(other.GetInstanceID(), hinge.GetConnectedBody().GetInstanceID());
    // The hinge makes its kit joint anew on every Create.
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(owner, hinge.GetKitJoint()->userData);
    EXPECT_EQ(other.GetKitActor(), Actor(hinge, 1));

    // A scene with a physics scene of its own, beside a shared one that stays loaded while it unloads.
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* shared = scenes.CreateScene(0);
    ZorvaScene* local = scenes.CreateScene(2);
    // There may be no active scene, so both places that restore it test for null first.
    ZorvaScene* previous = scenes.GetActiveScene();
    // New objects go into the active scene, so the local scene has to be active while "far" and
    // its body are made. The former scene is made active again before the joint is touched.
    ASSERT_TRUE(scenes.SetActiveScene(*local));
    GameObject& far = NewGameObject("far");
    AddComponent<BoxCollider>(far);
    Rigidbody& farBody = AddComponent<Rigidbody>(far);
    if (previous != nullptr)
        scenes.SetActiveScene(*previous);
    PxJoint* second = hinge.GetKitJoint();
    // Clearing drops the self-connection message, so the next count concerns the other-scene
    // refusal only.
    log.Clear();
    hinge.SetConnectedBody(&farBody);
    EXPECT_EQ(1, log.Count("Cannot set the connected rigidbody for the 'HingeJoint' type because it connects to a "
                           "rigidbody in a different physics scene.\n"));
    // Unlike the self-connection, this refusal leaves before anything is made anew: both the kit
    // joint and the connected body are the ones from before the call.
    EXPECT_EQ(second, hinge.GetKitJoint());
    EXPECT_EQ(other.GetInstanceID(), hinge.GetConnectedBody().GetInstanceID());
    // Unloading takes "far" and its body along, so farBody must not be used below this point.
    EXPECT_TRUE(scenes.UnloadSceneSync(*local, 0));
    if (previous != nullptr)
        scenes.SetActiveScene(*previous);
    // The shared scene was made by hand and is taken down by hand, its level managers before the
    // scene itself.
    shared->DestroyLevelManagers();
    scenes.RemoveScene(*shared);
}

TEST_F(JointTest, AConnectedBodyOnAnInactiveObjectCountsAsTheWorld)
{
    Rigidbody& own = BoxBody("own", Vector3f(0, 0, 0));
    Rigidbody& other = BoxBody("other", Vector3f(2, 0, 0));
    other.GetGameObject().SetActive(false);
    FixedJoint& joint = AddComponent<FixedJoint>(own.GetGameObject());
    joint.SetConnectedBody(&other);
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_EQ(own.GetKitActor(), Actor(joint, 0));
    // A null second actor is how the kit expresses a joint to the world. The component still
    // stores the inactive body, but that body does not take part.
    EXPECT_EQ(nullptr, Actor(joint, 1));
    other.GetGameObject().SetActive(true);
    // Setting the same body again makes the joint pick up the actor that is now active. The test
    // asserts nothing about activation on its own, so don't read that into it.
    joint.SetConnectedBody(&other);
    EXPECT_EQ(other.GetKitActor(), Actor(joint, 1));
}

// Settings made while there is no kit joint must be held by the component and applied when the kit
// joint is made. The collision switch and the mass scale of 2 are set early to show this.
TEST_F(JointTest, AJointWaitsForItsBodyAndMakesItsKitJointOnceTheBodyIsThere)
{
    GameObject& go = MakeObject("late");
    FixedJoint& joint = AddComponent<FixedJoint>(go);
    joint.SetEnableCollision(true);
    joint.SetMassScale(2);
    EXPECT_EQ(nullptr, joint.GetKitJoint());
    AddComponent<BoxCollider>(go);
    Rigidbody& body = AddComponent<Rigidbody>(go);
    // An empty connected body means the world. The call also gives the joint an occasion to make
    // its kit joint now that the object has a body; whether adding the body alone would do so is
    // not checked.
    joint.SetConnectedBody(PPtr<Rigidbody>());
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_EQ(body.GetKitActor(), Actor(joint, 0));
    EXPECT_TRUE(joint.GetKitJoint()->getConstraintFlags().isSet(PxConstraintFlag::eCOLLISION_ENABLED));
    EXPECT_EQ(2.0f, joint.GetKitJoint()->getInvMassScale0());
}

TEST_F(JointTest, ANewJointsAnchorIsTheTopOfItsRenderersBounds)
{
    GameObject& go = MakeObject("drawn");
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // These corners give bounds centred on (0, 1, 0) with half a unit each way, so the middle of
    // the top face is (0, 1.5, 0). Being off centre, they tell the top apart from both the origin
    // and the centre.
    const Vector3f corners[2] = {{-0.5f, 0.5f, -0.5f}, {0.5f, 1.5f, 0.5f}};
    mesh->SetVertices(corners, 2);
    AddComponent<MeshRenderer>(go);
    AddComponent<MeshFilter>(go).SetSharedMesh(mesh);
    HingeJoint& hinge = AddComponent<HingeJoint>(go);
    // Reset has to run after the mesh is set, because it reads the renderer's bounds at that
    // moment.
    hinge.Reset();
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1.5f, 0), hinge.GetAnchor()));
    FixedJoint& fixed = AddComponent<FixedJoint>(go);
    fixed.Reset();
    // The fixed joint stays at zero on the same drawn object, so taking the anchor from the bounds
    // does not apply to it.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 0), fixed.GetAnchor()));
    GameObject& bare = MakeObject("bare");
    HingeJoint& plain = AddComponent<HingeJoint>(bare);
    plain.Reset();
    // Without a renderer there are no bounds to take, and the anchor falls back to the object's
    // origin.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 0), plain.GetAnchor()));
    // The test made the mesh itself and removes it itself; the objects only refer to it.
    DestroyObjectHighLevel(mesh);
}

TEST_F(JointTest, ConsistencyClampsMassScalesAndDropsASelfConnection)
{
    struct Case
    {
        float stored, checked;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Negative and not-a-number become 0, infinity becomes the largest finite float, and an
    // ordinary 0.5 passes unchanged. The comparisons below are exact, and a NaN left in place
    // would fail them since it equals nothing, itself included.
    for (const Case& c :
         {Case{-2, 0}, Case{nan, 0}, Case{std::numeric_limits<float>::infinity(), 3.4028235e38f}, Case{0.5f, 0.5f}})
    {
        Rigidbody& body = BoxBody("scaled", Vector3f(0, 0, 0));
        FixedJoint& joint = AddComponent<FixedJoint>(body.GetGameObject());
        joint.SetMassScale(c.stored);
        joint.SetConnectedMassScale(c.stored);
        joint.CheckConsistency();
        EXPECT_EQ(c.checked, joint.GetMassScale()) << c.stored;
        EXPECT_EQ(c.checked, joint.GetConnectedMassScale()) << c.stored;
    }
}

TEST_F(JointTest, SwitchesLimitsAndScalesReachTheKitJoint)
{
    Rigidbody& body = BoxBody("set", Vector3f(0, 0, 0));
    FixedJoint& joint = AddComponent<FixedJoint>(body.GetGameObject());
    // This reference is held across all the setters below, so the test depends on them changing
    // the kit joint in place. A setter that made a new one would leave it dangling.
    PxJoint& kit = *joint.GetKitJoint();
    float force = 0, torque = 0;
    kit.getBreakForce(force, torque);
    // An unset break limit reaches the kit as the largest finite float, not as infinity.
    EXPECT_EQ(3.4028235e38f, force);
    EXPECT_EQ(3.4028235e38f, torque);
    // userData is a void pointer, so only the exact base pointer that was stored can be read back.
    // The cast to PhysicsJoint makes the comparison use that type's address, which need not equal
    // the derived object's.
    EXPECT_EQ(static_cast<PhysicsJoint*>(&joint), kit.userData);
    EXPECT_TRUE(kit.getConstraintFlags().isSet(PxConstraintFlag::eREPORTING));
    EXPECT_TRUE(kit.getConstraintFlags().isSet(PxConstraintFlag::eVISUALIZATION));
    EXPECT_FALSE(kit.getConstraintFlags().isSet(PxConstraintFlag::eCOLLISION_ENABLED));
    joint.SetEnablePreprocessing(false);
    EXPECT_TRUE(kit.getConstraintFlags().isSet(PxConstraintFlag::eDISABLE_PREPROCESSING));
    // The response threshold goes together with the preprocessing switch: 1e-8 while preprocessing
    // is off, and back to 0 once it is on again.
    EXPECT_EQ(1e-8f, kit.getConstraint()->getMinResponseThreshold());
    joint.SetEnablePreprocessing(true);
    EXPECT_FALSE(kit.getConstraintFlags().isSet(PxConstraintFlag::eDISABLE_PREPROCESSING));
    EXPECT_EQ(0.0f, kit.getConstraint()->getMinResponseThreshold());
    joint.SetConnectedMassScale(0.25f);
    // One stored scale drives two kit values, the inverse mass and the inverse inertia of the
    // second actor.
    EXPECT_EQ(0.25f, kit.getInvMassScale1());
    EXPECT_EQ(0.25f, kit.getInvInertiaScale1());
}

TEST_F(JointTest, AFixedJointStoresNoAnchorsAndTakesItsFramesFromTheBodies)
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    Rigidbody& own = BoxBody("own", Vector3f(0, 0, 0));
    Rigidbody& other = BoxBody("other", Vector3f(0, 3, 0));
    FixedJoint& joint = AddComponent<FixedJoint>(own.GetGameObject());
    // The layout is written out and the names of its top-level fields are gathered. The vectors
    // compare in order, so adding, renaming or moving a stored field fails here, as does an anchor
    // field turning up.
    WriteStoredLayout(joint, "FixedJoint", tree, bytes);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    const std::vector<std::string> expected = {"m_GameObject",  "m_ConnectedBody",     "m_BreakForce",
                                               "m_BreakTorque", "m_EnableCollision",   "m_EnablePreprocessing",
                                               "m_MassScale",   "m_ConnectedMassScale"};
    EXPECT_EQ(expected, names);

    joint.SetConnectedBody(&other);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 0), ToVector(Frame(joint, 0).p)));
    // The connected frame holds the own body's origin in the other body's space.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, -3, 0), ToVector(Frame(joint, 1).p)));
}

TEST_F(JointTest, RecreatingABrokenKitJointReleasesItFirst)
{
    Rigidbody& body = BoxBody("held", Vector3f(0, 0, 0));
    SpringJoint& joint = AddComponent<SpringJoint>(body.GetGameObject());
    // The kit broke it, and the component is still there: a spring joint would otherwise keep its kit joint.
    joint.GetKitJoint()->setConstraintFlag(PxConstraintFlag::eBROKEN, true);
    EXPECT_FALSE(joint.IsKitJointAlive());
    joint.Create();
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_TRUE(joint.IsKitJointAlive());
    EXPECT_EQ(body.GetKitActor(), Actor(joint, 0));
}

// ---- the hinge

TEST_F(JointTest, HingeLimitsReachTheKitInItsSenseAndRange)
{
    // The kit turns the other way round, so each range is negated and its ends change places: 30
    // to 60 degrees is stored with upper -30 and lower -60, in radians.
    struct Case
    {
        float min, max, bounciness, contactDistance;
        float upper, lower, kitContactDistance;
    };
    // The range width in radians, about 0.524. With no contact distance given, the kit gets the
    // smaller of 0.49 times the width and 0.1: here 0.257 is cut to 0.1, while a range of 2
    // degrees gives about 0.017.
    const float range3060 = 30 * kDegrees;
    const Case cases[] = {
        {30, 60, 0, 0, -30 * kDegrees, -60 * kDegrees, std::min(0.49f * range3060, 0.1f)},
        {-10, 200, 0, 0, 10 * kDegrees, -3.0892327f, 0.1f},
        {30, 60, 0.5f, 0, -30 * kDegrees, -60 * kDegrees, 1e-5f},
        {30, 60, 0, 5, -30 * kDegrees, -60 * kDegrees, 5 * kDegrees},
        {0, 2, 0, 0, 0, -2 * kDegrees, 0.49f * 2 * kDegrees},
    };
    // The remaining cases cover the edges. An end of 200 degrees is cut to 177, which is 3.0892327
    // radians. Any bounciness in the table shrinks an unset contact distance to 1e-5. A contact
    // distance of 5 is taken as given and only converted from degrees.
    for (const Case& c : cases)
    {
        Rigidbody& body = BoxBody("door", Vector3f(0, 0, 0));
        HingeJoint& hinge = AddComponent<HingeJoint>(body.GetGameObject());
        hinge.SetUseLimits(true);
        JointLimits limits;
        limits.min = c.min;
        limits.max = c.max;
        limits.bounciness = c.bounciness;
        limits.contactDistance = c.contactDistance;
        hinge.SetLimits(limits);
        auto& kit = *static_cast<PxRevoluteJoint*>(hinge.GetKitJoint());
        EXPECT_TRUE(kit.getRevoluteJointFlags().isSet(PxRevoluteJointFlag::eLIMIT_ENABLED));
        const PxJointAngularLimitPair limit = kit.getLimit();
        EXPECT_NEAR(c.upper, limit.upper, 1e-5f) << c.min << " " << c.max;
        EXPECT_NEAR(c.lower, limit.lower, 1e-5f) << c.min << " " << c.max;
        EXPECT_NEAR(c.kitContactDistance, limit.contactDistance, 1e-6f) << c.min << " " << c.max;
        EXPECT_EQ(c.bounciness, limit.restitution);
        // The loop never sets a bounce velocity, so 0.2 is what a default JointLimits carries
        // through to the kit.
        EXPECT_EQ(0.2f, limit.bounceThreshold);
    }
}

TEST_F(JointTest, ASpringWithoutMotorMakesASixAxisHingeAndEqualLimitsLockItsTwist)
{
    Rigidbody& body = BoxBody("door", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddComponent<HingeJoint>(body.GetGameObject());
    hinge.SetUseSpring(true);
    // The values are stiffness 20, damping 2 and a target of 90 degrees, as the drive checks below
    // read them back.
    hinge.SetSpring(JointSpring{20, 2, 90});
    JointLimits limits;
    limits.min = limits.max = 45;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    hinge.Create();
    // The concrete type has to be checked before the cast that follows. The hinge is a revolute
    // joint or a six-axis one depending on its switches, and a static_cast to the wrong kind is
    // undefined.
    ASSERT_EQ(PxU32(PxJointConcreteType::eD6), hinge.GetKitJoint()->getConcreteType());
    auto& six = *static_cast<PxD6Joint*>(hinge.GetKitJoint());
    // Limits of 45 to 45 leave no room to turn, so the twist is locked rather than limited to an
    // empty range. Swing is locked as for any hinge.
    EXPECT_EQ(PxD6Motion::eLOCKED, six.getMotion(PxD6Axis::eTWIST));
    EXPECT_EQ(PxD6Motion::eLOCKED, six.getMotion(PxD6Axis::eSWING1));
    EXPECT_EQ(20.0f, six.getDrive(PxD6Drive::eTWIST).stiffness);
    EXPECT_EQ(2.0f, six.getDrive(PxD6Drive::eTWIST).damping);
    // The drive pose turns -90 degrees about x.
    EXPECT_NEAR(-std::sqrt(0.5f), six.getDrivePosition().q.x, 1e-5f);
    limits.max = 60;
    hinge.SetLimits(limits);
    // Widening the range to 45 to 60 frees the twist again on the same kit joint, which is why six
    // is still usable here.
    EXPECT_EQ(PxD6Motion::eLIMITED, six.getMotion(PxD6Axis::eTWIST));

    // With the motor on, the spring no longer decides the type, even though it is still switched
    // on. Create then replaces the six-axis joint, so six must not be used after it.
    hinge.SetUseMotor(true);
    hinge.Create();
    EXPECT_EQ(PxU32(PxJointConcreteType::eREVOLUTE), hinge.GetKitJoint()->getConcreteType());
}

// Limits as older data stored them: a bounce for each end.
struct OldLimits
{
    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The values are locals because the structure is only ever written. The two bounces
        // differ, so the result shows which one was picked, and there is no "bounciness" entry at
        // all.
        float min = 10, max = 20, minBounce = 0.3f, maxBounce = 0.5f, velocity = 0.4f, distance = 0;
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(minBounce, "minBounce");
        transfer.Transfer(maxBounce, "maxBounce");
        transfer.Transfer(velocity, "bounceMinVelocity");
        transfer.Transfer(distance, "contactDistance");
    }
};

struct OldHinge
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        OldLimits limits;
        transfer.Transfer(limits, "m_Limits");
    }
};

TEST_F(JointTest, OldLimitsWithoutBouncinessTakeTheLargerBounce)
{
    OldHinge stored;
    GameObject& go = MakeObject("old");
    // The object is inactive before the joint is added, so the test is about reading the data and
    // not about a live kit joint.
    go.SetActive(false);
    HingeJoint& hinge = AddComponent<HingeJoint>(go);
    ReadFromStoredLayout(stored, hinge, "HingeJoint");
    // The larger of 0.3 and 0.5 wins. The fields that kept their names, such as min and
    // bounceMinVelocity, come through unchanged.
    EXPECT_EQ(0.5f, hinge.GetLimits().bounciness);
    EXPECT_EQ(10.0f, hinge.GetLimits().min);
    EXPECT_EQ(0.4f, hinge.GetLimits().bounceMinVelocity);
}

TEST_F(JointTest, TheHingeMotorTurnsTheOtherWayRoundInTheKit)
{
    Rigidbody& body = BoxBody("door", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddComponent<HingeJoint>(body.GetGameObject());
    hinge.SetUseMotor(true);
    // The target of 90 degrees per second arrives as -pi/2 radians per second. The force of 50 is
    // passed on without a sign change, and the last value turns on free spin.
    hinge.SetMotor(JointMotor{90, 50, 1});
    hinge.Create();
    auto& kit = *static_cast<PxRevoluteJoint*>(hinge.GetKitJoint());
    EXPECT_NEAR(-3.1415927f / 2, kit.getDriveVelocity(), 1e-6f);
    EXPECT_EQ(50.0f, kit.getDriveForceLimit());
    EXPECT_TRUE(kit.getRevoluteJointFlags().isSet(PxRevoluteJointFlag::eDRIVE_ENABLED));
    EXPECT_TRUE(kit.getRevoluteJointFlags().isSet(PxRevoluteJointFlag::eDRIVE_FREESPIN));
}

TEST_F(JointTest, RecreatingAHingeKeepsItsFramesUnlessTheActorsChange)
{
    Rigidbody& body = BoxBody("door", Vector3f(0, 0, 0));
    Rigidbody& frame = BoxBody("frame", Vector3f(0, 2, 0));
    HingeJoint& hinge = AddComponent<HingeJoint>(body.GetGameObject());
    hinge.SetAnchor(Vector3f(0, 1, 0));
    const PxTransform before = Frame(hinge, 0);
    // Moved away from the frames' pose: a re-creation with the same actors keeps the old frames.
    body.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));
    // Create here has the same actor and the same world side as before, so moving the body to x =
    // 5 in between must not produce new frames.
    hinge.Create();
    EXPECT_NEAR(before.p.y, Frame(hinge, 0).p.y, 1e-6f);
    EXPECT_NEAR(1.0f, Frame(hinge, 1).p.y, 1e-5f);
    // New actors: fresh frames from the bodies where they are now.
    hinge.SetConnectedBody(&frame);
    // The anchor's world point is now (5, 0 + 1, 0), and the other body stands at (0, 2, 0), so
    // the fresh frame sits at (5, -1, 0).
    EXPECT_NEAR(-1.0f, Frame(hinge, 1).p.y, 1e-5f);
    EXPECT_NEAR(5.0f, Frame(hinge, 1).p.x, 1e-5f);
}

TEST_F(JointTest, AHingedDoorSwingsToItsLimitUnderItsMotorAndStays)
{
    Rigidbody& door = BoxBody("door", Vector3f(0, 1, 0));
    HingeJoint& hinge = AddComponent<HingeJoint>(door.GetGameObject());
    hinge.SetAxis(Vector3f(0, 1, 0));
    // The hinge line runs along the y axis half a unit to the side of the door's centre, at world
    // x = -0.5, so turning the door also moves its centre.
    hinge.SetAnchor(Vector3f(-0.5f, 0, 0));
    hinge.SetUseMotor(true);
    hinge.SetMotor(JointMotor{90, 100, 0});
    JointLimits limits;
    limits.min = 0;
    limits.max = 60;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    hinge.Create();
    float angle = 0;
    for (int i = 0; i < 100; ++i)
    {
        Step();
        // The kit's angle is in radians and of opposite sign, so it is negated and divided to
        // compare with the limits in degrees.
        angle = -static_cast<PxRevoluteJoint*>(hinge.GetKitJoint())->getAngle() / kDegrees;
        // Checked at every step, because an overshoot that swings back would not show in the final
        // angle. Two degrees past the limit are allowed.
        ASSERT_LT(angle, 62.0f) << "step " << i;
    }
    EXPECT_NEAR(60.0f, angle, 1.5f);
    // Turning about +y from the hinge side, the door's far edge goes towards -z.
    const Vector3f centre = door.GetPosition();
    // At 60 degrees the centre lies 0.5 * sin(60) = 0.433 from its starting line, towards -z. The
    // bound of -0.3 leaves a margin but still fails for a door that hardly moved or turned the
    // wrong way.
    EXPECT_LT(centre.z, -0.3f);
    // Gravity is on, so an unchanged height shows that the hinge carries the door.
    EXPECT_NEAR(1.0f, centre.y, 0.02f);
}

// One stored field of a joint, as a file of the current layout (version 2 and below) holds it.
template <class T> struct StoredField
{
    // Only the pointer is kept, so the name must outlive the structure. The callers here pass
    // string literals.
    const char* name;
    T value;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes ahead of the value, so the reader treats the data as the current
        // layout. OldHinge above sets none, as its data stands for an older one.
        transfer.SetVersion(2);
        transfer.Transfer(value, name);
    }
};

// Reads the field into the joint and checks it as loading does.
template <class T> void LoadField(Joint& joint, const char* name, const T& value)
{
    StoredField<T> stored{name, value};
    ReadFromStoredLayout(stored, joint, joint.GetClassName());
    joint.CheckConsistency();
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(JointTest, StoredValuesThatAreNotFiniteAreRefusedWithOneWarningAndKeepTheirDefaults)
{
    struct Case
    {
        const char* what;
        // Adds the joint to the (inactive) object and loads the damaged field into it.
        std::function<Joint&(GameObject&)> load;
        // What the warning names after the joint, and the values the joint holds then.
        const char* refused;
        // Runs after the warning was counted and looks at the member that was refused and, where
        // there are any, at its undamaged neighbours.
        std::function<void(Joint&)> expect;
    };
    const Case cases[] = {
        {"a hinge limit",
         [&](GameObject& go) -> Joint&
         {
             HingeJoint& hinge = AddComponent<HingeJoint>(go);
             LoadField(hinge, "m_Limits", JointLimits{0, kNaN, 0, 0.2f, 0});
             return hinge;
         },
         "m_Limits.max nan (now 0)",
         [](Joint& joint)
         {
             EXPECT_EQ(0.0f, static_cast<HingeJoint&>(joint).GetLimits().min);
             EXPECT_EQ(0.0f, static_cast<HingeJoint&>(joint).GetLimits().max);
         }},
        {"a hinge motor and spring, each value for itself",
         [&](GameObject& go) -> Joint&
         {
             HingeJoint& hinge = AddComponent<HingeJoint>(go);
             // Refusal works per value: the infinite velocity goes to 0 while the force of 30 next
             // to it is kept.
             LoadField(hinge, "m_Motor", JointMotor{kInf, 30, 1});
             return hinge;
         },
         "m_Motor.targetVelocity inf (now 0)",
         [](Joint& joint)
         {
             EXPECT_EQ(0.0f, static_cast<HingeJoint&>(joint).GetMotor().targetVelocity);
             EXPECT_EQ(30.0f, static_cast<HingeJoint&>(joint).GetMotor().force);
         }},
        {"a spring joint's spring and tolerance",
         [&](GameObject& go) -> Joint&
         {
             SpringJoint& spring = AddComponent<SpringJoint>(go);
             // Two damaged fields are read before a single consistency check, so one warning has
             // to list both. Calling LoadField twice would check twice and warn twice.
             StoredField<float> fields[] = {{"m_Spring", -kInf}, {"m_Tolerance", kNaN}};
             for (StoredField<float>& field : fields)
                 ReadFromStoredLayout(field, spring, "SpringJoint");
             spring.CheckConsistency();
             return spring;
         },
         "m_Spring -inf (now 10), m_Tolerance nan (now 0.025)",
         [](Joint& joint)
         {
             EXPECT_EQ(10.0f, static_cast<SpringJoint&>(joint).GetSpring());
             EXPECT_EQ(0.025f, static_cast<SpringJoint&>(joint).GetTolerance());
         }},
        {"a character joint's twist limit takes its own default",
         [&](GameObject& go) -> Joint&
         {
             Zorva::CharacterJoint& limb = AddComponent<Zorva::CharacterJoint>(go);
             // The fallback is the member's own default, -20 degrees, and not a general zero.
             LoadField(limb, "m_LowTwistLimit", SoftJointLimit{kNaN, 0, 0});
             return limb;
         },
         "m_LowTwistLimit.limit nan (now -20)",
         [](Joint& joint) { EXPECT_EQ(-20.0f, static_cast<Zorva::CharacterJoint&>(joint).GetLowTwistLimit().limit); }},
        {"a configurable joint's drive",
         [&](GameObject& go) -> Joint&
         {
             ConfigurableJoint& joint = AddComponent<ConfigurableJoint>(go);
             // Only the damper is damaged, so the spring of 50 and the maximum force of 100 have
             // to survive.
             LoadField(joint, "m_SlerpDrive", JointDrive{50, kNaN, 100});
             return joint;
         },
         "m_SlerpDrive.positionDamper nan (now 0)",
         [](Joint& joint)
         {
             const JointDrive& drive = static_cast<ConfigurableJoint&>(joint).m_SlerpDrive;
             EXPECT_EQ(50.0f, drive.positionSpring);
             EXPECT_EQ(0.0f, drive.positionDamper);
             EXPECT_EQ(100.0f, drive.maximumForce);
         }},
        {"a configurable joint's target rotation goes whole",
         [&](GameObject& go) -> Joint&
         {
             ConfigurableJoint& joint = AddComponent<ConfigurableJoint>(go);
             // Dropping only z would leave (0.6, 0, 0, 0.8), a valid but unintended rotation. So
             // the whole quaternion returns to identity, although the warning names just the
             // component that was bad.
             LoadField(joint, "m_TargetRotation", Quaternionf(0.6f, 0, kInf, 0.8f));
             return joint;
         },
         "m_TargetRotation.z inf (now 0)",
         [](Joint& joint)
         { EXPECT_EQ(Quaternionf(0, 0, 0, 1), static_cast<ConfigurableJoint&>(joint).m_TargetRotation); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& go = MakeObject("stored");
        go.SetActive(false);
        // The capture has to exist before load runs, since the warning comes from the consistency
        // check inside it.
        LogCapture log;
        Joint& joint = c.load(go);
        const std::string warning = std::string(joint.GetClassName()) +
                                    " 'stored': stored values that are not finite are refused and keep their "
                                    "defaults: " +
                                    c.refused;
        EXPECT_EQ(1, log.Count(warning)) << log.Console();
        // The first count matches the full text; this one matches any warning of the kind, so an
        // additional one with other wording or fields is caught too.
        EXPECT_EQ(1, log.Count("not finite")) << "one warning for the joint";
        c.expect(joint);
    }
}

// Large but finite: kept as stored, and the kit gets the hinge's widest range.
TEST_F(JointTest, LargeFiniteStoredLimitsAreKeptWithoutAWarningAndTheKitTakesItsWidestRange)
{
    Rigidbody& door = BoxBody("door", Vector3f(0, 1, 0));
    HingeJoint& hinge = AddComponent<HingeJoint>(door.GetGameObject());
    hinge.SetUseLimits(true);
    LogCapture log;
    // Being large is not a reason to refuse: only values that are not finite are. The component
    // keeps 1e30 as stored, and the cut to 177 degrees happens on the way to the kit.
    LoadField(hinge, "m_Limits", JointLimits{-1e30f, 1e30f, 0, 0.2f, 0});
    EXPECT_EQ(0, log.Count("not finite"));
    EXPECT_EQ(-1e30f, hinge.GetLimits().min);
    EXPECT_EQ(1e30f, hinge.GetLimits().max);
    hinge.Create();
    const PxJointAngularLimitPair limit = static_cast<PxRevoluteJoint*>(hinge.GetKitJoint())->getLimit();
    EXPECT_NEAR(-177 * kDegrees, limit.lower, 1e-5f);
    EXPECT_NEAR(177 * kDegrees, limit.upper, 1e-5f);
}

// A door loaded with an end of its limits damaged: one warning, and the door then swings within its limits with
// that end at its default (0 degrees).
TEST_F(JointTest, ADoorWithADamagedLimitSwingsToItsDefaultEnd)
{
    struct Case
    {
        float min, max;
        const char* refused;
        // Where the motor takes the door: to the stored end, or against the default one.
        float settles;
    };
    // In the first case the range becomes 0 to 60 and the motor, which turns towards positive
    // angles, stops at 60. In the second it becomes -60 to 0, so the door starts at its upper end
    // and the motor just presses against it.
    const Case cases[] = {{kNaN, 60, "m_Limits.min nan (now 0)", 60}, {-60, kNaN, "m_Limits.max nan (now 0)", 0}};
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.refused);
        // The door of the first case is still in the scene during the second, so each one is
        // placed 10 units further along x to keep them apart.
        Rigidbody& door = BoxBody("door", Vector3f(x += 10, 1, 0));
        HingeJoint& hinge = AddComponent<HingeJoint>(door.GetGameObject());
        hinge.SetAxis(Vector3f(0, 1, 0));
        hinge.SetAnchor(Vector3f(-0.5f, 0, 0));
        hinge.SetUseMotor(true);
        hinge.SetMotor(JointMotor{90, 100, 0});
        hinge.SetUseLimits(true);
        LogCapture log;
        LoadField(hinge, "m_Limits", JointLimits{c.min, c.max, 0, 0.2f, 0});
        EXPECT_EQ(1, log.Count(std::string("HingeJoint 'door': stored values that are not finite are refused and keep "
                                           "their defaults: ") +
                               c.refused));
        hinge.Create();
        float angle = 0;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            angle = -static_cast<PxRevoluteJoint*>(hinge.GetKitJoint())->getAngle() / kDegrees;
            // Needed beside the upper bound below, because an angle of minus infinity would
            // satisfy that bound.
            ASSERT_TRUE(std::isfinite(angle)) << "step " << i;
            ASSERT_LT(angle, c.settles + 2.0f) << "step " << i;
        }
        EXPECT_NEAR(c.settles, angle, 1.5f);
    }
}

// ---- the spring joint

TEST_F(JointTest, ASpringJointResetsChecksAndKeepsItsKitJointWithTheSwitchesOn)
{
    Rigidbody& body = BoxBody("spring", Vector3f(0, 0, 0));
    SpringJoint& joint = AddComponent<SpringJoint>(body.GetGameObject());
    EXPECT_EQ(0.0f, joint.GetMinDistance());
    EXPECT_EQ(0.0f, joint.GetMaxDistance());
    EXPECT_EQ(10.0f, joint.GetSpring());
    EXPECT_EQ(0.2f, joint.GetDamper());
    EXPECT_EQ(0.025f, joint.GetTolerance());

    // Each value has its own floor: a tolerance of -1 becomes 1e-20, which stays above zero, and a
    // maximum of -2 becomes 0.
    joint.SetTolerance(-1);
    joint.SetMinDistance(3);
    joint.SetMaxDistance(-2);
    joint.CheckConsistency();
    EXPECT_EQ(1e-20f, joint.GetTolerance());
    EXPECT_EQ(0.0f, joint.GetMaxDistance());
    joint.SetMaxDistance(2);
    joint.CheckConsistency();
    // The check does not order the two distances: a minimum of 3 stays beside a maximum of 2, and
    // both reach the kit as they are.
    EXPECT_EQ(3.0f, joint.GetMinDistance());

    auto& kit = *static_cast<PxDistanceJoint*>(joint.GetKitJoint());
    // All switches are cleared on the kit joint behind the component's back. Create keeps this
    // same joint, so it has to turn the maximum, minimum and spring switches on again itself.
    kit.setDistanceJointFlags(PxDistanceJointFlags());
    joint.SetSpring(40);
    joint.Create();
    EXPECT_EQ(&kit, joint.GetKitJoint());
    EXPECT_EQ(40.0f, kit.getStiffness());
    EXPECT_EQ(3.0f, kit.getMinDistance());
    EXPECT_EQ(2.0f, kit.getMaxDistance());
    EXPECT_EQ(1e-20f, kit.getTolerance());
    const PxDistanceJointFlags all = PxDistanceJointFlags(PxDistanceJointFlag::eMAX_DISTANCE_ENABLED) |
                                     PxDistanceJointFlag::eMIN_DISTANCE_ENABLED | PxDistanceJointFlag::eSPRING_ENABLED;
    EXPECT_TRUE(kit.getDistanceJointFlags() == all);
}

TEST_F(JointTest, AStiffSpringJointHoldsItsAnchorsInTheBandWhilePulledAndPushed)
{
    JointTest::Manager().SetGravity(Vector3f(0, 0, 0));
    Rigidbody& a = BoxBody("a", Vector3f(0, 0, 0));
    Rigidbody& b = BoxBody("b", Vector3f(1.5f, 0, 0));
    SpringJoint& joint = AddComponent<SpringJoint>(a.GetGameObject());
    // With automatic configuration on, the connected anchor would be put at the own anchor's world
    // point and the distance would start at zero. Switched off, the anchors start 1.5 apart,
    // inside the band of 1 to 2.
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetMinDistance(1);
    joint.SetMaxDistance(2);
    joint.SetSpring(20000);
    joint.SetDamper(50);
    joint.SetConnectedBody(&b);
    auto& kit = *static_cast<PxDistanceJoint*>(joint.GetKitJoint());
    // Both start outside the band, so the first measured distance replaces them.
    float longest = 0, shortest = 10;
    for (int i = 0; i < 100; ++i)
    {
        // The first 50 steps pull the bodies apart, the other 50 push them together. The two
        // forces are equal and opposite, so the pair as a whole stays put.
        const float push = i < 50 ? 60.0f : -60.0f;
        b.AddForce(Vector3f(push, 0, 0), Rigidbody::kForce);
        a.AddForce(Vector3f(-push, 0, 0), Rigidbody::kForce);
        Step();
        const float distance = kit.getDistance();
        longest = std::max(longest, distance);
        shortest = std::min(shortest, distance);
        // A spring of 20000 balances a force of 60 after 60 / 20000 = 0.003, well within the 0.025
        // allowed past either end.
        ASSERT_LE(distance, 2.0f + 0.025f) << "step " << i;
        ASSERT_GE(distance, 1.0f - 0.025f) << "step " << i;
    }
    // Without these two checks the test would also pass if the bodies never reached the ends of
    // the band.
    EXPECT_GT(longest, 1.99f);
    EXPECT_LT(shortest, 1.01f);
}

// ---- breaking and collision in the step

TEST_F(JointTest, AnOverloadedFixedJointBreaksTellsItsObjectAndGoes)
{
    Rigidbody& body = BoxBody("heavy", Vector3f(0, 0, 0), 10.0f);
    AddComponent<BreakWitness>(body.GetGameObject());
    FixedJoint& joint = AddComponent<FixedJoint>(body.GetGameObject());
    joint.SetBreakForce(10);
    joint.SetConnectedBody(PPtr<Rigidbody>());
    // The break destroys the component, so its id is taken beforehand. The joint reference must
    // not be used after the loop.
    const InstanceID id = joint.GetInstanceID();
    // Stops at the first break and gives up after three steps, so a joint that never breaks fails
    // the count below instead of looping.
    for (int i = 0; i < 3 && Breaks().empty(); ++i)
        Step();
    ASSERT_EQ(1u, Breaks().size());
    EXPECT_EQ("heavy", Breaks()[0].first);
    // The joint held the body's weight, 10 * 9.81, in the step it broke.
    EXPECT_NEAR(98.1f, Breaks()[0].second, 1.0f);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    Step(10);
    // Nothing holds the body any more, so it falls.
    EXPECT_LT(body.GetPosition().y, -0.1f);
}

TEST_F(JointTest, ABreakTorqueAloneBreaksOnlyWhenTwisted)
{
    Rigidbody& body = BoxBody("held", Vector3f(0, 0, 0));
    AddComponent<BreakWitness>(body.GetGameObject());
    FixedJoint& joint = AddComponent<FixedJoint>(body.GetGameObject());
    // The break force is left at its unlimited default, so the weight carried during the first 20
    // steps cannot break the joint.
    joint.SetBreakTorque(5);
    joint.SetConnectedBody(PPtr<Rigidbody>());
    Step(20);
    EXPECT_TRUE(Breaks().empty());
    // A torque of 30 is well over the limit of 5, and the joint has to resist it within the next
    // steps.
    body.AddTorque(Vector3f(0, 0, 30), Rigidbody::kForce);
    Step(2);
    EXPECT_EQ(1u, Breaks().size());
}

TEST_F(JointTest, JoinedBoxesPassThroughEachOtherUntilCollisionIsSwitchedOn)
{
    JointTest::Manager().SetGravity(Vector3f(0, 0, 0));
    Rigidbody& a = BoxBody("a", Vector3f(0, 0, 0));
    Rigidbody& b = BoxBody("b", Vector3f(0.4f, 0, 0));
    SpringJoint& joint = AddComponent<SpringJoint>(a.GetGameObject());
    joint.SetAutoConfigureConnectedAnchor(false);
    // With no spring, no damper and a maximum of 100, the joint exerts no force at these
    // distances. Any movement between the boxes can then come only from contact.
    joint.SetSpring(0);
    joint.SetDamper(0);
    joint.SetMaxDistance(100);
    joint.SetConnectedBody(&b);
    Step(10);
    // Overlapping, and left alone by each other.
    EXPECT_NEAR(0.4f, b.GetPosition().x - a.GetPosition().x, 1e-3f);
    joint.SetEnableCollision(true);
    Step(60);
    // Once contacts count, the overlap is pushed out along x from 0.4 to about the width of a box.
    // The bound sits slightly below 1 because resting contacts may keep a small overlap.
    EXPECT_GT(b.GetPosition().x - a.GetPosition().x, 0.95f);
}

} // namespace jointtest

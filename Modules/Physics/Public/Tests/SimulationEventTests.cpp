// The step's reports reaching game objects: what the receiver records, trigger pairs kept between steps and
// forgotten with their colliders and bodies, collision messages to both sides in order, and joint breaks.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "PhysX/PxJoint.h"
#include "Modules/Physics/SimulationCallbackReceiver.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace simulationeventtest
{
// One message a witness heard: who heard it, which, and from whom (the other collider's game object, or the
// side a collision report was flipped to).
struct Heard
{
    std::string receiver;
    std::string message;
    std::string parameter;
    uint32_t restrictions;
};

inline std::vector<Heard>& HeardLog()
{
    static std::vector<Heard> log;
    return log;
}

inline std::string NameOf(const Component* component)
{
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName()
                                                                            : "null";
}

inline void Note(const Component& receiver, const MessageIdentifier& message, const std::string& parameter)
{
    HeardLog().push_back({NameOf(&receiver), message.name, parameter, GetScriptCallRestrictions()});
}

// A component an enter message asks to destroy at once, as a script's DestroyImmediate would.
inline Component*& DestroyedOnEnter()
{
    static Component* target = nullptr;
    return target;
}

template <const MessageIdentifier* Message> void NoteCollider(Object* receiver, int, MessageData& data)
{
    Note(*static_cast<Component*>(receiver), *Message, NameOf(static_cast<Component*>(data.GetData<Object*>())));
    if (Message == &kEnterTrigger && DestroyedOnEnter() != nullptr)
        DestroyObjectWithChecks(std::exchange(DestroyedOnEnter(), nullptr), false);
}

template <const MessageIdentifier* Message> void NoteReport(Object* receiver, int, MessageData& data)
{
    const ContactReport* report = data.GetData<ContactReport*>();
    Note(*static_cast<Component*>(receiver), *Message, "side " + std::to_string(report->flipped));
}

inline void NoteBreak(Object* receiver, int, MessageData& data)
{
    Note(*static_cast<Component*>(receiver), kJointBreak, std::to_string(data.GetData<float>()));
}

inline uint32_t MaskOf(std::initializer_list<const MessageIdentifier*> messages)
{
    uint32_t mask = 0;
    for (const MessageIdentifier* message : messages)
        mask |= 1u << message->messageID;
    return mask;
}
} // namespace simulationeventtest

// Hears trigger enter and exit, the collision messages and joint breaks, but not "OnTriggerStay".
class PhysicsEventWitness final : public Component
{
    ZORVA_DECLARE_OBJECT(PhysicsEventWitness, Component)
public:
    PhysicsEventWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        using namespace simulationeventtest;
        MessageHandler& handler = MessageHandler::Get();
        const RuntimeType* type = TypeOf<PhysicsEventWitness>();
        handler.SetClassMessageCallback(type, kEnterTrigger, &NoteCollider<&kEnterTrigger>, TypeOf<Collider>());
        handler.SetClassMessageCallback(type, kExitTrigger, &NoteCollider<&kExitTrigger>, TypeOf<Collider>());
        handler.SetClassMessageCallback(type, kEnterContact, &NoteReport<&kEnterContact>, &NonObjectTypes::Collision);
        handler.SetClassMessageCallback(type, kExitContact, &NoteReport<&kExitContact>, &NonObjectTypes::Collision);
        handler.SetClassMessageCallback(type, kStayContact, &NoteReport<&kStayContact>, &NonObjectTypes::Collision);
        handler.SetClassMessageCallback(type, kJointBreak, &NoteBreak, TypeOf<float>());
    }
    // The messages the game object's mask lists, as a script component reports its methods.
    uint32_t GetSupportedMessages() override
    {
        using namespace simulationeventtest;
        return MaskOf({&kEnterContact, &kExitContact, &kStayContact});
    }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PhysicsEventWitness, 970271, kTypeNoFlags, &PhysicsEventWitness::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void PhysicsEventWitness::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(PhysicsEventWitness)

// Hears "OnTriggerStay" alone.
class TriggerStayWitness final : public Component
{
    ZORVA_DECLARE_OBJECT(TriggerStayWitness, Component)
public:
    TriggerStayWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        using namespace simulationeventtest;
        MessageHandler::Get().SetClassMessageCallback(TypeOf<TriggerStayWitness>(), kStayTrigger,
                                                      &NoteCollider<&kStayTrigger>, TypeOf<Collider>());
    }
    uint32_t GetSupportedMessages() override { return simulationeventtest::MaskOf({&kStayTrigger}); }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TriggerStayWitness, 970272, kTypeNoFlags, &TriggerStayWitness::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void TriggerStayWitness::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(TriggerStayWitness)

// An engine joint whose kit joint the tests break by hand.
class HandBrokenJoint final : public Component, public PhysicsJoint
{
    ZORVA_DECLARE_OBJECT(HandBrokenJoint, Component)
public:
    HandBrokenJoint(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    Component& GetJointComponent() override { return *this; }
    Vector3f GetCurrentLinearForce() const override { return force; }
    Vector3f force = Vector3f(0.0f, 0.0f, 0.0f);
};
ZORVA_IMPLEMENT_OBJECT(HandBrokenJoint, 970273, kTypeNoFlags)
template <class TransferFunction> void HandBrokenJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(HandBrokenJoint)

namespace simulationeventtest
{
using namespace physx;

class SimulationEventTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        Manager();
        HeardLog().clear();
    }
    // A unit box (or one of the size) at the position, on its own game object or under the parent.
    BoxCollider& Box(const char* name, const Vector3f& position, bool trigger, GameObject* parent = nullptr,
                     float size = 1.0f)
    {
        GameObject& go = MakeObject(name, parent);
        go.QueryComponent<Transform>()->SetPosition(position);
        BoxCollider& box = AddComponent<BoxCollider>(go);
        box.SetSize(Vector3f(size, size, size));
        box.SetIsTrigger(trigger);
        return box;
    }
    Rigidbody& Weightless(GameObject& go)
    {
        Rigidbody& body = AddComponent<Rigidbody>(go);
        body.SetUseGravity(false);
        return body;
    }
    void Step() { Manager().Simulate(DefaultScene().GetHandle(), 0.02f); }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const Heard& heard : HeardLog())
            lines.push_back(heard.receiver + " " + heard.message + " " + heard.parameter);
        return lines;
    }
    static int Count(const std::string& line)
    {
        int count = 0;
        for (const std::string& seen : Lines())
            count += seen == line ? 1 : 0;
        return count;
    }
    TriggerPairKey KeyOf(const Collider& trigger, const Collider& other)
    {
        return TriggerPairKey{trigger.GetShape(), other.GetShape()};
    }
};

TEST_F(SimulationEventTest, ATriggerPairStaysWhenAnyParticipantHandlesStayAndMovesWhenOneStartsTo)
{
    BoxCollider& trigger = Box("trigger", Vector3f(0, 0, 0), true);
    AddComponent<PhysicsEventWitness>(trigger.GetGameObject());
    // The body's collider sits on a child: the stay handler is only on the body's own game object.
    GameObject& body = MakeObject("body");
    Weightless(body);
    AddComponent<TriggerStayWitness>(body);
    BoxCollider& part = Box("part", Vector3f(0, 0, 0), false, &body, 0.5f);
    // A second body far away that handles no stay message at first.
    BoxCollider& lateTrigger = Box("late trigger", Vector3f(20, 0, 0), true);
    GameObject& late = MakeObject("late");
    late.QueryComponent<Transform>()->SetPosition(Vector3f(20, 0, 0));
    Weightless(late);
    BoxCollider& lateBox = Box("late box", Vector3f(20, 0, 0), false, &late, 0.5f);

    Step();
    EXPECT_EQ(1, Count("trigger OnTriggerEnter part"));
    ASSERT_NE(nullptr, DefaultScene().GetStayPairs().Find(KeyOf(trigger, part)));
    ASSERT_NE(nullptr, DefaultScene().GetOtherPairs().Find(KeyOf(lateTrigger, lateBox)));
    Step();
    Step();
    // The trigger itself hears no stay (it handles none); the partner's body hears one per step, the first too.
    EXPECT_EQ(3, Count("body OnTriggerStay trigger"));
    EXPECT_EQ(0, Count("late OnTriggerStay late trigger"));

    // The late body starts to handle stay: its pair joins the stay map at once, and stays from the next step.
    AddComponent<TriggerStayWitness>(late);
    EXPECT_NE(nullptr, DefaultScene().GetStayPairs().Find(KeyOf(lateTrigger, lateBox)));
    Step();
    EXPECT_EQ(1, Count("late OnTriggerStay late trigger"));
    EXPECT_EQ(4, Count("body OnTriggerStay trigger"));
    EXPECT_EQ(0, Count("trigger OnTriggerExit part"));
}

TEST_F(SimulationEventTest, TouchLostSendsExitEvenForAPairNeverSeen)
{
    BoxCollider& trigger = Box("trigger", Vector3f(0, 0, 0), true);
    BoxCollider& other = Box("other", Vector3f(10, 0, 0), false);
    AddComponent<PhysicsEventWitness>(trigger.GetGameObject());
    AddComponent<PhysicsEventWitness>(other.GetGameObject());
    DefaultScene().GetTriggerReports().push_back({uint32_t(PxPairFlag::eNOTIFY_TOUCH_LOST), &trigger, &other});
    DefaultScene().ProcessReports();
    EXPECT_EQ((std::vector<std::string>{"trigger OnTriggerExit other", "other OnTriggerExit trigger"}), Lines());
    EXPECT_TRUE(DefaultScene().GetTriggerReports().empty());
    EXPECT_TRUE(DefaultScene().GetStayPairs().Entries().empty());
    EXPECT_TRUE(DefaultScene().GetOtherPairs().Entries().empty());
}

TEST_F(SimulationEventTest, APairWhoseOtherColliderChangedItsShapeGetsNoStayAndLeavesTheMap)
{
    BoxCollider& trigger = Box("trigger", Vector3f(0, 0, 0), true);
    BoxCollider& other = Box("other", Vector3f(0, 0, 0), false, nullptr, 0.5f);
    Weightless(other.GetGameObject());
    AddComponent<TriggerStayWitness>(other.GetGameObject());
    Step();
    ASSERT_NE(nullptr, DefaultScene().GetStayPairs().Find(KeyOf(trigger, other)));
    EXPECT_EQ(1, Count("other OnTriggerStay trigger"));
    DefaultScene().ProcessReports();
    EXPECT_EQ(2, Count("other OnTriggerStay trigger"));

    const PxShape* before = other.GetShape();
    other.RecreateShape();
    ASSERT_NE(nullptr, other.GetShape());
    DefaultScene().ProcessReports();
    EXPECT_EQ(2, Count("other OnTriggerStay trigger"));
    EXPECT_EQ(0u, DefaultScene().GetStayPairs().Entries().count(TriggerPairKey{trigger.GetShape(), before}));
    EXPECT_EQ(0u, DefaultScene().GetStayPairs().GetIndexedKeyCount(&trigger));
}

TEST_F(SimulationEventTest, AColliderDestroyedFromEnterLastsThePassAndLeavesWithoutExit)
{
    for (bool onBody : {false, true})
    {
        // A static collider's actor goes with its shape; a body's collider leaves its shape on the body's actor.
        SCOPED_TRACE(onBody ? "the collider on a body" : "a static collider in a moving trigger");
        HeardLog().clear();
        BoxCollider& trigger = Box("trigger", Vector3f(0, 0, 0), true);
        AddComponent<PhysicsEventWitness>(trigger.GetGameObject());
        BoxCollider& other = Box("other", Vector3f(0, 0, 0), false, nullptr, 0.5f);
        AddComponent<PhysicsEventWitness>(other.GetGameObject());
        Weightless(onBody ? other.GetGameObject() : trigger.GetGameObject());
        const uint32_t outside = GetScriptCallRestrictions();
        const InstanceID otherID = other.GetInstanceID();
        LogCapture log;
        DestroyedOnEnter() = &other;
        Step();
        ASSERT_EQ(2u, HeardLog().size());
        // A destroy at once asked for from the enter message is refused: the collider outlives the pass.
        EXPECT_NE(0u, HeardLog()[0].restrictions & kForbidImmediateDestroy);
        EXPECT_EQ(1, log.Count("Destroying components immediately is not permitted during physics trigger/contact"));
        EXPECT_EQ(&other, Object::IDToPointer(otherID));
        EXPECT_EQ(outside, GetScriptCallRestrictions());

        // Destroyed after the pass, the collider leaves the simulation: its pair goes without an exit.
        DestroyComponent(other);
        Step();
        Step();
        EXPECT_EQ(0, Count("trigger OnTriggerExit other"));
        EXPECT_TRUE(DefaultScene().GetStayPairs().Entries().empty());
        EXPECT_TRUE(DefaultScene().GetOtherPairs().Entries().empty());
        EXPECT_EQ(0u, DefaultScene().GetOtherPairs().GetIndexedKeyCount(&trigger));
        DestroyComponent(trigger);
    }
}

TEST_F(SimulationEventTest, AReportFoundAndLostInOneStepEntersThenExitsSideZeroFirst)
{
    BoxCollider& a = Box("a", Vector3f(0, 0, 0), false);
    BoxCollider& b = Box("b", Vector3f(10, 0, 0), false);
    AddComponent<PhysicsEventWitness>(a.GetGameObject());
    AddComponent<PhysicsEventWitness>(b.GetGameObject());
    ContactReport* report = ZORVA_NEW(ContactReport, DefaultScene().GetLabel())(DefaultScene().GetLabel());
    report->events = uint32_t(PxPairFlag::eNOTIFY_TOUCH_FOUND) | uint32_t(PxPairFlag::eNOTIFY_TOUCH_LOST);
    report->colliders[0] = &a;
    report->colliders[1] = &b;
    DefaultScene().GetContactReports().push_back(report);
    DefaultScene().ProcessReports();
    EXPECT_EQ((std::vector<std::string>{"a OnCollisionEnter side 0", "b OnCollisionEnter side 1",
                                        "a OnCollisionExit side 0", "b OnCollisionExit side 1"}),
              Lines());
    EXPECT_TRUE(DefaultScene().GetContactReports().empty());
}

TEST_F(SimulationEventTest, ALandingBodyTellsItsOwnObjectAndTheGroundThenStaysEachStep)
{
    GameObject& ground = Box("ground", Vector3f(0, -0.5f, 0), false).GetGameObject();
    ground.QueryComponent<Transform>()->SetLocalScale(Vector3f(10, 1, 10));
    AddComponent<PhysicsEventWitness>(ground);
    // The falling cube's collider is on a child: the body's game object is the one told.
    GameObject& cube = MakeObject("cube");
    cube.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0.6f, 0));
    AddComponent<Rigidbody>(cube);
    AddComponent<PhysicsEventWitness>(cube);
    Box("cube part", Vector3f(0, 0.6f, 0), false, &cube);
    for (int i = 0; i < 40; ++i)
        Step();
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 4u);
    // The ground is side 0 or 1 as the kit pairs them; the pair's two sides come one after the other.
    EXPECT_EQ(1, Count("ground OnCollisionEnter side 0") + Count("ground OnCollisionEnter side 1"));
    EXPECT_EQ(1, Count("cube OnCollisionEnter side 0") + Count("cube OnCollisionEnter side 1"));
    EXPECT_NE(lines[0].substr(0, 4), lines[1].substr(0, 4));
    EXPECT_EQ(lines[0].back() == '0' ? '1' : '0', lines[1].back());
    const int stays = Count("cube OnCollisionStay side 0") + Count("cube OnCollisionStay side 1");
    EXPECT_GE(stays, 30);
    EXPECT_EQ(stays, Count("ground OnCollisionStay side 0") + Count("ground OnCollisionStay side 1"));
    EXPECT_EQ(0, Count("cube OnCollisionExit side 0") + Count("cube OnCollisionExit side 1"));
}

TEST_F(SimulationEventTest, TheReceiverDropsRemovedActorsAndShapesAndSumsImpulsesOnlyWhenGiven)
{
    BoxCollider& a = Box("a", Vector3f(0, 0, 0), false);
    GameObject& moving = MakeObject("moving");
    Rigidbody& body = Weightless(moving);
    BoxCollider& b = Box("b", Vector3f(0, 0, 0), false, &moving);
    body.SetVelocity(Vector3f(0, -2, 0));
    PxContactPairPoint points[2];
    points[0].position = PxVec3(1, 0, 0);
    points[0].normal = PxVec3(0, 1, 0);
    points[0].separation = -0.01f;
    points[0].impulse = PxVec3(0, 3, 0);
    points[1] = points[0];
    points[1].impulse = PxVec3(1, 1, 0);
    PxContactPairHeader header;
    header.actors[0] = a.GetShape()->getActor();
    header.actors[1] = b.GetShape()->getActor();
    PxContactPair pair;
    pair.shapes[0] = a.GetShape();
    pair.shapes[1] = b.GetShape();
    pair.points = points;
    pair.contactCount = 2;
    pair.events = PxPairFlags(PxPairFlag::eNOTIFY_TOUCH_FOUND);
    pair.flags = PxContactPairFlags(PxContactPairFlag::eINTERNAL_HAS_IMPULSES);

    struct Case
    {
        const char* what;
        PxU16 headerFlags;
        PxU16 pairFlags;
        bool recorded;
        Vector3f impulse;
    } cases[] = {
        {"a kept pair with impulses", 0, PxContactPairFlag::eINTERNAL_HAS_IMPULSES, true, Vector3f(1, 4, 0)},
        {"a kept pair without impulses", 0, 0, true, Vector3f(0, 0, 0)},
        {"actor 1 removed", PxContactPairHeaderFlag::eREMOVED_ACTOR_1, PxContactPairFlag::eINTERNAL_HAS_IMPULSES, false,
         Vector3f(0, 0, 0)},
        {"shape 0 removed", 0, PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eINTERNAL_HAS_IMPULSES, false,
         Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        header.flags = PxContactPairHeaderFlags(c.headerFlags, 0);
        pair.flags = PxContactPairFlags(c.pairFlags, 0);
        DefaultScene().GetReceiver().onContact(header, &pair, 1);
        dynamic_array<ContactReport*>& reports = DefaultScene().GetContactReports();
        ASSERT_EQ(c.recorded ? 1u : 0u, reports.size());
        if (!c.recorded)
            continue;
        const ContactReport& report = *reports[0];
        EXPECT_EQ(uint32_t(PxPairFlag::eNOTIFY_TOUCH_FOUND), report.events);
        EXPECT_EQ(nullptr, report.bodies[0]);
        EXPECT_EQ(static_cast<PhysicsBody*>(&body), report.bodies[1]);
        EXPECT_EQ(&a, report.colliders[0]);
        EXPECT_EQ(&b, report.colliders[1]);
        EXPECT_EQ(c.impulse, report.impulse);
        // Static side 0 counts as still: 0 - (0, -2, 0).
        EXPECT_EQ(Vector3f(0, 2, 0), report.relativeVelocity);
        ASSERT_EQ(2u, report.points.size());
        EXPECT_EQ(&a, report.points[1].thisCollider);
        EXPECT_EQ(&b, report.points[1].otherCollider);
        EXPECT_EQ(Vector3f(1, 0, 0), report.points[1].point);
        EXPECT_EQ(Vector3f(0, 1, 0), report.points[1].normal);
        EXPECT_FLOAT_EQ(-0.01f, report.points[1].separation);
        DefaultScene().ClearReports();
    }

    // A removed trigger shape names its colliders through the pair it had; a pair never kept is skipped.
    PxTriggerPair lost;
    lost.triggerShape = a.GetShape();
    lost.otherShape = b.GetShape();
    lost.status = PxPairFlag::eNOTIFY_TOUCH_LOST;
    lost.flags = PxTriggerPairFlags(PxTriggerPairFlag::eREMOVED_SHAPE_OTHER);
    DefaultScene().GetReceiver().onTrigger(&lost, 1);
    EXPECT_TRUE(DefaultScene().GetTriggerReports().empty());
    DefaultScene().GetOtherPairs().Insert(KeyOf(a, b), &a, &b);
    DefaultScene().GetReceiver().onTrigger(&lost, 1);
    ASSERT_EQ(1u, DefaultScene().GetTriggerReports().size());
    EXPECT_EQ(&a, DefaultScene().GetTriggerReports()[0].trigger);
    EXPECT_EQ(&b, DefaultScene().GetTriggerReports()[0].other);
    EXPECT_EQ(nullptr, DefaultScene().GetOtherPairs().Find(KeyOf(a, b)));
    DefaultScene().ClearReports();
    DefaultScene().GetOtherPairs().Purge();
    EXPECT_TRUE(DefaultScene().GetOtherPairs().Entries().empty());
}

TEST_F(SimulationEventTest, AnInactiveJointHearsNoBreakButEveryBrokenJointGoes)
{
    GameObject& activeObject = MakeObject("active");
    GameObject& inactiveObject = MakeObject("inactive");
    AddComponent<PhysicsEventWitness>(activeObject);
    AddComponent<PhysicsEventWitness>(inactiveObject);
    HandBrokenJoint& active = AddComponent<HandBrokenJoint>(activeObject);
    HandBrokenJoint& inactive = AddComponent<HandBrokenJoint>(inactiveObject);
    active.force = Vector3f(3, 4, 0);
    inactive.force = Vector3f(6, 8, 0);
    inactiveObject.SetActive(false);
    const InstanceID ids[2] = {active.GetInstanceID(), inactive.GetInstanceID()};

    PxPhysics& kit = *GetPhysicsKit();
    PxRigidDynamic* actor = kit.createRigidDynamic(PxTransform());
    PxJoint* kitJoints[3];
    for (PxJoint*& kitJoint : kitJoints)
        kitJoint = PxFixedJointCreate(kit, actor, PxTransform(), nullptr, PxTransform());
    kitJoints[0]->userData = static_cast<PhysicsJoint*>(&active);
    kitJoints[1]->userData = static_cast<PhysicsJoint*>(&inactive);
    // A kit joint with no engine joint is not queued.
    PxConstraintInfo infos[3];
    for (int i = 0; i < 3; ++i)
        infos[i].externalReference = kitJoints[i];
    DefaultScene().GetReceiver().onConstraintBreak(infos, 3);
    for (PxJoint* kitJoint : kitJoints)
        kitJoint->release();
    actor->release();
    ASSERT_EQ(2u, DefaultScene().GetBrokenJoints().size());

    DefaultScene().ProcessReports();
    ASSERT_EQ(1u, HeardLog().size());
    EXPECT_EQ("active OnJointBreak 5.000000", Lines()[0]);
    EXPECT_NE(0u, HeardLog()[0].restrictions & kForbidImmediateDestroy);
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[0]));
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[1]));
    EXPECT_TRUE(DefaultScene().GetBrokenJoints().empty());
}

TEST_F(SimulationEventTest, ABodyWithThreeHundredShapesForgetsThePairsOfEveryOne)
{
    BoxCollider& trigger = Box("trigger", Vector3f(0, 0, 0), true);
    GameObject& body = MakeObject("body");
    Rigidbody& rigidbody = Weightless(body);
    std::vector<BoxCollider*> parts;
    for (int i = 0; i < 300; ++i)
        parts.push_back(&Box("part", Vector3f(0, 0, 0), false, &body, 0.1f));
    ASSERT_EQ(300u, rigidbody.GetKitActor()->getNbShapes());
    for (size_t i = 0; i < parts.size(); ++i)
        (i % 2 == 0 ? DefaultScene().GetOtherPairs() : DefaultScene().GetStayPairs())
            .Insert(KeyOf(trigger, *parts[i]), &trigger, parts[i]);

    DefaultScene().ForgetPairsOfRigidbody(rigidbody);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        EXPECT_EQ(nullptr, DefaultScene().GetOtherPairs().Find(KeyOf(trigger, *parts[i]))) << i;
        EXPECT_EQ(nullptr, DefaultScene().GetStayPairs().Find(KeyOf(trigger, *parts[i]))) << i;
    }
    DefaultScene().ProcessReports();
    EXPECT_TRUE(DefaultScene().GetOtherPairs().Entries().empty());
    EXPECT_TRUE(DefaultScene().GetStayPairs().Entries().empty());
    EXPECT_EQ(0u, DefaultScene().GetOtherPairs().GetIndexedKeyCount(&trigger));
    EXPECT_TRUE(HeardLog().empty());
}
} // namespace simulationeventtest

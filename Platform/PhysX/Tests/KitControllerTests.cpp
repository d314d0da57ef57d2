// Capsule controllers: what a move meets (walls slid along, ceilings, ground), steps and slopes, the hit reports
// and the filters, the descriptor's rules and a manager that goes before its controllers.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxController.h"
#include "PhysX/PxPhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kitcontrollertest
{
using namespace physx;

// Simulation pairs all get default contacts and none is suppressed. What a controller's move meets
// is decided separately, by the filters handed to move().
PxFilterFlags PassAll(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                      PxPairFlags& pairFlags, const void*, PxU32)
{
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

// Collects copies of the hits over all moves of a scene. Nothing clears the lists by itself, so a
// test that counts the hits of one move has to empty them first.
struct HitLog final : PxUserControllerHitReport
{
    void onShapeHit(const PxControllerShapeHit& hit) override { shapes.push_back(hit); }
    void onControllerHit(const PxControllersHit& hit) override { controllers.push_back(hit); }
    // The moves here pass no obstacle context, so there is nothing to record.
    void onObstacleHit(const PxControllerObstacleHit&) override {}
    int Count(const PxShape* shape) const
    {
        int n = 0;
        for (const PxControllerShapeHit& hit : shapes)
            n += hit.shape == shape ? 1 : 0;
        return n;
    }
    std::vector<PxControllerShapeHit> shapes;
    std::vector<PxControllersHit> controllers;
};

// Passes through the shapes it names.
struct PassThrough final : PxQueryFilterCallback
{
    // eNONE drops a shape before it can count as a hit, so the sweep goes on to whatever stands
    // behind it. The list is searched linearly and an empty one blocks on everything.
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*, PxHitFlags&) override
    {
        for (const PxShape* s : ignored)
            if (s == shape)
                return PxQueryHitType::eNONE;
        return PxQueryHitType::eBLOCK;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }
    std::vector<const PxShape*> ignored;
};

// One switch for all pairs: with collide false, controllers move through each other.
struct ControllersCollide final : PxControllerFilterCallback
{
    bool filter(const PxController&, const PxController&) override { return collide; }
    bool collide = true;
};

// The height is that of the cylinder between the two round ends, so the whole capsule is kHeight +
// 2 * kRadius = 2 tall, and its centre rests at 0.5 + 0.5 + 0.08 = 1.08.
constexpr float kRadius = 0.5f, kHeight = 1.0f, kSkin = 0.08f;
// The centre of a capsule whose skin rests on a floor at height 0.
constexpr float kStandingY = kHeight * 0.5f + kRadius + kSkin;

// A kit scene with a floor whose top is y 0, boxes placed on it and capsule controllers.
class ControllerScene
{
public:
    // Each object is made from the one before it. The floor comes last because Box() needs the
    // physics, the material and the scene.
    ControllerScene()
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        material = physics->createMaterial(0.6f, 0.6f, 0);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = PassAll;
        scene = physics->createScene(desc);
        manager = PxCreateControllerManager(*scene);
        floor = Box(PxVec3(0, -0.5f, 0), PxVec3(50, 0.5f, 50));
    }
    // Tears down in reverse order of creation. Controllers go first, since their actors live in
    // the scene; a test that released the manager itself must have set it to null and put its
    // surviving controllers in orphans, or they would be released twice or not at all.
    ~ControllerScene()
    {
        if (manager != nullptr)
        {
            manager->purgeControllers();
            manager->release();
        }
        for (PxController* c : orphans)
            c->release();
        for (PxRigidActor* actor : actors)
            actor->release();
        scene->release();
        physics->release();
        foundation->release();
    }
    // Returns the shape and not the actor, because hit reports and the pass-through list name
    // shapes. The actor is kept in actors, from where the destructor releases it.
    PxShape* Box(const PxVec3& centre, const PxVec3& halfExtents, const PxQuat& rotation = PxQuat())
    {
        PxRigidStatic* box = physics->createRigidStatic(PxTransform(centre, rotation));
        PxShape* shape = box->createShape(PxBoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z), *material);
        scene->addActor(*box);
        actors.push_back(box);
        return shape;
    }
    // A ramp rising along +x from its foot at (x, 0) at the angle, 4 wide in z.
    PxShape* Ramp(float footX, float degrees)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        const PxVec3 along(std::cos(a), std::sin(a), 0), normal(-std::sin(a), std::cos(a), 0);
        // Go 5 up the slope to the middle of the 10 long box, then 0.5 down into it, so that the
        // upper edge of its low end lies at (footX, 0). For foot 1 and 30 degrees: (1 + 4.33 +
        // 0.25, 2.5 - 0.433) = (5.58, 2.067).
        const PxVec3 centre = PxVec3(footX, 0, 0) + along * 5.0f - normal * 0.5f;
        // A rotation about z by a, written as a quaternion, takes the sine and cosine of half the
        // angle.
        return Box(centre, PxVec3(5, 0.5f, 2), PxQuat(0, 0, std::sin(a * 0.5f), std::cos(a * 0.5f)));
    }
    PxCapsuleControllerDesc Desc(const PxVec3& at, float radius = kRadius)
    {
        PxCapsuleControllerDesc desc;
        desc.position = PxExtendedVec3(at.x, at.y, at.z);
        desc.radius = radius;
        desc.height = kHeight;
        desc.contactOffset = kSkin;
        desc.stepOffset = 0.3f;
        // The limit is the cosine of the steepest walkable angle, so a larger value is stricter.
        // 45 degrees gives 0.707: a 30 degree ramp (0.866) can be walked, a 60 degree one (0.5)
        // can't.
        desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        desc.material = material;
        // The controller keeps this pointer, so hits has to outlive it. It does, as members are
        // destroyed only after the destructor's body has released the controllers.
        desc.reportCallback = &hits;
        // Constrained climbing holds the capsule to the step offset. In the easy mode its round
        // bottom could carry it over higher edges, which the steps of 0.4 and 0.5 must not allow.
        desc.climbingMode = PxCapsuleClimbingMode::eCONSTRAINED;
        return desc;
    }
    // Null when the descriptor is not valid. The cast holds because Desc() describes a capsule.
    PxCapsuleController* Controller(const PxVec3& at, float radius = kRadius)
    {
        return static_cast<PxCapsuleController*>(manager->createController(Desc(at, radius)));
    }
    PxControllerCollisionFlags Move(PxController& c, const PxVec3& disp)
    {
        // 0.001 is the minimum distance: a shorter displacement, zero included, is not swept. The
        // next value is the elapsed time in seconds.
        return c.move(disp, 0.001f, 0.02f, filters);
    }
    // Frames of walking under gravity; the flags of the last.
    PxControllerCollisionFlags Walk(PxController& c, const PxVec3& perFrame, int frames)
    {
        PxControllerCollisionFlags flags;
        // The downward 0.2 in each frame presses the capsule on the ground; without it a level
        // walk would not report eCOLLISION_DOWN and would not follow the floor down.
        for (int i = 0; i < frames; ++i)
            flags = Move(c, perFrame + PxVec3(0, -0.2f, 0));
        return flags;
    }

    // The foundation uses both of these until it is released, so they must live as long as this
    // object.
    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation;
    PxPhysics* physics;
    PxMaterial* material;
    PxScene* scene;
    PxControllerManager* manager;
    PxShape* floor;
    HitLog hits;
    PassThrough passThrough;
    ControllersCollide controllersCollide;
    // Holds pointers to the two callbacks declared above, so tests steer the filtering by changing
    // those objects and leave this one alone.
    PxControllerFilters filters{nullptr, &passThrough, &controllersCollide};
    std::vector<PxRigidActor*> actors;
    // Controllers whose manager a test has already released. The destructor releases them one by
    // one.
    std::vector<PxController*> orphans;
};

// Height of the capsule's centre, not of its feet. Positions are kept in double precision and
// narrowed here for the comparisons.
float Y(const PxController& c)
{
    return float(c.getPosition().y);
}

TEST(KitControllerTest, GroundWallsAndCeilingsGiveTheirFlags)
{
    ControllerScene s;
    PxCapsuleController* c = s.Controller(PxVec3(0, 3, 0));
    ASSERT_NE(nullptr, c);
    // Falling onto the floor: below, resting on the skin.
    EXPECT_EQ(0, s.Move(*c, PxVec3(0, -1, 0)).bits());
    // The first move went from 3 to 2, still 0.92 clear of the resting height. This one asks for 5
    // more and is cut short at 1.08.
    EXPECT_EQ(PxControllerCollisionFlag::eCOLLISION_DOWN, s.Move(*c, PxVec3(0, -5, 0)).bits());
    EXPECT_NEAR(kStandingY, Y(*c), 2e-3f);
    EXPECT_NEAR(kStandingY, c->getActor()->getGlobalPose().p.y, 2e-3f);

    // A wall whose face is x 2: walking along x and z stops in x and slides on in z.
    PxShape* wall = s.Box(PxVec3(2.5f, 2, 0), PxVec3(0.5f, 2, 20));
    // Six frames of 0.5 ask for 3 on both axes. In x the centre is held at 2 - 0.5 - 0.08 = 1.42,
    // while z must get its full 3.
    const PxControllerCollisionFlags walled = s.Walk(*c, PxVec3(0.5f, 0, 0.5f), 6);
    EXPECT_TRUE(walled.isSet(PxControllerCollisionFlag::eCOLLISION_SIDES));
    EXPECT_TRUE(walled.isSet(PxControllerCollisionFlag::eCOLLISION_DOWN));
    EXPECT_FALSE(walled.isSet(PxControllerCollisionFlag::eCOLLISION_UP));
    EXPECT_NEAR(2.0f - kRadius - kSkin, c->getPosition().x, 2e-3f);
    EXPECT_NEAR(3.0f, c->getPosition().z, 1e-3f);
    EXPECT_NEAR(kStandingY, Y(*c), 2e-3f);
    EXPECT_GT(s.hits.Count(wall), 0);

    // A ceiling 0.5 above the capsule's top: a jump stops under it.
    s.Box(PxVec3(0, 3.0f, 3), PxVec3(1.5f, 0.5f, 1.5f));
    // Teleports the capsule away from the wall and under the ceiling, so that the next move can
    // touch nothing but the ceiling.
    ASSERT_TRUE(c->setPosition(PxExtendedVec3(0, kStandingY, 3)));
    const PxControllerCollisionFlags up = s.Move(*c, PxVec3(0, 2, 0));
    // An exact comparison: the move has no downward or sideways part, so no other flag may be set.
    // The centre stops at 2.5 - 0.08 - 0.5 - 0.5 = 1.42.
    EXPECT_EQ(PxControllerCollisionFlag::eCOLLISION_UP, up.bits());
    EXPECT_NEAR(2.5f - kSkin - kRadius - kHeight * 0.5f, Y(*c), 2e-3f);
}

TEST(KitControllerTest, StepsUpToTheOffsetAreClimbedAndSteepSlopesAreNot)
{
    struct Case
    {
        const char* what;
        bool ramp;
        float size; // step height or ramp angle
        float speed; // per frame
        bool climbed;
        // Last and with a default, so that only the slim cases need to name it.
        float radius = kRadius;
    };
    const Case cases[] = {
        {"step 0.2", false, 0.2f, 0.05f, true},
        {"step 0.2 slowly", false, 0.2f, 0.005f, true},
        {"step 0.2 fast", false, 0.2f, 0.25f, true},
        {"step 0.28", false, 0.28f, 0.05f, true},
        {"step 0.5", false, 0.5f, 0.05f, false},
        {"step 0.4", false, 0.4f, 0.05f, false},
        {"step 0.4 slowly", false, 0.4f, 0.005f, false},
        {"ramp 30", true, 30.0f, 0.05f, true},
        {"ramp 60", true, 60.0f, 0.05f, false},
        {"ramp 60 slowly", true, 60.0f, 0.005f, false},
        {"ramp 60 fast", true, 60.0f, 0.25f, false},
        // A slim capsule's round bottom touches a steep slope below the step's height.
        {"slim, step 0.2 slowly", false, 0.2f, 0.005f, true, 0.3f},
        {"slim, ramp 60 slowly", true, 60.0f, 0.005f, false, 0.3f},
    };
    for (const Case& k : cases)
    {
        // A fresh scene for each case, so no obstacle or hit carries over. Ramp foot and step face
        // are both at x 1.
        ControllerScene s;
        if (k.ramp)
            s.Ramp(1.0f, k.size);
        else
            s.Box(PxVec3(3, k.size * 0.5f, 0), PxVec3(2, k.size * 0.5f, 2));
        // Resting height for this radius: 1.08 for the usual one, 1.08 - 0.5 + 0.3 = 0.88 for the
        // slim one.
        const float standing = kStandingY - kRadius + k.radius;
        PxCapsuleController* c = s.Controller(PxVec3(0, standing + 0.05f, 0), k.radius);
        // The capsule starts 0.05 above its rest; two frames on the spot let it settle before the
        // walk.
        s.Walk(*c, PxVec3(0, 0, 0), 2);
        // The number of frames is chosen so that each speed asks for 3 along x: 60 frames at 0.05,
        // 600 at 0.005, 12 at 0.25. Rounding keeps a quotient just under a whole number from
        // losing a frame.
        const PxControllerCollisionFlags flags = s.Walk(*c, PxVec3(k.speed, 0, 0), int(std::lround(3.0f / k.speed)));
        EXPECT_TRUE(flags.isSet(PxControllerCollisionFlag::eCOLLISION_DOWN)) << k.what;
        // feet is the height gained over standing on the floor, so it reads 0 there and the step's
        // height on top of a step.
        const float x = float(c->getPosition().x), feet = Y(*c) - standing;
        if (!k.climbed)
        {
            // The centre must not get past the obstacle's start at x 1. A little height is
            // tolerated, but not a climb.
            EXPECT_LT(x, 1.0f) << k.what;
            EXPECT_LT(feet, 0.2f) << k.what;
        }
        else if (k.ramp)
        {
            // Three units along x up a 30 degree slope, less what the round bottom keeps off it.
            EXPECT_GT(x, 2.9f) << k.what;
            // The ramp's surface at x 3 is 2 * tan(30) = 1.15 high, which leaves room above this
            // bound.
            EXPECT_GT(feet, 1.0f) << k.what;
        }
        else
        {
            EXPECT_NEAR(3.0f, x, 1e-3f) << k.what;
            EXPECT_NEAR(k.size, feet, 2e-3f) << k.what;
        }
    }
}

TEST(KitControllerTest, EachTouchedShapeIsReportedOncePerMove)
{
    ControllerScene s;
    PxShape* east = s.Box(PxVec3(1.5f, 2, 0), PxVec3(0.5f, 2, 5));
    PxShape* north = s.Box(PxVec3(0, 2, 1.5f), PxVec3(5, 2, 0.5f));
    PxCapsuleController* c = s.Controller(PxVec3(0, kStandingY, 0));
    s.Walk(*c, PxVec3(0, 0, 0), 1);
    // Settling has already reported the floor. Without clearing, it would be counted twice below.
    s.hits.shapes.clear();
    // One move far into the corner: several sweeps meet each wall, the floor is met at the end.
    const PxControllerCollisionFlags flags = s.Move(*c, PxVec3(2, -0.2f, 2));
    EXPECT_TRUE(flags.isSet(PxControllerCollisionFlag::eCOLLISION_SIDES));
    EXPECT_EQ(1, s.hits.Count(east));
    EXPECT_EQ(1, s.hits.Count(north));
    EXPECT_EQ(1, s.hits.Count(s.floor));
    // Three in total also proves that no shape besides the two walls and the floor was reported.
    EXPECT_EQ(3u, s.hits.shapes.size());
    for (const PxControllerShapeHit& hit : s.hits.shapes)
    {
        EXPECT_EQ(c, hit.controller);
        EXPECT_NEAR(1.0f, hit.dir.magnitude(), 1e-4f);
        EXPECT_GE(hit.length, 0.0f);
        // The normal points away from the touched shape, towards the capsule.
        const PxVec3 towards = PxVec3(float(c->getPosition().x - hit.worldPos.x),
                                      float(c->getPosition().y - hit.worldPos.y),
                                      float(c->getPosition().z - hit.worldPos.z));
        // Measured from the touched point to the capsule's centre after the move. A normal
        // pointing into the shape would make the product negative.
        EXPECT_GT(hit.worldNormal.dot(towards), 0.0f);
    }
    EXPECT_NEAR(1.0f - kRadius - kSkin, c->getPosition().x, 2e-3f);
    EXPECT_NEAR(1.0f - kRadius - kSkin, c->getPosition().z, 2e-3f);
}

TEST(KitControllerTest, FilteredShapesAndControllersArePassedThroughEvenWhenNearest)
{
    struct Case
    {
        const char* what;
        bool ignoreNearWall;
        bool controllersCollide;
        // Where the centre ends: 2 - 0.58 = 1.42 at the near wall, 4 - 1 - 0.08 = 2.92 at the
        // other controller, 6 - 0.58 = 5.42 at the far wall. Between two controllers both radii
        // count but the skin only once.
        float stopX;
    };
    // The near wall's face is x 2, the other controller stands at x 4, the far wall's face is x 6.
    const Case cases[] = {
        {"nothing filtered", false, true, 2.0f - kRadius - kSkin},
        {"near wall filtered", true, true, 4.0f - 2 * kRadius - kSkin},
        {"both filtered", true, false, 6.0f - kRadius - kSkin},
    };
    for (const Case& k : cases)
    {
        ControllerScene s;
        PxShape* nearWall = s.Box(PxVec3(2.5f, 2, 0), PxVec3(0.5f, 2, 5));
        s.Box(PxVec3(6.5f, 2, 0), PxVec3(0.5f, 2, 5));
        PxCapsuleController* other = s.Controller(PxVec3(4, kStandingY, 0));
        PxCapsuleController* c = s.Controller(PxVec3(0, kStandingY, 0));
        if (k.ignoreNearWall)
            s.passThrough.ignored.push_back(nearWall);
        s.controllersCollide.collide = k.controllersCollide;
        // One move of 8 would pass everything if nothing blocked, so the place where it ends tells
        // which obstacle was the first one not filtered.
        s.Move(*c, PxVec3(8, 0, 0));
        EXPECT_NEAR(k.stopX, c->getPosition().x, 3e-3f) << k.what;
        EXPECT_EQ(k.ignoreNearWall ? 0 : 1, s.hits.Count(nearWall)) << k.what;
        const bool metOther = !s.hits.controllers.empty();
        // The other controller is met only when the near wall lets the capsule through and
        // controllers collide. In the first case the wall stops it earlier, in the last the filter
        // removes the meeting.
        EXPECT_EQ(k.ignoreNearWall && k.controllersCollide, metOther) << k.what;
        if (metOther)
        {
            EXPECT_EQ(other, s.hits.controllers[0].other) << k.what;
        }
    }
}

TEST(KitControllerTest, TriggersAndMovesShorterThanTheMinimumDoNotStopOrMove)
{
    ControllerScene s;
    // The trigger fills x 1.5 to 2.5 across the path and is open to scene queries too, so a sweep
    // can find it and the move has to disregard it.
    PxRigidStatic* sensor = s.physics->createRigidStatic(PxTransform(PxVec3(2, 1, 0)));
    PxShape* trigger = sensor->createShape(PxBoxGeometry(0.5f, 1, 1), *s.material,
                                           PxShapeFlags(PxShapeFlag::eTRIGGER_SHAPE) | PxShapeFlag::eSCENE_QUERY_SHAPE);
    s.scene->addActor(*sensor);
    // Made without Box(), so it has to be registered here for the destructor to release it.
    s.actors.push_back(sensor);
    // 0.01 above the rest keeps the floor out of a purely level move.
    PxCapsuleController* c = s.Controller(PxVec3(0, kStandingY + 0.01f, 0));
    s.Move(*c, PxVec3(4, 0, 0));
    EXPECT_NEAR(4.0f, c->getPosition().x, 1e-4f);
    EXPECT_EQ(0, s.hits.Count(trigger));
    // Below the minimum distance nothing is swept.
    EXPECT_EQ(0, c->move(PxVec3(0.0005f, 0, 0), 0.001f, 0.0f, s.filters).bits());
    EXPECT_NEAR(4.0f, c->getPosition().x, 1e-6f);
    // Nor is anything not finite.
    EXPECT_EQ(0, s.Move(*c, PxVec3(NAN, 0, 0)).bits());
    EXPECT_NEAR(4.0f, c->getPosition().x, 1e-6f);
    EXPECT_FALSE(c->setPosition(PxExtendedVec3(INFINITY, 0, 0)));
}

// Each case changes one field of a valid descriptor. isValid() and createController() have to
// agree on it, and a refused descriptor must leave the manager's count as it was.
TEST(KitControllerTest, TheDescriptorFollowsTheKitsRules)
{
    ControllerScene s;
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*change)(PxCapsuleControllerDesc&);
        bool valid;
    };
    // The step's bound is height + 2 * radius = 1 + 1 = 2 and is itself allowed: 2.0 passes and
    // 2.01 is refused.
    const Case cases[] = {
        {"as made", [](PxCapsuleControllerDesc&) {}, true},
        {"slope 0", [](PxCapsuleControllerDesc& d) { d.slopeLimit = 0; }, true},
        {"step 0", [](PxCapsuleControllerDesc& d) { d.stepOffset = 0; }, true},
        {"step at height + 2 radius", [](PxCapsuleControllerDesc& d) { d.stepOffset = 2.0f; }, true},
        {"unused flag", [](PxCapsuleControllerDesc& d) { d.reservedFlag = 1; }, true},
        {"step above height + 2 radius", [](PxCapsuleControllerDesc& d) { d.stepOffset = 2.01f; }, false},
        {"skin 0", [](PxCapsuleControllerDesc& d) { d.contactOffset = 0; }, false},
        {"negative slope", [](PxCapsuleControllerDesc& d) { d.slopeLimit = -0.1f; }, false},
        {"negative step", [](PxCapsuleControllerDesc& d) { d.stepOffset = -0.1f; }, false},
        {"radius 0", [](PxCapsuleControllerDesc& d) { d.radius = 0; }, false},
        {"height 0", [](PxCapsuleControllerDesc& d) { d.height = 0; }, false},
        {"NaN radius", [](PxCapsuleControllerDesc& d) { d.radius = NAN; }, false},
        {"NaN skin", [](PxCapsuleControllerDesc& d) { d.contactOffset = NAN; }, false},
        {"no material", [](PxCapsuleControllerDesc& d) { d.material = nullptr; }, false},
        {"negative density", [](PxCapsuleControllerDesc& d) { d.density = -1; }, false},
        {"negative scale coefficient", [](PxCapsuleControllerDesc& d) { d.scaleCoeff = -1; }, false},
        {"volume growth below 1", [](PxCapsuleControllerDesc& d) { d.volumeGrowth = 0.5f; }, false},
        {"position not finite", [](PxCapsuleControllerDesc& d) { d.position.y = NAN; }, false},
    };
    for (const Case& k : cases)
    {
        PxCapsuleControllerDesc desc = s.Desc(PxVec3(0, 2, 0));
        k.change(desc);
        EXPECT_EQ(k.valid, desc.isValid()) << k.what;
        const PxU32 before = s.manager->getNbControllers();
        PxController* c = s.manager->createController(desc);
        EXPECT_EQ(k.valid, c != nullptr) << k.what;
        EXPECT_EQ(before + (k.valid ? 1 : 0), s.manager->getNbControllers()) << k.what;
        if (c != nullptr)
        {
            // The lookup goes from the kit actor back to its controller and has to come before the
            // release.
            EXPECT_EQ(c, s.manager->findController(*c->getActor())) << k.what;
            c->release();
        }
        EXPECT_EQ(before, s.manager->getNbControllers()) << k.what;
    }
    // Released controllers take their actors out of the scene.
    EXPECT_EQ(0u, s.scene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC));
}

TEST(KitControllerTest, ResizingKeepsTheCentreAndControllersOutliveTheirManager)
{
    ControllerScene s;
    PxCapsuleController* c = s.Controller(PxVec3(0, 3, 0));
    EXPECT_TRUE(c->setRadius(0.25f));
    EXPECT_TRUE(c->setHeight(2.0f));
    // Refused sizes must leave the earlier ones standing: the geometry read below still has radius
    // 0.25 and height 2.
    EXPECT_FALSE(c->setRadius(0.0f));
    EXPECT_FALSE(c->setHeight(NAN));
    PxShape* shape = nullptr;
    ASSERT_EQ(1u, c->getActor()->getShapes(&shape, 1, 0));
    PxCapsuleGeometry geometry;
    ASSERT_TRUE(shape->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(0.25f, geometry.radius);
    // The geometry stores half of the cylinder's height, so 2 becomes 1.
    EXPECT_FLOAT_EQ(1.0f, geometry.halfHeight);
    s.Move(*c, PxVec3(0, -5, 0));
    EXPECT_NEAR(1.0f + 0.25f + kSkin, Y(*c), 2e-3f);
    EXPECT_TRUE(c->getActor()->getRigidBodyFlags().isSet(PxRigidBodyFlag::eKINEMATIC));

    // Released while the controller is alive. The null tells the destructor to skip the manager,
    // and orphans takes over the controller's release.
    s.manager->release();
    s.manager = nullptr;
    s.orphans.push_back(c);
    EXPECT_EQ(nullptr, c->getManager());
    const double y = c->getPosition().y;
    // With its manager gone the controller can't move any more: no flags, and the position is
    // compared exactly because nothing may touch it.
    EXPECT_EQ(0, s.Move(*c, PxVec3(0, -1, 0)).bits());
    EXPECT_EQ(y, c->getPosition().y);
}
TEST(KitControllerTest, AControllerStartingInsideShapesIsPushedOutFirst)
{
    struct Case
    {
        const char* what;
        PxVec3 start;
        PxVec3 expected;
    };
    // A wall whose face is x 2, standing on the floor.
    const float wallFace = 2.0f;
    // Sunk by 0.4, the centre starts at 0.68 and must rise to 1.08. In the wall it starts at 1.8
    // and must go back to 1.42, a push of 0.38. The third case shows that recovery adds no fall:
    // 0.5 above its rest, the capsule stays there.
    const Case cases[] = {
        {"sunk into the floor", {0, kStandingY - 0.4f, 0}, {0, kStandingY, 0}},
        {"half into the wall", {wallFace - 0.2f, kStandingY, 5}, {wallFace - kRadius - kSkin, kStandingY, 5}},
        {"clear of both stays", {0, kStandingY + 0.5f, 0}, {0, kStandingY + 0.5f, 0}},
    };
    for (const Case& c : cases)
    {
        ControllerScene s;
        s.Box(PxVec3(wallFace + 0.5f, 2, 0), PxVec3(0.5f, 2, 20));
        PxCapsuleController* controller = s.Controller(c.start);
        ASSERT_NE(nullptr, controller) << c.what;
        // A move too short to make: only the recovery moves the capsule.
        EXPECT_EQ(0, s.Move(*controller, PxVec3(0, 0, 0)).bits()) << c.what;
        EXPECT_NEAR(c.expected.x, controller->getPosition().x, 3e-3f) << c.what;
        EXPECT_NEAR(c.expected.y, Y(*controller), 3e-3f) << c.what;
        EXPECT_NEAR(c.expected.z, controller->getPosition().z, 1e-4f) << c.what;
        // The kit actor follows, and from there the capsule stands and walks as usual.
        EXPECT_NEAR(float(controller->getPosition().y), controller->getActor()->getGlobalPose().p.y, 1e-4f) << c.what;
        // Three frames along z, parallel to the wall, show that the capsule was left at a place
        // from which it finds the ground.
        EXPECT_TRUE(s.Walk(*controller, PxVec3(0, 0, 0.1f), 3).isSet(PxControllerCollisionFlag::eCOLLISION_DOWN))
            << c.what;
    }
}
} // namespace kitcontrollertest

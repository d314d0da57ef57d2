// Fuzzes 3D physics data the way a player takes it: the input is opened as a serialized file from memory; its
// first "PhysicsManager" is produced and read by the file (the tolerant pass when a stored tree differs from the
// running one, else the fast pass), published in its manager slot and awakened, as the global managers are at
// start-up. The empty default physics scene is then made afresh from those settings, as after a scene change,
// and a scene with a 3D physics scene of its own is created; each physics scene gets a static ground and a
// falling box through the kit. The file's physic materials, and its box, sphere and capsule colliders, are read
// too; each collider is put on an active game object of its own in the default scene (every other one under the
// one before it, scaled by the collider's index), takes the file's materials by position (every third one a
// material that is gone). The file's rigid bodies join the colliders' game objects in turn, then game objects
// of their own, and everything is published and awakened as a scene load would. Ten fixed steps of both scenes
// run, with the colliders moved and rescaled between them, raycast and asked for bounds, and the bodies pushed,
// turned, moved, made kinematic and back, constrained, deactivated and given bad masses, tensors, rotations and
// modes between them, and the file's fixed, hinge, spring, configurable and character joints (put on the bodies'
// game objects in turn, every third one on a game object without a body) connected to their own body, to another,
// to a body that is gone and to none, given NaN anchors, axes, limits, targets and motions out of range, switched,
// swapped and re-created between them, and the file's character controllers (taken as colliders) moved by small,
// huge and NaN motions and by root motion, resized to NaN and negative sizes, with collisions switched off and on,
// between them, and the file's wheel colliders (up to 32) on children of the first body's game object (of a
// game object without a body when the file has none; every fifth one under a collider's game object instead),
// given NaN and negative radii, springs, distances, masses and curves, scaled, switched off and on and
// re-created between them, with the first collider switched off half-way under the wheels on it, then one
// frame's reset and blend of interpolated poses. The file's cloths go on game objects of their own with a skinned
// renderer of a small flag (every other flag of another vertex count than the one before), with sphere pairs
// naming the file's sphere colliders, a sphere that is gone and none, and capsules; each of the ten steps is also a
// cloth frame (late update, the module's begin and finish, the job inline), with the cloths disabled, enabled and
// given another flag between them. Then the colliders' objects and the materials are destroyed, the scene
// unloads (its physics scene with it) and the manager leaves its slot.
//
// Seeds, written into an empty corpus folder: the default settings, and settings with a layer matrix of three
// words, NaN gravity, solver counts out of range and broad-phase, friction, pair and subdivision values out of
// their enums; each with materials and colliders, the hostile one with NaN and huge sizes, a capsule direction
// of 7 and materials of NaN friction and unknown combine modes, and joints of every kind with NaN anchors, axes,
// limits, motors, distances and mass scales, and a connected body that names the joint's own; configurable and
// character joints of both layouts with limits out of range, a NaN target rotation, motions out of their enum and
// older limit records that lack fields; and character controllers of NaN, zero and negative radii, heights, skin
// widths, step offsets and slope limits (version 1 for the negative one); a cloth with the defaults and, in the
// hostile seed, one with five coefficients, NaN and huge settings and self-collision indices past any flag. The
// default seed holds four wheel colliders, the hostile one 25, with NaN, negative and huge radii, springs,
// distances, masses, damping rates and curves.

#include "Modules/Cloth/Cloth.h"
#include "Modules/Cloth/ClothManager.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/CharacterController.h"
#include "Modules/Physics/CharacterJoint.h"
#include "Modules/Physics/ConfigurableJoint.h"
#include "Modules/Physics/FixedJoint.h"
#include "Modules/Physics/HingeJoint.h"
#include "Modules/Physics/PhysicMaterial.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/SpringJoint.h"
#include "Modules/Vehicles/WheelCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace physicsscenefuzz
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// The cloth frames' clock: 0.02 s a frame, read by a time manager of the fuzzer's own.
double g_FuzzNow = 1.0;
TimeManager* g_FuzzTime = nullptr;

double FuzzClock()
{
    return g_FuzzNow;
}

void AdvanceFuzzClock()
{
    g_FuzzNow += 0.02;
    g_FuzzTime->Update();
}

// Settings out of every range, as damaged or hand-made data would hold them.
struct HostileSettings
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(13);
        Vector3f gravity(std::numeric_limits<float>::quiet_NaN(), -9.81f, 1e30f);
        transfer.Transfer(gravity, "m_Gravity");
        int32_t iterations = 100000, velocityIterations = -3;
        transfer.Transfer(iterations, "m_DefaultSolverIterations");
        transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
        dynamic_array<uint32_t> matrix(kMemTempAlloc);
        matrix.resize_initialized(3, 0x0000FFFFu);
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
        int32_t pairs = -1, broadphase = 1, subdivisions = 100000, friction = 9;
        transfer.Transfer(pairs, "m_ContactPairsMode");
        transfer.Transfer(broadphase, "m_BroadphaseType");
        transfer.Transfer(subdivisions, "m_WorldSubdivisions");
        transfer.Transfer(friction, "m_FrictionType");
        float bounce = -1.0f;
        transfer.Transfer(bounce, "m_BounceThreshold");
    }
};

// Materials and colliders as damaged data would hold them.
struct HostileMaterial
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        core::string name("hostile");
        transfer.Transfer(name, "m_Name");
        float nan = std::numeric_limits<float>::quiet_NaN(), negative = -1.0f, huge = 1e38f;
        transfer.Transfer(nan, "dynamicFriction");
        transfer.Transfer(negative, "staticFriction");
        transfer.Transfer(huge, "bouncyness");
        int32_t friction = 9, bounce = -4;
        transfer.Transfer(friction, "frictionCombine");
        transfer.Transfer(bounce, "bounceCombine");
    }
};

struct HostileCollider
{
    int kind = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        PhysicMaterialReference material;
        transfer.Transfer(material, "m_Material");
        bool trigger = kind == 1, enabled = true;
        transfer.Transfer(trigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        if (kind == 0)
        {
            transfer.SetVersion(2);
            Vector3f size(nan, 1e38f, -2.0f), centre(0.0f, 1e30f, 0.0f);
            transfer.Transfer(size, "m_Size");
            transfer.Transfer(centre, "m_Center");
        }
        else if (kind == 1)
        {
            transfer.SetVersion(2);
            float radius = std::numeric_limits<float>::infinity();
            Vector3f centre(nan, 0.0f, 0.0f);
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(centre, "m_Center");
        }
        else
        {
            float radius = 1e30f, height = -5.0f;
            int32_t direction = 7;
            Vector3f centre(0.0f, 0.0f, 0.0f);
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
            transfer.Transfer(direction, "m_Direction");
            transfer.Transfer(centre, "m_Center");
        }
    }
};

// A body with a mass that is no number, out-of-range modes and every constraint bit.
struct HostileBody
{
    bool kinematic = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        float mass = std::numeric_limits<float>::quiet_NaN(), drag = -3.0f, angularDrag = 1e38f;
        bool gravity = true;
        uint8_t interpolate = 7;
        int32_t constraints = -1, detection = kinematic ? 1 : 9;
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(gravity, "m_UseGravity");
        transfer.Transfer(kinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Align();
        transfer.Transfer(constraints, "m_Constraints");
        transfer.Transfer(detection, "m_CollisionDetection");
    }
};

// A joint of any kind with NaN where numbers go; the spring joint's fields, which the others skip, too.
struct HostileJoint
{
    int kind = 0;
    InstanceID connected = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        PPtr<Rigidbody> body = PPtr<Rigidbody>::FromInstanceID(connected);
        Vector3f anchor(nan, 1.0f, nan), axis(nan, nan, 0.0f);
        bool autoConfigure = kind == 1;
        transfer.Transfer(body, "m_ConnectedBody");
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(axis, "m_Axis");
        transfer.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor");
        transfer.Align();
        transfer.Transfer(anchor, "m_ConnectedAnchor");
        bool on = true;
        JointSpring spring{nan, -1.0f, 1e30f};
        JointMotor motor{nan, -5.0f, 7};
        JointLimits limits{nan, -1e38f, nan, -1.0f, nan};
        transfer.Transfer(on, "m_UseSpring");
        transfer.Align();
        transfer.Transfer(spring, "m_Spring");
        transfer.Transfer(on, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(motor, "m_Motor");
        transfer.Transfer(on, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(limits, "m_Limits");
        float value = nan, negative = -2.0f;
        transfer.Transfer(value, "m_Spring");
        transfer.Transfer(negative, "m_Damper");
        transfer.Transfer(negative, "m_MinDistance");
        transfer.Transfer(value, "m_MaxDistance");
        transfer.Transfer(negative, "m_Tolerance");
        transfer.Transfer(value, "m_BreakForce");
        transfer.Transfer(negative, "m_BreakTorque");
        transfer.Transfer(on, "m_EnableCollision");
        transfer.Transfer(on, "m_EnablePreprocessing");
        transfer.Align();
        transfer.Transfer(value, "m_MassScale");
        transfer.Transfer(negative, "m_ConnectedMassScale");
    }
};

// An older limit record that may lack its damper.
struct HostileOldLimit
{
    float limit, bounciness, spring;
    bool damper;
    static const char* GetTypeString() { return "SoftJointLimit_Zorva4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        float value = -1.0f;
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        if (damper)
            transfer.Transfer(value, "damper");
    }
};

// The configurable and character joints' own fields, in the older layout (version 1) or the current one, with
// limits out of range, NaN targets and motions out of their enum.
struct HostileSixAxis
{
    int version = 2;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        transfer.SetVersion(version);
        Vector3f secondary(nan, 0.0f, nan);
        transfer.Transfer(secondary, "m_SecondaryAxis");
        transfer.Transfer(secondary, "m_SwingAxis");
        int motions[6] = {7, -1, 1, 1, 1, 0};
        const char* names[6] = {"m_XMotion",        "m_YMotion",        "m_ZMotion",
                                "m_AngularXMotion", "m_AngularYMotion", "m_AngularZMotion"};
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(motions[i], names[i]);
        const char* limits[9] = {"m_LinearLimit",    "m_LowAngularXLimit", "m_HighAngularXLimit",
                                 "m_AngularYLimit",  "m_AngularZLimit",    "m_LowTwistLimit",
                                 "m_HighTwistLimit", "m_Swing1Limit",      "m_Swing2Limit"};
        const float values[9] = {-5.0f, 500.0f, -500.0f, 1.0f, nan, 50.0f, 10.0f, 200.0f, 0.0f};
        for (int i = 0; i < 9; ++i)
        {
            if (version == 1)
            {
                HostileOldLimit old{values[i], nan, -3.0f, i % 2 == 0};
                transfer.Transfer(old, limits[i]);
            }
            else
            {
                SoftJointLimit limit{values[i], 2.0f, nan};
                transfer.Transfer(limit, limits[i]);
            }
        }
        SoftJointLimitSpring spring{nan, -1.0f};
        for (const char* name : {"m_LinearLimitSpring", "m_AngularXLimitSpring", "m_AngularYZLimitSpring",
                                 "m_TwistLimitSpring", "m_SwingLimitSpring"})
            transfer.Transfer(spring, name);
        JointDrive drive{nan, -1.0f, nan};
        for (const char* name :
             {"m_XDrive", "m_YDrive", "m_ZDrive", "m_AngularXDrive", "m_AngularYZDrive", "m_SlerpDrive"})
            transfer.Transfer(drive, name);
        Quaternionf rotation(nan, 0.0f, 0.0f, 0.0f);
        transfer.Transfer(rotation, "m_TargetRotation");
        Vector3f target(1e38f, nan, -1e38f);
        transfer.Transfer(target, "m_TargetPosition");
        transfer.Transfer(target, "m_TargetVelocity");
        transfer.Transfer(target, "m_TargetAngularVelocity");
        int mode = version;
        transfer.Transfer(mode, "m_RotationDriveMode");
        transfer.Transfer(mode, "m_ProjectionMode");
        float distance = -1.0f, angle = 500.0f;
        transfer.Transfer(distance, "m_ProjectionDistance");
        transfer.Transfer(angle, "m_ProjectionAngle");
        bool on = true;
        transfer.Transfer(on, "m_EnableProjection");
        transfer.Transfer(on, "m_ConfiguredInWorldSpace");
        transfer.Transfer(on, "m_SwapBodies");
        transfer.Align();
    }
};

// A character controller's fields all set to one value; version 1 also limits the slope on reading.
struct HostileController
{
    float value = 0.0f;
    int version = 2;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        PhysicMaterialReference material;
        transfer.Transfer(material, "m_Material");
        bool trigger = true, enabled = true;
        transfer.Transfer(trigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.SetVersion(version);
        float height = value, radius = value, slope = value, step = value, skin = value, minimum = value;
        Vector3f centre(value, 1.0f, 0.0f);
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slope, "m_SlopeLimit");
        transfer.Transfer(step, "m_StepOffset");
        transfer.Transfer(skin, "m_SkinWidth");
        transfer.Transfer(minimum, "m_MinMoveDistance");
        transfer.Transfer(centre, "m_Center");
    }
};

// A wheel whose numbers are all one value (NaN, negative or huge), curves included.
struct HostileWheel
{
    float value = 0.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Vector3f centre(value, 0.0f, 0.0f);
        JointSpring spring{value, value, value};
        float radius = value, distance = value, point = value, mass = value, damping = value;
        WheelFrictionCurve forward{value, value, value, value, value}, sideways{0.0f, 0.0f, 0.0f, 0.0f, value};
        transfer.Transfer(centre, "m_Center");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(spring, "m_SuspensionSpring");
        transfer.Transfer(distance, "m_SuspensionDistance");
        transfer.Transfer(point, "m_ForceAppPointDistance");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(damping, "m_WheelDampingRate");
        transfer.Transfer(forward, "m_ForwardFriction");
        transfer.Transfer(sideways, "m_SidewaysFriction");
    }
};

constexpr int kSeedWheels = 4, kHostileSeedWheels = 25;

void WriteSeed(const std::string& path, PhysicsManager& settings, bool hostile)
{
    std::vector<Object*> made;
    made.push_back(CreateObjectFromCode<PhysicMaterial>());
    made.push_back(CreateObjectFromCode<BoxCollider>());
    made.push_back(CreateObjectFromCode<SphereCollider>());
    made.push_back(CreateObjectFromCode<CapsuleCollider>());
    made.push_back(CreateObjectFromCode<Rigidbody>());
    made.push_back(CreateObjectFromCode<Rigidbody>());
    made.push_back(CreateObjectFromCode<FixedJoint>());
    made.push_back(CreateObjectFromCode<HingeJoint>());
    made.push_back(CreateObjectFromCode<SpringJoint>());
    made.push_back(CreateObjectFromCode<HingeJoint>());
    made.push_back(CreateObjectFromCode<ConfigurableJoint>());
    made.push_back(CreateObjectFromCode<Zorva::CharacterJoint>());
    made.push_back(CreateObjectFromCode<ConfigurableJoint>());
    made.push_back(CreateObjectFromCode<Zorva::CharacterJoint>());
    for (int i = 0; i < 3; ++i)
        made.push_back(CreateObjectFromCode<CharacterController>());
    const size_t firstWheel = made.size();
    for (int i = 0; i < (hostile ? kHostileSeedWheels : kSeedWheels); ++i)
        made.push_back(CreateObjectFromCode<WheelCollider>());
    const size_t wheelsEnd = made.size();
    made.push_back(CreateObjectFromCode<Zorva::Cloth>());
    if (hostile)
    {
        const float values[] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, 1e30f, 0.0f,
                                std::numeric_limits<float>::infinity()};
        for (size_t i = firstWheel; i < wheelsEnd; ++i)
        {
            HostileWheel wheel{values[(i - firstWheel) % 5]};
            ReadFromStoredLayout(wheel, *made[i], "WheelCollider");
        }
        auto* cloth = static_cast<Zorva::Cloth*>(made.back());
        const float nan = std::numeric_limits<float>::quiet_NaN();
        cloth->GetCoefficients().resize_initialized(5);
        cloth->GetCoefficients()[1].maxDistance = nan;
        cloth->GetCoefficients()[2].collisionSphereDistance = -1.0f;
        cloth->SetStretchingStiffness(nan);
        cloth->SetSolverFrequency(nan);
        cloth->SetDamping(nan);
        cloth->SetSleepThreshold(nan);
        cloth->SetExternalAcceleration(Vector3f(nan, 1e38f, -INFINITY));
        cloth->SetRandomAcceleration(Vector3f(1e30f, nan, 0.0f));
        cloth->SetWorldVelocityScale(1e30f);
        cloth->SetSelfCollisionDistance(nan);
        for (uint32_t index : {0u, 1000u, 0xFFFFFFFFu})
            cloth->GetSelfAndInterCollisionIndices().push_back(index);
        cloth->GetCapsuleColliders().push_back(PPtr<CapsuleCollider>::FromInstanceID(123456));
        for (size_t i = 10; i < 14; ++i)
        {
            HostileSixAxis joint{i < 12 ? 1 : 2};
            ReadFromStoredLayout(joint, *made[i], made[i]->GetType()->GetName());
        }
        const HostileController controllers[3] = {
            {std::numeric_limits<float>::quiet_NaN(), 2}, {0.0f, 2}, {-1.0f, 1}};
        for (size_t i = 0; i < 3; ++i)
        {
            HostileController controller = controllers[i];
            ReadFromStoredLayout(controller, *made[14 + i], "CharacterController");
        }
        for (size_t i = 6; i < 10; ++i)
        {
            HostileJoint joint{int(i) - 6, made[4]->GetInstanceID()};
            ReadFromStoredLayout(joint, *made[i], made[i]->GetType()->GetName());
        }
        for (size_t i = 4; i < 6; ++i)
        {
            HostileBody body{i == 5};
            ReadFromStoredLayout(body, *made[i], "Rigidbody");
        }
        HostileMaterial material;
        ReadFromStoredLayout(material, *made[0], "PhysicMaterial");
        for (int kind = 0; kind < 3; ++kind)
        {
            HostileCollider collider{kind};
            ReadFromStoredLayout(collider, *made[size_t(kind) + 1], made[size_t(kind) + 1]->GetType()->GetName());
        }
    }
    std::vector<std::pair<int64_t, Object*>> objects = {{1, &settings}};
    for (size_t i = 0; i < made.size(); ++i)
        objects.push_back({int64_t(i) + 2, made[i]});
    const std::vector<uint8_t> file = ObjectFileWriter(objects).Write();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    for (Object* object : made)
        DestroyObjectHighLevel(object);
}

void WriteSeeds(const std::string& folder)
{
    PhysicsManager* defaults = CreateObjectFromCode<PhysicsManager>();
    WriteSeed(folder + "/seed-defaults", *defaults, false);
    HostileSettings hostile;
    ReadFromStoredLayout(hostile, *defaults, "PhysicsManager");
    WriteSeed(folder + "/seed-hostile", *defaults, true);
    DestroyObjectHighLevel(defaults);
}

// What the file holds besides the settings.
struct Loaded
{
    std::vector<PhysicMaterial*> materials;
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
    std::vector<InstanceID> jointIDs;
    std::vector<WheelCollider*> wheels;
    std::vector<GameObject*> gameObjects;
    std::vector<Zorva::Cloth*> cloths;
    std::vector<Mesh*> flags;
};

constexpr size_t kMaxObjectsOfAKind = 16;
// More than a vehicle holds, so that the 21st and later wheels are refused.
constexpr size_t kMaxWheels = 32;

PhysicsManager* LoadObjects(const uint8_t* data, size_t size, Loaded& loaded)
{
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    PhysicsManager* settings = nullptr;
    if (file->OpenFromMemory(data, size, "fuzz.assets", 0) == SerializedFile::kOpenSucceeded)
    {
        dynamic_array<int64_t> objects(kMemTempAlloc);
        file->CollectCreatableObjects(objects);
        int nextID = 2;
        for (int64_t id : objects)
        {
            const RuntimeType* type = file->GetObjectType(id);
            const bool collider = type == TypeOf<BoxCollider>() || type == TypeOf<SphereCollider>() ||
                                  type == TypeOf<CapsuleCollider>() || type == TypeOf<CharacterController>();
            const bool joint = type == TypeOf<FixedJoint>() || type == TypeOf<HingeJoint>() ||
                               type == TypeOf<SpringJoint>() || type == TypeOf<ConfigurableJoint>() ||
                               type == TypeOf<Zorva::CharacterJoint>();
            const bool wheel = type == TypeOf<WheelCollider>();
            const bool wanted = (type == TypeOf<PhysicsManager>() && settings == nullptr) ||
                                (wheel && loaded.wheels.size() < kMaxWheels) ||
                                (type == TypeOf<Zorva::Cloth>() && loaded.cloths.size() < kMaxObjectsOfAKind) ||
                                (joint && loaded.joints.size() < kMaxObjectsOfAKind) ||
                                (type == TypeOf<Rigidbody>() && loaded.bodies.size() < kMaxObjectsOfAKind) ||
                                (type == TypeOf<PhysicMaterial>() && loaded.materials.size() < kMaxObjectsOfAKind) ||
                                (collider && loaded.colliders.size() < kMaxObjectsOfAKind);
            if (!wanted)
                continue;
            Object* object = Object::Produce(type, type, nextID, kMemBaseObject, kCreateObjectFromNonMainThread);
            nextID += 2;
            if (object == nullptr)
                continue;
            TypeTree* tree = nullptr;
            bool tolerant = false;
            file->ReadObjectData(id, 1, true, tree, tolerant, *object);
            if (type == TypeOf<PhysicsManager>())
                settings = static_cast<PhysicsManager*>(object);
            else if (type == TypeOf<PhysicMaterial>())
                loaded.materials.push_back(static_cast<PhysicMaterial*>(object));
            else if (type == TypeOf<Rigidbody>())
                loaded.bodies.push_back(static_cast<Rigidbody*>(object));
            else if (joint)
                loaded.joints.push_back(static_cast<Joint*>(object));
            else if (wheel)
                loaded.wheels.push_back(static_cast<WheelCollider*>(object));
            else if (type == TypeOf<Zorva::Cloth>())
                loaded.cloths.push_back(static_cast<Zorva::Cloth*>(object));
            else
                loaded.colliders.push_back(static_cast<Collider*>(object));
        }
    }
    file->Release();
    return settings;
}

// Each collider on a game object of its own, every other one under the one before; materials by position,
// every third collider naming one that is gone.
void Assemble(Loaded& loaded, InstanceID goneMaterial)
{
    for (size_t i = 0; i < loaded.colliders.size(); ++i)
    {
        Collider* collider = loaded.colliders[i];
        GameObject& gameObject = CreateGameObject("Collider", "Transform", static_cast<const char*>(nullptr));
        Transform& transform = *gameObject.GetTransformPtr();
        transform.SetPosition(Vector3f(float(i), 1.0f, 0.0f));
        if (i % 2 == 1)
        {
            transform.SetParent(loaded.gameObjects.back()->GetTransformPtr());
            transform.SetLocalScale(Vector3f(float(i), -1.0f, 0.5f));
        }
        collider->SetGameObjectInternal(nullptr);
        PPtr<PhysicMaterial> material;
        if (i % 3 == 2)
            material = PPtr<PhysicMaterial>::FromInstanceID(goneMaterial);
        else if (!loaded.materials.empty())
            material = loaded.materials[i % loaded.materials.size()];
        collider->SetMaterial(material);
        gameObject.AppendComponentNoSetup(collider);
        collider->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    // Bodies join the colliders' game objects in turn (a parent's body then carries its child's collider), and
    // have game objects of their own once those run out.
    for (size_t i = 0; i < loaded.bodies.size(); ++i)
    {
        Rigidbody* body = loaded.bodies[i];
        GameObject* gameObject = nullptr;
        if (i < loaded.gameObjects.size() && loaded.gameObjects[i]->QueryComponent<Rigidbody>() == nullptr)
            gameObject = loaded.gameObjects[i];
        else
        {
            gameObject = &CreateGameObject("Body", "Transform", static_cast<const char*>(nullptr));
            gameObject->GetTransformPtr()->SetPosition(Vector3f(float(i), 3.0f, 0.0f));
            loaded.gameObjects.push_back(gameObject);
        }
        body->SetGameObjectInternal(nullptr);
        gameObject->AppendComponentNoSetup(body);
        body->SetGameObjectInternal(gameObject);
        gameObject->UpdateSupportedMessages();
    }
    // Joints join the game objects in turn; every third one waits on a game object without a body.
    for (size_t i = 0; i < loaded.joints.size(); ++i)
    {
        Joint* joint = loaded.joints[i];
        GameObject* gameObject = nullptr;
        if (i % 3 != 2 && !loaded.gameObjects.empty())
            gameObject = loaded.gameObjects[i % loaded.gameObjects.size()];
        else
        {
            gameObject = &CreateGameObject("Joint", "Transform", static_cast<const char*>(nullptr));
            loaded.gameObjects.push_back(gameObject);
        }
        joint->SetGameObjectInternal(nullptr);
        gameObject->AppendComponentNoSetup(joint);
        joint->SetGameObjectInternal(gameObject);
        gameObject->UpdateSupportedMessages();
        loaded.jointIDs.push_back(joint->GetInstanceID());
    }
    // Wheels on children of one car, which carries the first body when the file has one; every fifth wheel
    // under a collider's game object instead.
    if (loaded.wheels.empty())
        return;
    GameObject* carObject = !loaded.bodies.empty() ? &loaded.bodies.front()->GetGameObject() : nullptr;
    if (carObject == nullptr)
    {
        carObject = &CreateGameObject("Car", "Transform", static_cast<const char*>(nullptr));
        carObject->GetTransformPtr()->SetPosition(Vector3f(0.0f, 1.5f, 2.0f));
        loaded.gameObjects.push_back(carObject);
    }
    GameObject& car = *carObject;
    for (size_t i = 0; i < loaded.wheels.size(); ++i)
    {
        WheelCollider* wheel = loaded.wheels[i];
        GameObject& gameObject = CreateGameObject("Wheel", "Transform", static_cast<const char*>(nullptr));
        GameObject* parent = &car;
        if (i % 5 == 4 && !loaded.colliders.empty())
            parent = &loaded.colliders[i % loaded.colliders.size()]->GetGameObject();
        gameObject.GetTransformPtr()->SetParent(parent->GetTransformPtr());
        gameObject.GetTransformPtr()->SetLocalPosition(Vector3f(float(i % 4) - 1.5f, -0.3f, float(i / 4) * 0.5f));
        wheel->SetGameObjectInternal(nullptr);
        gameObject.AppendComponentNoSetup(wheel);
        wheel->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
}

// New numbers of every kind, scale, switches and re-creation between the steps.
void ExerciseWheels(Loaded& loaded, int step)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < loaded.wheels.size(); ++i)
    {
        WheelCollider& wheel = *loaded.wheels[i];
        const float value = (step + int(i)) % 3 == 0 ? nan : float(step) - 3.0f;
        switch ((step + int(i)) % 8)
        {
        case 0:
            wheel.SetRadius(value);
            wheel.SetSuspensionDistance(value);
            break;
        case 1:
            wheel.SetSuspensionSpring(JointSpring{value, value * 10.0f, value});
            wheel.SetMass(value);
            wheel.SetWheelDampingRate(value);
            break;
        case 2:
            wheel.SetForwardFriction(WheelFrictionCurve{value, value, value, value, value});
            wheel.SetSidewaysFriction(WheelFrictionCurve{0.0f, 0.0f, value, 0.0f, 1e30f});
            break;
        case 3:
            wheel.GetGameObject().GetTransformPtr()->SetLocalScale(Vector3f(1.0f, value, 0.0f));
            break;
        case 4:
            wheel.SetEnabled(!wheel.GetEnabled());
            break;
        case 5:
            wheel.SetEnabled(true);
            wheel.ForceRecreate();
            break;
        case 6:
            wheel.SetCenter(Vector3f(value, 1e30f, 0.0f));
            wheel.SetForceAppPointDistance(value);
            break;
        default:
            wheel.RefreshAttachment();
            break;
        }
    }
}

// A level flag of side × side vertices.
Mesh* MakeFlag(int side)
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            positions.push_back(Vector3f(c * 0.25f, 0.0f, -r * 0.25f));
    for (int r = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c)
        {
            const uint32_t a = uint32_t(r * side + c), b = a + 1, d = a + uint32_t(side), e = d + 1;
            indices.insert(indices.end(), {a, b, d, b, e, d});
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// Each cloth on a game object of its own with a skinned renderer of a flag; its sphere pairs name the file's
// sphere colliders, a sphere that is gone and none.
void AssembleCloths(Loaded& loaded, InstanceID goneSphere)
{
    for (int side : {4, 3})
        loaded.flags.push_back(MakeFlag(side));
    std::vector<SphereCollider*> spheres;
    for (Collider* collider : loaded.colliders)
        if (collider->Is<SphereCollider>())
            spheres.push_back(static_cast<SphereCollider*>(collider));
    for (size_t i = 0; i < loaded.cloths.size(); ++i)
    {
        Zorva::Cloth* cloth = loaded.cloths[i];
        GameObject& gameObject = CreateGameObject("Cloth", "Transform", "SkinnedMeshRenderer", nullptr);
        gameObject.GetTransformPtr()->SetPosition(Vector3f(float(i), 2.0f, 0.0f));
        auto* renderer = gameObject.QueryComponent<SkinnedMeshRenderer>();
        renderer->SetMesh(loaded.flags[i % 2]);
        renderer->SetUpdateWhenOffscreen(true);
        ClothSphereColliderPair pair;
        pair.first = PPtr<SphereCollider>::FromInstanceID(goneSphere);
        if (!spheres.empty())
            pair.second = spheres[i % spheres.size()];
        cloth->GetSphereColliders().push_back(pair);
        cloth->SetGameObjectInternal(nullptr);
        gameObject.AppendComponentNoSetup(cloth);
        cloth->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
}

// One cloth frame at a time; the cloths switched off and on, and given the other flag, between frames.
void ExerciseCloths(Loaded& loaded, int step)
{
    for (size_t i = 0; i < loaded.cloths.size(); ++i)
    {
        Zorva::Cloth& cloth = *loaded.cloths[i];
        if ((step + int(i)) % 4 == 1)
            cloth.SetEnabled(!cloth.GetEnabled());
        if (step == 5)
            if (auto* renderer = cloth.GetGameObject().QueryComponent<SkinnedMeshRenderer>())
                renderer->SetMesh(loaded.flags[(i + 1) % 2]);
        if (cloth.IsActiveAndEnabled())
            cloth.LateUpdate();
    }
    BeginClothUpdate();
    FinishClothUpdate();
}

// Connections to the own body, to another, to one that is gone and to none; NaN frames and limits; switches.
void ExerciseJoints(Loaded& loaded, int step, InstanceID goneBody)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < loaded.jointIDs.size(); ++i)
    {
        // A joint that broke in the last step is gone.
        Joint* alive = dynamic_cast<Joint*>(Object::IDToPointer(loaded.jointIDs[i]));
        if (alive == nullptr)
            continue;
        Joint& joint = *alive;
        Rigidbody* own = joint.GetGameObject().QueryComponent<Rigidbody>();
        Rigidbody* other = loaded.bodies.empty() ? nullptr : loaded.bodies[(i + size_t(step)) % loaded.bodies.size()];
        switch (step)
        {
        case 0:
            joint.SetConnectedBody(own);
            break;
        case 1:
            joint.SetConnectedBody(other);
            joint.SetAxis(Vector3f(nan, 0.0f, 0.0f));
            break;
        case 2:
            joint.SetConnectedBody(PPtr<Rigidbody>::FromInstanceID(goneBody));
            joint.SetAnchor(Vector3f(0.0f, nan, 1e30f));
            joint.SetConnectedAnchor(Vector3f(nan, 0.0f, 0.0f));
            break;
        case 3:
            joint.SetAutoConfigureConnectedAnchor(!joint.GetAutoConfigureConnectedAnchor());
            joint.SetEnableCollision(true);
            joint.SetEnablePreprocessing(false);
            joint.SetMassScale(nan);
            joint.SetConnectedMassScale(-1.0f);
            if (auto* hinge = dynamic_cast<HingeJoint*>(&joint))
            {
                hinge->SetLimits(JointLimits{nan, 1e38f, 2.0f, nan, -1.0f});
                hinge->SetUseLimits(true);
                hinge->SetUseSpring(i % 2 == 0);
                hinge->SetUseMotor(i % 4 == 0);
                hinge->SetMotor(JointMotor{1e30f, nan, -1});
            }
            if (auto* spring = dynamic_cast<SpringJoint*>(&joint))
            {
                spring->SetMinDistance(5.0f);
                spring->SetMaxDistance(nan);
                spring->SetTolerance(0.0f);
            }
            if (auto* character = dynamic_cast<Zorva::CharacterJoint*>(&joint))
            {
                character->SetLowTwistLimit(SoftJointLimit{nan, 2.0f, -1.0f});
                character->SetHighTwistLimit(SoftJointLimit{-400.0f, nan, nan});
                character->SetSwing1Limit(SoftJointLimit{500.0f, 0.0f, nan});
                character->SetSwing2Limit(SoftJointLimit{0.0f, 0.5f, 1e38f});
                character->SetSwingAxis(Vector3f(nan, 1.0f, 0.0f));
                character->SetTwistLimitSpring(SoftJointLimitSpring{nan, 1e38f});
                character->SetEnableProjection(i % 2 == 0);
                character->SetProjectionAngle(nan);
            }
            if (auto* configurable = dynamic_cast<ConfigurableJoint*>(&joint))
            {
                configurable->m_XMotion = int(i) - 3;
                configurable->m_AngularYMotion = ConfigurableJoint::kLimited;
                configurable->m_AngularYLimit = SoftJointLimit{nan, nan, nan};
                configurable->m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
                configurable->m_SwapBodies = !configurable->m_SwapBodies;
                configurable->m_ProjectionMode = 1;
                configurable->m_ProjectionDistance = nan;
                configurable->m_RotationDriveMode = int(i % 2);
                configurable->m_SlerpDrive = JointDrive{1e38f, nan, -1.0f};
                configurable->m_TargetAngularVelocity = Vector3f(nan, 1e38f, 0.0f);
                configurable->m_ConfiguredInWorldSpace = !configurable->m_ConfiguredInWorldSpace;
                configurable->Create();
                configurable->CheckConsistency();
            }
            joint.SetConnectedBody(PPtr<Rigidbody>());
            break;
        case 4:
            joint.SetAxis(Vector3f(0.0f, 0.0f, 0.0f));
            joint.SetAnchor(Vector3f(0.0f, 0.0f, 0.0f));
            joint.SetBreakForce(i % 2 == 0 ? 0.0f : nan);
            joint.SetBreakTorque(std::numeric_limits<float>::infinity());
            joint.Create();
            break;
        case 8:
            joint.GetGameObject().SetActive(false);
            joint.SetConnectedBody(other);
            break;
        case 9:
            joint.GetGameObject().SetActive(true);
            break;
        default:
            break;
        }
        Vector3f linear, angular;
        joint.GetConstraintForces(linear, angular);
        joint.IsKitJointAlive();
    }
}

// Scripted pushes and settings on the bodies, valid and not, as scripts would.
void ExerciseBodies(Loaded& loaded, int step)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < loaded.bodies.size(); ++i)
    {
        Rigidbody& body = *loaded.bodies[i];
        const float f = float(step) - 4.0f;
        body.AddForce(Vector3f(f, 10.0f, 0.0f), step);
        body.AddTorque(Vector3f(0.0f, f, 1.0f), step + 1);
        body.AddRelativeForce(Vector3f(0.0f, 0.0f, f), 5);
        body.AddRelativeTorque(Vector3f(f, 0.0f, 0.0f), 5);
        body.AddForceAtPosition(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.0f), step % 3);
        switch (step)
        {
        case 1:
            body.SetInertiaTensor(Vector3f(0.0f, 0.0f, 0.0f));
            body.SetMass(nan);
            break;
        case 2:
            body.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 0.5f), true, false);
            body.MoveRotation(Quaternionf(nan, 0.0f, 0.0f, 1.0f));
            body.SetCollisionDetectionMode(int32_t(i) - 2);
            break;
        case 3:
            body.SetIsKinematic(!body.GetIsKinematic());
            body.SetConstraints(int32_t(0x7FFFFFFF) >> step);
            body.MovePosition(Vector3f(float(i), 2.0f, 0.0f));
            break;
        case 4:
            body.SetVelocity(Vector3f(nan, 1.0f, 0.0f));
            body.SetAngularVelocity(Vector3f(1e30f, 0.0f, 0.0f));
            body.SetCenterOfMass(Vector3f(0.0f, 1e20f, 0.0f));
            body.SetDrag(nan);
            break;
        case 5:
            body.SetIsKinematic(!body.GetIsKinematic());
            body.SetCollisionDetectionMode(1);
            body.SetInterpolation(uint8_t(i % 4));
            body.UpdateInterpolationRecord();
            body.SetConstraints(0);
            break;
        case 6:
            body.GetGameObject().SetActive(false);
            body.WakeUp();
            break;
        case 7:
            body.GetGameObject().SetActive(true);
            body.SetDetectCollisions(i % 2 == 0);
            break;
        default:
            break;
        }
        body.GetVelocity();
        body.GetPosition();
        body.IsSleeping();
    }
}

// Moves of every size (NaN and huge among them), root motion, resizing and the collision switch.
void ExerciseController(CharacterController& controller, int step)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f motions[] = {Vector3f(0.1f, -0.2f, 0.0f), Vector3f(nan, 0.0f, 1.0f), Vector3f(1e30f, -1e30f, 0.0f),
                                Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-3.0f, 5.0f, 2.0f)};
    controller.Move(motions[size_t(step) % 5]);
    controller.IsGrounded();
    controller.GetBounds();
    if (step == 2)
    {
        controller.SetRadius(nan);
        controller.SetHeight(-1.0f);
    }
    if (step == 4)
    {
        controller.SetRadius(0.5f);
        controller.SetHeight(2.0f);
        controller.SetDetectCollisions(false);
        controller.SetIsTrigger(true);
    }
    if (step == 7)
    {
        controller.SetDetectCollisions(true);
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.2f, nan, 0.0f);
        motion.rotation = Quaternionf(0.0f, 1.0f, 0.0f, 0.0f);
        motion.gravityWeight = nan;
        MessageData data;
        data.SetData<RootMotionData*>(&motion, &NonObjectTypes::RootMotionData);
        controller.GetGameObject().SendMessage(kAnimatorMoveBuiltin, data);
    }
}

// Moves, rescales and queries the colliders between steps, as scripts would.
void Exercise(Loaded& loaded, int step)
{
    for (size_t i = 0; i < loaded.colliders.size(); ++i)
    {
        Collider& collider = *loaded.colliders[i];
        Transform& transform = *collider.GetGameObject().GetTransformPtr();
        transform.SetLocalScale(Vector3f(1.0f + float(step), 1.0f, step % 2 == 0 ? -1.0f : 1.0f));
        transform.SetPosition(Vector3f(float(i), 1.0f - 0.1f * float(step), 0.0f));
        ColliderRaycastHit hit;
        collider.Raycast(Vector3f(-10.0f, 0.5f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), INFINITY, hit);
        collider.GetBounds();
        if (step == 3)
            collider.SetIsTrigger(!collider.GetIsTrigger());
        if (step == 5)
            collider.SetEnabled(!collider.GetEnabled());
        if (step == 6)
            collider.SetEnabled(true);
        if (CharacterController* controller = dynamic_cast<CharacterController*>(&collider))
            ExerciseController(*controller, step);
    }
}

// A ground and a box above it in the scene's kit scene; null actors when the kit refused them.
void Populate(PhysicsScene& scene, std::vector<physx::PxActor*>& actors)
{
    physx::PxPhysics* physics = GetPhysicsKit();
    if (physics == nullptr || scene.GetKitScene() == nullptr || scene.GetMaterial() == nullptr)
        return;
    physx::PxRigidStatic* ground = physics->createRigidStatic(physx::PxTransform(physx::PxVec3(0, -0.5f, 0)));
    physx::PxRigidDynamic* box = physics->createRigidDynamic(physx::PxTransform(physx::PxVec3(0, 2.0f, 0)));
    for (physx::PxRigidActor* actor : {static_cast<physx::PxRigidActor*>(ground), static_cast<physx::PxRigidActor*>(box)})
    {
        if (actor == nullptr)
            continue;
        actor->createShape(physx::PxBoxGeometry(0.5f, 0.5f, 0.5f), *scene.GetMaterial());
        scene.GetKitScene()->addActor(*actor);
        actors.push_back(actor);
    }
}
} // namespace physicsscenefuzz
} // namespace

using namespace physicsscenefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    CreateSceneManager();
    GetSceneManager().CreateAndActivateEmptyScene();
    TimeManager::SetRealTimeSource(&FuzzClock);
    g_FuzzTime = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    g_FuzzTime->ResetTime(true);
    SetManagerInSlot(ManagerContext::kTimeManager, g_FuzzTime);
    SetIsWorldPlaying(true);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Loaded loaded;
    PhysicsManager* settings = LoadObjects(data, size, loaded);
    if (settings == nullptr)
    {
        for (Collider* collider : loaded.colliders)
            DestroyObjectHighLevel(collider);
        for (Rigidbody* body : loaded.bodies)
            DestroyObjectHighLevel(body);
        for (Joint* joint : loaded.joints)
            DestroyObjectHighLevel(joint);
        for (WheelCollider* wheel : loaded.wheels)
            DestroyObjectHighLevel(wheel);
        for (PhysicMaterial* material : loaded.materials)
            DestroyObjectHighLevel(material);
        for (Zorva::Cloth* cloth : loaded.cloths)
            DestroyObjectHighLevel(cloth);
        return 0;
    }
    SetManagerInSlot(ManagerContext::kPhysicsManager, settings);
    PhysicMaterial* gone = CreateObjectFromCode<PhysicMaterial>();
    const InstanceID goneMaterial = gone->GetInstanceID();
    DestroyObjectHighLevel(gone);
    Rigidbody* goneBody = CreateObjectFromCode<Rigidbody>();
    const InstanceID goneBodyID = goneBody->GetInstanceID();
    DestroyObjectHighLevel(goneBody);
    Assemble(loaded, goneMaterial);
    SphereCollider* goneSphere = CreateObjectFromCode<SphereCollider>();
    const InstanceID goneSphereID = goneSphere->GetInstanceID();
    DestroyObjectHighLevel(goneSphere);
    AssembleCloths(loaded, goneSphereID);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*settings);
    for (PhysicMaterial* material : loaded.materials)
        queue.Add(*material);
    for (GameObject* gameObject : loaded.gameObjects)
        queue.Add(*gameObject);
    for (Collider* collider : loaded.colliders)
        queue.Add(*collider);
    for (Rigidbody* body : loaded.bodies)
        queue.Add(*body);
    for (Joint* joint : loaded.joints)
        queue.Add(*joint);
    for (WheelCollider* wheel : loaded.wheels)
        queue.Add(*wheel);
    for (Zorva::Cloth* cloth : loaded.cloths)
        queue.Add(*cloth);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);

    RecreateEmptyPhysicsScenes();
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* local = scenes.CreateScene(2);
    std::vector<physx::PxActor*> actors;
    PhysicsScene* defaultScene = PhysicsManager::GetPhysicsScene(settings->GetDefaultPhysicsSceneHandle());
    PhysicsScene* localScene = local != nullptr ? PhysicsManager::GetPhysicsScene(local->GetPhysicsSceneHandle())
                                                : nullptr;
    for (PhysicsScene* scene : {defaultScene, localScene})
        if (scene != nullptr)
            Populate(*scene, actors);

    for (int step = 0; step < 10; ++step)
    {
        Exercise(loaded, step);
        ExerciseBodies(loaded, step);
        ExerciseJoints(loaded, step, goneBodyID);
        ExerciseWheels(loaded, step);
        if (step == 5 && !loaded.colliders.empty())
            loaded.colliders.front()->SetEnabled(false);
        for (PhysicsScene* scene : {defaultScene, localScene})
            if (scene != nullptr)
                settings->Simulate(scene->GetHandle(), 0.02f);
        AdvanceFuzzClock();
        ExerciseCloths(loaded, step);
    }
    if (defaultScene != nullptr)
    {
        settings->ResetInterpolatedTransforms(*defaultScene);
        settings->InterpolateTransforms(*defaultScene);
        // The step must have ended: a scene left marked would refuse every later step.
        if (defaultScene->m_Simulating)
            __builtin_trap();
    }

    for (physx::PxActor* actor : actors)
        actor->release();
    // Children go with their parents: the roots are picked before any goes.
    std::vector<GameObject*> roots;
    for (GameObject* gameObject : loaded.gameObjects)
        if (gameObject->GetTransformPtr()->GetParent() == nullptr)
            roots.push_back(gameObject);
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root);
    for (PhysicMaterial* material : loaded.materials)
        DestroyObjectHighLevel(material);
    // A last frame: the job finds no cloth and lets the cloth scene go.
    AdvanceFuzzClock();
    BeginClothUpdate();
    FinishClothUpdate();
    for (Mesh* flag : loaded.flags)
        DestroyObjectHighLevel(flag);
    if (local != nullptr)
    {
        const int32_t handle = local->GetPhysicsSceneHandle();
        if (!scenes.UnloadSceneSync(*local, 0) || PhysicsManager::GetPhysicsScene(handle) != nullptr)
            __builtin_trap();
    }
    RecreateEmptyPhysicsScenes();
    SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
    DestroyObjectHighLevel(settings);
    return 0;
}

#pragma once
// The 3D physics sample's scene ("Assets/Scenes/Physics3D.zorva"): a perspective camera and a directional light,
// a static box ground and above it a cube with a rigid body and a box collider, all in flat colours. The cube
// carries the probe script (Sample.PhysicsProbe), which counts its fixed updates and logs the count with the
// step's length and the cube's height, and logs the collisions it enters and stays in, so that a run of the
// player shows the cube falling, landing and coming to rest. Between the two hangs a thin trigger plate that the
// cube falls through, whose script (Sample.PhysicsTriggerProbe) logs the cube entering and leaving it.
//
// To the right, a concave dish of triangles (a mesh collider) catches a small box with a rigid body dropped onto
// its middle, and behind it stands a convex mesh collider on the cube mesh, which is flagged for physics so that
// the player cooks its collision meshes with its upload.
// Behind the dish a door hangs on a hinge joint about its left edge: its motor swings it towards the camera until the
// hinge's limit stops it, and its probe logs the hinge angle every fixed step. On the other side a box hangs by a
// spring joint from a kinematic box.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Material;
class GameObject;
class Mesh;
class Object;
class SampleSkeleton;
class Shader;
class Vector3f;

namespace physics_sample_scene
{
constexpr const char* kSceneName = "Physics3D";
constexpr float kFieldOfView = 60.0f;
constexpr float kCameraPosition[3] = {0.0f, 2.0f, -10.0f};
constexpr float kBackground[3] = {0.15f, 0.15f, 0.2f};
// The ground's top face is at y 0; the unit cube starts above it and rests at half its size.
constexpr float kGroundSize[3] = {10.0f, 1.0f, 10.0f};
constexpr float kCubeStart[3] = {0.0f, 3.0f, 0.0f};
constexpr float kCubeSize = 1.0f;
constexpr float kCubeRestY = 0.5f;
constexpr float kCubeColor[3] = {0.9f, 0.35f, 0.1f};
// The trigger plate: the falling cube is wholly through it before it lands.
constexpr float kTriggerCentre[3] = {0.0f, 1.75f, 0.0f};
constexpr float kTriggerSize[3] = {2.0f, 0.3f, 2.0f};
constexpr float kTriggerColor[3] = {0.25f, 0.45f, 0.85f};
constexpr float kGroundColor[3] = {0.3f, 0.55f, 0.35f};
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
// The probe's line, followed by the count of fixed updates so far and the fixed step, six decimals, then the
// cube's height, four decimals.
constexpr const char* kProbeLine = "PhysicsProbe: fixed update ";
constexpr const char* kProbeStep = " step ";
constexpr const char* kProbeHeight = " y ";
// The probes' collision and trigger lines: the message, the other collider's game object, then for collisions
// " contacts " and the contact count.
constexpr const char* kProbeCollision = "PhysicsProbe: ";
// The cube's probe casts a ray straight down from kRayOrigin once a second: the line, the whole second, then
// " s hits ", the collider's game object, " at " and the hit's distance, " height " and its height, four decimals
// each.
constexpr const char* kProbeRayLine = "PhysicsProbe: ray down at ";
constexpr float kRayOrigin[3] = {0.0f, 5.0f, 0.0f};
constexpr const char* kTriggerProbe = "PhysicsTriggerProbe: ";
// The dish: 5 x 5 vertices over x and z from its centre, rising from its lowest point at the centre's height.
constexpr float kDishCentre[3] = {2.25f, 1.0f, 0.0f};
constexpr float kDishHalfSize = 0.75f;
constexpr float kDishRise = 0.15f;
constexpr float kDishColor[3] = {0.6f, 0.6f, 0.65f};
// The box dropped onto the dish's middle, from its start height, comes to rest on the dish.
constexpr float kDropStartY = 3.0f;
constexpr float kDropSize = 0.4f;
constexpr float kDropColor[3] = {0.85f, 0.8f, 0.2f};
// The convex prop: the cube mesh as a convex mesh collider, standing on the ground behind the dish.
constexpr float kPropCentre[3] = {2.5f, 0.3f, 3.0f};
constexpr float kPropSize = 0.6f;
constexpr const char* kGroundName = "Physics3D_Ground";
constexpr const char* kCubeName = "Physics3D_Cube";
// The door: its hinge is the vertical line through kDoorHinge, the door's left edge, and the door turns about +y
// (its right edge towards the camera) at the motor's speed, in degrees per second, up to the limit.
constexpr const char* kDoorName = "Physics3D_Door";
constexpr float kDoorHinge[3] = {1.6f, 1.2f, 2.2f};
constexpr float kDoorSize[3] = {1.2f, 2.0f, 0.2f};
constexpr float kDoorLimit = 70.0f;
constexpr float kDoorMotorSpeed = 90.0f;
constexpr float kDoorMotorForce = 30.0f;
constexpr float kDoorColor[3] = {0.85f, 0.75f, 0.2f};
// The door's probe line, followed by the count of its fixed updates and the hinge angle in degrees, two decimals.
constexpr const char* kHingeProbeLine = "PhysicsProbe: hinge update ";
constexpr const char* kHingeProbeAngle = " angle ";
// The spring pair: the bob hangs from the kinematic top box, free within the spring's band.
constexpr const char* kSpringTopName = "Physics3D_SpringTop";
constexpr const char* kSpringBobName = "Physics3D_SpringBob";
constexpr float kSpringTop[3] = {-2.5f, 3.2f, 0.0f};
constexpr float kSpringBob[3] = {-2.5f, 2.2f, 0.0f};
constexpr float kSpringBoxSize = 0.5f;
constexpr float kSpringMaxDistance = 0.5f;
constexpr float kSpringStiffness = 60.0f;
constexpr float kSpringDamper = 2.0f;
constexpr float kSpringColor[3] = {0.7f, 0.3f, 0.7f};

// Shared with the other 3D samples: a unit cube mesh, a flat-colour material of the flat shader, and a box drawn
// with the mesh under a box collider of its size (null when a component cannot be added). Each appends what it
// makes to `objects`, and the assets also to `made`.
Mesh* MakeCubeMesh(std::vector<Object*>& objects, std::vector<Object*>& made);
Material* MakeFlatMaterial(Shader& shader, const char* name, const float rgb[3], std::vector<Object*>& objects,
                           std::vector<Object*>& made);
GameObject* AddBox(const char* name, const Vector3f& position, const Vector3f& scale, Mesh& mesh, Material& material,
                   std::vector<Object*>& objects);
} // namespace physics_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the probe script or the flat
// shader is missing. `skeletons` is unused, as the sample scenes' makers share one form.
bool MakePhysicsSampleScene(const std::string& content, Shader* flatShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);


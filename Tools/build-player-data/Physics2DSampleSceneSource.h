#pragma once
// The 2D physics sample's scene ("Assets/Scenes/Physics2D.zorva"): under an orthographic camera a red sprite body
// falls under the 2D settings' gravity, left, beside a green one that starts asleep and stays where it is,
// right, over a grey ground box along the bottom (a box collider without a body, on the scene's ground). The
// falling body carries the probe script (Sample.Physics2DProbe), which logs its y in each fixed step; it has no
// collider, so it falls through the ground and out of the picture. In the middle a blue box with a body and a
// box collider falls and comes to rest on the ground; its own probe logs the 2D collision messages it gets, with
// the other collider's name and the contact count. On the right of the box a chain of three flat-colour boxes
// hangs from the scene's ground body: the top one on a hinge to the world, each of the others on a hinge to the
// one above, at their touching edges; the chain starts hanging straight and stays so.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace physics2d_sample_scene
{
constexpr const char* kSceneName = "Physics2D";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.2f};
// The bodies' sprites: kSpriteSide texels at kPixelsPerUnit, half a unit square.
constexpr int32_t kSpriteSide = 8;
constexpr float kPixelsPerUnit = 16.0f;
constexpr uint8_t kFallingColour[3] = {255, 64, 64};
constexpr uint8_t kSleepingColour[3] = {64, 255, 64};
constexpr uint8_t kGroundColour[3] = {160, 160, 160};
constexpr uint8_t kBoxColour[3] = {64, 128, 255};
// Where the bodies start; the ground is kGroundWidth sprites wide.
constexpr float kFallingX = -1.0f;
constexpr float kSleepingX = 1.0f;
constexpr float kStartY = 2.0f;
constexpr float kGroundY = -2.5f;
constexpr float kGroundWidth = 8.0f;
// The resting box starts above the ground's middle; its collider is its sprite's half-unit square.
constexpr float kBoxX = 0.0f;
constexpr float kBoxStartY = 0.0f;
constexpr float kSpriteSize = kSpriteSide / kPixelsPerUnit;
// The chain: its anchor in the world and the colours of its boxes, top first; box i hangs at
// (kChainX, kChainAnchorY - (i + 0.5) x kSpriteSize).
constexpr float kChainX = 0.5f;
constexpr float kChainAnchorY = 2.7f;
constexpr int kChainLinks = 3;
constexpr uint8_t kChainColours[kChainLinks][3] = {{255, 160, 0}, {200, 64, 255}, {255, 255, 64}};
// The probe's line, followed by the body's y with six decimals.
constexpr const char* kProbeLine = "Physics2DProbe: y ";
// The box probe's lines: the message, then the other collider's name and the contact count.
constexpr const char* kBoxEnterLine = "Physics2DProbe: OnCollisionEnter2D Ground, ";
constexpr const char* kBoxStayLine = "Physics2DProbe: OnCollisionStay2D Ground, ";
constexpr const char* kBoxCollisionLine = "Physics2DProbe: OnCollision";
// The falling body's ray down at its start: the ground's name and the distance to its top edge.
constexpr const char* kRayLine = "Physics2DProbe: ray down hits Ground at ";
} // namespace physics2d_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the probe script is missing.
// The sprites and their textures are also appended to `made`, for the caller to destroy; `skeletons` is unused,
// as the sample scenes' makers share one form.
bool MakePhysics2DSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);

#pragma once
// The skeletal character samples' scenes, each over a grey ground box with a 2D collider on the ground layer
// under an orthographic camera.
//
// The 2D ragdoll sample's scene ("Assets/Scenes/Ragdoll2D.zorva"): the sample hero (a red body, a green gun right
// of it, blue eyes above) stands on the ground, on its own box collider and a body that does not turn. A tap on it throws it straight up as a
// 2D ragdoll of its bones; once its root body has rested it blends back into its idle animation where it lies
// and stands again.
//
// The foot planting sample's scene ("Assets/Scenes/FootPlanting.zorva"): the sample walker (a red body on its hip
// with a head of blue eyes and a white mouth, a green near foot and a white far one, "content/player/skeletons/
// walker.*") stands on the ground with its feet planted either side of it; dragged by the pointer over its 3D box
// collider (out of the 2D casts' way) it steps its feet onto the ground found below them, its hip leaning with its
// balance and its eyes and mouth startled while it is far off balance.
//
// The platformer sample's scene ("Assets/Scenes/Platformer.zorva"): the sample hero on a character controller
// stands on the ground, which also has a 3D box collider for the controller; the platformer controller moves it by
// the "Horizontal" axis and jumps it by the "Jump" button (space), and plays the state it is in (idle, walk, run,
// crouch, rise, fall) through the animation state handle, whose table names each state after a hero animation.
// Beside them the hero's Animator plays "PlatformerStates", a layer of the controller's states whose relays hand
// each state it enters (its default, "Idle", at start-up) to the same handle.
//
// Everything is written into each scene's own file. The numbers below place it; the player tests read them.

#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AnimatorController;
class GameObject;
class Object;
class SampleSkeleton;
class Shader;

namespace Game::Samples
{
class AnimationStateHandle;
}

namespace skeleton_character_scenes
{
constexpr uint8_t kGroundColour[3] = {128, 128, 128};
constexpr int32_t kGroundLayer = 8;
constexpr float kGroundWidth = 6.0f;
constexpr float kGroundThickness = 1.0f;
} // namespace skeleton_character_scenes

namespace ragdoll2d_sample_scene
{
using namespace skeleton_character_scenes;
constexpr const char* kSceneName = "Ragdoll2D";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.2f, 0.1f};
// The ground's top; the hero stands on it, its own box as big as its body.
constexpr float kGroundTop = -1.0f;
constexpr float kHeroSize = 0.6f;
constexpr float kHeroX = 0.0f;
// The launch: no sideways spread, up at this speed; the ragdoll's boxes are this thick.
constexpr float kLaunchSpeed = 2.0f;
constexpr float kBoneThickness = 0.3f;
} // namespace ragdoll2d_sample_scene

namespace foot_planting_sample_scene
{
using namespace skeleton_character_scenes;
constexpr const char* kSceneName = "FootPlanting";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.25f};
constexpr float kGroundTop = -1.0f;
constexpr float kWalkerX = 0.0f;
// Half the spread of the feet as they start, and the drag collider's size around the body.
constexpr float kComfyDistance = 0.5f;
constexpr float kColliderSize = 0.8f;
// The walker's feet are drawn this high above the bone.
constexpr float kFootHeight = 0.1f;
} // namespace foot_planting_sample_scene

namespace platformer_sample_scene
{
using namespace skeleton_character_scenes;
constexpr const char* kSceneName = "Platformer";
constexpr float kCameraSize = 4.0f;
constexpr float kBackground[3] = {0.2f, 0.1f, 0.1f};
constexpr float kGroundTop = -3.0f;
constexpr float kHeroX = 0.0f;
// The controller's capsule: as tall and wide as the hero's body, centred on its origin.
constexpr float kHeroSize = 0.6f;
// One state for each of the platformer controller's state names, "Idle" the default; no parameters move the
// Animator between them.
inline controllerwriter::ControllerDescription PlatformerStatesDescription()
{
    controllerwriter::LayerDescription layer;
    layer.name = "Base Layer";
    for (const char* name : {"Idle", "Walk", "Run", "Crouch", "Rise", "Fall", "Attack"})
    {
        controllerwriter::StateDescription state;
        state.name = name;
        layer.states.push_back(state);
    }
    controllerwriter::ControllerDescription description;
    description.layers = {layer};
    return description;
}
} // namespace platformer_sample_scene

// What the skeletal character scenes build their scenes from; false or null with `error` where one fails.
namespace skeleton_character_source
{
// The grey ground with its top at the height: a sprite stretched over its box collider, on the ground layer.
GameObject* AddGround(const char* scene, float top, Shader* spriteShader, std::vector<Object*>& objects,
                      std::vector<Object*>& made);
// A sample character of the skeleton on the ground at x, playing "idle".
GameObject* AddCharacter(const std::string& content, const char* skeletonName, const char* name, float x, float y,
                         Shader* spriteShader, const std::vector<std::pair<int64_t, Object*>>& scripts,
                         SampleSkeleton& skeletons, std::vector<Object*>& objects, std::string& error);
// The state table of the handle on the character `go`: each state name plays its animation of the character's
// skeleton through an animation reference named after the scene and the state.
bool AddStateAnimations(GameObject& go, Game::Samples::AnimationStateHandle& handle, const char* scene,
                        const std::vector<std::pair<std::string, const char*>>& table,
                        const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                        std::vector<Object*>& made, std::string& error);
// The controller of the description over no clips, named `name`, with a relay of its own on every state of its
// first layer.
AnimatorController* MakeRelayController(const controllerwriter::ControllerDescription& description, const char* name,
                                        const std::vector<std::pair<int64_t, Object*>>& scripts,
                                        std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
} // namespace skeleton_character_source

// A scene's objects (the camera's game object first); false with `error` when a file or script is missing.
// What else is made (textures, sprites, materials) is also appended to `made`, for the caller to destroy.
bool MakeRagdoll2DSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
bool MakeFootPlantingSampleScene(const std::string& content, Shader* spriteShader,
                                 const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                                 std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
bool MakePlatformerSampleScene(const std::string& content, Shader* spriteShader,
                               const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                               std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);

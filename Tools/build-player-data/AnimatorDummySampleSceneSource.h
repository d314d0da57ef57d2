#pragma once
// The animator-driven dummy sample's scene ("Assets/Scenes/AnimatorDummy.zorva"): the sample dummy (a red body
// with blue eyes, "content/player/skeletons/dummy.*") stands in place on a grey ground under an orthographic
// camera. Its dummy component feeds an Animator with the "Horizontal" axis (left shift walks) and a fake jump on
// space, held up to 0.75 s, whose fall lasts as long as its rise. The Animator's controller ("DummyLogic", below)
// moves between its states by those parameters, and a relay on every state plays the state's name through the
// animation state handle, whose table names each state after a dummy animation: "rise" holds the body up, "fall"
// brings it down to the ground over 0.75 s.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace animator_dummy_sample_scene
{
constexpr const char* kSceneName = "AnimatorDummy";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.15f, 0.2f};
constexpr float kGroundTop = -1.0f;
constexpr float kDummyX = 0.0f;
// The body's height and its lift in "rise" (0.6 units: the dummy's units are a hundredth of its file's).
constexpr float kBodyHeight = 0.6f;
constexpr float kRiseHeight = 0.6f;
// Above this horizontal speed the dummy runs; below kMovingSpeed it stands.
constexpr float kRunSpeed = 0.6f;
constexpr float kMovingSpeed = 0.01f;

// The controller's layer: "Idle" (default), "Walk", "Run" by "HorizontalSpeed", "Rise" once "Grounded" is off
// with a positive "VerticalSpeed", "Fall" when that turns negative, and "Idle" again when grounded. Each state
// is the state name the handle's table plays.
inline controllerwriter::ControllerDescription DummyControllerDescription()
{
    using namespace controllerwriter;
    constexpr uint32_t kIf = 1, kIfNot = 2, kGreater = 3, kLess = 4;
    const auto to = [](const char* destination, std::vector<ConditionDescription> conditions)
    {
        TransitionDescription transition;
        transition.destination = destination;
        transition.conditions = std::move(conditions);
        return transition;
    };
    const ConditionDescription airborne{kIfNot, "Grounded", 0}, rising{kGreater, "VerticalSpeed", 0};
    const TransitionDescription jump = to("Rise", {airborne, rising});
    const auto state = [](const char* name, std::vector<TransitionDescription> transitions)
    {
        StateDescription description;
        description.name = name;
        description.transitions = std::move(transitions);
        return description;
    };
    LayerDescription layer;
    layer.name = "Base Layer";
    layer.states = {
        state("Idle", {jump, to("Run", {{kGreater, "HorizontalSpeed", kRunSpeed}}),
                       to("Walk", {{kGreater, "HorizontalSpeed", kMovingSpeed}})}),
        state("Walk", {jump, to("Run", {{kGreater, "HorizontalSpeed", kRunSpeed}}),
                       to("Idle", {{kLess, "HorizontalSpeed", kMovingSpeed}})}),
        state("Run", {jump, to("Idle", {{kLess, "HorizontalSpeed", kMovingSpeed}}),
                      to("Walk", {{kLess, "HorizontalSpeed", kRunSpeed}})}),
        state("Rise", {to("Fall", {{kLess, "VerticalSpeed", 0}})}),
        state("Fall", {to("Idle", {{kIf, "Grounded", 0}})}),
    };
    ControllerDescription description;
    description.parameters = {{"HorizontalSpeed", 1, 0}, {"VerticalSpeed", 1, 0}, {"Grounded", 4, 1}};
    description.layers = {layer};
    return description;
}
} // namespace animator_dummy_sample_scene

// The scene's objects (the camera's game object first); false with `error` when a file or script is missing.
// What else is made (textures, sprites, materials, the controller and its relays) is also appended to `made`,
// for the caller to destroy.
bool MakeAnimatorDummySampleScene(const std::string& content, Shader* spriteShader,
                                  const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                                  std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);

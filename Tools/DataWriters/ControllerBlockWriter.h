#pragma once
// Writes animator controller data blocks from a compact description, for the data builder and the tests:
// parameters with their defaults, layers of states whose motions are single clips, 1D or direct blend trees,
// transitions with conditions (from a state or from any state). Every identifier is the CRC-32 of its text:
// a parameter's its name, a state's name, "Layer.State" path and tag; the names go into the table of strings.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RuntimeBaseAllocator;
namespace kestrane
{
struct ControllerConstant;
}

namespace controllerwriter
{
struct ParameterDescription
{
    std::string name;
    // 1 float, 3 int, 4 bool, 9 trigger.
    uint32_t type = 1;
    float defaultValue = 0.0f;
};

struct ConditionDescription
{
    // 1 if, 2 if not, 3 greater, 4 less, 6 equals, 7 not equal.
    uint32_t mode = 1;
    std::string parameter;
    float threshold = 0.0f;
};

struct TransitionDescription
{
    // A state of the same layer; empty for none.
    std::string destination;
    std::vector<ConditionDescription> conditions;
    float duration = 0.0f;
    float offset = 0.0f;
    float exitTime = 0.9f;
    bool hasExitTime = false;
    bool hasFixedDuration = false;
    bool canTransitionToSelf = false;
    int32_t interruptionSource = 0;
};

struct MotionDescription
{
    enum Kind
    {
        kNone,
        kClip,
        kBlend1d,
        kBlendDirect,
    };
    Kind kind = kNone;
    // For a clip: its index in the controller's clip list.
    uint32_t clip = 0;
    float duration = 1.0f;
    // 1D: the blend parameter; direct: one parameter per child.
    std::string parameter;
    std::vector<std::string> childParameters;
    std::vector<float> thresholds;
    std::vector<MotionDescription> children;
};

struct StateDescription
{
    std::string name;
    std::string tag;
    MotionDescription motion;
    float speed = 1.0f;
    std::string speedParameter;
    bool loop = false;
    std::vector<TransitionDescription> transitions;
};

struct LayerDescription
{
    std::string name;
    std::vector<StateDescription> states;
    // Empty: the first state.
    std::string defaultState;
    std::vector<TransitionDescription> anyStateTransitions;
    float defaultWeight = 1.0f;
    int32_t blendingMode = 0;
};

struct ControllerDescription
{
    std::vector<ParameterDescription> parameters;
    std::vector<LayerDescription> layers;
};

uint32_t HashName(const std::string& text);

// The block, every part of it taken from allocator; names receives each hashed text under its hash. Null when
// a destination or default state names no state of its layer.
kestrane::ControllerConstant* WriteControllerConstant(const ControllerDescription& description,
                                                      RuntimeBaseAllocator& allocator,
                                                      std::map<uint32_t, core::string>& names);
} // namespace controllerwriter

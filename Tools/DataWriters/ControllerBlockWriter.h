#pragma once
// Writes animator controller data blocks from a compact description, for the data builder and the tests:
// parameters with their defaults, layers of states whose motions are single clips, 1D, 2D or direct blend
// trees, transitions with conditions (from a state or from any state), entry and exit selectors, layers
// synchronized to another layer's machine, transform masks and humanoid body masks. Every identifier is the
// CRC-32 of its text: a parameter's its name, a state's name, "Layer.State" path and tag, a selector's
// "Layer.Selector" path, a mask element's transform path; the names go into the table of strings.

#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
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
    // A state or a selector of the same layer (states are looked up first); empty for none.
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
        kBlend2d,
        kBlendDirect,
    };
    Kind kind = kNone;
    // For a clip: its index in the controller's clip list.
    uint32_t clip = 0;
    float duration = 1.0f;
    // 1D and 2D: the blend parameter (2D: of x); direct: one parameter per child.
    std::string parameter;
    std::string parameterY;
    std::vector<std::string> childParameters;
    std::vector<float> thresholds;
    // 2D: kBlendSimpleDirectional2D, kBlendFreeformDirectional2D or kBlendFreeformCartesian2D, and one
    // position per child; the freeform kinds also get their pair tables and every other child as neighbour.
    uint32_t blendType = 1;
    std::vector<std::pair<float, float>> positions;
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
    // The state asks for foot IK.
    bool ikOnFeet = true;
};

// An entry or exit selector: its transitions are tried in order (only their destinations and conditions count).
struct SelectorDescription
{
    std::string name;
    bool isEntry = true;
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
    std::vector<SelectorDescription> selectors;
    // Transform paths with their weights; empty for no mask.
    std::vector<std::pair<std::string, float>> mask;
    // Names an earlier layer whose machine this layer plays with motions of its own (by state name; a state
    // left out has none); states, transitions and selectors of this layer are then ignored.
    std::string synchronizedWith;
    std::vector<std::pair<std::string, MotionDescription>> synchronizedMotions;
    bool synchronizedLayerAffectsTiming = false;
    // Whether the Animator runs its IK callbacks for this layer.
    bool ikPass = true;
    // The humanoid pose parts the layer animates: the whole body unless an avatar mask leaves some out.
    kestrane::HumanPoseMask bodyMask = kestrane::HumanPoseMaskFull();
};

struct ControllerDescription
{
    std::vector<ParameterDescription> parameters;
    std::vector<LayerDescription> layers;
};

uint32_t HashName(const std::string& text);

// The block, every part of it taken from allocator; names receives each hashed text under its hash. Null when
// a destination or default state names no state or selector of its layer, a synchronized layer names no
// earlier unsynchronized layer or a state it has no motion for, or a blend tree's arrays do not match its
// children.
kestrane::ControllerConstant* WriteControllerConstant(const ControllerDescription& description,
                                                      RuntimeBaseAllocator& allocator,
                                                      std::map<uint32_t, core::string>& names);
} // namespace controllerwriter

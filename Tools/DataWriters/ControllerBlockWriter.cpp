#include "Tools/DataWriters/ControllerBlockWriter.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Runtime/Utilities/CRC32.h"

namespace controllerwriter
{
using namespace kestrane;

namespace
{
class BlockWriter
{
public:
    BlockWriter(RuntimeBaseAllocator& allocator, std::map<uint32_t, core::string>& names)
        : m_Allocator(allocator), m_Names(names)
    {
    }

    uint32_t Name(const std::string& text)
    {
        const uint32_t hash = HashName(text);
        m_Names.emplace(hash, core::string(text.c_str()));
        return hash;
    }

    template <class T> void Pointers(uint32_t& count, OffsetPtr<OffsetPtr<T>>& array, const std::vector<T*>& records)
    {
        count = (uint32_t)records.size();
        array = AllocateOffsetPtrArray<T>(m_Allocator, count, OffsetPtr<T>());
        for (uint32_t i = 0; i < count; ++i)
            array[i] = records[i];
    }

    template <class T> void Values(uint32_t& count, OffsetPtr<T>& array, const std::vector<T>& values)
    {
        count = (uint32_t)values.size();
        array = AllocateArray<T>(m_Allocator, count);
        for (uint32_t i = 0; i < count; ++i)
            array[i] = values[i];
    }

    TransitionConstant* Transition(const TransitionDescription& description, const LayerDescription& layer,
                                   bool& failed)
    {
        TransitionConstant* transition = CreateRecord<TransitionConstant>(m_Allocator);
        transition->m_DestinationState = StateIndex(layer, description.destination, failed);
        std::vector<ConditionConstant*> conditions;
        for (const ConditionDescription& c : description.conditions)
        {
            ConditionConstant* condition = CreateRecord<ConditionConstant>(m_Allocator);
            condition->m_ConditionMode = c.mode;
            condition->m_EventID = Name(c.parameter);
            condition->m_EventThreshold = c.threshold;
            conditions.push_back(condition);
        }
        Pointers(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, conditions);
        const std::string path = layer.name + "." + description.destination;
        transition->m_FullPathID = description.destination.empty() ? 0 : Name(path);
        transition->m_ID = transition->m_FullPathID;
        transition->m_TransitionDuration = description.duration;
        transition->m_TransitionOffset = description.offset;
        transition->m_ExitTime = description.exitTime;
        transition->m_HasExitTime = description.hasExitTime;
        transition->m_HasFixedDuration = description.hasFixedDuration;
        transition->m_CanTransitionToSelf = description.canTransitionToSelf;
        transition->m_InterruptionSource = description.interruptionSource;
        return transition;
    }

    // A tree's nodes in the order they are reached, every child after its parent.
    uint32_t AddNode(const MotionDescription& motion, std::vector<BlendTreeNodeConstant*>& nodes)
    {
        const uint32_t index = (uint32_t)nodes.size();
        BlendTreeNodeConstant* node = CreateRecord<BlendTreeNodeConstant>(m_Allocator);
        nodes.push_back(node);
        if (motion.kind == MotionDescription::kClip)
        {
            node->m_ClipID = motion.clip;
            node->m_Duration = motion.duration;
            return index;
        }
        std::vector<uint32_t> children;
        for (const MotionDescription& child : motion.children)
            children.push_back(AddNode(child, nodes));
        Values(node->m_ChildCount, node->m_ChildIndices, children);
        if (motion.kind == MotionDescription::kBlend1d)
        {
            node->m_BlendType = kBlendSimple1D;
            node->m_BlendEventID = Name(motion.parameter);
            node->m_Blend1dData = CreateRecord<Blend1dDataConstant>(m_Allocator);
            Values(node->m_Blend1dData->m_ChildCount, node->m_Blend1dData->m_ChildThresholdArray, motion.thresholds);
        }
        else
        {
            node->m_BlendType = kBlendDirect;
            node->m_BlendDirectData = CreateRecord<BlendDirectDataConstant>(m_Allocator);
            std::vector<uint32_t> parameters;
            for (const std::string& parameter : motion.childParameters)
                parameters.push_back(Name(parameter));
            Values(node->m_BlendDirectData->m_ChildCount, node->m_BlendDirectData->m_ChildBlendEventIDArray,
                   parameters);
        }
        return index;
    }

    StateConstant* State(const StateDescription& description, const LayerDescription& layer, bool& failed)
    {
        StateConstant* state = CreateRecord<StateConstant>(m_Allocator);
        state->m_NameID = Name(description.name);
        state->m_PathID = Name(layer.name + "." + description.name);
        state->m_FullPathID = state->m_PathID;
        state->m_TagID = description.tag.empty() ? 0 : Name(description.tag);
        state->m_Speed = description.speed;
        state->m_SpeedParamID = description.speedParameter.empty() ? 0 : Name(description.speedParameter);
        state->m_Loop = description.loop;
        std::vector<TransitionConstant*> transitions;
        for (const TransitionDescription& transition : description.transitions)
            transitions.push_back(Transition(transition, layer, failed));
        Pointers(state->m_TransitionConstantCount, state->m_TransitionConstantArray, transitions);
        if (description.motion.kind == MotionDescription::kNone)
        {
            Values<int32_t>(state->m_BlendTreeConstantIndexCount, state->m_BlendTreeConstantIndexArray, {-1});
            return state;
        }
        std::vector<BlendTreeNodeConstant*> nodes;
        AddNode(description.motion, nodes);
        BlendTreeConstant* tree = CreateRecord<BlendTreeConstant>(m_Allocator);
        Pointers(tree->m_NodeCount, tree->m_NodeArray, nodes);
        Pointers<BlendTreeConstant>(state->m_BlendTreeConstantCount, state->m_BlendTreeConstantArray, {tree});
        Values<int32_t>(state->m_BlendTreeConstantIndexCount, state->m_BlendTreeConstantIndexArray, {0});
        return state;
    }

    static uint32_t StateIndex(const LayerDescription& layer, const std::string& name, bool& failed)
    {
        if (name.empty())
            return kNoDestination;
        for (uint32_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name)
                return i;
        failed = true;
        return kNoDestination;
    }

    RuntimeBaseAllocator& m_Allocator;
    std::map<uint32_t, core::string>& m_Names;
};
} // namespace

uint32_t HashName(const std::string& text)
{
    return Crc32Compute(text.data(), text.size());
}

ControllerConstant* WriteControllerConstant(const ControllerDescription& description, RuntimeBaseAllocator& allocator,
                                            std::map<uint32_t, core::string>& names)
{
    BlockWriter writer(allocator, names);
    bool failed = false;
    std::vector<LayerConstant*> layers;
    std::vector<StateMachineConstant*> machines;
    for (const LayerDescription& layer : description.layers)
    {
        StateMachineConstant* machine = CreateRecord<StateMachineConstant>(allocator);
        machine->m_SynchronizedLayerCount = 1;
        std::vector<StateConstant*> states;
        for (const StateDescription& state : layer.states)
            states.push_back(writer.State(state, layer, failed));
        writer.Pointers(machine->m_StateConstantCount, machine->m_StateConstantArray, states);
        std::vector<TransitionConstant*> anyState;
        for (const TransitionDescription& transition : layer.anyStateTransitions)
            anyState.push_back(writer.Transition(transition, layer, failed));
        writer.Pointers(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray,
                        anyState);
        const uint32_t defaultState =
            layer.defaultState.empty() ? 0 : BlockWriter::StateIndex(layer, layer.defaultState, failed);
        machine->m_DefaultState = defaultState == kNoDestination ? 0 : defaultState;

        LayerConstant* record = CreateRecord<LayerConstant>(allocator);
        record->m_StateMachineIndex = (uint32_t)machines.size();
        record->m_Binding = writer.Name(layer.name);
        record->m_DefaultWeight = layer.defaultWeight;
        record->m_LayerBlendingMode = layer.blendingMode;
        layers.push_back(record);
        machines.push_back(machine);
    }
    if (failed)
        return nullptr;

    ControllerConstant* constant = CreateRecord<ControllerConstant>(allocator);
    writer.Pointers(constant->m_LayerCount, constant->m_LayerArray, layers);
    writer.Pointers(constant->m_StateMachineCount, constant->m_StateMachineArray, machines);
    ValueArrayConstant* values =
        CreateValueArrayConstant(kLastType, (uint32_t)description.parameters.size(), allocator);
    uint32_t floats = 0, ints = 0, bools = 0;
    for (uint32_t i = 0; i < description.parameters.size(); ++i)
    {
        const ParameterDescription& parameter = description.parameters[i];
        ValueConstant& entry = values->m_ValueArray[i];
        entry.m_ID = writer.Name(parameter.name);
        entry.m_Type = parameter.type;
        // Triggers keep their value with the bools.
        entry.m_Index = parameter.type == kFloatType ? floats++ : parameter.type == kInt32Type ? ints++ : bools++;
    }
    constant->m_Values = values;
    ValueArray* defaults = CreateValueArray(values, allocator);
    for (uint32_t i = 0; i < description.parameters.size(); ++i)
    {
        const ParameterDescription& parameter = description.parameters[i];
        const uint32_t slot = values->m_ValueArray[i].m_Index;
        if (parameter.type == kFloatType)
            defaults->m_FloatValues[slot] = parameter.defaultValue;
        else if (parameter.type == kInt32Type)
            defaults->m_IntValues[slot] = (int32_t)parameter.defaultValue;
        else
            defaults->m_BoolValues[slot] = parameter.defaultValue != 0.0f;
    }
    constant->m_DefaultValues = defaults;
    return constant;
}
} // namespace controllerwriter

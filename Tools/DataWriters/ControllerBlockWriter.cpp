/*
 * Converts a controller description into the constant records of an animation controller, all
 * created through the caller's allocator. WriteControllerConstant first settles which layer owns
 * each state machine, then writes machines, layers and parameters, while BlockWriter builds the
 * records below them: states, transitions, selectors and blend trees. Names are stored as hashes,
 * and the names map collects the text behind each. Problems found deep inside set a flag that is
 * looked at once near the end, others return null at once.
 */
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Runtime/Utilities/CRC32.h"

#include <cmath>

namespace controllerwriter
{
using namespace kestrane;

namespace
{
// Holds the allocator, the name map and the failure flag that the recursive writers share. After a
// failure they go on and still return usable records, so callers needn't check each result.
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
        // emplace keeps an existing entry, so a name used many times is stored once. If two texts
        // had the same hash, the first would stay.
        m_Names.emplace(hash, core::string(text.c_str()));
        return hash;
    }

    // Writes the count and the array together, so that a record's two fields can't disagree. The
    // records themselves are not copied; the array refers to them.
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

    // A template because state transitions and selector transitions are different types with the
    // same two condition fields.
    template <class Transition> void Conditions(const TransitionDescription& description, Transition& transition)
    {
        std::vector<ConditionConstant*> conditions;
        for (const ConditionDescription& c : description.conditions)
        {
            ConditionConstant* condition = CreateRecord<ConditionConstant>(m_Allocator);
            condition->m_ConditionMode = c.mode;
            condition->m_EventID = Name(c.parameter);
            condition->m_EventThreshold = c.threshold;
            conditions.push_back(condition);
        }
        Pointers(transition.m_ConditionConstantCount, transition.m_ConditionConstantArray, conditions);
    }

    TransitionConstant* Transition(const TransitionDescription& description, const LayerDescription& layer)
    {
        TransitionConstant* transition = CreateRecord<TransitionConstant>(m_Allocator);
        // An empty destination gives kNoDestination without a failure; a name that isn't found
        // sets the failure flag.
        transition->m_DestinationState = Destination(layer, description.destination);
        Conditions(description, *transition);
        // Layer "Base" and destination "Run" give "Base.Run", the same text State and Selector
        // hash for their full path, so the identifiers match. With no destination the identifier
        // is 0 and nothing enters the name map.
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

    // An entry selector ends with a transition without conditions to the default state: when none of its own
    // holds the machine enters there, not in its first state.
    SelectorStateConstant* Selector(const SelectorDescription& description, const LayerDescription& layer,
                                    uint32_t defaultState)
    {
        SelectorStateConstant* selector = CreateRecord<SelectorStateConstant>(m_Allocator);
        selector->m_FullPathID = Name(layer.name + "." + description.name);
        selector->m_IsEntry = description.isEntry;
        std::vector<SelectorTransitionConstant*> transitions;
        for (const TransitionDescription& t : description.transitions)
        {
            SelectorTransitionConstant* transition = CreateRecord<SelectorTransitionConstant>(m_Allocator);
            transition->m_Destination = Destination(layer, t.destination);
            Conditions(t, *transition);
            transitions.push_back(transition);
        }
        // The fallback is added last, behind the described transitions, so that it can't hide one
        // of them. A layer without states has nothing to fall back to, and a selector that isn't
        // an entry gets none.
        if (description.isEntry && !layer.states.empty())
        {
            SelectorTransitionConstant* fallBack = CreateRecord<SelectorTransitionConstant>(m_Allocator);
            fallBack->m_Destination = defaultState;
            Conditions(TransitionDescription(), *fallBack);
            transitions.push_back(fallBack);
        }
        Pointers(selector->m_TransitionConstantCount, selector->m_TransitionConstantArray, transitions);
        return selector;
    }

    // A tree's nodes in the order they are reached, every child after its parent.
    uint32_t AddNode(const MotionDescription& motion, std::vector<BlendTreeNodeConstant*>& nodes)
    {
        // The index is taken before the recursion adds more nodes. For a root with a blend A
        // (clips A1, A2) and a clip B, the order is root 0, A 1, A1 2, A2 3, B 4, and the root's
        // child list is 1, 4.
        const uint32_t index = (uint32_t)nodes.size();
        BlendTreeNodeConstant* node = CreateRecord<BlendTreeNodeConstant>(m_Allocator);
        nodes.push_back(node);
        if (motion.kind == MotionDescription::kClip)
        {
            // A clip is a leaf and leaves the blend fields as CreateRecord made them.
            node->m_ClipID = motion.clip;
            node->m_Duration = motion.duration;
            return index;
        }
        std::vector<uint32_t> children;
        for (const MotionDescription& child : motion.children)
            children.push_back(AddNode(child, nodes));
        Values(node->m_ChildCount, node->m_ChildIndices, children);
        const size_t count = children.size();
        if (motion.kind == MotionDescription::kBlend1d)
        {
            // One threshold is needed per child. A mismatch only sets the flag, and the node is
            // still written.
            m_Failed = m_Failed || motion.thresholds.size() != count;
            node->m_BlendType = kBlendSimple1D;
            node->m_BlendEventID = Name(motion.parameter);
            node->m_Blend1dData = CreateRecord<Blend1dDataConstant>(m_Allocator);
            Values(node->m_Blend1dData->m_ChildCount, node->m_Blend1dData->m_ChildThresholdArray, motion.thresholds);
        }
        else if (motion.kind == MotionDescription::kBlend2d)
        {
            // Needs a position per child and one of the three 2D blend types, because the
            // description carries the type as a free value.
            m_Failed =
                m_Failed || motion.positions.size() != count ||
                (motion.blendType != kBlendSimpleDirectional2D && motion.blendType != kBlendFreeformDirectional2D &&
                 motion.blendType != kBlendFreeformCartesian2D);
            node->m_BlendType = motion.blendType;
            node->m_BlendEventID = Name(motion.parameter);
            node->m_BlendEventYID = Name(motion.parameterY);
            node->m_Blend2dData = Blend2d(motion);
        }
        else
        {
            // A direct blend has a weight parameter per child instead of one for the whole node.
            m_Failed = m_Failed || motion.childParameters.size() != count;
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

    // The freeform kinds weigh a point against every pair of children (i, j), stored at i + j * n: the
    // cartesian one by the projection of p - ci on cj - ci over its squared length, the directional one in
    // (signed angle, magnitude difference over the pair's average magnitude).
    Blend2dDataConstant* Blend2d(const MotionDescription& motion)
    {
        Blend2dDataConstant* data = CreateRecord<Blend2dDataConstant>(m_Allocator);
        std::vector<Vector2f> positions;
        for (const std::pair<float, float>& p : motion.positions)
            positions.push_back(Vector2f(p.first, p.second));
        Values(data->m_ChildPositionCount, data->m_ChildPositionArray, positions);
        // The simple directional kind stores positions alone; the pair tables below serve the two
        // freeform kinds.
        if (motion.blendType == kBlendSimpleDirectional2D)
            return data;
        const uint32_t n = (uint32_t)positions.size();
        std::vector<float> magnitudes;
        for (const Vector2f& p : positions)
            magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
        // Entries with i equal to j are skipped in the loop and keep these zeros. The index is
        // widened to size_t before multiplying, so a large n doesn't overflow 32 bits.
        std::vector<Vector2f> pairVectors(size_t(n) * n, Vector2f(0.0f, 0.0f));
        std::vector<float> averageInverses(size_t(n) * n, 0.0f);
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; j < n; ++j)
            {
                if (i == j)
                    continue;
                const Vector2f& a = positions[i];
                const Vector2f& b = positions[j];
                // With three children, the pair i = 1, j = 2 lands at 1 + 2 x 3 = 7. The order
                // matters, since swapping i and j turns the vector round.
                const size_t pair = i + size_t(j) * n;
                if (motion.blendType == kBlendFreeformCartesian2D)
                {
                    const Vector2f d(b.x - a.x, b.y - a.y);
                    const float squared = d.x * d.x + d.y * d.y;
                    pairVectors[pair] = d;
                    // For this kind the averageInverses table holds inverse squared distances.
                    // From (0, 0) to (2, 0) the vector is (2, 0) and the value 0.25, so the point
                    // (1, 0) projects to 2 x 0.25 = 0.5. Children at the same place get 0 instead
                    // of a division by zero.
                    averageInverses[pair] = squared > 0.0f ? 1.0f / squared : 0.0f;
                    continue;
                }
                const float sum = magnitudes[i] + magnitudes[j];
                // Two over the sum is one over the average: magnitudes 1 and 3 give 0.5, and their
                // difference becomes 2 x 0.5 = 1. Two children at the origin give 0.
                const float inverse = sum > 0.0f ? 2.0f / sum : 0.0f;
                // The cross and dot products give the angle from a to b, positive
                // counter-clockwise: from (0, 1) to (1, 0) it is minus a quarter turn.
                const float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
                pairVectors[pair] = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * inverse);
                averageInverses[pair] = inverse;
            }
        Values(data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, magnitudes);
        Values(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, pairVectors);
        Values(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, averageInverses);
        // Each child lists all the others, so no pair is left out: with three children, child 1
        // lists 0 and 2.
        data->m_ChildNeighborListCount = n;
        data->m_ChildNeighborListArray = AllocateArray<MotionNeighborList>(m_Allocator, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            std::vector<uint32_t> others;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i)
                    others.push_back(j);
            MotionNeighborList& list = data->m_ChildNeighborListArray[i];
            Values(list.m_Count, list.m_NeighborArray, others);
        }
        return data;
    }

    // motions: one per motion set of the state's machine, null for none.
    StateConstant* State(const StateDescription& description, const LayerDescription& layer,
                         const std::vector<const MotionDescription*>& motions)
    {
        StateConstant* state = CreateRecord<StateConstant>(m_Allocator);
        state->m_NameID = Name(description.name);
        state->m_PathID = Name(layer.name + "." + description.name);
        state->m_FullPathID = state->m_PathID;
        // An empty tag or speed parameter is written as 0 instead of a hash, and stays out of the
        // name map.
        state->m_TagID = description.tag.empty() ? 0 : Name(description.tag);
        state->m_Speed = description.speed;
        state->m_SpeedParamID = description.speedParameter.empty() ? 0 : Name(description.speedParameter);
        state->m_Loop = description.loop;
        state->m_IKOnFeet = description.ikOnFeet;
        std::vector<TransitionConstant*> transitions;
        for (const TransitionDescription& transition : description.transitions)
            transitions.push_back(Transition(transition, layer));
        Pointers(state->m_TransitionConstantCount, state->m_TransitionConstantArray, transitions);
        // One index per motion set, while only motions that exist get a tree. A clip, nothing and
        // a blend give the indices 0, -1, 1 and two trees.
        std::vector<int32_t> indices;
        std::vector<BlendTreeConstant*> trees;
        for (const MotionDescription* motion : motions)
        {
            if (motion == nullptr || motion->kind == MotionDescription::kNone)
            {
                indices.push_back(-1);
                continue;
            }
            std::vector<BlendTreeNodeConstant*> nodes;
            AddNode(*motion, nodes);
            BlendTreeConstant* tree = CreateRecord<BlendTreeConstant>(m_Allocator);
            Pointers(tree->m_NodeCount, tree->m_NodeArray, nodes);
            indices.push_back((int32_t)trees.size());
            trees.push_back(tree);
        }
        Pointers(state->m_BlendTreeConstantCount, state->m_BlendTreeConstantArray, trees);
        Values(state->m_BlendTreeConstantIndexCount, state->m_BlendTreeConstantIndexArray, indices);
        return state;
    }

    // A state's index, else a selector's index from the selector key on.
    uint32_t Destination(const LayerDescription& layer, const std::string& name)
    {
        // States are searched before selectors, so a selector that shares a state's name can't be
        // reached by it. Among equal names the first wins. The third selector is encoded as
        // kSelectorStateEncodeKey + 2.
        if (name.empty())
            return kNoDestination;
        for (uint32_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name)
                return i;
        for (uint32_t i = 0; i < layer.selectors.size(); ++i)
            if (layer.selectors[i].name == name)
                return kSelectorStateEncodeKey + i;
        m_Failed = true;
        return kNoDestination;
    }

    RuntimeBaseAllocator& m_Allocator;
    std::map<uint32_t, core::string>& m_Names;
    // Once set it is never cleared; a single failure rejects the whole controller.
    bool m_Failed = false;
};
} // namespace

uint32_t HashName(const std::string& text)
{
    // The CRC-32 covers the bytes of the text without a terminator, so upper and lower case give
    // different identifiers.
    return Crc32Compute(text.data(), text.size());
}

// Returns null when the description doesn't hold together. Records already allocated and names
// already added are not taken back then, so a caller should discard both with the failed result.
ControllerConstant* WriteControllerConstant(const ControllerDescription& description, RuntimeBaseAllocator& allocator,
                                            std::map<uint32_t, core::string>& names)
{
    BlockWriter writer(allocator, names);
    const std::vector<LayerDescription>& layerDescriptions = description.layers;
    // Each layer's machine is its own or that of the earlier layer it is synchronized with; motion set 0 is
    // the owner's, the synchronized layers take the next ones in order.
    std::vector<size_t> owners(layerDescriptions.size());
    // For Base, then Upper and Face both synchronized with Base, the owners are 0, 0, 0 and the
    // motion sets 0, 1, 2.
    std::vector<uint32_t> motionSets(layerDescriptions.size(), 0);
    std::vector<std::vector<size_t>> synchronized(layerDescriptions.size());
    for (size_t l = 0; l < layerDescriptions.size(); ++l)
    {
        owners[l] = l;
        if (layerDescriptions[l].synchronizedWith.empty())
            continue;
        // Starting from the layer itself marks "not found". Only earlier layers that own their
        // machine qualify, which rules out chains and cycles. If several share the name, the last
        // one is taken.
        size_t owner = l;
        for (size_t o = 0; o < l; ++o)
            if (layerDescriptions[o].name == layerDescriptions[l].synchronizedWith &&
                layerDescriptions[o].synchronizedWith.empty())
                owner = o;
        if (owner == l)
            return nullptr;
        owners[l] = owner;
        synchronized[owner].push_back(l);
        motionSets[l] = (uint32_t)synchronized[owner].size();
    }

    std::vector<StateMachineConstant*> machines;
    // Filled for owning layers alone, because machines are numbered without the synchronized ones.
    // Read it through owners[l], as the layer loop below does.
    std::vector<uint32_t> machineOf(layerDescriptions.size(), 0);
    for (size_t l = 0; l < layerDescriptions.size(); ++l)
    {
        const LayerDescription& layer = layerDescriptions[l];
        if (owners[l] != l)
            continue;
        StateMachineConstant* machine = CreateRecord<StateMachineConstant>(allocator);
        machine->m_SynchronizedLayerCount = 1 + (uint32_t)synchronized[l].size();
        std::vector<StateConstant*> states;
        for (const StateDescription& state : layer.states)
        {
            // The order has to follow the motion set numbers: the owner's motion first, then one
            // per synchronized layer in the order it was listed. The pointers lead into the
            // description, which must stay unchanged meanwhile.
            std::vector<const MotionDescription*> motions = {&state.motion};
            for (size_t other : synchronized[l])
            {
                // A synchronized layer that has no motion for this state passes null, so every
                // state still has an entry for every motion set.
                const MotionDescription* motion = nullptr;
                for (const auto& entry : layerDescriptions[other].synchronizedMotions)
                    if (entry.first == state.name)
                        motion = &entry.second;
                motions.push_back(motion);
            }
            states.push_back(writer.State(state, layer, motions));
        }
        writer.Pointers(machine->m_StateConstantCount, machine->m_StateConstantArray, states);
        std::vector<TransitionConstant*> anyState;
        for (const TransitionDescription& transition : layer.anyStateTransitions)
            anyState.push_back(writer.Transition(transition, layer));
        writer.Pointers(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray,
                        anyState);
        // This has to come before the selectors, which copy m_DefaultState into their fallback
        // transition. The name must be that of a state; a selector is refused. An empty name
        // leaves the value CreateRecord gave.
        if (!layer.defaultState.empty())
        {
            const uint32_t defaultState = writer.Destination(layer, layer.defaultState);
            if (!IsStateDestination(defaultState))
                return nullptr;
            machine->m_DefaultState = defaultState;
        }
        std::vector<SelectorStateConstant*> selectors;
        for (const SelectorDescription& selector : layer.selectors)
            selectors.push_back(writer.Selector(selector, layer, machine->m_DefaultState));
        writer.Pointers(machine->m_SelectorStateConstantCount, machine->m_SelectorStateConstantArray, selectors);
        machineOf[l] = (uint32_t)machines.size();
        machines.push_back(machine);
    }

    std::vector<LayerConstant*> layers;
    for (size_t l = 0; l < layerDescriptions.size(); ++l)
    {
        const LayerDescription& layer = layerDescriptions[l];
        // Every synchronized motion names a state of the machine.
        for (const auto& entry : layer.synchronizedMotions)
        {
            // The states searched are those of the owning layer. A layer that owns its machine may
            // not carry synchronized motions at all, even if their names match.
            bool found = false;
            for (const StateDescription& state : layerDescriptions[owners[l]].states)
                found = found || state.name == entry.first;
            if (!found || owners[l] == l)
                return nullptr;
        }
        LayerConstant* record = CreateRecord<LayerConstant>(allocator);
        // Layers that share a machine get records of their own and differ in the motion set they
        // select.
        record->m_StateMachineIndex = machineOf[owners[l]];
        record->m_StateMachineSynchronizedLayerIndex = motionSets[l];
        record->m_SyncedLayerAffectsTiming = layer.synchronizedLayerAffectsTiming;
        record->m_Binding = writer.Name(layer.name);
        record->m_DefaultWeight = layer.defaultWeight;
        record->m_LayerBlendingMode = layer.blendingMode;
        record->m_IKPass = layer.ikPass;
        record->m_BodyMask = layer.bodyMask;
        // Without mask entries m_SkeletonMask is left as CreateRecord made it.
        if (!layer.mask.empty())
        {
            std::vector<SkeletonMaskElement> elements;
            for (const std::pair<std::string, float>& element : layer.mask)
                elements.push_back({writer.Name(element.first), element.second});
            record->m_SkeletonMask = CreateSkeletonMask((uint32_t)elements.size(), elements.data(), allocator);
        }
        layers.push_back(record);
    }
    // By now every transition, default state and motion has passed through the writer, so the flag
    // covers them all before the root record is made.
    if (writer.m_Failed)
        return nullptr;

    ControllerConstant* constant = CreateRecord<ControllerConstant>(allocator);
    writer.Pointers(constant->m_LayerCount, constant->m_LayerArray, layers);
    writer.Pointers(constant->m_StateMachineCount, constant->m_StateMachineArray, machines);
    ValueArrayConstant* values =
        CreateValueArrayConstant(kLastType, (uint32_t)description.parameters.size(), allocator);
    // Each type has its own value array and so its own counter: parameters of the types float,
    // bool, float, int get the indices 0, 0, 1, 0.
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
    // Made from the value constants, so their types and indices have to be filled in first.
    ValueArray* defaults = CreateValueArray(values, allocator);
    for (uint32_t i = 0; i < description.parameters.size(); ++i)
    {
        const ParameterDescription& parameter = description.parameters[i];
        const uint32_t slot = values->m_ValueArray[i].m_Index;
        // Defaults are described as floats. For an integer the fraction is cut off, 2.7 becoming
        // 2; for bools and triggers anything but zero is true.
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

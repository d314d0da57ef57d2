/*
 * Walks the playables feeding an audio output depth-first and carries weights, mixing and play
 * state from each node to its inputs. Visitor callbacks run on the audio playables only: enter on
 * the way down, leave on the way back up. Resetting an output is one such walk, in which each
 * playable resets its state on entry and gives up its channel group on leaving. Outputs register
 * with the audio manager when one exists and remember their target source by instance ID.
 */
#include "Modules/Audio/Public/Director/AudioPlayable.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "artifacts/iOS/codegenerator/AudioScriptingClasses.h"

AudioPlayableOutput::AudioPlayableOutput(const char* name, PlayableGraph* graph)
    : PlayableOutput(name, graph, kPlayableDataAudio), m_ManagerNode(this)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddPlayableOutput(m_ManagerNode);
}

AudioPlayableOutput::~AudioPlayableOutput()
{
    m_ManagerNode.RemoveFromList();
}

ScriptingClassPtr AudioPlayableOutput::GetScriptClass() const
{
    return AudioScriptingClasses::IsBuilt() ? AudioScriptingClasses::Get().audioPlayableOutput : nullptr;
}

void AudioPlayableOutput::SetTarget(AudioSource* source)
{
    // Only the instance ID is kept, so the output holds no pointer that could outlive the source;
    // 0 stands for no target. Setting the same source again still asks for a reset.
    m_TargetInstanceID = source != nullptr ? source->GetInstanceID() : 0;
    m_ResetPending = true;
}

AudioPlayableOutput* CreateAudioPlayableOutput(PlayableGraph& graph, const char* name)
{
    return graph.CreateOutput<AudioPlayableOutput>(name, &graph);
}

namespace
{
// The playables on the way down to the node being walked: a graph that feeds itself is not followed round.
struct WalkPath
{
    const Playable* node;
    const WalkPath* above;
};

bool IsOnPath(const WalkPath* path, const Playable* node)
{
    for (; path != nullptr; path = path->above)
        if (path->node == node)
            return true;
    return false;
}

void Walk(const AudioPlayableWalkContext& context, const AudioPlayableVisitor& visitor, const WalkPath* above)
{
    // The path lives on the call stack and catches cycles only. A playable reachable along two
    // separate branches is visited once for each, so visitors must tolerate repeats.
    Playable* node = context.node;
    if (node == nullptr || IsOnPath(above, node))
        return;
    const WalkPath path = {node, above};
    const bool isAudio = node->GetDataKind() == kPlayableDataAudio;
    if (isAudio && visitor.enter != nullptr)
        visitor.enter(context, visitor.user);

    const int inputCount = node->GetInputCount();
    int first = 0, last = inputCount;
    if (context.port != -1)
    {
        const bool inRange = context.port >= 0 && context.port < inputCount;
        // An out-of-range port gives an empty range, so no input is followed. With 3 inputs, port
        // 1 follows input 1 alone, while port 3 follows nothing.
        first = inRange ? context.port : 0;
        last = inRange ? context.port + 1 : 0;
    }
    for (int i = first; i < last; ++i)
    {
        const PlayableInput& input = node->GetInput(i);
        Playable* source = input.source;
        const float w = input.weight;
        AudioPlayableWalkContext child = context;
        child.node = source;
        child.port = -1;
        // A source with two or more outputs is entered through the output that leads here, and
        // only its input of the same index is then followed. If several outputs lead to this node,
        // the last one wins.
        if (source != nullptr && source->GetOutputCount() >= 2)
            for (int o = 0; o < source->GetOutputCount(); ++o)
                if (source->GetOutput(o) == node)
                    child.port = o;
        child.audioParent = isAudio ? node : context.audioParent;
        // The weight starts afresh below an audio playable and multiplies through other kinds. An
        // audio node feeding on a non-audio one at 0.5, which feeds on a clip at 0.4, gives the
        // clip 0.2.
        child.weight = isAudio ? w : context.weight * w;
        child.chainWeight = inputCount < 2 ? context.chainWeight * w : child.weight;
        child.mixing = isAudio ? inputCount >= 2 : (inputCount >= 2 || context.mixing);
        const bool sourcePlays = source != nullptr && source->GetPlayState() == kPlayStatePlaying;
        child.playing[0] = context.playing[0] && sourcePlays;
        child.playing[1] = context.playing[1] && sourcePlays;
        Walk(child, visitor, &path);
    }

    if (isAudio && visitor.leave != nullptr)
        visitor.leave(context, visitor.user);
}

void ResetPlayable(const AudioPlayableWalkContext& context, void*)
{
    if (AudioPlayable* playable = dynamic_cast<AudioPlayable*>(context.node))
        playable->ResetAudio();
}

void ReleaseChannelGroup(const AudioPlayableWalkContext& context, void*)
{
    AudioPlayable* curr = dynamic_cast<AudioPlayable*>(context.node);
    if (curr == nullptr)
        return;
    // Only an owned group is released, and only while the manager exists. The pointer is cleared
    // in either case, so a second visit to the same playable does nothing.
    if (curr->m_OwnsChannelGroup && curr->m_ChannelGroup != nullptr && GetAudioManagerPtr() != nullptr)
        ZORVA_FMOD_REPORT(curr->m_ChannelGroup->release(), "curr->m_ChannelGroup->release()");
    curr->m_ChannelGroup = nullptr;
    curr->m_OwnsChannelGroup = false;
}
} // namespace

void WalkAudioPlayables(const AudioPlayableWalkContext& start, const AudioPlayableVisitor& visitor)
{
    Walk(start, visitor, nullptr);
}

void ResetAudioPlayableOutput(AudioPlayableOutput& output)
{
    if (Playable* source = output.GetSourcePlayable())
    {
        AudioPlayableWalkContext start;
        start.node = source;
        AudioPlayableVisitor visitor;
        // Releasing on leave frees the groups of the inputs before the group of the playable they
        // feed.
        visitor.enter = &ResetPlayable;
        visitor.leave = &ReleaseChannelGroup;
        WalkAudioPlayables(start, visitor);
    }
    output.SetResetPending(true);
}

#pragma once
// The audio end of playable graphs: the output that plays a graph's audio playables through one audio source,
// the base of playables that own a channel group of the kit, and the depth-first walk over the playables
// feeding an output, which carries their weights down. The audio manager walks every output when the sound
// system closes, so that each audio playable lets its channel group go before the system that made it.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"

#include <cstdint>
#include <vector>

namespace FMOD
{
class ChannelGroup;
}
class AudioSource;
class PlayableGraph;

// A playable of the audio kind that may own a channel group.
class AudioPlayable : public Playable
{
public:
    AudioPlayable() : Playable(kPlayableDataAudio) {}
    // Puts the playable back as it was before it was first heard (the sound system is going away).
    virtual void ResetAudio() = 0;

    FMOD::ChannelGroup* m_ChannelGroup = nullptr;
    bool m_OwnsChannelGroup = false;
};

class AudioPlayableOutput final : public PlayableOutput
{
public:
    // Links itself into the audio manager's outputs, when there is a manager, until it is destroyed.
    AudioPlayableOutput(const char* name, PlayableGraph* graph);
    ~AudioPlayableOutput() override;

    ScriptingClassPtr GetScriptClass() const override;
    // Played through its source, not by a phase of the director.
    void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list) override { (void)list; }
    void OnTopologyChanged() override {}

    // The source the graph plays through (null: none); the source starts over with it.
    void SetTarget(AudioSource* source);
    int32_t GetTargetInstanceID() const { return m_TargetInstanceID; }
    bool IsResetPending() const { return m_ResetPending; }
    void SetResetPending(bool pending) { m_ResetPending = pending; }

private:
    IntrusiveListNode<AudioPlayableOutput> m_ManagerNode;
    int32_t m_TargetInstanceID = 0;
    bool m_ResetPending = false;
};

AudioPlayableOutput* CreateAudioPlayableOutput(PlayableGraph& graph, const char* name);

// What the walk carries from a playable to each input it follows; copied, so a visitor sees its own node's.
struct AudioPlayableWalkContext
{
    const void* graphContext[2] = {nullptr, nullptr};
    Playable* node = nullptr;
    // The nearest audio playable above the node.
    Playable* audioParent = nullptr;
    // The one input to follow; -1 follows all.
    int32_t port = -1;
    float weight = 1.0f;
    // The product of input weights since the last playable with two or more inputs.
    float chainWeight = 1.0f;
    // The node's signal is mixed with others on its way to the output.
    bool mixing = false;
    // Stay true only while every playable on the way plays.
    bool playing[2] = {true, true};
    uintptr_t words[3] = {0, 0, 0};
};

// Called for the audio playables only: enter before their inputs are walked, leave after.
struct AudioPlayableVisitor
{
    void (*enter)(const AudioPlayableWalkContext& context, void* user) = nullptr;
    void (*leave)(const AudioPlayableWalkContext& context, void* user) = nullptr;
    void* user = nullptr;
};

void WalkAudioPlayables(const AudioPlayableWalkContext& start, const AudioPlayableVisitor& visitor);

// Every audio playable feeding the output resets and releases the channel group it owns; the output then
// waits to start over.
void ResetAudioPlayableOutput(AudioPlayableOutput& output);

#pragma once
// ZorvaEngine.Playables.PlayableBinding: one output of a playable asset. It holds a reference to the
// System.Type of the output's source, so it never crosses into a native layout. NoBindings (one shared
// empty array) and InfiniteDuration (positive infinity) are set by class initialisation; OutputCreator is
// the delegate that makes the output in a graph.

#include "ScriptAPI/Core/Playable.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

namespace ZorvaEngine::Playables
{
struct PlayableBinding
{
    TARVIK_STRUCT(PlayableBinding)

    using OutputCreatorBase = Tarvik::Func<PlayableOutput, PlayableGraph, Tarvik::String*>;
    class OutputCreator final : public OutputCreatorBase
    {
        TARVIK_CLASS(OutputCreator, OutputCreatorBase)
    };

    Tarvik::String* m_StreamName;
    Tarvik::SystemType* m_SourceBindingType;
    OutputCreator* m_CreateOutputMethod;

    static Tarvik::Array<PlayableBinding>* NoBindings;
    static double InfiniteDuration;
    // The statics as script code reads them: class initialisation first.
    static Tarvik::Array<PlayableBinding>* ReadNoBindings();
    static double ReadInfiniteDuration();
};
} // namespace ZorvaEngine::Playables

#pragma once
// ZorvaEngine.XR.InputTracking: the engine's tracking events as node-state records, one event per kind.

#include "ScriptAPI/XR/XRRecords.h"

#include "Tarvik/Delegate.h"

namespace ZorvaEngine::XR
{
class InputTracking final : public Tarvik::Object
{
    TARVIK_CLASS(InputTracking, Tarvik::Object)

public:
    // The engine's event kinds, in its numbering.
    enum TrackingEventType : int32_t
    {
        NodeAdded = 0,
        NodeRemoved = 1,
        TrackingAcquired = 2,
        TrackingLost = 3,
    };
    using NodeStateHandler = Tarvik::Action<XRNodeState>;

    static void add_nodeAdded(NodeStateHandler* handler);
    static void remove_nodeAdded(NodeStateHandler* handler);
    static void add_nodeRemoved(NodeStateHandler* handler);
    static void remove_nodeRemoved(NodeStateHandler* handler);
    static void add_trackingAcquired(NodeStateHandler* handler);
    static void remove_trackingAcquired(NodeStateHandler* handler);
    static void add_trackingLost(NodeStateHandler* handler);
    static void remove_trackingLost(NodeStateHandler* handler);

    // Engine entry point: a node state with the node's type, id and tracked flag (every other field zero) to
    // the event of `type`; an unknown type raises System.ArgumentException.
    static void InvokeTrackingEvent(int32_t type, int32_t nodeType, uint64_t uniqueId, bool tracked);

    static NodeStateHandler* nodeAdded;
    static NodeStateHandler* nodeRemoved;
    static NodeStateHandler* trackingAcquired;
    static NodeStateHandler* trackingLost;
};
} // namespace ZorvaEngine::XR

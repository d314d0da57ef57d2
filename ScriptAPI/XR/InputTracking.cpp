/*
 * Keeps four static handler chains, one per tracking event, and turns an engine notification into
 * a call on one of them. The add and remove pairs hand the matching static to the Tarvik helpers,
 * so subscriptions belong to the class and not to an instance. InvokeTrackingEvent picks a chain
 * by event number, fills an XRNodeState and passes it on. The registration at the end binds these
 * statics and methods to their script names.
 */
#include "ScriptAPI/XR/InputTracking.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::XR
{
// Null means that the event has no subscriber, which is how each of the four starts.
InputTracking::NodeStateHandler* InputTracking::nodeAdded = nullptr;
InputTracking::NodeStateHandler* InputTracking::nodeRemoved = nullptr;
InputTracking::NodeStateHandler* InputTracking::trackingAcquired = nullptr;
InputTracking::NodeStateHandler* InputTracking::trackingLost = nullptr;

void InputTracking::add_nodeAdded(NodeStateHandler* handler)
{
    Tarvik::AddHandler(nodeAdded, handler);
}
void InputTracking::remove_nodeAdded(NodeStateHandler* handler)
{
    Tarvik::RemoveHandler(nodeAdded, handler);
}
void InputTracking::add_nodeRemoved(NodeStateHandler* handler)
{
    Tarvik::AddHandler(nodeRemoved, handler);
}
void InputTracking::remove_nodeRemoved(NodeStateHandler* handler)
{
    Tarvik::RemoveHandler(nodeRemoved, handler);
}
void InputTracking::add_trackingAcquired(NodeStateHandler* handler)
{
    Tarvik::AddHandler(trackingAcquired, handler);
}
void InputTracking::remove_trackingAcquired(NodeStateHandler* handler)
{
    Tarvik::RemoveHandler(trackingAcquired, handler);
}
void InputTracking::add_trackingLost(NodeStateHandler* handler)
{
    Tarvik::AddHandler(trackingLost, handler);
}
void InputTracking::remove_trackingLost(NodeStateHandler* handler)
{
    Tarvik::RemoveHandler(trackingLost, handler);
}

void InputTracking::InvokeTrackingEvent(int32_t type, int32_t nodeType, uint64_t uniqueId, bool tracked)
{
    NodeStateHandler* handler = nullptr;
    switch (type)
    {
    case NodeAdded:
        handler = nodeAdded;
        break;
    case NodeRemoved:
        handler = nodeRemoved;
        break;
    case TrackingAcquired:
        handler = trackingAcquired;
        break;
    case TrackingLost:
        handler = trackingLost;
        break;
    default:
        // Thrown before the null test below, so a bad number raises even when nobody has
        // subscribed: type 2 selects trackingAcquired, while type 4 ends here with "Unknown
        // tracking event type 4".
        Tarvik::Throw<Tarvik::ArgumentException>(("Unknown tracking event type " + std::to_string(type)).c_str(),
                                                 "trackingStateEventType");
    }
    if (handler == nullptr)
        return;
    XRNodeState state;
    // The node type is cast without a range check, so a number that XRNode does not name reaches
    // the handler unchanged.
    state.m_Type = static_cast<XRNode>(nodeType);
    // The id keeps its 64 bits but is read as signed: 5 stays 5, and 0xFFFFFFFFFFFFFFFF arrives as
    // -1.
    state.m_UniqueID = static_cast<int64_t>(uniqueId);
    state.m_Tracked = tracked ? 1 : 0;
    handler->Invoke(state);
}
} // namespace ZorvaEngine::XR

TARVIK_REGISTER(ZorvaEngine::XR::InputTracking, ZorvaEngine::XR::kXRModuleImage, "ZorvaEngine.XR", "InputTracking")
{
    using ZorvaEngine::XR::InputTracking;
    // The backing statics are marked private, leaving the add and remove methods as the way in for
    // scripts.
    const auto hidden = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.StaticField("nodeAdded", &InputTracking::nodeAdded).Flags(hidden);
    r.StaticField("nodeRemoved", &InputTracking::nodeRemoved).Flags(hidden);
    r.StaticField("trackingAcquired", &InputTracking::trackingAcquired).Flags(hidden);
    r.StaticField("trackingLost", &InputTracking::trackingLost).Flags(hidden);
    r.Method("add_nodeAdded", &InputTracking::add_nodeAdded);
    r.Method("remove_nodeAdded", &InputTracking::remove_nodeAdded);
    r.Method("add_nodeRemoved", &InputTracking::add_nodeRemoved);
    r.Method("remove_nodeRemoved", &InputTracking::remove_nodeRemoved);
    r.Method("add_trackingAcquired", &InputTracking::add_trackingAcquired);
    r.Method("remove_trackingAcquired", &InputTracking::remove_trackingAcquired);
    r.Method("add_trackingLost", &InputTracking::add_trackingLost);
    r.Method("remove_trackingLost", &InputTracking::remove_trackingLost);
    r.Method("InvokeTrackingEvent", &InputTracking::InvokeTrackingEvent);
}

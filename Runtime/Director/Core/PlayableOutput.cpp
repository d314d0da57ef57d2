/*
 * Drives the end point of a playable graph: an output holds a handle to one source playable, walks
 * that playable's tree to prepare a frame and, for script outputs, walks it again to process the
 * frame. The source is resolved from its handle at each use, so code here has to expect null. A
 * new source marks the output and its graph as changed, and NotifyTopologyIfDirty delivers the
 * callback later. Notifications wait in a queue until FlushNotifications hands them to the
 * receivers.
 */
#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

PlayableOutput::PlayableOutput(const char* name, PlayableGraph* graph, uint32_t dataKind)
    : m_DataKind(dataKind), m_Graph(graph)
{
    (void)name;
}

PlayableOutput::~PlayableOutput()
{
    m_UserData.Release();
}

ScriptingClassPtr PlayableOutput::GetScriptClass() const
{
    return GetCoreScriptClass(kCoreClassPlayableOutput);
}

HPlayableOutput PlayableOutput::GetHandle()
{
    // The handle node is taken on first request, so an output nobody asks a handle of never
    // occupies one. Later calls hand out the same node with its current version.
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().TakeOutputNode();
        m_HandleNode->target = this;
    }
    HPlayableOutput handle;
    handle.node = m_HandleNode;
    handle.version = m_HandleNode->version;
    return handle;
}

Playable* PlayableOutput::GetLiveSourcePlayable() const
{
    // A playable whose destruction is pending still resolves; the flag test makes it count as gone
    // before it is deleted.
    Playable* source = m_Source.Resolve();
    return source != nullptr && !(source->m_Flags & kPlayableDestroyPending) ? source : nullptr;
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    // A script playable fits every output, other kinds must equal the output's own. A refused
    // playable leaves the earlier source connected.
    if (playable != nullptr && playable->GetDataKind() != kPlayableDataScript && playable->GetDataKind() != m_DataKind)
        return false;
    HPlayable handle{};
    if (playable != nullptr)
        handle = playable->GetHandle();
    // Setting the same source again succeeds without marking the topology changed, so repeated
    // calls cost no rebuild.
    if (handle == m_Source)
        return true;
    m_Source = handle;
    m_TopologyDirty = true;
    m_Graph->MarkTopologyChanged();
    return true;
}

void PlayableOutput::SetUserData(ScriptingObjectPtr object)
{
    m_UserData.Release();
    if (object != nullptr)
        m_UserData.AcquireStrong(object);
}

void PlayableOutput::ValidateSource()
{
    // Only a handle that is set but has no live playable is cleared; an output that never had a
    // source is not marked dirty.
    if (!m_Source.IsNull() && GetLiveSourcePlayable() == nullptr)
        SetSourcePlayable(nullptr);
}

void PlayableOutput::NotifyTopologyIfDirty()
{
    if (!m_TopologyDirty)
        return;
    OnTopologyChanged();
    m_TopologyDirty = false;
}

void PlayableOutput::Evaluate(FrameData* frame, int outputIndex)
{
    // Runs before the frame is copied, so what a derived output changes in the frame reaches the
    // walk.
    OnPrepareEvaluate(frame, outputIndex);
    Playable* source = GetLiveSourcePlayable();
    if (source == nullptr)
        return;
    FrameData copy = *frame;
    PlayableTraverseData root{&copy, source, nullptr, outputIndex, nullptr, frame->deltaTime, 1.0f, false};
    bool allThreadSafe = true;
    WalkPlayableTree(root, &PreparePlayableVisitor, allThreadSafe);
    // An unsafe playable met inside a job is reported by a queued command instead of changing the
    // graph from the job. Outside a job nothing has to change.
    if (!allThreadSafe && frame->inJob)
        GetDirectorManager().QueueCommand(m_Graph->GetHandle(), kDirectorCommandNotJobSafe);
    if (root.topologyChanged)
    {
        m_TopologyDirty = true;
        m_Graph->MarkTopologyChanged();
    }
}

void PlayableOutput::DestroyOutput()
{
    // The derived output is told first, while its handle, user data and receivers are still in
    // place.
    OnDestroy();
    if (m_HandleNode != nullptr)
    {
        m_HandleNode->Invalidate();
        GetDirectorManager().ReturnOutputNode(m_HandleNode);
        m_HandleNode = nullptr;
    }
    m_UserData.Release();
    for (PendingNotification* n : m_PendingNotifications)
    {
        n->notification.Release();
        n->context.Release();
        ZORVA_DELETE(n, kMemDirector);
    }
    m_PendingNotifications.clear();
    ClearNotificationReceivers();
}

void PlayableOutput::ClearNotificationReceivers()
{
    for (ScriptingGCHandle& receiver : m_Receivers)
        receiver.Release();
    m_Receivers.clear();
    m_ReceiverMethods.clear();
}

void PlayableOutput::PushNotification(HPlayable origin, ScriptingObjectPtr notification, ScriptingObjectPtr context)
{
    PendingNotification* n = ZORVA_NEW(PendingNotification, kMemDirector)();
    n->origin = origin;
    // Strong handles keep the notification and its context alive until the flush, even if the
    // script drops them at once.
    n->notification.AcquireStrong(notification);
    if (context != nullptr)
        n->context.AcquireStrong(context);
    m_PendingNotifications.push_back(n);
    m_Graph->RequestNotificationFlush();
}

void PlayableOutput::AddNotificationReceiver(ScriptingObjectPtr receiver)
{
    if (receiver == nullptr)
        return;
    for (const ScriptingGCHandle& known : m_Receivers)
        if (known.Resolve() == receiver)
            return;
    ScriptingMethodPtr method = FindNotifyMethod(receiver);
    if (method == nullptr)
        return;
    // A weak handle, so registering does not keep the receiver alive. The two arrays run in
    // parallel: index i in one belongs to index i in the other, and every removal must touch both.
    m_Receivers.emplace_back().AcquireWeak(receiver);
    m_ReceiverMethods.push_back(method);
}

void PlayableOutput::FlushNotifications()
{
    // The index advances only when the entry stays: with receivers A, gone, C, erasing index 1
    // moves C there and the next round reads index 1 again.
    for (size_t i = 0; i < m_Receivers.size();)
    {
        ScriptingObjectPtr receiver = m_Receivers[i].Resolve();
        const ReceiverState state = receiver != nullptr ? GetReceiverState(receiver) : kReceiverGone;
        if (state == kReceiverGone)
        {
            m_Receivers[i].Release();
            m_Receivers.erase(m_Receivers.begin() + i, m_Receivers.begin() + i + 1);
            m_ReceiverMethods.erase(m_ReceiverMethods.begin() + i, m_ReceiverMethods.begin() + i + 1);
            continue;
        }
        // A disabled receiver stays registered but misses this batch, since the queue is emptied
        // below whether or not it was called.
        if (state == kReceiverLive)
            for (PendingNotification* n : m_PendingNotifications)
                CallNotify(receiver, m_ReceiverMethods[i], n->origin, n->notification.Resolve(), n->context.Resolve());
        ++i;
    }
    for (PendingNotification* n : m_PendingNotifications)
    {
        n->notification.Release();
        n->context.Release();
        ZORVA_DELETE(n, kMemDirector);
    }
    m_PendingNotifications.clear();
}

ScriptingClassPtr ScriptPlayableOutput::GetScriptClass() const
{
    return GetCoreScriptClass(kCoreClassScriptPlayableOutput);
}

void ScriptPlayableOutput::CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list)
{
    list.push_back(PhaseCallbackRequest{&ScriptPlayableOutput::ProcessOutputs, 2});
}

void ScriptPlayableOutput::ProcessOutputs(const dynamic_array<PlayableOutput*>& outputs)
{
    for (PlayableOutput* output : outputs)
    {
        Playable* source = output->GetLiveSourcePlayable();
        if (source == nullptr)
            continue;
        PlayableGraph& graph = *output->GetGraph();
        // The mark is per graph and is cleared after each output, so several outputs of one graph
        // are processed in turn, while a graph already in evaluation is logged and skipped.
        if (graph.IsEvaluating())
        {
            DebugStringToFile("A PlayableGraph is being directly or indirectly evaluated recursively.",
                              "Runtime/Director/Core/PlayableGraph", 0, kLogModeError);
            continue;
        }
        graph.SetEvaluating(true);
        FrameData frame;
        // The frame is rebuilt from what the preparation left behind: the source's last visited
        // frame id and the graph's last delta.
        frame.frameId = source->m_LastVisitedFrame;
        frame.deltaTime = graph.GetLastDeltaTime();
        frame.userData = output->GetUserData();
        frame.output = output;
        PlayableTraverseData root{&frame,       source, nullptr, output->GetSourcePort(), nullptr, graph.GetLastDeltaTime(),
                                  1.0f,         false};
        bool allThreadSafe = true;
        WalkPlayableTree(root, &ProcessPlayableVisitor, allThreadSafe);
        graph.SetEvaluating(false);
    }
}

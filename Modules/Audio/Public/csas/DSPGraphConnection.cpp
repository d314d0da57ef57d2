// Connections between node ports: refused when the ports differ, when they already exist or when they would
// close a cycle. Any change empties the schedule, which the next mix builds again.

#include "Modules/Audio/Public/csas/DSPGraph.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Connection slots are added this many at a time once no free one is left.
constexpr size_t kConnectionGrowth = 128;
}

// The state of a free slot, used both for new slots and to clear a removed connection. The empty
// handle marks it as free, and an attenuation of 1 in all lanes means that a new connection starts
// at unity gain.
DSPConnection DSPGraph::EmptyConnection()
{
    DSPConnection empty{};
    empty.handle = GetEmptyAudioHandleSlot();
    for (float& value : empty.attenuation.value)
        value = 1.0f;
    empty.attenuation.firstKey = kDSPNone;
    empty.nextInOutputList = empty.nextInInputList = kDSPNone;
    return empty;
}

// Walks the output node's list, so the cost depends on that node's connections and not on the
// whole graph. Both node indices must be valid.
uint32_t DSPGraph::FindConnectionIndex(uint32_t output, uint32_t outputPort, uint32_t input, uint32_t inputPort) const
{
    for (uint32_t c = m_Nodes[output].firstOutputConnection; c != kDSPNone; c = m_Connections[c].nextInOutputList)
    {
        const DSPConnection& connection = m_Connections[c];
        if (connection.outputPort == outputPort && connection.inputNode == input && connection.inputPort == inputPort)
            return c;
    }
    return kDSPNone;
}

// Depth-first search along output connections. The visited list is shared by the whole recursion,
// so a node reached by several paths is expanded once. Returning false for a visited node is right
// because its connections are already being searched.
bool DSPGraph::Reaches(uint32_t from, uint32_t target, dynamic_array<uint32_t>& visited) const
{
    if (from == target)
        return true;
    if (std::find(visited.begin(), visited.end(), from) != visited.end())
        return false;
    visited.push_back(from);
    for (uint32_t c = m_Nodes[from].firstOutputConnection; c != kDSPNone; c = m_Connections[c].nextInOutputList)
        if (Reaches(m_Connections[c].inputNode, target, visited))
            return true;
    return false;
}

// Makes all its checks before changing anything, so a refused connection leaves the graph and its
// schedule untouched.
void DSPGraph::Connect(const DSPConnectPayload& payload)
{
    DSPNode* output = ValidNode(payload.outputNode);
    DSPNode* input = ValidNode(payload.inputNode);
    if (output == nullptr || input == nullptr)
    {
        ErrorString("Invalid DSP node handle when connecting DSPNodes");
        return;
    }
    if (payload.outputPort >= output->outputs.size() || payload.inputPort >= input->inputs.size())
    {
        ErrorString("Invalid DSP port index when connecting DSPNodes");
        return;
    }
    const DSPPort& out = output->outputs[payload.outputPort];
    const DSPPort& in = input->inputs[payload.inputPort];
    if (!out.CompatibleWith(in))
    {
        ErrorStringMsg("Trying to connect incompatible DSP ports together, aborting!\n\nInput: %d channel%s, "
                       "format=%d.\nOutput: %d channel%s, format=%d.\n",
                       int(in.channels), in.channels == 1 ? "" : "s", int(in.format), int(out.channels),
                       out.channels == 1 ? "" : "s", int(out.format));
        return;
    }
    const uint32_t o = uint32_t(output - m_Nodes.data());
    const uint32_t i = uint32_t(input - m_Nodes.data());
    if (FindConnectionIndex(o, payload.outputPort, i, payload.inputPort) != kDSPNone)
    {
        ErrorString("Trying to make DSPNode connection that already exists, aborting!");
        return;
    }
    dynamic_array<uint32_t> visited(kMemTempAlloc);
    // The new edge runs from o to i, so it closes a cycle exactly when i already reaches o. With A
    // to B to C in place, connecting C to A is refused because A reaches C. Connecting a node to
    // itself is refused too, since the search starts at its target.
    if (Reaches(i, o, visited))
    {
        ErrorString("Trying to connect two nodes that would result in a DSP cycle, aborting!");
        return;
    }
    size_t index = 0;
    while (index < m_Connections.size() && m_Connections[index].handle != GetEmptyAudioHandleSlot())
        ++index;
    // The index stays valid after growth: with 128 full slots it is 128, the first of the new
    // ones. The reference below is taken only after this, because growing may move the array.
    if (index == m_Connections.size())
        m_Connections.resize_initialized(m_Connections.size() + kConnectionGrowth, EmptyConnection());
    DSPConnection& connection = m_Connections[index];
    connection.handle = ClaimAudioHandle(payload.connection.object, int32_t(index));
    connection.outputNode = o;
    connection.outputPort = payload.outputPort;
    connection.inputNode = i;
    connection.inputPort = payload.inputPort;
    // The connection goes to the front of both nodes' lists. Each old head must be stored as the
    // next link before it is overwritten, or the rest of the list would be lost.
    connection.nextInInputList = m_Nodes[i].firstInputConnection;
    m_Nodes[i].firstInputConnection = uint32_t(index);
    connection.nextInOutputList = m_Nodes[o].firstOutputConnection;
    m_Nodes[o].firstOutputConnection = uint32_t(index);
    m_Schedule.clear();
}

// Removes a connection from both nodes' lists and frees its slot. An index out of range does
// nothing.
void DSPGraph::Disconnect(uint32_t index)
{
    if (index == kDSPNone || index >= m_Connections.size())
        return;
    DSPConnection& connection = m_Connections[index];
    // Walks the links themselves instead of the entries, so removing the head needs no special
    // case. In the list 5, 3, 7, removing 3 makes the link inside 5 point to 7.
    for (uint32_t* link = &m_Nodes[connection.inputNode].firstInputConnection; *link != kDSPNone;
         link = &m_Connections[*link].nextInInputList)
        if (*link == index)
        {
            *link = connection.nextInInputList;
            break;
        }
    for (uint32_t* link = &m_Nodes[connection.outputNode].firstOutputConnection; *link != kDSPNone;
         link = &m_Connections[*link].nextInOutputList)
        if (*link == index)
        {
            *link = connection.nextInOutputList;
            break;
        }
    if (connection.handle != GetEmptyAudioHandleSlot())
        m_Handles->Release(connection.handle);
    // Must come before the slot is overwritten, which drops the only reference to the first key.
    FreeKeys(connection.attenuation);
    connection = EmptyConnection();
    m_Schedule.clear();
}

const DSPNode* DSPGraph::ResolveNode(AudioHandle node) const
{
    // The cast is needed only because ValidNode is not const; the lookup changes nothing. MakeRef
    // fills in this graph's handle, so the graph check passes and only the node's handle decides.
    return const_cast<DSPGraph*>(this)->ValidNode(MakeRef(node));
}

const DSPConnection* DSPGraph::ResolveConnection(AudioHandle connection) const
{
    return const_cast<DSPGraph*>(this)->ValidConnection(MakeRef(connection));
}

// Null when either node does not resolve or no connection joins these two ports. The result points
// into m_Connections and can be invalidated by a later Connect.
const DSPConnection* DSPGraph::FindConnection(AudioHandle output, uint32_t outputPort, AudioHandle input,
                                              uint32_t inputPort) const
{
    const DSPNode* o = ResolveNode(output);
    const DSPNode* i = ResolveNode(input);
    if (o == nullptr || i == nullptr)
        return nullptr;
    const uint32_t c = FindConnectionIndex(uint32_t(o - m_Nodes.data()), outputPort, uint32_t(i - m_Nodes.data()),
                                           inputPort);
    return c == kDSPNone ? nullptr : &m_Connections[c];
}

size_t DSPGraph::GetLiveNodeCount() const
{
    size_t count = 0;
    // The array keeps free slots for reuse, so its size would overstate the number of nodes.
    for (const DSPNode& node : m_Nodes)
        count += node.handle != GetEmptyAudioHandleSlot() ? 1 : 0;
    return count;
}

size_t DSPGraph::GetLiveConnectionCount() const
{
    size_t count = 0;
    for (const DSPConnection& connection : m_Connections)
        count += connection.handle != GetEmptyAudioHandleSlot() ? 1 : 0;
    return count;
}

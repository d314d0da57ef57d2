#pragma once
// The records a DSP graph is made of and the command and event records it exchanges with the main thread.
// Kernels see only DSPNodeExecuteContext and its descriptors: their field order and widths are fixed.

#include "Modules/Audio/Public/csas/AudioHandle.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class AudioSampleProvider;
struct DSPGraph;
struct ScriptJobReflectionData;

constexpr uint32_t kDSPNone = 0xffffffffu;

struct DSPPort
{
    uint32_t channels = 0;
    // The root's ports carry the output's speaker mode.
    uint32_t format = 0;
    bool CompatibleWith(const DSPPort& other) const { return channels == other.channels && format == other.format; }
};

struct DSPParameterDescription
{
    float minimum;
    float maximum;
    float defaultValue;
};

// A node parameter uses the first float; a connection's attenuation one float per channel.
struct DSPParameter
{
    float value[4];
    uint32_t firstKey = kDSPNone;
};

struct DSPParameterKey
{
    uint32_t next;
    uint8_t inUse;
    uint64_t clock;
    float value[4];
};

struct DSPConnection
{
    AudioHandleSlot* handle;
    DSPParameter attenuation;
    uint32_t outputNode;
    uint32_t outputPort;
    uint32_t nextInOutputList;
    uint32_t inputNode;
    uint32_t inputPort;
    uint32_t nextInInputList;
};

// 8 bytes as commands carry it: a slot holding an array of `size` entries, or one entry.
struct DSPSampleProviderSlotDescription
{
    uint8_t isArray;
    int32_t size;
};

typedef dynamic_array<AudioSampleProvider*> DSPSampleProviderSlot;

struct DSPSampleBuffer
{
    uint32_t channels;
    uint32_t format;
    float* buffer;
    uint8_t written;
};

struct DSPParameterState
{
    // The value at the last frame of the mix.
    float value;
    // One value per frame, or null when the parameter has no keys in this mix.
    float* perFrame;
};

struct DSPNodeExecuteContext
{
    uint64_t dspClock;
    uint32_t dspBufferLength;
    uint32_t sampleRate;
    uint32_t frames;
    uint32_t inputCount;
    DSPSampleBuffer* inputs;
    uint32_t outputCount;
    DSPSampleBuffer* outputs;
    uint32_t parameterCount;
    DSPParameterState* parameters;
    uint32_t providerSlotCount;
    int32_t* providerSlotStarts;
    uint32_t providerCount;
    AudioSampleProvider** providers;
    uint32_t scratchFloatCount;
    float* scratchFloats;
};
static_assert(offsetof(DSPNodeExecuteContext, frames) == 16 && offsetof(DSPNodeExecuteContext, inputs) == 24 &&
                  offsetof(DSPNodeExecuteContext, outputs) == 40 && offsetof(DSPNodeExecuteContext, parameters) == 56 &&
                  offsetof(DSPNodeExecuteContext, providerSlotStarts) == 72 &&
                  offsetof(DSPNodeExecuteContext, providers) == 88 &&
                  offsetof(DSPNodeExecuteContext, scratchFloats) == 104 && sizeof(DSPNodeExecuteContext) == 112,
              "kernels read the execute context by these offsets");

// A memory block a node owns; freed with the node.
struct DSPOwnedBlock
{
    DSPOwnedBlock* next;
};

struct DSPNode
{
    AudioHandleSlot* handle = nullptr;
    uint32_t visitCount = 0;
    dynamic_array<uint32_t> outputConsumers{kMemAudio};
    DSPGraph* owner = nullptr;
    const ScriptJobReflectionData* jobReflection = nullptr;
    void* jobData = nullptr;
    dynamic_array<DSPPort> inputs{kMemAudio};
    dynamic_array<DSPPort> outputs{kMemAudio};
    uint32_t firstInputConnection = kDSPNone;
    uint32_t firstOutputConnection = kDSPNone;
    const DSPParameterDescription* parameterDescriptions = nullptr;
    uint32_t parameterDescriptionCount = 0;
    dynamic_array<DSPParameter> parameters{kMemAudio};
    dynamic_array<DSPSampleProviderSlot> providerSlots{kMemAudio};
    DSPOwnedBlock* ownedBlocks = nullptr;
    DSPNodeExecuteContext* context = nullptr;
    // The six counts the context was laid out for: inputs, outputs, parameters, slots, providers, scratch.
    uint32_t contextCounts[6] = {};
    JobFence fence;
};

// What a command or an event names an object by: its handle and its graph's.
struct DSPObjectRef
{
    AudioHandle object;
    AudioHandle graph;
};
static_assert(sizeof(DSPObjectRef) == 32, "references take 32 bytes in payloads");

enum DSPCommandType : int32_t
{
    kDSPCommandCreateNode = 0,
    kDSPCommandSetFloat = 1,
    kDSPCommandAddFloatKey = 2,
    kDSPCommandUpdateAudioJob = 3,
    kDSPCommandConnect = 6,
    kDSPCommandDisconnect = 7,
    kDSPCommandDisconnectNodes = 8,
    kDSPCommandSetAttenuation = 9,
    kDSPCommandAddAttenuationKey = 10,
    kDSPCommandReleaseNode = 11,
    kDSPCommandAddPort = 12,
    kDSPCommandSetSampleProvider = 13,
    kDSPCommandRemoveSampleProvider = 15,
    kDSPCommandDestroyLeftoverNodes = 16,
    kDSPCommandSync = 17,
};

struct DSPCommand
{
    int32_t type;
    void* payload;
};

struct DSPCreateNodePayload
{
    DSPObjectRef node;
    const ScriptJobReflectionData* jobReflection;
    void* jobData;
    const DSPParameterDescription* parameterDescriptions;
    uint32_t parameterCount;
    const DSPSampleProviderSlotDescription* slotDescriptions;
    uint32_t slotCount;
};

struct DSPSetFloatPayload
{
    DSPObjectRef node;
    const ScriptJobReflectionData* jobReflection;
    uint32_t parameter;
    float value;
    int32_t length;
};

struct DSPAddFloatKeyPayload
{
    DSPObjectRef node;
    const ScriptJobReflectionData* jobReflection;
    uint32_t parameter;
    uint64_t clock;
    float value;
    uint8_t sustain;
};

struct DSPUpdateAudioJobPayload
{
    DSPObjectRef node;
    DSPObjectRef request;
    JobFence updateFence;
    void* updateData;
    const ScriptJobReflectionData* updateReflection;
    const ScriptJobReflectionData* expectedNodeReflection;
};

struct DSPConnectPayload
{
    DSPObjectRef connection;
    DSPObjectRef outputNode;
    uint32_t outputPort;
    DSPObjectRef inputNode;
    uint32_t inputPort;
};

struct DSPDisconnectPayload
{
    DSPObjectRef connection;
};

struct DSPDisconnectNodesPayload
{
    DSPObjectRef outputNode;
    uint32_t outputPort;
    DSPObjectRef inputNode;
    uint32_t inputPort;
};

struct DSPSetAttenuationPayload
{
    DSPObjectRef connection;
    float value[4];
    int32_t length;
};

struct DSPAddAttenuationKeyPayload
{
    DSPObjectRef connection;
    uint64_t clock;
    float value[4];
    uint8_t sustain;
};

struct DSPReleaseNodePayload
{
    DSPObjectRef node;
};

struct DSPAddPortPayload
{
    DSPObjectRef node;
    DSPPort port;
    uint8_t input;
};

// The provider pointer carries one reference of its own, released once the command was applied.
struct DSPSetSampleProviderPayload
{
    DSPObjectRef node;
    AudioSampleProvider* provider;
    uint32_t slot;
    int32_t index;
    uint8_t insert;
};

struct DSPRemoveSampleProviderPayload
{
    DSPObjectRef node;
    uint32_t slot;
    // Negative: every entry.
    int32_t index;
};

enum DSPEventType : int32_t
{
    kDSPEventUpdateRequestDone = 4,
    kDSPEventNode = 5,
    kDSPEventSyncDone = 18,
};

struct DSPUpdateRequestDonePayload
{
    DSPObjectRef request;
    void* updateData;
    uint8_t failed;
};

// Followed by the event's data.
struct DSPNodeEventPayload
{
    DSPObjectRef node;
    uint64_t key;
    uint32_t dataSize;
};

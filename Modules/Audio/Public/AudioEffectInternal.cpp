/*
 * Turns plug-in effect definitions into DSPs of the kit and keeps the registry of known effects.
 * `BuildDescription` copies a definition into a counted kit description whose callbacks are the
 * adapters here. `CreateInstance` passes a zeroed instance through that description's user data;
 * each adapter fetches it back, calls the plug-in's function where there is one and translates the
 * result. Handles and DSP instances each hold a reference, so a description outlives its registry
 * entry while a DSP still uses it. `GetRegisteredEffects` brings the registry in line with the
 * loaded plug-ins at each call.
 */
#include "Modules/Audio/Public/AudioEffectInternal.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioClockState.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/NativePluginTable.h"

#include <atomic>
#include <cstring>

// The shared kit description of one definition, with private copies of what the definition points at. It
// lives while a handle or a DSP instance refers to it.
struct AudioEffectDescription
{
    // `paramdesc` points into `kitParameters`, and `definition.parameters` into `parameters`, so
    // neither array may be resized once `BuildDescription` has set those pointers.
    FMOD::DSP_DESCRIPTION kit;
    AudioEffectDefinition definition;
    dynamic_array<FMOD::DSP_PARAMETERDESC> kitParameters{kMemAudio};
    dynamic_array<AudioEffectParameterDefinition> parameters{kMemAudio};
    // Owns one text per parameter. The kit's entry and the definition's entry both point to the
    // same copy, which is freed once, here.
    dynamic_array<char*> descriptionTexts{kMemAudio};
    // Starts at 1 for the handle that had the description built; copies of that handle and DSP
    // instances add their own.
    std::atomic<int32_t> references{1};

    ~AudioEffectDescription()
    {
        for (char* text : descriptionTexts)
            ZORVA_FREE(kMemAudio, text);
    }
};

namespace
{
void Retain(AudioEffectDescription* description)
{
    // Relaxed order is enough for an increment, since the caller reaches the description through a
    // reference that is already held.
    if (description != nullptr)
        description->references.fetch_add(1, std::memory_order_relaxed);
}

void Drop(AudioEffectDescription* description)
{
    // `fetch_sub` returns the count from before, so 1 means the last reference has gone. The
    // acquire-release order makes what other threads did with the description before their own
    // drops visible ahead of the delete.
    if (description != nullptr && description->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(description, kMemAudio);
}

// A DSP instance's state: the plug-ins' 80 bytes, then what the adapter keeps.
struct EffectInstance
{
    AudioEffectState state;
    // A counted reference, given up in `EffectRelease`, or in `CreateInstance` when no DSP came of
    // it.
    AudioEffectDescription* description;
    // Still null while the create callback runs, because the kit has not returned the DSP yet.
    FMOD::DSP* dsp;
};
static_assert(offsetof(EffectInstance, state) == 0, "callbacks get the instance as its state");

// Copies what the callbacks need of the clock at their start.
void RefreshFromClock(AudioEffectState& state)
{
    const AudioClockState& clock = GetAudioClockState();
    // Replaces the updated and paused bits alone, so the side-chain target flag set at creation
    // survives. The clock's bits are taken over unshifted, which requires both sets of flags to
    // use the same positions.
    state.flags = (state.flags & ~uint32_t(kAudioEffectStateUpdated | kAudioEffectStatePaused)) |
                  (ReadClockWord(clock.flags) & uint32_t(kAudioClockUpdated | kAudioClockPaused));
    state.currentDSPTick = ReadDSPTick(clock);
    state.sampleRate = ReadClockWord(clock.outputSampleRate);
    state.dspBufferSize = ReadClockWord(clock.dspBufferLength);
}

// The instance behind a kit DSP, fetched as every callback does; `result` is what the callback answers without.
EffectInstance* InstanceOf(FMOD::DSP_STATE* dspState, FMOD_RESULT& result)
{
    void* user = nullptr;
    result = dspState->instance->getUserData(&user);
    if (result != FMOD_OK)
        return nullptr;
    // No user data means the instance has already been released; the callback then answers with
    // this error.
    if (user == nullptr)
        result = FMOD_ERR_INVALID_HANDLE;
    return static_cast<EffectInstance*>(user);
}

FMOD_RESULT Answer(int32_t definitionResult)
{
    // A plug-in reports success as 0. Every other value becomes the same kit error, so the
    // plug-in's own code does not reach the caller.
    return definitionResult == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED;
}

// Runs inside the `createDSP` call of `CreateInstance`, whose instance is the user data at that
// moment. An error returned from here makes that function undo the creation.
FMOD_RESULT EffectCreate(FMOD::DSP_STATE* dspState)
{
    FMOD_RESULT result = FMOD_OK;
    EffectInstance* instance = InstanceOf(dspState, result);
    if (instance == nullptr)
        return result;
    RefreshFromClock(instance->state);
    const AudioEffectDefinition& definition = instance->description->definition;
    if ((definition.flags & kAudioEffectSpatializer) != 0)
    {
        // Made before the plug-in's create function runs, so that function already finds the data,
        // with identity matrices, in its state.
        instance->state.spatializerData = ZORVA_NEW(SpatializerData, kMemAudio)();
        ResetSpatializerData(*instance->state.spatializerData);
    }
    if (definition.create != nullptr)
        result = Answer(definition.create(&instance->state));
    dspState->plugindata = instance;
    return result;
}

FMOD_RESULT EffectRelease(FMOD::DSP_STATE* dspState)
{
    FMOD_RESULT result = FMOD_OK;
    EffectInstance* instance = InstanceOf(dspState, result);
    if (instance == nullptr)
        return result;
    // Cleared before anything is freed, so a callback that came afterwards would find no instance
    // instead of reading freed memory.
    dspState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = instance->description->definition;
    if (definition.release != nullptr)
        result = Answer(definition.release(&instance->state));
    // The flag tells owned data from borrowed: an effect that is not a spatializer may point at
    // the audio manager's default data, which must not be deleted here.
    if ((definition.flags & kAudioEffectSpatializer) != 0 && instance->state.spatializerData != nullptr)
        ZORVA_DELETE(instance->state.spatializerData, kMemAudio);
    // `definition` lies inside the description, so the reference goes only after its last use;
    // this may be the last one and delete the description.
    Drop(instance->description);
    ZORVA_FREE(kMemAudio, instance);
    return result;
}

FMOD_RESULT EffectReset(FMOD::DSP_STATE* dspState)
{
    FMOD_RESULT result = FMOD_OK;
    EffectInstance* instance = InstanceOf(dspState, result);
    if (instance == nullptr)
        return result;
    const AudioEffectDefinition& definition = instance->description->definition;
    // Optional, like the other functions of a definition: one left null counts as success.
    return definition.reset != nullptr ? Answer(definition.reset(&instance->state)) : FMOD_OK;
}

FMOD_RESULT EffectRead(FMOD::DSP_STATE* dspState, float* in, float* out, unsigned int length, int inChannels,
                       int outChannels)
{
    FMOD_RESULT result = FMOD_OK;
    EffectInstance* instance = InstanceOf(dspState, result);
    if (instance == nullptr)
        return result;
    AudioEffectState& state = instance->state;
    RefreshFromClock(state);
    const AudioEffectDefinition& definition = instance->description->definition;
    // A side-chain target's buffer is cleared once per block, before processing when blocks were skipped
    // (what it holds is stale), else after it.
    const bool sideChain = state.sideChainBuffer != nullptr && (state.flags & kAudioEffectStateSideChainTarget) != 0;
    const size_t sideChainBytes = size_t(length) * size_t(inChannels > 0 ? inChannels : 0) * sizeof(float);
    // The clock moved further than one block since the last read. With 1024 frames, ticks 4096
    // then 5120 differ by 1024 and nothing was skipped; 4096 then 7168 differ by 3072, so blocks
    // were missed. A new instance starts with a previous tick of 0, so its first block counts as
    // skipped once the clock is past one block length.
    const bool skipped = uint64_t(length) < state.currentDSPTick - state.previousDSPTick;
    if (sideChain && skipped)
        std::memset(state.sideChainBuffer, 0, sideChainBytes);
    if (definition.process != nullptr)
        result = Answer(definition.process(&state, in, out, length, inChannels, outChannels));
    if (sideChain && !skipped)
        std::memset(state.sideChainBuffer, 0, sideChainBytes);
    // Recorded even when the plug-in's function failed, so an error is not taken for a skipped
    // block next time.
    state.previousDSPTick = state.currentDSPTick;
    return result;
}

FMOD_RESULT EffectSetPosition(FMOD::DSP_STATE* dspState, unsigned int position)
{
    FMOD_RESULT result = FMOD_OK;
    EffectInstance* instance = InstanceOf(dspState, result);
    if (instance == nullptr)
        return result;
    const AudioEffectDefinition& definition = instance->description->definition;
    return definition.setPosition != nullptr ? Answer(definition.setPosition(&instance->state, position)) : FMOD_OK;
}

FMOD_RESULT EffectSetParameter(FMOD::DSP_STATE* dspState, int index, float value)
{
    FMOD_RESULT result = FMOD_OK;
    EffectInstance* instance = InstanceOf(dspState, result);
    if (instance == nullptr)
        return result;
    const AudioEffectDefinition& definition = instance->description->definition;
    return definition.setFloatParameter != nullptr
               ? Answer(definition.setFloatParameter(&instance->state, index, value))
               : FMOD_OK;
}

FMOD_RESULT EffectGetParameter(FMOD::DSP_STATE* dspState, int index, float* value, char* text)
{
    FMOD_RESULT result = FMOD_OK;
    EffectInstance* instance = InstanceOf(dspState, result);
    if (instance == nullptr)
        return result;
    const AudioEffectDefinition& definition = instance->description->definition;
    return definition.getFloatParameter != nullptr
               ? Answer(definition.getFloatParameter(&instance->state, index, value, text))
               : FMOD_OK;
}

// Copies a fixed-size text field of `capacity` bytes that need not end in it, cut to fit `target` with its NUL.
void CopyField(char* target, size_t targetSize, const char* field, size_t capacity)
{
    const size_t length = strnlen(field, capacity);
    // One byte is kept back for the NUL, so `targetSize` must be at least 1. A field of 16
    // characters without a NUL, copied to a target of 16, keeps 15; copied to a target of 32 it
    // keeps all 16, and the rest is filled with zeros.
    const size_t kept = length < targetSize - 1 ? length : targetSize - 1;
    std::memcpy(target, field, kept);
    std::memset(target + kept, 0, targetSize - kept);
}

AudioEffectDescription* BuildDescription(const AudioEffectDefinition& definition)
{
    AudioEffectDescription* description = ZORVA_NEW(AudioEffectDescription, kMemAudio)();
    std::memset(&description->kit, 0, sizeof(description->kit));
    // Copies the function pointers as they are, so the callbacks still run the plug-in's own code.
    // The name, the parameters and their texts are replaced by private copies below.
    description->definition = definition;
    CopyField(description->definition.name, sizeof(description->definition.name), definition.name,
              sizeof(definition.name));
    CopyField(description->kit.name, sizeof(description->kit.name), definition.name, sizeof(definition.name));
    // A definition that gives a count but no parameter array is treated as having no parameters.
    const uint32_t count = definition.parameters != nullptr ? definition.parameterCount : 0;
    // Both arrays get their final size before the loop, since pointers to their storage are handed
    // out after it.
    description->parameters.resize_uninitialized(count);
    description->kitParameters.resize_uninitialized(count);
    description->descriptionTexts.reserve(count);
    for (uint32_t k = 0; k < count; ++k)
    {
        const AudioEffectParameterDefinition& parameter = definition.parameters[k];
        description->parameters[k] = parameter;
        FMOD::DSP_PARAMETERDESC& kit = description->kitParameters[k];
        std::memset(&kit, 0, sizeof(kit));
        kit.min = parameter.minimum;
        kit.max = parameter.maximum;
        kit.defaultval = parameter.defaultValue;
        CopyField(kit.name, sizeof(kit.name), parameter.name, sizeof(parameter.name));
        CopyField(kit.label, sizeof(kit.label), parameter.unit, sizeof(parameter.unit));
        // A missing description becomes an empty text, so the kit's entry and the copied
        // definition hold a valid string.
        const char* text = parameter.description != nullptr ? parameter.description : "";
        const size_t length = std::strlen(text);
        char* copy = static_cast<char*>(ZORVA_MALLOC(kMemAudio, length + 1));
        std::memcpy(copy, text, length + 1);
        description->descriptionTexts.push_back(copy);
        kit.description = copy;
        description->parameters[k].description = copy;
    }
    description->definition.parameterCount = count;
    description->definition.parameters = count > 0 ? description->parameters.data() : nullptr;
    description->kit.version = 0;
    description->kit.channels = 0;
    description->kit.create = &EffectCreate;
    description->kit.release = &EffectRelease;
    description->kit.reset = &EffectReset;
    description->kit.read = &EffectRead;
    description->kit.setposition = &EffectSetPosition;
    description->kit.setparameter = &EffectSetParameter;
    description->kit.getparameter = &EffectGetParameter;
    description->kit.numparameters = int(count);
    description->kit.paramdesc = count > 0 ? description->kitParameters.data() : nullptr;
    // Set by `CreateInstance` only for the length of a `createDSP` call.
    description->kit.userdata = nullptr;
    return description;
}

bool SameName(const char* a, const char* b)
{
    return std::strncmp(a, b, 32) == 0;
}
} // namespace

void ResetSpatializerData(SpatializerData& data)
{
    std::memset(&data, 0, sizeof(data));
    for (int i = 0; i < 4; ++i)
    {
        // Steps of 5 give elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so both matrices
        // become the identity.
        data.listenerMatrix[i * 5] = 1.0f;
        data.sourceMatrix[i * 5] = 1.0f;
    }
}

void ResetAmbisonicData(AmbisonicData& data)
{
    // Cleared field by field and not as one block of memory, because `parameters` is a container
    // that manages its own storage.
    std::memset(data.listenerMatrix, 0, sizeof(data.listenerMatrix));
    std::memset(data.sourceMatrix, 0, sizeof(data.sourceMatrix));
    for (int i = 0; i < 4; ++i)
    {
        data.listenerMatrix[i * 5] = 1.0f;
        data.sourceMatrix[i * 5] = 1.0f;
    }
    data.spatialBlend = data.reverbZoneMix = data.spread = data.stereoPan = 0.0f;
    data.distanceAttenuation = nullptr;
    data.outputChannels = 0;
    data.volume = 1.0f;
    data.parameters.clear_dealloc();
}

// Takes over the one reference the new description starts with, so there is no `Retain` here.
AudioEffectInternal::AudioEffectInternal(const AudioEffectDefinition& definition)
    : m_Description(BuildDescription(definition))
{
}

// Stands for one of the kit's built-in DSP types. It has no description, so the definition and kit
// description are null and the name is empty.
AudioEffectInternal::AudioEffectInternal(int32_t kitDSPType) : m_KitDSPType(kitDSPType) {}

AudioEffectInternal::AudioEffectInternal(const AudioEffectInternal& other)
    : m_Description(other.m_Description), m_Failed(other.m_Failed), m_Seen(other.m_Seen),
      m_KitDSPType(other.m_KitDSPType)
{
    // Copies share one description; only the count changes.
    Retain(m_Description);
}

AudioEffectInternal& AudioEffectInternal::operator=(const AudioEffectInternal& other)
{
    if (this == &other)
        return *this;
    // The new reference is taken before the old one is given up, and `Drop` accepts the null
    // description of a built-in type.
    Retain(other.m_Description);
    Drop(m_Description);
    m_Description = other.m_Description;
    m_Failed = other.m_Failed;
    m_Seen = other.m_Seen;
    m_KitDSPType = other.m_KitDSPType;
    return *this;
}

AudioEffectInternal::~AudioEffectInternal()
{
    Drop(m_Description);
}

const AudioEffectDefinition* AudioEffectInternal::GetDefinition() const
{
    return m_Description != nullptr ? &m_Description->definition : nullptr;
}

const char* AudioEffectInternal::GetName() const
{
    return m_Description != nullptr ? m_Description->definition.name : "";
}

const FMOD::DSP_DESCRIPTION* AudioEffectInternal::GetKitDescription() const
{
    return m_Description != nullptr ? &m_Description->kit : nullptr;
}

// Makes a DSP of this effect, or gives null when the system is null, the handle has nothing to
// create from or the kit refuses. The new instance holds its own reference to the description, so
// the DSP does not depend on this handle staying alive.
FMOD::DSP* AudioEffectInternal::CreateInstance(FMOD::System* system, void* effectData, float* sideChainBuffer,
                                               void* creatorData, SpatializerData** spatializerData) const
{
    if (system == nullptr)
        return nullptr;
    FMOD::DSP* dsp = nullptr;
    // Built-in types need no instance; the effect data, the side-chain buffer and the other
    // arguments go unused for them.
    if (m_KitDSPType != 0)
        return system->createDSPByType(m_KitDSPType, &dsp) == FMOD_OK ? dsp : nullptr;
    if (m_Description == nullptr)
        return nullptr;
    // Zeroed memory matters: the flags, the previous tick and the spatializer pointer are expected
    // to start at 0.
    EffectInstance* instance = static_cast<EffectInstance*>(ZORVA_CALLOC(kMemAudio, 1, sizeof(EffectInstance)));
    AudioEffectState& state = instance->state;
    state.structSize = sizeof(AudioEffectState);
    state.effectData = effectData;
    state.sideChainBuffer = sideChainBuffer;
    state.creatorData = creatorData;
    state.clock = &GetAudioClockState();
    state.hostInterfaceVersion = kAudioEffectHostInterfaceVersion;
    if ((m_Description->definition.flags & kAudioEffectSideChainTarget) != 0)
        state.flags |= kAudioEffectStateSideChainTarget;
    // Taken before `createDSP`, since the create callback already reads the definition through the
    // instance.
    Retain(m_Description);
    instance->description = m_Description;
    // The kit hands the description's user data to the new DSP, where the create callback finds it.
    m_Description->kit.userdata = instance;
    const FMOD_RESULT result = system->createDSP(&m_Description->kit, &dsp);
    m_Description->kit.userdata = nullptr;
    if (result != FMOD_OK || dsp == nullptr)
    {
        // `EffectCreate` may have made this data before the plug-in's function refused. The
        // instance itself is freed last, because `state` refers into it.
        if (state.spatializerData != nullptr)
            ZORVA_DELETE(state.spatializerData, kMemAudio);
        Drop(m_Description);
        ZORVA_FREE(kMemAudio, instance);
        return nullptr;
    }
    instance->dsp = dsp;
    // A spatializer's own data is handed to a caller that asked for it; otherwise the caller's
    // pointer is left unwritten. An effect without its own data that carries the default-data flag
    // borrows the manager's, which happens after its create function has run.
    if (spatializerData != nullptr && state.spatializerData != nullptr)
        *spatializerData = state.spatializerData;
    else if (state.spatializerData == nullptr &&
             (m_Description->definition.flags & kAudioEffectUsesDefaultSpatializerData) != 0)
        if (AudioManager* manager = GetAudioManagerPtr())
            state.spatializerData = &manager->GetDefaultSpatializerData();
    return dsp;
}

// Marks the effects still present, adds new ones and removes the rest. The array and the handles
// in it belong to the registry, so the result holds only until a later call changes it. With no
// manager, disabled audio or no sound system the answer is null with a count of 0.
AudioEffectInternal* const* GetRegisteredEffects(int32_t& count)
{
    count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    dynamic_array<AudioEffectInternal*>& registry = manager->GetEffectDefinitions();
    for (AudioEffectInternal* effect : registry)
        effect->SetSeen(effect->GetKitDSPType() != 0);
    const int32_t plugins = GetNativePluginCount();
    for (int32_t i = 0; i < plugins; ++i)
    {
        AudioEffectDefinition** definitions = nullptr;
        const int32_t found = GetNativePluginAudioEffectDefinitions(i, &definitions);
        for (int32_t j = 0; j < found && definitions != nullptr; ++j)
        {
            const AudioEffectDefinition* definition = definitions[j];
            if (definition == nullptr)
                continue;
            bool known = false;
            for (AudioEffectInternal* effect : registry)
                if (!known && effect->GetDefinition() != nullptr && SameName(effect->GetName(), definition->name))
                {
                    // Only the first entry of that name is marked. The existing handle stays as it
                    // is, even if the plug-in's definition has changed since.
                    effect->SetSeen(true);
                    known = true;
                }
            if (known)
                continue;
            // Not marked here, so a new handle has to be constructed as seen, or the sweep below
            // would delete it in this same call.
            AudioEffectInternal* effect = ZORVA_NEW(AudioEffectInternal, kMemAudio)(*definition);
            if (effect->IsFailed())
                ZORVA_DELETE(effect, kMemAudio);
            else
                registry.push_back(effect);
        }
    }
    for (size_t i = 0; i < registry.size();)
    {
        if (registry[i]->IsSeen())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and `i` stays put, so the moved entry is checked next. With
        // entries A, B, C and A unseen, the result is C, B: the order is not kept. Deleting the
        // handle drops one reference, so DSPs already made from it keep their description.
        ZORVA_DELETE(registry[i], kMemAudio);
        registry[i] = registry.back();
        registry.pop_back();
    }
    count = int32_t(registry.size());
    return registry.data();
}

// Appends to `list` without clearing it. The pointers remain the registry's, so they may dangle
// after a later `GetRegisteredEffects` removes an effect.
void CollectEffectsWithFlags(dynamic_array<const AudioEffectInternal*>& list, uint64_t mask)
{
    int32_t count = 0;
    AudioEffectInternal* const* effects = GetRegisteredEffects(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const AudioEffectDefinition* definition = effects[i]->GetDefinition();
        // One shared bit is enough: a mask of two flags also takes effects that have just one of
        // them, and a mask of 0 takes none. Built-in types have no definition and are passed over.
        if (definition != nullptr && (definition->flags & mask) != 0)
            list.push_back(effects[i]);
    }
}

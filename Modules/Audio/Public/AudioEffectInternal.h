#pragma once
// Effect definitions: the plain records through which the engine's own DSPs and native plug-in effects,
// spatializers and ambisonic decoders reach the sound kit. An `AudioEffectInternal` turns one definition into
// a kit DSP description once (shared and counted) and creates any number of DSP instances from it, each with
// an effect state that the definition's callbacks receive. The audio manager keeps the registry of the
// plug-ins' definitions, refreshed from the native plug-in table.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AudioClockState;
struct AudioEffectState;

namespace FMOD
{
class System;
class DSP;
struct DSP_DESCRIPTION;
} // namespace FMOD

typedef int32_t (*AudioEffectCallback)(AudioEffectState* state);
typedef int32_t (*AudioEffectProcessCallback)(AudioEffectState* state, float* inBuffer, float* outBuffer,
                                              uint32_t length, int32_t inChannels, int32_t outChannels);
typedef int32_t (*AudioEffectPositionCallback)(AudioEffectState* state, uint32_t position);
typedef int32_t (*AudioEffectSetFloatCallback)(AudioEffectState* state, int32_t index, float value);
typedef int32_t (*AudioEffectGetFloatCallback)(AudioEffectState* state, int32_t index, float* value, char* text);
typedef int32_t (*AudioEffectGetBufferCallback)(AudioEffectState* state, const char* name, float* buffer,
                                                int32_t samples);

// One float parameter of a definition (64 bytes; the name and unit need not end within their 16 bytes).
struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    float displayScale;
    float displayExponent;
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "plug-ins lay parameter definitions out in 64 bytes");

enum AudioEffectDefinitionFlags : uint64_t
{
    kAudioEffectSideChainTarget = 1u << 0,
    kAudioEffectSpatializer = 1u << 1,
    kAudioEffectAmbisonicDecoder = 1u << 2,
    kAudioEffectAppliesDistanceAttenuation = 1u << 3,
    kAudioEffectUsesDefaultSpatializerData = 1u << 4,
};

// The definition record (136 bytes, fixed offsets), supplied by the engine or a plug-in and never freed here.
struct AudioEffectDefinition
{
    uint32_t structSize;
    uint32_t parameterStructSize;
    uint32_t interfaceVersion;
    uint32_t effectVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectPositionCallback setPosition;
    AudioEffectParameterDefinition* parameters;
    AudioEffectSetFloatCallback setFloatParameter;
    AudioEffectGetFloatCallback getFloatParameter;
    AudioEffectGetBufferCallback getFloatBuffer;
};
static_assert(sizeof(AudioEffectDefinition) == 136, "plug-ins lay effect definitions out in 136 bytes");

// A spatializer's view of its listener and source (160 bytes): two 4x4 matrices, identity at creation, and the
// source's further spatial values.
struct SpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialValues[8];
};
static_assert(sizeof(SpatializerData) == 160, "spatializers read their data in place");
void ResetSpatializerData(SpatializerData& data);

struct AudioEffectState;
// A plug-in's own distance attenuation: 0 with `attenuationOut` set, anything else to keep the engine's.
typedef int32_t (*AudioEffectDistanceAttenuationCallback)(AudioEffectState* state, float distanceIn,
                                                          float attenuationIn, float* attenuationOut);

// What an ambisonic decoder reads of its source (192 bytes, its effect data): the two matrices, the source's
// spatial values and volume, the output's channel count, and the decoder's parameter values that every decoder
// of the source shares. The plug-in may set its distance attenuation callback.
struct AmbisonicData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    AudioEffectDistanceAttenuationCallback distanceAttenuation;
    int32_t outputChannels;
    float volume;
    dynamic_array<float> parameters;
};
static_assert(sizeof(AmbisonicData) == 192, "ambisonic decoders read their data in place");
void ResetAmbisonicData(AmbisonicData& data);

enum AudioEffectStateFlags : uint32_t
{
    kAudioEffectStateUpdated = 1u << 0,
    kAudioEffectStatePaused = 1u << 1,
    // The mixer group the effect belongs to is muted.
    kAudioEffectStateMuted = 1u << 2,
    kAudioEffectStateSideChainTarget = 1u << 3,
};

// What every definition callback receives (its first 80 bytes are the plug-ins' layout).
struct AudioEffectState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t reserved;
    AudioClockState* clock;
    SpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostInterfaceVersion;
    void* creatorData;
};
static_assert(sizeof(AudioEffectState) == 80, "plug-ins read the effect state's fields in place");

constexpr uint32_t kAudioEffectHostInterfaceVersion = 0x10402;

struct AudioEffectDescription;

class AudioEffectInternal
{
public:
    // Builds the shared kit description of a definition.
    explicit AudioEffectInternal(const AudioEffectDefinition& definition);
    // Stands for one of the kit's own units instead (a non-zero kit DSP type).
    explicit AudioEffectInternal(int32_t kitDSPType);
    AudioEffectInternal(const AudioEffectInternal& other);
    AudioEffectInternal& operator=(const AudioEffectInternal& other);
    ~AudioEffectInternal();

    // A new DSP instance on `system`, or null. `spatializerData` (may be null) receives the instance's own
    // spatializer data when it has some.
    FMOD::DSP* CreateInstance(FMOD::System* system, void* effectData, float* sideChainBuffer, void* creatorData,
                              SpatializerData** spatializerData) const;

    // The private copy of the definition (its name ends within its 32 bytes); null for a kit unit.
    const AudioEffectDefinition* GetDefinition() const;
    const char* GetName() const;
    // The kit description made from the definition; null for a kit unit.
    const FMOD::DSP_DESCRIPTION* GetKitDescription() const;
    int32_t GetKitDSPType() const { return m_KitDSPType; }
    bool IsFailed() const { return m_Failed; }
    bool IsSeen() const { return m_Seen; }
    void SetSeen(bool seen) { m_Seen = seen; }

private:
    AudioEffectDescription* m_Description = nullptr;
    bool m_Failed = false;
    bool m_Seen = true;
    int32_t m_KitDSPType = 0;
};

// The registry refreshed from the native plug-in table: null and 0 while audio is disabled or without a sound
// system. The order is not stable across refreshes.
AudioEffectInternal* const* GetRegisteredEffects(int32_t& count);
// Appends the registered definitions whose flags share a bit with `mask`.
void CollectEffectsWithFlags(dynamic_array<const AudioEffectInternal*>& list, uint64_t mask);

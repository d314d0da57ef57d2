#pragma once
// Script playable behaviours: the ten methods found by name once per script class, the calls the passes
// make to them, notification receivers, the playable-asset utilities and script-field paths.

#include <cstdint>

#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Playable;
struct FrameData;
struct PlayableTraverseData;

enum ScriptCallbackMethod
{
    kScriptPrepareData = 0,
    kScriptPrepareFrame = 1,
    kScriptProcessFrame = 2,
    kScriptOnPlayableDestroy = 3,
    kScriptOnPlayableCreate = 4,
    kScriptOnBehaviourDelay = 5,
    kScriptOnBehaviourPlay = 6,
    kScriptOnBehaviourPause = 7,
    kScriptOnGraphStart = 8,
    kScriptOnGraphStop = 9,
    kScriptCallbackCount = 10,
};

struct ScriptCallbackTable
{
    ScriptingMethodPtr methods[kScriptCallbackCount] = {};
};

extern const char* const kScriptCallbackNames[kScriptCallbackCount];

// The frame record script methods receive by value; the layout is the script-side structure's.
struct ScriptFrameData
{
    uint64_t frameId;
    double deltaTime;
    float weight;
    float effectiveWeight;
    double effectiveParentDelay;
    float effectiveParentSpeed;
    float effectiveSpeed;
    uint32_t flags;
    HPlayableOutput output;
};
ScriptFrameData MakeScriptFrameData(const Playable& playable, const FrameData& frame, double deltaTime);

// Calls one method of the playable's behaviour when its class has it; data is null for the handle-only ones.
void CallScriptMethod(Playable& playable, int method, const PlayableTraverseData* data, ScriptingObjectPtr extra);
void CallScriptProcessFrame(Playable& playable, const FrameData& frame, ScriptingObjectPtr playerData);

enum CoreScriptClass
{
    kCoreClassPlayable,
    kCoreClassPlayableOutput,
    kCoreClassScriptPlayableOutput,
    kCoreClassPlayableBehaviour,
    kCoreClassPlayableAsset,
    kCoreClassScriptableObject,
    kCoreClassNotificationReceiver,
    kCoreClassCount,
};
// The core module's class, null while the script runtime has none.
ScriptingClassPtr GetCoreScriptClass(CoreScriptClass which);
inline ScriptingClassPtr GetCorePlayableScriptClass()
{
    return GetCoreScriptClass(kCoreClassPlayable);
}

enum ReceiverState
{
    kReceiverGone,
    kReceiverLive,
    kReceiverDisabled,
};
ReceiverState GetReceiverState(ScriptingObjectPtr receiver);
ScriptingMethodPtr FindNotifyMethod(ScriptingObjectPtr receiver);
void CallNotify(ScriptingObjectPtr receiver, ScriptingMethodPtr method, HPlayable origin,
                ScriptingObjectPtr notification, ScriptingObjectPtr context);

// Playable assets (script PlayableAsset objects, by instance ID).
bool IsPlayableAsset(int32_t instanceID);
bool GetPlayableAssetDuration(int32_t instanceID, double& duration);
HPlayable CreatePlayableFromAsset(int32_t instanceID, HPlayableGraph graph, ScriptingObjectPtr owner);

// A field of a script behaviour that a float curve can drive.
struct ScriptFieldBinding
{
    int32_t typeCode;
    int32_t offset;
};
enum : int32_t
{
    kFieldTypeBoolean = 0x02,
    kFieldTypeSingle = 0x0C,
    kFieldTypeDouble = 0x0D,
};
bool ResolveScriptFieldPath(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding);
void WriteScriptFieldValue(const ScriptFieldBinding& binding, void* memory, float value);

/*
 * Carries plain data without behaviour. A visit record only points at its frame record, so visits
 * that share one see each other's changes to weights, delay and speeds. The defaults describe a
 * neutral pass: weights and speeds 1, parent delay 0, ordinary frame evaluation, outside a job and
 * with no output.
 */
#pragma once
// The per-pass evaluation record handed to PrepareFrame and ProcessFrame, and the visit record of one
// playable on the walk's stack.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Playable;
class PlayableOutput;

enum EvaluationKind : uint32_t
{
    kEvaluateFrame = 0,
    kEvaluateGraphStart = 1,
    kEvaluateGraphStop = 2,
    kEvaluateManual = 3,
    kEvaluateGraphDestroy = 4,
};

struct FrameData
{
    uint64_t frameId = 0;
    double deltaTime = 0;
    uint64_t sampleTime = 0;
    uint32_t sampleRate = 0;
    ScriptingObjectPtr userData = nullptr;
    float effectiveWeight = 1;
    float weight = 1;
    double effectiveParentDelay = 0;
    float effectiveParentSpeed = 1;
    uint32_t parentPlayState = 1;
    float effectiveSpeed = 1;
    uint32_t effectivePlayState = 1;
    uint32_t evaluationKind = kEvaluateFrame;
    uint32_t inJob = 0;
    PlayableOutput* output = nullptr;
};

struct PlayableTraverseData
{
    FrameData* frame;
    Playable* playable;
    Playable* parent;
    int port;
    ScriptingObjectPtr playerData;
    double deltaTime;
    float inputWeight;
    bool topologyChanged;
};

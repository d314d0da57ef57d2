#pragma once
// The wind description of a tree model and the live wind state animating every tree of it. The stored part
// holds tuning tables sampled over the wind strength (ten entries from 0 to 1); the live part eases the
// direction and strength toward the targets the wind manager sets, runs ten oscillation clocks whose speeds
// follow the strength, and fills the fifteen four-float values the tree shaders read.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

constexpr int kSpeedTreeWindSamples = 10;
constexpr int kSpeedTreeWindClocks = 10;
constexpr int kSpeedTreeWindShaderValues = 15;
constexpr int kSpeedTreeWindOptions = 28;
// The option flags the animation reads; the others are only kept.
constexpr int kSpeedTreeWindBranchDirectional1 = 3;
constexpr int kSpeedTreeWindBranchDirectional2 = 9;

struct SpeedTreeBranchWindLevel
{
    static const char* GetTypeString() { return "SBranchWindLevel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float m_afDistance[kSpeedTreeWindSamples] = {};
    float m_afDirectionAdherence[kSpeedTreeWindSamples] = {};
    float m_afWhip[kSpeedTreeWindSamples] = {};
    float m_fTurbulence = 0.3f;
    float m_fTwitch = 0.75f;
    float m_fTwitchFreqScale = 0.3f;
};

struct SpeedTreeWindGroup
{
    static const char* GetTypeString() { return "SWindGroup"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float m_afRippleDistance[kSpeedTreeWindSamples] = {};
    float m_afTumbleFlip[kSpeedTreeWindSamples] = {};
    float m_afTumbleTwist[kSpeedTreeWindSamples] = {};
    float m_afTumbleDirectionAdherence[kSpeedTreeWindSamples] = {};
    float m_afTwitchThrow[kSpeedTreeWindSamples] = {};
    float m_fTwitchSharpness = 20.0f;
    float m_fRollMaxScale = 1.0f;
    float m_fRollMinScale = 1.0f;
    float m_fRollSpeed = 0.3f;
    float m_fRollSeparation = 0.005f;
    float m_fLeewardScalar = 1.0f;
};

struct SpeedTreeWindParams
{
    static const char* GetTypeString() { return "SParams"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float m_fStrengthResponse = 5.0f;
    float m_fDirectionResponse = 2.5f;
    float m_fAnchorOffset = 0.0f;
    float m_fAnchorDistanceScale = 1.0f;
    // Row m is the speed of clock m over the strength.
    float m_Oscillation[kSpeedTreeWindClocks][kSpeedTreeWindSamples] = {};
    float m_fGlobalHeight = 50.0f;
    float m_fGlobalHeightExponent = 2.0f;
    float m_afGlobalDistance[kSpeedTreeWindSamples] = {};
    float m_afGlobalDirectionAdherence[kSpeedTreeWindSamples] = {};
    SpeedTreeBranchWindLevel m_BranchLevel1;
    SpeedTreeBranchWindLevel m_BranchLevel2;
    SpeedTreeWindGroup m_LeafGroup1;
    SpeedTreeWindGroup m_LeafGroup2;
    float m_afFrondRippleDistance[kSpeedTreeWindSamples] = {};
    float m_fFrondRippleTile = 10.0f;
    float m_fFrondRippleLightingScalar = 1.0f;
    float m_fRollingNoiseSize = 0.005f;
    float m_fRollingNoiseTwist = 9.0f;
    float m_fRollingNoiseTurbulence = 32.0f;
    float m_fRollingNoisePeriod = 0.4f;
    float m_fRollingNoiseSpeed = 0.05f;
    float m_fRollingBranchFieldMin = 0.5f;
    float m_fRollingBranchLightingAdjust = 0.5f;
    float m_fRollingBranchVerticalOffset = -0.5f;
    float m_fRollingLeafRippleMin = 0.5f;
    float m_fRollingLeafTumbleMin = 0.5f;
    float m_fGustFrequency = 0.0f;
    float m_fGustStrengthMin = 0.5f;
    float m_fGustStrengthMax = 1.0f;
    float m_fGustDurationMin = 1.0f;
    float m_fGustDurationMax = 4.0f;
    float m_fGustRiseScalar = 1.0f;
    float m_fGustFallScalar = 1.0f;
};

// What a tree keeps so that its clocks run on from the moment it became visible.
struct SpeedTreeLocalWindState
{
    float lastUpdateTime = 0.0f;
    bool restart = false;
    float times[kSpeedTreeWindClocks] = {};

    void Reset() { *this = SpeedTreeLocalWindState(); }
};

class SpeedTreeWind
{
public:
    static const char* GetTypeString() { return "SpeedTreeWind"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Targets for the next advances; a changed direction or strength starts an eased transition.
    void SetDirectionAndStrength(const Vector3f& direction, float strength);
    // Advances to the time and refills the shader table; disabled, writes the neutral table.
    void Advance(bool enabled, double time);
    bool IsTransitioning() const;
    // Keeps an idle wind on time without advancing it, so its next advance does not span the idle frames.
    void SetLastTime(double time) { m_LastTime = time; }
    const Vector4f* GetShaderTable() const { return m_ShaderTable; }
    void AdvanceLocalTimes(SpeedTreeLocalWindState& state) const;
    // The stored part only; the live state stays.
    void CopyParams(const SpeedTreeWind& source);

    SpeedTreeWindParams& GetParams() { return m_Params; }
    const SpeedTreeWindParams& GetParams() const { return m_Params; }
    float GetCurrentStrength() const { return m_CurrentStrength; }
    const Vector3f& GetCurrentDirection() const { return m_CurrentDirection; }
    float GetTargetStrength() const { return m_TargetStrength; }
    const Vector3f& GetTargetDirection() const { return m_TargetDirection; }
    double GetLastTime() const { return m_LastTime; }
    double GetDirectionEndTime() const { return m_DirectionEnd; }
    double GetStrengthEndTime() const { return m_StrengthEnd; }
    float GetClock(int m) const { return m_Clocks[m]; }

    // The stored part.
    SpeedTreeWindParams m_Params;
    float m_BranchWindAnchor[3] = {0.0f, 0.0f, 0.0f};
    float m_fMaxBranchLevel1Length = 0.0f;
    bool m_Options[kSpeedTreeWindOptions] = {};

private:
    void WriteNeutralTable();
    Vector3f ComputeBranchAnchor() const;

    float m_CurrentStrength = 0.0f;
    Vector3f m_CurrentDirection = Vector3f(1.0f, 0.0f, 0.0f);
    double m_LastTime = -1.0;
    float m_TargetStrength = 0.0f;
    double m_StrengthStart = 0.0;
    double m_StrengthEnd = 0.0;
    float m_StrengthAtStart = 0.0f;
    Vector3f m_TargetDirection = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f m_MiddleDirection = Vector3f(1.0f, 0.0f, 0.0f);
    double m_DirectionStart = 0.0;
    double m_DirectionEnd = 0.0;
    Vector3f m_DirectionAtStart = Vector3f(1.0f, 0.0f, 0.0f);
    float m_Increments[kSpeedTreeWindClocks] = {};
    float m_Clocks[kSpeedTreeWindClocks] = {};
    Vector4f m_ShaderTable[kSpeedTreeWindShaderValues] = {};
};

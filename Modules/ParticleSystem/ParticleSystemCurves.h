#pragma once
// MinMaxCurve: the value type of a particle system's numeric settings. One value is a constant, a random
// value between two constants, a curve over normalised time, or a random value between two curves; every
// curve is scaled by "scalar". Each curve in use keeps a two-segment polynomial form beside its keys so that
// the per-particle kernels evaluate it without a key search; curves that do not fit that form fall back to
// AnimationCurve::Evaluate. Curve storage is allocated lazily under the value's memory label and lives until
// the value is destroyed, so keys survive a switch to a constant mode and back.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PolynomialCurve.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>
#include <utility>

// Codes of "minMaxState". Stored data may hold any other code: it evaluates like a curve mode that is not
// a pair, and its max curve exists like one.
struct MinMaxCurveMode
{
    enum : uint16_t
    {
        Scalar = 0,
        Curve = 1,
        CurvePair = 2,
        ScalarPair = 3,
    };
};

// A curve with its fast form; the coefficients of the form already carry "scalar".
struct alignas(16) CurveSlot
{
    explicit CurveSlot(MemLabelId label);

    AnimationCurve curve;
    CompactPolynomialCurve poly;
};

class MinMaxCurve
{
public:
    // Slots empty, then Reset (Scalar, 1).
    explicit MinMaxCurve(MemLabelId label);
    // Copies label, mode, flag and scalars, and each existing slot into a new one under the label.
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // Mode and both scalars set; existing slots flattened to the new scalars; the curve modes get the ramp
    // (0, 0) to (1, 1) with tangents 1 in the curves they use; the polynomial forms rebuilt.
    void Reset(uint16_t mode, float value);

    // The slot's curve, the slot created (flat) on first use.
    AnimationCurve& GetMaxCurve() { return GetMaxSlot().curve; }
    AnimationCurve& GetMinCurve() { return GetMinSlot().curve; }
    CurveSlot& GetMaxSlot();
    CurveSlot& GetMinSlot();
    // Null until created.
    const CurveSlot* FindMaxSlot() const { return m_MaxCurve; }
    const CurveSlot* FindMinSlot() const { return m_MinCurve; }

    // Two keys at times 0 and 1 of value 1 (0 when the scalar is within 1e-6 of 0), so that the curve
    // times "scalar" reproduces the constant.
    void FlattenMaxCurve();
    void FlattenMinCurve();

    // Builds the fast form of every curve in use with "scalar"; true only when each build succeeded.
    // Constant modes answer false.
    bool RebuildPolyCurves();
    // Rebuilds and stores the answer in the flag; whoever changes the mode, a scalar or the keys calls it.
    void UpdatePolyCurves() { flags = RebuildPolyCurves() ? 1 : 0; }
    bool IsPolynomialReady() const { return (flags & 1) != 0; }

    // The value at normalised time t with random factor r in [0, 1], by the kernels' five forms.
    float Evaluate(float t, float r) const;

    // (min, max) over normalised time 0..1 of the value, its integral from 0 and its second integral.
    std::pair<float, float> ValueRange() const;
    std::pair<float, float> IntegralRange() const;
    std::pair<float, float> SecondIntegralRange() const;

    MemLabelId GetMemoryLabel() const { return m_Label; }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void CopyFrom(const MinMaxCurve& other);
    template <class TransferFunction>
    void TransferCurve(TransferFunction& transfer, bool inUse, bool max, const char* name);
    void FreeSlots();

    MemLabelId m_Label;

public:
    uint16_t minMaxState;
    uint8_t flags; // bit 0: polynomial-ready
    float minScalar;
    float scalar;

private:
    CurveSlot* m_MinCurve;
    CurveSlot* m_MaxCurve;
};

// Both members evaluated by the kernels in every curve mode: max first, min second (a copy of max in
// Curve mode). Built from polynomial-ready curves.
struct TwoSegmentPolyPair
{
    CompactPolynomialCurve max;
    CompactPolynomialCurve min;

    void CopyFrom(const MinMaxCurve& curve);
    void ToFirstIntegral();
    void ToSecondIntegral();
};

// Brings "scalar" into [lo, hi], rebuilds the fast forms (they carry the scalar), then clamps "minScalar".
void ClampMinMaxCurve(MinMaxCurve& curve, float lo, float hi);

// The general form of both members, for curves that fit eight segments (SegmentedPolynomialCurve::
// CheckSupported answers 0); built in the caller's storage, never kept.
struct MultiSegmentPolyPair
{
    SegmentedPolynomialCurve max;
    SegmentedPolynomialCurve min;

    void BuildFrom(const MinMaxCurve& curve);
    void ToFirstIntegral();
    void ToSecondIntegral();
};

template <class TransferFunction>
void MinMaxCurve::TransferCurve(TransferFunction& transfer, bool inUse, bool max, const char* name)
{
    if (inUse)
    {
        transfer.Transfer(max ? GetMaxCurve() : GetMinCurve(), name, MetaHideInEditor);
        return;
    }
    // Curves the mode does not use are stored as empty ones; what is read into them is dropped, so the
    // keys of an unused slot survive.
    AnimationCurve throwaway;
    transfer.Transfer(throwaway, name, MetaHideInEditor);
}

template <class TransferFunction> void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(minScalar, "minScalar");
    if (transfer.IsReading() && transfer.IsVersionAtMost(1) && minMaxState == MinMaxCurveMode::ScalarPair)
    {
        // Two constants used to be the first keys of two curves scaled by "scalar".
        AnimationCurve storedMin, storedMax;
        transfer.Transfer(storedMin, "minCurve", MetaHideInEditor);
        transfer.Transfer(storedMax, "maxCurve", MetaHideInEditor);
        const float oldScalar = scalar;
        minScalar = storedMin.GetKeyCount() > 0 ? storedMin.GetKey(0).value * oldScalar : 0.0f;
        scalar = storedMax.GetKeyCount() > 0 ? storedMax.GetKey(0).value * oldScalar : 0.0f;
    }
    const bool curveMode = minMaxState != MinMaxCurveMode::Scalar && minMaxState != MinMaxCurveMode::ScalarPair;
    TransferCurve(transfer, curveMode, true, "maxCurve");
    TransferCurve(transfer, minMaxState == MinMaxCurveMode::CurvePair, false, "minCurve");
    if (transfer.IsReading())
        UpdatePolyCurves();
}

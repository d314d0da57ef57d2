#pragma once
// The curve records of an animation clip on a transform: the path of the animated transform and its keys,
// quaternions for a rotation curve (QuaternionCurve), vectors for a position, scale or Euler curve
// (Vector3Curve).

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>

template <class Curve> struct TransformCurve
{
    core::string path;
    Curve curve;
    // Copied with the record; no transfer pass touches it.
    int32_t hash = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct QuaternionCurve : TransformCurve<AnimationCurveQuat>
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
};

struct Vector3Curve : TransformCurve<AnimationCurveVec3>
{
    static const char* GetTypeString() { return "Vector3Curve"; }
};

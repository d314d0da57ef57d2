#pragma once
// A rotation curve of an animation clip: the path of the animated transform and its quaternion keys.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>

struct QuaternionCurve
{
    core::string path;
    AnimationCurveQuat curve;
    // Copied with the record; no transfer pass touches it.
    int32_t hash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

#pragma once
// One entry of a constraint's source list: a transform and its weight. Any weight is kept as given; the
// evaluation normalises the weights of the sources that resolve.

#include "Runtime/BaseClasses/PPtr.h"

class Transform;

struct ConstraintSource
{
    PPtr<Transform> sourceTransform;
    float weight = 0.0f;

    static const char* GetTypeString() { return "ConstraintSource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sourceTransform, "sourceTransform");
        transfer.Transfer(weight, "weight");
    }
};

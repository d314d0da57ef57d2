#pragma once
// Quaternion to Euler angles on four-float registers, used by the transform's Euler getters and by
// animation bindings. At gimbal lock it puts the whole rotation about the two parallel axes on the
// first-applied axis (the scalar QuaternionToEuler zeroes that axis instead): both triples describe
// the same rotation.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

// Angles about x, y and z in components 0..2; component 3 carries no meaning. q is not normalised.
// An order outside 0..5 gives all zeros.
Vector4f QuaternionToEulerSimd(const Quaternionf& q, int order);

#pragma once
// The look-at constraint's animated properties: weight, the active switch (a float curve), the world-up
// object, each source's transform and weight, and the roll, which turns the up axis as it is written.

void RegisterLookAtConstraintAnimationBinding();
void UnregisterLookAtConstraintAnimationBinding();

#pragma once
// The aim constraint's animated properties: weight, rotation axis flags, the active switch, the world-up
// object and each source's transform and weight.

void RegisterAimConstraintAnimationBinding();
void UnregisterAimConstraintAnimationBinding();

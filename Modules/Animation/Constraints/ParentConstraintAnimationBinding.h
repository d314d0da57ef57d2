#pragma once
// The parent constraint's animated properties: weight, translation and rotation axis flags, the active
// switch, the per-source translation and rotation offsets (the axis taken from the attribute's last letter)
// and each source's transform and weight.

void RegisterParentConstraintAnimationBinding();
void UnregisterParentConstraintAnimationBinding();

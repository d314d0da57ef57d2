#pragma once
// Turns an engine projection (clip depth -1 to 1, y up) into the form the device's clip space expects.

class Matrix4x4f;

// With clip depth -1 to 1 only a reversed depth buffer changes anything; otherwise y flips when asked and
// depth is remapped to 0..1 (1..0 when the depth buffer is reversed, as the capabilities say).
void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool clipDepthMinusOneToOne, bool invertY);

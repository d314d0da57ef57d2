#pragma once
// Native ends of the internal calls of ZorvaEngine.Quaternion, Matrix4x4, Mathf and Random. None has a
// self object, none raises: arguments are plain numbers, and structures travel by address in the
// engine's own layouts (the script value types have exactly these layouts).
//
// Each call's function type is declared once here: the native end is registered under it and the script
// side calls through it.

#include <cstdint>

class Vector2f;
class Vector3f;
class Quaternionf;
class Matrix4x4f;
class RandomGenerator;

typedef void Matrix4x4_GetLossyScale_Injected_Function(const Matrix4x4f* matrix, Vector3f* result);
typedef void Matrix4x4_TRS_Injected_Function(const Vector3f* position, const Quaternionf* rotation,
                                             const Vector3f* scale, Matrix4x4f* result);
typedef void Quaternion_Inverse_Injected_Function(const Quaternionf* rotation, Quaternionf* result);
typedef void Quaternion_Slerp_Injected_Function(const Quaternionf* a, const Quaternionf* b, float t,
                                                Quaternionf* result);
typedef void Quaternion_Lerp_Injected_Function(const Quaternionf* a, const Quaternionf* b, float t,
                                               Quaternionf* result);
typedef void Quaternion_Internal_FromEulerRad_Injected_Function(const Vector3f* euler, Quaternionf* result);
typedef void Quaternion_Internal_ToEulerRad_Injected_Function(const Quaternionf* rotation, Vector3f* result);
typedef void Quaternion_AngleAxis_Injected_Function(float angle, const Vector3f* axis, Quaternionf* result);
typedef void Quaternion_LookRotation_Injected_Function(const Vector3f* forward, const Vector3f* upwards,
                                                       Quaternionf* result);
typedef int32_t Mathf_NextPowerOfTwo_Function(int32_t value);
typedef float Mathf_GammaToLinearSpace_Function(float value);
typedef float Mathf_LinearToGammaSpace_Function(float value);
typedef float Mathf_PerlinNoise_Function(float x, float y);
typedef void Random_InitState_Function(int32_t seed);
typedef void Random_get_state_Injected_Function(RandomGenerator* result);
typedef void Random_set_state_Injected_Function(const RandomGenerator* state);
typedef float Random_Range_Function(float min, float max);
typedef int32_t Random_RandomRangeInt_Function(int32_t min, int32_t max);
typedef float Random_get_value_Function();
typedef void Random_get_insideUnitSphere_Injected_Function(Vector3f* result);
typedef void Random_GetRandomUnitCircle_Function(Vector2f* result);

Matrix4x4_GetLossyScale_Injected_Function Matrix4x4_CUSTOM_GetLossyScale_Injected;
Matrix4x4_TRS_Injected_Function Matrix4x4_CUSTOM_TRS_Injected;
// The conjugate: sign bits of x, y, z flipped, not divided by the squared length.
Quaternion_Inverse_Injected_Function Quaternion_CUSTOM_Inverse_Injected;
// t clamped to [0, 1], then the engine's spherical interpolation.
Quaternion_Slerp_Injected_Function Quaternion_CUSTOM_Slerp_Injected;
// The shorter arc, t clamped, normalised by four divisions (a zero result divides by zero).
Quaternion_Lerp_Injected_Function Quaternion_CUSTOM_Lerp_Injected;
// Rotation order ZXY: z applied first, then x, then y.
Quaternion_Internal_FromEulerRad_Injected_Function Quaternion_CUSTOM_Internal_FromEulerRad_Injected;
// Normalises first; a quaternion shorter than 1e-5 reads as the identity.
Quaternion_Internal_ToEulerRad_Injected_Function Quaternion_CUSTOM_Internal_ToEulerRad_Injected;
// The axis need not be of unit length; an axis of length 1e-6 or less gives the identity.
Quaternion_AngleAxis_Injected_Function Quaternion_CUSTOM_AngleAxis_Injected;
// A zero forward vector logs "Look rotation viewing vector is zero" and gives the identity.
Quaternion_LookRotation_Injected_Function Quaternion_CUSTOM_LookRotation_Injected;
Mathf_NextPowerOfTwo_Function Mathf_CUSTOM_NextPowerOfTwo;
Mathf_GammaToLinearSpace_Function Mathf_CUSTOM_GammaToLinearSpace;
Mathf_LinearToGammaSpace_Function Mathf_CUSTOM_LinearToGammaSpace;
Mathf_PerlinNoise_Function Mathf_CUSTOM_PerlinNoise;
// The random calls work on the one global generator, without a lock: scripts call them on the main thread.
Random_InitState_Function Random_CUSTOM_InitState;
Random_get_state_Injected_Function Random_CUSTOM_get_state_Injected;
// Unchecked: an all-zero state is taken and then yields 0 for ever.
Random_set_state_Injected_Function Random_CUSTOM_set_state_Injected;
Random_Range_Function Random_CUSTOM_Range;
Random_RandomRangeInt_Function Random_CUSTOM_RandomRangeInt;
Random_get_value_Function Random_CUSTOM_get_value;
Random_get_insideUnitSphere_Injected_Function Random_CUSTOM_get_insideUnitSphere_Injected;
Random_GetRandomUnitCircle_Function Random_CUSTOM_GetRandomUnitCircle;

// One registration function per call: each enters its bare name and native end, and does nothing else.
void Register_ZorvaEngine_Mathf_GammaToLinearSpace();
void Register_ZorvaEngine_Mathf_LinearToGammaSpace();
void Register_ZorvaEngine_Mathf_NextPowerOfTwo();
void Register_ZorvaEngine_Mathf_PerlinNoise();
void Register_ZorvaEngine_Matrix4x4_GetLossyScale_Injected();
void Register_ZorvaEngine_Matrix4x4_TRS_Injected();
void Register_ZorvaEngine_Quaternion_AngleAxis_Injected();
void Register_ZorvaEngine_Quaternion_Internal_FromEulerRad_Injected();
void Register_ZorvaEngine_Quaternion_Internal_ToEulerRad_Injected();
void Register_ZorvaEngine_Quaternion_Inverse_Injected();
void Register_ZorvaEngine_Quaternion_Lerp_Injected();
void Register_ZorvaEngine_Quaternion_LookRotation_Injected();
void Register_ZorvaEngine_Quaternion_Slerp_Injected();
void Register_ZorvaEngine_Random_get_insideUnitSphere_Injected();
void Register_ZorvaEngine_Random_get_state_Injected();
void Register_ZorvaEngine_Random_get_value();
void Register_ZorvaEngine_Random_GetRandomUnitCircle();
void Register_ZorvaEngine_Random_InitState();
void Register_ZorvaEngine_Random_Range();
void Register_ZorvaEngine_Random_RandomRangeInt();
void Register_ZorvaEngine_Random_set_state_Injected();

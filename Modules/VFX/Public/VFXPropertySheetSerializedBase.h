#pragma once
// Eleven typed lists of values, one per kind of value a visual effect holds. The asset's sheet ties each entry to
// the value expression it initialises (VFXEntryExpressionValue); the component's sheet names the exposed property
// an entry overrides (VFXEntryExposed) in the same eleven lists. Value types map to lists: 1 float, 2 to 4 the vectors,
// 5 int, 6 uint, 12 the matrix, 13 curve, 14 gradient, 7 to 11 and 15 object references, 17 bool.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyNameSerialize.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One initial value and the expression it belongs to: held as the value then the index, stored the other way
// round, each entry ending on a multiple of four bytes.
template <class T> struct VFXEntryExpressionValue
{
    // The format gives the plain values of a fresh entry no value; curves and gradients start as the defaults.
    T m_Value{};
    // A fresh entry's index has all 32 bits set.
    uint32_t m_ExpressionIndex = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "VFXEntryExpressionValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ExpressionIndex, "m_ExpressionIndex");
        transfer.Transfer(m_Value, "m_Value");
        transfer.Align();
    }
};

// A component's value for the exposed property of that name. Entries are matched by name identifier only; an
// entry whose name the asset no longer exposes stays as it is.
template <class T> struct VFXEntryExposed
{
    T m_Value{};
    FastPropertyName m_Name;
    // Whether the value replaces the asset's.
    bool m_Overridden = false;

    static const char* GetTypeString() { return "VFXEntryExposed"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Overridden, "m_Overridden");
        transfer.Align();
    }
};

template <class Entry> struct VFXField
{
    explicit VFXField(MemLabelId label = kMemDynamicArray) : m_Array(label) {}

    dynamic_array<Entry> m_Array;

    static const char* GetTypeString() { return "VFXField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Array, "m_Array");
        transfer.Align();
    }
};

template <template <class> class Entry> struct VFXPropertySheetSerializedBase
{
    explicit VFXPropertySheetSerializedBase(MemLabelId label = kMemDynamicArray)
        : m_Float(label), m_Vector2f(label), m_Vector3f(label), m_Vector4f(label), m_Matrix4x4f(label), m_Uint(label),
          m_Int(label), m_AnimationCurve(label), m_Gradient(label), m_NamedObject(label), m_Bool(label)
    {
    }

    VFXField<Entry<float>> m_Float;
    VFXField<Entry<Vector2f>> m_Vector2f;
    VFXField<Entry<Vector3f>> m_Vector3f;
    VFXField<Entry<Vector4f>> m_Vector4f;
    VFXField<Entry<Matrix4x4f>> m_Matrix4x4f;
    VFXField<Entry<uint32_t>> m_Uint;
    VFXField<Entry<int32_t>> m_Int;
    VFXField<Entry<AnimationCurve>> m_AnimationCurve;
    VFXField<Entry<Gradient>> m_Gradient;
    // Textures and other objects.
    VFXField<Entry<PPtr<NamedObject>>> m_NamedObject;
    VFXField<Entry<bool>> m_Bool;

    static const char* GetTypeString() { return "VFXPropertySheetSerializedBase"; }
    // The matrix list is stored after the integer lists.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Vector2f, "m_Vector2f");
        transfer.Transfer(m_Vector3f, "m_Vector3f");
        transfer.Transfer(m_Vector4f, "m_Vector4f");
        transfer.Transfer(m_Uint, "m_Uint");
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Matrix4x4f, "m_Matrix4x4f");
        transfer.Transfer(m_AnimationCurve, "m_AnimationCurve");
        transfer.Transfer(m_Gradient, "m_Gradient");
        transfer.Transfer(m_NamedObject, "m_NamedObject");
        transfer.Transfer(m_Bool, "m_Bool");
    }
};

// The asset's sheet of initial values.
typedef VFXPropertySheetSerializedBase<VFXEntryExpressionValue> VFXPropertySheetExpressionValues;
// A component's sheet of overrides.
typedef VFXPropertySheetSerializedBase<VFXEntryExposed> VFXPropertySheetExposed;

/*
 * Each specialisation gives a value type its stored type name and one Transfer template that
 * presents its members to a pass. Reading, writing and tree building run through the same
 * template, so the names, order, versions and alignment calls here are the file layout, and
 * changing one changes what is written. Types whose memory form differs from the stored one go
 * through local variables that are copied back. Defaults are set before the members are read,
 * while range checks and cache resets come after.
 */
#pragma once
// The stored form of the engine's value types: vectors, quaternions, colours, matrices, hashes, GUIDs,
// keyframes, curves and gradients, each with the member names and versions that files carry.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

#include <type_traits>

// A specialisation derived from this has to add GetTypeString and Transfer. The second constant
// promises that no member refers to another object, so a type that gains such a member must not
// keep it. The template parameter only gives each type a base of its own.
template <class T> struct SerializeTraitsForValueType
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

template <> struct SerializeTraits<Vector2f> : SerializeTraitsForValueType<Vector2f>
{
    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction> static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        // The flag belongs to the node of the vector itself, not to x or y, and is kept only by
        // the pass that builds type trees. In other passes the call does nothing.
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <> struct SerializeTraits<Vector3f> : SerializeTraitsForValueType<Vector3f>
{
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <> struct SerializeTraits<Vector4f> : SerializeTraitsForValueType<Vector4f>
{
    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction> static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

// The members are the same as those of Vector4f, so in a stored tree only the type string tells
// the two apart.
template <> struct SerializeTraits<Quaternionf> : SerializeTraitsForValueType<Quaternionf>
{
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <> struct SerializeTraits<ColorRGBAf> : SerializeTraitsForValueType<ColorRGBAf>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(MetaInlineStyle);
        // The hiding flag is set on each channel, not on the colour, so the colour's own node
        // stays without it.
        transfer.Transfer(data.r, "r", MetaHideInEditor);
        transfer.Transfer(data.g, "g", MetaHideInEditor);
        transfer.Transfer(data.b, "b", MetaHideInEditor);
        transfer.Transfer(data.a, "a", MetaHideInEditor);
    }
};

// The 32-bit colour differs from the float one by version and members: one packed word.
template <> struct SerializeTraits<ColorRGBA32> : SerializeTraitsForValueType<ColorRGBA32>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        // Both colour types store the name "ColorRGBA". Version 2 marks the packed form, while the
        // float colour sets no version.
        transfer.SetVersion(2);
        // Red is in the lowest byte: r=1, g=2, b=3, a=4 gives 0x04030201. The casts come before
        // the shifts because a byte would otherwise be promoted to a signed int, and an alpha of
        // 128 or more shifted by 24 does not fit in one.
        uint32_t rgba = (uint32_t)data.r | (uint32_t)data.g << 8 | (uint32_t)data.b << 16 | (uint32_t)data.a << 24;
        transfer.Transfer(rgba, "rgba", MetaHideInEditor);
        // Runs in each pass, not just when reading. After a write the word is unchanged, so the
        // same four bytes are put back; the narrowing casts drop the higher channels.
        data.r = (uint8_t)rgba;
        data.g = (uint8_t)(rgba >> 8);
        data.b = (uint8_t)(rgba >> 16);
        data.a = (uint8_t)(rgba >> 24);
    }
};

// "e<row><column>" in row order; the matrix keeps its columns together, so "e01" is the fifth float.
template <> struct SerializeTraits<Matrix4x4f> : SerializeTraitsForValueType<Matrix4x4f>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction> static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // Stored order and memory order differ, so the matrix cannot be written as one block of
        // sixteen floats. Row 1, column 2 takes name 1 * 4 + 2 = 6, which is "e12".
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
    }
};

template <> struct SerializeTraits<Hash128> : SerializeTraitsForValueType<Hash128>
{
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction> static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        // The hash is sixteen separate members, not an array, so no length is stored. The brackets
        // are plain characters in the member names.
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(data.bytes[i], kNames[i]);
    }
};

template <> struct SerializeTraits<GUID> : SerializeTraitsForValueType<GUID>
{
    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        // As with the hash, these are four named members without a stored length, and the index is
        // part of each name.
        static const char* const kNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.data[i], kNames[i]);
    }
};

// The weight of an unweighted key in every component: a third of the segment.
template <class T> T DefaultKeyWeight()
{
    // A type other than float or Vector3f takes the quaternion branch, so a new key type needs a
    // branch of its own unless a Quaternionf converts to it. The branches are chosen at compile
    // time, because their return types do not convert to each other.
    constexpr float third = 1.0f / 3.0f;
    if constexpr (std::is_same_v<T, float>)
        return third;
    else if constexpr (std::is_same_v<T, Vector3f>)
        return Vector3f(third, third, third);
    else
        return Quaternionf(third, third, third, third);
}

// Float, vector and quaternion keys share the stored form. A key read from data that lacks the weights is
// unweighted with weights of 1/3.
template <class T> struct SerializeTraits<KeyframeTpl<T>> : SerializeTraitsForValueType<KeyframeTpl<T>>
{
    // The name is the same for each T. Trees of float and vector keys differ only in the types of
    // the value, slope and weight nodes below.
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction> static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        // The defaults must be set before the transfers, because a member missing from the data is
        // left as it is. A key stored with only time, value and slopes ends up unweighted with
        // both weights at 1/3; set afterwards, the defaults would wipe out weights that were read.
        if (transfer.IsReading())
        {
            data.weightedMode = kNotWeighted;
            data.inWeight = data.outWeight = DefaultKeyWeight<T>();
        }
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
        transfer.Transfer(data.weightedMode, "weightedMode");
        transfer.Transfer(data.inWeight, "inWeight");
        transfer.Transfer(data.outWeight, "outWeight");
    }
};

template <class T> struct SerializeTraits<AnimationCurveTpl<T>> : SerializeTraitsForValueType<AnimationCurveTpl<T>>
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction> static void Transfer(AnimationCurveTpl<T>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The keys are transferred in place, so a read changes the curve's own array without going
        // through a setter.
        transfer.Transfer(data.GetKeys(), "m_Curve", MetaHideInEditor);
        transfer.Align();
        // These three are reached through getters and setters, so they pass through locals.
        // Starting from the present values means that one missing from the data is set back to
        // what it was.
        int32_t preInfinity = data.GetPreInfinity();
        int32_t postInfinity = data.GetPostInfinity();
        int32_t rotationOrder = data.GetRotationOrder();
        transfer.Transfer(preInfinity, "m_PreInfinity", MetaHideInEditor);
        transfer.Transfer(postInfinity, "m_PostInfinity", MetaHideInEditor);
        transfer.Transfer(rotationOrder, "m_RotationOrder", MetaHideInEditor);
        // Passes that do not read leave the curve and its cache untouched.
        if (transfer.IsReading())
        {
            data.SetPreInfinity(preInfinity);
            data.SetPostInfinity(postInfinity);
            data.SetRotationOrder(rotationOrder);
            // The read replaced the keys behind the curve's back, so whatever was cached from the
            // old ones no longer fits. It has to come after the keys and the settings are in
            // place.
            data.InvalidateCache();
        }
    }
};

// Version 2 stores each key as four floats; version 1 stored one packed "rgba" word per key. The counts
// are brought into 2..8 after a read.
template <> struct SerializeTraits<Gradient> : SerializeTraitsForValueType<Gradient>
{
    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> static void Transfer(Gradient& data, TransferFunction& transfer)
    {
        static const char* const kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[8] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                   "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[8] = {"atime0", "atime1", "atime2", "atime3",
                                                   "atime4", "atime5", "atime6", "atime7"};
        // The version is declared first, before asking which one the data has.
        transfer.SetVersion(2);
        // Only a read of version 1 data takes the packed path. Writing and tree building present
        // float keys, so old data is stored in the new form the next time it is written.
        const bool packedKeys = transfer.IsReading() && transfer.IsVersion(1);
        // The eight slots are stored whatever the key counts say, which keeps the layout fixed.
        // Unused slots therefore reach the file too.
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            if (packedKeys)
            {
                // A key absent from the data keeps its value.
                ColorRGBA32 packed = data.m_Keys[i].ToRGBA32();
                transfer.Transfer(packed, kKeys[i], MetaHideInEditor);
                // Brings a byte channel to the range 0 to 1: 51 becomes 0.2 and 255 becomes 1.
                data.m_Keys[i] = ColorRGBAf(packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, packed.a / 255.0f);
            }
            else
                transfer.Transfer(data.m_Keys[i], kKeys[i], MetaHideInEditor);
        }
        // The colour times come as one run after the keys, then the alpha times. Merging these
        // loops would interleave the members and change the stored order.
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_ColorTimes[i], kColorTimes[i], MetaHideInEditor);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_AlphaTimes[i], kAlphaTimes[i], MetaHideInEditor);
        transfer.Transfer(data.m_Mode, "m_Mode");
        transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys");
        // Pads after the last count, so that what follows the gradient starts at an aligned
        // position.
        transfer.Align();
        if (transfer.IsReading())
        {
            // Must follow the transfer of the keys, times and counts, since it works on what was
            // read. A stored count above 8 would otherwise reach past the eight slots.
            data.ValidateColorKeys();
            data.ValidateAlphaKeys();
        }
    }
};

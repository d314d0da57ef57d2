#pragma once
// ZorvaEngine.Pose: a position with a rotation. Unlike the other geometry types its Equals is approximate
// (the vector and rotation equality operators). ZorvaEngine.IntRange: a start and a length, the
// selections of the input fields.

#include "ScriptAPI/Core/Quaternion.h"

namespace ZorvaEngine
{
struct Pose
{
    TARVIK_STRUCT(Pose)

    Vector3 position;
    Quaternion rotation;

    Pose() = default;
    constexpr Pose(Vector3 inPosition, Quaternion inRotation) : position(inPosition), rotation(inRotation) {}

    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Pose& other) const { return position == other.position && rotation == other.rotation; }
    int32_t GetHashCode() const;
    Tarvik::String* ToString() const;

    static Pose k_Identity;
};

struct IntRange
{
    TARVIK_STRUCT(IntRange)

    int32_t start;
    int32_t length;

    IntRange() = default;
    constexpr IntRange(int32_t inStart, int32_t inLength) : start(inStart), length(inLength) {}

    int32_t get_end() const { return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(length)); }
};
} // namespace ZorvaEngine

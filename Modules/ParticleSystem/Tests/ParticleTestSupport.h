#pragma once
// Shared by the particle settings tests: keys, stored layouts of older data, and byte readers.

#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"

#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace particletest
{
inline AnimationCurve::Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    AnimationCurve::Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    key.weightedMode = 0;
    key.inWeight = key.outWeight = 1.0f / 3.0f;
    return key;
}

inline void SetKeys(AnimationCurve& curve, std::initializer_list<AnimationCurve::Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

template <typename T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Writes a stored layout (its own Transfer) with its tree and reads it into value through the tolerant pass.
template <class Stored, class T> void ReadStored(Stored& stored, T& value, const char* rootType)
{
    const TypeTree tree = transfertest::BuildTree(stored, rootType);
    const std::vector<uint8_t> bytes = transfertest::WriteFast(stored);
    transfertest::ReadTolerant(value, rootType, bytes, tree);
}

// A record as some build stored it: a version and a list of named fields of a few types.
struct StoredField
{
    enum Kind
    {
        kFloat,
        kInt,
        kBool,
        kVector2,
    };
    std::string name;
    Kind kind;
    float a;
    float b = 0.0f;
};

struct StoredRecord
{
    int version;
    std::vector<StoredField> fields;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        for (const StoredField& field : fields)
        {
            float a = field.a;
            int32_t i = static_cast<int32_t>(field.a);
            bool flag = field.a != 0.0f;
            Vector2f v(field.a, field.b);
            switch (field.kind)
            {
            case StoredField::kFloat:
                transfer.Transfer(a, field.name.c_str());
                break;
            case StoredField::kInt:
                transfer.Transfer(i, field.name.c_str());
                break;
            case StoredField::kBool:
                transfer.Transfer(flag, field.name.c_str());
                transfer.Align();
                break;
            case StoredField::kVector2:
                transfer.Transfer(v, field.name.c_str());
                break;
            }
        }
    }
};
} // namespace particletest

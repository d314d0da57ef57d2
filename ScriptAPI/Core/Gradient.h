#pragma once
// ZorvaEngine.Gradient: a colour gradient owned by the engine, held like a curve: the native address in the
// one field, made by the constructor, freed by the finalizer. GradientColorKey is a colour key as the engine
// hands it out.

#include "ScriptAPI/Core/Color.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
struct GradientColorKey
{
    TARVIK_STRUCT(GradientColorKey)

    Color color;
    float time;
};

class Gradient final : public Tarvik::Object
{
    TARVIK_CLASS(Gradient, Tarvik::Object)

public:
    Gradient();
    void Finalize() override;

    // Times outside [0, 1] evaluate as the nearest end.
    Color Evaluate(float time);
    // A new array on every call.
    Tarvik::Array<GradientColorKey>* get_colorKeys();

    bool Equals(Tarvik::Object* other) override;
    bool Equals(Gradient* other);
    int32_t GetHashCode() override;

    void* m_NativePtr = nullptr;
};
} // namespace ZorvaEngine

#pragma once
// ZorvaEngine.Profiling.Sampler and CustomSampler: named profiler samplers. This player has no profiler, so
// every name gives the one shared invalid sampler.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace ZorvaEngine::Profiling
{
class Sampler : public Tarvik::Object
{
    TARVIK_CLASS(Sampler, Tarvik::Object)

public:
    Sampler();
    static void InitializeClass();

    static Sampler* s_InvalidSampler;
};

class CustomSampler final : public Sampler
{
    TARVIK_CLASS(CustomSampler, Sampler)

public:
    CustomSampler() = default;
    explicit CustomSampler(void* native) : m_Ptr(native) {}

    // System.ArgumentNullException ("name") for a null name.
    static CustomSampler* Create(Tarvik::String* name);
    static void InitializeClass();

    void* m_Ptr = nullptr;
    static CustomSampler* s_InvalidCustomSampler;
};
} // namespace ZorvaEngine::Profiling

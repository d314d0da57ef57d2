#pragma once
// Class attributes the engine reads from script components: at most one per game object
// (ZorvaEngine.DisallowMultipleComponent), components that must come along (ZorvaEngine.RequireComponent,
// up to three types) and a default execution order (ZorvaEngine.DefaultExecutionOrder).

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Invoke.h"

#include <cstdint>

namespace ZorvaEngine
{
class DisallowMultipleComponent final : public Tarvik::Attribute
{
    TARVIK_CLASS(DisallowMultipleComponent, Tarvik::Attribute)
};

class RequireComponent final : public Tarvik::Attribute
{
    TARVIK_CLASS(RequireComponent, Tarvik::Attribute)

public:
    Tarvik::SystemType* m_Type0 = nullptr;
    Tarvik::SystemType* m_Type1 = nullptr;
    Tarvik::SystemType* m_Type2 = nullptr;
};

class DefaultExecutionOrder final : public Tarvik::Attribute
{
    TARVIK_CLASS(DefaultExecutionOrder, Tarvik::Attribute)

public:
    DefaultExecutionOrder() = default;
    explicit DefaultExecutionOrder(int32_t order) : m_Order(order) {}
    int32_t get_order() const { return m_Order; }

    int32_t m_Order = 0;
};
} // namespace ZorvaEngine

#pragma once
// Class attributes the engine reads from script components: at most one per game object
// (ZorvaEngine.DisallowMultipleComponent), components that must come along (ZorvaEngine.RequireComponent,
// up to three types), a default execution order (ZorvaEngine.DefaultExecutionOrder) and the two execute-mode
// markers (ZorvaEngine.ExecuteAlways, ZorvaEngine.ExecuteInEditMode). Null types are stored as given.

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
    RequireComponent() = default;
    explicit RequireComponent(Tarvik::SystemType* requiredComponent) : m_Type0(requiredComponent) {}
    RequireComponent(Tarvik::SystemType* requiredComponent, Tarvik::SystemType* requiredComponent2)
        : m_Type0(requiredComponent), m_Type1(requiredComponent2)
    {
    }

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

class ExecuteAlways final : public Tarvik::Attribute
{
    TARVIK_CLASS(ExecuteAlways, Tarvik::Attribute)
};

class ExecuteInEditMode final : public Tarvik::Attribute
{
    TARVIK_CLASS(ExecuteInEditMode, Tarvik::Attribute)
};
} // namespace ZorvaEngine

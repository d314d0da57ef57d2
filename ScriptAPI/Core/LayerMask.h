#pragma once
// ZorvaEngine.LayerMask: a 32-bit mask of layers, converted to and from int unchanged, and the lookup of a
// layer's number by name. ZorvaEngine.SortingLayer: the value of a sorting layer from its unique ID. Layer
// names and sorting layers are the tag manager's; nothing is kept on this side.

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
struct LayerMask
{
    TARVIK_STRUCT(LayerMask)
    int32_t m_Mask;

    int32_t get_value() const { return m_Mask; }
    void set_value(int32_t value) { m_Mask = value; }
    static int32_t ToInt(LayerMask mask) { return mask.m_Mask; }
    static LayerMask FromInt(int32_t value) { return LayerMask{value}; }

    // The layer's number; -1 for a name (or null) that is not a layer.
    static int32_t NameToLayer(Tarvik::String* layerName);
};

class SortingLayer final : public Tarvik::Object
{
    TARVIK_CLASS(SortingLayer, Tarvik::Object)

public:
    // The layer's position counted from the default sorting layer; 0 for 0 and for an unknown ID.
    static int32_t GetLayerValueFromID(int32_t id);
};
} // namespace ZorvaEngine

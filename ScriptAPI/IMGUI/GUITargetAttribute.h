#pragma once
// ZorvaEngine.GUITargetAttribute: marks an OnGUI method with the displays it draws on (bit i for display i).
// The GUI manager asks for the mask through GetGUITargetAttrValue when a script component joins.

#include "Tarvik/Invoke.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class GUITargetAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(GUITargetAttribute, Tarvik::Attribute)

public:
    GUITargetAttribute() = default;
    explicit GUITargetAttribute(int32_t mask) : displayMask(mask) {}

    // The mask of the first GUITargetAttribute on the type's instance method of that name; -1 without the
    // method or the attribute.
    static int32_t GetGUITargetAttrValue(Tarvik::Object* type, Tarvik::String* method);

    int32_t displayMask = 0;
};
} // namespace ZorvaEngine

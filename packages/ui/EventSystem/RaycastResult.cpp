/*
 * Holds the outcome of one raycast and can test, reset and describe it. A result counts as valid
 * only with both a hit object and the raycaster that found it, and ToString relies on that test
 * before it calls the raycaster.
 */
#include "packages/ui/EventSystem/RaycastResult.h"

#include "packages/ui/EventSystem/BaseRaycaster.h"

#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
namespace
{
// A null object and an object whose ToString returns null both give the word null, so callers can
// join the text without checking.
std::string DescriptionOf(Tarvik::Object* object)
{
    if (object == nullptr)
        return "null";
    Tarvik::String* text = object->ToString();
    return text != nullptr ? text->ToUtf8() : std::string("null");
}
// std::to_string writes six decimals, so (1.5, 0, 2) becomes "(1.500000, 0.000000, 2.000000)".
std::string DescriptionOf(Vector3 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
} // namespace

bool RaycastResult::get_isValid() const
{
    // Uses the engine's own conversion to bool for both references instead of comparing raw
    // pointers with null.
    return ZorvaEngine::Object::op_Implicit(module) && ZorvaEngine::Object::op_Implicit(m_GameObject);
}

void RaycastResult::Clear()
{
    // With these two references gone, get_isValid returns false, whatever the numbers below hold.
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0;
    index = 0;
    depth = 0;
    sortingLayer = 0;
    sortingOrder = 0;
    worldPosition = Vector3(0, 0, 0);
    // The normal is reset to a unit vector along y, not to zero, so it still has a direction after
    // a reset.
    worldNormal = Vector3(0, 1, 0);
    screenPosition = Vector2(0, 0);
}

Tarvik::String* RaycastResult::ToString() const
{
    // Has to come first, since the text below calls through module to get its two priorities.
    if (!get_isValid())
        return Tarvik::String::New("");
    const std::string text =
        "Hit: " + DescriptionOf(m_GameObject) + "\nRaycaster: " + DescriptionOf(module) + "\nDistance: " + std::to_string(distance) +
        "\nIndex: " + std::to_string(index) + "\nDepth: " + std::to_string(depth) +
        "\nWorld normal: " + DescriptionOf(worldNormal) + "\nWorld position: " + DescriptionOf(worldPosition) +
        "\nScreen position: (" + std::to_string(screenPosition.x) + ", " + std::to_string(screenPosition.y) +
        ")\nRaycaster sort order priority: " + std::to_string(module->get_sortOrderPriority()) +
        "\nRaycaster render order priority: " + std::to_string(module->get_renderOrderPriority()) +
        "\nSorting layer: " + std::to_string(sortingLayer) + "\nSorting order: " + std::to_string(sortingOrder);
    return Tarvik::String::New(text);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::RaycastResult, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "RaycastResult")
{
    using ZorvaEngine::UI::RaycastResult;
    // The hit object is private in the registered description and is reached through
    // get_gameObject and set_gameObject; the other fields carry no such flag.
    r.Field("m_GameObject", &RaycastResult::m_GameObject).Flags(Tarvik::FieldAttributes::Private);
    r.Field("module", &RaycastResult::module);
    r.Field("distance", &RaycastResult::distance);
    r.Field("index", &RaycastResult::index);
    r.Field("depth", &RaycastResult::depth);
    r.Field("sortingLayer", &RaycastResult::sortingLayer);
    r.Field("sortingOrder", &RaycastResult::sortingOrder);
    r.Field("worldPosition", &RaycastResult::worldPosition);
    r.Field("worldNormal", &RaycastResult::worldNormal);
    r.Field("screenPosition", &RaycastResult::screenPosition);
    r.Field("displayIndex", &RaycastResult::displayIndex);
    r.Method("get_gameObject", &RaycastResult::get_gameObject);
    r.Method("set_gameObject", &RaycastResult::set_gameObject);
    r.Method("get_isValid", &RaycastResult::get_isValid);
    r.Method("Clear", &RaycastResult::Clear);
    r.Method("ToString", &RaycastResult::ToString);
}

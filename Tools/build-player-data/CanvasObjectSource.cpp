/*
 * Makes one object with a rect transform, hangs it under the parent if there is one, and lists the
 * object before its transform.
 */
#include "Tools/build-player-data/CanvasObjectSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"

GameObject& AddCentredUIObject(const char* name, GameObject* parent, float x, float y, float width, float height,
                               std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "RectTransform", nullptr);
    auto& rect = static_cast<UI::RectTransform&>(*go.QueryComponent<Transform>());
    // With both anchors on one point, the size delta is the full size and the position counts from
    // that point.
    const Vector2f anchor = parent != nullptr ? Vector2f(0.5f, 0.5f) : Vector2f(0, 0);
    if (parent != nullptr)
        rect.SetParent(parent->QueryComponent<Transform>());
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetAnchoredPosition(Vector2f(x, y));
    rect.SetSizeDelta(Vector2f(width, height));
    objects.push_back(&go);
    objects.push_back(&rect);
    return go;
}

#include "packages/ui/DropdownList.h"

#include "packages/ui/Button.h"
#include "packages/ui/Core/AddGraphic.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/Image.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Array.h"
#include "Tarvik/String.h"

#include <string>

namespace ZorvaEngine::UI::DropdownList
{
namespace
{
void LogTemplateFault(Object* context, const std::string& message)
{
    Debug::LogError(Tarvik::String::New(message.c_str()), context);
}

std::string NameOf(Object* object)
{
    return Object::op_Implicit(object) ? object->get_name()->ToUtf8() : std::string("null");
}

// On the toggle's object or below it.
bool InsideItem(Component* part, Toggle* toggle)
{
    return !Object::op_Implicit(part) || part->get_transform()->IsChildOf(toggle->get_transform());
}

template <class T> T* GetOrAdd(GameObject* go)
{
    T* found = go->GetComponent<T>();
    return Object::op_Implicit(found) ? found : go->AddComponent<T>();
}
} // namespace

Toggle* CheckTemplate(Object* dropdown, RectTransform* templateRect, Component* itemText, Component* itemImage)
{
    if (!Object::op_Implicit(templateRect))
    {
        LogTemplateFault(dropdown, "The dropdown " + NameOf(dropdown) + " has no template: its list cannot open.");
        return nullptr;
    }
    GameObject* templateObject = templateRect->get_gameObject();
    templateObject->SetActive(true);
    auto* toggle = templateRect->GetComponentInChildren<Toggle>();
    std::string fault;
    if (!Object::op_Implicit(toggle) || toggle->get_transform() == static_cast<Transform*>(templateRect))
        fault = "The dropdown template " + NameOf(templateObject) +
                " needs a toggle on an object below it to copy for each option.";
    else if (Tarvik::As<RectTransform>(toggle->get_transform()->get_parent()) == nullptr)
        fault = "The toggle of the dropdown template " + NameOf(templateObject) +
                " must have a parent with a rect transform.";
    else if (!InsideItem(itemText, toggle))
        fault = "The item text of the dropdown template " + NameOf(templateObject) +
                " must be on its toggle's object or below it.";
    else if (!InsideItem(itemImage, toggle))
        fault = "The item image of the dropdown template " + NameOf(templateObject) +
                " must be on its toggle's object or below it.";
    if (fault.empty())
        return toggle;
    LogTemplateFault(templateRect, fault);
    templateObject->SetActive(false);
    return nullptr;
}

void PrepareTemplate(GameObject* templateObject)
{
    auto* canvas = GetOrAdd<Canvas>(templateObject);
    canvas->set_overrideSorting(true);
    canvas->set_sortingOrder(kListSortingOrder);
    GetOrAdd<GraphicRaycaster>(templateObject);
    GetOrAdd<CanvasGroup>(templateObject);
    templateObject->SetActive(false);
}

Canvas* FindRootCanvas(Component* from)
{
    Tarvik::Array<Component*>* canvases = from->GetComponentsInParent(Tarvik::TypeOf<Canvas>(), false);
    if (canvases == nullptr || canvases->Length() == 0)
        return nullptr;
    for (int32_t i = 0; i < canvases->Length(); ++i)
    {
        auto* canvas = Tarvik::Cast<Canvas>((*canvases)[i]);
        if (canvas->get_isRootCanvas())
            return canvas;
    }
    return Tarvik::Cast<Canvas>((*canvases)[canvases->Length() - 1]);
}

RowMetrics MeasureRows(RectTransform* content, RectTransform* itemTemplate)
{
    const Rect contentRect = content->get_rect();
    const Rect itemRect = itemTemplate->get_rect();
    const Vector3 local = itemTemplate->get_localPosition();
    const Vector2 position(local.x, local.y);
    return RowMetrics{itemRect.get_min() - contentRect.get_min() + position,
                      itemRect.get_max() - contentRect.get_max() + position, itemRect.get_size()};
}

void LinkRows(Toggle* previous, Toggle* current)
{
    Navigation before = previous->get_navigation();
    Navigation after = current->get_navigation();
    before.set_mode(Navigation::Mode::Explicit);
    after.set_mode(Navigation::Mode::Explicit);
    before.set_selectOnDown(current);
    before.set_selectOnRight(current);
    after.set_selectOnLeft(previous);
    after.set_selectOnUp(previous);
    previous->set_navigation(before);
    current->set_navigation(after);
}

void FitList(RectTransform* list, RectTransform* content, const RowMetrics& metrics, int32_t rowCount)
{
    Vector2 size = content->get_sizeDelta();
    size.y = metrics.offsetMin.y + metrics.itemSize.y * float(rowCount) - metrics.offsetMax.y;
    content->set_sizeDelta(size);
    const float extra = list->get_rect().get_height() - content->get_rect().get_height();
    if (extra > 0)
        list->set_sizeDelta(list->get_sizeDelta() - Vector2(0, extra));
}

void KeepOnCanvas(RectTransform* list, Canvas* rootCanvas)
{
    auto* rootRect = Tarvik::As<RectTransform>(rootCanvas->get_transform());
    if (rootRect == nullptr)
        return;
    auto* corners = Tarvik::Array<Vector3>::New(4);
    list->GetWorldCorners(corners);
    const Rect bounds = rootRect->get_rect();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float low = axis == 0 ? bounds.get_xMin() : bounds.get_yMin();
        const float high = axis == 0 ? bounds.get_xMax() : bounds.get_yMax();
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector3 corner = rootRect->InverseTransformPoint((*corners)[i]);
            const float v = axis == 0 ? corner.x : corner.y;
            if ((v < low && !Mathf::Approximately(v, low)) || (v > high && !Mathf::Approximately(v, high)))
            {
                RectTransformUtility::MirrorLayoutOnAxis(list, axis, false, false);
                break;
            }
        }
    }
}

void PlaceRow(RectTransform* row, const RowMetrics& metrics, int32_t index, int32_t count)
{
    Vector2 anchorMin = row->get_anchorMin();
    Vector2 anchorMax = row->get_anchorMax();
    anchorMin.y = anchorMax.y = 0;
    row->set_anchorMin(anchorMin);
    row->set_anchorMax(anchorMax);
    Vector2 position = row->get_anchoredPosition();
    position.y = metrics.offsetMin.y + metrics.itemSize.y * float(count - 1 - index) +
                 metrics.itemSize.y * row->get_pivot().y;
    row->set_anchoredPosition(position);
    Vector2 size = row->get_sizeDelta();
    size.y = metrics.itemSize.y;
    row->set_sizeDelta(size);
}

int32_t OptionIndexOf(Toggle* toggle)
{
    Transform* own = toggle->get_transform();
    Transform* parent = own->get_parent();
    if (parent == nullptr)
        return -1;
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (parent->GetChild(i) == own)
            return i - 1;
    return -1;
}

Tarvik::String* RowName(int32_t index, Tarvik::String* text)
{
    std::string name = "Item " + std::to_string(index);
    if (text != nullptr)
        name += ": " + text->ToUtf8();
    return Tarvik::String::New(name.c_str());
}

void ShowSprite(Image* image, Sprite* sprite)
{
    image->set_sprite(sprite);
    image->set_enabled(Object::op_Implicit(sprite));
}

GameObject* NewBlocker(Canvas* rootCanvas, GameObject* list, Events::EventCallback* onClick)
{
    auto* blocker = Tarvik::New<GameObject>(Tarvik::String::New(kBlockerName));
    auto* rect = blocker->AddComponent<RectTransform>();
    rect->SetParent(rootCanvas->get_transform(), false);
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
    auto* canvas = blocker->AddComponent<Canvas>();
    canvas->set_overrideSorting(true);
    auto* listCanvas = list->GetComponent<Canvas>();
    canvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    canvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);
    blocker->AddComponent<GraphicRaycaster>();
    AddGraphic<Image>(blocker)->set_color(Color(0, 0, 0, 0));
    blocker->AddComponent<Button>()->get_onClick()->AddListener(onClick);
    return blocker;
}
} // namespace ZorvaEngine::UI::DropdownList

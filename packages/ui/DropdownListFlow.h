#pragma once
// The dropdown steps both controls (this package's and the text package's) share, written once: the chosen
// value and its caption, the template's one-time check, and opening and closing the list. Each control lends
// its fields, row and option records and overridable steps through a small `Parts` adapter of its own:
//   control                                  the dropdown (a selectable)
//   List(), Blocker(), Value(), TemplateValid()  references to its fields
//   Rows(), Options(), Template(), ValueChanged(), EmptyOption()
//   CaptionLabel(), CaptionIcon(), ItemLabel(), ItemIcon()
//   CreateList, DestroyList, CreateRow, DestroyRow, CreateBlocker, DestroyBlocker: the control's own steps
//   Fade(duration, from, to), FadeTo(duration, to), FadeTime(), DestroyAfter(delay), Refresh(), ValidateTemplate(),
//   OnItemToggled(toggle): the control's own methods
//   RowRect, RowToggle, RowLabel, RowIcon (references), OptionText, OptionImage: a row's or an option's fields
// Main thread only.

#include "packages/ui/DropdownList.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/List.h"

#include <algorithm>

namespace ZorvaEngine::UI::DropdownList
{
// The caption shows the chosen option (or the empty one while there are no options).
template <class Parts> void RefreshCaption(const Parts& p)
{
    auto* options = p.Options();
    typename Parts::Option* option = p.EmptyOption();
    if (options->Count() > 0)
        option = (*options)[std::clamp(p.Value(), 0, options->Count() - 1)];
    if (Object::op_Implicit(p.CaptionLabel()))
        p.CaptionLabel()->set_text(option != nullptr && Parts::OptionText(option) != nullptr ? Parts::OptionText(option)
                                                                                             : Tarvik::String::Empty());
    if (Object::op_Implicit(p.CaptionIcon()))
        ShowSprite(p.CaptionIcon(), option != nullptr ? Parts::OptionImage(option) : nullptr);
}

// While playing, the same value or an empty option list changes nothing; the value is clamped to the options.
template <class Parts> void SetValue(const Parts& p, int32_t value, bool notify)
{
    const int32_t count = p.Options()->Count();
    if (Application::get_isPlaying() && (value == p.Value() || count == 0))
        return;
    p.Value() = std::clamp(value, 0, std::max(count - 1, 0));
    p.Refresh();
    if (notify)
    {
        UISystemProfilerApi::AddMarker(Tarvik::String::New(kValueMarker), p.control);
        p.ValueChanged()->Invoke(p.Value());
    }
}

// The template's check: its toggle gets the row component every row is cloned with.
template <class Parts> void ValidateTemplate(const Parts& p)
{
    using Row = typename Parts::Row;
    p.TemplateValid() = false;
    Toggle* toggle = CheckTemplate(p.control, p.Template(), p.ItemLabel(), p.ItemIcon());
    if (toggle == nullptr)
        return;
    Row* row = toggle->get_gameObject()->template AddComponent<Row>();
    Parts::RowLabel(row) = p.ItemLabel();
    Parts::RowIcon(row) = p.ItemIcon();
    Parts::RowToggle(row) = toggle;
    Parts::RowRect(row) = Tarvik::Cast<RectTransform>(toggle->get_transform());
    PrepareTemplate(p.Template()->get_gameObject());
    p.TemplateValid() = true;
}

template <class Parts>
typename Parts::Row* AddListRow(const Parts& p, typename Parts::Option* option, typename Parts::Row* itemTemplate,
                                Tarvik::List<typename Parts::Row*>* rows)
{
    typename Parts::Row* row = p.CreateRow(itemTemplate);
    Parts::RowRect(row)->SetParent(Parts::RowRect(itemTemplate)->get_parent(), false);
    row->get_gameObject()->SetActive(true);
    row->get_gameObject()->set_name(RowName(rows->Count(), Parts::OptionText(option)));
    if (Object::op_Implicit(Parts::RowToggle(row)))
        Parts::RowToggle(row)->set_isOn(false);
    if (Object::op_Implicit(Parts::RowLabel(row)))
        Parts::RowLabel(row)->set_text(Parts::OptionText(option));
    if (Object::op_Implicit(Parts::RowIcon(row)))
        ShowSprite(Parts::RowIcon(row), Parts::OptionImage(option));
    rows->Add(row);
    return row;
}

// A row's toggle stays on; its option becomes the value (with the event) and the list closes.
template <class Parts> void ChooseRow(const Parts& p, Toggle* toggle)
{
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    const int32_t index = OptionIndexOf(toggle);
    if (index < 0)
        return;
    SetValue(p, index, true);
    p.control->Hide();
}

// Opens the list: refused while one is open (or still fading out), without a root canvas or a usable template.
template <class Parts> void ShowList(const Parts& p)
{
    using Row = typename Parts::Row;
    if (!p.control->IsActive() || !p.control->IsInteractable() || p.List() != nullptr)
        return;
    Canvas* rootCanvas = FindRootCanvas(p.control);
    if (rootCanvas == nullptr)
        return;
    if (!p.TemplateValid())
    {
        p.ValidateTemplate();
        if (!p.TemplateValid())
            return;
    }

    RectTransform* templateRect = p.Template();
    GameObject* templateObject = templateRect->get_gameObject();
    templateObject->SetActive(true);
    templateObject->template GetComponent<Canvas>()->set_sortingLayerID(rootCanvas->get_sortingLayerID());

    GameObject* list = p.List() = p.CreateList(templateObject);
    list->set_name(Tarvik::String::New(kListName));
    list->SetActive(true);
    auto* listRect = Tarvik::Cast<RectTransform>(list->get_transform());
    listRect->SetParent(templateRect->get_transform()->get_parent(), false);

    Row* itemTemplate = list->template GetComponentInChildren<Row>();
    auto* content = Tarvik::Cast<RectTransform>(Parts::RowRect(itemTemplate)->get_parent());
    itemTemplate->get_gameObject()->SetActive(true);
    const RowMetrics metrics = MeasureRows(content, Parts::RowRect(itemTemplate));

    Tarvik::List<Row*>* rows = p.Rows();
    rows->Clear();
    Toggle* previous = nullptr;
    auto* options = p.Options();
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        Row* row = AddListRow(p, (*options)[i], itemTemplate, rows);
        if (row == nullptr)
            continue;
        Toggle* toggle = Parts::RowToggle(row);
        toggle->set_isOn(i == p.Value());
        toggle->onValueChanged->AddListener(Toggle::ToggleEvent::Callback::FromLambda<Toggle::ToggleEvent::Callback>(
            [p, toggle](bool) { p.OnItemToggled(toggle); }));
        if (toggle->get_isOn())
            toggle->Select();
        if (previous != nullptr)
            LinkRows(previous, toggle);
        previous = toggle;
    }

    FitList(listRect, content, metrics, rows->Count());
    KeepOnCanvas(listRect, rootCanvas);
    for (int32_t i = 0; i < rows->Count(); ++i)
        PlaceRow(Parts::RowRect((*rows)[i]), metrics, i, rows->Count());

    p.Fade(p.FadeTime(), 0.0f, 1.0f);
    templateObject->SetActive(false);
    itemTemplate->get_gameObject()->SetActive(false);
    p.Blocker() = p.CreateBlocker(rootCanvas);
}

// Starts closing: the blocker goes at once, the list after its fade; an inactive control keeps the list until
// its disable destroys it.
template <class Parts> void HideList(const Parts& p)
{
    if (p.List() != nullptr)
    {
        p.FadeTo(p.FadeTime(), 0.0f);
        if (p.control->IsActive())
            p.DestroyAfter(p.FadeTime());
    }
    if (p.Blocker() != nullptr)
        p.DestroyBlocker(p.Blocker());
    p.Blocker() = nullptr;
    p.control->Select();
}

template <class Parts> void DestroyListNow(const Parts& p)
{
    Tarvik::List<typename Parts::Row*>* rows = p.Rows();
    for (typename Parts::Row* row : *rows)
        if (Object::op_Implicit(row))
            p.DestroyRow(row);
    rows->Clear();
    if (Object::op_Implicit(p.List()))
        p.DestroyList(p.List());
    p.List() = nullptr;
}
} // namespace ZorvaEngine::UI::DropdownList

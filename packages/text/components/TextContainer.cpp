/*
 * Keeps an obsolete layout component in step with the RectTransform and the text on the same
 * object. A setter stores its value, raises m_hasChanged and calls ContainerChanged, which
 * recomputes the four corners and then writes pivot, size and margins to those two components.
 * OnRectTransformDimensionsChange runs the other way and feeds the transform's size delta and
 * pivot into the same setters. Nothing here lowers m_hasChanged again; whoever consumes it does so
 * through set_hasChanged.
 */
#include "packages/text/components/TextContainer.h"

#include "ScriptAPI/Core/ComponentAttributes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Zorva::Text
{
namespace
{
// Pivots of anchors 0..8: top row, middle row, bottom row, each left to right.
constexpr ZorvaEngine::Vector2 kAnchorPivots[9] = {{0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f},
                                                   {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}};
} // namespace

// The size delta that OnRectTransformDimensionsChange treats as "not set by anyone". It is a plain
// mutable static, so changing it affects every container.
ZorvaEngine::Vector2 TextContainer::s_defaultSize{100, 100};

// Walks the table in anchor order and returns the index of the match: (0.5, 0.5) is entry 4 and
// gives 4, while (0.3, 0.5) matches nothing and gives 9.
int32_t TextContainer::AnchorFromPivot(Vector2 pivot)
{
    for (int32_t anchor = 0; anchor < 9; ++anchor)
        if (pivot == kAnchorPivots[anchor])
            return anchor;
    return kNoAnchor;
}

// The bounds test keeps kNoAnchor, which is 9, from reading past the table. The fallback (0, 0) is
// also the pivot of anchor 6, so going from 9 to a pivot and back yields 6.
ZorvaEngine::Vector2 TextContainer::PivotFromAnchor(int32_t anchor)
{
    return anchor >= 0 && anchor < 9 ? kAnchorPivots[anchor] : Vector2(0, 0);
}

void TextContainer::set_pivot(Vector2 value)
{
    if (m_pivot == value)
        return;
    m_pivot = value;
    // The anchor is written directly and not through set_anchorPosition, which would replace the
    // pivot by a table entry: (0.3, 0.5) would become anchor 9 and then pivot (0, 0).
    m_anchorPosition = AnchorFromPivot(value);
    m_hasChanged = true;
    ContainerChanged();
}

void TextContainer::set_anchorPosition(int32_t value)
{
    if (m_anchorPosition == value)
        return;
    m_anchorPosition = value;
    // Stored directly for the same reason as in set_pivot, and so that ContainerChanged runs once
    // per change.
    m_pivot = PivotFromAnchor(value);
    m_hasChanged = true;
    ContainerChanged();
}

void TextContainer::set_rect(Rect value)
{
    if (m_rect == value)
        return;
    m_rect = value;
    m_hasChanged = true;
    ContainerChanged();
}

// Changes the size but keeps the rectangle's minimum corner. It does not call ContainerChanged, so
// a caller finishes its other fields first and then pushes everything in one go.
void TextContainer::SetRectSize(float width, float height)
{
    m_rect = Rect(m_rect.m_XMin, m_rect.m_YMin, width, height);
    m_hasChanged = true;
}

void TextContainer::set_size(Vector2 value)
{
    if (get_size() == value)
        return;
    SetRectSize(value.x, value.y);
    // An explicit size ends the default state of both axes; set_width and set_height each end it
    // for their own axis alone.
    m_isDefaultWidth = false;
    m_isDefaultHeight = false;
    ContainerChanged();
}

// Width and height are set without comparing: a caller may push the same size to refresh the text.
void TextContainer::set_width(float value)
{
    SetRectSize(value, m_rect.m_Height);
    m_isDefaultWidth = false;
    ContainerChanged();
}

void TextContainer::set_height(float value)
{
    SetRectSize(m_rect.m_Width, value);
    m_isDefaultHeight = false;
    ContainerChanged();
}

void TextContainer::set_margins(Vector4 value)
{
    if (m_margins == value)
        return;
    m_margins = value;
    m_hasChanged = true;
    ContainerChanged();
}

// Looks the component up on first use and again whenever the cached one fails the engine's object
// test. The result can still fail that test when the object has no RectTransform, so callers test
// it once more.
ZorvaEngine::RectTransform* TextContainer::get_rectTransform()
{
    if (!ZorvaEngine::Object::op_Implicit(m_rectTransform))
        m_rectTransform = GetComponent<ZorvaEngine::RectTransform>();
    return m_rectTransform;
}

// Cached in the same way as the RectTransform. A container without a text is allowed;
// ContainerChanged then skips the text part.
RGX_TextBase* TextContainer::get_textComponent()
{
    if (!ZorvaEngine::Object::op_Implicit(m_textComponent))
        m_textComponent = GetComponent<RGX_TextBase>();
    return m_textComponent;
}

// Logs the notice and passes the component as context. No layout is pushed here; the first push
// comes from OnEnable.
void TextContainer::Awake()
{
    const std::string line = "The TextContainer on " + get_gameObject()->get_name()->ToUtf8() +
                             " is obsolete: its size, pivot and margins belong on the RectTransform and the text.";
    ZorvaEngine::Debug::LogWarning(Tarvik::String::New(line), this);
}

// Corners are relative to the pivot, in the order bottom left, top left, top right, bottom right.
// A size of 100 by 40 with pivot (0.5, 0) gives (-50, 0), (-50, 40), (50, 40), (50, 0). The
// rectangle's own minimum corner plays no part.
void TextContainer::UpdateCorners()
{
    const float w = m_rect.m_Width, h = m_rect.m_Height, px = m_pivot.x, py = m_pivot.y;
    (*m_corners)[0] = Vector3(-px * w, -py * h, 0);
    (*m_corners)[1] = Vector3(-px * w, (1 - py) * h, 0);
    (*m_corners)[2] = Vector3((1 - px) * w, (1 - py) * h, 0);
    (*m_corners)[3] = Vector3((1 - px) * w, -py * h, 0);
    // The pivot is pushed on every recomputation, also when only the size or the margins changed.
    if (ZorvaEngine::RectTransform* rect = get_rectTransform(); ZorvaEngine::Object::op_Implicit(rect))
        rect->set_pivot(m_pivot);
}

// The single place where the container's state leaves it. The RectTransform and the text are each
// optional, and a missing one does not stop the update of the other.
void TextContainer::ContainerChanged()
{
    UpdateCorners();
    if (ZorvaEngine::RectTransform* rect = get_rectTransform(); ZorvaEngine::Object::op_Implicit(rect))
    {
        rect->set_sizeDelta(get_size());
        rect->set_hasChanged(true);
    }
    if (RGX_TextBase* text = get_textComponent(); ZorvaEngine::Object::op_Implicit(text))
    {
        text->SetVerticesDirty();
        text->set_margin(m_margins);
    }
}

void TextContainer::OnRectTransformDimensionsChange()
{
    ZorvaEngine::RectTransform* rect = get_rectTransform();
    // A missing RectTransform is added and cached at once, because the lines below use rect
    // without a further test.
    if (!ZorvaEngine::Object::op_Implicit(rect))
        m_rectTransform = rect = get_gameObject()->AddComponent<ZorvaEngine::RectTransform>();
    // A size delta equal to the default is not taken over, so the container keeps its own size.
    // With a rectangle of 200 by 50 and a delta of 100 by 100, set_size is skipped and the closing
    // ContainerChanged writes 200 by 50 to the transform.
    if (rect->get_sizeDelta() != s_defaultSize)
        set_size(rect->get_sizeDelta());
    set_pivot(rect->get_pivot());
    m_hasChanged = true;
    // Runs even when both setters found equal values and returned early, so each callback ends
    // with a push.
    ContainerChanged();
}
} // namespace Zorva::Text

namespace
{
// Handed to the registration as a function pointer, so the attribute object is built when the
// registration calls it and not while static data is set up.
Tarvik::Object* ContainerObsolete()
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(Tarvik::String::New(Zorva::Text::TextContainer::kObsoleteNotice));
}
Tarvik::Object* RequiresRectTransform()
{
    return Tarvik::New<ZorvaEngine::RequireComponent>(Tarvik::TypeOf<ZorvaEngine::RectTransform>());
}
} // namespace

// The strings are the names under which the runtime knows the members, and they are independent of
// the C++ names: s_defaultSize is registered as "k_defaultSize". Renaming a C++ member therefore
// must not change its string by accident.
TARVIK_REGISTER(Zorva::Text::TextContainer, Zorva::Text::kTextImage, "Zorva.Text", "TextContainer")
{
    using T = Zorva::Text::TextContainer;
    using ZorvaEngine::SerializeField;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Attribute<Tarvik::ObsoleteAttribute>(&ContainerObsolete);
    r.Attribute<ZorvaEngine::RequireComponent>(&RequiresRectTransform);
    r.StaticField("k_defaultSize", &T::s_defaultSize).Flags(kPrivate | Tarvik::FieldAttributes::Static);
    r.Field("m_hasChanged", &T::m_hasChanged).Flags(kPrivate);
    // Pivot, anchor, rectangle and margins carry SerializeField; flags, corners and cached
    // components are registered as private only. Pivot and anchor are separate fields even though
    // the setters derive one from the other.
    r.Field("m_pivot", &T::m_pivot).Attribute<SerializeField>();
    r.Field("m_anchorPosition", &T::m_anchorPosition).Attribute<SerializeField>();
    r.Field("m_rect", &T::m_rect).Attribute<SerializeField>();
    r.Field("m_isDefaultWidth", &T::m_isDefaultWidth).Flags(kPrivate);
    r.Field("m_isDefaultHeight", &T::m_isDefaultHeight).Flags(kPrivate);
    r.Field("m_isAutoFitting", &T::m_isAutoFitting).Flags(kPrivate);
    r.Field("m_corners", &T::m_corners).Flags(kPrivate);
    r.Field("m_worldCorners", &T::m_worldCorners).Flags(kPrivate);
    r.Field("m_margins", &T::m_margins).Attribute<SerializeField>();
    r.Field("m_rectTransform", &T::m_rectTransform).Flags(kPrivate);
    r.Field("m_textComponent", &T::m_textComponent).Flags(kPrivate);
    r.Method("get_hasChanged", &T::get_hasChanged);
    r.Method("set_hasChanged", &T::set_hasChanged);
    r.Method("get_pivot", &T::get_pivot);
    r.Method("set_pivot", &T::set_pivot);
    r.Method("get_anchorPosition", &T::get_anchorPosition);
    r.Method("set_anchorPosition", &T::set_anchorPosition);
    r.Method("get_rect", &T::get_rect);
    r.Method("set_rect", &T::set_rect);
    r.Method("get_size", &T::get_size);
    r.Method("set_size", &T::set_size);
    r.Method("get_width", &T::get_width);
    r.Method("set_width", &T::set_width);
    r.Method("get_height", &T::get_height);
    r.Method("set_height", &T::set_height);
    r.Method("get_isDefaultWidth", &T::get_isDefaultWidth);
    r.Method("get_isDefaultHeight", &T::get_isDefaultHeight);
    r.Method("get_isAutoFitting", &T::get_isAutoFitting);
    r.Method("set_isAutoFitting", &T::set_isAutoFitting);
    r.Method("get_corners", &T::get_corners);
    r.Method("get_worldCorners", &T::get_worldCorners);
    r.Method("get_margins", &T::get_margins);
    r.Method("set_margins", &T::set_margins);
    r.Method("get_rectTransform", &T::get_rectTransform);
    r.Method("get_textComponent", &T::get_textComponent);
    r.Method("Awake", &T::Awake);
    r.Method("OnEnable", &T::OnEnable);
    r.Method("OnDisable", &T::OnDisable);
    r.Method("OnRectTransformDimensionsChange", &T::OnRectTransformDimensionsChange);
}

// What a text answers about its size: the preferred width and height the UI layout asks for, from the measuring
// pass and cached until a component marks them dirty; the rendered size and the bounds, from the character
// records of the last layout on every call (they describe the text as last drawn, not as currently set).

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Object.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <algorithm>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Bounds;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

bool SizesHaveSettings()
{
    return RGX_PackageSettings::GetSettings() != nullptr;
}

Bounds SizesFromExtents(Vector2 min, Vector2 max)
{
    return Bounds(Vector3((min.x + max.x) / 2, (min.y + max.y) / 2, 0), Vector3(max.x - min.x, max.y - min.y, 0));
}
} // namespace

// Every measuring run starts from the largest size the text may take and a fresh auto-size search.
namespace
{
float SizesPrepareRun(RGX_TextBase& t)
{
    t.m_autoSizeHigh = t.m_autoSizeMaximum;
    t.m_autoSizeLow = t.m_autoSizeMinimum;
    t.m_widthSqueezeStep = 0.0f;
    t.m_layoutRecursionDepth = 0;
    return t.m_enableAutoSizing ? t.m_autoSizeMaximum : t.m_fontSize;
}

void SizesConvertInput(RGX_TextBase& t)
{
    if (!t.m_isInputParsingRequired && !t.m_wasTruncated)
        return;
    t.m_measuringPreferred = true;
    t.ParseInputText();
}
} // namespace

float RGX_TextBase::get_preferredWidth()
{
    if (m_isPreferredWidthDirty)
        m_preferredWidth = GetPreferredWidth();
    return m_preferredWidth;
}

float RGX_TextBase::get_preferredHeight()
{
    if (m_isPreferredHeightDirty)
        m_preferredHeight = GetPreferredHeight();
    return m_preferredHeight;
}

float RGX_TextBase::GetPreferredWidth()
{
    if (!SizesHaveSettings())
        return 0.0f;
    const float size = SizesPrepareRun(*this);
    SizesConvertInput(*this);
    const float width = ComputePreferredValues(size, kLargePositiveVector, true).x;
    m_isPreferredWidthDirty = false;
    return width;
}

float RGX_TextBase::GetPreferredHeight()
{
    if (!SizesHaveSettings())
        return 0.0f;
    const float size = SizesPrepareRun(*this);
    const Vector2 margin(m_innerWidth != 0.0f ? m_innerWidth : kLargePositiveFloat, kLargePositiveFloat);
    SizesConvertInput(*this);
    const float height = ComputePreferredValues(size, margin, !m_enableAutoSizing).y;
    m_isPreferredHeightDirty = false;
    return height;
}

float RGX_TextBase::GetPreferredWidth(Vector2 margin)
{
    const float size = SizesPrepareRun(*this);
    return ComputePreferredValues(size, margin, true).x;
}

float RGX_TextBase::GetPreferredHeight(Vector2 margin)
{
    const float size = SizesPrepareRun(*this);
    return ComputePreferredValues(size, margin, true).y;
}

Vector2 RGX_TextBase::GetPreferredValues()
{
    SizesConvertInput(*this);
    const float width = GetPreferredWidth();
    return Vector2(width, GetPreferredHeight());
}

Vector2 RGX_TextBase::GetPreferredValues(float width, float height)
{
    SizesConvertInput(*this);
    const Vector2 margin(width, height);
    const float x = GetPreferredWidth(margin);
    return Vector2(x, GetPreferredHeight(margin));
}

Vector2 RGX_TextBase::GetPreferredValues(Tarvik::String* text)
{
    return GetPreferredValues(text, kLargePositiveVector.x, kLargePositiveVector.y);
}

Vector2 RGX_TextBase::GetPreferredValues(Tarvik::String* text, float width, float height)
{
    // The set-up of the characters reads the settings' fallbacks.
    if (!SizesHaveSettings())
        return Vector2(0, 0);
    m_measuringPreferred = true;
    StringToParseBuffer(text);
    // The set-up asks for the text's own input to be converted again before its next layout.
    PrepareCharacters(m_parseBuffer);
    const Vector2 margin(width, height);
    const float x = GetPreferredWidth(margin);
    return Vector2(x, GetPreferredHeight(margin));
}

Vector2 RGX_TextBase::GetRenderedValues()
{
    const Vector3 size = GetTextBounds().get_size();
    return Vector2(size.x, size.y);
}

Vector2 RGX_TextBase::GetRenderedValues(bool onlyVisible)
{
    const Vector3 size = GetTextBounds(onlyVisible).get_size();
    return Vector2(size.x, size.y);
}

Bounds RGX_TextBase::GetTextBounds()
{
    if (m_textInfo == nullptr || m_textInfo->characterInfo == nullptr ||
        m_textInfo->characterCount > m_textInfo->characterInfo->Length())
        return Bounds();
    Vector2 min = kLargePositiveVector;
    Vector2 max = kLargeNegativeVector;
    for (int32_t i = 0; i < m_textInfo->characterCount; ++i)
    {
        const RGX_CharacterInfo& c = (*m_textInfo->characterInfo)[i];
        if (!c.visible)
            continue;
        min.x = std::min(min.x, c.bottomLeft.x);
        min.y = std::min(min.y, c.descender);
        max.x = std::max(max.x, c.xAdvance);
        max.y = std::max(max.y, c.ascender);
    }
    return SizesFromExtents(min, max);
}

Bounds RGX_TextBase::GetTextBounds(bool onlyVisible)
{
    if (m_textInfo == nullptr)
        return Bounds();
    Vector2 min = kLargePositiveVector;
    Vector2 max = kLargeNegativeVector;
    // A count past the records (left by a layout that failed) stops at the last record instead of raising.
    const int32_t records = m_textInfo->characterInfo == nullptr ? 0 : m_textInfo->characterInfo->Length();
    const int32_t count = std::min(m_textInfo->characterCount, records);
    for (int32_t i = 0; i < count; ++i)
    {
        const RGX_CharacterInfo& c = (*m_textInfo->characterInfo)[i];
        if (onlyVisible && (i > m_maxVisibleCharacters || c.lineNumber > m_maxVisibleLines))
            break;
        if (onlyVisible && !c.visible)
            continue;
        min.x = std::min(min.x, c.origin);
        min.y = std::min(min.y, c.descender);
        max.x = std::max(max.x, c.xAdvance);
        max.y = std::max(max.y, c.ascender);
    }
    return SizesFromExtents(min, max);
}

Bounds RGX_TextBase::get_textBounds()
{
    return m_textInfo == nullptr ? Bounds() : GetTextBounds();
}

Bounds RGX_TextBase::get_bounds()
{
    return ZorvaEngine::Object::op_Implicit(get_mesh()) ? CombinedBounds() : Bounds();
}
} // namespace Zorva::Text

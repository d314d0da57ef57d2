/*
 * Draws a texture as one quad over the graphic's rect and can size that rect to the texture. The
 * setters only store a changed value and mark what depends on it dirty; OnPopulateMesh later
 * builds the quad from the stored state. Drawing and native sizing both ask get_mainTexture, so
 * they agree on the texture even when a fallback is in use.
 */
#include "packages/ui/Core/RawImage.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
RawImage::RawImage()
{
    // The quad comes from the VertexHelper form of OnPopulateMesh; the Mesh form merely forwards
    // to the base class.
    useLegacyMeshGeneration = false;
}

Texture* RawImage::get_mainTexture()
{
    if (ZorvaEngine::Object::op_Implicit(m_Texture))
        return m_Texture;
    Material* material = get_material();
    if (ZorvaEngine::Object::op_Implicit(material))
    {
        Texture* texture = material->get_mainTexture();
        if (ZorvaEngine::Object::op_Implicit(texture))
            return texture;
    }
    return s_WhiteTexture;
}

void RawImage::set_texture(Texture* value)
{
    if (ZorvaEngine::Object::op_Equality(m_Texture, value))
        return;
    m_Texture = value;
    // The vertices depend on the texture too, since OnPopulateMesh scales the uv by its size and
    // texel size.
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.get_x() == value.get_x() && m_UVRect.get_y() == value.get_y() &&
        m_UVRect.get_width() == value.get_width() && m_UVRect.get_height() == value.get_height())
        return;
    m_UVRect = value;
    // The uv rectangle enters only the vertices, so the material is left alone.
    SetVerticesDirty();
}

void RawImage::SetNativeSize()
{
    Texture* tex = get_mainTexture();
    if (!ZorvaEngine::Object::op_Implicit(tex))
        return;
    // Only the shown part counts: a 256 x 128 texture with a uv rectangle 0.5 wide and 1 high
    // gives 128 x 128.
    const int32_t w = Mathf::RoundToInt(float(tex->get_width()) * m_UVRect.get_width());
    const int32_t h = Mathf::RoundToInt(float(tex->get_height()) * m_UVRect.get_height());
    RectTransform* rect = get_rectTransform();
    // sizeDelta is measured relative to the anchors, so they are brought together first; with
    // stretched anchors it would be added to their distance.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(float(w), float(h)));
}

void RawImage::OnPopulateMesh(VertexHelper* vh)
{
    Texture* tex = get_mainTexture();
    // Cleared before the texture check, so that a graphic without a texture ends with an empty
    // mesh instead of old vertices.
    vh->Clear();
    if (!ZorvaEngine::Object::op_Implicit(tex))
        return;
    const Rect r = GetPixelAdjustedRect();
    const float left = r.get_x(), bottom = r.get_y(), right = r.get_x() + r.get_width(),
                top = r.get_y() + r.get_height();
    const Vector2 texelSize = tex->get_texelSize();
    // With a texel size of 1 / width the factor is 1 and the uv pass through unchanged.
    const float scaleX = float(tex->get_width()) * texelSize.x;
    const float scaleY = float(tex->get_height()) * texelSize.y;
    const Color32 color32 = Color32::ImplicitFromColor(get_color());
    const float uMin = m_UVRect.get_xMin(), uMax = m_UVRect.get_xMax();
    const float vMin = m_UVRect.get_yMin(), vMax = m_UVRect.get_yMax();
    vh->AddVert(Vector3(left, bottom, 0), color32, Vector2(uMin * scaleX, vMin * scaleY));
    vh->AddVert(Vector3(left, top, 0), color32, Vector2(uMin * scaleX, vMax * scaleY));
    vh->AddVert(Vector3(right, top, 0), color32, Vector2(uMax * scaleX, vMax * scaleY));
    vh->AddVert(Vector3(right, bottom, 0), color32, Vector2(uMax * scaleX, vMin * scaleY));
    // The vertices run bottom left, top left, top right, bottom right; the two triangles share the
    // diagonal from 0 to 2.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::RawImage, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "RawImage")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::RawImage;
    r.Constructor<>();
    r.Field("m_Texture", &RawImage::m_Texture).Attribute<SerializeField>();
    r.Field("m_UVRect", &RawImage::m_UVRect).Attribute<SerializeField>();
    r.Method("get_mainTexture", &RawImage::get_mainTexture);
    r.Method("get_texture", &RawImage::get_texture);
    r.Method("set_texture", &RawImage::set_texture);
    r.Method("get_uvRect", &RawImage::get_uvRect);
    r.Method("set_uvRect", &RawImage::set_uvRect);
    r.Method("SetNativeSize", &RawImage::SetNativeSize);
}

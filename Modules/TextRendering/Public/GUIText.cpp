/*
 * Draws a string on the screen and computes the pixel rectangle it covers. Drawing and measuring
 * both resolve a font first, with the built-in font as fallback, because the layout step takes the
 * font by reference; they then fetch the generated text mesh and the offset for its anchor and
 * alignment. Two placement modes exist, chosen by m_PixelCorrect: whole pixels, or normalised
 * coordinates scaled by the transform. The placement arithmetic is written out in both
 * RenderGUIElement and GetScreenRect, so a change to one must be made in the other or the reported
 * rectangle leaves the drawn text.
 */
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

#include <cmath>

namespace TextRenderingPrivate
{
ZORVA_IMPLEMENT_OBJECT(GUIText, 132, kTypeNoFlags)

template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the serialized layout, so a field that is added, moved or
    // retyped changes the format that version 3 stands for. The Align calls follow the string and
    // the closing pair of bools, whose byte lengths can leave the stream off a boundary.
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(GUIText)

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}

// Sets the same values as the member initialisers in the class, so the two lists have to be
// changed together.
void GUIText::Reset()
{
    Super::Reset();
    m_Text.clear();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelOffset = Vector2f(0, 0);
    m_LineSpacing = 1;
    m_TabSize = 4;
    m_Font = nullptr;
    m_Material = nullptr;
    m_FontSize = 0;
    m_FontStyle = 0;
    m_Color = ColorRGBA32(255, 255, 255, 255);
    m_PixelCorrect = true;
    m_RichText = true;
}

// Fills the gaps in a fixed order: the component's own font and material, then the default
// material of that font, then the built-in font and its material. A material set without a font is
// therefore kept and paired with the built-in font. On false the outputs may be half filled and
// must not be used.
bool GUIText::GetFontAndMaterial(TextRendering::Font*& font, Material*& material)
{
    font = m_Font;
    material = m_Material;
    if (material == nullptr && font != nullptr)
        material = font->GetDefaultMaterial();
    if (font != nullptr && material != nullptr)
        return true;
    // Reached only when something is still missing, so a component with a usable font and material
    // never depends on the built-in font being loadable.
    TextRendering::Font* builtin = TextRendering::Font::GetDefaultFont();
    if (builtin == nullptr)
    {
        LogString("Couldn't load default font!");
        return false;
    }
    if (font == nullptr)
        font = builtin;
    if (material == nullptr)
        material = builtin->GetDefaultMaterial();
    if (material == nullptr)
    {
        LogString("Couldn't load default font material!");
        return false;
    }
    return true;
}

TextRendering::TextMeshGenerator* GUIText::GetTextMesh(TextRendering::Font& font, Vector2f& offset)
{
    using namespace TextRendering;
    // One UTF-16 unit per UTF-8 byte is always enough room: one to three bytes become one unit and
    // four bytes become two. The units actually written come back in units, which is the length
    // passed on to the layout.
    dynamic_array<uint16_t> text(m_Text.size(), kMemTempAlloc);
    size_t units = 0;
    if (!m_Text.empty())
        ConvertUTF8ToUTF16(m_Text.c_str(), m_Text.size(), text.data(), units);
    TextMeshGenerator* mesh =
        TextMeshGenerator::Get(text.data(), int32_t(units), &font, m_Anchor, m_Alignment, m_RichText, m_PixelCorrect,
                               m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, 1.0f, m_FontStyle, 5);
    const Rectf& rect = mesh->GetTextRect();
    // The anchor offset comes from the generator; the alignment shift is added on top, half the
    // width for centred text and the full width for right-aligned text. In pixel-correct mode the
    // half is rounded to a whole pixel, so a width of 25 shifts by floor(12.5 + 0.5) = 13 and the
    // glyphs stay on the pixel grid.
    offset = mesh->GetTextOffset(Rectf(0, 0, -rect.width, 2 * rect.height));
    if (m_Alignment == kAlignCenter)
        offset.x += m_PixelCorrect ? std::floor(rect.width / 2 + 0.5f) : rect.width / 2;
    else if (m_Alignment == kAlignRight)
        offset.x += rect.width;
    return mesh;
}

void GUIText::RenderGUIElement(const Rectf& screenRect, uint32_t channelMask)
{
    TextRendering::Font* font = nullptr;
    Material* material = nullptr;
    // The early returns here and after the layout come before any device state is touched, so they
    // have nothing to restore.
    if (m_Text.empty() || !GetFontAndMaterial(font, material))
        return;
    Vector2f o;
    TextRendering::TextMeshGenerator* mesh = GetTextMesh(*font, o);
    // Only submesh 0 is drawn below, so a text whose first material has no quads has nothing to
    // show.
    if (mesh->GetQuadsPerMaterial().empty() || mesh->GetQuadsPerMaterial()[0] == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The three matrices are shared device state. They are saved here and put back after the
    // passes, so that later drawing does not inherit this text's projection.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    Matrix4x4f projection, world, identity;
    identity.SetIdentity();
    if (!m_PixelCorrect)
    {
        const Vector3f lossy = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
        const float pixelScale = font->GetImpl().m_PixelScale;
        // The y factor is negative because layout y grows downward while the screen's y grows
        // upward. With a lossy scale of 1 and a pixel scale of 1 the factors are 0.05 and -0.05,
        // so a vertex 2 units down in the layout lands 0.1 below the position, a tenth of the
        // screen height.
        const float kx = lossy.x * pixelScale * 0.05f, ky = lossy.y * pixelScale * -0.05f;
        projection.SetOrtho(0, 1, 0, 1, -1, 100);
        Matrix4x4f scale;
        // Translation times scale puts a vertex v at position.y + ky * (v.y - o.y). The offset is
        // multiplied by the factors here because the scale acts only on the vertex. m_PixelOffset
        // plays no part in this mode.
        world.SetTranslate(Vector3f(position.x + kx * o.x, position.y - ky * o.y, 0));
        scale.SetScale(Vector3f(kx, ky, 1));
        world *= scale;
    }
    else
    {
        projection.SetOrtho(0, screenRect.width, 0, screenRect.height, -1, 100);
        Matrix4x4f flip, shift;
        // Rounds the origin to a whole pixel: position.x 0.5 on a screen 801 wide gives
        // floor(400.5 + 0.5) = 401. The transform's scale is not applied in this mode.
        world.SetTranslate(Vector3f(std::floor(position.x * screenRect.width + m_PixelOffset.x + 0.5f),
                                    std::floor(position.y * screenRect.height + m_PixelOffset.y + 0.5f), 0));
        flip.SetScale(Vector3f(1, -1, 1));
        shift.SetTranslate(Vector3f(o.x, -o.y, 0));
        // The order matters: the shift acts on the vertex first, then the flip, then the
        // translation. The height becomes origin + o.y - v.y, which is why the shift carries -o.y.
        world *= flip;
        world *= shift;
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(identity);
    Shader* shader = material->GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const int32_t channels = material->SetPass(pass, GetGlobalPassContext(), subShader);
        // A negative result carries no channel mask; converted to unsigned it would turn into a
        // mask with high bits set, so the pass is skipped.
        if (channels < 0)
            continue;
        device.SetWorldMatrix(world);
        mesh->DrawSubMesh(device, uint32_t(channels) & channelMask, 0);
    }
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Returns pixels in both modes. Without a usable font and material the rectangle is empty. Empty
// text is not filtered out here as it is when drawing, so it still goes through the layout.
Rectf GUIText::GetScreenRect(const Rectf& screenRect)
{
    TextRendering::Font* font = nullptr;
    Material* material = nullptr;
    if (!GetFontAndMaterial(font, material))
        return Rectf(0, 0, 0, 0);
    Vector2f o;
    TextRendering::TextMeshGenerator* mesh = GetTextMesh(*font, o);
    const Rectf& text = mesh->GetTextRect();
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    Rectf rect;
    if (m_PixelCorrect)
    {
        const float x = std::floor(position.x * screenRect.width + m_PixelOffset.x + 0.5f);
        const float y = std::floor(position.y * screenRect.height + m_PixelOffset.y + 0.5f);
        // Layout y grows downward: the text hangs below its origin. Centred and right-aligned lines start left
        // of the layout origin, by the text rectangle's x.
        rect = Rectf(x + o.x + text.x, y + o.y - text.y, text.width, -text.height);
    }
    else
    {
        const Vector3f lossy = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
        const float pixelScale = font->GetImpl().m_PixelScale;
        const float kx = lossy.x * pixelScale * 0.05f, ky = lossy.y * pixelScale * -0.05f;
        // Where the drawing puts the text: the same translation and scale as RenderGUIElement's.
        rect = Rectf((position.x + kx * (o.x + text.x)) * screenRect.width,
                     (position.y + ky * (text.y - o.y)) * screenRect.height, text.width * kx * screenRect.width,
                     text.height * ky * screenRect.height);
    }
    // Turns a rectangle that extends downward or leftward into one with positive sides over the
    // same area: y 100 with height -20 becomes y 80 with height 20. The width can be negative when
    // the transform's x scale is.
    if (rect.height < 0)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    if (rect.width < 0)
    {
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    return rect;
}
} // namespace TextRenderingPrivate

/*
 * Turns a component's string into a generated Mesh and hands that mesh to the MeshRenderer on the
 * same game object. Loading, a changed text or alignment, and RegenerateAll lead to ApplyToMesh,
 * which lays out the text, moves the vertices into local space and refills the one mesh the
 * component owns. AssignMeshToRenderer does the linking alone and also runs when a component is
 * added. A list of live components lets RegenerateAll reach them, so construction and destruction
 * must keep that list exact.
 */
#include "Modules/TextRendering/Public/TextMesh.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <vector>

namespace TextRenderingPrivate
{
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TextMesh, 102, kTypeNoFlags, &TextMesh::InitializeClass, nullptr, nullptr)

namespace
{
constexpr uint32_t kGeneratedMeshHideFlags = 61;

// A function-local static is built on first use, so the list exists even if a TextMesh is
// constructed during static initialisation.
std::vector<TextMesh*>& LiveTextMeshes()
{
    static std::vector<TextMesh*> s_Live;
    return s_Live;
}
} // namespace

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TextMesh)

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    LiveTextMeshes().push_back(this);
}

// Removes the entry again in case PrepareDestroy did not run. When it did, the search finds
// nothing and the erase is a no-op.
TextMesh::~TextMesh()
{
    std::vector<TextMesh*>& live = LiveTextMeshes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TextMesh::InitializeClass()
{
    RegisterMessageCallback<&TextMesh::OnDidAddComponent>(kDidAddComponent);
}

void TextMesh::Reset()
{
    Super::Reset();
    m_Text.clear();
    m_OffsetZ = 0;
    m_CharacterSize = 1;
    m_LineSpacing = 1;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4;
    m_FontSize = 0;
    m_FontStyle = 0;
    m_RichText = true;
    m_Font = nullptr;
    m_Color = ColorRGBA32(255, 255, 255, 255);
}

// Leaving the live list before the mesh is destroyed keeps RegenerateAll from calling ApplyToMesh
// on this component, which would create a new mesh through GetMesh.
void TextMesh::PrepareDestroy()
{
    Super::PrepareDestroy();
    std::vector<TextMesh*>& live = LiveTextMeshes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    MainThreadCleanup();
}

void TextMesh::MainThreadCleanup()
{
    if (m_Mesh == nullptr)
        return;
    // The member is cleared before the destruction, so nothing that runs during it can reach the
    // dying mesh through this component. A second call returns at once.
    Mesh* mesh = m_Mesh;
    m_Mesh = nullptr;
    DestroyObjectHighLevel(mesh);
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    // Linking comes first because it is the step that can supply the font's material; ApplyToMesh
    // sets only the mesh on the renderer.
    AssignMeshToRenderer();
    ApplyToMesh();
}

// Creates the mesh on first request and then keeps returning it. After MainThreadCleanup a further
// call would create a new one.
Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = CreateObjectFromCode<Mesh>();
        m_Mesh->SetHideFlags(kGeneratedMeshHideFlags);
    }
    return m_Mesh;
}

TextRendering::Font* TextMesh::GetFont()
{
    if (TextRendering::Font* font = m_Font)
        return font;
    // The fallback font is remembered by instance ID and not by pointer, so each use looks it up
    // and checks its type. If the lookup fails, the default font is fetched again and its ID
    // stored. The result can be null.
    if (Object* object = Object::IDToPointer(m_DefaultFont); object != nullptr && object->Is<TextRendering::Font>())
        return static_cast<TextRendering::Font*>(object);
    TextRendering::Font* font = TextRendering::Font::GetDefaultFont();
    m_DefaultFont = font != nullptr ? font->GetInstanceID() : kInstanceIDNone;
    return font;
}

void TextMesh::SetText(const core::string& text)
{
    // Only the setters regenerate the mesh. Code that writes the public fields directly has to
    // call ApplyToMesh itself for the change to show.
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetAlignment(int16_t alignment)
{
    if (alignment == m_Alignment)
        return;
    m_Alignment = alignment;
    ApplyToMesh();
}

// Rebuilds the whole mesh from the current fields. A null font is tolerated here: it is passed on
// to the generator and the pixel scale counts as 1.
void TextMesh::ApplyToMesh()
{
    using namespace TextRendering;
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    ++m_Generations;

    size_t bytes = m_Text.size();
    if (bytes > kMaxTextBytes)
    {
        ErrorStringMsg("String too long for TextMesh (length %zu). Cutting off characters.", bytes);
        bytes = kMaxTextBytes;
    }
    dynamic_array<uint16_t> text(bytes, kMemTempAlloc);
    size_t units = 0;
    if (bytes != 0)
        ConvertUTF8ToUTF16(m_Text.c_str(), bytes, text.data(), units);

    TextMeshGenerator* generated =
        TextMeshGenerator::Get(text.data(), int32_t(units), font, m_Anchor, m_Alignment, m_RichText, false, m_Color,
                               m_FontSize, 0.0f, m_TabSize, m_LineSpacing, 1.0f, m_FontStyle, 5);

    // Offset of the anchor inside the text's rectangle, then of the alignment.
    const Rectf& textRect = generated->GetTextRect();
    // The same anchor and alignment arithmetic as GUIText::GetTextMesh, but without rounding,
    // since this text is not tied to the pixel grid.
    Vector2f o = generated->GetTextOffset(Rectf(0, 0, -textRect.width, 2 * textRect.height));
    if (m_Alignment == kAlignCenter)
        o.x += textRect.width / 2;
    else if (m_Alignment == kAlignRight)
        o.x += textRect.width;
    const float k = m_CharacterSize * (font != nullptr ? font->GetImpl().m_PixelScale : 1.0f);
    Matrix4x4f translate, scale;
    // A layout point (x, y) ends up at (k * (o.x + x), k * (o.y - y)), which turns the downward
    // layout y into upward y. With k = 0.5 and o = (-4, 0), the point (10, 6) becomes (3, -3).
    // m_OffsetZ is not scaled by k.
    translate.SetTranslate(Vector3f(k * o.x, k * o.y, m_OffsetZ));
    scale.SetScale(Vector3f(k, -k, k));
    Matrix4x4f M = translate;
    M *= scale;

    const dynamic_array<TextVertex>& vertices = generated->GetVertices();
    const dynamic_array<int32_t>& quads = generated->GetQuadsPerMaterial();
    const uint32_t count = uint32_t(vertices.size());
    dynamic_array<Vector3f> positions(count, kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(count, kMemTempAlloc);
    dynamic_array<float> uvs(size_t(count) * 2, kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = M.MultiplyPoint3(vertices[i].position);
        colors[i] = vertices[i].color;
        uvs[size_t(i) * 2] = vertices[i].uv.x;
        uvs[size_t(i) * 2 + 1] = vertices[i].uv.y;
    }
    mesh->Clear(false);
    // Too many vertices means no text at all rather than part of it: zero vertices are stored and
    // the branch below clears the mesh.
    const bool fits = count <= uint32_t(kTextMeshMaxVertices);
    const uint32_t kept = fits ? count : 0;
    mesh->SetVertices(positions.data(), kept);
    mesh->SetColors32(colors.data(), kept);
    mesh->SetUVs(0, uvs.data(), 2, kept);
    // One submesh per material of the layout, and at least one even when the layout has no quads.
    // The count must be set before the indices are filled in.
    mesh->SetSubMeshCount(std::max<int>(1, int(quads.size())), false);
    // The size test comes first, so indices are never filled in for vertices that were dropped. If
    // filling fails, the mesh is cleared again so that no vertices remain without their indices.
    if (!fits || !generated->FillMeshIndices(*mesh, 0))
    {
        mesh->Clear(false);
        mesh->SetSubMeshCount(std::max<int>(1, int(quads.size())), false);
    }

    // The box is given as centre and half size: a rectangle at (0, 0) of 40 by 10 has centre (20,
    // 5) and half size (20, 5). It goes through the same matrix as the vertices, and is set after
    // the clearing above.
    const AABB box(Vector3f(textRect.x + textRect.width / 2, textRect.y + textRect.height / 2, 0),
                   Vector3f(textRect.width / 2, textRect.height / 2, 0));
    mesh->SetBounds(TransformAABB(box, M));
    mesh->UploadMeshData(false);

    if (m_GameObject != nullptr)
        if (MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>())
            renderer->SetMeshID(mesh->GetInstanceID());
}

void TextMesh::AssignMeshToRenderer()
{
    if (m_GameObject == nullptr || !m_GameObject->IsActive())
        return;
    MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>();
    if (renderer == nullptr)
        return;
    renderer->SetMeshID(GetMesh()->GetInstanceID());
    // Only an empty first slot is filled, so a material already chosen for the renderer stays. A
    // renderer without slots gets the mesh but no material.
    if (renderer->GetMaterialCount() >= 1 && renderer->GetMaterial(0) == kInstanceIDNone)
        if (TextRendering::Font* font = GetFont())
            if (Material* material = font->GetDefaultMaterial())
                renderer->SetMaterial(material->GetInstanceID(), 0);
}

// Covers a MeshRenderer added after the text. The added component is not inspected, because
// linking again with the same mesh changes nothing.
void TextMesh::OnDidAddComponent(Component*)
{
    AssignMeshToRenderer();
}

void TextMesh::RegenerateAll()
{
    // Iterates over a copy, because a TextMesh constructed or removed while the meshes are
    // generated would change the list and invalidate the loop's iterators.
    const std::vector<TextMesh*> live = LiveTextMeshes();
    for (TextMesh* text : live)
        if (text->m_GameObject != nullptr && text->m_GameObject->IsActive())
            text->ApplyToMesh();
}
} // namespace TextRenderingPrivate

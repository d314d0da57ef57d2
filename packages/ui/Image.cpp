/*
 * Draws a sprite, or a plain graphic without one, as a UI mesh in one of four ways: a simple quad,
 * nine slices, repeated tiles or a partial fill. Setters store a value and mark the graphic dirty;
 * UpdateGeometry later reaches OnPopulateMesh, which picks the generator by type, and the
 * generators write to a VertexHelper through shared static scratch arrays that hold one quad or
 * one set of slice lines at a time. Sizes in sprite pixels become canvas units by division by
 * get_pixelsPerUnit. Images whose sprite has no texture yet wait in a static list until a
 * registered atlas can bind the sprite. Pointer hits can also be tested against the sprite's
 * alpha, and the registrations at the end expose the class to the script runtime.
 */
#include "packages/ui/Image.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ZorvaException.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <string>

namespace ZorvaEngine::UI
{
// Fetched on first use by get_defaultETC1GraphicMaterial and shared by the images after that.
Material* Image::s_ETC1DefaultUI = nullptr;
// Images waiting for an atlas to supply their sprite's texture. Created on the first tracked
// image, so readers must allow for null.
Tarvik::List<Image*>* Image::m_TrackedTexturelessImages = nullptr;
// Guards the single subscription to the atlas event in TrackTexturelessImage.
bool Image::s_Initialized = false;
U2D::SpriteAtlasManager::AtlasCallback* Image::s_OnAtlasRegistered = nullptr;

namespace
{
// Tiled meshes stay within the vertex helper's limit by enlarging their tiles.
constexpr int64_t kMaxTiledVertices = 65000;


// Shared by every image (main thread only): positions and UVs of the nine-slice corners and of a filled quad.
Vector2 s_VertScratch[4];
// Index 0 is the outer minimum, 1 the inner minimum, 2 the inner maximum and 3 the outer maximum.
// The x and y parts are read separately, as vertical and horizontal cutting lines.
Vector2 s_UVScratch[4];
// Corners run bottom-left, top-left, top-right, bottom-right, and s_Uv uses the same order. Corner
// numbers in the radial code are indices into this order.
Vector3 s_Xy[4];
Vector3 s_Uv[4];

// Takes four corners that may already have been cut into another shape. A cut can make two corners
// coincide, which turns one of the two triangles into an empty one and leaves a valid mesh.
void AddQuad(VertexHelper* vh, const Vector3* quadPositions, Color32 color, const Vector3* quadUVs)
{
    // Read before the vertices are added, because the triangle indices count from the first vertex
    // of this quad and not from the start of the mesh.
    const int32_t start = vh->get_currentVertCount();
    for (int32_t i = 0; i < 4; ++i)
        vh->AddVert(quadPositions[i], color, Vector2(quadUVs[i].x, quadUVs[i].y));
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

// Builds an axis-aligned quad from two opposite corners, in the order bottom-left, top-left,
// top-right, bottom-right. The UV corners follow the same order, so the texture stays upright.
void AddQuad(VertexHelper* vh, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax)
{
    const int32_t start = vh->get_currentVertCount();
    vh->AddVert(Vector3(posMin.x, posMin.y, 0), color, Vector2(uvMin.x, uvMin.y));
    vh->AddVert(Vector3(posMin.x, posMax.y, 0), color, Vector2(uvMin.x, uvMax.y));
    vh->AddVert(Vector3(posMax.x, posMax.y, 0), color, Vector2(uvMax.x, uvMax.y));
    vh->AddVert(Vector3(posMax.x, posMin.y, 0), color, Vector2(uvMax.x, uvMin.y));
    vh->AddTriangle(start, start + 1, start + 2);
    vh->AddTriangle(start + 2, start + 3, start);
}

// Lets the border code treat both axes alike: for axis 0 the pair is x and z (left and right), for
// axis 1 it is y and w (bottom and top), hence the index axis + 2 for the far side.
float Component4(const Vector4& v, int32_t i)
{
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
}

void SetComponent4(Vector4& v, int32_t i, float value)
{
    (i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w) = value;
}

float Component2(const Vector2& v, int32_t i)
{
    return i == 0 ? v.x : v.y;
}

// Moves the corners of a quad so that one edge lies on a ray from the given corner with direction
// (cos, sin). The corner must be 0 to 3, since i0 is used without wrapping. The flag invert
// chooses which side of the ray is kept.
void CutCornerRadially(Vector3* xy, float cos, float sin, bool invert, int32_t corner)
{
    // i0 is the pivot, i2 the corner opposite to it, and i1 and i3 are the neighbours going round.
    // Each Lerp runs from i0 to i2, so it works whichever way the quad extends from its pivot.
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    if ((corner & 1) == 1)
    {
        // The larger part is scaled to 1, which pushes the ray out to the side of the quad it
        // meets. At 30 degrees (0.866, 0.5) becomes (1, 0.577): the ray leaves through the far
        // vertical side at 57.7 percent of the height.
        if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        }
        else
        {
            // At the exact diagonal the ray meets the opposite corner, so both parts are 1 and no
            // second corner has to move.
            cos = 1.0f;
            sin = 1.0f;
        }
        // The branches above may have moved i2, but on the other axis than the one read here, so
        // this Lerp still sees the original extent.
        if (!invert)
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        else
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
    }
    else
    {
        // Same cut for corners 0 and 2, where the neighbours i1 and i3 have swapped axes. For
        // corner 0 of a unit quad at 30 degrees without invert, i1 and i2 both end at (1, 0.577),
        // leaving the triangle between the bottom edge and the ray.
        if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i2].y = xy[i1].y;
            }
        }
        else if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i3].x = xy[i2].x;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (invert)
            xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        else
            xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
    }
}

// Cuts positions and UVs to a pie slice around one corner and returns false when there is nothing
// to draw. The arrays are changed in place, so they must be filled again before the next cut.
bool CutQuadRadially(Vector3* xy, Vector3* uv, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // Neighbouring corners are mirror images of each other, so the side to keep flips at odd
    // corners. This keeps the sweep direction the same all round.
    if ((corner & 1) == 1)
        invert = !invert;
    // A full quad needs no cut. A full inverted one goes on with angle 0, which leaves its corners
    // where they are.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted slice is measured from the other edge. A fill of one third gives an angle of 60
    // degrees, and the kept part is the 30 degrees beyond it.
    if (invert)
        angle = 1.0f - angle;
    // A fill of 1 is a quarter turn, the whole angle inside one corner of the quad.
    angle *= 1.5707964f;
    const float cos = std::cos(angle), sin = std::sin(angle);
    // Positions and UVs get the same cos and sin, so the texture is cut where the shape is cut and
    // does not stretch.
    CutCornerRadially(xy, cos, sin, invert, corner);
    CutCornerRadially(uv, cos, sin, invert, corner);
    return true;
}

// Both quads of a filled image: x from fx0 to fx1 and y from fy0 to fy1 of the filled area.
void SetQuadPart(float fx0, float fx1, float fy0, float fy1, const Vector4& v, float tx0, float ty0, float tx1,
                 float ty1)
{
    // The fractions apply to the drawn area and to the UV range alike. With x from 0 to 200 and u
    // from 0 to 1, fx0 = 0.5 and fx1 = 1 give x from 100 to 200 and u from 0.5 to 1.
    s_Xy[0].x = s_Xy[1].x = Mathf::Lerp(v.x, v.z, fx0);
    s_Xy[2].x = s_Xy[3].x = Mathf::Lerp(v.x, v.z, fx1);
    s_Xy[0].y = s_Xy[3].y = Mathf::Lerp(v.y, v.w, fy0);
    s_Xy[1].y = s_Xy[2].y = Mathf::Lerp(v.y, v.w, fy1);
    s_Uv[0].x = s_Uv[1].x = Mathf::Lerp(tx0, tx1, fx0);
    s_Uv[2].x = s_Uv[3].x = Mathf::Lerp(tx0, tx1, fx1);
    s_Uv[0].y = s_Uv[3].y = Mathf::Lerp(ty0, ty1, fy0);
    s_Uv[1].y = s_Uv[2].y = Mathf::Lerp(ty0, ty1, fy1);
}
} // namespace

// Meshes here are built through the VertexHelper form of OnPopulateMesh, so the legacy path is
// switched off.
Image::Image()
{
    useLegacyMeshGeneration = false;
}

// The override wins while it is alive; a destroyed one falls back to m_Sprite. The result can
// still be null or destroyed, so callers test it with Alive.
Sprite* Image::get_activeSprite()
{
    return Alive(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

// Besides storing the sprite, compares old and new to find out which updates can be skipped. Null
// is accepted and clears the sprite.
void Image::set_sprite(Sprite* value)
{
    if (Alive(m_Sprite))
    {
        if (m_Sprite == value)
            return;
        const bool alive = Alive(value);
        const Vector2 oldSize = m_Sprite->get_rect().get_size();
        const Vector2 newSize = alive ? value->get_rect().get_size() : Vector2(0, 0);
        // With equal sizes the preferred size cannot change through the sprite's rect, so a layout
        // update may be skipped. A cleared sprite counts as size (0, 0).
        m_SkipLayoutUpdate = oldSize.x == newSize.x && oldSize.y == newSize.y;
        m_SkipMaterialUpdate =
            ZorvaEngine::Object::op_Equality(m_Sprite->get_texture(), alive ? value->get_texture() : nullptr);
        m_Sprite = value;
        // An unpacked sprite on a Simple image may only need new UVs on the cached quad;
        // UpdateGeometry acts on this flag.
        m_UvOnlyUpdate = alive && !value->get_packed() && m_Type == Type::Simple;
    }
    else
    {
        if (!Alive(value))
            return;
        // Without a sprite the preferred size was already 0, so a first sprite of practically no
        // size leaves the layout as it is.
        m_SkipLayoutUpdate = value->get_rect().get_size().get_sqrMagnitude() < 1e-10f;
        m_SkipMaterialUpdate = !Alive(value->get_texture());
        m_UvOnlyUpdate = false;
        m_Sprite = value;
    }
    // Comes after the shortcut flags and the sprite are set, so that whatever it triggers sees the
    // new values.
    SetAllDirty();
    TrackSprite();
}

// Setting null lifts the override and get_activeSprite returns m_Sprite again. Unlike set_sprite,
// this sets no shortcut flags.
void Image::set_overrideSprite(Sprite* value)
{
    if (m_OverrideSprite == value)
        return;
    m_OverrideSprite = value;
    SetAllDirty();
    TrackSprite();
}

void Image::set_type(Type value)
{
    if (m_Type == value)
        return;
    m_Type = value;
    SetVerticesDirty();
}

// Read by Simple and Filled images; the other two types ignore it.
void Image::set_preserveAspect(bool value)
{
    if (m_PreserveAspect == value)
        return;
    m_PreserveAspect = value;
    SetVerticesDirty();
}

// Read by Sliced and Tiled images. A Sliced image whose sprite has no border is drawn as a simple
// quad, so its centre appears whatever this says.
void Image::set_fillCenter(bool value)
{
    if (m_FillCenter == value)
        return;
    m_FillCenter = value;
    SetVerticesDirty();
}

// The same origin number names different edges or corners under different methods, so a change of
// method starts again from origin 0.
void Image::set_fillMethod(FillMethod value)
{
    if (m_FillMethod == value)
        return;
    m_FillMethod = value;
    SetVerticesDirty();
    m_FillOrigin = 0;
}

// Clamps before comparing, so setting 1.5 on an image already at 1 counts as no change and causes
// no rebuild.
void Image::set_fillAmount(float value)
{
    const float clamped = Mathf::Clamp01(value);
    if (clamped == m_FillAmount)
        return;
    m_FillAmount = clamped;
    SetVerticesDirty();
}

void Image::set_fillClockwise(bool value)
{
    if (m_FillClockwise == value)
        return;
    m_FillClockwise = value;
    SetVerticesDirty();
}

// The number's meaning depends on the method. Horizontal and Vertical: 1 starts at the right or
// top, 0 at the left or bottom. Radial90: the corner, clockwise from 0 at the bottom-left.
// Radial180: 0 bottom, 1 left, 2 top, 3 right. Radial360: 0 bottom, 1 right, 2 top, 3 left.
void Image::set_fillOrigin(int32_t value)
{
    if (m_FillOrigin == value)
        return;
    m_FillOrigin = value;
    SetVerticesDirty();
}

// Affects Simple images alone, where it chooses between the sprite's own mesh and a plain quad.
void Image::set_useSpriteMesh(bool value)
{
    if (m_UseSpriteMesh == value)
        return;
    m_UseSpriteMesh = value;
    SetVerticesDirty();
}

// Sprite pixels per canvas unit. A sprite at 200 on a canvas whose reference is 100 gives 2, so 64
// sprite pixels cover 32 units. Without a live canvas the last cached reference is used, and
// without a sprite 100 stands in for the sprite's value.
float Image::get_pixelsPerUnit()
{
    Sprite* sprite = get_activeSprite();
    const float spritePixelsPerUnit = Alive(sprite) ? sprite->get_pixelsPerUnit() : 100.0f;
    Canvas* canvas = get_canvas();
    if (Alive(canvas))
        m_CachedCanvasPixelsPerUnit = canvas->get_referencePixelsPerUnit();
    // A loaded image has none of its constructor's defaults.
    if (m_CachedCanvasPixelsPerUnit == 0.0f)
        m_CachedCanvasPixelsPerUnit = 100.0f;
    return spritePixelsPerUnit / m_CachedCanvasPixelsPerUnit;
}

bool Image::get_hasBorder()
{
    Sprite* sprite = get_activeSprite();
    return Alive(sprite) && sprite->get_border().get_sqrMagnitude() > 0.0f;
}

Material* Image::get_defaultETC1GraphicMaterial()
{
    if (s_ETC1DefaultUI == nullptr)
        s_ETC1DefaultUI = Canvas::GetETC1SupportedCanvasMaterial();
    return s_ETC1DefaultUI;
}

// Without a sprite, the material's own texture is used, then the shared white one. A live sprite's
// texture is returned as it is, and it may not be there yet while the sprite waits for its atlas.
Texture* Image::get_mainTexture()
{
    Sprite* sprite = get_activeSprite();
    if (!Alive(sprite))
    {
        Material* material = get_material();
        if (Alive(material))
        {
            Texture* texture = material->get_mainTexture();
            if (Alive(texture))
                return texture;
        }
        return s_WhiteTexture;
    }
    return sprite->get_texture();
}

// An assigned material takes precedence. Otherwise a sprite that keeps its alpha in a separate
// texture gets the material that can read one.
Material* Image::get_material()
{
    if (Alive(m_Material))
        return m_Material;
    Sprite* sprite = get_activeSprite();
    if (Alive(sprite) && Alive(sprite->get_associatedAlphaSplitTexture()))
        return get_defaultETC1GraphicMaterial();
    return get_defaultMaterial();
}

// Sizes the rect so that the sprite is shown at its own size in canvas units; does nothing without
// a sprite.
void Image::SetNativeSize()
{
    Sprite* sprite = get_activeSprite();
    if (!Alive(sprite))
        return;
    const float ppu = get_pixelsPerUnit();
    const Rect r = sprite->get_rect();
    RectTransform* rect = get_rectTransform();
    // With both anchors at one point, sizeDelta is the size itself and no longer a difference from
    // the parent's size.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(r.get_width() / ppu, r.get_height() / ppu));
    SetAllDirty();
}

// Forgets what set_sprite concluded, so that the next updates are done in full.
void Image::ResetSpriteSwapShortcuts()
{
    m_SkipLayoutUpdate = false;
    m_SkipMaterialUpdate = false;
    m_UvOnlyUpdate = false;
}

// Loaded data has not passed through the setters, so ranges are enforced here: origins 0 and 1 for
// Horizontal and Vertical, 0 to 3 for the radial methods, and 0 to 1 for the amount. An origin out
// of range becomes 0; for example, 2 on a Horizontal image.
void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    else if ((m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

// Sliced and Tiled images ask for the sprite's minimum size, since they can be stretched or
// repeated beyond it; the others ask for the whole sprite rect. The result is in canvas units, and
// 0 without a sprite.
float Image::get_preferredWidth()
{
    Sprite* sprite = get_activeSprite();
    if (!Alive(sprite))
        return 0.0f;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return SpriteMetrics::MinimumSize(sprite).x / get_pixelsPerUnit();
    return sprite->get_rect().get_size().x / get_pixelsPerUnit();
}

float Image::get_preferredHeight()
{
    Sprite* sprite = get_activeSprite();
    if (!Alive(sprite))
        return 0.0f;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return SpriteMetrics::MinimumSize(sprite).y / get_pixelsPerUnit();
    return sprite->get_rect().get_size().y / get_pixelsPerUnit();
}

void Image::OnEnable()
{
    MaskableGraphic::OnEnable();
    TrackSprite();
}

// Takes a waiting image out of the static list, so that a later atlas does not reach a disabled
// one.
void Image::OnDisable()
{
    MaskableGraphic::OnDisable();
    if (m_Tracked)
        UntrackImage(this);
}

// Picks up the reference value of the canvas the image now belongs to, or goes back to 100 when
// there is none.
void Image::OnCanvasHierarchyChanged()
{
    MaskableGraphic::OnCanvasHierarchyChanged();
    Canvas* canvas = get_canvas();
    if (!Alive(canvas))
    {
        m_CachedCanvasPixelsPerUnit = 100.0f;
        return;
    }
    const float reference = canvas->get_referencePixelsPerUnit();
    if (reference == m_CachedCanvasPixelsPerUnit)
        return;
    m_CachedCanvasPixelsPerUnit = reference;
    // Border widths and tile sizes are divided by pixels per unit, so a new reference changes
    // these meshes even when the rect stays the same.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
    {
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

// Starts waiting for an atlas when the active sprite has no live texture. It runs after sprite
// changes and on enabling, the moments when such a sprite can come into use here.
void Image::TrackSprite()
{
    Sprite* sprite = get_activeSprite();
    if (Alive(sprite) && !Alive(sprite->get_texture()))
    {
        TrackTexturelessImage(this);
        m_Tracked = true;
    }
}

// Subscribes to the atlas event once, on the first image that needs it, then adds the image to the
// list.
void Image::TrackTexturelessImage(Image* image)
{
    if (!s_Initialized)
    {
        s_OnAtlasRegistered = U2D::SpriteAtlasManager::AtlasCallback::Create<U2D::SpriteAtlasManager::AtlasCallback>(
            &Image::OnAtlasRegistered);
        U2D::SpriteAtlasManager::add_atlasRegistered(s_OnAtlasRegistered);
        s_Initialized = true;
    }
    if (m_TrackedTexturelessImages == nullptr)
        m_TrackedTexturelessImages = Tarvik::New<Tarvik::List<Image*>>();
    m_TrackedTexturelessImages->Add(image);
}

void Image::UntrackImage(Image* image)
{
    if (m_TrackedTexturelessImages != nullptr)
        m_TrackedTexturelessImages->Remove(image);
}

// Marks dirty the waiting images whose sprite the new atlas can bind, so that they are rebuilt
// with the texture, and drops them from the list. The others go on waiting.
void Image::OnAtlasRegistered(U2D::SpriteAtlas* atlas)
{
    if (m_TrackedTexturelessImages == nullptr)
        return;
    // Goes backwards because RemoveAt shifts the later entries down; going forwards would skip the
    // entry after each removed one.
    for (int32_t i = m_TrackedTexturelessImages->Count() - 1; i >= 0; --i)
    {
        Image* image = (*m_TrackedTexturelessImages)[i];
        if (atlas->CanBindTo(image->get_activeSprite()))
        {
            image->SetAllDirty();
            m_TrackedTexturelessImages->RemoveAt(i);
        }
    }
}

// After the base class has set the material, passes the sprite's separate alpha texture to the
// renderer; without a sprite that texture is cleared.
void Image::UpdateMaterial()
{
    MaskableGraphic::UpdateMaterial();
    Sprite* sprite = get_activeSprite();
    if (!Alive(sprite))
    {
        get_canvasRenderer()->SetAlphaTexture(nullptr);
        return;
    }
    Texture2D* alphaTexture = sprite->get_associatedAlphaSplitTexture();
    if (Alive(alphaTexture))
        get_canvasRenderer()->SetAlphaTexture(alphaTexture);
}

// Has a short path for sprite swaps that change nothing but UVs, and otherwise rebuilds the mesh
// through the base class. The first swap still takes the full path and leaves the cached copy that
// later swaps use.
void Image::UpdateGeometry()
{
    // Only a cached four-vertex quad takes the four new UVs: a copy of any other mesh (a sprite mesh, a type
    // changed since, an empty one) is rebuilt in full.
    if (m_UvOnlyUpdate && Alive(m_CachedMesh))
    {
        Tarvik::Array<Vector3>* vertices = m_CachedMesh->get_vertices();
        if (vertices != nullptr && vertices->Length() == 4 && m_CachedUvs != nullptr && m_CachedUvs->Length() == 4)
        {
            Sprite* sprite = get_activeSprite();
            // The four UVs must follow the vertex order of GenerateSimpleSprite, since the cached
            // positions are reused. Positions, colours and triangles stay as they were cached.
            const Vector4 outer = Alive(sprite) ? SpriteMetrics::OuterUVs(sprite) : Vector4(0, 0, 0, 0);
            (*m_CachedUvs)[0] = Vector2(outer.x, outer.y);
            (*m_CachedUvs)[1] = Vector2(outer.x, outer.w);
            (*m_CachedUvs)[2] = Vector2(outer.z, outer.w);
            (*m_CachedUvs)[3] = Vector2(outer.z, outer.y);
            m_CachedMesh->set_uv(m_CachedUvs);
            get_canvasRenderer()->SetMesh(m_CachedMesh);
            return;
        }
    }
    MaskableGraphic::UpdateGeometry();
    if (m_UvOnlyUpdate)
    {
        if (Alive(m_CachedMesh))
            ZorvaEngine::Object::Destroy(m_CachedMesh);
        // Keeps a separate copy of the mesh just built, so later changes to the worker mesh do not
        // touch it. The previous copy is destroyed first, as it would otherwise stay in memory.
        m_CachedMesh = ZorvaEngine::Object::Instantiate(get_workerMesh());
        Tarvik::Array<Vector2>* uvs = m_CachedMesh->get_uv();
        // Sized to match the copied mesh but not filled; the short path writes all four entries
        // before using it, and checks the length first.
        m_CachedUvs = Tarvik::Array<Vector2>::New(uvs != nullptr ? uvs->Length() : 0);
    }
}

// Chooses the generator by type. Without a sprite the base class draws the plain graphic, so the
// generators called from here start with a live sprite.
void Image::OnPopulateMesh(VertexHelper* toFill)
{
    Sprite* sprite = get_activeSprite();
    if (!Alive(sprite))
    {
        MaskableGraphic::OnPopulateMesh(toFill);
        return;
    }
    switch (m_Type)
    {
    case Type::Simple:
        if (m_UseSpriteMesh)
            GenerateSprite(toFill, m_PreserveAspect);
        else
            GenerateSimpleSprite(toFill, m_PreserveAspect);
        break;
    case Type::Sliced:
        GenerateSlicedSprite(toFill);
        break;
    case Type::Tiled:
        GenerateTiledSprite(toFill);
        break;
    case Type::Filled:
        GenerateFilledSprite(toFill, m_PreserveAspect);
        break;
    }
}

// Shrinks the rect on one axis until it has the sprite's proportions, and shares the freed space
// out by the pivot. A 200 by 100 sprite in a 100 by 100 rect gets height 50, and with pivot 0.5 it
// moves up by 25. Both callers check that the sprite has a size first.
void Image::PreserveSpriteAspectRatio(Rect& rect, Vector2 spriteSize)
{
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = rect.get_width() / rect.get_height();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    if (spriteRatio > rectRatio)
    {
        // The old height is saved because the shift needs the difference, and set_height
        // overwrites it.
        const float oldHeight = rect.get_height();
        rect.set_height(rect.get_width() * (1.0f / spriteRatio));
        rect.set_y(rect.get_y() + (oldHeight - rect.get_height()) * pivot.y);
    }
    else
    {
        const float oldWidth = rect.get_width();
        rect.set_width(rect.get_height() * spriteRatio);
        rect.set_x(rect.get_x() + (oldWidth - rect.get_width()) * pivot.x);
    }
}

// Returns the drawn area as minimum x, minimum y, maximum x and maximum y, leaving out the
// sprite's transparent padding. A sprite 100 pixels wide with padding 10 on the left and 20 on the
// right, in a rect from 0 to 50, is drawn from 5 to 40.
Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    Sprite* sprite = get_activeSprite();
    const Vector4 padding = Alive(sprite) ? SpriteMetrics::Padding(sprite) : Vector4(0, 0, 0, 0);
    const Vector2 size = Alive(sprite) ? sprite->get_rect().get_size() : Vector2(0, 0);
    Rect r = GetPixelAdjustedRect();
    const float w = float(Mathf::RoundToInt(size.x)), h = float(Mathf::RoundToInt(size.y));
    const Vector4 v(padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h);
    if (shouldPreserveAspect && size.get_sqrMagnitude() > 0.0f)
        PreserveSpriteAspectRatio(r, size);
    return Vector4(r.get_x() + r.get_width() * v.x, r.get_y() + r.get_height() * v.y, r.get_x() + r.get_width() * v.z,
                   r.get_y() + r.get_height() * v.w);
}

// One quad of four vertices. UpdateGeometry relies on this count and on the vertex order when it
// replaces the UVs alone.
void Image::GenerateSimpleSprite(VertexHelper* vh, bool preserveAspect)
{
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    Sprite* sprite = get_activeSprite();
    const Vector4 uv = Alive(sprite) ? SpriteMetrics::OuterUVs(sprite) : Vector4(0, 0, 0, 0);
    const Color32 color32 = Color32::ImplicitFromColor(get_color());
    vh->Clear();
    vh->AddVert(Vector3(v.x, v.y, 0), color32, Vector2(uv.x, uv.y));
    vh->AddVert(Vector3(v.x, v.w, 0), color32, Vector2(uv.x, uv.w));
    vh->AddVert(Vector3(v.z, v.w, 0), color32, Vector2(uv.z, uv.w));
    vh->AddVert(Vector3(v.z, v.y, 0), color32, Vector2(uv.z, uv.y));
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

// Draws the sprite's own outline mesh, scaled to the rect. It needs a live sprite, which
// OnPopulateMesh has checked.
void Image::GenerateSprite(VertexHelper* vh, bool preserveAspect)
{
    Sprite* sprite = get_activeSprite();
    const Vector2 spriteSize = sprite->get_rect().get_size();
    const Vector2 spritePivotPixels = sprite->get_pivot();
    const Vector2 spritePivot(spritePivotPixels.x / spriteSize.x, spritePivotPixels.y / spriteSize.y);
    const Vector2 rectPivot = get_rectTransform()->get_pivot();
    Rect r = GetPixelAdjustedRect();
    if (preserveAspect && spriteSize.get_sqrMagnitude() > 0.0f)
        PreserveSpriteAspectRatio(r, spriteSize);
    const Vector2 drawingSize(r.get_width(), r.get_height());
    const Vector3 boundsSize = sprite->get_bounds().get_size();
    // Sprite vertices are relative to the sprite's pivot, the rect's to its own, and this offset
    // brings the two together. With sprite pivot 0, rect pivot 0.5 and drawing width 200 it is
    // 100, so x from 0 to 200 becomes -100 to 100.
    const Vector2 drawOffset((rectPivot.x - spritePivot.x) * drawingSize.x,
                             (rectPivot.y - spritePivot.y) * drawingSize.y);
    const Color32 color32 = Color32::ImplicitFromColor(get_color());
    vh->Clear();
    Tarvik::Array<Vector2>* vertices = sprite->get_vertices();
    Tarvik::Array<Vector2>* uvs = sprite->get_uv();
    // Stops at the shorter of the two arrays and adds nothing when either is null.
    for (int32_t i = 0; vertices != nullptr && uvs != nullptr && i < vertices->Length() && i < uvs->Length(); ++i)
    {
        const Vector2 p = (*vertices)[i];
        // Dividing by the bounds removes the sprite's own units, and the drawing size then
        // stretches the shape to the rect.
        vh->AddVert(Vector3(p.x / boundsSize.x * drawingSize.x - drawOffset.x,
                            p.y / boundsSize.y * drawingSize.y - drawOffset.y, 0),
                    color32, (*uvs)[i]);
    }
    Tarvik::Array<uint16_t>* triangles = sprite->get_triangles();
    for (int32_t i = 0; triangles != nullptr && i + 2 < triangles->Length(); i += 3)
        vh->AddTriangle((*triangles)[i], (*triangles)[i + 1], (*triangles)[i + 2]);
}

// Fits the borders, given in canvas units, to the pixel-adjusted rect, one axis at a time. The
// border is a copy, so the caller's value stays as it was.
Vector4 Image::GetAdjustedBorders(Vector4 border, Rect adjustedRect)
{
    const Rect originalRect = get_rectTransform()->get_rect();
    for (int32_t axis = 0; axis <= 1; ++axis)
    {
        const float originalSize = Component2(originalRect.get_size(), axis);
        const float adjustedSize = Component2(adjustedRect.get_size(), axis);
        if (originalSize != 0.0f)
        {
            // Pixel adjustment may change the rect's size slightly, and the borders follow in the
            // same proportion.
            const float borderScaleRatio = adjustedSize / originalSize;
            SetComponent4(border, axis, Component4(border, axis) * borderScaleRatio);
            SetComponent4(border, axis + 2, Component4(border, axis + 2) * borderScaleRatio);
        }
        // Borders wider than the rect shrink in proportion until they meet.
        const float combinedBorders = Component4(border, axis) + Component4(border, axis + 2);
        // For example, borders of 30 and 30 in a rect 40 wide are scaled by 40/60 to 20 and 20.
        // Without this the inner lines would cross and the middle quads would turn over.
        if (adjustedSize < combinedBorders && combinedBorders != 0.0f)
        {
            const float borderScaleRatio = adjustedSize / combinedBorders;
            SetComponent4(border, axis, Component4(border, axis) * borderScaleRatio);
            SetComponent4(border, axis + 2, Component4(border, axis + 2) * borderScaleRatio);
        }
    }
    return border;
}

// Cuts the rect and the sprite along the same border lines into a 3 by 3 grid: corners keep the
// border size, edges stretch along one axis and the centre along both. Without a border there is
// nothing to slice and a simple quad is drawn.
void Image::GenerateSlicedSprite(VertexHelper* toFill)
{
    if (!get_hasBorder())
    {
        GenerateSimpleSprite(toFill, false);
        return;
    }
    Sprite* sprite = get_activeSprite();
    const Vector4 outer = SpriteMetrics::OuterUVs(sprite);
    const Vector4 inner = SpriteMetrics::InnerUVs(sprite);
    Vector4 padding = SpriteMetrics::Padding(sprite);
    const Vector4 border = sprite->get_border();
    const Rect rect = GetPixelAdjustedRect();
    const float ppu = get_pixelsPerUnit();
    const Vector4 adjustedBorders =
        GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);
    padding = Vector4(padding.x / ppu, padding.y / ppu, padding.z / ppu, padding.w / ppu);

    // Entries 0 and 3 are the outer lines moved in by the padding, 1 and 2 the inner border lines.
    // With width 100, borders 10 and 20 and no padding, the x lines are 0, 10, 80 and 100.
    s_VertScratch[0] = Vector2(padding.x, padding.y);
    s_VertScratch[3] = Vector2(rect.get_width() - padding.z, rect.get_height() - padding.w);
    s_VertScratch[1] = Vector2(adjustedBorders.x, adjustedBorders.y);
    s_VertScratch[2] = Vector2(rect.get_width() - adjustedBorders.z, rect.get_height() - adjustedBorders.w);
    // The lines so far count from 0; this moves them to where the rect starts.
    for (Vector2& p : s_VertScratch)
        p = Vector2(p.x + rect.get_x(), p.y + rect.get_y());
    s_UVScratch[0] = Vector2(outer.x, outer.y);
    s_UVScratch[1] = Vector2(inner.x, inner.y);
    s_UVScratch[2] = Vector2(inner.z, inner.w);
    s_UVScratch[3] = Vector2(outer.z, outer.w);

    toFill->Clear();
    for (int32_t x = 0; x < 3; ++x)
    {
        const int32_t x2 = x + 1;
        for (int32_t y = 0; y < 3; ++y)
        {
            // Leaves out the middle cell, so a hollow frame has 8 quads instead of 9.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            const int32_t y2 = y + 1;
            // Each cell takes its x lines from one scratch entry and its y lines from another, so
            // four points are enough to describe the whole grid.
            AddQuad(toFill, Vector2(s_VertScratch[x].x, s_VertScratch[y].y),
                    Vector2(s_VertScratch[x2].x, s_VertScratch[y2].y), Color32::ImplicitFromColor(get_color()),
                    Vector2(s_UVScratch[x].x, s_UVScratch[y].y), Vector2(s_UVScratch[x2].x, s_UVScratch[y2].y));
        }
    }
}

// Reports the image by its object's name and passes the image as the log's context. A null name is
// written as empty text.
void Image::LogTooManyTiles()
{
    Tarvik::String* name = get_gameObject()->get_name();
    const std::string text = "Too many tiles on the tiled image of '" +
                             (name != nullptr ? name->ToUtf8() : std::string()) +
                             "': its tiles are enlarged to keep the mesh within 65000 vertices.";
    Debug::LogError(Tarvik::String::New(text.c_str()), this);
}

// Repeats the part of the sprite inside its borders over the rect, with the borders tiled along
// the edges. It either builds one quad per tile or lets the texture's wrap mode repeat a single
// quad.
void Image::GenerateTiledSprite(VertexHelper* toFill)
{
    Sprite* sprite = get_activeSprite();
    Vector4 outer(0, 0, 0, 0), inner(0, 0, 0, 0), border(0, 0, 0, 0);
    Vector2 spriteSize(100, 100);
    if (Alive(sprite))
    {
        outer = SpriteMetrics::OuterUVs(sprite);
        inner = SpriteMetrics::InnerUVs(sprite);
        border = sprite->get_border();
        spriteSize = sprite->get_rect().get_size();
    }
    const Rect rect = GetPixelAdjustedRect();
    const float ppu = get_pixelsPerUnit();
    // The tile is the sprite without its borders. It is worked out from the raw pixel borders, so
    // it must come before border is replaced by the adjusted values.
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);

    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const float xMin = border.x, yMin = border.y;
    const float xMax = rect.get_width() - border.z, yMax = rect.get_height() - border.w;

    toFill->Clear();
    Vector2 clipped = uvMax;
    // When the borders take up the whole sprite no tile is left, so one tile spans the inner area;
    // this also avoids dividing by zero below.
    if (tileWidth <= 0)
        tileWidth = xMax - xMin;
    if (tileHeight <= 0)
        tileHeight = yMax - yMin;
    const Color32 color = Color32::ImplicitFromColor(get_color());
    const bool hasBorder = get_hasBorder();

    // Wrapping repeats a whole texture. It cannot repeat the inside of a bordered sprite or one
    // sprite of an atlas, so those get a quad for each tile, as does a texture whose wrap mode is
    // not 0.
    if (Alive(sprite) && (hasBorder || sprite->get_packed() || sprite->get_texture()->get_wrapMode() != 0))
    {
        int64_t nTilesW = 0, nTilesH = 0;
        if (m_FillCenter)
        {
            // Rounds up so that a partly visible tile counts too: an inner width of 100 with tiles
            // 32 wide gives ceil(3.125) = 4.
            nTilesW = int64_t(std::ceil((xMax - xMin) / tileWidth));
            nTilesH = int64_t(std::ceil((yMax - yMin) / tileHeight));
            // A border adds one ring of quads, hence + 2 on both axes: 4 by 4 tiles make 36 quads
            // and 144 vertices. The product is taken in double, so huge tile counts cannot
            // overflow it.
            const double nVertices =
                hasBorder ? double(nTilesW + 2) * double(nTilesH + 2) * 4.0 : double(nTilesW) * double(nTilesH) * 4.0;
            if (nVertices > double(kMaxTiledVertices))
            {
                LogTooManyTiles();
                const double imageRatio =
                    hasBorder ? double(nTilesW + 2) / double(nTilesH + 2) : double(nTilesW) / double(nTilesH);
                double targetTilesW = std::sqrt(double(kMaxTiledVertices / 4) / imageRatio);
                double targetTilesH = targetTilesW * imageRatio;
                if (hasBorder)
                {
                    targetTilesW -= 2;
                    targetTilesH -= 2;
                }
                nTilesW = int64_t(std::floor(targetTilesW));
                nTilesH = int64_t(std::floor(targetTilesH));
                tileWidth = (xMax - xMin) / float(nTilesW);
                tileHeight = (yMax - yMin) / float(nTilesH);
            }
        }
        else if (hasBorder)
        {
            nTilesW = int64_t(std::ceil((xMax - xMin) / tileWidth));
            nTilesH = int64_t(std::ceil((yMax - yMin) / tileHeight));
            // Two columns of nTilesH, two rows of nTilesW and four corners make 2 * (H + W + 2)
            // quads: 4 by 4 tiles give 20 quads and 80 vertices.
            const double nVertices = double(nTilesH + nTilesW + 2) * 2.0 * 4.0;
            if (nVertices > double(kMaxTiledVertices))
            {
                LogTooManyTiles();
                const double imageRatio = double(nTilesW) / double(nTilesH);
                const double targetTilesW = (double(kMaxTiledVertices / 4) - 4) / (2 * (1.0 + imageRatio));
                const double targetTilesH = targetTilesW * imageRatio;
                nTilesW = int64_t(std::floor(targetTilesW));
                nTilesH = int64_t(std::floor(targetTilesH));
                tileWidth = (xMax - xMin) / float(nTilesW);
                tileHeight = (yMax - yMin) / float(nTilesH);
            }
        }
        else
            nTilesH = nTilesW = 0;

        if (m_FillCenter)
        {
            for (int64_t j = 0; j < nTilesH; ++j)
            {
                const float y1 = yMin + float(j) * tileHeight;
                float y2 = yMin + float(j + 1) * tileHeight;
                if (y2 > yMax)
                {
                    // The last row may stick out past the inner area, so its height and its UV are
                    // cut by the same share and the tile is cropped, not squeezed.
                    clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                    y2 = yMax;
                }
                // Starts each row with a full tile again; the cut made at the end of the previous
                // row would otherwise shrink the UVs of this row's whole tiles.
                clipped.x = uvMax.x;
                for (int64_t i = 0; i < nTilesW; ++i)
                {
                    const float x1 = xMin + float(i) * tileWidth;
                    float x2 = xMin + float(i + 1) * tileWidth;
                    if (x2 > xMax)
                    {
                        // With tiles 32 wide and xMax - xMin = 100, the last tile runs from 96 to
                        // 128 and is cropped to 4/32 of its UV width.
                        clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                        x2 = xMax;
                    }
                    AddQuad(toFill, Vector2(x1 + rect.get_x(), y1 + rect.get_y()),
                            Vector2(x2 + rect.get_x(), y2 + rect.get_y()), color, uvMin, clipped);
                }
            }
        }
        if (hasBorder)
        {
            const Vector2 at = rect.get_position();
            // The centre pass may have left the last tile's cropped UVs here, so the edges start
            // again from full tiles.
            clipped = uvMax;
            for (int64_t j = 0; j < nTilesH; ++j)
            {
                const float y1 = yMin + float(j) * tileHeight;
                float y2 = yMin + float(j + 1) * tileHeight;
                if (y2 > yMax)
                {
                    clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                    y2 = yMax;
                }
                // Left and right edges: the width is the border's, the height repeats with the
                // tiles, so the edge pattern lines up with the centre rows.
                AddQuad(toFill, Vector2(0 + at.x, y1 + at.y), Vector2(xMin + at.x, y2 + at.y), color,
                        Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clipped.y));
                AddQuad(toFill, Vector2(xMax + at.x, y1 + at.y), Vector2(rect.get_width() + at.x, y2 + at.y), color,
                        Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clipped.y));
            }
            clipped = uvMax;
            for (int64_t i = 0; i < nTilesW; ++i)
            {
                const float x1 = xMin + float(i) * tileWidth;
                float x2 = xMin + float(i + 1) * tileWidth;
                if (x2 > xMax)
                {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                // Bottom and top edges, cropped along x in the same way as the centre columns.
                AddQuad(toFill, Vector2(x1 + at.x, 0 + at.y), Vector2(x2 + at.x, yMin + at.y), color,
                        Vector2(uvMin.x, outer.y), Vector2(clipped.x, uvMin.y));
                AddQuad(toFill, Vector2(x1 + at.x, yMax + at.y), Vector2(x2 + at.x, rect.get_height() + at.y), color,
                        Vector2(uvMin.x, uvMax.y), Vector2(clipped.x, outer.w));
            }
            // The four corners are drawn once each and take their UVs from between the outer and
            // inner lines.
            AddQuad(toFill, Vector2(0 + at.x, 0 + at.y), Vector2(xMin + at.x, yMin + at.y), color,
                    Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
            AddQuad(toFill, Vector2(xMax + at.x, 0 + at.y), Vector2(rect.get_width() + at.x, yMin + at.y), color,
                    Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
            AddQuad(toFill, Vector2(0 + at.x, yMax + at.y), Vector2(xMin + at.x, rect.get_height() + at.y), color,
                    Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
            AddQuad(toFill, Vector2(xMax + at.x, yMax + at.y),
                    Vector2(rect.get_width() + at.x, rect.get_height() + at.y), color, Vector2(uvMax.x, uvMax.y),
                    Vector2(outer.z, outer.w));
        }
    }
    else
    {
        // The texture's own wrap mode repeats it over one quad.
        const Vector2 uvScale((xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight);
        // The UVs run past 1 and the texture wraps: an area 256 wide with tiles of 64 scales u by
        // 4. This branch has no border, so without the centre nothing is drawn.
        if (m_FillCenter)
            AddQuad(toFill, Vector2(xMin + rect.get_x(), yMin + rect.get_y()),
                    Vector2(xMax + rect.get_x(), yMax + rect.get_y()), color,
                    Vector2(uvMin.x * uvScale.x, uvMin.y * uvScale.y),
                    Vector2(uvMax.x * uvScale.x, uvMax.y * uvScale.y));
    }
}

// Draws the part of the sprite given by the fill amount. Linear methods shorten one quad; radial
// methods cut one, two or four quads around a corner, an edge's middle or the centre.
void Image::GenerateFilledSprite(VertexHelper* toFill, bool preserveAspect)
{
    toFill->Clear();
    // The mesh has already been cleared, so an amount this close to 0 leaves it empty and not as
    // it was before.
    if (m_FillAmount < 0.001f)
        return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    Sprite* sprite = get_activeSprite();
    const Vector4 outer = Alive(sprite) ? SpriteMetrics::OuterUVs(sprite) : Vector4(0, 0, 0, 0);
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        if (m_FillMethod == FillMethod::Horizontal)
        {
            // Position and UV shrink by the same share, so the image is cropped and not squeezed.
            // With x from 0 to 200, u from 0 to 1 and amount 0.25, origin 1 keeps x from 150 to
            // 200 and u from 0.75 to 1.
            const float fill = (tx1 - tx0) * m_FillAmount;
            if (m_FillOrigin == 1)
            {
                v.x = v.z - (v.z - v.x) * m_FillAmount;
                tx0 = tx1 - fill;
            }
            else
            {
                v.z = v.x + (v.z - v.x) * m_FillAmount;
                tx1 = tx0 + fill;
            }
        }
        else
        {
            const float fill = (ty1 - ty0) * m_FillAmount;
            if (m_FillOrigin == 1)
            {
                v.y = v.w - (v.w - v.y) * m_FillAmount;
                ty0 = ty1 - fill;
            }
            else
            {
                v.w = v.y + (v.w - v.y) * m_FillAmount;
                ty1 = ty0 + fill;
            }
        }
    }

    s_Xy[0] = Vector3(v.x, v.y, 0);
    s_Xy[1] = Vector3(v.x, v.w, 0);
    s_Xy[2] = Vector3(v.z, v.w, 0);
    s_Xy[3] = Vector3(v.z, v.y, 0);
    s_Uv[0] = Vector3(tx0, ty0, 0);
    s_Uv[1] = Vector3(tx0, ty1, 0);
    s_Uv[2] = Vector3(tx1, ty1, 0);
    s_Uv[3] = Vector3(tx1, ty0, 0);

    const Color32 color = Color32::ImplicitFromColor(get_color());
    // Linear methods have already been shortened, and a full radial fill needs no cut, so both go
    // on to the single quad at the end.
    if (m_FillAmount < 1.0f && m_FillMethod != FillMethod::Horizontal && m_FillMethod != FillMethod::Vertical)
    {
        if (m_FillMethod == FillMethod::Radial90)
        {
            // The sweep turns around the corner named by the origin, across the whole quad.
            if (CutQuadRadially(s_Xy, s_Uv, m_FillAmount, m_FillClockwise, m_FillOrigin))
                AddQuad(toFill, s_Xy, color, s_Uv);
            return;
        }
        if (m_FillMethod == FillMethod::Radial180)
        {
            // Two halves that meet at the middle of the origin's edge, each swept by a quarter
            // turn around that point.
            for (int32_t side = 0; side < 2; ++side)
            {
                // Swaps the halves for origins 2 and 3, so that side 0 is the half a clockwise
                // sweep passes first: the left half from the bottom, the right half from the top.
                const int32_t even = m_FillOrigin > 1 ? 1 : 0;
                float fx0, fx1, fy0, fy1;
                if (m_FillOrigin == 0 || m_FillOrigin == 2)
                {
                    fy0 = 0.0f;
                    fy1 = 1.0f;
                    fx0 = side == even ? 0.0f : 0.5f;
                    fx1 = side == even ? 0.5f : 1.0f;
                }
                else
                {
                    fx0 = 0.0f;
                    fx1 = 1.0f;
                    fy0 = side == even ? 0.5f : 0.0f;
                    fy1 = side == even ? 1.0f : 0.5f;
                }
                // Fills the scratch quads again for each half, because the cut changes them in
                // place.
                SetQuadPart(fx0, fx1, fy0, fy1, v, tx0, ty0, tx1, ty1);
                // Shares the amount between the halves in sweep order. Clockwise at 0.75 the total
                // is 1.5: side 0 gets 1.5, clamped to 1, and side 1 gets 0.5.
                const float value =
                    m_FillClockwise ? m_FillAmount * 2.0f - float(side) : m_FillAmount * 2.0f - float(1 - side);
                // The corner is the one of this half that touches the origin's middle point. For
                // origin 0 these are 3, the bottom-right of the left half, and 0, the bottom-left
                // of the right half.
                if (CutQuadRadially(s_Xy, s_Uv, Mathf::Clamp01(value), m_FillClockwise, (side + m_FillOrigin + 3) % 4))
                    AddQuad(toFill, s_Xy, color, s_Uv);
            }
            return;
        }
        if (m_FillMethod == FillMethod::Radial360)
        {
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                // Quarters are numbered like the quad corners: 0 bottom-left, 1 top-left, 2
                // top-right, 3 bottom-right.
                const float fx0 = corner < 2 ? 0.0f : 0.5f, fx1 = corner < 2 ? 0.5f : 1.0f;
                const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
                const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
                SetQuadPart(fx0, fx1, fy0, fy1, v, tx0, ty0, tx1, ty1);
                // The quarter's place in a clockwise sweep from the origin. Adding 4 before the
                // second remainder keeps it in 0 to 3 for a negative origin as well, as -1 % 4 is
                // -1 in C++.
                const int32_t turn = ((corner + m_FillOrigin) % 4 + 4) % 4;
                // Clockwise at 0.625 the total is 2.5: turns 0 and 1 are full, turn 2 is half and
                // turn 3 falls below 0, is clamped and draws nothing. Anticlockwise counts the
                // turns from the other end.
                const float value =
                    m_FillClockwise ? m_FillAmount * 4.0f - float(turn) : m_FillAmount * 4.0f - float(3 - turn);
                // The corner opposite a quarter's own number is the one at the centre of the
                // image, which all four quarters turn around.
                if (CutQuadRadially(s_Xy, s_Uv, Mathf::Clamp01(value), m_FillClockwise, (corner + 2) % 4))
                    AddQuad(toFill, s_Xy, color, s_Uv);
            }
            return;
        }
        // An unknown method with an amount below 1 draws nothing.
        return;
    }
    AddQuad(toFill, s_Xy, color, s_Uv);
}

// Turns a point measured from the rect's lower-left corner into sprite coordinates, undoing what
// the generator for the type did. It needs a live sprite, which IsRaycastLocationValid checks
// first.
Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    Sprite* sprite = get_activeSprite();
    const Rect spriteRect = sprite->get_rect();
    if (m_Type == Type::Simple || m_Type == Type::Filled)
        return Vector2(local.x * spriteRect.get_width() / rect.get_width(),
                       local.y * spriteRect.get_height() / rect.get_height());
    const Vector4 border = sprite->get_border();
    const float ppu = get_pixelsPerUnit();
    const Vector4 adjustedBorder =
        GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);
    Vector2 result = local;
    for (int32_t i = 0; i < 2; ++i)
    {
        // Each axis is mapped on its own. In the near border the coordinate is kept; in the far
        // border the distance to the far edge is kept, so 190 in a rect of 200 on a sprite of 64
        // gives 54.
        const float at = Component2(local, i);
        const float rectSize = Component2(rect.get_size(), i);
        const float spriteSize = Component2(spriteRect.get_size(), i);
        float mapped;
        if (at <= Component4(adjustedBorder, i))
            mapped = at;
        else if (rectSize - at <= Component4(adjustedBorder, i + 2))
            mapped = at - (rectSize - spriteSize);
        else if (m_Type == Type::Sliced)
        {
            // The stretched middle is mapped in proportion. With pixels per unit 1, borders of 10,
            // a rect of 200 and a sprite of 64, the point 100 is halfway and gives 32.
            const float lerp =
                Mathf::InverseLerp(Component4(adjustedBorder, i), rectSize - Component4(adjustedBorder, i + 2), at);
            mapped = Mathf::Lerp(Component4(border, i), spriteSize - Component4(border, i + 2), lerp);
        }
        else
        {
            // The tiled middle wraps at the tile's size. With the same numbers, 100 - 10 = 90
            // repeats over 44 to 2, and adding the border gives 12.
            mapped = at - Component4(adjustedBorder, i);
            mapped = Mathf::Repeat(mapped, spriteSize - Component4(border, i) - Component4(border, i + 2));
            mapped += Component4(border, i);
        }
        (i == 0 ? result.x : result.y) = mapped;
    }
    return result;
}

// Decides whether a pointer inside the rect really hits the image, by comparing the sprite's alpha
// at that point with the threshold.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    // A threshold of 0 or less is met by any alpha, so the texture is not read; one above 1 can be
    // met by none.
    if (m_AlphaHitThreshold <= 0.0f)
        return true;
    if (m_AlphaHitThreshold > 1.0f)
        return false;
    Sprite* sprite = get_activeSprite();
    if (!Alive(sprite))
        return true;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToRectLocal(get_rectTransform(), screenPoint, eventCamera, local))
        return false;
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The point is relative to the pivot and is moved to count from the lower-left corner: with
    // width 100 and pivot 0.5, x from -50 to 50 becomes 0 to 100.
    local = Vector2(local.x + pivot.x * rect.get_width(), local.y + pivot.y * rect.get_height());
    local = MapCoordinate(local, rect);
    const Rect textureRect = sprite->get_textureRect();
    Texture2D* texture = sprite->get_texture();
    // The sprite may take up only part of its texture, so its offset is added before dividing by
    // the full texture size.
    const float u = (textureRect.get_x() + local.x) / float(texture->get_width());
    const float v = (textureRect.get_y() + local.y) / float(texture->get_height());
    try
    {
        return texture->GetPixelBilinear(u, v).a >= m_AlphaHitThreshold;
    }
    catch (const Tarvik::ThrownException& e)
    {
        // Failing to read the pixels counts as a hit, with an error logged, so the image still
        // responds to the pointer. Exceptions of other types are passed on.
        ZorvaException* unreadable = e.As<ZorvaException>();
        if (unreadable == nullptr)
            throw;
        Tarvik::String* message = unreadable->GetMessage();
        const std::string text = "The alpha hit test of this image cannot read its sprite's texture (" +
                                 (message != nullptr ? message->ToUtf8() : std::string()) +
                                 "); the touch is accepted. Make the texture readable to test its alpha.";
        Debug::LogError(Tarvik::String::New(text.c_str()), this);
        return true;
    }
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Image::Type, ZorvaEngine::UI::Image, ZorvaEngine::UI::kUIImage,
                            "Image/Type");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Image::FillMethod, ZorvaEngine::UI::Image, ZorvaEngine::UI::kUIImage,
                            "Image/FillMethod");

namespace
{
// Lets data saved when this field was called m_Frame load into m_Sprite. Passed as a function, so
// the attribute object is made when it is asked for.
Tarvik::Object* FormerlyFrame()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(Tarvik::String::New("m_Frame"));
}
} // namespace

// Describes the class to the script runtime: constructor, interfaces, fields and methods by name.
// Saved data refers to fields by these names, so renaming a serialized one needs an attribute like
// the one on m_Sprite.
TARVIK_REGISTER(ZorvaEngine::UI::Image, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Image")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Image;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.Constructor<>();
    r.Implements<ZorvaEngine::ISerializationCallbackReceiver>();
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    r.Implements<ZorvaEngine::UI::ICanvasRaycastFilter>();
    r.Field("m_Sprite", &Image::m_Sprite)
        .Attribute<SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyFrame);
    // Marked private and without SerializeField, unlike the settings around it, as are the other
    // runtime values below.
    r.Field("m_OverrideSprite", &Image::m_OverrideSprite).Flags(kPrivate);
    r.Field("m_Type", &Image::m_Type).Attribute<SerializeField>();
    r.Field("m_PreserveAspect", &Image::m_PreserveAspect).Attribute<SerializeField>();
    r.Field("m_FillCenter", &Image::m_FillCenter).Attribute<SerializeField>();
    r.Field("m_FillMethod", &Image::m_FillMethod).Attribute<SerializeField>();
    r.Field("m_FillAmount", &Image::m_FillAmount).Attribute<SerializeField>();
    r.Field("m_FillClockwise", &Image::m_FillClockwise).Attribute<SerializeField>();
    r.Field("m_FillOrigin", &Image::m_FillOrigin).Attribute<SerializeField>();
    r.Field("m_AlphaHitThreshold", &Image::m_AlphaHitThreshold).Flags(kPrivate);
    r.Field("m_Tracked", &Image::m_Tracked).Flags(kPrivate);
    r.Field("m_UvOnlyUpdate", &Image::m_UvOnlyUpdate).Flags(kPrivate);
    r.Field("m_UseSpriteMesh", &Image::m_UseSpriteMesh).Attribute<SerializeField>();
    r.Field("m_CachedCanvasPixelsPerUnit", &Image::m_CachedCanvasPixelsPerUnit).Flags(kPrivate);
    r.StaticField("s_ETC1DefaultUI", &Image::s_ETC1DefaultUI).Flags(kPrivateStatic);
    r.StaticField("m_TrackedTexturelessImages", &Image::m_TrackedTexturelessImages).Flags(kPrivateStatic);
    r.StaticField("s_Initialized", &Image::s_Initialized).Flags(kPrivateStatic);
    r.StaticField("s_OnAtlasRegistered", &Image::s_OnAtlasRegistered).Flags(kPrivateStatic);
    r.Method("get_sprite", &Image::get_sprite);
    r.Method("set_sprite", &Image::set_sprite);
    r.Method("get_overrideSprite", &Image::get_overrideSprite);
    r.Method("set_overrideSprite", &Image::set_overrideSprite);
    r.Method("get_activeSprite", &Image::get_activeSprite);
    r.Method("get_type", &Image::get_type);
    r.Method("set_type", &Image::set_type);
    r.Method("get_preserveAspect", &Image::get_preserveAspect);
    r.Method("set_preserveAspect", &Image::set_preserveAspect);
    r.Method("get_fillCenter", &Image::get_fillCenter);
    r.Method("set_fillCenter", &Image::set_fillCenter);
    r.Method("get_fillMethod", &Image::get_fillMethod);
    r.Method("set_fillMethod", &Image::set_fillMethod);
    r.Method("get_fillAmount", &Image::get_fillAmount);
    r.Method("set_fillAmount", &Image::set_fillAmount);
    r.Method("get_fillClockwise", &Image::get_fillClockwise);
    r.Method("set_fillClockwise", &Image::set_fillClockwise);
    r.Method("get_fillOrigin", &Image::get_fillOrigin);
    r.Method("set_fillOrigin", &Image::set_fillOrigin);
    r.Method("get_alphaHitThreshold", &Image::get_alphaHitThreshold);
    r.Method("set_alphaHitThreshold", &Image::set_alphaHitThreshold);
    r.Method("get_inverseAlphaHitThreshold", &Image::get_inverseAlphaHitThreshold);
    r.Method("set_inverseAlphaHitThreshold", &Image::set_inverseAlphaHitThreshold);
    r.Method("get_useSpriteMesh", &Image::get_useSpriteMesh);
    r.Method("set_useSpriteMesh", &Image::set_useSpriteMesh);
    r.Method("get_pixelsPerUnit", &Image::get_pixelsPerUnit);
    r.Method("get_hasBorder", &Image::get_hasBorder);
    r.Method("get_defaultETC1GraphicMaterial", &Image::get_defaultETC1GraphicMaterial);
    r.Method("get_mainTexture", &Image::get_mainTexture);
    r.Method("get_material", &Image::get_material);
    r.Method("set_material", &Image::set_material);
    r.Method("SetNativeSize", &Image::SetNativeSize);
    r.Method("ResetSpriteSwapShortcuts", &Image::ResetSpriteSwapShortcuts);
    r.Method("OnBeforeSerialize", &Image::OnBeforeSerialize);
    r.Method("OnAfterDeserialize", &Image::OnAfterDeserialize);
    r.Method("CalculateLayoutInputHorizontal", &Image::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &Image::CalculateLayoutInputVertical);
    r.Method("get_minWidth", &Image::get_minWidth);
    r.Method("get_preferredWidth", &Image::get_preferredWidth);
    r.Method("get_flexibleWidth", &Image::get_flexibleWidth);
    r.Method("get_minHeight", &Image::get_minHeight);
    r.Method("get_preferredHeight", &Image::get_preferredHeight);
    r.Method("get_flexibleHeight", &Image::get_flexibleHeight);
    r.Method("get_layoutPriority", &Image::get_layoutPriority);
    r.Method("IsRaycastLocationValid", &Image::IsRaycastLocationValid);
    r.Method("TrackTexturelessImage", &Image::TrackTexturelessImage);
    r.Method("UntrackImage", &Image::UntrackImage);
    r.Method("OnAtlasRegistered", &Image::OnAtlasRegistered);
}

// The operations the 3D and the canvas text share: the pre-render rebuild that drives a mesh generation, the
// per-frame scale check, vertex uploads, margins, the font asset and its materials, padding and shader state.
// Where the two differ they override an operation or one of its hooks; the bodies here are what both run.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Texture.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_CanvasSubMesh.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <algorithm>
#include <cmath>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Bounds;
using ZorvaEngine::Mesh;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;


// A null or destroyed object gives 0, so InstanceMaterial can compare a missing material with a
// live one without calling into it.
int32_t InstanceId(ZorvaEngine::Object* o)
{
    return Alive(o) ? o->GetInstanceID() : 0;
}

// A material that is not alive has no atlas here, which SameTexture then treats as a mismatch.
ZorvaEngine::Texture* MainTexture(ZorvaEngine::Material* material)
{
    return Alive(material) ? material->GetTexture(RGX_ShaderProps::PropAtlas) : nullptr;
}

// Two missing textures do not count as the same. ChooseFontMaterial therefore falls back to the
// default material when either side has no atlas, and AssignSharedMaterials leaves such an entry
// alone.
bool SameTexture(ZorvaEngine::Texture* a, ZorvaEngine::Texture* b)
{
    return Alive(a) && Alive(b) && a->GetInstanceID() == b->GetInstanceID();
}

// The entry must not be empty: the canvas side is used without a check once the mesh side is null.
ZorvaEngine::Material* SharedMaterialOf(const RGX_TextBase::SubObjectEntry& e)
{
    return e.mesh != nullptr ? e.mesh->get_sharedMaterial() : e.canvas->get_sharedMaterial();
}

// The entries of a sub-mesh table end at the first empty one.
template <class F> void ForEachSubObject(RGX_TextBase& t, F f)
{
    // Index 0 is the text's own mesh and has no sub-object, so the walk starts at 1.
    for (int32_t i = 1;; ++i)
    {
        RGX_TextBase::SubObjectEntry e = t.SubObjectAt(i);
        if (!e)
            return;
        f(i, e);
    }
}

// An array of exactly n entries, the old contents kept.
Tarvik::Array<ZorvaEngine::Material*>* Sized(Tarvik::Array<ZorvaEngine::Material*>* array, int32_t n)
{
    // With a matching length the same array comes back, so a caller that then writes its entries
    // also changes the array handed out earlier.
    if (array != nullptr && array->Length() == n)
        return array;
    // Growing from 2 to 4 copies entries 0 and 1, and shrinking from 3 to 1 copies entry 0 only.
    // The old array is not touched.
    auto* sized = Tarvik::Array<ZorvaEngine::Material*>::New(n);
    for (int32_t i = 0; array != nullptr && i < n && i < array->Length(); ++i)
        (*sized)[i] = (*array)[i];
    return sized;
}
} // namespace

// Before there is any text info the count is 0, so the loops over materials do nothing.
int32_t RGX_TextBase::MaterialCount() const
{
    return m_textInfo != nullptr ? m_textInfo->materialCount : 0;
}

// Null stands for both an empty slot and a destroyed sub-object, so the callers skip either with
// one Alive test.
ZorvaEngine::Mesh* RGX_TextBase::SubMeshObjectMesh(int32_t materialIndex)
{
    SubObjectEntry e = SubObjectAt(materialIndex);
    if (e.mesh != nullptr)
        return Alive(e.mesh) ? e.mesh->get_mesh() : nullptr;
    if (e.canvas != nullptr)
        return Alive(e.canvas) ? e.canvas->get_mesh() : nullptr;
    return nullptr;
}

// Material 0 is drawn by the component's own mesh and each further one by its sub-object. The
// result can be null or destroyed, so it has to be tested before use.
ZorvaEngine::Mesh* RGX_TextBase::BufferMesh(int32_t materialIndex)
{
    return materialIndex == 0 ? m_mesh : SubMeshObjectMesh(materialIndex);
}

void RGX_TextBase::PrepareForRender()
{
    // m_ignoreActiveState lifts only the active check. A text that is not awake is never rebuilt
    // here.
    if (!m_isAwake || (!IsActive() && !m_ignoreActiveState))
        return;
    // Leaving at this point keeps the change flags set, so the rebuild is still due at the next
    // call.
    if (!FindOutput())
        return;
    // The counter starts again on every call that gets this far, even when nothing changed and the
    // next test returns.
    m_layoutPassCount = 0;
    if (!m_havePropertiesChanged && !m_isLayoutDirty)
        return;
    BeforeRebuild();
    // RefreshPadding sets m_havePropertiesChanged itself, so it has to run before that flag is
    // cleared below; otherwise every rebuild with a padding check would ask for another one.
    if (m_checkPaddingRequired)
        RefreshPadding();
    // With m_wasTruncated set, the input is converted again even though nobody marked it as
    // changed.
    if (m_isInputParsingRequired || m_wasTruncated)
        ParseInputText();
    ResetLayoutRequest();
    // The flags are cleared before the generation, not after it, so a change marked while the mesh
    // is being generated survives and leads to another rebuild.
    m_havePropertiesChanged = false;
    m_isLayoutDirty = false;
    // The permission to rebuild an inactive text lasts for a single generation.
    m_ignoreActiveState = false;
    GenerateMesh();
}

void RGX_TextBase::RebuildBeforeRender()
{
    // The queued marks are cleared however the rebuild ends: one that raises is queued again by the next change.
    struct ClearMarks
    {
        RGX_TextBase& text;
        ~ClearMarks()
        {
            text.m_verticesAlreadyDirty = false;
            text.m_layoutAlreadyDirty = false;
        }
    } clear{*this};
    // PrepareForRender may return early or raise; the marks are cleared by the destructor in both
    // cases.
    PrepareForRender();
}

void RGX_TextBase::RebuildNow()
{
    // Without this flag PrepareForRender would return early for a text that has no pending change.
    m_havePropertiesChanged = true;
    PrepareForRender();
}

void RGX_TextBase::RebuildNow(bool ignoreActiveState)
{
    m_havePropertiesChanged = true;
    // The argument replaces whatever an earlier call left in the flag, and PrepareForRender resets
    // it once it reaches the generation.
    m_ignoreActiveState = ignoreActiveState;
    PrepareForRender();
}

// Lays out the given text through the same buffers as a normal rebuild and returns the component's
// own text info. The records of the previous layout are replaced, and the next layout overwrites
// what the caller received.
RGX_TextInfo* RGX_TextBase::LayoutTextOnly(Tarvik::String* text)
{
    StringToParseBuffer(text);
    PrepareCharacters(m_parseBuffer);
    m_renderMode = 0;
    // Restored even when the layout raises, so the text is drawn again afterwards.
    struct Restore
    {
        int32_t& mode;
        ~Restore() { mode = kRenderAll; }
    } restore{m_renderMode};
    // This path does not go through PrepareForRender, so the margins and the output are brought up
    // to date here before the generation uses them. The active state is not checked either.
    UpdateMarginSize();
    FindOutput();
    GenerateMesh();
    return m_textInfo;
}

void RGX_TextBase::PerFrameCheck()
{
    // When a rebuild is pending, the cheap rescale is skipped, as the generation makes the vertex
    // data afresh.
    if (!m_havePropertiesChanged)
    {
        ZorvaEngine::RectTransform* rect = get_rectTransform();
        // Only the vertical scale is watched. A text without a live rect transform counts as
        // unscaled.
        const float y = Alive(rect) ? rect->get_lossyScale().y : 1.0f;
        if (y != m_previousLossyScale && !Tarvik::String::IsNullOrEmpty(m_text))
        {
            // The ratio has to be taken before the stored scale is replaced. Going from 1 to 2
            // passes 2 and doubles the channel, and a later step from 2 to 3 passes 1.5.
            RescaleScaleChannel(y / m_previousLossyScale);
            m_previousLossyScale = y;
        }
    }
    if (m_rebuildEveryFrame)
    {
        // Setting the flag first keeps PrepareForRender from returning early on an unchanged text.
        m_havePropertiesChanged = true;
        PrepareForRender();
    }
}

// The number of buffers, counted from 0, that RescaleScaleChannel sends to their meshes. An
// override can lower it; the arrays of the remaining buffers are still scaled.
int32_t RGX_TextBase::RescaledBufferCount()
{
    return MaterialCount();
}

void RGX_TextBase::RescaleScaleChannel(float delta)
{
    // A ratio that cannot scale (from or to a zero scale, or not a number) rebuilds the whole text.
    if (delta == 0.0f || !std::isfinite(delta))
    {
        // A step from scale 0 to 1 divides by zero and gives infinity. A step from 1 to 0 gives 0,
        // and multiplying by that would wipe the channel so that no later ratio could bring it
        // back.
        m_havePropertiesChanged = true;
        PrepareForRender();
        return;
    }
    if (m_textInfo == nullptr || m_textInfo->meshInfo == nullptr)
        return;
    Tarvik::Array<RGX_MeshInfo>& buffers = *m_textInfo->meshInfo;
    // The sign is dropped, so mirroring from 1 to -1 gives a factor of 1 and leaves the values as
    // they are.
    const float factor = std::fabs(delta);
    // The arrays of all materials in use are scaled, including those not uploaded below, so that
    // they stay in step with the stored scale.
    for (int32_t k = 0; k < m_textInfo->materialCount && k < buffers.Length(); ++k)
    {
        Tarvik::Array<Vector2>* uv2 = buffers[k].texCoords1;
        for (int32_t v = 0; uv2 != nullptr && v < uv2->Length(); ++v)
            (*uv2)[v].y *= factor;
    }
    // The hook's answer is capped by the buffers that exist.
    const int32_t count = std::min(RescaledBufferCount(), buffers.Length());
    for (int32_t k = 0; k < count; ++k)
    {
        Mesh* mesh = BufferMesh(k);
        if (!Alive(mesh) || buffers[k].texCoords1 == nullptr)
            continue;
        // Changing the array alone does not reach the mesh; it has to be assigned again and the
        // mesh presented.
        mesh->set_uv2(buffers[k].texCoords1);
        PresentMesh(mesh, k);
    }
}

// Sends only the channels named in the flags, for each material in use. A channel whose array is
// null is passed over, and so keeps what its mesh already had.
void RGX_TextBase::UploadVertexData(int32_t flags)
{
    if (m_textInfo == nullptr || m_textInfo->meshInfo == nullptr)
        return;
    Tarvik::Array<RGX_MeshInfo>& buffers = *m_textInfo->meshInfo;
    for (int32_t j = 0; j < m_textInfo->materialCount && j < buffers.Length(); ++j)
    {
        Mesh* mesh = BufferMesh(j);
        // A destroyed sub-object loses only its own upload; the other materials are still sent.
        if (!Alive(mesh))
            continue;
        const RGX_MeshInfo& buffer = buffers[j];
        if ((flags & kUploadPositions) != 0 && buffer.positions != nullptr)
            mesh->set_vertices(buffer.positions);
        if ((flags & kUploadUv0) != 0 && buffer.texCoords0 != nullptr)
            mesh->set_uv(buffer.texCoords0);
        if ((flags & kUploadUv1) != 0 && buffer.texCoords1 != nullptr)
            mesh->set_uv2(buffer.texCoords1);
        if ((flags & kUploadColors32) != 0 && buffer.colors != nullptr)
            mesh->set_colors32(buffer.colors);
        // The bounds are computed after the new positions are set and before the mesh is
        // presented. This happens for every set of flags, even one with colours alone.
        mesh->RecalculateBounds();
        PresentMesh(mesh, j);
    }
}

void RGX_TextBase::UploadVertexData()
{
    if (m_textInfo == nullptr || m_textInfo->meshInfo == nullptr)
        return;
    Tarvik::Array<RGX_MeshInfo>& buffers = *m_textInfo->meshInfo;
    // Vertices left over in the sub-mesh buffers are cleared before the upload, so they are not
    // drawn. Buffer 0 is sent as it stands.
    for (int32_t j = 1; j < m_textInfo->materialCount && j < buffers.Length(); ++j)
        buffers[j].ClearUnused();
    UploadVertexData(kUploadPositions | kUploadUv0 | kUploadUv1 | kUploadColors32);
}

void RGX_TextBase::FinishMesh(ZorvaEngine::Mesh* mesh, int32_t materialIndex)
{
    if (!Alive(mesh))
        return;
    // The bounds must belong to the finished vertices by the time the mesh is presented.
    mesh->RecalculateBounds();
    PresentMesh(mesh, materialIndex);
}

void RGX_TextBase::ClearGeometry(bool upload)
{
    if (m_textInfo == nullptr || m_textInfo->meshInfo == nullptr)
        return;
    Tarvik::Array<RGX_MeshInfo>& buffers = *m_textInfo->meshInfo;
    // The first buffer may not have been tied to a mesh yet, so it is given the component's own
    // before the clearing walks the buffers.
    if (buffers.Length() > 0 && buffers[0].mesh == nullptr)
        buffers[0].mesh = m_mesh;
    m_textInfo->ClearMeshInfo(upload);
}

// Takes the margins off the rect without any lower limit. A width of 200 with a left margin of 10
// and a right one of 20 leaves 170, and margins wider than the rect leave a negative width.
// Without a live rect transform the previous values stay.
void RGX_TextBase::UpdateMarginSize()
{
    ZorvaEngine::RectTransform* rect = get_rectTransform();
    if (!Alive(rect))
        return;
    const ZorvaEngine::Rect r = rect->get_rect();
    m_innerWidth = r.get_width() - m_margin.x - m_margin.z;
    m_marginHeight = r.get_height() - m_margin.y - m_margin.w;
    m_rectCorners = GetLocalRectCorners();
}

// The array is made once and refilled on each call, so a caller that keeps it sees later corners
// in it.
Tarvik::Array<ZorvaEngine::Vector3>* RGX_TextBase::GetLocalRectCorners()
{
    if (m_rectCorners == nullptr)
        m_rectCorners = Tarvik::Array<Vector3>::New(4);
    // The graphic keeps its rect transform and fetches it again once it compares equal to null.
    ZorvaEngine::RectTransform* rect = get_rectTransform();
    // Without a live rect transform the corners of the last successful call are returned.
    if (Alive(rect))
        rect->GetLocalCorners(m_rectCorners);
    return m_rectCorners;
}

// Reads the corners stored by the last GetLocalRectCorners and does not refresh them. Entry 0 is
// the bottom left and entry 1 the top left; with neither stored, both results are zero vectors.
void RGX_TextBase::RectCorners(ZorvaEngine::Vector3& bottomLeft, ZorvaEngine::Vector3& topLeft)
{
    if (m_rectCorners == nullptr || m_rectCorners->Length() < 2)
    {
        bottomLeft = topLeft = Vector3{};
        return;
    }
    bottomLeft = (*m_rectCorners)[0];
    topLeft = (*m_rectCorners)[1];
}

void RGX_TextBase::ResolveFontAsset()
{
    // The property ids are set up before any material is read through them.
    RGX_ShaderProps::InitPropertyIds();
    if (!Alive(m_fontAsset))
    {
        RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
        // The default font of the settings comes first, and the general lookup is used only when
        // that one is missing or destroyed.
        if (settings != nullptr && Alive(settings->defaultFontAsset))
            m_fontAsset = settings->defaultFontAsset;
        else
            m_fontAsset = RGX_PackageSettings::GetFontAsset();
        if (!Alive(m_fontAsset))
        {
            // A destroyed asset is replaced by a plain null. The return below also skips
            // FinishFontAsset, which needs a live font.
            m_fontAsset = nullptr;
            Tarvik::String* name = get_gameObject() != nullptr ? get_gameObject()->get_name() : nullptr;
            ZorvaEngine::Debug::LogWarning(Tarvik::String::Concat(name, Tarvik::String::New(kNoFontAssetWarning)),
                                           this);
            return;
        }
        if (m_fontAsset->m_characterByCodePoint == nullptr)
            ZorvaEngine::Debug::Log(Tarvik::String::New(kLookupNotBuiltMessage), this);
        TakeDefaultFontMaterial();
    }
    else
    {
        if (m_fontAsset->m_characterByCodePoint == nullptr)
            m_fontAsset->PrepareTables();
        // An assigned font may keep a material chosen for it, while a default font takes its own
        // default material.
        ChooseFontMaterial();
    }
    FinishFontAsset();
}

void RGX_TextBase::TakeDefaultFontMaterial()
{
    m_sharedMaterial = m_fontAsset->m_defaultMaterial;
}

void RGX_TextBase::ChooseFontMaterial()
{
    // The character coordinates refer to the font's atlas, so a material drawing from another
    // texture would show the wrong glyphs. Any other material of the same atlas is kept.
    if (!SameTexture(MainTexture(m_sharedMaterial), m_fontAsset->get_firstAtlasTexture()))
        m_sharedMaterial = m_fontAsset->m_defaultMaterial;
}

void RGX_TextBase::FinishFontAsset()
{
    // Runs once the material is chosen, as the padding below is computed from m_sharedMaterial.
    LoadSpecialCharacters(m_fontAsset);
    m_padding = MaterialPadding();
}

// The padding comes from the argument but the clipping state from m_sharedMaterial, so the callers
// here set the field to the same material first.
float RGX_TextBase::MaterialPadding(Material* material)
{
    m_padding = RGX_ShaderProps::ComputePadding(material, m_enableExtraPadding, m_isUsingBold);
    m_maskingEnabled = RGX_ShaderProps::IsClippingEnabled(m_sharedMaterial);
    m_materialCapabilityFlag = Alive(material) && material->HasProperty(RGX_ShaderProps::PropWeightBold);
    return m_padding;
}

float RGX_TextBase::MaterialPadding()
{
    RGX_ShaderProps::InitPropertyIds();
    // The early 0 is not stored by this method; the callers assign the result to m_padding
    // themselves.
    if (!Alive(m_sharedMaterial))
        return 0.0f;
    return MaterialPadding(m_sharedMaterial);
}

void RGX_TextBase::RefreshPadding()
{
    m_padding = RGX_ShaderProps::ComputePadding(m_sharedMaterial, m_enableExtraPadding, m_isUsingBold);
    m_maskingEnabled = RGX_ShaderProps::IsClippingEnabled(m_sharedMaterial);
    // The vertices depend on the padding, so a refreshed padding always asks for a new generation.
    m_havePropertiesChanged = true;
    m_checkPaddingRequired = false;
    for (int32_t i = 1; i < MaterialCount(); ++i)
    {
        SubObjectEntry e = SubObjectAt(i);
        if (!e)
            break;
        if (e.mesh != nullptr)
            e.mesh->UpdateMeshPadding(m_enableExtraPadding, m_isUsingBold);
        else
            e.canvas->UpdateMeshPadding(m_enableExtraPadding, m_isUsingBold);
    }
}

ZorvaEngine::Material* RGX_TextBase::InstanceMaterial(Material* material)
{
    // A second call with the instance already in use finds equal ids and returns the same
    // material, so asking repeatedly does not pile up copies.
    if (!Alive(m_fontMaterial) || InstanceId(m_fontMaterial) != InstanceId(material))
        m_fontMaterial = CreateMaterialInstance(material);
    // From here on the text draws with its own copy, so changes to it no longer reach other texts
    // sharing the original.
    m_sharedMaterial = m_fontMaterial;
    m_padding = MaterialPadding();
    SetVerticesDirty();
    SetMaterialDirty();
    return m_sharedMaterial;
}

Tarvik::Array<ZorvaEngine::Material*>* RGX_TextBase::InstanceMaterials()
{
    const int32_t n = MaterialCount();
    m_fontMaterials = Sized(m_fontMaterials, n);
    for (int32_t i = 0; i < n; ++i)
    {
        if (i == 0)
        {
            (*m_fontMaterials)[0] = InstanceMaterial(m_sharedMaterial);
            continue;
        }
        SubObjectEntry e = SubObjectAt(i);
        (*m_fontMaterials)[i] = e.mesh != nullptr     ? e.mesh->get_material()
                                : e.canvas != nullptr ? e.canvas->get_material()
                                                      : nullptr;
    }
    // Both fields now hold the same array, so a later SharedMaterials call with an unchanged count
    // writes into the array returned here.
    m_fontSharedMaterials = m_fontMaterials;
    return m_fontSharedMaterials;
}

Tarvik::Array<ZorvaEngine::Material*>* RGX_TextBase::SharedMaterials()
{
    const int32_t n = MaterialCount();
    m_fontSharedMaterials = Sized(m_fontSharedMaterials, n);
    for (int32_t i = 0; i < n; ++i)
    {
        // A material whose sub-object is missing gets a null entry instead of shifting the ones
        // behind it.
        SubObjectEntry e = SubObjectAt(i);
        (*m_fontSharedMaterials)[i] = i == 0 ? m_sharedMaterial : e ? SharedMaterialOf(e) : nullptr;
    }
    return m_fontSharedMaterials;
}

void RGX_TextBase::AssignSharedMaterials(Tarvik::Array<Material*>* materials)
{
    const int32_t n = MaterialCount();
    m_fontSharedMaterials = Sized(m_fontSharedMaterials, n);
    if (materials == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The given array needs an entry for every material in use, as it is read up to that count and
    // not up to its own length.
    for (int32_t i = 0; i < n; ++i)
    {
        Material* m = (*materials)[i];
        ZorvaEngine::Texture* texture = MainTexture(m);
        if (!Alive(texture))
            continue;
        if (i == 0)
        {
            // Only a material with the atlas already in use is accepted, since the laid-out
            // characters hold coordinates into that texture. Any other entry leaves the current
            // material in place.
            if (SameTexture(texture, MainTexture(m_sharedMaterial)))
            {
                (*m_fontSharedMaterials)[0] = m;
                m_sharedMaterial = m;
                m_padding = MaterialPadding(m);
            }
            continue;
        }
        SubObjectEntry e = SubObjectAt(i);
        if (!e || !SameTexture(MainTexture(SharedMaterialOf(e)), texture))
            continue;
        const bool isDefault = e.mesh != nullptr ? e.mesh->get_isDefaultMaterial() : e.canvas->get_isDefaultMaterial();
        // A sub-object that does not draw its asset's default material keeps what it has.
        if (!isDefault)
            continue;
        (*m_fontSharedMaterials)[i] = m;
        if (e.mesh != nullptr)
            e.mesh->set_sharedMaterial(m);
        else
            e.canvas->set_sharedMaterial(m);
    }
}

void RGX_TextBase::AssignSharedMaterial(Material* material)
{
    m_sharedMaterial = material;
    // The padding is read from the field just set, so the order of these two lines matters.
    m_padding = MaterialPadding();
    SetMaterialDirty();
}

void RGX_TextBase::ApplyCulling()
{
    const float v = m_isCullingEnabled ? 2.0f : 0.0f;
    if (Material* own = CullingMaterial(); Alive(own))
        own->SetFloat(RGX_ShaderProps::PropNameCulling, v);
    ForEachSubObject(*this,
                     [&](int32_t, const SubObjectEntry& e)
                     {
                         Material* material = nullptr;
                         if (e.mesh != nullptr)
                         {
                             // The 3D sub-object is reached through its renderer's material, the
                             // canvas one through the material it really renders with.
                             ZorvaEngine::Renderer* renderer = Alive(e.mesh) ? e.mesh->get_renderer() : nullptr;
                             material = Alive(renderer) ? renderer->get_material() : nullptr;
                         }
                         else if (Alive(e.canvas))
                             material = e.canvas->get_materialForRendering();
                         if (Alive(material))
                             material->SetFloat(RGX_ShaderProps::PropNameCulling, v);
                     });
}

void RGX_TextBase::ApplyPerspectiveFilter()
{
    if (Alive(m_sharedMaterial))
        m_sharedMaterial->SetFloat(RGX_ShaderProps::PropPerspectiveFilter, m_orthographicMode ? 0.0f : 0.875f);
}

void RGX_TextBase::ApplyEnvironmentRotation()
{
    // Without an environment map on the material the matrix would have no use, so it is neither
    // computed nor set.
    if (!Alive(m_sharedMaterial) || !m_sharedMaterial->HasProperty(RGX_ShaderProps::PropEnvMap) ||
        !Alive(m_sharedMaterial->GetTexture(RGX_ShaderProps::PropEnvMap)))
        return;
    // x, y and z are angles for a pure rotation: the matrix has no translation and unit scale, and
    // w is not read.
    const ZorvaEngine::Vector4 r = m_sharedMaterial->GetVector(RGX_ShaderProps::PropEnvRotation);
    m_environmentMatrix =
        ZorvaEngine::Matrix4x4::TRS(Vector3{}, ZorvaEngine::Quaternion::Euler(r.x, r.y, r.z), Vector3{1, 1, 1});
    m_sharedMaterial->SetMatrix(RGX_ShaderProps::PropEnvMatrix, m_environmentMatrix);
}

// Joins the boxes in x and y only. An own box from 0 to 10 and a sub-mesh from 8 to 20 give 0 to
// 20, so centre 10 and size 20. The depth centre is the own mesh's and the depth size is 0.
ZorvaEngine::Bounds RGX_TextBase::CombinedBounds()
{
    const Bounds own = Alive(m_mesh) ? m_mesh->get_bounds() : Bounds();
    Vector3 lo = own.get_min();
    Vector3 hi = own.get_max();
    ForEachSubObject(*this,
                     [&](int32_t i, const SubObjectEntry&)
                     {
                         Mesh* mesh = SubMeshObjectMesh(i);
                         if (!Alive(mesh))
                             return;
                         const Bounds b = mesh->get_bounds();
                         lo.x = std::min(lo.x, b.get_min().x);
                         lo.y = std::min(lo.y, b.get_min().y);
                         hi.x = std::max(hi.x, b.get_max().x);
                         hi.y = std::max(hi.y, b.get_max().y);
                     });
    const Vector3 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, own.get_center().z};
    return Bounds(centre, Vector3{hi.x - lo.x, hi.y - lo.y, 0.0f});
}

void RGX_TextBase::SetSubObjectsActive(bool active)
{
    ForEachSubObject(*this,
                     [&](int32_t, const SubObjectEntry& e)
                     {
                         ZorvaEngine::Behaviour* b = e.mesh != nullptr ? static_cast<ZorvaEngine::Behaviour*>(e.mesh)
                                                                       : static_cast<ZorvaEngine::Behaviour*>(e.canvas);
                         // Components already in the wanted state are left alone, so their setter
                         // does not run for nothing.
                         if (Alive(b) && b->get_enabled() != active)
                             b->set_enabled(active);
                     });
}
} // namespace Zorva::Text

/*
 * Poses a skeleton and turns it into the vertices and triangles of a canvas graphic. Initialize
 * builds the skeleton, its animation state and the mesh builder from the data asset; the other
 * methods take a null m_Skeleton to mean that this has not succeeded. Each unfrozen Update
 * advances the state, applies it to the skeleton and marks the vertices dirty. OnPopulateMesh then
 * builds the mesh from the pose of that moment, so it may also run without an Update before it.
 */
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "Runtime/Export/Time/TimeBindings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace Zorva::Kits::Skeletons
{
namespace
{
Tarvik::InternalCall<Time_get_deltaTime_Function> s_GraphicDeltaTime("ZorvaEngine.Time::get_deltaTime()");
} // namespace

// If Awake already ran inside AddComponent, it found no data asset and built nothing, so
// m_Skeleton is still null and Initialize(false) does the work here, once the asset is set.
SkeletonGraphic* SkeletonGraphic::NewSkeletonGraphicGameObject(SkeletonDataAsset* asset, ZorvaEngine::Transform* parent,
                                                               ZorvaEngine::Material* material)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("New SkeletonGraphic"));
    go->AddComponent<ZorvaEngine::RectTransform>();
    if (parent != nullptr)
        go->get_transform()->SetParent(parent, false);
    go->AddComponent<ZorvaEngine::CanvasRenderer>();
    auto* graphic = go->AddComponent<SkeletonGraphic>();
    graphic->skeletonDataAsset = asset;
    graphic->set_material(material);
    graphic->Initialize(false);
    return graphic;
}

void SkeletonGraphic::Initialize(bool overwrite)
{
    if (m_Skeleton != nullptr && !overwrite)
        return;
    // Both are cleared before the data is fetched, so a failed rebuild leaves the graphic invalid
    // instead of showing the old skeleton. After this method skeleton and state are either both
    // set or both null, which lets AdvanceAndApply test the skeleton alone.
    m_Skeleton = nullptr;
    m_State = nullptr;
    SkeletonData* data = skeletonDataAsset != nullptr ? skeletonDataAsset->GetSkeletonData(false) : nullptr;
    if (data == nullptr)
        return;
    m_Skeleton = Tarvik::New<Skeleton>(data);
    // The skin is chosen before the slots are reset, so that the reset runs with that skin in
    // place.
    if (initialSkinName != nullptr && initialSkinName->Length() > 0)
        m_Skeleton->SetSkin(initialSkinName);
    m_Skeleton->SetSlotsToSetupPose();
    m_State = Tarvik::New<AnimationState>(data);
    if (startingAnimation != nullptr && startingAnimation->Length() > 0)
        m_State->SetAnimation(0, startingAnimation, startingLoop);
    if (m_Builder == nullptr)
        m_Builder = Tarvik::New<SkeletonMeshBuilder>();
    // A step of 0 applies the starting animation's first pose without moving time on, so the
    // graphic is posed before its first Update.
    AdvanceAndApply(0);
    SetAllDirty();
}

void SkeletonGraphic::Awake()
{
    MaskableGraphic::Awake();
    Initialize(false);
}

void SkeletonGraphic::Update()
{
    // Freezing stops just this per-frame step; a direct call to AdvanceAndApply still moves the
    // pose.
    if (freeze || m_Skeleton == nullptr)
        return;
    AdvanceAndApply(s_GraphicDeltaTime());
}

void SkeletonGraphic::AdvanceAndApply(float deltaTime)
{
    if (m_Skeleton == nullptr)
        return;
    m_State->Update(deltaTime * timeScale);
    m_State->Apply(m_Skeleton);
    SetVerticesDirty();
}

ZorvaEngine::Texture* SkeletonGraphic::get_mainTexture()
{
    // GetAtlas does not start a read, so until the data has been read, or when the first page has
    // no material or texture, the base class's texture is used.
    Atlas* atlas = skeletonDataAsset != nullptr ? skeletonDataAsset->GetAtlas() : nullptr;
    if (atlas != nullptr && !atlas->pages.empty() && atlas->pages[0]->material != nullptr)
        if (ZorvaEngine::Texture* texture = atlas->pages[0]->material->get_mainTexture())
            return texture;
    return MaskableGraphic::get_mainTexture();
}

void SkeletonGraphic::OnPopulateMesh(ZorvaEngine::UI::VertexHelper* vh)
{
    // Clearing comes before the skeleton test, so an invalid graphic leaves no old geometry
    // behind.
    vh->Clear();
    if (m_Skeleton == nullptr)
        return;
    // The pose as it stands now: skins and bones set since the last update show in this rebuild.
    m_Skeleton->UpdateWorldTransform();
    m_Builder->Build(m_Skeleton, true);
    ZorvaEngine::Canvas* canvas = get_canvas();
    // A vertex at x = 1.5 lands at 150 when the canvas has 100 reference pixels per unit, which is
    // also the value used without a canvas.
    const float unit = canvas != nullptr ? canvas->get_referencePixelsPerUnit() : 100.0f;
    for (int32_t i = 0; i < m_Builder->vertices->Count(); ++i)
    {
        const ZorvaEngine::Vector3 p = (*m_Builder->vertices)[i];
        vh->AddVert(ZorvaEngine::Vector3(p.x * unit, p.y * unit, 0), (*m_Builder->colors)[i], (*m_Builder->uvs)[i]);
    }
    if (m_Builder->SubmeshCount() == 0)
        return;
    // The helper was cleared and got the vertices in the builder's order, so the builder's indices
    // can be used unchanged.
    Tarvik::List<int32_t>& triangles = *m_Builder->Triangles(0);
    for (int32_t i = 0; i + 2 < triangles.Count(); i += 3)
        vh->AddTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::SkeletonGraphic, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "SkeletonGraphic")
{
    using Zorva::Kits::Skeletons::SkeletonGraphic;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonDataAsset", &SkeletonGraphic::skeletonDataAsset).Attribute<SerializeField>();
    r.Field("initialSkinName", &SkeletonGraphic::initialSkinName).Attribute<SerializeField>();
    r.Field("startingAnimation", &SkeletonGraphic::startingAnimation).Attribute<SerializeField>();
    r.Field("startingLoop", &SkeletonGraphic::startingLoop).Attribute<SerializeField>();
    r.Field("timeScale", &SkeletonGraphic::timeScale).Attribute<SerializeField>();
    r.Field("freeze", &SkeletonGraphic::freeze).Attribute<SerializeField>();
    r.Method("Initialize", &SkeletonGraphic::Initialize);
    r.Method("Update", &SkeletonGraphic::Update);
    r.Method("get_Skeleton", &SkeletonGraphic::get_Skeleton);
    r.Method("get_AnimationState", &SkeletonGraphic::get_AnimationState);
}

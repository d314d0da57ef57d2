/*
 * Plays a skeleton data asset on a game object and draws it as a mesh. Initialize creates the
 * skeleton, the animation state and the mesh builder; after that Update advances the animation and
 * sets local bone values, and LateUpdate works out world transforms and rebuilds the mesh.
 * Handlers can step in after the pose is applied, before vertices are written, and after a
 * rebuild. A null skeleton means nothing is loaded, and the per-frame methods then do nothing.
 */
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "Runtime/Export/Time/TimeBindings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace Zorva::Kits::Skeletons
{
namespace
{
Tarvik::InternalCall<Time_get_deltaTime_Function> s_DeltaTime("ZorvaEngine.Time::get_deltaTime()");

bool HasText(Tarvik::String* text)
{
    return text != nullptr && text->Length() > 0;
}

// The combined list is returned, so the caller must store it back in its field. A null field
// stands for no handlers and is tested before each Invoke.
template <class D> D* Combined(D* list, D* handler)
{
    return Tarvik::Cast<D>(Tarvik::DelegateBase::Combine(list, handler));
}
template <class D> D* Removed(D* list, D* handler)
{
    return Tarvik::Cast<D>(Tarvik::DelegateBase::Remove(list, handler));
}
} // namespace

// Keeps at most one entry per original: setting it again swaps the replacement in place, so
// Resolve and Remove can stop at the first match.
void MaterialOverrideTable::Set(ZorvaEngine::Material* original, ZorvaEngine::Material* replacement)
{
    for (auto& entry : m_Entries)
        if (entry.first == original)
        {
            entry.second = replacement;
            return;
        }
    m_Entries.emplace_back(original, replacement);
}

bool MaterialOverrideTable::Remove(ZorvaEngine::Material* original)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (it->first == original)
        {
            m_Entries.erase(it);
            return true;
        }
    return false;
}

ZorvaEngine::Material* MaterialOverrideTable::Resolve(ZorvaEngine::Material* material) const
{
    // Looks up one step and does not follow chains: with A to B and B to C in the table, A
    // resolves to B. A material without an entry comes back unchanged.
    for (const auto& entry : m_Entries)
        if (entry.first == material)
            return entry.second;
    return material;
}

bool MaterialOverrideTable::ContainsKey(ZorvaEngine::Material* original) const
{
    for (const auto& entry : m_Entries)
        if (entry.first == original)
            return true;
    return false;
}

SkeletonAnimation* SkeletonAnimation::NewSkeletonAnimationGameObject(SkeletonDataAsset* asset)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("New Skeleton"));
    go->AddComponent<ZorvaEngine::MeshFilter>();
    go->AddComponent<ZorvaEngine::MeshRenderer>();
    auto* component = go->AddComponent<SkeletonAnimation>();
    component->skeletonDataAsset = asset;
    // The asset has to be assigned before this call. Passing false is enough, because without an
    // asset no skeleton can have been built yet.
    component->Initialize(false);
    return component;
}

Tarvik::String* SkeletonAnimation::get_AnimationName()
{
    TrackEntry* entry = m_State != nullptr ? m_State->GetCurrent(0) : nullptr;
    return entry != nullptr ? entry->animation->get_Name() : nullptr;
}

// Acts on track 0 of the running state and leaves the AnimationName field alone, so a later
// Initialize(true) starts the field's animation again. Null or empty text clears the track.
void SkeletonAnimation::set_AnimationName(Tarvik::String* value)
{
    if (m_State == nullptr)
        return;
    if (!HasText(value))
    {
        m_State->ClearTrack(0);
        return;
    }
    TrackEntry* entry = m_State->GetCurrent(0);
    // Naming the animation already on the track returns here, so assigning the same name every
    // frame does not restart it.
    if (entry != nullptr && entry->animation->name == Tarvik::Utf8Text(value).View())
        return;
    m_State->SetAnimation(0, value, loop);
}

MaterialOverrideTable* SkeletonAnimation::get_CustomMaterialOverride()
{
    // Created on first request, so BuildMesh must allow for a null table.
    if (m_Overrides == nullptr)
        m_Overrides = Tarvik::New<MaterialOverrideTable>();
    return m_Overrides;
}

void SkeletonAnimation::add_UpdateLocal(SkeletonHandler* handler)
{
    m_UpdateLocal = Combined(m_UpdateLocal, handler);
}
void SkeletonAnimation::remove_UpdateLocal(SkeletonHandler* handler)
{
    m_UpdateLocal = Removed(m_UpdateLocal, handler);
}
void SkeletonAnimation::add_OnRebuild(SkeletonHandler* handler)
{
    m_OnRebuild = Combined(m_OnRebuild, handler);
}
void SkeletonAnimation::remove_OnRebuild(SkeletonHandler* handler)
{
    m_OnRebuild = Removed(m_OnRebuild, handler);
}
void SkeletonAnimation::add_OnPostProcessVertices(VertexHandler* handler)
{
    m_OnPostProcessVertices = Combined(m_OnPostProcessVertices, handler);
}
void SkeletonAnimation::remove_OnPostProcessVertices(VertexHandler* handler)
{
    m_OnPostProcessVertices = Removed(m_OnPostProcessVertices, handler);
}

// Without overwrite an existing skeleton is kept. With it, the skeleton and state are dropped
// first, so if the data does not load the component is left with neither, while the builder and
// mesh objects stay for reuse.
void SkeletonAnimation::Initialize(bool overwrite)
{
    if (m_Skeleton != nullptr && !overwrite)
        return;
    m_Skeleton = nullptr;
    m_State = nullptr;
    SkeletonData* data = skeletonDataAsset != nullptr ? skeletonDataAsset->GetSkeletonData(false) : nullptr;
    if (data == nullptr)
        return;
    m_Skeleton = Tarvik::New<Skeleton>(data);
    if (HasText(initialSkinName))
        m_Skeleton->SetSkin(initialSkinName);
    // Runs after the skin is chosen, so the setup attachments are looked up in that skin first and
    // then in the default one.
    m_Skeleton->SetSlotsToSetupPose();
    m_Skeleton->scaleX = initialFlipX ? -1.0f : 1.0f;
    m_Skeleton->scaleY = initialFlipY ? -1.0f : 1.0f;
    m_State = Tarvik::New<AnimationState>(data);
    if (HasText(AnimationName))
        m_State->SetAnimation(0, AnimationName, loop);
    if (m_Builder == nullptr)
        m_Builder = Tarvik::New<SkeletonMeshBuilder>();
    // A step of zero applies the starting animation's first pose, so the mesh built next shows it
    // without waiting for Update. The local update handlers run here too.
    AdvanceAndApply(0);
    BuildMesh();
    // Invoked last, so handlers see a finished skeleton, state and mesh.
    if (m_OnRebuild != nullptr)
        m_OnRebuild->Invoke(this);
}

void SkeletonAnimation::Awake()
{
    Initialize(false);
}

void SkeletonAnimation::Update()
{
    if (freeze || m_Skeleton == nullptr)
        return;
    AdvanceAndApply(s_DeltaTime());
}

// The mesh is built here rather than in Update so that bone changes made by other scripts in
// between still show in the same frame.
void SkeletonAnimation::LateUpdate()
{
    if (freeze || m_Skeleton == nullptr)
        return;
    BuildMesh();
}

void SkeletonAnimation::AdvanceAndApply(float deltaTime)
{
    if (m_Skeleton == nullptr)
        return;
    // With timeScale 0.5, a frame of 0.02 seconds moves the animation by 0.01; a timeScale of 0
    // holds the time still while the pose is still applied.
    m_State->Update(deltaTime * timeScale);
    m_State->Apply(m_Skeleton);
    // Handlers run after Apply, which would otherwise overwrite their bone values, and before
    // BuildMesh computes the world transforms, so their local changes carry down to child bones.
    if (m_UpdateLocal != nullptr)
        m_UpdateLocal->Invoke(this);
}

void SkeletonAnimation::BuildMesh()
{
    if (m_Skeleton == nullptr)
        return;
    m_Skeleton->UpdateWorldTransform();
    m_Builder->Build(m_Skeleton, singleSubmesh);
    if (m_OnPostProcessVertices != nullptr)
    {
        if (m_Buffers == nullptr)
            m_Buffers = Tarvik::New<MeshGeneratorBuffers>();
        // The buffers object is reused between builds, so both the vertices and their count are
        // set afresh before handlers run. This comes ahead of WriteTo, so edits made to the
        // builder's vertices reach the mesh.
        m_Buffers->vertexBuffer = m_Builder->vertices;
        m_Buffers->vertexCount = m_Builder->vertices->Count();
        m_OnPostProcessVertices->Invoke(m_Buffers);
    }
    if (m_Mesh == nullptr)
    {
        m_Mesh = Tarvik::New<ZorvaEngine::Mesh>();
        m_Mesh->set_name(Tarvik::String::New("Skeleton Mesh"));
        m_Mesh->MarkDynamic();
    }
    m_Builder->WriteTo(m_Mesh);
    // Bounds follow the vertices just written; old ones could get a moved skeleton culled while it
    // is still in view.
    m_Mesh->RecalculateBounds();
    ZorvaEngine::GameObject* go = get_gameObject();
    auto* filter = go->GetComponent<ZorvaEngine::MeshFilter>();
    if (filter == nullptr)
        filter = go->AddComponent<ZorvaEngine::MeshFilter>();
    if (filter->get_sharedMesh() != m_Mesh)
        filter->set_sharedMesh(m_Mesh);
    // A missing filter is added above, but a missing renderer is not: the mesh is still built and
    // just the materials are skipped.
    if (auto* renderer = go->GetComponent<ZorvaEngine::MeshRenderer>())
    {
        Tarvik::Array<ZorvaEngine::Material*>* materials = m_Builder->Materials();
        // Overrides are applied anew on each build, so a change to the table shows the next time
        // the mesh is built.
        if (m_Overrides != nullptr && m_Overrides->get_Count() > 0)
            for (int32_t i = 0; i < materials->Length(); ++i)
                (*materials)[i] = m_Overrides->Resolve((*materials)[i]);
        renderer->set_sharedMaterials(materials);
    }
}

void SkeletonAnimation::OnDestroy()
{
    // The mesh is the component's alone: it goes with it, not at the end of the frame.
    if (m_Mesh != nullptr)
        ZorvaEngine::Object::DestroyImmediate(m_Mesh, false);
    // Cleared so that a later BuildMesh would make a new mesh instead of writing to the destroyed
    // one.
    m_Mesh = nullptr;
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::SkeletonAnimation, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "SkeletonAnimation")
{
    using Zorva::Kits::Skeletons::SkeletonAnimation;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonDataAsset", &SkeletonAnimation::skeletonDataAsset).Attribute<SerializeField>();
    r.Field("initialSkinName", &SkeletonAnimation::initialSkinName).Attribute<SerializeField>();
    r.Field("AnimationName", &SkeletonAnimation::AnimationName).Attribute<SerializeField>();
    r.Field("loop", &SkeletonAnimation::loop).Attribute<SerializeField>();
    r.Field("timeScale", &SkeletonAnimation::timeScale).Attribute<SerializeField>();
    r.Field("freeze", &SkeletonAnimation::freeze).Attribute<SerializeField>();
    r.Field("singleSubmesh", &SkeletonAnimation::singleSubmesh).Attribute<SerializeField>();
    r.Method("Initialize", &SkeletonAnimation::Initialize);
    r.Method("Awake", &SkeletonAnimation::Awake);
    r.Method("Update", &SkeletonAnimation::Update);
    r.Method("LateUpdate", &SkeletonAnimation::LateUpdate);
    r.Method("OnDestroy", &SkeletonAnimation::OnDestroy);
    r.Method("get_Skeleton", &SkeletonAnimation::get_Skeleton);
    r.Method("get_AnimationState", &SkeletonAnimation::get_AnimationState);
    r.Field("initialFlipX", &SkeletonAnimation::initialFlipX).Attribute<SerializeField>();
    r.Field("initialFlipY", &SkeletonAnimation::initialFlipY).Attribute<SerializeField>();
    // These read and change the animation playing on track 0, unlike the serialized field
    // AnimationName above, which is the one Initialize starts with.
    r.Method("get_AnimationName", &SkeletonAnimation::get_AnimationName);
    r.Method("set_AnimationName", &SkeletonAnimation::set_AnimationName);
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::MeshGeneratorBuffers, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "MeshGeneratorBuffers")
{
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::MaterialOverrideTable, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "MaterialOverrideTable")
{
}

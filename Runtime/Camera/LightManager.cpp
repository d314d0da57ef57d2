/*
 * Keeps the enabled lights in a doubly linked list threaded through the lights themselves, so
 * linking and unlinking allocate nothing. AddLight and RemoveLight change the list first, then
 * switch the light's transform in or out of the manager's change system, and tell the listeners
 * last. UpdateChangedLights later collects the transforms which that system marked and lets their
 * lights refresh. One global instance lives between CreateLightManager and DestroyLightManager,
 * and without a transform dispatcher the list still works while change tracking stays off.
 */
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <algorithm>

namespace
{
LightManager* s_LightManager = nullptr;

Transform* TransformOf(const Light& light)
{
    const GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}
} // namespace

LightManager& GetLightManager()
{
    // Dereferences without a check, so CreateLightManager must have run; callers that may come
    // earlier or later use GetLightManagerPtr and test for null.
    return *s_LightManager;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = ZORVA_NEW(LightManager, kMemManager)();
}

void DestroyLightManager()
{
    ZORVA_DELETE(s_LightManager, kMemManager);
    // Cleared so that GetLightManagerPtr reports null again and a later CreateLightManager builds
    // a new instance.
    s_LightManager = nullptr;
}

LightManager::LightManager() : m_First(nullptr), m_Count(0), m_Listeners(kMemCamera), m_TransformSystem(-1)
{
    using Kinds = TransformChangeDispatch;
    // Without a dispatcher the handle stays -1, which the methods below read as "no change
    // tracking". Parent changes are included because reparenting can move a light whose own local
    // values stay the same.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        m_TransformSystem = dispatch->RegisterSystem(
            "LightManager::kSystemTRS", Kinds::KindBit(Kinds::kTranslation) | Kinds::KindBit(Kinds::kRotation) |
                                            Kinds::KindBit(Kinds::kScale) | Kinds::KindBit(Kinds::kParent));
}

LightManager::~LightManager()
{
    // Lights can outlive the manager, so each one is unlinked to leave no links or listed flag
    // behind. Listeners are not told.
    while (m_First != nullptr)
        Unlink(*m_First);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        if (m_TransformSystem >= 0)
            dispatch->UnregisterSystem(m_TransformSystem);
}

Light* LightManager::GetNextLight(const Light& light)
{
    return light.m_NextLight;
}

void LightManager::Unlink(Light& light)
{
    // Makes a repeated call harmless: a light that is not listed must not reach the code below,
    // where its null previous link would overwrite m_First and the count would drop once too
    // often.
    if (!light.m_Listed)
        return;
    if (light.m_PreviousLight != nullptr)
        light.m_PreviousLight->m_NextLight = light.m_NextLight;
    else
        m_First = light.m_NextLight;
    if (light.m_NextLight != nullptr)
        light.m_NextLight->m_PreviousLight = light.m_PreviousLight;
    light.m_PreviousLight = light.m_NextLight = nullptr;
    light.m_Listed = false;
    --m_Count;
}

void LightManager::SetTransformInterest(Light& light, bool on)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    Transform* transform = TransformOf(light);
    // Interest is set per transform, so a light without one is skipped silently.
    if (dispatch == nullptr || transform == nullptr || m_TransformSystem < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    dispatch->SetSystemInterested(*access.hierarchy, access.index, m_TransformSystem, on);
}

template <class F> void LightManager::Notify(F&& f)
{
    // A listener removed during the round is still called from this copy, so it has to stay alive
    // until the round ends.
    const dynamic_array<LightListener*> listeners(m_Listeners);
    for (LightListener* listener : listeners)
        f(*listener);
}

void LightManager::AddLight(Light& light)
{
    // Taking the light out first keeps the count right when it is already listed: with three
    // lights the count goes to two and back to three. Listeners hear OnLightAdded in that case
    // too.
    Unlink(light);
    light.m_NextLight = m_First;
    if (m_First != nullptr)
        m_First->m_PreviousLight = &light;
    m_First = &light;
    light.m_Listed = true;
    ++m_Count;
    SetTransformInterest(light, true);
    Notify([&](LightListener& listener) { listener.OnLightAdded(light); });
}

void LightManager::RemoveLight(Light& light)
{
    Unlink(light);
    SetTransformInterest(light, false);
    Notify([&](LightListener& listener) { listener.OnLightRemoved(light); });
}

void LightManager::NotifyLightChanged(Light& light)
{
    Notify([&](LightListener& listener) { listener.OnLightChanged(light); });
}

std::vector<Light*> LightManager::GetLights(int32_t type, int layer) const
{
    std::vector<Light*> lights;
    for (Light* light = m_First; light != nullptr; light = light->m_NextLight)
    {
        const SharedLightData& data = light->GetLightData();
        // The range test comes before the shift because shifting a 32-bit value by 32 or more, or
        // by a negative amount, is undefined. Layer 5 tests mask bit 0x20.
        if (data.type == type && layer >= 0 && layer < 32 && (data.cullingMask & (1u << layer)) != 0)
            lights.push_back(light);
    }
    return lights;
}

bool LightManager::IsLightTransformUnchanged(const Light& light) const
{
    Transform* transform = TransformOf(light);
    if (transform == nullptr || m_TransformSystem < 0)
        return true;
    const TransformAccess access = transform->GetTransformAccessNoFence();
    // Each system owns one bit in the transform's 64-bit change mask; handle 3 tests the value 8.
    return (access.hierarchy->systemChanged[access.index] & (uint64_t(1) << m_TransformSystem)) == 0;
}

void LightManager::UpdateChangedLights()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || m_TransformSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetChangedTransforms(m_TransformSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        // A changed entry may have no transform pointer or game object to lead back to a light, so
        // it is skipped.
        if (gameObject == nullptr)
            continue;
        if (Light* light = gameObject->QueryComponent<Light>())
            light->OnTransformChanged();
    }
}

void LightManager::SetupHalosAndFlares(HaloFlareSelection which)
{
    for (Light* light = m_First; light != nullptr; light = light->m_NextLight)
    {
        // Each test excludes only the opposite selection, so kHalosAndFlares passes both.
        if (which != kFlaresOnly)
            light->SetupHalo();
        if (which != kHalosOnly)
            light->SetupFlare();
    }
}

void LightManager::AddListener(LightListener* listener)
{
    // Keeps a listener from being called twice per event, and lets a single RemoveListener undo
    // any number of adds.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void LightManager::RemoveListener(LightListener* listener)
{
    auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (it != m_Listeners.end())
        m_Listeners.erase(it);
}

#pragma once
// The set of active lights: every enabled light on an active game object is linked here, newest first.
// Listeners hear of lights added, removed and changed; moved lights refresh their data lazily, all at once,
// through the manager's transform-change system.

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Light;

class LightListener
{
public:
    virtual ~LightListener() = default;
    virtual void OnLightAdded(Light& light) = 0;
    virtual void OnLightRemoved(Light& light) = 0;
    virtual void OnLightChanged(Light& light) = 0;
};

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Moves a light that is already listed to the front rather than listing it twice.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    void NotifyLightChanged(Light& light);
    // The listed lights of a type whose culling mask holds the layer, in list order.
    std::vector<Light*> GetLights(int32_t type, int layer) const;
    bool IsLightTransformUnchanged(const Light& light) const;
    // Every light whose transform changed refreshes its data.
    void UpdateChangedLights();
    // Every listed light sets up its halo and its flare again, from render settings that changed.
    enum HaloFlareSelection : int32_t
    {
        kHalosAndFlares = 0,
        kHalosOnly = 1,
        kFlaresOnly = 2,
    };
    void SetupHalosAndFlares(HaloFlareSelection which);

    Light* GetFirstLight() const { return m_First; }
    static Light* GetNextLight(const Light& light);
    size_t GetLightCount() const { return m_Count; }

    void AddListener(LightListener* listener);
    void RemoveListener(LightListener* listener);

    TransformChangeSystemHandle GetTransformSystem() const { return m_TransformSystem; }

private:
    void Unlink(Light& light);
    void SetTransformInterest(Light& light, bool on);
    // Calls f on a snapshot of the listeners, so that one added during the notification is not called.
    template <class F> void Notify(F&& f);

    Light* m_First;
    size_t m_Count;
    dynamic_array<LightListener*> m_Listeners;
    TransformChangeSystemHandle m_TransformSystem;
};

LightManager& GetLightManager();
LightManager* GetLightManagerPtr();
void CreateLightManager();
void DestroyLightManager();

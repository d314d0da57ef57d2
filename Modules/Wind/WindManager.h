#pragma once
// The engine's wind service: the list of active wind zones, in order of activation, and the sums over it.
// Created by the wind module's start-up, which publishes it as IWind; its clean-up withdraws it first.

#include "Runtime/Interfaces/IWind.h"

class WindZone;

class WindManager : public IWind
{
public:
    WindManager();
    ~WindManager() override;

    Vector4f ComputeWindForce(const AABB& box) override;
    Vector3f ComputeWindVector(const AABB& box, int mode) override;
    const WindZoneListNode& GetActiveWindZones() const override { return m_Root; }
    IWindZone* GetWindZone(const GameObject& gameObject) override;

    // Unlinks the zone if needed and appends it at the end.
    void AddZone(WindZone& zone);
    void RemoveZone(WindZone& zone);

private:
    WindZoneListNode m_Root;
};

// Null before the module's start-up and after its clean-up.
WindManager* GetWindManagerPtr();
void CreateWindManager();
void DestroyWindManager();

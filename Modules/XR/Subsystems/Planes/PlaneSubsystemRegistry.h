#pragma once
// Every plane subsystem made in the process under its instance index, which a BoundedPlane carries so that
// a plane can be traced to the subsystem that reported it. Indices count up from 0 and are never reused;
// entries are never removed, so an entry may name a destroyed subsystem and nothing may look one up to use it.
// Created at engine start-up or by the first plane subsystem, freed at shutdown. Main thread only.

#include "Runtime/Core/Containers/hash_map.h"

#include <cstdint>

class XRPlaneSubsystem;

class PlaneSubsystemRegistry
{
public:
    static PlaneSubsystemRegistry& Get();

    explicit PlaneSubsystemRegistry(MemLabelId label) : m_Subsystems(label) {}

    // Enters the subsystem under the next index and answers that index.
    uint32_t Add(XRPlaneSubsystem* subsystem);
    uint32_t GetNextIndex() const { return m_NextIndex; }

private:
    uint32_t m_NextIndex = 0;
    core::hash_map<uint32_t, XRPlaneSubsystem*> m_Subsystems;
};

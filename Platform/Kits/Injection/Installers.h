#pragma once
// Installers fill a container with registrations. The container hands itself to each installer (its
// `Container` field) and calls its binding step once. Three bases, by where the installer lives: a plain
// object, a script component, or a settings asset.

#include "Platform/Kits/Injection/DiContainer.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace Zorva::Kits
{
class IInstaller
{
    TARVIK_INTERFACE(IInstaller)

public:
    virtual void InstallBindings() = 0;
    virtual void SetContainer(DiContainer* container) = 0;

protected:
    ~IInstaller() = default;
};

class InstallerBase : public Tarvik::Object, public IInstaller
{
    TARVIK_CLASS(InstallerBase, Tarvik::Object)

public:
    InstallerBase() = default;
    void SetContainer(DiContainer* container) override { Container = container; }

    DiContainer* Container = nullptr;
};

// An installer that is a script component.
class ComponentInstallerBase : public ZorvaEngine::MonoBehaviour, public IInstaller
{
    TARVIK_CLASS(ComponentInstallerBase, ZorvaEngine::MonoBehaviour)

public:
    ComponentInstallerBase() = default;
    void SetContainer(DiContainer* container) override { Container = container; }

    DiContainer* Container = nullptr;
};

// An installer stored as a settings asset.
class AssetInstallerBase : public ZorvaEngine::ScriptableObject, public IInstaller
{
    TARVIK_CLASS(AssetInstallerBase, ZorvaEngine::ScriptableObject)

public:
    AssetInstallerBase() = default;
    void SetContainer(DiContainer* container) override { Container = container; }

    DiContainer* Container = nullptr;
};
} // namespace Zorva::Kits

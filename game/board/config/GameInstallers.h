#pragma once
// The installers that fill the project-wide container when the project context starts, before the first
// scene's objects ask for anything. Every registration is a single instance shared by all consumers and
// made on first resolution.

#include "Platform/Kits/Injection/Installers.h"

#include "Tarvik/String.h"

namespace Game
{
// The game's services and its resource-bound settings assets.
class GameSettingsInstaller final : public Zorva::Kits::ComponentInstallerBase
{
    TARVIK_CLASS(GameSettingsInstaller, Zorva::Kits::ComponentInstallerBase)

public:
    void InstallBindings() override;

    // Where the built-in resources hold the customizables asset.
    static Tarvik::String* CustomizablesPath();
};

// Service interfaces mapped to their implementations.
class InterfaceInstaller final : public Zorva::Kits::ComponentInstallerBase
{
    TARVIK_CLASS(InterfaceInstaller, Zorva::Kits::ComponentInstallerBase)

public:
    void InstallBindings() override;
};

// Generic registrations, made by an installer stored as a settings asset.
class SettingsAssetInstaller final : public Zorva::Kits::AssetInstallerBase
{
    TARVIK_CLASS(SettingsAssetInstaller, Zorva::Kits::AssetInstallerBase)

public:
    void InstallBindings() override;
};

// Lists the three installers with the project context; the engine calls it before the first scene loads.
class GameInstallers final : public Tarvik::Object
{
    TARVIK_CLASS(GameInstallers, Tarvik::Object)

public:
    static void List();
};
} // namespace Game

#pragma once
// Attributes of the game's serialized classes, for their registrations.
//
// The former serialized name of a renamed field; a reader that does not find the field under its name
// reads it from the former one:
//
//     constexpr char kLevels[] = "Levels";
//     r.Field("m_Levels", &ChapterEconomy::Levels).Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kLevels>);
//
// The editor's asset-creation menu entry and default asset name of a settings-asset class:
//
//     r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kMenu, kFileName>);

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/String.h"

namespace Game
{
using ZorvaEngine::AssetCreationMenuAttribute;
using ZorvaEngine::Serialization::FormerlySerializedAsAttribute;

template <const char* Name> Tarvik::Object* FormerlyNamed()
{
    return Tarvik::New<FormerlySerializedAsAttribute>(Tarvik::String::New(Name));
}

template <const char* Menu, const char* FileName> Tarvik::Object* AssetMenu()
{
    auto* menu = Tarvik::New<AssetCreationMenuAttribute>();
    menu->set_menuName(Tarvik::String::New(Menu));
    menu->set_fileName(Tarvik::String::New(FileName));
    return menu;
}
} // namespace Game

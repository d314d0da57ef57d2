#pragma once
// The built-in GUI skin of "Data/zorva default resources": "GameSkin/GameSkin.guiskin", a GUISkin asset with
// its twenty styles under their fixed names, drawn with the built-in font over small background textures of
// our own ("GameSkin/box.png", "GameSkin/button.png", ...), and the GUISkin script asset its host names. The
// sample's script assemblies must be open (SampleScriptWorld).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

constexpr int64_t kBuiltinSkinFileID = 11000;
constexpr int64_t kBuiltinSkinScriptFileID = 12001;

// (file ID, object) for the skin, its textures and its script asset; empty with `error` set when the skin
// class cannot be made. `font` is the built-in font (or null). Destroyed with DestroyBuiltinSkin.
std::vector<std::pair<int64_t, Object*>> MakeBuiltinSkin(Object* font, std::string& error);
void DestroyBuiltinSkin(std::vector<std::pair<int64_t, Object*>>& objects);

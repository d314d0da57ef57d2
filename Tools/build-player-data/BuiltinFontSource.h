#pragma once
// The built-in font of "Data/zorva default resources": the dynamic font "Arial.ttf" at size 16 whose outline
// data is DejaVu Sans (Debian's fonts-dejavu-core), with its atlas, the empty Texture2D "Arial.ttf", and given
// the built-in "Font.shader", its default material, the Material "Arial.ttf" drawing that atlas.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class Shader;

// The file IDs of the built-in resource table.
constexpr int64_t kBuiltinFontFileID = 10102;
constexpr int64_t kBuiltinFontTextureFileID = 10103;
constexpr int64_t kBuiltinFontMaterialFileID = 10100;
constexpr int64_t kBuiltinFontShaderFileID = 10101;
// The installed DejaVu Sans.
extern const char* const kBuiltinFontDataPath;

// (file ID, object) for the font, its texture and (with a shader) its material; empty with `error` set when the
// font data cannot be read.
std::vector<std::pair<int64_t, Object*>> MakeBuiltinFont(const std::string& fontDataPath, std::string& error,
                                                         Shader* fontShader = nullptr);

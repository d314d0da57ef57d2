#pragma once
// The fixed vocabulary of shader parameters the engine sets itself: per-draw matrices, vectors, matrices and
// built-in textures, each name with a small fixed index in its table. Shader property names found here take a
// tagged id built from the index, so the device keeps built-in values in plain arrays. The tables are built
// once at start-up and only read afterwards, by any thread, without locks.

#include <cstdint>

enum BuiltinTableSize : int32_t
{
    kBuiltinDrawMatrixCount = 6,
    kBuiltinVectorParamCount = 121,
    kBuiltinMatrixParamCount = 21,
    kBuiltinTexEnvCount = 25,
};

class BuiltinShaderParamNames
{
public:
    // Builds the lookup tables once; later calls do nothing.
    static void Create();
    static void Destroy();
    static bool Exists();
};

// True and the index when the name, one of its aliases or an array name is in that table; the index is left
// untouched otherwise. The lookups need Create.
bool FindBuiltinDrawMatrix(const char* name, int32_t& index);
bool FindBuiltinVectorParam(const char* name, int32_t& index);
bool FindBuiltinMatrixParam(const char* name, int32_t& index);
bool FindBuiltinTexEnvParam(const char* name, int32_t& index);

// The canonical name at an index; "<noninit>" outside the table. These work before Create.
const char* GetBuiltinDrawMatrixName(int32_t index);
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTexEnvName(int32_t index);

// Elements an index starts: 1, or the length of the array whose first element it is. The index must be valid.
uint16_t GetBuiltinVectorArraySize(int32_t index);
uint16_t GetBuiltinMatrixArraySize(int32_t index);

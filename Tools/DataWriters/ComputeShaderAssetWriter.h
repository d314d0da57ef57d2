#pragma once
// Compute shaders for the data builder and the tests, made from one GLSL source whose lines
// "#pragma kernel <name> [words]" name the kernels in index order: a kernel's code is the OpenGL ES 3.1
// header, a define of each of its words, then the source without those lines. The shader has one variant,
// for the OpenGL ES 3 renderer at level 5, whose bindings the device reflects when it makes the programs.

#include "Runtime/BaseClasses/Object.h"

#include <string>

class ComputeShader;

// A shader named `name` (under `id` when given), not awoken; null with the reason when the file is missing or
// names no kernel.
ComputeShader* BuildComputeShaderFromFile(const std::string& path, const std::string& name, std::string& error,
                                          InstanceID id = kInstanceIDNone);

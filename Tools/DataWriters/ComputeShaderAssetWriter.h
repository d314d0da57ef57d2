#pragma once
// Compute shaders for the data builder and the tests, made from one GLSL source whose lines
// "#pragma kernel <name> [words]" name the kernels in index order: a kernel's code is the OpenGL ES 3.1
// header, a define of each of its words, then the source without those lines. The shader has one variant,
// for the OpenGL ES 3 renderer at level 5, whose bindings the device reflects when it makes the programs.
// With Metal a second variant holds each kernel's Metal program: the text of <name>.metal beside the file, its
// conditionals resolved for the kernel's words, entry computeMain, the threadgroup size of the GLSL kernel, and
// the constant buffers, textures and storage buffers read from computeMain (see MetalProgramSource.h).

#include "Runtime/BaseClasses/Object.h"

#include <string>

class ComputeShader;

// A shader named `name` (under `id` when given), not awoken; null with the reason when the file is missing,
// names no kernel, or (with Metal) has a Metal twin whose kernel cannot be read.
ComputeShader* BuildComputeShaderFromFile(const std::string& path, const std::string& name, std::string& error,
                                          InstanceID id = kInstanceIDNone, bool withMetal = false);

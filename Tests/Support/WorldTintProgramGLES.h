#pragma once
// A GLSL program for OpenGL ES device tests and benchmarks: places its mesh with the world matrix and
// colours it with _Tint.

inline constexpr const char* kWorldTintProgramGLES =
    "#version 300 es\n"
    "precision highp float;\n"
    "#ifdef VERTEX\n"
    "uniform mat4 zorva_ObjectToWorld;\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = zorva_ObjectToWorld * in_POSITION0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Tint;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Tint; }\n"
    "#endif\n";

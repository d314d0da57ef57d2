// Shared by every built-in shader: placed after the version line and the words that differ between GLSL ES
// 1.0 and 3.0 (ZORVA_VERTEX_INPUT, ZORVA_VARYING_OUT, ZORVA_VARYING_IN, ZORVA_SAMPLE_2D,
// ZORVA_FRAGMENT_OUTPUT, ZORVA_FRAG_COLOR), before the stage blocks.
precision highp float;
uniform highp mat4 zorva_ObjectToWorld;
uniform highp mat4 zorva_MatrixVP;

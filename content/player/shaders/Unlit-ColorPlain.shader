# A flat colour, drawn without depth: GI inspection draws bounds and overlay borders with it.
shader Unlit/Color
common ZorvaCommon.glsl
property _Color color 1 1 1 1
subshader
tag Queue Geometry
pass
zwrite 0
ztest 8
cull 0
variant UnlitColor.glsl

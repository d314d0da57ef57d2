# An opaque flat colour under the scene's fog, instanced for materials that enable it: the board tiles and the
# loop's opaque test objects.
shader Zorva/Unlit Color
common ZorvaCommon.glsl
property _Color color 1 1 1 1
subshader
tag Queue Geometry
pass
zwrite 1
ztest 4
cull 0
variant UnlitColor.glsl
variant UnlitColor.glsl FOG_LINEAR
variant UnlitColor.glsl FOG_EXP
variant UnlitColor.glsl FOG_EXP2
variant UnlitColor.glsl INSTANCING_ON
variant UnlitColor.glsl INSTANCING_ON FOG_LINEAR
variant UnlitColor.glsl INSTANCING_ON FOG_EXP
variant UnlitColor.glsl INSTANCING_ON FOG_EXP2

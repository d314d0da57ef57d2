# Renders a terrain's base map: the layers blended by their control maps into one colour texture over the whole
# terrain, with the layers' smoothness in alpha. Terrains with more than four layers draw a pass per four, the
# later ones added (_DstBlend 1).
shader Hidden/TerrainEngine/Splatmap/Standard-BaseGen
common ZorvaCommon.glsl
property _Control texture white 2
property _Splat0 texture white 2
property _Splat1 texture white 2
property _Splat2 texture white 2
property _Splat3 texture white 2
property _DstBlend float 0
subshader
tag SplatCount 4
pass BASEMAP
tag Name _MainTex
tag Format RGBA32
src 1
dst [_DstBlend]
srcAlpha 1
dstAlpha [_DstBlend]
zwrite 0
ztest 8
cull 0
variant TerrainBaseGen.glsl

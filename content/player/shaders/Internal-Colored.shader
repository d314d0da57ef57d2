# Vertex colours times _Color; blending, depth and culling come from properties.
shader Hidden/Internal-Colored
common ZorvaCommon.glsl
property _Color color 1 1 1 1
property _SrcBlend float 5
property _DstBlend float 10
property _ZWrite float 1
property _ZTest float 4
property _Cull float 2
subshader
tag Queue Transparent
pass
src [_SrcBlend]
dst [_DstBlend]
srcAlpha [_SrcBlend]
dstAlpha [_DstBlend]
zwrite [_ZWrite]
ztest [_ZTest]
cull [_Cull]
variant Colored.glsl

# Terrain trees' leaves as the imposter atlas draws them: the plain mesh in its colour.
shader Hidden/Nature/Tree Soft Occlusion Leaves Rendertex
common ZorvaCommon.glsl
property _Color color 1 1 1 1
property _HalfOverCutoff float 1
property _MainTex texture white 2
property _Cutoff range 0.3
subshader
tag Queue Geometry
pass
zwrite 1
ztest 4
cull 0
variant TreeSoftOcclusion.glsl TREE_RENDERTEX ALPHA_CUTOUT

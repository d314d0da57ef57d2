# Terrain trees' leaves: the mesh trees of a terrain, scaled, bent and squashed per instance; far away the
# terrain draws their billboards, pictured with the render-texture shader.
shader Nature/Tree Soft Occlusion Leaves
common ZorvaCommon.glsl
dependency BillboardShader Hidden/Nature/Tree Soft Occlusion Leaves Rendertex
property _Color color 1 1 1 1
property _MainTex texture white 2
property _Cutoff range 0.3
subshader
tag Queue Geometry
pass
zwrite 1
ztest 4
cull 0
variant TreeSoftOcclusion.glsl ALPHA_CUTOUT

# The camera's depth-normals texture, drawn as a replacement by render type: each opaque object's view-space
# normal (stereographic, in red and green) and linear depth from the camera to its far plane (in blue and alpha,
# 16 bits).
shader Hidden/Internal-DepthNormalsTexture
common ZorvaCommon.glsl
subshader
tag RenderType Opaque
pass
zwrite 1
ztest 4
cull 0
variant DepthNormalsTexture.glsl

# The camera's depth-normals texture made from deferred shading's G-buffer: the stored world normal turned
# into view space and the depth texture's linear depth, encoded as the depth-normals shader encodes them.
shader Hidden/Internal-CombineDepthNormals
common ZorvaCommon.glsl
subshader
pass
zwrite 0
ztest 8
cull 0
variant CombineDepthNormals.glsl

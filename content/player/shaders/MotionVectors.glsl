// An object's motion: where its vertex is now through the non-jittered view-projection against where it was
// (its previous world matrix through the previous view-projection), in half clip units; none with
// _ForceNoMotion.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
uniform highp mat4 _NonJitteredVP;
uniform highp mat4 _PreviousVP;
uniform highp mat4 _PreviousM;
uniform highp float _MotionVectorDepthBias;
ZORVA_VARYING_OUT highp vec4 current;
ZORVA_VARYING_OUT highp vec4 previous;
void main()
{
    highp vec4 world = zorva_ObjectToWorld * in_POSITION0;
    current = _NonJitteredVP * world;
    previous = _PreviousVP * (_PreviousM * in_POSITION0);
    gl_Position = zorva_MatrixVP * world;
    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
}
#endif
#ifdef FRAGMENT
ZORVA_VARYING_IN highp vec4 current;
ZORVA_VARYING_IN highp vec4 previous;
uniform highp float _ForceNoMotion;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec2 motion = (current.xy / current.w - previous.xy / previous.w) * 0.5;
    ZORVA_FRAG_COLOR = vec4(_ForceNoMotion > 0.5 ? vec2(0.0) : motion, 0.0, 1.0);
}
#endif

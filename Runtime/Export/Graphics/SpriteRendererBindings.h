/*
 * Fixes the native signature of the calls that cross from script code into the sprite, line and
 * trail renderers. For a call there is a function type, which describes the shape the native end
 * must have, and a Register_ function without arguments or result. Objects cross as
 * ScriptingObjectPtr handles with the renderer itself as the first argument, colours and vectors
 * cross by pointer, and plain numbers cross by value.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.SpriteRenderer, ZorvaEngine.LineRenderer and
// ZorvaEngine.TrailRenderer. Each call raises System.NullReferenceException for a missing or destroyed
// renderer before it does anything else; line and trail setters copy the shared line parameters first.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Both classes appear below only behind pointers, so declaring them is enough and the header does
// not need their definitions.
class ColorRGBAf;
class Vector2f;

// ---- ZorvaEngine.SpriteRenderer ----
typedef ScriptingObjectPtr SpriteRenderer_get_sprite_Function(ScriptingObjectPtr self);
typedef void SpriteRenderer_set_sprite_Function(ScriptingObjectPtr self, ScriptingObjectPtr sprite);
typedef void SpriteRenderer_set_size_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
// The colour is written through ret, so the caller provides the storage; the sprite getter above
// returns its handle directly.
typedef void SpriteRenderer_get_color_Injected_Function(ScriptingObjectPtr self, ColorRGBAf* ret);
typedef void SpriteRenderer_set_color_Injected_Function(ScriptingObjectPtr self, const ColorRGBAf* value);
typedef void SpriteRenderer_set_maskInteraction_Function(ScriptingObjectPtr self, int32_t value);

// The functions below pair one to one with the calls typed above; a new call needs both its
// function type and its Register_ function.
void Register_ZorvaEngine_SpriteRenderer_get_sprite();
void Register_ZorvaEngine_SpriteRenderer_set_sprite();
void Register_ZorvaEngine_SpriteRenderer_set_size_Injected();
void Register_ZorvaEngine_SpriteRenderer_get_color_Injected();
void Register_ZorvaEngine_SpriteRenderer_set_color_Injected();
void Register_ZorvaEngine_SpriteRenderer_set_maskInteraction();

// ---- ZorvaEngine.LineRenderer ----
typedef void LineRenderer_set_startColor_Injected_Function(ScriptingObjectPtr self, const ColorRGBAf* value);
typedef void LineRenderer_set_endColor_Injected_Function(ScriptingObjectPtr self, const ColorRGBAf* value);

void Register_ZorvaEngine_LineRenderer_set_startColor_Injected();
void Register_ZorvaEngine_LineRenderer_set_endColor_Injected();

// ---- ZorvaEngine.TrailRenderer ----
typedef float TrailRenderer_GetFloat_Function(ScriptingObjectPtr self);
typedef void TrailRenderer_SetFloat_Function(ScriptingObjectPtr self, float value);
// The three width and time getters are aliases of one type, as are the setters, so the compiler
// cannot notice one passed in place of another.
typedef TrailRenderer_GetFloat_Function TrailRenderer_get_time_Function;
typedef TrailRenderer_SetFloat_Function TrailRenderer_set_time_Function;
typedef TrailRenderer_GetFloat_Function TrailRenderer_get_startWidth_Function;
typedef TrailRenderer_SetFloat_Function TrailRenderer_set_startWidth_Function;
typedef TrailRenderer_GetFloat_Function TrailRenderer_get_endWidth_Function;
typedef TrailRenderer_SetFloat_Function TrailRenderer_set_endWidth_Function;
typedef void TrailRenderer_set_emitting_Function(ScriptingObjectPtr self, bool value);

void Register_ZorvaEngine_TrailRenderer_get_time();
void Register_ZorvaEngine_TrailRenderer_set_time();
void Register_ZorvaEngine_TrailRenderer_get_startWidth();
void Register_ZorvaEngine_TrailRenderer_set_startWidth();
void Register_ZorvaEngine_TrailRenderer_get_endWidth();
void Register_ZorvaEngine_TrailRenderer_set_endWidth();
void Register_ZorvaEngine_TrailRenderer_set_emitting();

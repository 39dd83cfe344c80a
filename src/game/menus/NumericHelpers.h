// Small clamped interpolations that widgets and game objects share. Clamping sends a
// fraction below 0 to 0 and above 1 to 1; a NaN fraction passes through.
#pragma once

// a + (b - a) * t with t clamped.
float lerpClamped(float a, float b, float t);
// v mapped from in0..in1 onto out0..out1, held at the ends.
float remapClamped(float out0, float out1, float in0, float in1, float v);
// (v - a) / (b - a), clamped.
float inverseLerpClamped(float a, float b, float v);
// a + (b - a) * t * t, t not clamped.
float lerpQuadratic(float a, float b, float t);

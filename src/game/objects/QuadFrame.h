// Texture frames as quads, for the effects and mesh skins that draw a frame their own
// way: the frame of a texture checked to be a Quad, one quad taking over another's
// texture and texture rectangle, and a fresh set of vertices to lay out.
#pragma once

#include <cstdint>

class Quad;
class Texture;
class VertexBuffer;

// Frame `index` of the texture; an index outside its frames, or a frame that is not a
// Quad, is fatal.
const Quad* quadFrame(Texture* texture, int32_t index);
// The texture, the texture coordinates and the pixel rectangle of `from`; the size and
// the vertices are left as they are.
void takeTextureRect(Quad& quad, const Quad& from);
// `count` white vertices at the origin, for mesh skins that lay them out later.
void resetVertices(VertexBuffer& buffer, int32_t count);

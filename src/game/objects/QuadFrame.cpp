/*
 * Small helpers that fetch a texture frame as a quad, blank a vertex buffer and copy a texture
 * rectangle from one quad to another.
 */
#include "game/objects/QuadFrame.h"

#include "engine/media/Quad.h"
#include "game/objects/EffectSupport.h"

const Quad* quadFrame(Texture* texture, int32_t index) {
    const Skin* skin = textureFrame(texture, index);
    // The static_cast below checks nothing itself, so the class test has to come first.
    QEL_ASSERT(skin->getClass()->isA(Quad::staticClass()));
    return static_cast<const Quad*>(skin);
}

void resetVertices(VertexBuffer& buffer, int32_t count) {
    buffer.setVertexCount(count);
    for (int32_t i = 0; i < count; ++i)
        buffer.pVertices[i] = Vertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f};
}

void takeTextureRect(Quad& quad, const Quad& from) {
    quad.pTexture = from.pTexture;
    quad.uLeft = from.uLeft;
    quad.vTop = from.vTop;
    quad.uRight = from.uRight;
    quad.vBottom = from.vBottom;
    quad.pixelRect = from.pixelRect;
}

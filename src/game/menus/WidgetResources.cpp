/*
 * Fetches registered resources by name and checks their class, so that the static casts to the
 * wanted type rest on an assertion made first.
 */
#include "game/menus/WidgetResources.h"

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/Quad.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"

QelBase* findResourceOfClass(const std::string& name, const RuntimeClass* cls, bool mustExist) {
    QelBase* resource = theQel->resourceManager->find(name, mustExist);
    // Must precede the class check, which would otherwise go through a null pointer.
    if (!resource)
        return nullptr;
    QEL_ASSERT(resource->getClass()->isA(cls));
    return resource;
}

Texture* findTexture(const std::string& name) {
    return findResourceAs<Texture>(name);
}

Quad* findFrame(const std::string& name) {
    return findResourceAs<Quad>(name);
}

Quad* textureFrame(Texture* texture, int index) {
    // A texture with 4 skins accepts the indices 0 to 3.
    QEL_ASSERT(texture && index >= 0 && size_t(index) < texture->skins.size());
    Skin* skin = texture->skins[size_t(index)];
    QEL_ASSERT(skin->getClass()->isA(Quad::staticClass()));
    return static_cast<Quad*>(skin);
}

void playClickSound() {
    findResourceAs<Sound>("mouseClick")->play();
}

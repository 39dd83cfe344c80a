#include "game/menus/WidgetResources.h"

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/Quad.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"

namespace {

template <class T>
T* findChecked(const std::string& name) {
    QelBase* resource = theQel->resourceManager->find(name, true);
    QEL_ASSERT(resource->getClass()->isA(T::staticClass()));
    return static_cast<T*>(resource);
}

} // namespace

Texture* findTexture(const std::string& name) {
    return findChecked<Texture>(name);
}

Quad* findFrame(const std::string& name) {
    return findChecked<Quad>(name);
}

Quad* textureFrame(Texture* texture, int index) {
    QEL_ASSERT(texture && index >= 0 && size_t(index) < texture->skins.size());
    Skin* skin = texture->skins[size_t(index)];
    QEL_ASSERT(skin->getClass()->isA(Quad::staticClass()));
    return static_cast<Quad*>(skin);
}

void playClickSound() {
    findChecked<Sound>("mouseClick")->play();
}

#include "game/menus/FrontEndStandIns.h"

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelInput.h"
#include "engine/media/Renderable.h"
#include "engine/media/Skin.h"

namespace {

Skin* findSkin(const char* name) {
    QelBase* resource = theQel->resourceManager->find(name);
    QEL_ASSERT(resource->getClass()->isA(Skin::staticClass()));
    return static_cast<Skin*>(resource);
}

// A sprite of a registered frame, appended to the screen.
Renderable* addSprite(Context& screen, const char* frame, float x, float y) {
    auto* sprite = new Renderable;
    sprite->setSkin(findSkin(frame));
    sprite->setPosition(x, y, 0);
    screen.append(sprite);
    return sprite;
}

} // namespace

ContextLanguageSelect::ContextLanguageSelect() {
    bDeleteWhenDone = true;
    bEscapeCloses = false;
    backgroundColour = 0xFF000000;
    for (int i = 0; i < kLanguages; ++i) {
        const std::string frame = "languageFlags:" + std::to_string(i);
        flags[i] = addSprite(*this, frame.c_str(), (float(i) - float(kLanguages - 1) / 2) * kSpacing, 0);
    }
}
ContextLanguageSelect::~ContextLanguageSelect() = default;

void ContextLanguageSelect::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    if (bDone || !theQel->input->isMouseButtonPressed())
        return;
    for (int i = 0; i < kLanguages; ++i) {
        Renderable* flag = flags[i];
        const D3DXVECTOR3 extent = flag->pSkin->getHalfExtent();
        const D3DXVECTOR3 p = pointerPosition - flag->position;
        if (p.x >= -extent.x && p.x < extent.x && p.y >= -extent.y && p.y < extent.y) {
            theQel->defaultLanguage = i;
            bDone = true;
            return;
        }
    }
}

ContextOptions::ContextOptions() {
    bDeleteWhenDone = true;
}
ContextOptions::~ContextOptions() = default;

ContextAbout::ContextAbout() {
    bDeleteWhenDone = true;
}
ContextAbout::~ContextAbout() = default;

ContextNetworkConfig::ContextNetworkConfig() {
    bDeleteWhenDone = true;
}
ContextNetworkConfig::~ContextNetworkConfig() = default;

ProfileGreeter::ProfileGreeter() = default;
ProfileGreeter::~ProfileGreeter() = default;

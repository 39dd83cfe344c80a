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

// The game logo's layers, drawn over one another.
void addLogo(Context& screen, float y) {
    for (const char* layer : {"logo:0", "logo:1", "logo:2", "logo:3"}) addSprite(screen, layer, 0, y);
}

} // namespace

ContextMenu::ContextMenu() = default;
ContextMenu::~ContextMenu() = default;

ContextBackdrop::ContextBackdrop() {
    backgroundColour = 0xFF000000;
}
ContextBackdrop::~ContextBackdrop() = default;

ContextMainGame::ContextMainGame() {
    bDeleteWhenDone = true;
    addLogo(*this, 120);
}
ContextMainGame::~ContextMainGame() = default;

ContextIntro::ContextIntro() {
    addLogo(*this, 0);
}
ContextIntro::~ContextIntro() = default;

void ContextIntro::tickContents(double time, double dt) {
    if (clock > kLength)
        bDone = true;
    Context::tickContents(time, dt);
}

ContextSplash::ContextSplash() {
    deadline = 3.5;
    bDeleteWhenDone = true;
    bAnyKeyCloses = true;
    bPointerVisible = false;
    backgroundColour = 0xFF000000;
    addSprite(*this, "morvasse:0", -150, 0);
    addSprite(*this, "channelLogo:0", 150, 0);
}
ContextSplash::~ContextSplash() = default;

ContextAutoConfigure::ContextAutoConfigure() {
    bDeleteWhenDone = true;
    bPointerVisible = false;
    backgroundColour = 0xFF000000;
}
ContextAutoConfigure::~ContextAutoConfigure() = default;

void ContextAutoConfigure::tickContents(double /*time*/, double /*dt*/) {
    bDone = true;
}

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

GUIthemeStandard::GUIthemeStandard(int32_t a, int32_t b, int32_t c, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, FontQuad* font)
    : values{a, b, c}, margins{left, top, right, bottom}, font(font) {}
GUIthemeStandard::~GUIthemeStandard() = default;

#include "game/app/Global.h"

#include "engine/core/ContextManager.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClass.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/Skin.h"
#include "engine/media/Texture.h"

Global* theGlobal = nullptr;

std::string getGameCode() { return "TQZ"; }

namespace {

// A white arrow with a black rim, its tip in the top-left corner, as the mouse
// pointer's texture until the data archive provides the drawn one.
Texture* makeStandInPointerTexture() {
    constexpr int kSize = 32;
    auto inside = [](int x, int y) {
        const float px = float(x) + 0.5f;
        const float py = float(y) + 0.5f;
        return x >= 0 && y >= 0 && py >= px && py <= 21.0f - 0.4f * px;
    };
    MemoryImageFile image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            UColor colour = 0x00000000;
            if (inside(x, y)) {
                const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                colour = rim ? 0xFF000000 : 0xFFFFFFFF;
            }
            image.pixel(x, y) = colour;
        }
    }
    auto* texture = new Texture(kSize, kSize);
    texture->copyImageData(image, nullptr, nullptr);
    texture->skins[0]->setOrigin(7); // the tip stands on the pointer
    return texture;
}

} // namespace

Global::Global() = default;

Global::~Global() {
    delete contextManager;
    contextManager = nullptr;
    delete resources;
    resources = nullptr;
    exitDocument.clear();
}

void Global::initPreLoader() {
    RuntimeClassManager* m = RuntimeClassManager::getInstance();
    m->buildClassArray();
    QEL_ASSERT(!m->bBadClasses);

    resources = new QelBase;
    // The mouse pointer of the context stack needs its texture first.
    Texture* pointer = makeStandInPointerTexture();
    resources->append(pointer);
    theQel->resourceManager->addResource("mousePointer", pointer);
    theQel->resourceManager->addResource("mousePointer:0", pointer->skins[0]);

    contextManager = new ContextManager;
    // Until the loading screen exists, the first screen is a black one that asks
    // before Escape closes it, and with it the program.
    auto* first = new Context;
    first->backgroundColour = 0xFF000000;
    first->bConfirmEscape = true;
    first->bDeleteWhenDone = true;
    contextManager->pushContext(first);
}

bool Global::quitRequested() { return theGlobal && theGlobal->contextManager && theGlobal->contextManager->bQuit; }

bool Global::showFrameRate() const { return false; }

int32_t Global::maxFrameRate() const { return kDefaultMaxFrameRate; }

int32_t Global::fireKey(int player) const { return kDefaultFireKeys[player == 0 ? 0 : 1]; }

int32_t Global::detail() const { return kDefaultDetail; }

GameGlobal::GameGlobal() = default;

GameGlobal::~GameGlobal() = default;

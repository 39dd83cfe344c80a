#include "game/app/Global.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/RuntimeClass.h"

Global* theGlobal = nullptr;

std::string getGameCode() { return "TQZ"; }

Global::Global() = default;

Global::~Global() { exitDocument.clear(); }

void Global::initPreLoader() {
    RuntimeClassManager* m = RuntimeClassManager::getInstance();
    m->buildClassArray();
    QEL_ASSERT(!m->bBadClasses);
}

bool Global::quitRequested() { return false; }

GameGlobal::GameGlobal() = default;

GameGlobal::~GameGlobal() = default;

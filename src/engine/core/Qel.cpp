#include "engine/core/Qel.h"

Qel* theQel = nullptr;

QEL_IMPLEMENT_CLASS(Qel)

Qel::Qel(Bare) : bare(true) {
    liveObjects.owner = nullptr;
    theQel = this;
}

Qel::~Qel() {
    if (theQel == this) theQel = nullptr;
}

std::string Qel::configPath() { return applicationDataFolder(true) + "TQZ.cfg"; }
std::string Qel::configPathStatic() { return "./TQZ.cfg.static"; }

// A game with players on a server and a client (PlayersFixture) that also holds
// every enemy's textures (16 × 16) and sounds, for tests that put enemies in play.
#pragma once

#include <string>

#include "enemies/EnemiesFixture.h"
#include "players/PlayersFixture.h"

namespace test {

class EnemyPlayersFixture : public PlayersFixture {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        addEnemyResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
    }
};

} // namespace test

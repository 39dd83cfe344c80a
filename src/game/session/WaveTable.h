// The one door between the session's wave start and the wave builders: the wave
// start picks which kind of wave the current counters call for (it shows the titles
// and sets the backdrop that belong to the choice) and hands the controller and the
// new wave group to buildWave, which creates the enemies into the group.
//
// buildWave runs inside the state-change body that every host runs alike: it creates
// and registers in the same order and draws from NetRandom in the same order
// everywhere.
#pragma once

#include <cstdint>

class EnemyGroupStaggered;
class GameController;

enum class WaveBuilder : int32_t {
    BOSS,        // the last wave of a star system (the Prologue's only wave too)
    COMETS,      // every other wave of star system 5
    METEORSTORM, // every other wave of star system 10
    PRESENTS,    // the second-to-last wave of the other star systems
    TABLE,       // the rest: the wave selection table
};

// Builds the wave of gc's current star system, wave in system and global wave into
// waveGroup (already constructed, not yet in the enemy layer).
void buildWave(GameController& gc, WaveBuilder builder, EnemyGroupStaggered* waveGroup);

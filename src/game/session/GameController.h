// The game in progress: one per game, a child of the replicated root. It holds the
// session's counters (global wave, star system, wave in the system, difficulty,
// music, cheats), the statistics of the current wave, star system and game, the two
// hit-area lists through which players and enemies find each other, its
// sub-contexts (space backdrop, a blender, the HUD) and the eight layers that hold
// every object in play in drawing order. Shared state changes go through its remote
// calls (GameControllerRpc.h); its state entries run on every host in lockstep.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/QelBase.h"
#include "game/app/ProfileManager.h"
#include "game/session/WaveTable.h"
#include "qelplat/d3dx8.h"

class ContextBlender;
class ContextHUD;
class ContextOverlay;
class ContextSpace;
class EnemyGroupStaggered;
class GameObject;
class Packet;
class SoundStream;

class GameController : public Context {
    QEL_DECLARE_CLASS(GameController)
public:
    // The session's states; state 7 is the playing state of a wave.
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_INTRO = 1,
        STATE_CUTSCENE = 2,
        STATE_ARRIVAL = 3,
        STATE_SYSTEM_START = 4,
        STATE_WAVE_START = 5,
        STATE_WAVE_INTRO = 6,
        STATE_PLAYING = 7,
        STATE_WAVE_CLEARED = 8,
        STATE_WAVE_DONE = 9,
        STATE_SYSTEM_CLEARED = 10,
        STATE_HYPERSPACE = 11,
        STATE_WARP_FADE = 12,
        STATE_GAME_LOST = 13,
        STATE_GAME_OVER = 14,
        STATE_GAME_WON = 15,
        STATE_ENDING = 16,
        STATE_FINAL_FADE = 17,
        STATE_QUIT = 18,
    };
    static constexpr int32_t PLANETS = 13;
    static constexpr int32_t LASTWAVE = 120; // the global wave of the last boss
    static constexpr int32_t MUSICCOUNT = 8; // music numbers 0..7
    // HUD messengers the session speaks through.
    static constexpr int32_t MESSENGERS[5] = {1, 2, 3, 8, 9};

    // Every pointer null, every counter 0, the statistics reset.
    GameController();
    // Stops every sound first.
    ~GameController() override;

    // Sends the construct call: local_construct on every host.
    void construct();
    // Sub-contexts and layers in their order, the difficulty, and (server) the start
    // or resume of the session.
    void local_construct();

    // The join snapshot: children, state, the eleven object pointers, the counters,
    // the progress fractions, the music, the cheat count and the two health sums. A
    // read with a star system, difficulty or music outside its table fails.
    void netReplicate(Packet& packet) override;
    // On a client: starts the music the state named.
    void netPostReplicate() override;
    // The session tick (wave end, game lost, cheat keys, area pruning).
    void tickContents(double time, double dt) override;
    // The children, then the debug drawings.
    void renderContents() override;
    // The controller's part of a saved game, writing or reading by the packet's mode;
    // bCheckpoint leaves out the star-system and game statistics. Reading, a packet
    // whose values cannot be played from is marked failed and nothing is changed.
    virtual void serializeProgress(bool bCheckpoint, Packet& packet);
    // The entry of the state just entered; every host.
    virtual void local_onStateChange();
    // The StateBase hook: replicates the state and runs the entry on every host.
    void onStateChange() override;

    // Reads a progress image into a scratch controller's fields without touching the
    // game: true when it is whole and in range (saved-game checks).
    static bool checkProgress(bool bCheckpoint, Packet& packet);

    // One of the sub-contexts or layers the controller holds.
    bool isPart(const QelBase* obj) const;
    // Whether it holds any of them (a construct or a copy gave it): another construct
    // would make a second set, fatal in our own code, and a peer's fails the message.
    bool holdsParts() const;
    // Whether it holds all of them: its calls use them, so a peer's call to a
    // controller without them fails the message.
    bool netIsConstructed() const override;
    // The current state's entry can run on the counters: a system's start (state 4)
    // and a cleared wave (state 8) look up the star-system tables, so they need a star
    // system inside them.
    bool canEnterState() const;
    // A peer's switch into an entry that cannot run on our counters: the entry does nothing.
    bool skipsPeerEntry() const;
    // Predicates; false outside the star systems 0..12.
    bool isLastWave() const;
    bool isSecondToLastWave() const;
    bool isTutorialOn() const;
    bool showProgressBar() const;

    // Remote-call senders and their bodies.
    void damage(GameObject* fromObject, int32_t amount, int32_t damageType, const D3DXVECTOR3& damageLocation);
    void local_damage(GameObject* fromObject, int32_t amount, int32_t damageType, const D3DXVECTOR3& damageLocation);
    void setMusic(int32_t n);
    void local_setMusic(int32_t n);
    void fadeOutMusic(float duration);
    void local_fadeOutMusic(float duration);
    void shakeScreen(float magnitude, float duration);
    void local_shakeScreen(float magnitude, float duration);
    void showZone(const D3DXVECTOR3& center, float radius, bool bIsSafeZone);
    void local_showZone(const D3DXVECTOR3& center, float radius, bool bIsSafeZone);
    void setMessage(int32_t messengerI, int32_t textID, const std::string& message, float duration);
    void local_setMessage(int32_t messengerI, int32_t textID, const std::string& message, float duration);
    // The message on the client whose host id is hostUID only.
    void sendHostMessage(uint32_t hostUID, int32_t messengerI, int32_t textID, const std::string& message,
                         float duration);

    // Tips: the solo player's speech bubble, and the tutorial's two tip lines.
    void showTip(int32_t textID, const std::string& text, float duration);
    void showTipPair(int32_t textID1, const std::string& message1, int32_t textID2, const std::string& message2,
                     float duration);
    // The stream of a music number (0 none); above 7 fatal.
    static SoundStream* musicEnum2SoundStream(int32_t n);

    // End of a wave, a star system or the game: medals, bookkeeping, unlockables.
    void checkMedals(bool bNewSystem, bool bFinished);
    void finishGame(bool bWon);
    void awardUnlockables();

    // Sub-contexts; children, created by local_construct.
    ContextSpace* space = nullptr;
    ContextBlender* blender = nullptr;
    ContextHUD* hud = nullptr;
    // Layer nodes; children in the order collectible, enemyShot, underEffect, enemy,
    // playerShot, weaponEffect, player, overEffect.
    QelBase* enemyShotLayer = nullptr;
    QelBase* collectibleLayer = nullptr;
    QelBase* underEffectLayer = nullptr;
    QelBase* enemyLayer = nullptr;
    QelBase* playerShotLayer = nullptr;
    QelBase* weaponEffectLayer = nullptr;
    QelBase* playerLayer = nullptr;
    QelBase* overEffectLayer = nullptr;
    // HitAreaLink nodes of the enemy-side and the player-side hit areas.
    QelBase enemyAreas;
    QelBase playerAreas;
    Statistics waveStats;
    Statistics planetStats;
    Statistics gameStats;
    int32_t wave = 0;         // global wave 0..120
    int32_t planet = 0;       // star system 0..12; 13 once the last one is done
    int32_t waveInPlanet = 0; // 0..wavesPerPlanet[planet] - 1
    int32_t difficulty = 0;   // 0, 1 or 2
    float waveProgress = 0.0f;
    float planetProgress = 0.0f;
    int32_t currentMusic = 0;
    int32_t cheatCount = 0;
    int32_t wavesPerPlanet[PLANETS] = {1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

private:
    // The sub-contexts, then the layers.
    std::array<const QelBase*, 11> parts() const;
    // Whether a peer's copy may name `read` for a part that is `held` now: the same one,
    // or, while it holds none there, a child of the controller that nothing holds (the
    // copy reads the children first), a plain node for a layer.
    bool mayTakePart(const QelBase* held, const QelBase* read, bool bLayer) const;

public:
    // Remote calls (GameControllerRpc.h).
    class ConstructRpc;
    class StateRpc;
    class DamageRpc;
    class MusicRpc;
    class DurationRpc;
    class ShakeRpc;
    class ZoneRpc;
    class MessageRpc;
    class HostMessageRpc;

    // The global wave that a star system and wave in it stand for.
    static int32_t globalWave(int32_t planet, int32_t waveInPlanet);

    // What the wave start builds each wave with: buildWave (WaveTable.h). A test of
    // the session's flow may put a builder of its own here.
    static void (*waveBuilder)(GameController& gc, WaveBuilder builder, EnemyGroupStaggered* waveGroup);
    // What the states open their overlay sequences with, on every host alike: a new
    // registered OverlayStack of that type, or null for none. Tests of the flow may
    // put another maker here.
    static ContextOverlay* (*overlayMaker)(int32_t type);
    static ContextOverlay* makeOverlayStack(int32_t type);

    // Overlay sequences the states start: the intro, the one before star system s
    // (s + 1), the ending.
    static constexpr int32_t OVERLAY_INTRO = 1;
    static constexpr int32_t OVERLAY_ENDING = 14;
    // Medals whose conditions hold for these statistics (wave medals 0..3, system
    // medals 4..7, game medals 8..12), in medal order.
    static int32_t waveMedals(const Statistics& wave, int32_t out[4]);
    static int32_t planetMedals(const Statistics& planet, int32_t out[4]);
    static int32_t gameMedals(const Statistics& game, int32_t difficulty, int32_t out[3]);

private:
    // State entries (local_onStateChange dispatches on the state).
    void enterCutscene();
    void enterArrival();
    void enterSystemStart();
    void enterWaveStart();
    void enterWaveIntro();
    void enterWaveCleared();
    void enterWaveDone();
    void enterSystemCleared();
    void enterHyperspace();
    void enterGameOver();
    // Every host: the overlay sequence of that type becomes the root's overlay.
    void startOverlaySequence(int32_t type);
    // Every host: power-ups for players whose weapon is below the wave's level.
    void giveCatchUpPowerUps();
    // Every host: state 5's choice of builder with its titles and backdrop.
    void buildCurrentWave();
    // Server of a local game: the wave save, and with bNewSystem the checkpoint.
    void saveProgress(bool bNewSystem);
    // Server: F5 to F8 with the settings' cheat byte set.
    void runCheatKeys();
    // Outside release mode: F1 pulls the camera back while held.
    void debugZoom();
    // The backdrop's velocity (hyperspace off unless asked), where there is one.
    void setBackdrop(float vy, bool bHyperspace = false);
    // A language text on a messenger for the default 3 s (or the duration given).
    void message(int32_t messengerI, int32_t textID, float duration = 3.0f);
    void messageText(int32_t messengerI, const std::string& text, float duration = 3.0f);
};

// The game controller of the role at work (its root's), or null.
GameController* currentGameController();
// Short form used by the game's objects.
#define GC (currentGameController())

/*
 * Drives a whole game as a chain of timed states: entering a state does its work and books the
 * next one, while in the playing state the server's tick waits for the enemy layer to empty or the
 * players to run out of lives. Calls such as setMusic pack an RPC, and the matching local_ method
 * does the work where it arrives. A cleared wave first moves wave, waveInPlanet and planet on;
 * then its statistics are folded into the totals, medals are checked and progress is saved. The
 * layers are created in local_construct or read in netReplicate.
 */
#include "game/session/GameController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/core/Camera.h"
#include "engine/core/ContextManager.h"
#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Sound.h"
#include "engine/net/NetRandom.h"
#include "engine/net/NetRole.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/RecordBytes.h"
#include "game/menus/ContextBlender.h"
#include "game/cutscenes/OverlayStack.h"
#include "game/enemies/EnemyGroup.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/objects/ScreenFader.h"
#include "game/objects/WarningStrip.h"
#include "game/players/PlayerInfo.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/GameControllerRpc.h"
#include "game/session/MyRootObject.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "engine/core/Context.h"
#include "game/menus/ContextOverlay.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextPause.h"
#include "game/session/SessionText.h"
#include "game/session/WaveTable.h"
#include "language/Language.h"
#if __has_include("game/cutscenes/OverlayStack.h")
#include "game/cutscenes/OverlayStack.h"
#endif

QEL_IMPLEMENT_DYNAMIC(GameController)

void (*GameController::waveBuilder)(GameController&, WaveBuilder, EnemyGroupStaggered*) = buildWave;
// A replaceable hook, as waveBuilder is: startOverlaySequence calls through it and takes a null
// result as no overlay.
ContextOverlay* (*GameController::overlayMaker)(int32_t) = GameController::makeOverlayStack;

namespace {

// The fields of a saved game's controller part, read and checked before the game
// takes them.
struct Progress {
    int32_t wave = 0;
    int32_t planet = 0;
    int32_t waveInPlanet = 0;
    int32_t difficulty = 0;
    float waveProgress = 0;
    float planetProgress = 0;
    int32_t cheatCount = 0;
    Statistics planetStats;
    Statistics gameStats;
};

constexpr int32_t kWavesPerPlanet[GameController::PLANETS] = {1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

// A Statistics record as its fixed 96-byte image.
void transferStatistics(Packet& packet, Statistics& stats) {
    // One function serves both directions: when writing, the record fills the image before
    // doBytes; when reading, the image fills the record after it. A failed read leaves stats as
    // they were.
    uint8_t image[Statistics::SIZE] = {};
    if (packet.bWriting) {
        RecordBytes r(image, Statistics::SIZE, true);
        stats.transfer(r);
    }
    packet.doBytes(image, Statistics::SIZE);
    if (!packet.bWriting && !packet.isFailed()) {
        RecordBytes r(image, Statistics::SIZE, false);
        stats.transfer(r);
    }
}

bool statisticsPlayable(const Statistics& s) {
    for (int32_t v : {s.score, s.scoreBillions, s.missionsFlown, s.missionsCompleted, s.wavesFlown, s.shotsFired,
                      s.shotsImpacted, s.missilesUsed, s.livesLost, s.powerupsSpawned, s.powerupsCollected,
                      s.foodSpawned, s.foodCollected, s.coinsSpawned, s.coinsCollected, s.enemiesSpawned,
                      s.enemiesKilled, s.healthSpawned, s.damageDealt, s.largestMultikill})
        if (v < 0) return false;
    return std::isfinite(s.flightTime) && s.flightTime >= 0;
}

bool fractionPlayable(float f) { return std::isfinite(f) && f >= 0.0f && f <= 1.0f; }

// Writes or reads the image; a read with values the game cannot play from fails the
// packet.
void transferProgress(bool bCheckpoint, Packet& packet, Progress& p) {
    // The order of these calls is the saved format, the same for writing and reading. A checkpoint
    // leaves out the statistics, so the reader must be told which kind it has before it starts.
    packet.doInt(p.wave);
    packet.doInt(p.planet);
    packet.doInt(p.waveInPlanet);
    packet.doInt(p.difficulty);
    packet.doBytes(&p.waveProgress, 4);
    packet.doBytes(&p.planetProgress, 4);
    packet.doInt(p.cheatCount);
    if (!bCheckpoint) {
        transferStatistics(packet, p.planetStats);
        transferStatistics(packet, p.gameStats);
    }
    if (packet.bWriting || packet.isFailed()) return;
    // planet is tested before it indexes the table, and the finished value PLANETS is refused. The
    // global number must agree with the pair: planet 3 with waveInPlanet 4 needs wave = 1 + 20 + 4
    // = 25.
    const bool ok = p.planet >= 0 && p.planet < GameController::PLANETS && p.waveInPlanet >= 0 &&
                    p.waveInPlanet < kWavesPerPlanet[p.planet] &&
                    p.wave == GameController::globalWave(p.planet, p.waveInPlanet) && p.difficulty >= 0 &&
                    p.difficulty <= 2 && p.cheatCount >= 0 && fractionPlayable(p.waveProgress) &&
                    fractionPlayable(p.planetProgress) && statisticsPlayable(p.planetStats) &&
                    statisticsPlayable(p.gameStats);
    if (!ok) packet.fail();
}

GameSettings* settings() { return theGlobal ? theGlobal->settings : nullptr; }

int32_t halfFovWidth() { return theQel && theQel->graphics ? theQel->graphics->fovWidth / 2 : 400; }
int32_t halfFovHeight() { return theQel && theQel->graphics ? theQel->graphics->fovHeight / 2 : 300; }
float fovWidth() { return float(theQel && theQel->graphics ? theQel->graphics->fovWidth : 800); }
float fovHeight() { return float(theQel && theQel->graphics ? theQel->graphics->fovHeight : 600); }

bool localGame() { return THEROLE && THEROLE->gameType == NetRole::GAME_LOCAL; }

// A sound that only clients play; looked up only there.
void clientSound(const char* name) {
    if (THEROLE && THEROLE->isClient()) playSoundClientSide(findSound(name));
}

// Keys the session reads.
constexpr int kKeyF1 = 0x3B;
constexpr int kKeyF5 = 0x3F;
constexpr int kKeyF6 = 0x40;
constexpr int kKeyF7 = 0x41;
constexpr int kKeyF8 = 0x42;

bool keyPressed(int code) { return theQel && theQel->input && theQel->input->isKeyPressed(code); }
bool keyReleased(int code) { return theQel && theQel->input && theQel->input->isKeyReleased(code); }

// The name of player 1's key for a control.
std::string playerOneKeyName(int control) {
    const GameSettings* s = settings();
    const int32_t code = s ? s->keyBindings[control][0] : -1;
    if (!theQel || !theQel->input || code < 0 || code >= GameSettings::KEY_CODE_COUNT) return "";
    return theQel->input->keyNames[code];
}

// Every player record of the root's list, in order.
template <class F>
void forEachPlayer(F&& f) {
    // The link's next pointer is read after f returns, so f must not remove the record it is
    // given. Without a root or a list f is not called.
    MyRootObject* root = currentRootObject();
    if (!root || !root->playerInfoList) return;
    for (BasicLink* l = root->playerInfoList->firstChild; l; l = l->next) f(*static_cast<PlayerInfo*>(l));
}

// A point just above the top edge: x = w/2 (u1 - 0.9), y = h/2 (u2 + 1.05) for
// u1 in [0, 1.8) and u2 in [0, 0.25).
D3DXVECTOR3 aboveTopEdge(float u1, float u2) {
    return D3DXVECTOR3(fovWidth() * 0.5f * (u1 - 0.9f), fovHeight() * 0.5f * (u2 + 1.05f), 0);
}

// Collectible creation: registered, constructed, both post calls, meant for a player
// when one is given, into the pickup layer.
template <class T, class... Args>
T* spawnPickup(QelBase* layer, PlayerInfo* meantFor, Args&&... args) {
    // The item is registered before construct, and it joins the layer last, when its state and its
    // player are set.
    auto* item = new T;
    THEROLE->registerObject(item);
    item->construct(std::forward<Args>(args)...);
    item->rpc_netPostReplicate();
    item->rpc_netPostInitialState();
    if (meantFor) item->setMeantFor(meantFor);
    layer->rpc_addChild(item);
    return item;
}

// The client's screen fades out.
void fadeOutScreen() {
    NestedServerCallGuard clientOnly;
    if (clientOnly.bSkip) return;
    if (theGlobal && theGlobal->contextManager && theGlobal->contextManager->screenFader)
        theGlobal->contextManager->screenFader->target = 1.0f;
}

// An empty whole gives false, not a division by zero. The bound itself counts: 9 of 10 reaches
// 0.9.
bool ratioAtLeast(int32_t part, int32_t whole, double ratio) {
    return whole > 0 && double(part) / double(whole) >= ratio;
}

ProfileData* currentProfile() {
    return theGlobal && theGlobal->profiles ? &theGlobal->profiles->getCurrentProfile() : nullptr;
}

} // namespace

GameController* currentGameController() {
    MyRootObject* root = currentRootObject();
    return root ? root->gameController : nullptr;
}

GameController::GameController() {
    waveStats.reset();
    planetStats.reset();
    gameStats.reset();
}

GameController::~GameController() {
    if (theQel && theQel->audio) theQel->audio->stopAll();
}

int32_t GameController::globalWave(int32_t planet, int32_t waveInPlanet) {
    // Planet 0 has one wave and the others ten: planet 1 starts at 1, and planet 12 with
    // waveInPlanet 9 is 1 + 110 + 9 = 120.
    return planet <= 0 ? waveInPlanet : 1 + 10 * (planet - 1) + waveInPlanet;
}

// ---------------------------------------------------------------------------
// Construction and replication

void GameController::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void GameController::local_construct() {
    // A second construct would replace the pointers to parts already held.
    QEL_ASSERT(!holdsParts());
    // A difficulty outside 0 to 2 becomes 0. A saved game resumed below replaces the value.
    if (const ProfileData* profile = currentProfile())
        difficulty = profile->difficulty >= 0 && profile->difficulty <= 2 ? profile->difficulty : 0;

    auto adopt = [this](QelBase* child) {
        // Registration comes before rpc_addChild, so that the role knows the child when the call
        // names it.
        THEROLE->registerObject(child);
        rpc_addChild(child);
        return child;
    };
    space = static_cast<ContextSpace*>(adopt(new ContextSpace));
    blender = static_cast<ContextBlender*>(adopt(new ContextBlender));
    hud = static_cast<ContextHUD*>(adopt(new ContextHUD));
    collectibleLayer = adopt(new QelBase);
    enemyShotLayer = adopt(new QelBase);
    underEffectLayer = adopt(new QelBase);
    enemyLayer = adopt(new QelBase);
    playerShotLayer = adopt(new QelBase);
    weaponEffectLayer = adopt(new QelBase);
    playerLayer = adopt(new QelBase);
    overEffectLayer = adopt(new QelBase);

    // From here on the server alone decides how the game starts; clients learn the outcome through
    // the state.
    NestedBroadcastGuard serverOnly;
    if (serverOnly.bSkip) return;
    MyRootObject* root = currentRootObject();
    // A saved game that does not read back whole is dropped and a new game starts.
    auto resume = [&](int type, const char* line) {
        std::unique_ptr<Packet> saved = root ? root->copySavedGame(type) : nullptr;
        if (!saved) return false;
        printGameLine("GameController::local_construct", line);
        // serializeProgress changes the controller only when the read succeeds, so a bad save
        // leaves the fresh values for the next attempt. root is not null past this point, as saved
        // came from it.
        serializeProgress(type == ProfileData::SAVEDGAME_CHECKPOINT, *saved);
        if (saved->isFailed()) {
            printGameLine("GameController::local_construct", "Saved game unusable, starting a new game.");
            root->setSavedGame(type, nullptr);
            return false;
        }
        // A resumed game skips the intro, the cutscene and the arrival.
        rpc_gotoState(STATE_SYSTEM_START, 3.0);
        return true;
    };
    // The wave save is tried first; the checkpoint serves when there is none or it cannot be used.
    if (resume(ProfileData::SAVEDGAME_WAVE, "Restored wave progress...")) return;
    if (resume(ProfileData::SAVEDGAME_CHECKPOINT, "Starting from planet checkpoint...")) return;
    rpc_gotoState(STATE_INTRO, 0.0);
}

void GameController::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    stateBase.serialize(packet);
    // Read into copies first: a part is taken only when every one read may be.
    ContextSpace* readSpace = space;
    ContextBlender* readBlender = blender;
    ContextHUD* readHud = hud;
    // doPointer runs for writing and reading alike; the copies keep a read from touching the
    // members before the checks below.
    packet.doPointer(readSpace);
    packet.doPointer(readBlender);
    packet.doPointer(readHud);
    // The order of this list is the order in the packet, so both ends must agree on it. It differs
    // from the order of creation, which does not matter here.
    QelBase** const layers[] = {&enemyShotLayer, &collectibleLayer, &underEffectLayer, &enemyLayer,
                                &playerShotLayer, &weaponEffectLayer, &playerLayer, &overEffectLayer};
    QelBase* readLayers[std::size(layers)];
    for (size_t i = 0; i < std::size(layers); ++i) {
        readLayers[i] = *layers[i];
        packet.doPointer(readLayers[i]);
    }
    if (!packet.bWriting && !packet.isFailed()) {
        bool ok = mayTakePart(space, readSpace, false) && mayTakePart(blender, readBlender, false) &&
                  mayTakePart(hud, readHud, false);
        for (size_t i = 0; i < std::size(layers) && ok; ++i) ok = mayTakePart(*layers[i], readLayers[i], true);
        // No node stands for two parts.
        const QelBase* const read[] = {readSpace,     readBlender,   readHud,       readLayers[0],
                                       readLayers[1], readLayers[2], readLayers[3], readLayers[4],
                                       readLayers[5], readLayers[6], readLayers[7]};
        // Two null entries do not clash, since a controller without parts is allowed by the next
        // check.
        for (size_t i = 0; i < std::size(read) && ok; ++i)
            for (size_t j = i + 1; j < std::size(read) && ok; ++j) ok = !read[i] || read[i] != read[j];
        // All of them or none, as a construct leaves them.
        const auto given = [](const QelBase* part) { return part != nullptr; };
        // Eleven parts or none: on a half-filled controller holdsParts would say yes and
        // netIsConstructed no.
        ok = ok && (std::all_of(std::begin(read), std::end(read), given) ||
                    std::none_of(std::begin(read), std::end(read), given));
        if (!ok) {
            packet.fail();
        } else {
            space = readSpace;
            blender = readBlender;
            hud = readHud;
            for (size_t i = 0; i < std::size(layers); ++i) *layers[i] = readLayers[i];
        }
    }
    // These go straight into the members, unlike the parts, so a bad read has to be dealt with
    // below.
    packet.doInt(wave);
    packet.doInt(planet);
    packet.doInt(waveInPlanet);
    packet.doInt(difficulty);
    packet.doBytes(&waveProgress, 4);
    packet.doBytes(&planetProgress, 4);
    packet.doInt(currentMusic);
    packet.doInt(cheatCount);
    packet.doInt(waveStats.healthSpawned);
    packet.doInt(waveStats.damageDealt);
    // Values the game indexes with or divides by come from the server: check them. The
    // finished game's star system, one past the table, may come in any state: the
    // server holds it through the last cleared wave and a game lost after it.
    if (!packet.bWriting && !packet.isFailed()) {
        const bool ok = planet >= 0 && planet <= PLANETS && difficulty >= 0 && difficulty <= 2 &&
                        currentMusic >= 0 && currentMusic < MUSICCOUNT && std::isfinite(waveProgress) &&
                        std::isfinite(planetProgress);
        if (!ok) {
            packet.fail();
            // The values used to pick table entries return to 0, so code that still runs on this
            // controller finds them in range.
            planet = 0;
            difficulty = 0;
            currentMusic = 0;
        }
    }
}

void GameController::netPostReplicate() {
    // A client that joins in mid-game got currentMusic with the packet but no music call; the
    // local version starts it on this host alone.
    NestedServerCallGuard clientOnly;
    if (!clientOnly.bSkip) local_setMusic(currentMusic);
}

void GameController::serializeProgress(bool bCheckpoint, Packet& packet) {
    // Reading goes through a temporary, so a packet that fails half way leaves the controller as
    // it was.
    Progress p;
    if (packet.bWriting) {
        p = Progress{wave, planet, waveInPlanet, difficulty, waveProgress, planetProgress, cheatCount, planetStats,
                     gameStats};
    }
    transferProgress(bCheckpoint, packet, p);
    if (packet.bWriting || packet.isFailed()) return;
    wave = p.wave;
    planet = p.planet;
    waveInPlanet = p.waveInPlanet;
    difficulty = p.difficulty;
    waveProgress = p.waveProgress;
    planetProgress = p.planetProgress;
    cheatCount = p.cheatCount;
    if (!bCheckpoint) {
        planetStats = p.planetStats;
        gameStats = p.gameStats;
    }
}

bool GameController::checkProgress(bool bCheckpoint, Packet& packet) {
    // A trial read into a temporary that is thrown away: the answer is the packet's fail flag, and
    // no member changes.
    Progress p;
    transferProgress(bCheckpoint, packet, p);
    return !packet.isFailed();
}

// ---------------------------------------------------------------------------
// Tick and drawing

void GameController::tickContents(double time, double dt) {
    if (theQel && !theQel->releaseMode) debugZoom();
    {
        // The braces end the guard before Context::tickContents, which runs on clients too.
        NestedBroadcastGuard serverOnly;
        if (!serverOnly.bSkip) {
            MyRootObject* root = currentRootObject();
            QelBase* players = root ? root->playerInfoList : nullptr;
            // Without players the game stands still.
            if (!players || !players->firstChild) return;
            // buildCurrentWave puts the group into enemyLayer in STATE_WAVE_START, well before
            // STATE_PLAYING, so an empty layer here means that the wave is gone, not that it has
            // yet to come.
            if (stateBase.state == STATE_PLAYING && !enemyLayer->firstChild) rpc_gotoState(STATE_WAVE_CLEARED, 0.0);
            if (settings() && settings()->reserved684) runCheatKeys();
            // Read only now: a go-to with no delay can already have switched the state above.
            const int32_t s = stateBase.state;
            if (s == STATE_PLAYING || s == STATE_WAVE_CLEARED || s == STATE_SYSTEM_CLEARED) {
                // The list has at least one player here, because of the return above, so allOut
                // cannot be true for want of players. A game can be lost after the last enemy has
                // died, as the two cleared states count too.
                bool allOut = true;
                for (BasicLink* l = players->firstChild; l; l = l->next)
                    allOut = allOut && static_cast<PlayerInfo*>(l)->bOutOfLives;
                if (allOut) rpc_gotoState(STATE_GAME_LOST, 0.0);
            }
            waveStats.addFlightTime(dt);
        }
    }
    Context::tickContents(time, dt);
    // Links of areas that died go.
    for (QelBase* list : {&enemyAreas, &playerAreas}) {
        for (ObjectListIterator it(list, ObjectListIterator::DESTROY); !it.done; it.next()) {
            auto* link = static_cast<HitAreaLink*>(it.current);
            if (!link->getArea()) link->bDead = true;
        }
    }
}

void GameController::debugZoom() {
    float depth;
    // F1 pulls the camera back to a full field width and its release returns it to half: -800 and
    // -400 for a width of 800. On other frames the camera is left alone.
    if (keyPressed(kKeyF1))
        depth = -fovWidth();
    else if (keyReleased(kKeyF1))
        depth = float(-halfFovWidth());
    else
        return;
    camera->position.z = depth;
    if (blender) blender->blenderCamera()->restPosition.z = depth;
}

void GameController::runCheatKeys() {
    // Each cheat raises cheatCount, and any value but 0 withholds medals, unlockables and the
    // profile's statistics for the rest of the game.
    if (keyPressed(kKeyF5)) {
        forEachPlayer([](PlayerInfo& pi) { pi.setLives(pi._lives + 1); });
        ++cheatCount;
    }
    if (keyPressed(kKeyF6)) {
        forEachPlayer([](PlayerInfo& pi) { pi.setSuperWeaponCount(pi._superWeaponCount + 1); });
        ++cheatCount;
    }
    if (keyPressed(kKeyF7)) {
        // The server alone decides these points, so the C generator serves.
        auto randomPoint = [] {
            const float u2 = float(qelRand()) / 32768.0f;
            const float u1 = float(qelRand()) / 32768.0f;
            return aboveTopEdge(u1 * 1.8f, u2 * 0.25f);
        };
        spawnPickup<CollectiblePowerUp>(collectibleLayer, nullptr, randomPoint());
        if (!theQel->releaseMode) {
            forEachPlayer([](PlayerInfo& pi) {
                PlayerObject* ship = pi.getShip();
                if (ship && ship->weapon) ship->setWeapon(ship->weapon->type, ship->weapon->powerLevel + 1);
            });
            const int32_t type = qelRand() % Weapon::TYPE_COUNT;
            spawnPickup<CollectibleGift>(collectibleLayer, nullptr, type, randomPoint());
        }
        ++cheatCount;
    }
    if (keyPressed(kKeyF8)) {
        // With enemyLayer emptied, the next tick in STATE_PLAYING takes the wave as cleared.
        enemyLayer->rpc_destroyChildren();
        ++cheatCount;
    }
}

void GameController::renderContents() {
    Context::renderContents();
    if (!theQel || !(theQel->debugLevel & 0x100)) return;
    for (QelBase* list : {&enemyAreas, &playerAreas})
        for (BasicLink* l = list->firstChild; l; l = l->next)
            if (HitArea* area = static_cast<HitAreaLink*>(l)->getArea()) area->renderDebug();

    // The statistics exist on every host; the server's copy shows them.
    if (!THEROLE || !THEROLE->isServer() || !theGlobal) return;
    constexpr UColor kWhite = 0xFFFFFFFF;
    if (FontQuad* small = theGlobal->fontSmall) {
        small->drawTextAt(0, 0, 0, kWhite, 0, format("wave time: %.3lf", waveStats.getFlightTime()));
        small->drawTextAt(0, -20, 0, kWhite, 0, format("planet time: %.3lf", planetStats.getFlightTime()));
        small->drawTextAt(0, -40, 0, kWhite, 0, format("game time: %.3lf", gameStats.getFlightTime()));
    }
    FontQuad* tiny = theGlobal->fontTiny;
    if (!tiny) return;
    struct Row {
        const char* label;
        // A pointer to member, so that one row can read the same counter from the wave, planet and
        // game records.
        int32_t Statistics::*counter;
    };
    // Each label is used as the format string for one int32_t, so it must contain exactly one %d
    // and no other conversion.
    static const Row kRows[] = {
        {"score: %d", &Statistics::score},
        {"shotsFired: %d", &Statistics::shotsFired},
        {"shotsImpacted: %d", &Statistics::shotsImpacted},
        {"missilesUsed: %d", &Statistics::missilesUsed},
        {"livesLost: %d", &Statistics::livesLost},
        {"powerupsSpawned: %d", &Statistics::powerupsSpawned},
        {"powerupsCollected: %d", &Statistics::powerupsCollected},
        {"foodSpawned: %d", &Statistics::foodSpawned},
        {"foodCollected: %d", &Statistics::foodCollected},
        {"coinsSpawned: %d", &Statistics::coinsSpawned},
        {"coinsCollected: %d", &Statistics::coinsCollected},
        {"enemiesSpawned: %d", &Statistics::enemiesSpawned},
        {"enemiesKilled: %d", &Statistics::enemiesKilled},
        {"largestMultikill: %d", &Statistics::largestMultikill},
        {"wavesFlown: %d", &Statistics::wavesFlown},
    };
    float y = -100;
    for (const Row& row : kRows) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        tiny->drawTextAt(0, y, 0, kWhite, 0, format(row.label, waveStats.*row.counter));
#pragma GCC diagnostic pop
        // Planet and game totals stand to the left of the label, at -100 and -150. Fifteen rows,
        // 10 apart, reach from y = -100 to -240.
        tiny->drawTextAt(-100, y, 0, kWhite, 0, format("%d", planetStats.*row.counter));
        tiny->drawTextAt(-150, y, 0, kWhite, 0, format("%d", gameStats.*row.counter));
        y -= 10;
    }
}

// ---------------------------------------------------------------------------
// Predicates

bool GameController::isLastWave() const {
    // planet equals PLANETS once the last wave is cleared, and enterWaveDone still runs then, so
    // the range is checked before the lookup.
    return planet >= 0 && planet < PLANETS && waveInPlanet == wavesPerPlanet[planet] - 1;
}

std::array<const QelBase*, 11> GameController::parts() const {
    // isPart, holdsParts and netIsConstructed work on this list; a new part belongs here and in
    // netReplicate as well.
    return {space,           blender,          hud,        enemyShotLayer,  collectibleLayer, underEffectLayer,
            enemyLayer,      playerShotLayer,  weaponEffectLayer, playerLayer, overEffectLayer};
}

bool GameController::isPart(const QelBase* obj) const {
    const auto all = parts();
    return obj && std::find(all.begin(), all.end(), obj) != all.end();
}

bool GameController::holdsParts() const {
    // One part is enough here, while netIsConstructed wants all of them: a controller with some
    // parts answers true here and false there.
    const auto all = parts();
    return std::any_of(all.begin(), all.end(), [](const QelBase* part) { return part != nullptr; });
}

bool GameController::netIsConstructed() const {
    const auto all = parts();
    return std::all_of(all.begin(), all.end(), [](const QelBase* part) { return part != nullptr; });
}

bool GameController::mayTakePart(const QelBase* held, const QelBase* read, bool bLayer) const {
    // An unchanged pointer is fine, null included. Otherwise a part can only be filled in, not
    // swapped or taken away, and the new node must be a child of this controller that isHeld does
    // not claim.
    if (read == held) return true;
    return !held && read && read->parent == this && !MyRootObject::isHeld(read) &&
           (!bLayer || MyRootObject::isPlainNode(read));
}

bool GameController::canEnterState() const {
    // These two states look something up by planet, so the finished value PLANETS must not enter
    // them.
    const bool bLooksUp = stateBase.state == STATE_SYSTEM_START || stateBase.state == STATE_WAVE_CLEARED;
    return !bLooksUp || (planet >= 0 && planet < PLANETS);
}

bool GameController::skipsPeerEntry() const {
    // The server's state call refuses such a switch; its go-to call with no delay
    // switches here at once: nothing is looked up past the table.
    return !canEnterState() && THEROLE && THEROLE->currentSender();
}

bool GameController::isSecondToLastWave() const {
    // A system with a single wave compares with -1 and so has no second-to-last wave.
    return planet >= 0 && planet < PLANETS && waveInPlanet == wavesPerPlanet[planet] - 2;
}

bool GameController::isTutorialOn() const {
    return THEROLE && THEROLE->gameType == NetRole::GAME_LOCAL && settings() && settings()->bTutorial;
}

bool GameController::showProgressBar() const {
    // Before any health has been spawned there is nothing to measure. The last wave of a system
    // shows the bar to everyone, other waves only with the unlockable.
    if (stateBase.state != STATE_PLAYING || waveStats.healthSpawned <= 0) return false;
    if (isLastWave()) return true;
    const ProfileData* profile = currentProfile();
    return profile && profile->isUnlockableActive(ProfileData::UNLOCKABLE_PROGRESSINDICATOR);
}

// ---------------------------------------------------------------------------
// State changes

void GameController::onStateChange() {
    // The state goes out before the call, since local_onStateChange decides by stateBase.state
    // where it runs.
    rpc_setState(stateBase.state);
    StateRpc call;
    sendCall(call, this);
}

void GameController::local_onStateChange() {
    // Apart from STATE_PLAYING and STATE_QUIT, the states named here book their successor,
    // directly or in the method they call; a new state that books none would hold the game there.
    switch (stateBase.state) {
    case STATE_INTRO:
        startOverlaySequence(OVERLAY_INTRO);
        rpc_gotoState(STATE_CUTSCENE, 1.0);
        break;
    case STATE_CUTSCENE: enterCutscene(); break;
    case STATE_ARRIVAL: enterArrival(); break;
    case STATE_SYSTEM_START: enterSystemStart(); break;
    case STATE_WAVE_START: enterWaveStart(); break;
    case STATE_WAVE_INTRO: enterWaveIntro(); break;
    case STATE_PLAYING: break; // the tick ends it
    case STATE_WAVE_CLEARED: enterWaveCleared(); break;
    case STATE_WAVE_DONE: enterWaveDone(); break;
    case STATE_SYSTEM_CLEARED: enterSystemCleared(); break;
    case STATE_HYPERSPACE: enterHyperspace(); break;
    case STATE_WARP_FADE:
        fadeOutScreen();
        rpc_gotoState(STATE_CUTSCENE, 2.0);
        break;
    case STATE_GAME_LOST:
        finishGame(false);
        fadeOutMusic(2.0f);
        rpc_gotoState(STATE_GAME_OVER, 3.0);
        break;
    case STATE_GAME_OVER: enterGameOver(); break;
    case STATE_GAME_WON:
        clientSound("soundMinorWin");
        message(2, TEXT_WAVEEXCELLENT, 6.0f);
        rpc_gotoState(STATE_ENDING, 10.0);
        break;
    case STATE_ENDING:
        startOverlaySequence(OVERLAY_ENDING);
        // The delay is next to nothing, but not 0: a go-to with no delay would switch inside this
        // call.
        rpc_gotoState(STATE_QUIT, 0.001);
        break;
    case STATE_FINAL_FADE:
        fadeOutScreen();
        rpc_gotoState(STATE_QUIT, 2.0);
        break;
    case STATE_QUIT:
        if (THEROLE) THEROLE->quitReason = NetRole::QUIT_GAMEOVER;
        break;
    default: break;
    }
}

ContextOverlay* GameController::makeOverlayStack(int32_t type) {
    auto* overlay = new OverlayStack;
    THEROLE->registerObject(overlay);
    overlay->setType(type);
    overlay->rpc_netPostReplicate();
    overlay->rpc_netPostInitialState();
    return overlay;
}

void GameController::startOverlaySequence(int32_t type) {
    MyRootObject* root = currentRootObject();
    if (!root) return;
    if (ContextOverlay* overlay = overlayMaker(type)) root->setOverlay(overlay);
}

void GameController::enterCutscene() {
    // The Prologue starts no sequence here, since STATE_INTRO has already started one. The others
    // use planet + 1: system 1 plays sequence 2.
    if (planet > 0) startOverlaySequence(planet + 1);
    // The Prologue is flown with a full lightning gun, star system 1 starts bare.
    if (planet == 0 || planet == 1) {
        const int32_t type = planet == 0 ? Weapon::TYPE_LIGHTNING : Weapon::TYPE_DEFAULT;
        const int32_t level = planet == 0 ? 10 : 0;
        forEachPlayer([&](PlayerInfo& pi) {
            if (PlayerObject* ship = pi.getShip()) ship->setWeapon(type, level);
        });
    }
    rpc_gotoState(STATE_ARRIVAL, 1.0);
}

void GameController::enterArrival() {
    setBackdrop(25);
    if (planet == 0 && isTutorialOn()) {
        showTip(0,
                formatLanguageTexts(TEXT_TIPFLYAROUND, playerOneKeyName(GameSettings::CONTROL_UP),
                                    playerOneKeyName(GameSettings::CONTROL_DOWN),
                                    playerOneKeyName(GameSettings::CONTROL_LEFT),
                                    playerOneKeyName(GameSettings::CONTROL_RIGHT)),
                4.0f);
    }
    // Ends the engine sound started in enterHyperspace. The way from the Prologue to system 1 has
    // no jump and so no such sound.
    if (planet >= 2) clientSound("hyperspaceEngineStop");
    rpc_gotoState(STATE_SYSTEM_START, 3.0);
}

void GameController::enterSystemStart() {
    if (skipsPeerEntry()) return;
    planetStats.reset();
    if (planet == 0) {
        message(2, TEXT_PLANETNAME0);
    } else {
        message(1, planet == 5 || planet == 10 ? TEXT_WAVEENCOUNTER : TEXT_WAVEENROUTE);
        message(2, TEXT_PLANETNAME0 + planet);
    }
    // The numbers index the table in musicEnum2SoundStream: 1 to 3 are the musicGame streams, 6 is
    // musicWin and 7 musicTheme. The Prologue leaves the music as it is.
    switch (planet) {
    case 0: break;
    case 1:
    case 4:
    case 8: setMusic(1); break;
    case 2:
    case 6:
    case 9: setMusic(2); break;
    case 3:
    case 7:
    case 11: setMusic(3); break;
    case 5:
    case 10: setMusic(6); break;
    case 12: setMusic(7); break;
    default: QEL_ERROR("Should not be here");
    }
    rpc_gotoState(STATE_WAVE_START, 4.0);
}

void GameController::enterWaveStart() {
    giveCatchUpPowerUps();
    // The record is cleared before the build, so nothing that the new enemies add to it is lost.
    waveStats.reset();
    messageText(2, formatLanguageNumber(TEXT_WAVEX, wave));
    buildCurrentWave();
    rpc_gotoState(STATE_WAVE_INTRO, 3.0);
}

void GameController::giveCatchUpPowerUps() {
    // Half the planet number, rounded down, less one, and three more for a last wave: on planet 6
    // the target is 2, in its last wave 5. On planets 0 and 1 an ordinary wave gives -1, which a
    // level of 0 already meets.
    const int32_t target = planet / 2 - 1 + (isLastWave() ? 3 : 0);
    forEachPlayer([&](PlayerInfo& pi) {
        const PlayerObject* ship = pi.getShip();
        if (!ship || !ship->weapon || ship->weapon->powerLevel >= target) return;
        // One pickup for each missing level: level 1 against a target of 5 gives four. The bonus
        // follows once, whatever the number.
        for (int32_t n = target - ship->weapon->powerLevel; n > 0; --n) {
            // Two statements fix the order of the draws. As arguments of one call they could be
            // evaluated either way round, and hosts drawing the same sequence could place the
            // pickup differently.
            const float u2 = THEROLE->netRandom.getF(0.25f);
            const float u1 = THEROLE->netRandom.getF(1.8f);
            spawnPickup<CollectiblePowerUp>(collectibleLayer, &pi, aboveTopEdge(u1, u2));
        }
        pi.giveBonus(BONUS_CHARITY, 0);
    });
}

void GameController::buildCurrentWave() {
    auto* group = new EnemyGroupStaggered;
    THEROLE->registerObject(group);
    // The first release waits 3.0, as long as STATE_WAVE_START lasts, and the members then follow
    // almost at once.
    group->construct(3.0, 0.001, 0.001);
    group->rpc_netPostReplicate();
    group->rpc_netPostInitialState();

    // 25 in a system's first wave and 25 more in each later one, so the eighth drifts at 200.
    const float drift = 25.0f * float(waveInPlanet + 1);
    const std::string waveLine = formatLanguageNumber(TEXT_WAVEX, wave);
    // The order of the tests decides: the last wave is a boss on planets 5 and 10 too, and because
    // those two are tested before isSecondToLastWave, they have no presents wave.
    if (isLastWave()) {
        setMusic(planet == 12 ? 5 : 4);
        setBackdrop(0);
        waveBuilder(*this, WaveBuilder::BOSS, group);
    } else if (planet == 5) {
        setBackdrop(350);
        messageText(2, formatLanguageNumber(TEXT_WAVEWARP, waveInPlanet + 1));
        if (waveInPlanet == 0)
            showZone(D3DXVECTOR3(0, -0.9f * float(halfFovHeight()), 0), 0.8f * float(halfFovWidth()), false);
        if (waveInPlanet == 8) message(3, TEXT_WAVEWARPB);
        waveBuilder(*this, WaveBuilder::COMETS, group);
    } else if (planet == 10) {
        setBackdrop(drift);
        messageText(1, waveLine);
        message(2, TEXT_WAVEINCOMING);
        if (waveInPlanet == 4)
            message(3, TEXT_WAVEINCOMING2A);
        else if (isSecondToLastWave())
            message(3, TEXT_WAVEINCOMING2B);
        waveBuilder(*this, WaveBuilder::METEORSTORM, group);
    } else if (isSecondToLastWave()) {
        setBackdrop(drift);
        if (planet == 12) {
            message(1, TEXT_WAVEPASSINGTHROUGH);
            message(2, TEXT_WAVEPLANETMERCURY);
        } else {
            messageText(1, waveLine);
            message(2, TEXT_WAVEBONUS);
        }
        waveBuilder(*this, WaveBuilder::PRESENTS, group);
    } else {
        setBackdrop(drift);
        waveBuilder(*this, WaveBuilder::TABLE, group);
        if (planet == 12) {
            message(1, TEXT_WAVEPASSINGTHROUGH);
            message(2, TEXT_WAVEPLANET0 + waveInPlanet);
            if (waveInPlanet == 6)
                message(3, TEXT_WAVEWOOHOO);
            else
                messageText(3, "");
        }
    }
    enemyLayer->rpc_addChild(group);
}

void GameController::enterWaveIntro() {
    // The numbers are global waves: 16 is planet 2, waveInPlanet 5, as 1 + 10 + 5 = 16. A bubble
    // of 0 means no tip.
    int32_t bubble = 0;
    if (wave == 0) bubble = TEXT_BUBBLEFIREATWILL;
    if (wave == 1) bubble = TEXT_BUBBLECHICKENS;
    if (wave == 16) bubble = TEXT_BUBBLEMONEYBACK;
    if (bubble) showTip(bubble, "", 0.0f);
    rpc_gotoState(STATE_PLAYING, 0.1);
}

void GameController::enterWaveCleared() {
    if (skipsPeerEntry()) return;
    QEL_ASSERT(planet>=0 && planet<PLANETS);
    // The counters move on here, at the start of the pause, so the medals, the saves and the
    // choice of the next state see the numbers of the wave to come.
    ++wave;
    ++waveInPlanet;
    waveProgress = std::clamp(float(wave) / float(LASTWAVE), 0.0f, 1.0f);
    // Clearing planet 3, waveInPlanet 9, makes waveInPlanet 10, which rolls over to planet 4, wave
    // 0.
    if (waveInPlanet >= wavesPerPlanet[planet]) {
        ++planet;
        waveInPlanet = 0;
        // Eleven steps lead from system 1 to system 12: planet 1 gives 0 and planet 12 gives 1.
        // The finished value 13 would give 12/11 and is clamped.
        planetProgress = std::clamp(float(planet - 1) / 11.0f, 0.0f, 1.0f);
    }
    printGameLine("GameController::local_onStateChange", format("Wave is now %d", wave));
    waveStats.addWavesFlown(1);
    // At least ten enemies must have come, and not one may have got away.
    if (waveStats.enemiesSpawned >= 10 && waveStats.enemiesKilled == waveStats.enemiesSpawned) {
        const int32_t killed = waveStats.enemiesKilled;
        forEachPlayer([&](PlayerInfo& pi) { pi.giveBonus(BONUS_CLEANSWEEP, killed); });
    }
    // Tested first, because waveInPlanet is 0 here too and the next branch would treat the
    // finished game as an ordinary cleared system.
    if (planet == PLANETS) {
        forEachPlayer([](PlayerInfo& pi) {
            // Three lives and two super weapons left add 75000 + 20000 = 95000 points.
            pi.addScore(pi._lives * 25000);
            pi.addScore(pi._superWeaponCount * 10000);
        });
        fadeOutMusic(2.0f);
        rpc_gotoState(STATE_WAVE_DONE, 3.0);
    } else if (waveInPlanet == 0) {
        fadeOutMusic(2.0f);
        rpc_gotoState(STATE_SYSTEM_CLEARED, 3.0);
    } else if (isLastWave()) {
        // isLastWave speaks of the wave to come: the music fades and the pause doubles before a
        // boss.
        fadeOutMusic(2.0f);
        rpc_gotoState(STATE_WAVE_DONE, 3.0);
    } else {
        rpc_gotoState(STATE_WAVE_DONE, 1.5);
    }
}

void GameController::enterWaveDone() {
    // enterWaveCleared has already rolled the counters over, so 0 means that the wave just
    // finished closed a system.
    const bool bNewSystem = waveInPlanet == 0;
    const bool bFinished = planet == PLANETS;
    // Both totals must hold the wave before checkMedals looks at them.
    planetStats.add(waveStats);
    gameStats.add(waveStats);
    if (cheatCount == 0) checkMedals(bNewSystem, bFinished);
    if (bFinished) {
        // finishGame adds waveStats to the totals once more, which serves a lost game; emptied
        // here, the last wave is not counted twice.
        waveStats.reset();
        // Comes before finishGame, whose profile save then writes the unlocked items as well.
        if (cheatCount == 0) awardUnlockables();
        finishGame(true);
        rpc_gotoState(STATE_GAME_WON, 0.001);
        return;
    }
    // Nothing is saved for the Prologue.
    if (bNewSystem && planet == 1) {
        rpc_gotoState(STATE_HYPERSPACE, 0.001);
        return;
    }
    // The counters already name the next wave, so a resumed game starts with it.
    saveProgress(bNewSystem);
    rpc_gotoState(bNewSystem ? STATE_HYPERSPACE : STATE_WAVE_START, 0.001);
}

void GameController::saveProgress(bool bNewSystem) {
    NestedBroadcastGuard serverOnly;
    if (serverOnly.bSkip || !localGame()) return;
    MyRootObject* root = currentRootObject();
    ProfileData* profile = currentProfile();
    if (!root || !profile || root->countPlayers() != 1) return;
    PlayerInfo* solo = root->findSoloPlayerInfo();
    auto save = [&](int type, const std::string& line) {
        printGameLine("GameController::local_onStateChange", line);
        auto* packet = new Packet(Packet::FLAG_DEFAULT, Packet::DEFAULTCAPACITY);
        // The controller's part comes first, as local_construct reads it first.
        serializeProgress(type == ProfileData::SAVEDGAME_CHECKPOINT, *packet);
        solo->serializeSavegame(type, *packet);
        // The packet goes to the root, which must keep it alive at least until the profile has
        // written it on the next line.
        root->setSavedGame(type, packet);
        profile->saveSavegamePacket(type, *packet);
    };
    save(ProfileData::SAVEDGAME_WAVE, format("Saving progress: WAVE (%d)", wave));
    // A new system renews both saves; the checkpoint then stays while the wave save moves on.
    if (bNewSystem) save(ProfileData::SAVEDGAME_CHECKPOINT, format("Saving progress: PLANET (%d)", planet));
}

void GameController::enterSystemCleared() {
    clientSound("soundMinorWin");
    if (planet == 1) {
        message(2, TEXT_WAVEOUTSTANDING);
        showTip(TEXT_BUBBLESTAYOUT, "", 4.0f);
    } else {
        message(2, TEXT_WAVESYSTEMCLEAR);
        message(3, TEXT_WAVESYSTEMCLEARB);
    }
    rpc_gotoState(STATE_WAVE_DONE, 3.0);
}

void GameController::enterHyperspace() {
    // planet is already the next one, so 1 means the Prologue has just ended. There is no jump
    // then: no fast backdrop and no engine sound, only the tips and the fade.
    if (planet == 1) {
        showTipPair(TEXT_TIPAUTOFIRE1, "", TEXT_TIPAUTOFIRE2, "", 5.0f);
        rpc_gotoState(STATE_WARP_FADE, 5.0);
        return;
    }
    switch (planet) {
    case 2:
        // The second tip contains a key name, so it goes as finished text with the number 0.
        showTipPair(TEXT_TIPMISSILES1, "", 0,
                    formatLanguageText(TEXT_TIPMISSILES2, playerOneKeyName(GameSettings::CONTROL_ALTFIRE)), 5.0f);
        break;
    case 3: showTipPair(TEXT_TIPOVERHEAT1, "", TEXT_TIPOVERHEAT2, "", 5.0f); break;
    case 4: showTipPair(TEXT_TIPWEAKNESS1, "", TEXT_TIPWEAKNESS2, "", 5.0f); break;
    case 5: showTipPair(TEXT_TIPSLOWFIRE1, "", TEXT_TIPSLOWFIRE2, "", 5.0f); break;
    default: break;
    }
    setBackdrop(3000, true);
    clientSound("hyperspaceEngine");
    rpc_gotoState(STATE_WARP_FADE, 7.0);
}

void GameController::enterGameOver() {
    message(2, TEXT_GAMEOVER, 7.0f);
    clientSound("soundGameOver");
    auto tips = [this](int32_t first, int32_t second) { showTipPair(first, "", second, "", 5.0f); };
    // Global waves 10 and 20 are the last waves of planets 1 and 2: 1 + 9 and 1 + 10 + 9.
    if (wave == 10) {
        tips(TEXT_TIPUCO1, TEXT_TIPUCO2);
    } else if (wave == 20) {
        tips(TEXT_TIPHEN1, TEXT_TIPHEN2);
    } else if (planet == 5) {
        if (isLastWave()) {
            tips(TEXT_TIPMYSTERY1, TEXT_TIPMYSTERY2);
        } else {
            switch (THEROLE->netRandom.getI(3)) {
            case 0: tips(TEXT_TIPCOMETSA1, TEXT_TIPCOMETSA2); break;
            // A second number of 0 with empty text makes showTipPair leave messenger 9 alone.
            case 1: tips(TEXT_TIPCOMETSB, 0); break;
            default: tips(TEXT_TIPCOMETSC1, TEXT_TIPCOMETSC2); break;
            }
        }
    } else if (wave == LASTWAVE) {
        if (THEROLE->netRandom.getI(2) == 0)
            tips(TEXT_TIPYOLKA1, TEXT_TIPYOLKA2);
        else
            tips(TEXT_TIPYOLKB1, TEXT_TIPYOLKB2);
    }
    rpc_gotoState(STATE_FINAL_FADE, 10.0);
}

void GameController::setBackdrop(float vy, bool bHyperspace) {
    if (space) space->setVelocity(D3DXVECTOR3(0, vy, 0), bHyperspace);
}

void GameController::message(int32_t messengerI, int32_t textID, float duration) {
    setMessage(messengerI, textID, "", duration);
}

void GameController::messageText(int32_t messengerI, const std::string& text, float duration) {
    setMessage(messengerI, 0, text, duration);
}

// ---------------------------------------------------------------------------
// Damage, music, shake, zones, messages

void GameController::damage(GameObject* fromObject, int32_t amount, int32_t damageType,
                            const D3DXVECTOR3& damageLocation) {
    DamageRpc call;
    call.fromObject = fromObject;
    call.amount = amount;
    call.damageType = damageType;
    call.damageLocation = damageLocation;
    sendCall(call, this);
}

void GameController::local_damage(GameObject* fromObject, int32_t amount, int32_t damageType,
                                  const D3DXVECTOR3& damageLocation) {
    const GameObject* lastHolder = nullptr;
    for (ObjectListIterator it(&enemyAreas, 0); !it.done; it.next()) {
        HitArea* area = static_cast<HitAreaLink*>(it.current)->getLiveArea();
        // An object with several areas in a row is hit once: areas of A, A, B make two hits. Only
        // the previous holder is remembered, so an object's areas have to be neighbours in the
        // list for this.
        if (!area || !area->holder || area->holder == lastHolder) continue;
        lastHolder = area->holder;
        area->hit(fromObject, amount, damageType, damageLocation);
    }
}

void GameController::setMusic(int32_t n) {
    MusicRpc call;
    call._currentMusic = n;
    sendCall(call, this);
}

void GameController::local_setMusic(int32_t n) {
    // Stored outside the client guard, so the server has it too: netReplicate passes it on to
    // clients that join later.
    currentMusic = n;
    NestedServerCallGuard clientOnly;
    if (clientOnly.bSkip) return;
    if (settings() && settings()->bInGameMusic && theQel && theQel->audio)
        theQel->audio->setMusic(musicEnum2SoundStream(n));
}

void GameController::fadeOutMusic(float duration) {
    DurationRpc call;
    call.duration = duration;
    sendCall(call, this);
}

void GameController::local_fadeOutMusic(float duration) {
    {
        NestedServerCallGuard clientOnly;
        if (!clientOnly.bSkip && theQel && theQel->audio) theQel->audio->fadeMusic(0.0f, duration);
    }
    // Outside the guard, so the server forgets the music too and a client joining later does not
    // start a faded piece.
    currentMusic = 0;
}

SoundStream* GameController::musicEnum2SoundStream(int32_t n) {
    static const char* const kStreams[MUSICCOUNT] = {nullptr,          "musicGame1", "musicGame2",
                                                     "musicGame3",     "musicBossFight", "musicYolk",
                                                     "musicWin",       "musicTheme"};
    if (n < 0 || n >= MUSICCOUNT) QEL_ERROR("Should not be here.");
    if (!kStreams[n]) return nullptr;
    return static_cast<SoundStream*>(theQel->resourceManager->find(kStreams[n]));
}

void GameController::shakeScreen(float magnitude, float duration) {
    ShakeRpc call;
    call._shakeMagnitude = magnitude;
    call._shakeDuration = duration;
    sendCall(call, this);
}

void GameController::local_shakeScreen(float magnitude, float duration) {
    // space is a ContextBlender as well; both cameras shake with the same values, so the backdrop
    // moves with the game.
    for (ContextBlender* c : {static_cast<ContextBlender*>(space), blender})
        if (c) c->blenderCamera()->shake(magnitude, duration);
}

void GameController::showZone(const D3DXVECTOR3& center, float radius, bool bIsSafeZone) {
    ZoneRpc call;
    call.center = center;
    call.radius = radius;
    call.bIsSafeZone = bIsSafeZone;
    sendCall(call, this);
}

void GameController::local_showZone(const D3DXVECTOR3& center, float radius, bool bIsSafeZone) {
    // trunc cuts towards zero, so -270.5 becomes -270 and 270.5 becomes 270; z is left as it is.
    const D3DXVECTOR3 at(std::trunc(center.x), std::trunc(center.y), center.z);
    ZoneMarker* marker = bIsSafeZone ? ZoneMarker::ZoneMarkerSafe(at, radius) : new ZoneMarker(at, radius);
    // A local append, not rpc_addChild: the zone call already brings this method to the hosts, and
    // a broadcast from here would add further markers.
    underEffectLayer->append(marker);
}

void GameController::setMessage(int32_t messengerI, int32_t textID, const std::string& message, float duration) {
    MessageRpc call;
    call.messengerI = messengerI;
    call.textID = textID;
    call.message = message;
    call.duration = duration;
    sendCall(call, this);
}

void GameController::local_setMessage(int32_t messengerI, int32_t textID, const std::string& message,
                                      float duration) {
    TextMessage* messenger = nullptr;
    switch (messengerI) {
    case 1: messenger = &hud->messenger1; break;
    case 2: messenger = &hud->messenger2; break;
    case 3: messenger = &hud->messenger3; break;
    case 8: messenger = &hud->messenger8; break;
    case 9: messenger = &hud->messenger9; break;
    default: QEL_ERROR("Unknown messenger.");
    }
    // A positive number wins over the text and is looked up here, on the receiving host, so only
    // the number has to travel.
    messenger->show(textID > 0 ? languageText(textID) : message, duration);
}

void GameController::sendHostMessage(uint32_t hostUID, int32_t messengerI, int32_t textID,
                                     const std::string& message, float duration) {
    HostMessageRpc call;
    call.hostUID = hostUID;
    call.messengerI = messengerI;
    call.textID = textID;
    call.message = message;
    call.duration = duration;
    sendCall(call, this);
}

// ---------------------------------------------------------------------------
// Tips

void GameController::showTip(int32_t textID, const std::string& text, float duration) {
    if (!THEROLE || THEROLE->gameType != NetRole::GAME_LOCAL) return;
    MyRootObject* root = currentRootObject();
    if (!root || root->countPlayers() != 1) return;
    if (PlayerObject* ship = root->findSoloPlayerInfo()->getShip()) ship->say(textID, text, duration);
}

void GameController::showTipPair(int32_t textID1, const std::string& message1, int32_t textID2,
                                 const std::string& message2, float duration) {
    if (!isTutorialOn()) return;
    setMessage(8, textID1, message1, duration);
    // The second messenger keeps what it shows when there is neither a number nor a text for it.
    if (textID2 != 0 || !message2.empty()) setMessage(9, textID2, message2, duration);
}

// ---------------------------------------------------------------------------
// Medals, the end of the game, unlockables

int32_t GameController::waveMedals(const Statistics& s, int32_t out[4]) {
    // out needs room for four, one for each test; the return value says how many were written. The
    // minimum of ten keeps tiny counts from winning: 9 of 10 coins earn the medal, 9 of 9 do not.
    int32_t n = 0;
    if (s.largestMultikill >= 30) out[n++] = ProfileData::MEDAL_WAVE30MULTIKILL;
    if (s.coinsSpawned >= 10 && ratioAtLeast(s.coinsCollected, s.coinsSpawned, 0.9))
        out[n++] = ProfileData::MEDAL_WAVE90COINS;
    if (s.shotsFired >= 10 && ratioAtLeast(s.shotsImpacted, s.shotsFired, 0.9))
        out[n++] = ProfileData::MEDAL_WAVE90ACCURACY;
    if (s.foodSpawned >= 10 && ratioAtLeast(s.foodCollected, s.foodSpawned, 0.9))
        out[n++] = ProfileData::MEDAL_WAVE90FOOD;
    return n;
}

int32_t GameController::planetMedals(const Statistics& s, int32_t out[4]) {
    int32_t n = 0;
    if (s.enemiesSpawned >= 10 && ratioAtLeast(s.enemiesKilled, s.enemiesSpawned, 0.9))
        out[n++] = ProfileData::MEDAL_PLANET90KILLRATIO;
    if (s.livesLost == 0) out[n++] = ProfileData::MEDAL_PLANETNODEATHS;
    if (s.missilesUsed == 0) out[n++] = ProfileData::MEDAL_PLANETNOMISSILES;
    // Power-ups must have been on offer: a system without any does not count as refusing them.
    if (s.powerupsSpawned > 0 && s.powerupsCollected == 0) out[n++] = ProfileData::MEDAL_PLANETNOPOWERUPS;
    return n;
}

int32_t GameController::gameMedals(const Statistics& s, int32_t difficulty, int32_t out[3]) {
    int32_t n = 0;
    // wavesFlown rules out games continued from a checkpoint: that save carries no statistics, so
    // the earlier waves are missing from the count.
    if (s.wavesFlown >= LASTWAVE && s.missilesUsed == 0) out[n++] = ProfileData::MEDAL_GAMENOMISSILES;
    if (s.wavesFlown >= LASTWAVE && s.livesLost == 0) out[n++] = ProfileData::MEDAL_GAMENODEATHS;
    if (difficulty >= 0 && difficulty <= 2) out[n++] = ProfileData::MEDAL_WINDIFFICULTY0 + difficulty;
    return n;
}

void GameController::checkMedals(bool bNewSystem, bool bFinished) {
    NestedBroadcastGuard serverOnly;
    if (serverOnly.bSkip || !localGame()) return;
    ProfileData* profile = currentProfile();
    if (!profile) return;
    int32_t n = 0;
    // Medals are counters, so winning one again adds to it; n gathers the total for the bonus and
    // decides whether to save.
    auto award = [&](const int32_t* medals, int32_t count) {
        for (int32_t i = 0; i < count; ++i) profile->medals[medals[i]] += 1;
        n += count;
    };
    int32_t won[4];
    award(won, waveMedals(waveStats, won));
    // planet already names the next system: 1 means the Prologue was completed.
    if (bNewSystem && planet != 1) award(won, planetMedals(planetStats, won));
    if (bFinished) award(won, gameMedals(gameStats, difficulty, won));
    if (n == 0) return;
    MyRootObject* root = currentRootObject();
    if (root && root->countPlayers() == 1) root->findSoloPlayerInfo()->giveBonus(BONUS_MEDALS, n);
    // The medals are kept at once, not only with the next save.
    if (theGlobal && theGlobal->profiles) theGlobal->profiles->save();
}

void GameController::finishGame(bool bWon) {
    NestedBroadcastGuard serverOnly;
    if (serverOnly.bSkip || !localGame()) return;
    // After a lost game waveStats still holds the unfinished wave; after a won one enterWaveDone
    // has emptied it. The missions are added before the sums, which carry them into the totals.
    waveStats.addMissionsFlown(1);
    if (bWon) waveStats.addMissionsCompleted(1);
    planetStats.add(waveStats);
    gameStats.add(waveStats);
    ProfileData* profile = currentProfile();
    if (!profile) return;
    // A game with cheats stays out of the profile's totals, yet it still goes to the high scores,
    // with the last argument telling them apart.
    if (cheatCount == 0) profile->statistics.add(gameStats);
    if (GameSettings* s = settings()) {
        const int place = s->addHighScore(profile->name, gameStats.score, wave, difficulty, cheatCount == 0);
        theGlobal->profiles->latestHighScorePlace = place;
    }
    profile->clearSavedGame();
    // A win also clears the checkpoint entry, as there is nothing left to go back to.
    if (bWon) profile->savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 0;
    // The end of a game changes the profile and the table: both are written now.
    theGlobal->profiles->save();
    if (GameSettings* s = settings()) s->save();
}

void GameController::awardUnlockables() {
    NestedBroadcastGuard serverOnly;
    if (serverOnly.bSkip || !localGame()) return;
    ProfileData* profile = currentProfile();
    if (!profile) return;
    bool bAny = false;
    // Unlocks the first item of the list that is still locked and stops, so a win yields at most
    // one from each list; a list with nothing locked yields none.
    auto unlockFirst = [&](std::initializer_list<int> order) {
        for (int u : order) {
            if (profile->unlocked[u]) continue;
            profile->unlocked[u] = 1;
            bAny = true;
            return;
        }
    };
    // Difficulty 0 draws from this list alone, 1 from two lists and 2 from all three, so a win on
    // 2 with nothing unlocked yet gives three items.
    unlockFirst({ProfileData::UNLOCKABLE_FORKWEAPON, ProfileData::UNLOCKABLE_ALTERNATIVESUPER,
                 ProfileData::UNLOCKABLE_DAMAGEINDICATOR});
    if (difficulty > 0)
        unlockFirst({ProfileData::UNLOCKABLE_DIFFICULTY2, ProfileData::UNLOCKABLE_PROGRESSINDICATOR,
                     ProfileData::UNLOCKABLE_POINTSINDICATOR});
    if (difficulty > 1) unlockFirst({ProfileData::UNLOCKABLE_REDHERRING});
    if (bAny) setMessage(9, TEXT_TIPNEWUNLOCKABLES, "", 5.0f);
}

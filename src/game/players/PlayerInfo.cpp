/*
 * Runs a player's record through remote calls: the senders only fill a call and send it, and the
 * local_ bodies change the fields. Bodies may send further calls, as when a score crosses the
 * extra-life threshold and brings a bonus, more points and a life. Code behind
 * NestedBroadcastGuard or NestedServerCallGuard is left out where bSkip is set, while the code
 * ahead of the guard runs wherever the body does. local_construct must come first, as it builds
 * the ship and then loads saved progress into both.
 */
#include "game/players/PlayerInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Sound.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/RPC.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/menus/TextLabel.h"
#include "game/objects/BonusMessage.h"
#include "game/players/PlayerInfoRpc.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/ContextHUD.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "language/Language.h"

QEL_IMPLEMENT_DYNAMIC(PlayerInfo)

namespace {

// Callers add or multiply in 64 bits and clamp here, so a large score sticks at the limit instead
// of wrapping negative: 2147483000 + 1000 becomes 2147483647.
int32_t saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

ProfileData& currentProfile() { return theGlobal->profiles->getCurrentProfile(); }

// A game line through the console: "S      " on the server, "     C " elsewhere.
void printGameLine(const char* function, const std::string& text) {
    if (!theQel || !theQel->console) return;
    const bool server = THEROLE && THEROLE->isServer();
    theQel->console->print("%s %s |   %s", server ? "S      " : "     C ", function, text.c_str());
}

} // namespace

PlayerInfo::PlayerInfo() = default;

PlayerInfo::~PlayerInfo() {
    if (QelBase* s = ship.target) {
        // The reference is dropped before the ship is destroyed, so getShip no longer returns a
        // ship that is being torn down.
        ship.assign(nullptr);
        // A ship the record was put under is dying already.
        for (BasicLink* p = parent; p; p = p->parent)
            if (p == s) return;
        s->destroy();
    }
}

PlayerObject* PlayerInfo::getShip() const { return static_cast<PlayerObject*>(ship.target); }

// Null counts as held by nobody, and so does any ship while there is no root or player list.
bool PlayerInfo::isShipOfAnyRecord(const PlayerObject* s) {
    const MyRootObject* root = currentRootObject();
    if (!s || !root || !root->playerInfoList) return false;
    for (BasicLink* l = root->playerInfoList->firstChild; l; l = l->next)
        if (static_cast<PlayerInfo*>(l)->getShip() == s) return true;
    return false;
}

bool PlayerInfo::isLocal() const { return THEROLE && THEROLE->hostUID == _ownerHostUID; }

uint32_t PlayerInfo::playerID2color() const {
    static constexpr uint32_t kColors[4] = {0xFF0080FF, 0xFFFF8000, 0xFF40FF80, 0xFFFF0080};
    // The unsigned mask keeps the index within the table for any number: player 5 gets colour 1,
    // and -1 gets colour 3.
    return kColors[uint32_t(_playerID) & 3];
}

int32_t PlayerInfo::extraLifeInterval(int32_t difficulty) {
    static constexpr int32_t kSteps[3] = {1000000, 3000000, 10000000};
    // Difficulties outside the table take the nearest entry. Difficulty 1 gives the first extra
    // life at 3,000,000 points and another every 3,000,000 after it.
    return kSteps[std::clamp(difficulty, 0, 2)];
}

// Products are formed in 64 bits and saturated at the end. For example, BONUS_WEAPONSWITCH with
// parameter 3 gives (3 + 1) * 1000 = 4000 points. The name key is an offset from TEXT_BONUSNAME0,
// so the enum order must match the order of the language keys.
PlayerInfo::BonusRule PlayerInfo::bonusRule(int32_t bonusEnum, int32_t parameter) {
    const int64_t p = parameter;
    int64_t points = 0;
    uint32_t color = 0;
    const char* sound = "bonusBeep";
    switch (bonusEnum) {
    case BONUS_PECKINGORDER: points = p * 500, color = 0x800080FF; break;
    case BONUS_EXTRALIFE: points = 50000, color = 0x80FF0000, sound = "extraLife"; break;
    case BONUS_EXTRAMISSILE: points = 0, color = 0x80FF0000, sound = "extraMissile"; break;
    case BONUS_MAXPOWER: points = 100000, color = 0x80FFFFFF; break;
    case BONUS_WEAPONSWITCH: points = (p + 1) * 1000, color = 0x80FF8000; break;
    case BONUS_FIREPOWER: points = (p + 10) * 100, color = 0x80FF8000; break;
    case BONUS_MULTIKILL: points = p * 100, color = 0x80FF00FF; break;
    case BONUS_CHARITY: points = 0, color = 0x80808080; break;
    case BONUS_SUPERSIZE: points = 0, color = 0x80FFFF00; break;
    case BONUS_CLEANSWEEP: points = p * 50, color = 0x8000FF00; break;
    // Ignores the parameter and uses the current planet: planet 7 gives 7000 points, and without a
    // controller the bonus is worth nothing.
    case BONUS_EARLYBIRD: points = int64_t(GC ? GC->planet : 0) * 1000, color = 0x8000FFFF; break;
    case BONUS_MEDALS: points = 0, color = 0xC00000FF; break;
    default: QEL_ERROR("Unknown bonus");
    }
    return BonusRule{saturate(points), color, TEXT_BONUSNAME0 + bonusEnum, sound};
}

// ---------------------------------------------------------------------------
// Senders

void PlayerInfo::construct(uint32_t ownerHostUID, int32_t playerID, const std::string& playerName) {
    ConstructRpc call;
    call._ownerHostUID = ownerHostUID;
    call._playerID = playerID;
    call._playerName = playerName.substr(0, kNameLength);
    sendCall(call, this);
}

void PlayerInfo::setInput(const D3DXVECTOR3& pointerPos, const D3DXVECTOR3& delta, bool fire, bool altFire,
                          int32_t key, char ascii, bool notMoving) {
    SetInputRpc call;
    call._pointerPos = pointerPos;
    call.mousePositionDelta = delta;
    call.bFire = fire;
    call.bAltFire = altFire;
    call.lastPressedKey = key;
    call.lastPressedAscii = ascii;
    call.bNotMoving = notMoving;
    sendCall(call, this);
}

void PlayerInfo::sendChatMessage(const std::string& message) {
    SendChatMessageRpc call;
    call.message = message.substr(0, kChatLength);
    sendCall(call, this);
}

namespace {
// Serves the calls whose one argument is a field named value; a call class without that field does
// not compile here.
template <class Call>
void makeInt(PlayerInfo* target, int32_t value) {
    Call call;
    call.value = value;
    sendCall(call, target);
}
} // namespace

void PlayerInfo::setLives(int32_t lives) { makeInt<SetLivesRpc>(this, lives); }
void PlayerInfo::addScore(int32_t amount) { makeInt<AddScoreRpc>(this, amount); }
void PlayerInfo::setFood(int32_t food) { makeInt<SetFoodRpc>(this, food); }
void PlayerInfo::setSuperWeaponCount(int32_t count) { makeInt<SetSuperWeaponCountRpc>(this, count); }

void PlayerInfo::giveBonus(int32_t bonusEnum, int32_t parameter) {
    GiveBonusRpc call;
    call.bonusEnum = bonusEnum;
    call.parameter = parameter;
    sendCall(call, this);
}

// ---------------------------------------------------------------------------
// Bodies

bool PlayerInfo::canConstruct() const {
    const GameController* gc = GC;
    return gc && gc->playerLayer && !ship.target;
}

void PlayerInfo::local_construct(uint32_t ownerHostUID, int32_t playerID, const std::string& playerName) {
    GameController* gc = GC;
    QEL_ASSERT(canConstruct());
    QEL_ASSERT(GC->difficulty<=2);
    // Threshold and step start equal, so the first extra life costs one full step.
    _nextExtraLife = _extraLifeStep = extraLifeInterval(gc->difficulty);
    _ownerHostUID = ownerHostUID;
    _playerID = playerID;
    _playerName = playerName;

    auto* s = new PlayerObject;
    THEROLE->registerObject(s);
    s->construct(this);
    s->rpc_netPostReplicate();
    s->rpc_netPostInitialState();
    gc->playerLayer->rpc_addChild(s);
    // Once the reference is set, canConstruct returns false and a repeated construct stops at the
    // assertion above. It must also be set before the saved games are read below, since the saved
    // weapon is applied to getShip().
    ship.assign(s);

    NestedBroadcastGuard server;
    if (server.bSkip) return;
    MyRootObject* root = currentRootObject();
    if (!root) return;
    // Type 0 is tried before type 1, so if both are accepted the weapon of type 1 is the one
    // applied last.
    for (int type = 0; type < 2; ++type) {
        std::unique_ptr<Packet> packet = root->copySavedGame(type);
        // The player's part follows the controller's.
        if (packet && GameController::checkProgress(type == 1, *packet)) serializeSavegame(type, *packet);
    }
}

void PlayerInfo::local_addScore(int32_t amount) {
    // Once the player is out of lives the score is frozen, and late points reach neither the score
    // nor the wave statistics.
    if (bOutOfLives) return;
    _score = saturate(int64_t(_score) + amount);
    if (GameController* gc = GC) gc->waveStats.addScore(amount);
    // A threshold that cannot move on any more (the top of the range) gives no life.
    while (_extraLifeStep > 0 && _score >= _nextExtraLife && _nextExtraLife < INT32_MAX) {
        SetExtraLifeRpc call;
        call._nextExtraLife = saturate(int64_t(_nextExtraLife) + _extraLifeStep);
        call._extraLifeStep = _extraLifeStep;
        sendCall(call, this);
        // Sent after the threshold has moved, because this bonus is itself worth 50,000 points and
        // leads back into addScore. With a step of 1,000,000, a score of 1,000,100 first moves the
        // threshold to 2,000,000, so the bonus points do not earn the same life twice.
        giveBonus(BONUS_EXTRALIFE, 0);
        setLives(_lives + 1);
    }

    NestedServerCallGuard client;
    // The floating "+n" label needs a positive amount and the unlockable switched on in the
    // current profile; the score itself has already changed by this point.
    if (client.bSkip || amount <= 0 || !currentProfile().isUnlockableActive(ProfileData::UNLOCKABLE_POINTSINDICATOR))
        return;
    PlayerObject* s = getShip();
    GameController* gc = GC;
    if (!s || !gc || !gc->overEffectLayer) return;
    FontQuad* font = theGlobal->fontSmallOutline;
    gc->overEffectLayer->append(new MovingTextLabel(font, s->position.x, s->position.y, s->position.z,
                                                    format("+%d", amount), 0xFF00FF00, 0, 64, 0, 0.75));
}

void PlayerInfo::local_setLives(int32_t value) {
    if (bOutOfLives) return;
    _lives = value;
    {
        NestedBroadcastGuard server;
        // Keeps the profile's count in step with every change in a local game, because loading a
        // saved game caps the lives at savedLives.
        if (!server.bSkip && THEROLE->gameType == NetRole::GAME_LOCAL) currentProfile().savedLives = value;
    }
    // This latches: the early return above then ignores later values, so setting lives again does
    // not bring the player back.
    if (_lives < 1) bOutOfLives = true;
}

// The value is a new total, not an amount to add. Reaching 50 trades the food for one super weapon
// and drops the surplus, so 53 leaves 0 rather than 3.
void PlayerInfo::local_setFood(int32_t value) {
    _food = value;
    if (_food < kFoodPerSuperWeapon) return;
    setSuperWeaponCount(_superWeaponCount + 1);
    giveBonus(BONUS_EXTRAMISSILE, 0);
    _food = 0;
}

// Callers may ask for one more than the maximum, as local_setFood does at 99; the clamp leaves the
// count at 99.
void PlayerInfo::local_setSuperWeaponCount(int32_t count) { _superWeaponCount = std::clamp(count, 0, kMaxSuperWeapons); }

void PlayerInfo::local_setExtraLife(int32_t nextExtraLife, int32_t extraLifeStep) {
    _nextExtraLife = nextExtraLife;
    _extraLifeStep = extraLifeStep;
}

// Points are added ahead of the client guard, while the panel and the sound come after it and
// appear only for the controlling player. Bonuses worth no points still show their title.
void PlayerInfo::local_giveBonus(int32_t bonusEnum, int32_t parameter) {
    const BonusRule rule = bonusRule(bonusEnum, parameter);
    const Language& language = *theQel->language;
    std::string title = language.text(rule.nameKey);
    std::string line2;
    // An invalid weapon type keeps the general bonus name, so the text lookup is not indexed with
    // a bad value.
    if (bonusEnum == BONUS_WEAPONSWITCH && Weapon::isValidType(parameter))
        title = language.text(TEXT_WEAPONNAME0 + parameter);
    if (bonusEnum == BONUS_MEDALS) line2 = format("(%c%d)", 0x0C, parameter);
    if (rule.points > 0) {
        addScore(rule.points);
        // Replaces any second line set before; the medal count survives because BONUS_MEDALS is
        // worth 0 points.
        line2 = Global::formatNumber(rule.points);
    }

    NestedServerCallGuard client;
    if (client.bSkip || !isLocal()) return;
    if (GameController* gc = GC; gc && gc->hud) gc->hud->bonusList.append(new BonusMessage(title, line2, rule.color));
    playSoundClientSide(static_cast<Sound*>(theQel->resourceManager->find(rule.sound)));
}

void PlayerInfo::local_sendChatMessage(const std::string& message) {
    printGameLine("PlayerInfo::local_sendChatMessage", format("Chat message: %s", message.c_str()));
    if (MyRootObject* root = currentRootObject())
        root->addSystemMessage(format("%s: %s", _playerName.c_str(), message.c_str()), true);
    if (PlayerObject* s = getShip()) s->say(0, message, 0);
}

void PlayerInfo::onEnemyKilled() {
    lastKillTime = theQel->timeKeeper->getTime();
    ++killStreak;
    NestedBroadcastGuard server;
    if (server.bSkip) return;
    GameController* gc = GC;
    // The dying enemy has not been counted yet, so zero kills means this is the first of the wave;
    // it must also fall within the first 5 seconds of flight time.
    if (gc && gc->waveStats.enemiesKilled == 0 && gc->waveStats.getFlightTime() < 5.0) giveBonus(BONUS_EARLYBIRD, 0);
}

// ---------------------------------------------------------------------------
// Tick and replication

void PlayerInfo::tick(double, double dt) {
    // Goes ahead of the input step so that, on a host running both, the previous frame's leftover
    // input is cleared before new input is sampled.
    serverTick();
    NestedServerCallGuard client;
    if (!client.bSkip && isLocal()) tickInput(dt);
}

void PlayerInfo::serverTick() {
    NestedBroadcastGuard server;
    if (server.bSkip) return;
    NetRole& role = *THEROLE;
    // A streak stays open while kills follow within a second of each other. Kills at 10.0, 10.6,
    // 11.3 and 12.1 close as a streak of 4 once the clock passes 13.1, worth 4 * 100 = 400 points.
    // If the wave's statistics show a missile used, the streak is reset without a bonus or a
    // record.
    if (GameController* gc = GC; gc && theQel->timeKeeper->getTime() > lastKillTime + 1.0) {
        if (gc->waveStats.missilesUsed == 0) {
            if (killStreak > 3) giveBonus(BONUS_MULTIKILL, killStreak);
            gc->waveStats.largestMultikill = std::max(gc->waveStats.largestMultikill, killStreak);
        }
        killStreak = 0;
    }
    // The pointer goes out on net ticks whose count is a multiple of 10 and the ping on multiples
    // of 20, which keeps both off the ordinary frames.
    if (role.bNetTick && role.netTickCount % 10 == 0) {
        SetPointerRpc call;
        call.p = _pointerPos;
        sendCall(call, this);
    }
    if (role.bNetTick && role.netTickCount % 20 == 0) {
        // A player whose connection is gone shows no ping.
        const Node* node = role.findNodeByHostIDOnly(_ownerHostUID);
        SetPingRpc call;
        call._ping = node ? float(node->rtt) : 0.0f;
        sendCall(call, this);
    }
    // When no input message was recorded for this frame, the one-frame values must go, or a single
    // press would count again on the next tick.
    if (bClearInput || lastInputFrame < theQel->frameCount) clearFrameInput();
}

void PlayerInfo::clearFrameInput() {
    // Only the press and release edges are cleared. bFire and bAltFire keep their state, so a held
    // button stays held through frames without a message.
    bFirePressed = bFireReleased = bAltFirePressed = bAltFireReleased = false;
    mousePositionDelta = D3DXVECTOR3(0, 0, 0);
    lastPressedKey = 0;
    lastPressedAscii = 0;
    bClearInput = false;
}

void PlayerInfo::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    packet.doRawDWORD(_ownerHostUID);
    if (packet.bWriting) {
        ship.serialize(packet);
    } else {
        // A record holds one ship of its own: the one it has, or, having none, a ship
        // that no other record holds (an ancestor of its own would die twice).
        PlayerObject* s = nullptr;
        packet.doPointer(s);
        // Null passes only for a record without a ship, where it equals getShip(); for a record
        // that has one, null fails the packet like any other foreign ship.
        if (!packet.isFailed() && (s == getShip() || (!getShip() && !isShipOfAnyRecord(s))))
            ship.assign(s);
        else
            packet.fail();
    }
    packet.doUString(_playerName);
    packet.doInt(_playerID);
    packet.doBool(bOutOfLives);
    // This list is the wire order for reading and writing alike, so a change here must reach every
    // host at once.
    for (int32_t* counter : {&_score, &_lives, &_food, &_superWeaponCount, &_nextExtraLife, &_extraLifeStep})
        packet.doInt(*counter);
}

// ---------------------------------------------------------------------------
// Saved games

bool PlayerInfo::checkSavegame(int32_t type, Packet& packet, SavedPart* out) {
    SavedPart part;
    if (type == 0) {
        for (int32_t* v : {&part.score, &part.lives, &part.food, &part.superWeaponCount, &part.nextExtraLife,
                           &part.extraLifeStep})
            packet.doInt(*v);
    }
    packet.doInt(part.weaponType);
    packet.doInt(part.powerLevel);
    const bool good = !packet.isFailed() && part.score >= 0 && part.lives >= 0 && part.food >= 0 &&
                      part.food < kFoodPerSuperWeapon && part.superWeaponCount >= 0 &&
                      part.superWeaponCount <= kMaxSuperWeapons &&
                      (type != 0 || (part.extraLifeStep > 0 && part.nextExtraLife > part.score)) &&
                      Weapon::isValidType(part.weaponType) && part.powerLevel >= 0;
    if (out) *out = part;
    return good;
}

void PlayerInfo::serializeSavegame(int32_t type, Packet& packet) {
    PlayerObject* s = getShip();
    if (packet.bWriting) {
        if (type == 0) {
            packet.doInt(_score);
            packet.doInt(_lives);
            currentProfile().savedLives = _lives;
            // The order score, lives, food, super weapons, threshold, step must match the reads in
            // checkSavegame.
            for (int32_t* v : {&_food, &_superWeaponCount, &_nextExtraLife, &_extraLifeStep}) packet.doInt(*v);
        }
        if (s) s->serializeWeapon(type, packet);
        return;
    }

    // Read it all and check it before anything changes.
    SavedPart part;
    if (!checkSavegame(type, packet, &part)) {
        packet.fail();
        printGameLine("PlayerInfo::serializeSavegame", "Damaged player progress in the saved game. Ignored.");
        return;
    }
    if (type == 0) {
        _score = part.score;
        // Takes the smaller count, so loading an older save does not return lives lost since:
        // saved with 4 and now down to 2, the player continues with 2.
        _lives = std::min(part.lives, currentProfile().savedLives);
        _food = part.food;
        _superWeaponCount = part.superWeaponCount;
        _nextExtraLife = part.nextExtraLife;
        _extraLifeStep = part.extraLifeStep;
    }
    // Sends the score as a total. Going through addScore would add it to the wave statistics and
    // test it against the extra-life threshold. For type 1 these calls simply repeat the current
    // counters.
    makeInt<SetScoreRpc>(this, _score);
    makeInt<SetLivesRpc>(this, _lives);
    makeInt<SetFoodRpc>(this, _food);
    makeInt<SetSuperWeaponCountRpc>(this, _superWeaponCount);
    SetExtraLifeRpc call;
    call._nextExtraLife = _nextExtraLife;
    call._extraLifeStep = _extraLifeStep;
    sendCall(call, this);
    if (s) s->applySavedWeapon(part.weaponType, part.powerLevel);
}

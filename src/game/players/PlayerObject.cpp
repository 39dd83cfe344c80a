/*
 * Runs a player's ship through its life: it builds the parts, walks the states from WAITING over
 * ARRIVING and PLAYING to DESTROYED, and moves, charges and draws the ship. Public senders such as
 * setWeapon pack a call, and the matching local_ body does the work. Each tick runs a server half,
 * which decides position, overheating and collisions, and then a client half, which follows and
 * sets up the visuals; guards choose which halves run. The ship holds its weapon, launcher and
 * add-on node as single parts, and local_construct must have made them, with a primary hit area
 * first, before serverTick runs.
 */
#include "game/players/PlayerObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Skin.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "engine/net/RPC.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/menus/TextLabel.h"
#include "game/objects/HitArea.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/players/AddOnInvincibilityRing.h"
#include "game/players/MissileLauncher.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObjectRpc.h"
#include "game/players/Weapon.h"
#include "game/session/ContextSpace.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "language/Language.h"

QEL_IMPLEMENT_DYNAMIC(PlayerObject)

namespace {

constexpr float kPi = 3.14159265f;

// Callers cast the result without a check, so the name has to belong to a resource of the type
// they expect.
QelBase* resource(const char* name) { return theQel->resourceManager->find(name); }

int32_t fovHeight() { return theQel->graphics ? theQel->graphics->fovHeight : 600; }

} // namespace

PlayerObject::PlayerObject() {
    bodySprite.setSkin(static_cast<Skin*>(resource("spaceship:0")));
    shipTexture = static_cast<Texture*>(resource("spaceship"));
    predictionMarker.setSkin(static_cast<Skin*>(resource("networkPredictor:0")));
    for (Renderable* glow : {&wingGlowLeft, &wingGlowRight}) {
        glow->color = 0x80FFFFFF;
        glow->bSkipVisibility = true;
    }
    exhaust.rotation.z = kPi / 2;
    exhaust.invalidate();
    // The ship keeps its bubble: it only stops being drawn.
    speechBubble.bDieWhenDone = false;
    computeFlightBounds();
}

PlayerObject::~PlayerObject() {
    // The pointers are copied out and cleared before anything is destroyed, so code that looks at
    // the ship meanwhile finds no part instead of a dying one.
    QelBase* const parts[] = {addOns, weapon, launcher};
    addOns = nullptr;
    weapon = nullptr;
    launcher = nullptr;
    for (QelBase* part : parts) MyRootObject::destroyHeld(this, part);
}

// Null for a ship without an owner; callers that read the record test for it.
PlayerInfo* PlayerObject::player() const { return static_cast<PlayerInfo*>(owner.target); }

// Takes 5 levels, or half for low levels, whichever leaves more: 20 gives 15, 10 gives 5, 8 gives
// 4 and 1 gives 0. A level of 0 or more thus never turns negative.
int32_t PlayerObject::powerAfterDeath(int32_t level) { return std::max(level - 5, level / 2); }

bool PlayerObject::canFire(bool bIgnoreRecharging) const {
    // Passing true lifts only the overheating lock; outside STATE_PLAYING the answer stays false.
    return stateBase.state == STATE_PLAYING && (bIgnoreRecharging || !_bBlasterRecharging);
}

bool PlayerObject::isProtected() const {
    if (!addOns) return false;
    // The node is a plain container, so children that are not AddOns are skipped by the cast. One
    // protecting add-on is enough.
    for (BasicLink* c = addOns->firstChild; c; c = c->next)
        if (const auto* addOn = dynamic_cast<const AddOn*>(c); addOn && addOn->bProtectsShip) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Senders

void PlayerObject::construct(PlayerInfo* newOwner) {
    ConstructRpc call;
    call._owner = newOwner;
    sendCall(call, this);
}

void PlayerObject::setWeapon(int32_t type, int32_t powerLevel) {
    SetWeaponRpc call;
    call._weaponType = type;
    call.powerLevel = powerLevel;
    sendCall(call, this);
}

void PlayerObject::setBlaster(float charge) {
    SetBlasterRpc call;
    call.value = charge;
    sendCall(call, this);
}

void PlayerObject::setBlasterRecharging(bool b) {
    SetBlasterRechargingRpc call;
    call._bBlasterRecharging = b;
    sendCall(call, this);
}

void PlayerObject::kickback(float magnitude, float speed) {
    KickbackRpc call;
    call._kickbackMagnitude = magnitude;
    call._kickbackSpeed = speed;
    sendCall(call, this);
}

void PlayerObject::setRefPosition(const D3DXVECTOR3& p) {
    SetRefPositionRpc call;
    call._refPosition = p;
    sendCall(call, this);
}

void PlayerObject::say(int32_t textID, const std::string& text, double forcedLife) {
    SpeechRpc call;
    call.textID = textID;
    // Cuts long text to what the message may carry; shorter text passes whole.
    call.text = text.substr(0, SpeechRpc::kMaxText);
    call.forcedLife = forcedLife;
    sendCall(call, this);
}

// ---------------------------------------------------------------------------
// Bodies

bool PlayerObject::isBuilt() const { return GameObject::isBuilt() || weapon || launcher || addOns; }

void PlayerObject::local_construct(PlayerInfo* newOwner) {
    // Building twice would replace the launcher and add-on pointers while the first parts still
    // exist.
    QEL_ASSERT(!isBuilt());
    // The owner comes first because local_setWeapon asks player() for the owner of the new weapon.
    setOwner(newOwner);
    setWeapon(Weapon::TYPE_DEFAULT, 0);

    launcher = new MissileLauncher;
    // The order is the same for each new part: register it, set it up, then run the two netPost
    // steps, so those steps already find the owner or holder in place.
    THEROLE->registerObject(launcher);
    MyRootObject::hold(this, launcher);
    launcher->setOwner(newOwner);
    launcher->rpc_netPostReplicate();
    launcher->rpc_netPostInitialState();

    // Has to be a plain QelBase, since netReplicate accepts only such a node here.
    addOns = new QelBase;
    THEROLE->registerObject(addOns);
    MyRootObject::hold(this, addOns);

    auto* area = new HitArea;
    THEROLE->registerObject(area);
    area->setup(this, D3DXVECTOR3(0, 0, 0), kHitRadius);
    area->rpc_netPostReplicate();
    area->rpc_netPostInitialState();
    // serverTick asserts that the first child of hitAreas is primary, so this area must be added
    // before any other.
    area->setPrimary(true);
    hitAreas.rpc_addChild(area);
    MyRootObject::hold(this, area);
    // The ship cannot be struck until STATE_ARRIVING switches the areas on.
    setAreasActive(false);

    setState(STATE_WAITING, 0);
}

void PlayerObject::local_setWeapon(int32_t type, int32_t powerLevel) {
    Weapon* old = weapon;
    // Cleared before the old weapon goes, as in the destructor, so the ship never points at a
    // weapon being destroyed.
    weapon = nullptr;
    MyRootObject::destroyHeld(this, old);
    weapon = Weapon::createByType(type);
    THEROLE->registerObject(weapon);
    MyRootObject::hold(this, weapon);
    weapon->setOwner(player());
    weapon->rpc_netPostReplicate();
    weapon->rpc_netPostInitialState();
    weapon->setPowerLevel(powerLevel);
    // A new weapon starts with a full charge, whatever the old one had left.
    setBlaster(1.0f);
}

// Only the lower end is held here; tick() caps the charge at 1.
void PlayerObject::local_setBlaster(float charge) { _blaster = std::max(charge, 0.0f); }

void PlayerObject::local_setBlasterRecharging(bool b) {
    _bBlasterRecharging = b;
    NestedServerCallGuard client;
    // The flag is set in any case. Label and sound follow only where the guard lets effects run,
    // and only when overheating begins, not when it ends.
    if (client.bSkip || !b) return;
    GameController* gc = GC;
    if (!gc || !gc->overEffectLayer) return;
    FontQuad* font = theGlobal->fontSmallOutline;
    gc->overEffectLayer->append(new MovingTextLabel(font, position.x, position.y + 20, position.z,
                                                    theQel->language->text(TEXT_OVERHEAT), 0xFFFF8000, 0, 64, 0,
                                                    1.5));
    playSoundAt(static_cast<Sound*>(resource("overheat")), position, 0, 0);
}

void PlayerObject::local_say(int32_t textID, const std::string& text, double forcedLife) {
    // A positive textID wins over the text and is looked up in this host's own language, so one
    // call can read differently on each host.
    speechBubble.setText(textID > 0 ? std::string(theQel->language->text(textID)) : text, forcedLife);
    static_cast<Sound*>(resource("speechBeep"))->play();
}

// ---------------------------------------------------------------------------
// States

void PlayerObject::setAreasActive(bool active) {
    for (BasicLink* c = hitAreas.firstChild; c; c = c->next) static_cast<HitArea*>(c)->setActive(active);
}

void PlayerObject::destroyAddOns() {
    // Empties the node but keeps it, so the next life can add its ring to the same one.
    if (addOns) addOns->rpc_destroyChildren();
}

void PlayerObject::onStateEntered() {
    // The states drive each other: entering one does its work and then requests the next, so a
    // respawn needs no other code to push it on.
    switch (stateBase.state) {
    case STATE_WAITING:
        setState(STATE_ARRIVING, 1.0);
        // Add-ons of the previous life do not carry over into the next one.
        destroyAddOns();
        break;
    case STATE_ARRIVING: {
        // A ship a peer drove here without building it has nothing to arrive with.
        if (!addOns) break;
        exhaust.reset();
        // Keeps the ship's x and puts it a quarter of the view height below the centre: -150 for a
        // height of 600.
        setRefPosition(D3DXVECTOR3(_refPosition.x, float(-(fovHeight() / 4)), 0));
        // At speed 1 the kick fades over one second, so the ship is drawn away from its place and
        // drifts into it while _refPosition stays put.
        kickback(kRespawnKick, 1.0f);
        setBlaster(1.0f);
        auto* ring = new AddOnInvincibilityRing;
        THEROLE->registerObject(ring);
        ring->construct(player(), kInvincibilityTime);
        ring->rpc_netPostReplicate();
        ring->rpc_netPostInitialState();
        addOns->rpc_addChild(ring);
        // Switched on after the ring is in the node, so isProtected() already holds when the areas
        // can be struck.
        setAreasActive(true);
        setState(STATE_PLAYING, 1.0);
        break;
    }
    case STATE_DESTROYED: {
        destroyAddOns();
        setAreasActive(false);
        // Rebuilds the same type of weapon at a lower level; level 20 comes back as 15. Both
        // arguments are plain numbers, worked out before local_setWeapon destroys the old weapon.
        if (weapon) setWeapon(weapon->type, powerAfterDeath(weapon->powerLevel));
        PlayerInfo* p = player();
        if (!p) break;
        // The life is taken before bOutOfLives is read below, so that the flag is judged on the
        // new count.
        p->setLives(p->_lives - 1);
        if (GameController* gc = GC) gc->waveStats.addLivesLost(1);
        // With lives left the ship goes back to WAITING. Without any, a networked game moves it to
        // OUTOFLIVES, while in a local game it stays DESTROYED.
        if (!p->bOutOfLives)
            setState(STATE_WAITING, 1.0);
        else if (THEROLE->gameType != NetRole::GAME_LOCAL)
            setState(STATE_OUTOFLIVES, 1.0);
        break;
    }
    case STATE_OUTOFLIVES: {
        GameController* gc = GC;
        PlayerInfo* p = player();
        if (!gc || !p || gc->stateBase.state != GameController::STATE_PLAYING) break;
        // The tips go only to the host that owns this player.
        gc->sendHostMessage(p->_ownerHostUID, 8, TEXT_TIPZOMBIE1, "", 10.0f);
        gc->sendHostMessage(p->_ownerHostUID, 9, TEXT_TIPZOMBIE2, "", 10.0f);
        break;
    }
    default: break;
    }
}

int PlayerObject::hit(GameObject*, int amount, int, const D3DXVECTOR3&, HitArea*) {
    // One hit destroys the ship whatever its amount; 0 tells the caller that the hit had no
    // effect.
    if (stateBase.state != STATE_PLAYING || isProtected()) return 0;
    setState(STATE_DESTROYED, 0);

    // From here on there are only effects, so a host that skips them still returns the same amount
    // as one that shows them.
    NestedServerCallGuard client;
    if (client.bSkip) return amount;
    GameController* gc = GC;
    if (!gc || !gc->overEffectLayer) return amount;
    constexpr float kFullTurn = 2 * kPi;
    if (theGlobal->detail() >= 1) {
        gc->overEffectLayer->append(
            new SmokeBurst(15, position, 50, 150, 0, kFullTurn, 0.33, 0.5, 2.0f, 4.0f, 0xFFFFFFFF));
        gc->overEffectLayer->append(new SparkFlare(20, position, 150, 300, 0, kFullTurn, 0, 0.5, 2.0f));
    }
    // The explosion itself does not depend on the detail setting; only smoke and sparks do.
    gc->overEffectLayer->append(
        new ExplosionBurst(10, position, 10, 100, 0, kFullTurn, 0.4, 0.6, 3.0f, 4.0f, 0xFFFFFFFF));
    playSoundAt(static_cast<Sound*>(resource("explosionPlayer")), position, 0, 0);
    gc->shakeScreen(0.05f, 1.5f);
    return amount;
}

void PlayerObject::areaHit(HitArea* myArea, HitArea* otherArea) {
    if (!myArea || !otherArea || !otherArea->holder) return;
    // A collision strikes both sides with the same force, each area being hit in the name of the
    // other's holder.
    myArea->hit(otherArea->holder, 5000, 1, otherArea->position);
    otherArea->hit(this, 5000, 1, position);
}

// ---------------------------------------------------------------------------
// Tick and drawing

void PlayerObject::tick(double time, double dt) {
    QelBase::tick(time, dt);
    serverTick();
    clientTick(time, dt);

    // Taken after both halves of the tick have moved the ship, so the sprite gets this frame's
    // transform.
    bodySprite.setPostXform(xform);
    // At a speed of 1 and a dt of 0.02 the fraction falls from 1 to 0.98, reaching 0 after about
    // 50 frames.
    kickbackFraction = std::max(0.0f, kickbackFraction - _kickbackSpeed * float(dt));
    _blaster = std::min(_blaster + _blasterRechargeRate * float(dt), 1.0f);
    if (addOns) addOns->tick(time, dt);
    if (weapon) weapon->tick(time, dt);
    if (launcher) launcher->tick(time, dt);
}

void PlayerObject::serverTick() {
    NestedBroadcastGuard server;
    if (server.bSkip) return;
    serverMove();

    // Locks at empty and unlocks only at full. With a single threshold the first bit of recharge
    // would lift the lock again at once.
    if (!_bBlasterRecharging && _blaster <= 0) {
        setBlasterRecharging(true);
    } else if (_bBlasterRecharging && _blaster >= 1.0f) {
        // Hosts recharge by their own frame times, so the full charge is sent along to bring them
        // to the same value.
        setBlaster(1.0f);
        setBlasterRecharging(false);
    }

    auto* primary = static_cast<HitArea*>(hitAreas.firstChild);
    QEL_ASSERT(primary!=NULL);
    QEL_ASSERT(primary->bPrimary);

    if (stateBase.state == STATE_PLAYING && !isProtected()) checkAreaCollisions();

    PlayerInfo* p = player();
    GameController* gc = GC;
    // Fire brings the ship back in by way of WAITING. It has to be a fresh press, so a button held
    // since the ship was lost does not count.
    if (stateBase.state == STATE_OUTOFLIVES && gc && gc->stateBase.state == GameController::STATE_PLAYING && p &&
        p->bFirePressed)
        setState(STATE_WAITING, 0);
}

void PlayerObject::clientTick(double time, double dt) {
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // Goes first because the lines below place and shape everything by the position and bank it
    // sets.
    clientMove(dt);
    PlayerInfo* p = player();

    if (shipTexture && !shipTexture->skins.empty()) {
        const int32_t n = int32_t(shipTexture->skins.size());
        // The skins cover one side only and the other is mirrored by the scale. With 11 skins a
        // bank of 0.55 gives skin 5, and -0.55 gives the same skin flipped. As bank stays within
        // -1..1, the index cannot pass the last skin.
        const int32_t i = int32_t(float(n - 1) * bank);
        bodySprite.setSkin(shipTexture->skins[size_t(std::abs(i))]);
        bodySprite.setScale(i <= 0 ? -1.0f : 1.0f, 1.0f, 1.0f);
    }

    exhaust.position = position + D3DXVECTOR3(0, -12, 0);
    exhaust.invalidate();

    if (theGlobal->detail() >= 1) {
        // Maps the bank from -1..1 to 0..1. Level flight gives 0.5 and puts the glows at (-21,
        // -19) and (21, -19); at a bank of 1 the left one rises to -15 and the right one sinks to
        // -23. Their width follows the size of the bank, so they vanish in level flight.
        const float f = (bank + 1) / 2;
        const D3DXVECTOR3 rot(0, 0, kPi / 2);
        const D3DXVECTOR3 scl(std::fabs(bank), 0.1f, 1.0f);
        const D3DXVECTOR3 left = position + D3DXVECTOR3(10 * f - 26, 8 * f - 23, 0);
        const D3DXVECTOR3 right = position + D3DXVECTOR3(10 * f + 16, -15 - 8 * f, 0);
        wingGlowLeft.set(nullptr, &left, &rot, &scl);
        wingGlowRight.set(nullptr, &right, &rot, &scl);
    }

    const float bx = p ? std::fabs(p->bankX) : 0.0f;
    const float by = p ? p->bankY : 0.0f;
    // Sideways flight strengthens the flame either way, but by keeps its sign: at hyperspace level
    // 0, full climb gives 1.5 and full descent 0.5. Hyperspace level 1 raises the base from 1 to
    // 8.
    exhaust.setIntensity(16.0f, 1 + 7 * hyperspaceLevel() + 0.5f * bx + 0.5f * by);
    exhaust.tick(time, dt);

    speechBubble.position = position + D3DXVECTOR3(10, 10, 0);
    speechBubble.invalidate();
    speechBubble.tick(time, dt);
}

float PlayerObject::hyperspaceLevel() const {
    GameController* gc = GC;
    return gc && gc->space ? gc->space->hyperspaceLevel.value : 0.0f;
}

void PlayerObject::render() {
    if (stateBase.state != STATE_ARRIVING && stateBase.state != STATE_PLAYING) return;
    GameObject::render();
    PlayerInfo* p = player();
    if (THEROLE && THEROLE->gameType == 3 && p && p->isLocal()) predictionMarker.render();
    // Add-ons are drawn in two passes, those marked as behind before the exhaust and the others
    // after the body, because later drawing covers earlier.
    auto renderAddOns = [this](bool behind) {
        if (!addOns) return;
        for (BasicLink* c = addOns->firstChild; c; c = c->next)
            if (auto* addOn = dynamic_cast<AddOn*>(c); addOn && addOn->bRenderBehindShip == behind) addOn->render();
    };
    renderAddOns(true);
    exhaust.render();
    if (weapon) weapon->render();
    if (launcher) launcher->render();
    if (theGlobal->detail() >= 1) {
        wingGlowLeft.render();
        wingGlowRight.render();
    }
    bodySprite.render();
    renderAddOns(false);
    NestedServerCallGuard client;
    if (!client.bSkip) speechBubble.render();
}

void PlayerObject::netReplicate(Packet& packet) {
    GameObject::netReplicate(packet);
    stateBase.serialize(packet);
    // The ship holds its parts: it takes them once, unparented and nobody else's, and a
    // later copy must name the same ones.
    QelBase* nodes = addOns;
    // The part pointers are read into locals and reach the fields only after the checks, whereas
    // position and charge are read straight into theirs. When writing, the locals simply carry the
    // current parts.
    Weapon* w = weapon;
    MissileLauncher* l = launcher;
    packet.doPointer2(nodes);
    packet.doPointer(w);
    packet.doPointer(l);
    packet.doVector2(_refPosition);
    packet.doFloat16(_blaster);
    packet.doFloat16(_blasterRechargeRate);
    packet.doBool(_bBlasterRecharging);
    if (packet.bWriting) return;
    // The add-on node is a plain node, as local_construct makes it.
    if (packet.isFailed() || !MyRootObject::mayHoldPlain(this, addOns, nodes) ||
        !MyRootObject::mayHold(this, weapon, w) || !MyRootObject::mayHold(this, launcher, l)) {
        // A refused part refuses all three: the return leaves the ship with the parts it had.
        packet.fail();
        return;
    }
    addOns = nodes;
    weapon = w;
    launcher = l;
    for (QelBase* part : {nodes, static_cast<QelBase*>(w), static_cast<QelBase*>(l)})
        MyRootObject::hold(this, part);
    // The first area is the main one, made with the ship.
    MyRootObject::hold(this, static_cast<QelBase*>(hitAreas.firstChild));
}

void PlayerObject::netPostReplicate() {
    if (GameController* gc = GC) registerHitAreas(&gc->playerAreas);
    colorizeByPlayer();
    // Starts the smoother at the place just received; otherwise clientMove would overwrite
    // _refPosition with the smoother's old value on ships of other players.
    remotePosition.setValue(_refPosition);
}

void PlayerObject::colorizeByPlayer() {
    PlayerInfo* p = player();
    if (!p) return;
    // Four colours: higher player numbers reuse them.
    const int32_t colour = p->_playerID & 3;
    exhaust.colorizeExhaust(colour);
    auto* glows = static_cast<Texture*>(resource("exhaustSpaceship"));
    // If the texture has no skin for this colour, the glows keep the one they have.
    if (size_t(colour) < glows->skins.size()) {
        wingGlowLeft.setSkin(glows->skins[size_t(colour)]);
        wingGlowRight.setSkin(glows->skins[size_t(colour)]);
    }
}

// ---------------------------------------------------------------------------
// Saved games

void PlayerObject::serializeWeapon(int32_t, Packet& packet) {
    ProfileData& profile = theGlobal->profiles->getCurrentProfile();
    // A ship without a weapon is saved as the default type at level 0, so the packet has the same
    // two numbers in either case.
    int32_t type = weapon ? weapon->type : Weapon::TYPE_DEFAULT;
    int32_t level = weapon ? weapon->powerLevel : 0;
    packet.doInt(type);
    packet.doInt(level);
    if (packet.bWriting) {
        // The level is also noted in the profile, where applySavedWeapon looks it up as the upper
        // limit on loading.
        profile.savedPowerLevel = level;
        return;
    }
    if (packet.isFailed() || !Weapon::isValidType(type) || level < 0) {
        packet.fail();
        return;
    }
    applySavedWeapon(type, level);
}

void PlayerObject::applySavedWeapon(int32_t weaponType, int32_t powerLevel) {
    // The lower of the two levels counts: a saved game with 12 and a profile with 7 give a weapon
    // of level 7.
    setWeapon(weaponType, std::min(powerLevel, theGlobal->profiles->getCurrentProfile().savedPowerLevel));
}

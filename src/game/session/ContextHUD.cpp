/*
 * Keeps and draws the display of the local player. A tick copies the score, blaster charge and
 * wave damage into the rolling number and the bars, and moves the bonus stack; rendering then
 * draws from that state and reads the lower panel's numbers straight from the player. Both passes
 * stop early on a server, and both run the base class before they look for the player, so child
 * contexts work even while there is none.
 */
#include "game/session/ContextHUD.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Renderable.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/objects/BonusMessage.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(ContextHUD)

namespace {

constexpr float kScoreSpeed = 1.25f; // a new score rolls in over 0.8 s
constexpr UColor kWhite = 0xffffffff;
constexpr UColor kRechargingGrey = 0xff808080;
constexpr UColor kCounterColour = 0xc0ffffff;

// The member pointer lets the caller name a font without touching theGlobal, which may be null.
// The result can then be null too, so the drawing code tests it.
FontQuad* font(FontQuad* Global::*which) {
    return theGlobal ? theGlobal->*which : nullptr;
}

// Without graphics the halves are those of an 800 by 600 view.
int32_t halfFovWidth() {
    return theQel && theQel->graphics ? theQel->graphics->fovWidth / 2 : 400;
}
int32_t halfFovHeight() {
    return theQel && theQel->graphics ? theQel->graphics->fovHeight / 2 : 300;
}

// The HUD shows the player of this host, and only a client has one.
PlayerInfo* localPlayer() {
    if (!THEROLE || !THEROLE->isClient())
        return nullptr;
    MyRootObject* root = currentRootObject();
    return root ? root->findLocalPlayerInfo() : nullptr;
}

bool onServer() {
    return !THEROLE || !THEROLE->isClient();
}

void drawSprite(const char* skin, float x, float y) {
    Renderable sprite;
    const D3DXVECTOR3 at(x, y, 0);
    const D3DXVECTOR3 one(1, 1, 1);
    sprite.set(findSkin(skin), &at, nullptr, &one);
    sprite.render();
}

} // namespace

// The two small lines hang from the bottom edge: at a half height of 300 they sit at -270 and
// -290. These places and the boss bar's are worked out once here, while the heat bar is placed
// again on each client tick that finds a player.
ContextHUD::ContextHUD()
    : messenger1(font(&Global::fontMedium), 0, 105, 0, true),
      messenger2(font(&Global::fontLarge), 0, 50, 0, true),
      messenger3(font(&Global::fontMedium), 0, 10, 0, true),
      messenger8(font(&Global::fontSmall), 0, float(30 - halfFovHeight()), 0, false),
      messenger9(font(&Global::fontSmall), 0, float(10 - halfFovHeight()), 0, false),
      scoreDisplay(0, kScoreSpeed, true, false), heatBar(findTexture("hud"), -1, 3),
      bossBar(findTexture("progressBoss"), 0, 1) {
    // The lines are members that start without text, so being empty must not end them.
    for (TextMessage* m : {&messenger1, &messenger2, &messenger3, &messenger8, &messenger9})
        m->bDieWhenEmpty = false;
    bossBar.setPosition(0, float(halfFovHeight() - 15), 0);
}

ContextHUD::~ContextHUD() = default;

int32_t ContextHUD::shownScore(int32_t score) const {
    // At score 100 a rolling value of 57.9 shows 57, and one of 102.4 shows 100.
    return std::min(int32_t(std::trunc(scoreDisplay.value)), score);
}

void ContextHUD::tickContents(double time, double dt) {
    if (onServer())
        return;
    Context::tickContents(time, dt);
    PlayerInfo* pi = localPlayer();
    if (!pi)
        return;

    heatBar.setPosition(float(-halfFovWidth() + 172), float(halfFovHeight() - 14), 0);
    heatBar.setScale(1, 1, 1);

    // The scroll lifts the whole stack in whole units. With a half height of 300 and a scroll of
    // 12.7 the first panel is at 300 + 12 - 50 = 262 and the second at 232.
    D3DXVECTOR3 anchor(float(-halfFovWidth()), float(halfFovHeight()) + std::trunc(bonusScroll) - 50, 0);
    int32_t placed = 0;
    for (BasicLink* l = bonusList.firstChild; l && placed < kShownBonuses; l = l->next, ++placed) {
        auto* bonus = static_cast<BonusMessage*>(l);
        bonus->basePosition = anchor;
        bonus->tick(time, dt);
        anchor.y -= kBonusRow;
    }
    // After more than a second in its state the oldest panel scrolls up 30 units per second, so it
    // goes about a second later. The panels below have aged meanwhile and may start scrolling as
    // soon as they come first.
    if (auto* oldest = static_cast<QelBase*>(bonusList.firstChild);
        oldest && oldest->stateBase.timeInState > 1.0) {
        bonusScroll += float(kBonusRow * dt);
        if (bonusScroll > kBonusRow) {
            // By now the second panel has risen one row. Clearing the scroll together with the
            // removal puts it first at that same height, so the stack does not jump.
            bonusScroll = 0;
            // Unlinked before the delete, so that the list holds no pointer to a dead panel.
            bonusList.remove(oldest);
            delete oldest;
        }
    }

    // The roll aims 3 past the score, so the truncated value gets to the full score before the
    // roll ends; shownScore cuts off the excess. The target is set only when it differs, which
    // leaves a running roll alone.
    const float target = float(pi->_score) + 3.0f;
    if (target != scoreDisplay.target)
        scoreDisplay.setTarget(target, 0.0f);
    scoreDisplay.tick(time, dt);

    const PlayerObject* ship = pi->getShip();
    GameController* gc = GC;
    if (ship) {
        // The bar shows heat, the reverse of charge: a charge of 0.85 fills 0.15 of it. Without a
        // ship it keeps its last value and colour.
        heatBar.setProgress(1.0f - ship->_blaster);
        heatBar.color = ship->_bBlasterRecharging ? kRechargingGrey : kWhite;
    }
    // The test keeps the division from a zero total. Damage of 250 against 1000 health spawned
    // gives 0.25, drawn as 25.0%.
    if (gc && gc->waveStats.healthSpawned > 0)
        bossBar.setProgress(float(gc->waveStats.damageDealt) / float(gc->waveStats.healthSpawned));
    // Two thresholds keep the beep from repeating. A charge that falls to 0.14, recovers to 0.2
    // and falls again beeps once; it has to pass 0.3 before the next beep.
    if (ship) {
        if (ship->_blaster > kArmCharge)
            bOverheatArmed = true;
        if (ship->_blaster < kBeepCharge && bOverheatArmed) {
            playSoundClientSide(findSound("overheatBeep"));
            bOverheatArmed = false;
        }
    }

    for (TextMessage* m : {&messenger1, &messenger2, &messenger3, &messenger8, &messenger9})
        m->tick(time, dt);
}

void ContextHUD::renderContents() {
    if (onServer())
        return;
    Context::renderContents();
    PlayerInfo* pi = localPlayer();
    if (!pi)
        return;

    // A panel still waiting beyond the shown five has not been placed or ticked, so a time of 0
    // keeps it from being drawn at a stale position.
    for (BasicLink* l = bonusList.firstChild; l; l = l->next)
        if (auto* bonus = static_cast<BonusMessage*>(l); bonus->stateBase.timeInState != 0)
            bonus->render();

    const float panelX = float(-halfFovWidth());
    const float panelY = float(halfFovHeight());
    drawSprite("hud:0", panelX, panelY);
    if (FontQuad* medium = font(&Global::fontMedium))
        medium->drawTextAt(panelX + 95, panelY - 2, 0, kWhite, 9,
                           Global::formatNumber(shownScore(pi->_score)));

    heatBar.render();

    GameController* gc = GC;
    FontQuad* small = font(&Global::fontSmall);
    if (gc && gc->showProgressBar()) {
        bossBar.render();
        if (bossBar.progress > 0 && small)
            small->drawText(bossBar, 0x14, format("%.1lf%%", double(bossBar.progress) * 100));
    }

    const float lowerX = float(-(halfFovWidth() + 66));
    const float lowerY = float(-halfFovHeight());
    drawSprite("hud:1", lowerX, lowerY);
    if (small) {
        const PlayerObject* ship = pi->getShip();
        // Without a ship or a weapon the panel shows power 0. With one it shows the level itself,
        // not the table row, so levels above 11 appear as they are.
        const int32_t power = ship && ship->weapon ? ship->weapon->powerLevel : 0;
        const int32_t values[4] = {pi->_lives, pi->_superWeaponCount, power, pi->_food};
        // The columns are 40 apart, at 96, 136, 176 and 216 from the panel's x.
        for (int i = 0; i < 4; ++i)
            small->drawTextAt(lowerX + 96 + 40 * i, lowerY + 6, 0, kCounterColour, 0x22,
                              format("%d", values[i]));

        if (gc && theQel && (theQel->debugLevel & 0x100)) {
            small->drawTextAt(0, 290, 0, kWhite, 4,
                              format("planet %d (%.2lf%%)", gc->planet, double(gc->planetProgress) * 100));
            small->drawTextAt(0, 270, 0, kWhite, 4,
                              format("wave %d (%.2lf%%)", gc->wave, double(gc->waveProgress) * 100));
            small->drawTextAt(0, 250, 0, kWhite, 4, format("waveInPlanet %d", gc->waveInPlanet));
        }
    }

    for (TextMessage* m : {&messenger1, &messenger2, &messenger3, &messenger8, &messenger9})
        m->render();
}

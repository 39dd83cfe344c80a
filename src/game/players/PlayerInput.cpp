// The road from keys and mouse to the ship's position on every host: the controlling
// client's virtual pointer and its delayed replay, the server's sum of the input
// messages of a frame, the flight bounds, the kickback, the smoothing of the other
// players' ships and the bank.
#include <algorithm>
#include <cmath>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/RPC.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/menus/NumericHelpers.h"
#include "game/objects/MousePointer.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/players/PlayerObjectRpc.h"
#include "game/session/MyRootObject.h"

namespace {

// A binding of 0 or less counts as no key. The range is tested before keyState is indexed, and the
// high bit of the state byte means the key is down.
bool held(const QelInput& input, int32_t code) {
    return code > 0 && code < QelInput::kCodeCount && (input.keyState[code] & 0x80) != 0;
}

// The on-screen mouse pointer of the screen stack; the input's own without one.
D3DXVECTOR3 screenPointer(const QelInput& input) {
    if (theGlobal && theGlobal->contextManager && theGlobal->contextManager->mousePointer)
        return theGlobal->contextManager->mousePointer->position;
    return input.pointerPosition;
}

// Friction at half the acceleration, then the speed limit.
float applyFriction(float v, float a, float dt, float maxSpeed) {
    // Friction may stop the pointer but not turn it round: with a = 2048 and dt = 0.01 it takes
    // off 10.24, so a speed of 5 would become -5.24 and is set to 0. The branch for negative
    // speeds mirrors this, and 0 stays 0.
    if (v > 0) {
        v -= a / 2 * dt;
        if (v < 0) v = 0;
        if (v > maxSpeed) v = maxSpeed;
    } else if (v < 0) {
        v += a / 2 * dt;
        if (v < -maxSpeed) v = -maxSpeed;
        if (v > 0) v = 0;
    }
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// The controlling client

void PlayerInfo::tickInput(double dt) {
    const QelInput& input = *theQel->input;
    const GameSettings& settings = *theGlobal->settings;
    const float step = float(dt);
    // Nothing in this build starts the second player's role of one machine.
    const int p = 0;

    // Acceleration rises with the sensitivity: 0 gives 2048, 2 gives 6144, 4 gives 10240.
    // applyFriction takes half of it back, so a held key gains speed at a/2.
    const float a = float(settings.mouseSensitivity) / 4 * 8192 + 2048;
    if (held(input, settings.keyBindings[GameSettings::CONTROL_LEFT][p])) keyVelocity.x -= a * step;
    if (held(input, settings.keyBindings[GameSettings::CONTROL_RIGHT][p])) keyVelocity.x += a * step;
    if (held(input, settings.keyBindings[GameSettings::CONTROL_UP][p])) keyVelocity.y += a * step;
    if (held(input, settings.keyBindings[GameSettings::CONTROL_DOWN][p])) keyVelocity.y -= a * step;
    // The limit holds for each axis by itself, so a diagonal can be about 1.41 times as fast as
    // maxPointerSpeed.
    keyVelocity.x = applyFriction(keyVelocity.x, a, step, maxPointerSpeed);
    keyVelocity.y = applyFriction(keyVelocity.y, a, step, maxPointerSpeed);
    pointerPosition += keyVelocity * step;

    const MyRootObject* root = currentRootObject();
    // While the chat is open, mouse movement, fire and typed keys are not taken for the ship; the
    // movement keys above are read regardless.
    if (!root || !root->contextChat) {
        const int fireButton = settings.bSwapMouseButtons ? 1 : 0;
        if (p == 0) {
            // The mouse delta is already a distance, so unlike the key velocity it is not
            // multiplied by the step.
            pointerPosition.x += input.pointerDelta.x;
            pointerPosition.y += input.pointerDelta.y;
            // This runs every frame but messages leave only on net ticks. The |= keeps a click
            // that began and ended between two net ticks until the next message carries it.
            bFireLatch |= (input.mouseState.rgbButtons[fireButton] & 0x80) != 0;
            bAltFireLatch |= (input.mouseState.rgbButtons[1 - fireButton] & 0x80) != 0;
        }
        bFireLatch |= held(input, settings.keyBindings[GameSettings::CONTROL_FIRE][p]);
        bAltFireLatch |= held(input, settings.keyBindings[GameSettings::CONTROL_ALTFIRE][p]);
        // One message has room for one key, so the last key pressed since the previous message
        // wins.
        if (const int k = input.getPressedKey()) {
            keyLatch = k;
            asciiLatch = input.keyToAscii(k);
        }
    }

    // The replay has to advance on every frame, so it comes before the return for frames without a
    // net tick.
    updateDelayedPointer(dt);

    if (!THEROLE->bNetTick) return;
    // Keeps the pointer of each message with its time, so that updateDelayedPointer can replay the
    // same path later.
    pointerSamples.append(new PointerSample(theQel->getGlobalClock(), pointerPosition));
    // The exact comparison can succeed because applyFriction brings the key velocity to exactly 0,
    // after which the pointer no longer changes.
    const bool notMoving = pointerPosition == lastSentPointer;
    // The delta covers all movement since the last message, not just this frame's: from x = 100 to
    // x = 112 it is 12, however many frames that took.
    setInput(screenPointer(input), pointerPosition - lastSentPointer, bFireLatch, bAltFireLatch, keyLatch, asciiLatch,
             notMoving);
    lastSentPointer = pointerPosition;
    bFireLatch = bAltFireLatch = false;
    keyLatch = 0;
    asciiLatch = 0;
}

void PlayerInfo::updateDelayedPointer(double dt) {
    const Node* server = static_cast<const Node*>(THEROLE->nodes.firstChild);
    if (!server) return;
    // The replay shows the pointer as it was one round trip ago, about when the server's answer to
    // it arrives. With the clock at 10.00 and an rtt of 0.08, t is 9.92.
    const double t = theQel->getGlobalClock() - server->rtt;
    prevDelayedPointer = delayedPointer;
    // Zeroed up front so that the return on an empty list leaves the ship at rest instead of
    // repeating the last step.
    delayedVelocity = D3DXVECTOR3(0, 0, 0);

    // Samples are appended in time order, so the loop can stop at the first one young enough to
    // keep. It relies on destroy() taking the sample off the list, as it fetches firstChild anew
    // each time.
    while (auto* oldest = static_cast<PointerSample*>(pointerSamples.firstChild)) {
        if (oldest->time >= t - 1.0) break;
        oldest->destroy();
    }
    auto* oldest = static_cast<PointerSample*>(pointerSamples.firstChild);
    if (!oldest) return;

    // Searches backwards from the newest sample for the last one strictly before t.
    PointerSample* s = static_cast<PointerSample*>(pointerSamples.lastChild);
    while (s && !(s->time < t)) s = static_cast<PointerSample*>(s->prev);
    // The history starts only at or after t, so the replay waits at its oldest point.
    if (!s) {
        delayedPointer = oldest->position;
    } else {
        // Behind the newest sample the path runs on to the live pointer and the present time. With
        // s at 9.90, the next sample at 9.95 and t at 9.92, f is 0.4.
        const auto* next = static_cast<const PointerSample*>(s->next);
        const D3DXVECTOR3 to = next ? next->position : pointerPosition;
        const double toTime = next ? next->time : theQel->getGlobalClock();
        const float span = float(toTime - s->time);
        // Two samples with the same time would divide by zero; the later position is taken
        // instead.
        const float f = span > 0 ? std::clamp(float(t - s->time) / span, 0.0f, 1.0f) : 1.0f;
        delayedPointer = interpolateVector(s->position, to, f, 0);
    }
    // This is the distance covered since the previous call, not a speed per second. clientMove
    // adds it without dt, and the bank values below divide it by dt first.
    delayedVelocity = delayedPointer - prevDelayedPointer;
    if (dt > 0) {
        bankX = remapClamped(-1, 1, -maxPointerSpeed, maxPointerSpeed, delayedVelocity.x / float(dt));
        bankY = remapClamped(-1, 1, -maxPointerSpeed, maxPointerSpeed, delayedVelocity.y / float(dt));
    }
}

// The part of the pointer's path that the replay has yet to cover.
D3DXVECTOR3 PlayerInfo::getPendingOffset() const { return pointerPosition - delayedPointer; }

// ---------------------------------------------------------------------------
// The server

void PlayerInfo::local_setInput(const D3DXVECTOR3& pointerPos, const D3DXVECTOR3& delta, bool fire, bool altFire,
                                int32_t key, char ascii, bool notMoving) {
    const int32_t frame = theQel->frameCount;
    // Several messages can arrive in one frame. The first one clears the sum and keeps the
    // previous frame's buttons; later ones only add, so deltas of 3 and 4 give 7.
    if (frame > lastInputFrame) {
        mousePositionDelta = D3DXVECTOR3(0, 0, 0);
        bPrevFire = bFire;
        bPrevAltFire = bAltFire;
    }
    _pointerPos = pointerPos;
    mousePositionDelta += delta;
    lastPressedKey = key;
    lastPressedAscii = ascii;
    bFire = fire;
    bAltFire = altFire;
    bNotMoving = notMoving;
    // Edges compare with the button state of the previous frame, not of the previous message. A
    // second message of the same frame with fire still down therefore does not wipe out
    // bFirePressed.
    bFirePressed = fire && !bPrevFire;
    bFireReleased = !fire && bPrevFire;
    bAltFirePressed = altFire && !bPrevAltFire;
    bAltFireReleased = !altFire && bPrevAltFire;
    lastInputFrame = frame;
}

// ---------------------------------------------------------------------------
// The ship

void PlayerObject::computeFlightBounds() {
    // Without graphics an 800 by 600 view is assumed. It gives left -380, right 380, top 240 and
    // bottom -210, with the origin in the middle and y pointing up.
    const int32_t w = theQel->graphics ? theQel->graphics->fovWidth : 800;
    const int32_t h = theQel->graphics ? theQel->graphics->fovHeight : 600;
    flightBounds.left = float(20 - w / 2);
    flightBounds.top = float(h / 2 - 60);
    flightBounds.right = float(w / 2 - 20);
    flightBounds.bottom = float(90 - h / 2);
}

void PlayerObject::clampToBounds() {
    _refPosition.x = std::min(std::max(_refPosition.x, flightBounds.left), flightBounds.right);
    // top is the larger number here, so min goes with top and max with bottom: a y of 300 comes
    // back as 240.
    _refPosition.y = std::max(std::min(_refPosition.y, flightBounds.top), flightBounds.bottom);
}

D3DXVECTOR3 PlayerObject::kickbackOffset() const {
    // The offset lies along y and is full at fraction 1, none at 0. It is added to position only,
    // so a kick never shifts _refPosition.
    return interpolateVector(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, _kickbackMagnitude, 0), kickbackFraction, 1);
}

void PlayerObject::local_kickback(float magnitude, float speed) {
    // A weaker kick never cuts a stronger one short.
    if (kickbackFraction != 0 && std::fabs(magnitude) < std::fabs(_kickbackMagnitude)) return;
    // tick() drains the fraction by the speed per second, so a speed of 2 lasts half a second. The
    // comparison above uses the running kick's full magnitude, even when it has nearly faded.
    kickbackFraction = 1;
    _kickbackMagnitude = magnitude;
    _kickbackSpeed = speed;
}

void PlayerObject::local_setRefPosition(const D3DXVECTOR3& p) {
    _refPosition = p;
    // The smoother has to follow, because clientMove copies its value over _refPosition for the
    // ships of other players and would undo the jump.
    remotePosition.setValue(p);
}

void PlayerObject::serverMove() {
    PlayerInfo* player = static_cast<PlayerInfo*>(owner.target);
    if (player) _refPosition += player->mousePositionDelta;
    // Clamped before the position is used or sent, so no host is told of a place outside the
    // bounds.
    clampToBounds();
    position = _refPosition + kickbackOffset();
    invalidate();
    if (!THEROLE->bNetTick) return;
    SetNotMovingRpc call;
    // Sends the place without the kick; each host adds its own kickbackOffset.
    call.p = _refPosition;
    call.bNotMoving = player && player->bNotMoving;
    sendCall(call, this);
}

void PlayerObject::clientMove(double dt) {
    PlayerInfo* player = static_cast<PlayerInfo*>(owner.target);
    if (!player) return;
    if (player->isLocal()) {
        // The delayed step is already this frame's distance. Clamping it as serverMove does keeps
        // the replay and the server on the same path at the edges.
        _refPosition += player->delayedVelocity;
        clampToBounds();
        // Marks where the ship will be once the replay has caught up with the pointer.
        predictionMarker.position = _refPosition + player->getPendingOffset();
        predictionMarker.invalidate();
    } else {
        remotePosition.tick(0, dt);
        _refPosition = remotePosition.value;
    }
    position = _refPosition + kickbackOffset();
    invalidate();

    const float turn = kBankRate * float(dt);
    if (player->delayedVelocity.x > 0) {
        bank += turn;
    } else if (player->delayedVelocity.x < 0) {
        bank -= turn;
    } else {
        // Levels out without swinging past zero: with a turn of 0.05, a bank of 0.03 becomes 0,
        // not -0.02.
        bank = bank > 0 ? std::max(0.0f, bank - turn) : std::min(0.0f, bank + turn);
    }
    bank = std::clamp(bank, -1.0f, 1.0f);
}

void PlayerObject::applyServerPosition(const D3DXVECTOR3& p, bool bNotMoving) {
    PlayerInfo* player = static_cast<PlayerInfo*>(owner.target);
    if (!player) return;
    if (player->isLocal()) {
        // While the player moves, the client's own replay stands.
        if (bNotMoving || THEROLE->gameType == NetRole::GAME_PLAYBACK) _refPosition = p;
        return;
    }
    // For the ship of another player this stands in for a velocity; clientMove uses only the sign
    // of x, to choose the bank. It is taken before the ship starts towards the new target.
    player->delayedVelocity = p - _refPosition;
    remotePosition.setTarget(p);
}

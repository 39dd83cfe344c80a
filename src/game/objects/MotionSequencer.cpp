/*
 * Runs the first mover of a queue and turns its result into an absolute position and heading. A
 * tick lets the server retire a finished mover, runs the one now in front, copies its output into
 * the relative fields and ends in computeOutput, which blends them into the group frame. Starting
 * movers read those relative fields back, so they carry the motion from one mover to the next.
 * Settings and queue changes go through call objects: a sender fills one in, and its execute
 * writes the target's fields.
 */
#include "game/objects/MotionSequencer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Renderable.h"
#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "game/objects/GameObject.h"
#include "game/objects/Mover.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(MotionSequencer)
QEL_IMPLEMENT_DYNAMIC_NAMED(MotionSequencer::CreateFinishedListRpc, MotionSequencer_CreateFinishedListRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MotionSequencer::ClearRpc, MotionSequencer_ClearRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MotionSequencer::SetRelOutputRpc, MotionSequencer_SetRelOutputRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MotionSequencer::SetLoopingRpc, MotionSequencer_SetLoopingRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MotionSequencer::SetHeadingEnumRpc, MotionSequencer_SetHeadingEnumRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MotionSequencer::SetKillWhenDoneRpc, MotionSequencer_SetKillWhenDoneRpc)

namespace {

// Null also when the first child is not a Mover, even if movers follow it. Serves both the queue
// and the finished-movers node.
Mover* firstMover(const BasicLink* node) { return node ? dynamic_cast<Mover*>(node->firstChild) : nullptr; }

} // namespace

MotionSequencer::MotionSequencer() = default;

MotionSequencer::~MotionSequencer() {
    // The node is nobody's child: it would outlive the sequencer otherwise.
    QelBase* finished = finishedMovers.target;
    // The reference is cleared before the node is destroyed, so the local copy is what destroyHeld
    // receives.
    finishedMovers.assign(nullptr);
    MyRootObject::destroyHeld(this, finished);
}

Mover* MotionSequencer::getCurrentMover() const { return firstMover(this); }

// The pointer leads into the group object itself, so use it at once and do not keep it across
// ticks.
const D3DXMATRIX* MotionSequencer::getGroupMatrix() const {
    const auto* frame = group.target ? dynamic_cast<const Renderable*>(group.target) : nullptr;
    return frame ? &frame->xform : nullptr;
}

float MotionSequencer::getGroupHeading() const {
    const auto* holder = group.target ? dynamic_cast<const MotionFrameHolder*>(group.target) : nullptr;
    const MotionSequencer* own = holder ? holder->getMotionSequencer() : nullptr;
    // This is the heading the group's sequencer last computed; a group that ticks after its member
    // still shows the previous tick's value.
    return own ? own->absOutputHeading : 0.0f;
}

D3DXVECTOR3 MotionSequencer::toAbsolute(const D3DXVECTOR3& rel, float weight) const {
    const D3DXMATRIX* frame = getGroupMatrix();
    if (!frame) return rel;
    // A straight blend between the point as it is and the point in the frame. With rel (10, 0), a
    // frame that only shifts by (100, 50) and weight 0.25, the result is (35, 12.5).
    return rel + (transformCoord(rel, *frame) - rel) * std::clamp(weight, 0.0f, 1.0f);
}

void MotionSequencer::tick(double time, double dt) {
    {
        NestedBroadcastGuard serverOnly;
        if (!serverOnly.bSkip) retireFinishedMover();
    }
    // Looked up again after the retirement, so the next mover already runs in this tick. With an
    // empty queue the relative output keeps its last values, and computeOutput below still makes
    // it follow a moving group.
    if (Mover* mover = getCurrentMover()) {
        mover->tick(time, dt);
        relOutputPos = mover->outputPos;
        followHeading(mover->outputHeading);
        groupAlpha = mover->groupAlpha;
    }
    computeOutput();
}

void MotionSequencer::retireFinishedMover() {
    Mover* done = getCurrentMover();
    if (!done || done->alphaDone < 1) return;
    QelBase* finished = finishedMovers.target;
    // The mover leaves the queue before it gets a new parent or is destroyed, so getCurrentMover
    // below already sees its successor.
    rpc_removeChild(done);
    if (finished)
        finished->rpc_addChild(done);
    else
        done->destroy(); // nowhere to keep it: it would be an orphan on every host
    // The next mover takes its start position, heading and group weight from these fields; without
    // this call, differences between hosts would carry over into its whole run.
    setRelOutput(relOutputPos, relOutputHeading, groupAlpha);
    if (getCurrentMover() || !finished) return;
    // Finished movers are kept until the whole queue has run, since a loop needs all of them back.
    // Without looping they are destroyed here, and the empty node stays for later movers.
    if (!bLooping) {
        finished->rpc_destroyChildren();
        return;
    }
    while (Mover* again = firstMover(finished)) {
        finished->rpc_removeChild(again);
        // Progress is reset before the mover is queued again: left at 1, it would be retired at
        // the next tick without moving.
        again->setAlphaDone(0);
        rpc_addChild(again);
    }
}

void MotionSequencer::followHeading(float h) {
    switch (headingEnum) {
    case HEADING_ZERO: relOutputHeading = 0; break;
    // Heading 0 gives -0.5, a quarter turn gives 0 and a half turn gives 0.5, so the tilt is
    // strongest when flying along the x axis.
    case HEADING_TILT: relOutputHeading = -0.5f * std::cos(h); break;
    case HEADING_TILT_SMALL: relOutputHeading = -0.25f * std::cos(h); break;
    case HEADING_FOLLOW:
    case HEADING_FOLLOW_NOTURN: relOutputHeading = h; break;
    default: break; // unknown modes leave the heading as it is
    }
}

void MotionSequencer::computeOutput() {
    const D3DXMATRIX* frame = getGroupMatrix();
    // Without a frame or at weight 0 the relative output already is the absolute one.
    if (!frame || groupAlpha == 0.0f) {
        absOutputPos = relOutputPos;
        absOutputHeading = relOutputHeading;
        return;
    }
    const float groupHeading = getGroupHeading();
    if (groupAlpha == 1.0f) {
        absOutputPos = transformCoord(relOutputPos, *frame);
        absOutputHeading = groupHeading + relOutputHeading;
        return;
    }
    absOutputPos = toAbsolute(relOutputPos, groupAlpha);
    // The blend runs between the ends used by the two cases above: with a relative heading of 0.2
    // and a group heading of 1.0, from 0.2 to 1.2.
    headingInterpolator.setAngles(relOutputHeading, groupHeading + relOutputHeading, true);
    absOutputHeading = headingInterpolator.getAt(groupAlpha);
}

void MotionSequencer::render() {
    if (Mover* mover = getCurrentMover()) mover->render();
}

void MotionSequencer::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    group.serialize(packet);
    headingInterpolator.netReplicate(packet);
    if (packet.bWriting) {
        finishedMovers.serialize(packet);
    } else {
        // The sequencer owns the node and destroys it: it takes a plain one once, as
        // createFinishedList makes it, and a later copy must name the same one.
        QelBase* finished = nullptr;
        // Read into a local, so that a refused node never reaches finishedMovers. The fields below
        // are read in the order they are written.
        packet.doPointer2(finished);
        if (packet.isFailed() || !MyRootObject::mayHoldPlain(this, finishedMovers.target, finished)) {
            packet.fail();
            return;
        }
        finishedMovers.assign(finished);
        MyRootObject::hold(this, finished);
    }
    doPlanePoint(packet, absOutputPos);
    packet.doFloat16(absOutputHeading);
    doPlanePoint(packet, relOutputPos);
    packet.doFloat16(relOutputHeading);
    packet.doFloat16(groupAlpha);
    packet.doBool(bLooping);
    packet.doBool(bKillWhenDone);
    packet.doInt(headingEnum);
}

// ---------------------------------------------------------------------------
// Senders

void MotionSequencer::createFinishedList() {
    // The call lives on the stack and is gone when the sender returns; the other senders work the
    // same way.
    CreateFinishedListRpc call;
    sendCall(call, this);
}

void MotionSequencer::clear() {
    ClearRpc call;
    sendCall(call, this);
}

void MotionSequencer::setRelOutput(const D3DXVECTOR3& pos, float heading, float alpha) {
    SetRelOutputRpc call;
    call._relOutputPos = pos;
    call._relOutputHeading = heading;
    call._groupAlpha = alpha;
    sendCall(call, this);
}

void MotionSequencer::setLooping(bool looping) {
    SetLoopingRpc call;
    call._bLooping = looping;
    sendCall(call, this);
}

void MotionSequencer::setHeadingEnum(int32_t mode) {
    SetHeadingEnumRpc call;
    call._headingEnum = mode;
    sendCall(call, this);
}

void MotionSequencer::setKillWhenDone(bool kill) {
    SetKillWhenDoneRpc call;
    call._bKillWhenDone = kill;
    sendCall(call, this);
}

// ---------------------------------------------------------------------------
// Calls

void MotionSequencer::CreateFinishedListRpc::execute() {
    // Every host runs this alike, so a repeated call leaves the ids in step everywhere.
    if (target->finishedMovers.target) return;
    auto* node = new QelBase;
    // Needs a live THEROLE, which is used here without a test.
    THEROLE->registerObject(node);
    target->finishedMovers.assign(node);
    MyRootObject::hold(target, node);
}

// Destroys the running mover too, but keeps the node and the relative output: a mover queued
// afterwards starts from where the last one stopped.
void MotionSequencer::ClearRpc::execute() {
    target->rpc_destroyChildren();
    if (QelBase* finished = target->finishedMovers.target) finished->rpc_destroyChildren();
}

void MotionSequencer::SetRelOutputRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    doPlanePoint(packet, _relOutputPos);
    packet.doFloat16(_relOutputHeading);
    packet.doFloat16(_groupAlpha);
}

void MotionSequencer::SetRelOutputRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_relOutputPos", _relOutputPos);
    addPropertyFloat(list, "_relOutputHeading", _relOutputHeading);
    addPropertyFloat(list, "_groupAlpha", _groupAlpha);
}

void MotionSequencer::SetRelOutputRpc::execute() {
    target->relOutputPos = _relOutputPos;
    target->relOutputHeading = _relOutputHeading;
    target->groupAlpha = _groupAlpha;
    // Recomputed at once, because a MoveToMover that starts in the next tick measures its distance
    // from absOutputPos before that tick's own computeOutput.
    target->computeOutput();
}

void MotionSequencer::SetLoopingRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doBool(_bLooping);
}

void MotionSequencer::SetLoopingRpc::addPropertiesTo(BasicLink* list) { addPropertyBool(list, "_bLooping", _bLooping); }

// Read only when the queue runs empty, so it can be changed while movers are still running.
void MotionSequencer::SetLoopingRpc::execute() { target->bLooping = _bLooping; }

void MotionSequencer::SetHeadingEnumRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doInt(_headingEnum);
}

void MotionSequencer::SetHeadingEnumRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "_headingEnum", _headingEnum);
}

// Stored without a range check, as followHeading ignores unknown modes. It takes effect at the
// next tick that has a mover to run.
void MotionSequencer::SetHeadingEnumRpc::execute() { target->headingEnum = _headingEnum; }

void MotionSequencer::SetKillWhenDoneRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doBool(_bKillWhenDone);
}

void MotionSequencer::SetKillWhenDoneRpc::addPropertiesTo(BasicLink* list) {
    addPropertyBool(list, "_bKillWhenDone", _bKillWhenDone);
}

// The sequencer's own tick does not act on this flag.
void MotionSequencer::SetKillWhenDoneRpc::execute() { target->bKillWhenDone = _bKillWhenDone; }

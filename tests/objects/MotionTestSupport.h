// Helpers for the motion tests: a lone server role at work on which sequencers and
// movers are made by the creation pattern and ticked by hand, and a drawable frame
// object that stands in for an enemy group.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Packet.h"
#include "engine/media/Renderable.h"
#include "engine/net/NetRole.h"
#include "game/objects/MotionSequencer.h"
#include "game/objects/Mover.h"
#include "support/TestRoot.h"
#include "support/TestRootObject.h"

namespace test {

// A drawable with a sequencer of its own whose absolute heading members add: a group.
class FrameStandIn : public Renderable, public MotionFrameHolder {
public:
    MotionSequencer* getMotionSequencer() const override { return sequencer; }
    // Placed at `position`, turned by `roll`.
    void place(const D3DXVECTOR3& at, float roll) {
        const D3DXVECTOR3 rot(0, 0, roll);
        set(nullptr, &at, &rot, nullptr);
    }
    MotionSequencer* sequencer = nullptr;
};

class MotionBench {
public:
    MotionBench() {
        role = new NetRole(true);
        THEROLE = role;
        role->registerObject(new TestRootObject, 1);
    }
    ~MotionBench() {
        THEROLE = nullptr;
        delete role;
    }
    MotionBench(const MotionBench&) = delete;
    MotionBench& operator=(const MotionBench&) = delete;

    // A registered sequencer with its finished list, owned by the root's tree.
    MotionSequencer* sequencer() {
        auto* s = new MotionSequencer;
        role->registerObject(s);
        s->createFinishedList();
        s->rpc_netPostReplicate();
        s->rpc_netPostInitialState();
        role->root->append(s);
        return s;
    }

    // A registered mover of kind M, set up by `setup`, queued last on `s`.
    template <class M>
    M* queue(MotionSequencer* s, const std::function<void(M&)>& setup, float groupAlphaEnd = -1) {
        auto* m = new M;
        role->registerObject(m);
        setup(*m);
        m->rpc_netPostReplicate();
        m->rpc_netPostInitialState();
        m->groupAlphaEnd = groupAlphaEnd;
        s->rpc_addChild(m);
        return m;
    }
    MoveToMover* moveTo(MotionSequencer* s, float speed, bool timeBased, const D3DXVECTOR3& to,
                        float groupAlphaEnd = -1) {
        return queue<MoveToMover>(s, [&](MoveToMover& m) { m.setup(speed, timeBased, to); }, groupAlphaEnd);
    }

    // Ticks of `dt` until `seconds` have passed (the last one may be shorter).
    static void run(MotionSequencer* s, double seconds, double dt = 1.0 / 64) {
        double left = seconds;
        while (left > 1e-12) {
            const double step = left < dt ? left : dt;
            s->tick(0, step);
            left -= step;
        }
    }

    TestRoot engine;
    NetRole* role = nullptr;
};

inline void expectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace test

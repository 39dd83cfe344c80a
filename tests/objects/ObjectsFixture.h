// Scaffolding of the game-object tests: an engine root on the null backends with one
// role at work whose flags are those of a body every host runs (nothing is sent, every
// call runs here), and a probe object that records its hooks and builds its areas in
// its own construct call.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Packet.h"
#include "engine/net/NetRole.h"
#include "engine/net/RPC.h"
#include "game/objects/GameObject.h"
#include "game/objects/HitArea.h"
#include "support/NullEngine.h"
#include "support/TestRootObject.h"

namespace test {

// Records what the GameObject hooks received.
class ProbeObject : public GameObject {
public:
    TEST_CLASS_RECORD(ProbeObject, "~ProbeObject", GameObject)

    // Placed at its position, with areas of radius 10 at (-20, 0) and (20, 0) of the
    // object, on every host.
    class ConstructRpc : public RPC {
    public:
        TEST_CLASS_RECORD(ConstructRpc, "~ProbeObject::ConstructRpc", RPC)
        ConstructRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
        void serialize(Packet& packet) override {
            serializeTarget(packet, target);
            packet.doVector2(position);
            packet.doInt(basePoints);
        }
        void execute() override {
            target->setPosition(position.x, position.y, 0);
            target->invalidate();
            target->basePoints = basePoints;
            target->createHitArea(D3DXVECTOR3(-20, 0, 0), 10);
            target->createHitArea(D3DXVECTOR3(20, 0, 0), 10);
        }
        ProbeObject* target = nullptr;
        D3DXVECTOR3 position{0, 0, 0};
        int32_t basePoints = 0;
    };

    void construct(float x, float y, int32_t points) {
        ConstructRpc call;
        call.position = D3DXVECTOR3(x, y, 0);
        call.basePoints = points;
        sendCall(call, this);
    }

    void onStateEntered() override { entered.push_back(stateBase.state); }
    void areaHit(HitArea* myArea, HitArea* otherArea) override { hits.push_back({myArea, otherArea}); }

    struct AreaPair {
        HitArea* mine;
        HitArea* other;
    };
    std::vector<int32_t> entered;
    std::vector<AreaPair> hits;
};

inline const bool kProbeClassesRegistered [[maybe_unused]] =
    (ProbeObject::staticClass(), ProbeObject::ConstructRpc::staticClass(), true);

// One role at work, as inside a body every host runs.
class BodyRoleFixture : public ::testing::Test {
protected:
    BodyRoleFixture() {
        role = new NetRole(true);
        role->bExecutesOnServer = 1;
        role->bExecutesOnClient = 1;
        THEROLE = role;
    }
    ~BodyRoleFixture() override {
        // Registered objects die as plain ones once no role is at work.
        THEROLE = nullptr;
        for (QelBase* o : owned) delete o;
        delete role;
    }

    // A probe at (x, y) with its two areas, owned by the fixture.
    ProbeObject* makeProbe(float x, float y) {
        auto* probe = new ProbeObject;
        role->registerObject(probe);
        probe->construct(x, y, 0);
        probe->invalidate(); // not moving
        owned.push_back(probe);
        return probe;
    }

    NullEngine engine;
    NetRole* role = nullptr;
    std::vector<QelBase*> owned;
};

} // namespace test

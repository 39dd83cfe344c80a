// The stage call of the bosses that come back stronger after each depletion. A peer's
// stage outside 0 .. T::kMaxStageOnWire fails the message, so no host indexes its
// tables with it.
#pragma once

#include <cstdint>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "game/enemies/Enemy.h"

template <class T>
class BossStageCall : public EnemyTargetRpc<T> {
public:
    void serialize(Packet& packet) override {
        EnemyTargetRpc<T>::serialize(packet);
        packet.doInt(_bossStage);
        if (!packet.bWriting && (_bossStage < 0 || _bossStage > T::kMaxStageOnWire)) packet.fail();
    }
    void addPropertiesTo(BasicLink* list) override { addPropertyInt(list, "_bossStage", _bossStage); }
    void execute() override { this->target->local_setStage(_bossStage); }

    int32_t _bossStage = 0;
};

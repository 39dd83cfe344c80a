// The remote calls of the player record. Each writes the record first, then its
// arguments in order. The two a client may make (input and chat) are read on the
// server only from the host that owns the record, with finite, bounded values; the
// calls from the server are checked on receipt so a bad value never reaches a body.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/RPC.h"
#include "game/players/PlayerInfo.h"

// The part every call of the record shares: the target, sent first.
using PlayerInfoTargetRpc = TargetRpc<PlayerInfo>;

class PlayerInfo::ConstructRpc : public PlayerInfoTargetRpc {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // A player number outside 0..15 fails the message, and so does, on a client, a
    // record that cannot be constructed (no game around it, or a ship already built).
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    uint32_t _ownerHostUID = 0;
    int32_t _playerID = 0;
    std::string _playerName;
};

class PlayerInfo::SetInputRpc : public PlayerInfoTargetRpc {
    QEL_DECLARE_CLASS(SetInputRpc)
public:
    // Pointer and movement are kept this far from the centre of the field.
    static constexpr float kMaxCoordinate = 4096.0f;

    SetInputRpc() : PlayerInfoTargetRpc(EXECONSERVER | CLIENTMAYCALL) {}
    // Read on the server: from another host than the record's owner, or with a value
    // that is not finite, the message fails (and its sender is dropped).
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 _pointerPos{0, 0, 0};
    D3DXVECTOR3 mousePositionDelta{0, 0, 0};
    bool bFire = false;
    bool bAltFire = false;
    int32_t lastPressedKey = 0;
    char lastPressedAscii = 0;
    bool bNotMoving = false;
};

class PlayerInfo::SendChatMessageRpc : public PlayerInfoTargetRpc {
    QEL_DECLARE_CLASS(SendChatMessageRpc)
public:
    SendChatMessageRpc() : PlayerInfoTargetRpc(EXECONSERVER | CLIENTMAYCALL) {}
    // Read on the server: only from the record's owner, at most 40 bytes; characters
    // that are not printable become blanks.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    std::string message;
};

class PlayerInfo::SetPointerRpc : public PlayerInfoTargetRpc {
    QEL_DECLARE_CLASS(SetPointerRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 p{0, 0, 0};
};

class PlayerInfo::SetPingRpc : public PlayerInfoTargetRpc {
    QEL_DECLARE_CLASS(SetPingRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _ping = 0;
};

// The calls whose one argument is an int: lives, score, food, super weapons, and the
// added score.
class PlayerInfoIntRpc : public PlayerInfoTargetRpc {
public:
    void serialize(Packet& packet) override;

    int32_t value = 0;
};

class PlayerInfo::SetLivesRpc : public PlayerInfoIntRpc {
    QEL_DECLARE_CLASS(SetLivesRpc)
public:
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;
};

class PlayerInfo::AddScoreRpc : public PlayerInfoIntRpc {
    QEL_DECLARE_CLASS(AddScoreRpc)
public:
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;
};

class PlayerInfo::SetScoreRpc : public PlayerInfoIntRpc {
    QEL_DECLARE_CLASS(SetScoreRpc)
public:
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;
};

class PlayerInfo::SetFoodRpc : public PlayerInfoIntRpc {
    QEL_DECLARE_CLASS(SetFoodRpc)
public:
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;
};

class PlayerInfo::SetSuperWeaponCountRpc : public PlayerInfoIntRpc {
    QEL_DECLARE_CLASS(SetSuperWeaponCountRpc)
public:
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;
};

class PlayerInfo::SetExtraLifeRpc : public PlayerInfoTargetRpc {
    QEL_DECLARE_CLASS(SetExtraLifeRpc)
public:
    // A step that is not positive fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _nextExtraLife = 0;
    int32_t _extraLifeStep = 0;
};

class PlayerInfo::GiveBonusRpc : public PlayerInfoTargetRpc {
    QEL_DECLARE_CLASS(GiveBonusRpc)
public:
    // A kind outside 0..11, or a weapon switch to no weapon type, fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t bonusEnum = 0;
    int32_t parameter = 0;
};

// The replicated record of one player in a game: who controls it (the client host),
// its number and name, the counters the HUD shows with the extra-life threshold, the
// link to its ship and its input as the server sees it. Every score change goes
// through its remote calls, which run the same body on the server and every client;
// the controlling client also samples keys and mouse here and sends them on.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ObjectRef.h"
#include "engine/core/QelBase.h"
#include "qelplat/d3dx8.h"

class Packet;
class PlayerObject;

// The score bonuses, named by the language keys BONUSNAME0 to BONUSNAME11.
enum BONUS : int32_t {
    BONUS_PECKINGORDER = 0,
    BONUS_EXTRALIFE = 1,
    BONUS_EXTRAMISSILE = 2,
    BONUS_MAXPOWER = 3,
    BONUS_WEAPONSWITCH = 4,
    BONUS_FIREPOWER = 5,
    BONUS_MULTIKILL = 6,
    BONUS_CHARITY = 7,
    BONUS_SUPERSIZE = 8,
    BONUS_CLEANSWEEP = 9,
    BONUS_EARLYBIRD = 10,
    BONUS_MEDALS = 11,
    BONUS_COUNT = 12
};

// Where the controlling client's virtual pointer was at a moment of the global clock;
// the samples let the client replay its movement as late as the server applies it.
class PointerSample : public QelBase {
public:
    PointerSample(double time, const D3DXVECTOR3& position) : time(time), position(position) {}

    double time = 0;
    D3DXVECTOR3 position{0, 0, 0};
};

class PlayerInfo : public QelBase {
    QEL_DECLARE_CLASS(PlayerInfo)
public:
    static constexpr int32_t kStartLives = 5;
    static constexpr int32_t kMaxSuperWeapons = 99;
    // Food eaten for one super weapon.
    static constexpr int32_t kFoodPerSuperWeapon = 50;
    static constexpr int32_t kChatLength = 40;
    static constexpr int32_t kNameLength = 32;
    static constexpr float kMaxPointerSpeed = 512.0f;

    PlayerInfo();
    // Destroys the ship first.
    ~PlayerInfo() override;

    // The server section (kill streak, pointer and ping relays, the input of frames
    // without a message) and, on the controlling client, the input step.
    void tick(double time, double dt) override;
    // A read that gives the record another ship than it holds, or one another record
    // holds, fails.
    void netReplicate(Packet& packet) override;

    // The player's part of a saved game, type 0 (wave) or 1 (star-system checkpoint);
    // the packet's mode decides. A read that fails or gives values out of range changes
    // nothing and marks the packet failed.
    virtual void serializeSavegame(int32_t type, Packet& packet);

    // The player's part of a saved game as read: type 0 holds all eight values, type 1
    // the weapon only.
    struct SavedPart {
        int32_t score = 0;
        int32_t lives = 0;
        int32_t food = 0;
        int32_t superWeaponCount = 0;
        int32_t nextExtraLife = 0;
        int32_t extraLifeStep = 0;
        int32_t weaponType = 0;
        int32_t powerLevel = 0;
    };
    // Reads the part (the packet's cursor moves past it) without changing a thing;
    // true when it is whole and every value can be played from.
    static bool checkSavegame(int32_t type, Packet& packet, SavedPart* out = nullptr);

    // Senders of the remote calls.
    void construct(uint32_t ownerHostUID, int32_t playerID, const std::string& playerName);
    void setInput(const D3DXVECTOR3& pointerPos, const D3DXVECTOR3& mousePositionDelta, bool bFire, bool bAltFire,
                  int32_t lastPressedKey, char lastPressedAscii, bool bNotMoving);
    void sendChatMessage(const std::string& message);
    void setLives(int32_t lives);
    void addScore(int32_t amount);
    void setFood(int32_t food);
    void setSuperWeaponCount(int32_t count);
    void giveBonus(int32_t bonusEnum, int32_t parameter);

    // In a game with its player layer and without a ship yet: what the construct body
    // needs (a second construct would build a second ship).
    bool canConstruct() const;
    // Bodies, on every host where their call runs.
    void local_construct(uint32_t ownerHostUID, int32_t playerID, const std::string& playerName);
    void local_setInput(const D3DXVECTOR3& pointerPos, const D3DXVECTOR3& delta, bool fire, bool altFire, int32_t key,
                        char ascii, bool notMoving);
    void local_sendChatMessage(const std::string& message);
    void local_setLives(int32_t value);
    void local_addScore(int32_t amount);
    void local_setFood(int32_t value);
    void local_giveBonus(int32_t bonusEnum, int32_t parameter);
    void local_setExtraLife(int32_t nextExtraLife, int32_t extraLifeStep);
    void local_setSuperWeaponCount(int32_t count);

    // Called by a dying enemy on its killer's owner, before the enemy counts itself.
    void onEnemyKilled();

    // On the client that controls this player.
    bool isLocal() const;
    // The player's colour; numbers above 3 reuse the four colours.
    uint32_t playerID2color() const;
    PlayerObject* getShip() const;
    // A record in the root's player list holds the ship.
    static bool isShipOfAnyRecord(const PlayerObject* s);

    // The controlling client's input step and its delayed pointer.
    void tickInput(double dt);
    void updateDelayedPointer(double dt);
    // The movement the server has not applied yet.
    D3DXVECTOR3 getPendingOffset() const;

    // The points, panel colour and name key of a bonus kind; fatal outside 0..11.
    struct BonusRule {
        int32_t points;
        uint32_t color;
        int32_t nameKey;
        const char* sound;
    };
    static BonusRule bonusRule(int32_t bonusEnum, int32_t parameter);
    // First extra life and the step between two, by difficulty 0..2.
    static int32_t extraLifeInterval(int32_t difficulty);

    class ConstructRpc;
    class SetInputRpc;
    class SendChatMessageRpc;
    class SetPointerRpc;
    class SetPingRpc;
    class SetLivesRpc;
    class SetExtraLifeRpc;
    class AddScoreRpc;
    class SetScoreRpc;
    class GiveBonusRpc;
    class SetFoodRpc;
    class SetSuperWeaponCountRpc;

    uint32_t _ownerHostUID = 0;
    ObjectRef ship{this};
    std::string _playerName;
    int32_t _playerID = 0;
    int32_t _score = 0;
    int32_t _lives = kStartLives;
    int32_t _food = 0;
    int32_t _superWeaponCount = 0;
    int32_t _nextExtraLife = 0;
    int32_t _extraLifeStep = 0;
    float _ping = 0;
    bool bOutOfLives = false;

    // Input as the server sees it.
    D3DXVECTOR3 mousePositionDelta{0, 0, 0};
    bool bClearInput = false;
    bool bNotMoving = false;
    bool bFire = false;
    bool bFirePressed = false;
    bool bFireReleased = false;
    bool bAltFire = false;
    bool bAltFirePressed = false;
    bool bAltFireReleased = false;
    int32_t lastPressedKey = 0;
    char lastPressedAscii = 0;
    int32_t lastInputFrame = 0;
    bool bPrevFire = false;
    bool bPrevAltFire = false;
    D3DXVECTOR3 _pointerPos{0, 0, 0};

    // The controlling client's input state.
    D3DXVECTOR3 delayedPointer{0, 0, 0};
    D3DXVECTOR3 prevDelayedPointer{0, 0, 0};
    D3DXVECTOR3 delayedVelocity{0, 0, 0};
    float bankX = 0;
    float bankY = 0;
    // Children are PointerSamples, oldest first; never registered.
    QelBase pointerSamples;
    D3DXVECTOR3 pointerPosition{0, 0, 0};
    D3DXVECTOR3 lastSentPointer{0, 0, 0};
    D3DXVECTOR3 keyVelocity{0, 0, 0};
    bool bFireLatch = false;
    bool bAltFireLatch = false;
    int32_t keyLatch = 0;
    char asciiLatch = 0;
    float maxPointerSpeed = kMaxPointerSpeed;

    double lastKillTime = 0;
    int32_t killStreak = 0;

private:
    void serverTick();
    void clearFrameInput();
};

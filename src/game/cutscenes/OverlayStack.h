// A numbered sequence of cutscenes played over the game as its current overlay. The
// server creates, registers and types it; each client builds the sequence's
// cutscenes into a queue and plays them in turn (a mouse button or the fire key skips
// one, Escape the whole sequence); once the queue is empty the overlay asks the
// server to close it. The server's copy holds no cutscenes.
#pragma once

#include <cstdint>

#include "engine/net/RPC.h"
#include "game/menus/ContextOverlay.h"

class ContextCutscene;

class OverlayStack : public ContextOverlay {
    QEL_DECLARE_CLASS(OverlayStack)
public:
    // Sequences 1 (new game), 2 to 13 (star system + 1) and 14 (after the victory).
    static constexpr int32_t kFirstType = 1;
    static constexpr int32_t kLastType = 14;

    // Type 0, nothing queued.
    OverlayStack();
    // The queue and every cutscene still in it go.
    ~OverlayStack() override;

    // Sends SetTypeRpc and runs it here.
    void setType(int32_t type);
    // The object fields, then _type; a peer's type outside 1 ... 14 fails the message.
    void netReplicate(Packet& packet) override;
    // Clients only: the sequence's cutscenes into the queue (replacing what it held)
    // and the screen black at once; a type outside 1 ... 14 is fatal.
    void netPostReplicate() override;
    // The overlay's rules, then skips, the next cutscene entered, the top ticked.
    void tickContents(double time, double dt) override;
    // The children, then the top cutscene under its own camera.
    void renderContents() override;
    // The top cutscene's onExit, then the music fades out over a second.
    void onExit(bool removed) override;

    // The first queued cutscene, or null.
    ContextCutscene* top() const;
    // The number of cutscenes still queued.
    int32_t queuedCount() const { return int32_t(queue.count()); }
    static bool isKnownType(int32_t type);

    int32_t _type = 0;
    ContextCutscene* current = nullptr;
    QelBase queue;

    class SetTypeRpc;

private:
    // Every queued cutscene goes, the one playing after its onExit.
    void clearQueue();
};

class OverlayStack::SetTypeRpc : public RPC {
    QEL_DECLARE_CLASS(SetTypeRpc)
public:
    SetTypeRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
    // A type outside 1 ... 14 fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    OverlayStack* target = nullptr;
    int32_t _type = 0;
};

// The small motion controllers a MotionSequencer runs one after another. Each mover
// turns its own progress (alphaDone, 0 not started ... 1 finished) into a position and
// a heading in the sequencer's relative frame, and moves the sequencer's group weight
// from the value it found at its start toward groupAlphaEnd. Movers are replicated:
// the server decides when one is finished, every host computes the motion itself.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"
#include "engine/net/RPC.h"
#include "game/objects/BezierPath.h"
#include "qelplat/d3dx8.h"

class MotionSequencer;
class Packet;

class Mover : public QelBase {
    QEL_DECLARE_CLASS(Mover)
public:
    Mover();
    ~Mover() override;

    // The start of a run: the group weight is taken from the sequencer, and kept as the
    // end weight when none was given. Neither state nor children are ticked.
    void tick(double time, double dt) override;
    // outputPos, outputHeading, groupAlphaStart, groupAlphaEnd, groupAlpha, alphaDone.
    void netReplicate(Packet& packet) override;

    // A mover starts in the tick in which its progress is still exactly 0.
    bool isStarting() const { return alphaDone == 0.0f; }
    // The parent while queued; null when the mover is not in a sequencer.
    MotionSequencer* getSequencer() const;

    // Sends SetAlphaDoneRpc.
    void setAlphaDone(float value);

    D3DXVECTOR3 outputPos{0, 0, 0};
    float outputHeading = 0;
    float alphaDone = 0;
    float groupAlpha = 0;
    float groupAlphaStart = 0;
    // Negative: keep the weight found at the start.
    float groupAlphaEnd = -1;

    class SetAlphaDoneRpc : public TargetRpc<Mover> {
        QEL_DECLARE_CLASS(SetAlphaDoneRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        float _alphaDone = 0;
    };
};

// A mover whose progress grows at `rate` per second, fixed by each kind at its start
// from `speed`: the fraction per second when time based, else units per second along
// the motion.
class SpeedMover : public Mover {
    QEL_DECLARE_CLASS(SpeedMover)
public:
    SpeedMover();
    ~SpeedMover() override;

    // The Mover part, then the progress step.
    void tick(double time, double dt) override;
    // The Mover part, bTimeBased, speed, rate.
    void netReplicate(Packet& packet) override;

    // Sends SetSpeedRpc.
    void setSpeed(float speed, bool bTimeBased);

    bool bTimeBased = false;
    float speed = 0;
    float rate = 0;

    class SetSpeedRpc : public TargetRpc<SpeedMover> {
        QEL_DECLARE_CLASS(SetSpeedRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        float _speed = 0;
        bool _bTimeBased = false;
    };

protected:
    // The rate for a motion of `length` units. A motion of no length (or one that
    // cannot be measured) in distance mode finishes in its first tick.
    void startRate(float length);
    // alphaDone grows by rate x dt up to 1; the group weight follows it.
    void advance(double dt);
};

// A flight along its own Bezier path, given in the relative frame.
class BezierMover : public SpeedMover {
    QEL_DECLARE_CLASS(BezierMover)
public:
    BezierMover();
    ~BezierMover() override;

    // Along the path; fatal without a segment, except on a client (the path is the
    // server's), where the flight waits where its sequencer is.
    void tick(double time, double dt) override;
    // The SpeedMover part, then the path.
    void netReplicate(Packet& packet) override;
    // The path as 32 points placed like the output, white to grey.
    void render() override;

    // Sends AddPointRpc.
    void addPoint(const D3DXVECTOR3& p, const D3DXVECTOR3& t);

    BezierPath path;

    class AddPointRpc : public TargetRpc<BezierMover> {
        QEL_DECLARE_CLASS(AddPointRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        D3DXVECTOR3 p{0, 0, 0};
        D3DXVECTOR3 t{0, 0, 0};
    };
};

// A straight move from where the sequencer is at the start to `posTo`, keeping the
// heading it found.
class MoveToMover : public SpeedMover {
    QEL_DECLARE_CLASS(MoveToMover)
public:
    MoveToMover();
    ~MoveToMover() override;

    void tick(double time, double dt) override;
    // The SpeedMover part, posFrom, posTo.
    void netReplicate(Packet& packet) override;
    // A line from posFrom to posTo (through the group frame when there is a group).
    void render() override;

    // Sends SetupRpc.
    void setup(float speed, bool bTimeBased, const D3DXVECTOR3& posTo);

    D3DXVECTOR3 posFrom{0, 0, 0};
    D3DXVECTOR3 posTo{0, 0, 0};

    class SetupRpc : public TargetRpc<MoveToMover> {
        QEL_DECLARE_CLASS(SetupRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        float _speed = 0;
        bool _bTimeBased = false;
        D3DXVECTOR3 _posTo{0, 0, 0};
    };
};

// An arc of `revolutions` radians around a centre, from where the sequencer is at the
// start. Registered with its set-up call for the wire; the game makes none.
class CircularMover : public SpeedMover {
    QEL_DECLARE_CLASS(CircularMover)
public:
    CircularMover();
    ~CircularMover() override;

    void tick(double time, double dt) override;
    // The SpeedMover part, centerPoint, revolutions, bClockwise, arcRadius, startAngle,
    // endAngle.
    void netReplicate(Packet& packet) override;
    // A line from the centre to the current output.
    void render() override;

    D3DXVECTOR3 centerPoint{0, 0, 0};
    float revolutions = 0;
    bool bClockwise = false;
    float startAngle = 0;
    float endAngle = 0;
    float arcRadius = 0;

    // No sender: kept so that every host knows the class.
    class SetupRpc : public TargetRpc<CircularMover> {
        QEL_DECLARE_CLASS(SetupRpc)
    public:
        // `_revolutions` travels as its four raw bytes; a value that is not finite
        // fails the message.
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        float _speed = 0;
        bool _bTimeBased = false;
        D3DXVECTOR3 _centerPoint{0, 0, 0};
        float _revolutions = 0;
        bool _bClockwise = false;
    };
};

// Holds the sequencer's position and turns the heading; it never finishes, and its
// group weight stays 0.
class SpinMover : public Mover {
    QEL_DECLARE_CLASS(SpinMover)
public:
    SpinMover();
    ~SpinMover() override;

    void tick(double time, double dt) override;
    // The Mover part, rotationRate.
    void netReplicate(Packet& packet) override;

    // Sends SetupRpc.
    void setup(float initialRotation, float rotationRate);

    float rotationRate = 0;

    class SetupRpc : public TargetRpc<SpinMover> {
        QEL_DECLARE_CLASS(SetupRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        float initialRotation = 0;
        float _rotationRate = 0;
    };
};

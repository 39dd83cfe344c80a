// The motion of one enemy: a queue of movers (its children, the first one running)
// whose output becomes an absolute position and heading, either as it is or in the
// frame of an enemy group, blended by the group weight. The server retires finished
// movers and tells every host where to continue from; every host computes the motion
// itself each tick from the same data. The enemy holds its sequencer (it is nobody's
// child), ticks it and places itself at the absolute output.
#pragma once

#include <cstdint>

#include "engine/core/ObjectRef.h"
#include "engine/core/QelBase.h"
#include "engine/media/Interpolated.h"
#include "engine/net/RPC.h"
#include "qelplat/d3dx8.h"

class Mover;
class MotionSequencer;
class Packet;
class Renderable;

// What an object whose frame members follow (an enemy group) offers its members'
// sequencers: its own sequencer, whose absolute heading turns them. The frame's world
// matrix is the object's transform as a Renderable.
class MotionFrameHolder {
public:
    virtual ~MotionFrameHolder() = default;
    virtual MotionSequencer* getMotionSequencer() const = 0;
};

class MotionSequencer : public QelBase {
    QEL_DECLARE_CLASS(MotionSequencer)
public:
    // headingEnum values: how the relative heading follows the mover's heading h.
    enum HeadingMode : int32_t {
        HEADING_ZERO = 0,         // always 0
        HEADING_TILT = 1,         // -0.5 cos h: a sideways tilt
        HEADING_TILT_SMALL = 2,   // -0.25 cos h
        HEADING_FOLLOW = 3,       // h
        HEADING_FOLLOW_NOTURN = 4 // h; a group holding it does not turn itself
    };

    MotionSequencer();
    // The finished-movers node dies with the sequencer.
    ~MotionSequencer() override;

    // On the server a finished current mover is retired first; then the current mover
    // runs and the output is recomputed, on every host.
    void tick(double time, double dt) override;
    // The current mover's debug drawing.
    void render() override;
    // The queued movers, group, headingInterpolator, finishedMovers, absOutputPos,
    // absOutputHeading, relOutputPos, relOutputHeading, groupAlpha, bLooping,
    // bKillWhenDone, headingEnum.
    void netReplicate(Packet& packet) override;

    // The absolute output from the relative one and the group frame.
    void computeOutput();
    // The first queued mover; null when the queue is empty.
    Mover* getCurrentMover() const;
    // The followed group's world matrix; null without a group (or when the group is no
    // Renderable).
    const D3DXMATRIX* getGroupMatrix() const;
    // The absolute heading of the group's own sequencer; 0 when there is none.
    float getGroupHeading() const;
    // A relative point moved toward the group frame by `weight` (limited to [0, 1]),
    // as the absolute output places it.
    D3DXVECTOR3 toAbsolute(const D3DXVECTOR3& rel, float weight) const;
    // The finished-movers node (null before createFinishedList).
    QelBase* getFinishedMovers() const { return finishedMovers.target; }

    // The senders; each runs its call on every host.
    void createFinishedList();
    void clear();
    void setRelOutput(const D3DXVECTOR3& relOutputPos, float relOutputHeading, float groupAlpha);
    void setLooping(bool bLooping);
    void setHeadingEnum(int32_t headingEnum);
    void setKillWhenDone(bool bKillWhenDone);

    ObjectRef group{this};
    D3DXVECTOR3 absOutputPos{0, 0, 0};
    float absOutputHeading = 0;
    D3DXVECTOR3 relOutputPos{0, 0, 0};
    float relOutputHeading = 0;
    float groupAlpha = 0;
    bool bKillWhenDone = false;
    int32_t headingEnum = HEADING_FOLLOW;
    bool bLooping = false;
    InterpolatedAngle headingInterpolator{0, true};
    ObjectRef finishedMovers{this};

    using TargetRpc = ::TargetRpc<MotionSequencer>;

    class CreateFinishedListRpc : public TargetRpc {
        QEL_DECLARE_CLASS(CreateFinishedListRpc)
    public:
        void execute() override;
    };

    class ClearRpc : public TargetRpc {
        QEL_DECLARE_CLASS(ClearRpc)
    public:
        void execute() override;
    };

    class SetRelOutputRpc : public TargetRpc {
        QEL_DECLARE_CLASS(SetRelOutputRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        D3DXVECTOR3 _relOutputPos{0, 0, 0};
        float _relOutputHeading = 0;
        float _groupAlpha = 0;
    };

    class SetLoopingRpc : public TargetRpc {
        QEL_DECLARE_CLASS(SetLoopingRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        bool _bLooping = false;
    };

    class SetHeadingEnumRpc : public TargetRpc {
        QEL_DECLARE_CLASS(SetHeadingEnumRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        int32_t _headingEnum = HEADING_FOLLOW;
    };

    class SetKillWhenDoneRpc : public TargetRpc {
        QEL_DECLARE_CLASS(SetKillWhenDoneRpc)
    public:
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        bool _bKillWhenDone = false;
    };

private:
    // The server's part of the tick: retire a finished mover, continue everywhere from
    // the server's output, and re-queue or drop the finished ones when the queue is empty.
    void retireFinishedMover();
    // relOutputHeading from the mover's heading by headingEnum.
    void followHeading(float h);
};

// The actors of the cutscenes: local drawables (never registered, never replicated)
// that live in a cutscene's scene node and animate themselves in their tick, while
// the script moves them through their position, rotation, scale and the fields below.
#pragma once

#include "engine/media/Interpolated.h"
#include "engine/media/Renderable.h"

class ExhaustSpaceship;
class TaperQuad;
class Texture;

// The hero's ship: one of the frames of "spaceship360" by heading (half a turn of
// frames, the other half mirrored) with its exhaust behind it.
class PropSpaceship : public Renderable {
public:
    PropSpaceship();
    ~PropSpaceship() override;

    void tick(double time, double dt) override;
    // Exhaust, then the ship.
    void render() override;

    // The frame for a heading (any number of turns) and whether it is drawn
    // mirrored, with `frames` skins.
    static int frameForHeading(float heading, int frames, bool& bMirrored);

    InterpolatedValue enginePower{0, 4.0f, true, false}; // 1.0 the normal exhaust
    float heading = 0;                                   // radians; 0 faces right
    Renderable ship;
    ExhaustSpaceship* exhaust = nullptr; // owned
    Texture* frames = nullptr;
};

// The chicken boss of the introduction, bobbing and flapping once a second.
class PropIntroBoss : public Renderable {
public:
    PropIntroBoss();
    ~PropIntroBoss() override;

    void tick(double time, double dt) override;
    // Wings, then the body.
    void render() override;

    D3DXVECTOR3 basePosition{0, 0, 0};
    float baseScale = 1.0f;
    float phase = 0;
    Renderable wings;
    Texture* wingFrames = nullptr;
};

// A comet flying along its heading with a flickering tail; it deletes itself once
// its tail has left the view on the side it is heading for.
class PropComet : public Renderable {
public:
    PropComet(const D3DXVECTOR3& position, float heading, float speed);
    ~PropComet() override;

    void tick(double time, double dt) override;
    // Body, then tail.
    void render() override;

    float heading;
    float speed; // units a second
    float flickerPhase = 0;
    float spinRate = 0;
    Renderable tail;
};

// A flying saucer turning through its frames twice a second.
class PropFlyingSaucer : public Renderable {
public:
    PropFlyingSaucer();
    ~PropFlyingSaucer() override;
    void tick(double time, double dt) override;

    float phase = 0;
    int frame = -1;
    Texture* frames = nullptr;
};

// A lava asteroid drifting at its velocity, turning through its frames.
class PropAsteroidLava : public Renderable {
public:
    PropAsteroidLava(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity);
    ~PropAsteroidLava() override;
    void tick(double time, double dt) override;

    D3DXVECTOR3 velocity;
    float phase = 0;
    float frameRate = 0;
    Texture* frames = nullptr;
};

// A frying pan rocking through its frames and back once a second.
class PropFryingPan : public Renderable {
public:
    PropFryingPan();
    ~PropFryingPan() override;
    void tick(double time, double dt) override;

    float phase = 0;
    Texture* frames = nullptr;
};

// The space burger sign: two pictures taking turns every two seconds.
class PropSpaceBurger : public Renderable {
public:
    PropSpaceBurger();
    ~PropSpaceBurger() override;
    void tick(double time, double dt) override;
    void render() override;
    // Both pictures follow the sign's transform.
    void invalidate() override;

    Renderable sprite0;
    Renderable sprite1;
};

// A fried egg: the white as its own skin, the yolk over it; it spins at spinRate and
// wobbles while wobble dies away.
class PropYolk : public Renderable {
public:
    PropYolk();
    ~PropYolk() override;
    void tick(double time, double dt) override;
    // Yolk, then white (as given).
    void render() override;

    InterpolatedValue spinRate{5, 1.0f, true, false};
    float wobble = 0;
    Renderable yolk;
};

// A tapering, scrolling yolk beam between two points with a flare at each end.
class PropYolkBeam : public Renderable {
public:
    PropYolkBeam();
    ~PropYolkBeam() override;

    // Lays the beam from `from` to `to`, 16 x width wide at its start and 32 x width
    // at its end; set width first.
    void setEnds(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
    void tick(double time, double dt) override;
    // Beam, then the flares.
    void render() override;

    float width = 1.0f;
    float scrollRate = 256.0f;
    float textureOffset = 0;
    float length = 0;
    float startWidth = 16.0f;
    float endWidth = 32.0f;
    TaperQuad* mesh = nullptr; // the owned skin
    Renderable* flareFrom = nullptr; // children
    Renderable* flareTo = nullptr;
};

// The Yolk-Star in one of four stages of construction, with an overlay that slides
// and tints.
class PropIntroYolkStar : public Renderable {
public:
    explicit PropIntroYolkStar(int stage);
    ~PropIntroYolkStar() override;
    void tick(double time, double dt) override;
    // Base, overlay, stage.
    void render() override;
    // The three pictures follow the star's transform.
    void invalidate() override;

    int stage;
    InterpolatedVector overlayOffset{2, 2.0f, true};
    InterpolatedValue overlayTint{2, 0.5f, true, false};
    Renderable base;
    Renderable overlay;
    Renderable stageSprite;
};

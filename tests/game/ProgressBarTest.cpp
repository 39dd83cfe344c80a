// The progress bar: the bar frame cut at the fraction and growing to the right from
// the full bar's left end, clamped, and carried along by the bar's own transform.
#include <gtest/gtest.h>

#include "engine/media/Quad.h"
#include "game/menus/ProgressBar.h"
#include "support/ScreenStackFixture.h"

namespace {

class ProgressBarTest : public test::ScreenStackFixture {
protected:
    void SetUp() override {
        ScreenStackFixture::SetUp();
        // Background 64 x 16 over the top half; the bar 48 x 8 below it.
        texture = new Texture(64, 32);
        static_cast<Quad*>(texture->skins[0])->setPixelRect(PixelRect{0, 0, 16, 64});
        auto* bar = new Quad;
        bar->pTexture = texture;
        bar->setPixelRect(PixelRect{8, 16, 24, 56});
        texture->skins.push_back(bar);
    }
    void TearDown() override {
        delete texture;
        ScreenStackFixture::TearDown();
    }
    static const Quad& barQuad(const ProgressBar& p) { return *static_cast<const Quad*>(p.bar.pSkin); }

    Texture* texture = nullptr;
};

TEST_F(ProgressBarTest, TheBarIsTheFramesLeftPartCutAtTheFraction) {
    ProgressBar p(texture, 0, 1);
    EXPECT_EQ(p.pSkin, texture->skins[0]);
    const auto* full = static_cast<const Quad*>(texture->skins[1]);
    const struct {
        float fraction, width;
    } cases[] = {{0, 0}, {0.25f, 12}, {0.5f, 24}, {1, 48}, {1.5f, 48}, {-0.2f, 0}};
    for (const auto& c : cases) {
        p.setProgress(c.fraction);
        EXPECT_FLOAT_EQ(p.progress, c.fraction);
        const Quad& q = barQuad(p);
        EXPECT_FLOAT_EQ(q.width, c.width) << c.fraction;
        EXPECT_FLOAT_EQ(q.height, 8);
        EXPECT_FLOAT_EQ(q.uLeft, full->uLeft);
        EXPECT_FLOAT_EQ(q.vTop, full->vTop);
        EXPECT_FLOAT_EQ(q.vBottom, full->vBottom);
        // The left end stays where the full bar's is.
        EXPECT_FLOAT_EQ(q.origin.x, -c.width / 2);
        D3DXVECTOR3 left;
        p.bar.local2world(left, D3DXVECTOR3(-c.width / 2, 0, 0));
        EXPECT_NEAR(left.x, -24, 1e-4f) << c.fraction;
    }
}

TEST_F(ProgressBarTest, TheBarFollowsThePositionRotationAndScale) {
    ProgressBar p(texture, -1, 1);
    EXPECT_EQ(p.pSkin, nullptr);
    p.setProgress(1);
    p.setScale(2, 2, 1);
    p.rotation = D3DXVECTOR3(0, 0, 3.14159265f / 2);
    p.setPosition(100, 50, 0);
    // The full bar's left end: 24 units left of the centre, scaled and turned up.
    D3DXVECTOR3 left;
    p.bar.local2world(left, D3DXVECTOR3(-24, 0, 0));
    EXPECT_NEAR(left.x, 100, 1e-3f);
    EXPECT_NEAR(left.y, 50 - 48, 1e-3f);
}

} // namespace

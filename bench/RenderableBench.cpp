// The CPU cost of ticking and drawing a screen of 500 textured renderables on the
// null backend with its rasteriser off: the tree walk, culling, colour stages, the
// world transform set per object and the quad draws; a tenth of the objects move
// each frame, so their transforms and bounds are recomputed.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"
#include "qelplat/media_backend.h"
#include "support/NullEngine.h"

namespace {

constexpr int kObjects = 500;
constexpr int kGroups = 10;

void BM_TickAndDrawRenderables(benchmark::State& state) {
    test::NullEngine engine;
    Qel* qel = engine.qel;
    plat::null::setRasterizer(false);
    {
        Texture texture(32, 32);
        Skin* skin = texture.skins[0];
        Context screen;
        std::vector<Renderable*> objects;
        // Groups of plain objects, each group drawing its members: a tree two levels deep.
        for (int g = 0; g < kGroups; ++g) {
            auto* group = new QelBase;
            screen.addChild(group);
            for (int i = 0; i < kObjects / kGroups; ++i) {
                auto* r = new Renderable;
                r->pSkin = skin;
                const int n = g * (kObjects / kGroups) + i;
                // Some lie outside the view and are culled.
                r->setPosition(float(n % 40) * 25.0f - 500.0f, float(n / 40) * 25.0f - 150.0f, 0);
                r->color = (n % 3) ? 0xFFFFFFFF : 0x80FF8040;
                group->addChild(r);
                objects.push_back(r);
            }
        }
        IDirect3DDevice8* device = qel->graphics->dxDevice;
        int frame = 0;
        for (auto _ : state) {
            ++qel->frameCount;
            for (size_t i = size_t(frame % 10); i < objects.size(); i += 10) {
                Renderable* r = objects[i];
                r->setPosition(r->position.x, r->position.y + ((frame & 1) ? 1.0f : -1.0f), 0);
            }
            screen.tick(0, 0.015);
            device->BeginScene();
            screen.render();
            device->EndScene();
            // The null device records its calls and draws; keep the records short.
            if ((++frame & 63) == 0) {
                plat::null::clearDeviceCalls();
                plat::null::clearDrawRecords();
            }
        }
        state.counters["drawnPerFrame"] =
            benchmark::Counter(double(qel->renderablesDrawn) / double(frame > 0 ? frame : 1));
        screen.destroyChildren();
    }
}
BENCHMARK(BM_TickAndDrawRenderables);

} // namespace

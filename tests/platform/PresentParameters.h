// Presentation parameters the way the graphics owner builds them, for the
// Direct3D backend tests.
#pragma once

#include "qelplat/d3d8.h"

namespace test {

inline D3DPRESENT_PARAMETERS windowedPresentation(UINT width, UINT height) {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    return p;
}

inline D3DPRESENT_PARAMETERS fullScreenPresentation(UINT width, UINT height, UINT interval) {
    D3DPRESENT_PARAMETERS p = windowedPresentation(width, height);
    p.Windowed = FALSE;
    p.FullScreen_PresentationInterval = interval;
    return p;
}

} // namespace test

// Controls of the graphics and audio backends for tests: the null backend's
// adapter, device loss and call record, its audio devices, and a back-buffer
// pixel read that works in both backends.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "qelplat/d3d8.h"

namespace plat {

// The back-buffer pixel (x, y from the top-left) as 0xAARRGGBB; false when the
// device is not ours or the point lies outside the back buffer. The GL backend
// reads the current (not yet presented) frame.
bool readBackBufferPixel(IDirect3DDevice8* device, int x, int y, DWORD* argb);

namespace null {

// Everything below back to its default: the modes and desktop mode listed
// below, the device capabilities of defaultDeviceCaps(), every call succeeding,
// the device not lost, no recorded calls or draws, the rasteriser on,
// Direct3DCreate8 available.
void resetGraphics();

// Adapter of the null Direct3D object. Default modes, all X8R8G8B8 at 60 Hz:
// 640x480, 800x600, 1024x768, 1280x1024; desktop 1280x1024 X8R8G8B8 at 60 Hz.
void setAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);
void setDesktopMode(const D3DDISPLAYMODE& mode);
D3DCAPS8 defaultDeviceCaps();
void setDeviceCaps(const D3DCAPS8& caps);

// Failure injection: Direct3DCreate8 returning null, and the results of the
// adapter's GetDeviceCaps, GetAdapterDisplayMode and CreateDevice (D3D_OK = works).
void setDirect3DAvailable(bool available);
void setGetDeviceCapsResult(HRESULT hr);
void setGetAdapterDisplayModeResult(HRESULT hr);
void setCreateDeviceResult(HRESULT hr);

// Device loss, as a minimised full-screen window causes it: after loseDevice(),
// TestCooperativeLevel gives D3DERR_DEVICELOST (and Reset fails with it); after
// restoreDevice(), D3DERR_DEVICENOTRESET until a Reset succeeds.
void loseDevice();
void restoreDevice();
// Result of every later Reset while set (D3D_OK: Reset works). A failed Reset
// leaves the device waiting for a reset.
void setResetResult(HRESULT hr);
// Result of every later Present while set (D3D_OK: Present works).
void setPresentResult(HRESULT hr);

// What the engine asked of the null device.
struct DeviceCreation {
    D3DDEVTYPE type;
    HWND focusWindow;
    DWORD behaviorFlags;
    D3DPRESENT_PARAMETERS params;
};
// The last successful CreateDevice; false when none since resetGraphics().
bool lastDeviceCreation(DeviceCreation* creation);
// Parameters of the last successful Reset; false when none.
bool lastResetParameters(D3DPRESENT_PARAMETERS* params);
// Calls of the null devices in order, one text each, e.g. "Clear(0,0x1,0xff102030)",
// "SetRenderState(27,1)", "SetTextureStageState(0,1,4)", "Present", "Reset(ok)",
// "SetTexture(0,texture)", "SetStreamSource(0,buffer,24)", "DrawPrimitive(5,0,2)",
// "CreateTexture(256,256,1,0x0,21,1)" (width, height, levels, usage, format, pool),
// "CreateVertexBuffer(96,0x8,0x142,1)" (length, usage, FVF, pool),
// "CreateImageSurface(800,600,21)", "GetBackBuffer(0)", "CopyRects(1)".
std::vector<std::string> deviceCalls();
void clearDeviceCalls();

// A vertex as a draw of a null device read it: position (rhw 1 for untransformed
// vertices), diffuse colour (white without one), the stage's texture coordinates.
struct DrawnVertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
// A DrawPrimitive that a null device accepted, with the states it was drawn with.
// Draws happen only between BeginScene and EndScene, as Direct3D requires.
struct DrawRecord {
    D3DPRIMITIVETYPE type;
    UINT startVertex;
    UINT primitiveCount;
    DWORD fvf;
    UINT stride;
    std::vector<DrawnVertex> vertices; // the vertices the draw used, first to last
    const IDirect3DBaseTexture8* texture; // stage 0 then; for comparison only
    D3DMATRIX world, view, projection;
    std::array<DWORD, 256> renderStates;
    std::array<DWORD, 32> stage0;

    DWORD renderState(D3DRENDERSTATETYPE state) const { return renderStates[state]; }
    DWORD stageState(D3DTEXTURESTAGESTATETYPE state) const { return stage0[state]; }
};
// The draws since the last clear, oldest first (the last 65536 are kept).
std::vector<DrawRecord> drawRecords();
void clearDrawRecords();
// Whether the null devices rasterise their draws into the back buffer, so that
// readBackBufferPixel sees them (on by default; off for tests that draw a lot).
void setRasterizer(bool enabled);
// Result of every later call of that name on the null devices, their resources and
// the D3DX helpers working on them, while set (D3D_OK: the call works again):
// "CreateTexture", "CreateVertexBuffer", "CreateImageSurface", "GetBackBuffer",
// "CopyRects", "DrawPrimitive", "GetSurfaceLevel", "LockRect", "Lock",
// "D3DXLoadSurfaceFromMemory", "D3DXLoadSurfaceFromSurface".
void setCallResult(const std::string& call, HRESULT hr);
// The last gamma ramp set; false when none.
bool lastGammaRamp(D3DGAMMARAMP* ramp);

// Audio outputs of the null backend, listed as devices 1..n after the no-sound
// device 0; the default one is flagged BASS_DEVICE_DEFAULT. None by default.
struct AudioDevice {
    std::string name;
    std::string driver;
    bool isDefault;
};
void setAudioDevices(const std::vector<AudioDevice>& devices);
// No audio devices, library not started, global volumes 10000.
void resetAudio();

} // namespace null
} // namespace plat

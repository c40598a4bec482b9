/*
 * Builds the Direct3D 8 display in a fixed chain and takes it down again. Init runs the steps in
 * order, each using what the one before it made, and stops at the first that fails. What was made
 * up to then stays in the members until ReleaseAll, which clears every pointer so that Init can
 * run again in the other display mode. The set-up steps here also record their name in errorText
 * for the caller to show.
 */
#include "graphics/d3d_context.h"

#include <cstring>

namespace {

constexpr D3DCOLOR kStartBlue = 0xFF0000FF;

void SetText(char (&text)[256], const char* value) {
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    std::strncpy(text, value, sizeof text - 1);
    text[sizeof text - 1] = '\0';
}

// Takes the pointer by reference and clears it, so a second ReleaseAll, such as the destructor's,
// finds nothing left to release.
template <typename T>
void ReleaseOnce(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

D3DContext::D3DContext()
    : direct3d(nullptr),
      device(nullptr),
      backBuffer(nullptr),
      boardSurface(nullptr),
      surfaces{},
      textures{},
      window(nullptr),
      errorText{},
      sprite(nullptr) {
    SetText(errorText, "No Error");
}

D3DContext::~D3DContext() {
    ReleaseAll();
}

void D3DContext::SetWindow(HWND newWindow) {
    window = newWindow;
}

// Call ReleaseAll before calling this again: the steps overwrite their pointers without releasing
// the old objects.
HRESULT D3DContext::Init(bool windowed) {
    HRESULT result = CreateD3DObject();
    if (result != 0)
        return result;
    result = CheckDisplayMode();
    if (result != 0)
        return result;
    result = CreateD3DDevice(windowed);
    if (result != 0)
        return result;
    result = LoadImages();
    if (result != 0)
        return result;

    // GetBackBuffer adds a reference of its own, which ReleaseAll has to give back.
    result = device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kStartBlue, 0.0f, 0);
    // The sprite's result is not part of the return value; IsReady tests the pointer before
    // anything is drawn.
    D3DXCreateSprite(device, &sprite);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return result;
}

HRESULT D3DContext::CreateD3DObject() {
    direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (direct3d == nullptr) {
        // 0x92 is the typographic apostrophe in the box's Windows-1252 text.
        MessageBoxA(window, "Couldn\x92t create DirectX object.", "DirectX Error", MB_OK);
        SetText(errorText, "CreateD3DObject()");
        return E_FAIL;
    }
    return 0;
}

HRESULT D3DContext::CheckDisplayMode() {
    // Always asks for the full-screen mode, also before a windowed set-up.
    HRESULT result = direct3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                               D3DFMT_X8R8G8B8, FALSE);
    if (result != 0) {
        MessageBoxA(window, "The required display mode is             not available on this system.",
                    "DirectX Error", MB_OK);
        SetText(errorText, "CheckDisplayMode()");
        return result;
    }
    return 0;
}

HRESULT D3DContext::CreateD3DDevice(bool windowed) {
    D3DPRESENT_PARAMETERS parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    // With DISCARD the back buffer's contents are undefined after each Present, so a frame cannot
    // build on the picture before it.
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = windowed ? 1 : 0;
    parameters.EnableAutoDepthStencil = FALSE;
    parameters.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    parameters.Flags = 0;
    parameters.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    HRESULT result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device);
    if (FAILED(result)) {
        MessageBoxA(window, "Failed to create Direct3D device.", "DirectX Error", MB_OK);
        SetText(errorText, "CreateD3DDevice()");
    }
    return result;
}

void D3DContext::ResetErrorText() {
    SetText(errorText, "No Error");
}

// What the device made goes before the device, and the device before the Direct3D object that made
// it.
void D3DContext::ReleaseAll() {
    ReleaseOnce(backBuffer);
    ReleaseOnce(boardSurface);
    for (IDirect3DSurface8*& surface : surfaces) ReleaseOnce(surface);
    for (IDirect3DTexture8*& texture : textures) ReleaseOnce(texture);
    ReleaseOnce(sprite);
    ReleaseOnce(device);
    ReleaseOnce(direct3d);
}

// Owns every display object: set-up, release, and the picture slots.
#pragma once

#include "platform/d3dx8.h"

constexpr int kSurfaceSlots = 27;
constexpr int kTextureSlots = 22;

class D3DContext {
public:
    D3DContext();
    ~D3DContext();
    D3DContext(const D3DContext&) = delete;
    D3DContext& operator=(const D3DContext&) = delete;

    void SetWindow(HWND window);
    HRESULT Init(bool windowed);
    HRESULT CreateD3DObject();
    HRESULT CheckDisplayMode();
    HRESULT CreateD3DDevice(bool windowed);
    HRESULT LoadImages();  // graphics/image_catalogue.cpp
    void ReleaseAll();
    // Back to "No Error", for a game started again in the same process.
    void ResetErrorText();

    IDirect3DDevice8* GetDevice() const { return device; }
    IDirect3DSurface8* GetBackBuffer() const { return backBuffer; }
    const char* GetErrorText() const { return errorText; }
    ID3DXSprite* GetSprite() const { return sprite; }
    IDirect3DSurface8* GetBoardSurface() const;
    IDirect3DSurface8* GetSurface(int slot) const;
    IDirect3DTexture8* GetTexture(int slot) const;

    // Device, back buffer and sprite all exist: drawing may go ahead.
    bool IsReady() const { return device != nullptr && backBuffer != nullptr && sprite != nullptr; }

private:
    IDirect3D8* direct3d;
    IDirect3DDevice8* device;
    IDirect3DSurface8* backBuffer;
    IDirect3DSurface8* boardSurface;
    IDirect3DSurface8* surfaces[kSurfaceSlots];
    IDirect3DTexture8* textures[kTextureSlots];
    HWND window;
    char errorText[256];
    ID3DXSprite* sprite;
};

// The D3DX8 helpers the game uses: sprites, pictures from bitmap resources,
// and the start-up failure report.
#pragma once

#include "platform/d3d8.h"

#define D3DX_DEFAULT 0xFFFFFFFFu

struct D3DXVECTOR2 {
    float x, y;
};
struct D3DXIMAGE_INFO;
struct PALETTEENTRY;

struct ID3DXSprite : IUnknown {
    // Blends the source rectangle of the texture over the back buffer by the
    // texture's alpha, unscaled, with its top-left corner at *translation.
    virtual HRESULT Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                         const D3DXVECTOR2* rotationCenter, float rotation, const D3DXVECTOR2* translation,
                         D3DCOLOR color) = 0;
};

HRESULT D3DXCreateSprite(IDirect3DDevice8* device, ID3DXSprite** sprite);

// Pixels equal to colorKey (compared as opaque colours) become fully transparent.
HRESULT D3DXCreateTextureFromResourceExA(IDirect3DDevice8* device, HMODULE module, LPCSTR resource,
                                         UINT width, UINT height, UINT mipLevels, DWORD usage,
                                         D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                         IDirect3DTexture8** texture);

HRESULT D3DXLoadSurfaceFromResourceA(IDirect3DSurface8* destination, const PALETTEENTRY* destinationPalette,
                                     const RECT* destinationRect, HMODULE module, LPCSTR resource,
                                     const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* sourceInfo);

// Shows a box naming the file, the line, the result code and the message when
// popup is TRUE; returns hr.
HRESULT DXTraceA(const char* file, DWORD line, HRESULT hr, const char* message, BOOL popup);

/*
 * Fills the picture slots from the program's own bitmap resources and hands them out by number.
 * LoadImages needs the device, so Init calls it after CreateD3DDevice. Textures are created and
 * loaded in one call, while surfaces are first created at their catalogue size and then filled.
 */
#include "graphics/image_catalogue.h"

#include "graphics/d3d_context.h"

namespace {
constexpr D3DCOLOR kCyanKey = 0x0000FFFF;
}

HRESULT D3DContext::LoadImages() {
    HMODULE module = GetModuleHandleA(nullptr);
    // One running result, overwritten by every call: only the last load counts.
    HRESULT result = 0;
    for (int slot = 0; slot < kTextureSlots; ++slot) {
        result = D3DXCreateTextureFromResourceExA(device, module, MAKEINTRESOURCE(kTextureBitmap[slot]),
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, kCyanKey,
                                                  nullptr, nullptr, &textures[slot]);
    }
    // The surfaces share the back buffer's X8R8G8B8 format because CopyRects, which draws them,
    // does not convert between formats.
    result = device->CreateImageSurface(kBoardSize.width, kBoardSize.height, D3DFMT_X8R8G8B8, &boardSurface);
    for (int slot = 0; slot < kSurfaceSlots; ++slot) {
        result = device->CreateImageSurface(kSurfaceSize[slot].width, kSurfaceSize[slot].height,
                                            D3DFMT_X8R8G8B8, &surfaces[slot]);
    }
    result = D3DXLoadSurfaceFromResourceA(boardSurface, nullptr, nullptr, module,
                                          MAKEINTRESOURCE(kBoardBitmap), nullptr, D3DX_DEFAULT, 0, nullptr);
    for (int slot = 0; slot < kSurfaceSlots; ++slot) {
        result = D3DXLoadSurfaceFromResourceA(surfaces[slot], nullptr, nullptr, module,
                                              MAKEINTRESOURCE(kSurfaceBitmap[slot]), nullptr, D3DX_DEFAULT, 0,
                                              nullptr);
    }
    return result;
}

IDirect3DSurface8* D3DContext::GetBoardSurface() const {
    return boardSurface;
}

// A slot outside 0..26 yields the board: both 27 and -1 do. The result can still be null before a
// set-up or after ReleaseAll.
IDirect3DSurface8* D3DContext::GetSurface(int slot) const {
    if (slot >= 0 && slot < kSurfaceSlots)
        return surfaces[slot];
    return boardSurface;
}

// A slot outside 0..21 falls back to texture 4, the shared shield tokens.
IDirect3DTexture8* D3DContext::GetTexture(int slot) const {
    if (slot >= 0 && slot < kTextureSlots)
        return textures[slot];
    return textures[4];
}

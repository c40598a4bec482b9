// The Direct3D 8 objects the game uses, as small reference-counted abstract
// structs. Only the methods the game calls exist; all of them are served by
// one software compositor shared by both backends.
#pragma once

#include "platform/win32.h"

typedef uint32_t D3DCOLOR;

enum D3DFORMAT : uint32_t {
    // As a back buffer format, CreateDevice accepts this for a windowed device only.
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
};
enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1 };
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1 };
enum D3DBACKBUFFER_TYPE : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1 };

// Direct3DCreate8 returns null for any other number.
#define D3D_SDK_VERSION 220
#define D3DADAPTER_DEFAULT 0
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCLEAR_TARGET 0x00000001u
#define D3DPRESENT_RATE_DEFAULT 0
#define D3DPRESENT_INTERVAL_DEFAULT 0
// The top bit is set, so the cast yields a negative HRESULT, the mark of a failure.
#define D3DERR_NOTAVAILABLE (static_cast<HRESULT>(0x8876086Au))
#define D3DERR_INVALIDCALL (static_cast<HRESULT>(0x8876086Cu))
#define D3DXERR_INVALIDDATA (static_cast<HRESULT>(0x88760B59u))

// CreateDevice reads a zero width or height as 640 or 480, refuses sizes above 16384, and falls
// back to the focus window when hDeviceWindow is null. It writes BackBufferCount back as 1.
struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

// x2 and y2 lie just outside the rectangle, as right and bottom do in RECT.
struct D3DRECT {
    LONG x1, y1, x2, y2;
};
struct RGNDATA;

// An object starts with one reference, owned by whoever created it; the Release that brings the
// count to zero deletes it.
struct IUnknown {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so that holders of an interface pointer cannot delete it and bypass the count.
    virtual ~IUnknown() = default;
};

struct IDirect3DSurface8 : IUnknown {};
struct IDirect3DTexture8 : IUnknown {};

struct IDirect3DDevice8 : IUnknown {
    // Adds a reference that the caller must release.
    virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) = 0;
    // Does nothing without D3DCLEAR_TARGET. A zero count or null rects clears the whole buffer; z
    // and stencil are ignored.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                       IDirect3DSurface8** surface) = 0;
    // Null sourceRects or a zero count copies the whole source. With null destinationPoints, each
    // rectangle keeps its own position.
    virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                              IDirect3DSurface8* destination, const POINT* destinationPoints) = 0;
    virtual HRESULT EndScene() = 0;
    // All four arguments must be null; only whole frames are presented.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND overrideWindow,
                            const RGNDATA* dirtyRegion) = 0;
};

struct IDirect3D8 : IUnknown {
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

// Empty when no display can be had.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

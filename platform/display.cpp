#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/backend.h"
#include "platform/d3dx8.h"
#include "platform/media.h"
#include "platform/text.h"
#include "platform/unsupported.h"

namespace platform {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

int live[kObjectKinds];

// One reference count and one live count per object, as COM objects have.
template <typename Interface, ObjectKind Kind>
struct Counted : Interface {
    Counted() { ++live[Kind]; }
    ~Counted() override { --live[Kind]; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    ULONG references = 1;
};

// A picture's pixels are shared by every object showing it (pixel_sink.h);
// an object drawn into gets a copy of its own first. An image surface gets
// its (black) pixels only when first used: most are filled from a picture
// at once, and would be cleared for nothing.
struct Pixels {
    const PixelBuffer& Read() const {
        if (shared)
            return *shared;
        Allocate();
        return own;
    }
    PixelBuffer& Write() {
        if (shared) {
            own = *shared;
            shared.reset();
            sink = nullptr;
        }
        Allocate();
        return own;
    }
    void Allocate() const {
        if (sink == nullptr)
            return;
        sink->Make(own, width, height);
        sink = nullptr;
    }
    // Pixels to come, of this size, made by this sink when first used.
    void Later(PixelSink& maker, int w, int h) {
        sink = &maker;
        width = w;
        height = h;
    }
    // The size the object has or will have.
    int Width() const { return shared ? shared->width : sink ? width : own.width; }
    int Height() const { return shared ? shared->height : sink ? height : own.height; }

    mutable PixelBuffer own;
    std::shared_ptr<const PixelBuffer> shared;
    mutable PixelSink* sink = nullptr;
    int width = 0, height = 0;
};

struct Surface final : Counted<IDirect3DSurface8, kSurface> {
    Pixels pixels;
};

struct Texture final : Counted<IDirect3DTexture8, kTexture> {
    Pixels pixels;
};

struct Direct3D;
struct Device;
Device* currentDevice = nullptr;
// The last device's back buffer, for the next device: a mode switch, or a
// tool starting the game again and again, clears it rather than mapping
// and clearing fresh memory.
PixelBuffer spareBackBuffer;

Surface* AsSurface(IDirect3DSurface8* surface) {
    return static_cast<Surface*>(surface);
}
Texture* AsTexture(IDirect3DTexture8* texture) {
    return static_cast<Texture*>(texture);
}

RECT Whole(const PixelBuffer& buffer) {
    return RECT{0, 0, buffer.width, buffer.height};
}

struct Device final : Counted<IDirect3DDevice8, kDevice> {
    Device(IDirect3D8* owner, HWND target, bool isWindowed, int width, int height)
        : direct3d(owner), window(target), windowed(isWindowed), backBuffer(new Surface) {
        direct3d->AddRef();
        PixelBuffer& pixels = backBuffer->pixels.own;
        if (spareBackBuffer.width == width && spareBackBuffer.height == height) {
            pixels = std::move(spareBackBuffer);
            std::memset(pixels.pixels.data(), 0, pixels.pixels.size() * sizeof(uint32_t));
        } else {
            pixels.Resize(width, height);
        }
        currentDevice = this;
    }
    ~Device() override {
        if (currentDevice == this)
            currentDevice = nullptr;
        if (backBuffer->references == 1)
            spareBackBuffer = std::move(backBuffer->pixels.own);
        backBuffer->Release();
        direct3d->Release();
    }

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) override {
        if (out == nullptr || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
            return D3DERR_INVALIDCALL;
        backBuffer->AddRef();
        *out = backBuffer;
        return S_OK;
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) override {
        if (!(flags & D3DCLEAR_TARGET))
            return S_OK;
        PixelSink& sink = backend::Pixels();
        PixelBuffer& target = backBuffer->pixels.Write();
        uint32_t colour = color & 0xFFFFFF;  // the back buffer keeps no alpha
        if (count == 0 || rects == nullptr) {
            sink.Fill(target, Whole(target), colour);
            return S_OK;
        }
        for (DWORD i = 0; i < count; ++i)
            sink.Fill(target, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, colour);
        return S_OK;
    }

    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** out) override {
        if (out == nullptr)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (width == 0 || height == 0 || width > 16384 || height > 16384)
            return D3DERR_INVALIDCALL;
        if (format != D3DFMT_X8R8G8B8)
            TW_UNSUPPORTED("image surfaces other than X8R8G8B8");
        auto* surface = new Surface;
        surface->pixels.Later(backend::Pixels(), static_cast<int>(width), static_cast<int>(height));
        *out = surface;
        return S_OK;
    }

    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                      IDirect3DSurface8* destination, const POINT* destinationPoints) override {
        if (source == nullptr || destination == nullptr)
            return D3DERR_INVALIDCALL;
        PixelSink& sink = backend::Pixels();
        const PixelBuffer& from = AsSurface(source)->pixels.Read();
        PixelBuffer& to = AsSurface(destination)->pixels.Write();
        if (sourceRects == nullptr || count == 0) {
            POINT at = destinationPoints != nullptr ? destinationPoints[0] : POINT{0, 0};
            sink.Copy(from, Whole(from), to, at.x, at.y);
            return S_OK;
        }
        for (UINT i = 0; i < count; ++i) {
            // Without points each rectangle lands where it was.
            POINT at = destinationPoints != nullptr ? destinationPoints[i]
                                                    : POINT{sourceRects[i].left, sourceRects[i].top};
            sink.Copy(from, sourceRects[i], to, at.x, at.y);
        }
        return S_OK;
    }

    // The game ends a scene after each sprite without beginning one; nothing to finish.
    HRESULT EndScene() override { return S_OK; }

    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND overrideWindow,
                    const RGNDATA* dirtyRegion) override {
        if (sourceRect != nullptr || destRect != nullptr || overrideWindow != nullptr ||
            dirtyRegion != nullptr)
            TW_UNSUPPORTED("partial presentation");
        const PixelBuffer& frame = backBuffer->pixels.Read();
        backend::PresentFrame(window, frame.pixels.data(), frame.width, frame.height);
        return S_OK;
    }

    IDirect3D8* direct3d;
    HWND window;
    bool windowed;
    Surface* backBuffer;
};

struct Direct3D final : Counted<IDirect3D8, kDirect3D> {
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL) override {
        if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        if (backend::Refuses(SetupStep::CheckDisplayMode))
            return D3DERR_NOTAVAILABLE;
        if (displayFormat != D3DFMT_X8R8G8B8 || backBufferFormat != D3DFMT_X8R8G8B8)
            return D3DERR_NOTAVAILABLE;
        return S_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** out) override {
        if (out == nullptr)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (parameters == nullptr || adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        if (parameters->BackBufferCount > 1 || parameters->EnableAutoDepthStencil)
            TW_UNSUPPORTED("more than one back buffer, or a depth buffer");
        bool windowed = parameters->Windowed != FALSE;
        D3DFORMAT format = parameters->BackBufferFormat;
        if (format != D3DFMT_X8R8G8B8 && !(windowed && format == D3DFMT_UNKNOWN))
            return D3DERR_NOTAVAILABLE;
        if (backend::Refuses(SetupStep::CreateD3DDevice))
            return D3DERR_NOTAVAILABLE;
        int width =
            parameters->BackBufferWidth != 0 ? static_cast<int>(parameters->BackBufferWidth) : kDefaultWidth;
        int height = parameters->BackBufferHeight != 0 ? static_cast<int>(parameters->BackBufferHeight)
                                                       : kDefaultHeight;
        if (width > 16384 || height > 16384)
            return D3DERR_INVALIDCALL;
        HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
        parameters->BackBufferCount = 1;
        *out = new Device(this, window, windowed, width, height);
        backend::DisplayModeSet(window, windowed);
        return S_OK;
    }
};

struct Sprite final : Counted<ID3DXSprite, kSprite> {
    explicit Sprite(Device* owner) : device(owner) { device->AddRef(); }
    ~Sprite() override { device->Release(); }

    HRESULT Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                 const D3DXVECTOR2* rotationCenter, float rotation, const D3DXVECTOR2* translation,
                 D3DCOLOR color) override {
        if (texture == nullptr)
            return D3DERR_INVALIDCALL;
        if ((scaling != nullptr && (scaling->x != 1.0f || scaling->y != 1.0f)) || rotation != 0.0f)
            TW_UNSUPPORTED("scaled or rotated sprites");
        if (color != 0xFFFFFFFFu)
            TW_UNSUPPORTED("tinted sprites");
        (void)rotationCenter;  // no rotation, so no centre to turn about
        const PixelBuffer& from = AsTexture(texture)->pixels.Read();
        RECT rect = sourceRect != nullptr ? *sourceRect : Whole(from);
        LONG x = 0, y = 0;
        if (translation != nullptr) {
            // Pixel centres: a whole-number translation lands exactly on its pixel.
            x = static_cast<LONG>(std::lround(translation->x));
            y = static_cast<LONG>(std::lround(translation->y));
        }
        backend::Pixels().Blend(from, rect, device->backBuffer->pixels.Write(), x, y);
        return S_OK;
    }

    Device* device;
};

int ResourceNumber(LPCSTR resource) {
    if (resource == nullptr || !IS_INTRESOURCE(resource))
        return -1;  // pictures by name: the game has none
    return static_cast<int>(reinterpret_cast<uintptr_t>(resource));
}

// The picture in an object of the given size: shared at its own size,
// scaled into pixels of the object's own otherwise.
void Fit(PixelSink& sink, std::shared_ptr<const PixelBuffer> picture, int width, int height, Pixels* out) {
    if (width == picture->width && height == picture->height) {
        out->shared = std::move(picture);
        out->sink = nullptr;
        return;
    }
    PixelBuffer& own = out->Write();
    if (own.width != width || own.height != height)
        sink.Make(own, width, height);
    ScaleNearest(*picture, own);
}

// A picture load, refused when a test has planned it for this picture.
std::shared_ptr<const PixelBuffer> LoadPicture(PixelSink& sink, int id, PictureUse use, uint32_t colourKey) {
    if (backend::Refuses(SetupStep::LoadImages, id))
        return nullptr;
    return sink.Picture(id, use, colourKey);
}

}  // namespace

int LiveCount(ObjectKind kind) {
    return live[kind];
}

const PixelBuffer* CurrentBackBuffer() {
    return currentDevice != nullptr ? &currentDevice->backBuffer->pixels.Read() : nullptr;
}

bool CurrentDeviceFullScreen() {
    return currentDevice != nullptr && !currentDevice->windowed;
}

}  // namespace platform

using namespace platform;

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    if (!backend::DisplayAvailable() || backend::Refuses(SetupStep::CreateD3DObject))
        return nullptr;
    return new Direct3D;
}

HRESULT D3DXCreateSprite(IDirect3DDevice8* device, ID3DXSprite** sprite) {
    if (device == nullptr || sprite == nullptr)
        return D3DERR_INVALIDCALL;
    *sprite = new Sprite(static_cast<Device*>(device));
    return S_OK;
}

HRESULT D3DXCreateTextureFromResourceExA(IDirect3DDevice8* device, HMODULE, LPCSTR resource, UINT width,
                                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL,
                                         DWORD, DWORD, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo,
                                         PALETTEENTRY* palette, IDirect3DTexture8** texture) {
    if (texture == nullptr)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    if (mipLevels != 1 || usage != 0)
        TW_UNSUPPORTED("textures with mipmaps or a usage");
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_UNKNOWN)
        TW_UNSUPPORTED("textures other than A8R8G8B8");
    if (sourceInfo != nullptr || palette != nullptr)
        TW_UNSUPPORTED("image information and palettes");
    PixelSink& sink = backend::Pixels();
    auto picture = LoadPicture(sink, ResourceNumber(resource), PictureUse::Texture, colorKey);
    if (picture == nullptr)
        return D3DXERR_INVALIDDATA;
    auto* created = new Texture;
    int w = width == 0 || width == D3DX_DEFAULT ? picture->width : static_cast<int>(width);
    int h = height == 0 || height == D3DX_DEFAULT ? picture->height : static_cast<int>(height);
    Fit(sink, std::move(picture), w, h, &created->pixels);
    *texture = created;
    return S_OK;
}

HRESULT D3DXLoadSurfaceFromResourceA(IDirect3DSurface8* destination, const PALETTEENTRY* destinationPalette,
                                     const RECT* destinationRect, HMODULE, LPCSTR resource,
                                     const RECT* sourceRect, DWORD, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* sourceInfo) {
    if (destination == nullptr)
        return D3DERR_INVALIDCALL;
    if (destinationPalette != nullptr || sourceInfo != nullptr)
        TW_UNSUPPORTED("palettes and image information");
    if (destinationRect != nullptr || sourceRect != nullptr)
        TW_UNSUPPORTED("loading part of a surface");
    PixelSink& sink = backend::Pixels();
    auto picture = LoadPicture(sink, ResourceNumber(resource), PictureUse::Surface, colorKey);
    if (picture == nullptr)
        return D3DXERR_INVALIDDATA;
    Pixels& target = AsSurface(destination)->pixels;
    if (picture->width == 0 && target.Width() != 0)
        return S_OK;  // no pixels to fill it with
    Fit(sink, std::move(picture), target.Width(), target.Height(), &target);
    return S_OK;
}

HRESULT DXTraceA(const char* file, DWORD line, HRESULT hr, const char* message, BOOL popup) {
    if (popup) {
        char text[1024];
        std::snprintf(text, sizeof text, "File: %s\nLine: %u\nError code: 0x%08X\n%s",
                      file != nullptr ? file : "", static_cast<unsigned>(line), static_cast<unsigned>(hr),
                      message != nullptr ? message : "");
        backend::ShowTrace(Utf8FromWindows1252(text), Utf8FromWindows1252(message));
    }
    return hr;
}

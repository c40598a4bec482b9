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
#include "platform/redraw.h"
#include "platform/text.h"
#include "platform/unsupported.h"

namespace platform {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

int live[kObjectKinds];

// What an object's pixels hold, numbered afresh at every change: two draws
// of the same number, rectangle and place put the same pixels.
uint64_t contentNumbers = 0;
uint64_t NewContent() {
    return ++contentNumbers;
}

// Composes whatever draws wait for a present (redraw.h). Before a picture
// they read is changed or let go, and before the back buffer is read.
void ComposeWaiting();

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
        content = NewContent();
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
        content = NewContent();
    }
    // The size the object has or will have.
    int Width() const { return shared ? shared->width : sink ? width : own.width; }
    int Height() const { return shared ? shared->height : sink ? height : own.height; }

    mutable PixelBuffer own;
    std::shared_ptr<const PixelBuffer> shared;
    mutable PixelSink* sink = nullptr;
    int width = 0, height = 0;
    uint64_t content = NewContent();
};

struct Device;

struct Surface final : Counted<IDirect3DSurface8, kSurface> {
    ~Surface() override { ComposeWaiting(); }
    Pixels pixels;
    Device* backBufferOf = nullptr;
};

struct Texture final : Counted<IDirect3DTexture8, kTexture> {
    ~Texture() override { ComposeWaiting(); }
    Pixels pixels;
};

struct Direct3D;
Device* currentDevice = nullptr;

// The draws into one device's back buffer since it was last composed, and
// the draws it was last composed from (redraw.h). One list of each for the
// program: a device that draws first composes what another left waiting.
std::vector<Draw> waiting, composed;
Device* waitingDevice = nullptr;
Device* composedDevice = nullptr;  // null: the next composition covers the whole screen
bool wholeFrames = false;          // every draw composed at once, the whole frame each time
// The last device's back buffer, for the next device: a mode switch, or a
// tool starting the game again and again, clears it rather than mapping
// and clearing fresh memory.
PixelBuffer spareBackBuffer;
bool spareBlack = false;  // nothing was ever drawn into it: no need to clear it again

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
        backBuffer->backBufferOf = this;
        PixelBuffer& pixels = backBuffer->pixels.own;
        if (spareBackBuffer.width == width && spareBackBuffer.height == height) {
            pixels = std::move(spareBackBuffer);
            spareBackBuffer = PixelBuffer{};  // a second device at once gets its own
            if (!spareBlack)
                std::memset(pixels.pixels.data(), 0, pixels.pixels.size() * sizeof(uint32_t));
            spareBlack = false;
        } else {
            pixels.Resize(width, height);
        }
        changed.Add(Screen());
        // Room for every frame's draws, so that playing allocates nothing.
        waiting.reserve(1024);
        composed.reserve(1024);
        currentDevice = this;
    }
    ~Device() override {
        if (waitingDevice == this)
            ComposeWaiting();
        if (composedDevice == this)
            composedDevice = nullptr;
        if (currentDevice == this)
            currentDevice = nullptr;
        backBuffer->backBufferOf = nullptr;
        if (backBuffer->references == 1) {
            spareBackBuffer = std::move(backBuffer->pixels.own);
            spareBlack = !drawnInto;
        }
        backBuffer->Release();
        direct3d->Release();
    }

    Box Screen() const {
        const PixelBuffer& pixels = backBuffer->pixels.own;
        return Box{0, 0, pixels.width, pixels.height};
    }

    // Draws into the back buffer wait for the present when they would be
    // composed there; the sinks that show nothing take them at once.
    bool Deferring(PixelSink& sink) const { return !wholeFrames && &sink == &ComposedPixels(); }

    void Wait(const Draw& draw) {
        if (draw.span.Empty())
            return;
        if (waitingDevice != this) {
            ComposeWaiting();
            waitingDevice = this;
        }
        waiting.push_back(draw);
    }

    // The waiting draws into the back buffer, inside what they change only.
    void Compose() {
        drawnInto = true;
        waitingDevice = nullptr;
        Cull(waiting);
        Region now;
        if (composedDevice != this)
            now.Add(Screen());
        else
            AddChanges(composed, waiting, now);
        ComposeInside(waiting, now, backBuffer->pixels.own);
        changed.Add(now);
        std::swap(composed, waiting);
        waiting.clear();
        composedDevice = this;
    }

    // The back buffer written other than by waiting draws: the last draws no
    // longer tell what it holds.
    void Overwritten() {
        drawnInto = true;
        if (composedDevice == this)
            composedDevice = nullptr;
        changed.Add(Screen());
    }

    PixelBuffer& WriteDirectly() {
        ComposeWaiting();
        Overwritten();
        return backBuffer->pixels.Write();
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
        if (&sink == &NoPixels())
            return S_OK;                     // nothing to draw into, nothing to keep track of
        uint32_t colour = color & 0xFFFFFF;  // the back buffer keeps no alpha
        if (Deferring(sink)) {
            const PixelBuffer& target = backBuffer->pixels.own;
            auto fill = [&](const RECT& rect) {
                Wait(Draw{Draw::Fill, nullptr, colour,
                          Clip(rect, target.width, target.height, rect.left, rect.top, target.width,
                               target.height)});
            };
            if (count == 0 || rects == nullptr)
                fill(RECT{0, 0, target.width, target.height});
            for (DWORD i = 0; rects != nullptr && i < count; ++i)
                fill(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
            return S_OK;
        }
        PixelBuffer& target = WriteDirectly();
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
        if (&sink == &NoPixels())
            return S_OK;
        Surface* sourceSurface = AsSurface(source);
        Surface* target = AsSurface(destination);
        // A back buffer as the source is read as it stands, at once.
        if (target == backBuffer && sourceSurface->backBufferOf == nullptr && Deferring(sink)) {
            const PixelBuffer& from = sourceSurface->pixels.Read();
            const PixelBuffer& to = backBuffer->pixels.own;
            uint64_t content = sourceSurface->pixels.content;
            auto copy = [&](const RECT& rect, POINT at) {
                Wait(Draw{Draw::Copy, &from, content,
                          Clip(rect, from.width, from.height, at.x, at.y, to.width, to.height)});
            };
            if (sourceRects == nullptr || count == 0)
                copy(Whole(from), destinationPoints != nullptr ? destinationPoints[0] : POINT{0, 0});
            for (UINT i = 0; sourceRects != nullptr && i < count; ++i)
                copy(sourceRects[i], destinationPoints != nullptr
                                         ? destinationPoints[i]
                                         : POINT{sourceRects[i].left, sourceRects[i].top});
            return S_OK;
        }
        // Straight in: waiting draws may read the destination, or write the source.
        ComposeWaiting();
        if (target->backBufferOf != nullptr)
            target->backBufferOf->Overwritten();
        const PixelBuffer& from = sourceSurface->pixels.Read();
        PixelBuffer& to = target->pixels.Write();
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
        if (waitingDevice == this)
            Compose();
        const PixelBuffer& frame = backBuffer->pixels.Read();
        backend::PresentFrame(window, frame.pixels.data(), frame.width, frame.height, changed);
        changed.Clear();
        return S_OK;
    }

    IDirect3D8* direct3d;
    HWND window;
    bool windowed;
    Surface* backBuffer;
    bool drawnInto = false;  // the back buffer may hold pixels other than black
    Region changed;          // what the back buffer changed since the last present
};

void ComposeWaiting() {
    if (waitingDevice != nullptr)
        waitingDevice->Compose();
}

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
        PixelSink& sink = backend::Pixels();
        if (&sink == &NoPixels())
            return S_OK;
        const PixelBuffer& from = AsTexture(texture)->pixels.Read();
        RECT rect = sourceRect != nullptr ? *sourceRect : Whole(from);
        LONG x = 0, y = 0;
        if (translation != nullptr) {
            // Pixel centres: a whole-number translation lands exactly on its pixel.
            x = static_cast<LONG>(std::lround(translation->x));
            y = static_cast<LONG>(std::lround(translation->y));
        }
        if (device->Deferring(sink)) {
            // Keyed to all-clear or all-opaque pixels (pixel_sink.h): drawn again, the same.
            const PixelBuffer& to = device->backBuffer->pixels.own;
            device->Wait(platform::Draw{platform::Draw::Blend, &from, AsTexture(texture)->pixels.content,
                                        Clip(rect, from.width, from.height, x, y, to.width, to.height)});
            return S_OK;
        }
        sink.Blend(from, rect, device->WriteDirectly(), x, y);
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
        out->content = NewContent();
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
    if (currentDevice == nullptr)
        return nullptr;
    ComposeWaiting();
    return &currentDevice->backBuffer->pixels.Read();
}

void ComposeWholeFrames(bool on) {
    ComposeWaiting();
    wholeFrames = on;
    composedDevice = nullptr;
}

void ComposeWholeScreenNext() {
    ComposeWaiting();
    composedDevice = nullptr;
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
    Surface* surface = AsSurface(destination);
    Pixels& target = surface->pixels;
    if (picture->width == 0 && target.Width() != 0)
        return S_OK;   // no pixels to fill it with
    ComposeWaiting();  // draws waiting may read the old picture
    if (surface->backBufferOf != nullptr)
        surface->backBufferOf->Overwritten();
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

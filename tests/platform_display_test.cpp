/*
 * Checks how long the headless Direct3D 8 objects live and how their calls fail: reference counts,
 * planned failures, a missing display, missing pictures and pictures shared between surfaces. Each
 * test starts from a reset platform with one small bitmap in the resource table, and most make a
 * device through the fixture's helper. They then compare headless::Live() with the objects that
 * should exist, counted in the order Direct3D objects, devices, surfaces, textures, sprites. As
 * these counts belong to the whole process, each test has to release what it makes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3dx8.h"
#include "platform/headless/headless.h"
#include "tests/platform_bytes.h"

namespace {

using headless::FailPoint;
using headless::LiveObjects;

constexpr int kPicture = 170;
// The table holds no bitmap under this number; it serves only to name a picture other than the one
// being loaded.
constexpr int kOtherPicture = 171;

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        // Cyan throughout, so the sharing test can tell the picture from a black surface at any
        // pixel.
        std::vector<uint32_t> pixels(32 * 16, 0x00FFFF);
        test_bytes::UseResources({{{kResourceBitmap, kPicture}, test_bytes::Bmp24(32, 16, pixels)}});
        // The counts below are absolute, so an object left over from an earlier test would upset
        // them all.
        ASSERT_EQ(headless::Live(), (LiveObjects{0, 0, 0, 0, 0}));
    }
    void TearDown() override { headless::Reset(); }

    // Hands back the result instead of asserting, because the planned-failure test expects some of
    // these calls to fail.
    HRESULT MakeDevice(IDirect3D8* direct3d, bool windowed, IDirect3DDevice8** device) {
        D3DPRESENT_PARAMETERS parameters = {};
        parameters.BackBufferWidth = 640;
        parameters.BackBufferHeight = 480;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = windowed ? TRUE : FALSE;
        return direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device);
    }
};

TEST_F(Display, EveryObjectLivesUntilItsLastReferenceGoes) {
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(MakeDevice(direct3d, true, &device), S_OK);
    // The device owns its back buffer, and keeps its Direct3D object.
    EXPECT_EQ(headless::Live(), (LiveObjects{1, 1, 1, 0, 0}));
    IDirect3DSurface8* backBuffer = nullptr;
    // Adds a reference to the device's own back buffer, not a new surface. The surface count of 2
    // further down is this one plus the image surface.
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device->CreateImageSurface(32, 16, D3DFMT_X8R8G8B8, &surface), S_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(
        D3DXCreateTextureFromResourceExA(device, nullptr, MAKEINTRESOURCE(kPicture), D3DX_DEFAULT,
                                         D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                         D3DX_DEFAULT, 0x0000FFFF, nullptr, nullptr, &texture),
        S_OK);
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), S_OK);
    EXPECT_EQ(headless::Live(), (LiveObjects{1, 1, 2, 1, 1}));

    // Releasing out of order: whatever still holds a reference keeps its target.
    EXPECT_EQ(direct3d->Release(), 0u + 1);  // the device still holds it
    // Release returns what is left, here the device's reference, so the object must still be
    // counted as alive.
    EXPECT_EQ(headless::Live().direct3d, 1);
    EXPECT_EQ(device->Release(), 0u + 1);  // the sprite still holds it
    EXPECT_EQ(headless::Live().devices, 1);
    EXPECT_EQ(backBuffer->AddRef(), 3u);  // the device's, GetBackBuffer's, this one
    EXPECT_EQ(backBuffer->Release(), 2u);
    // The last reference to the sprite starts a chain: the sprite lets go of the device, which
    // lets go of its back buffer and its Direct3D object.
    EXPECT_EQ(sprite->Release(), 0u);
    // The sprite took the device and the device its Direct3D object.
    EXPECT_EQ(headless::Live(), (LiveObjects{0, 0, 2, 1, 0}));
    // The device's reference went with the device, taking the count from 2 to 1, so this release
    // is the last.
    EXPECT_EQ(backBuffer->Release(), 0u);
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(headless::Live(), (LiveObjects{0, 0, 0, 0, 0}));
}

TEST_F(Display, TheGamesReleaseOrderLeavesNothing) {
    // Goes from full screen to windowed and back, so that anything one round leaves behind shows
    // up in the next.
    for (bool windowed : {false, true, false}) {
        IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        IDirect3DDevice8* device = nullptr;
        ASSERT_EQ(MakeDevice(direct3d, windowed, &device), S_OK);
        EXPECT_EQ(headless::FullScreen(), !windowed);
        IDirect3DSurface8* backBuffer = nullptr;
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        ID3DXSprite* sprite = nullptr;
        D3DXCreateSprite(device, &sprite);
        EXPECT_NE(headless::BackBuffer(), nullptr);
        // The one left is the device's own.
        EXPECT_EQ(backBuffer->Release(), 1u);
        // Must come before the device's release: the sprite holds a reference, and the device
        // would otherwise report 1 instead of 0.
        EXPECT_EQ(sprite->Release(), 0u);
        EXPECT_EQ(device->Release(), 0u);
        EXPECT_EQ(direct3d->Release(), 0u);
        EXPECT_EQ(headless::Live(), (LiveObjects{0, 0, 0, 0, 0}));
        EXPECT_EQ(headless::BackBuffer(), nullptr);
        EXPECT_FALSE(headless::FullScreen());
    }
}

TEST_F(Display, APlannedFailureHitsItsStepOnceAndNoOther) {
    // The four flags say which steps succeed while the failure is planned; without a plan every
    // step must succeed.
    struct Case {
        FailPoint point;
        int picture;  // the picture a LoadImages plan names
        bool object, mode, device, load;
    };
    const Case cases[] = {
        {FailPoint::CreateD3DObject, 0, false, true, true, true},
        {FailPoint::CheckDisplayMode, 0, true, false, true, true},
        {FailPoint::CreateD3DDevice, 0, true, true, false, true},
        {FailPoint::LoadImages, kPicture, true, true, true, false},
        {FailPoint::LoadImages, kOtherPicture, true, true, true, true},  // another picture's load
    };
    for (const Case& c : cases) {
        // The first attempt runs with the plan and the second without it, which shows that a
        // failure is used up after one hit.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 0)
                headless::FailNext(c.point, c.picture);
            bool planned = attempt == 0;
            IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
            // Reads as: succeeds if the row says so, or if nothing is planned. The checks below
            // follow the same pattern.
            EXPECT_EQ(direct3d != nullptr, c.object || !planned);
            if (direct3d == nullptr)
                continue;
            // A refused mode doesn't end the attempt. The device is still made and the picture
            // loaded, to show that the failure stays with its own step.
            HRESULT mode = direct3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                     D3DFMT_X8R8G8B8, FALSE);
            EXPECT_EQ(mode == S_OK, c.mode || !planned);
            IDirect3DDevice8* device = nullptr;
            HRESULT made = MakeDevice(direct3d, false, &device);
            EXPECT_EQ(SUCCEEDED(made), c.device || !planned);
            // The out pointer must agree with the result: null after a failure, set after a
            // success.
            EXPECT_TRUE(FAILED(made) ? device == nullptr : device != nullptr);
            if (device != nullptr) {
                IDirect3DSurface8* surface = nullptr;
                device->CreateImageSurface(32, 16, D3DFMT_X8R8G8B8, &surface);
                HRESULT loaded = D3DXLoadSurfaceFromResourceA(surface, nullptr, nullptr, nullptr,
                                                              MAKEINTRESOURCE(kPicture), nullptr,
                                                              D3DX_DEFAULT, 0, nullptr);
                EXPECT_EQ(loaded == S_OK, c.load || !planned);
                surface->Release();
                device->Release();
            }
            direct3d->Release();
            // Holds after failed attempts too, so a step that fails may not leave a half-made
            // object behind.
            EXPECT_EQ(headless::Live(), (LiveObjects{0, 0, 0, 0, 0}));
        }
    }
}

// One picture shown by several objects is decoded once and shared; drawing
// into one of them must leave the others as they were.
TEST_F(Display, ObjectsShowingOnePictureShareItUntilOneIsDrawnInto) {
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(MakeDevice(direct3d, true, &device), S_OK);
    IDirect3DSurface8 *first = nullptr, *second = nullptr, *black = nullptr, *backBuffer = nullptr;
    for (IDirect3DSurface8** surface : {&first, &second, &black})
        ASSERT_EQ(device->CreateImageSurface(32, 16, D3DFMT_X8R8G8B8, surface), S_OK);
    // Only these two get the picture; the third stays as created and serves as the black source.
    for (IDirect3DSurface8* surface : {first, second})
        ASSERT_EQ(D3DXLoadSurfaceFromResourceA(surface, nullptr, nullptr, nullptr, MAKEINTRESOURCE(kPicture),
                                               nullptr, D3DX_DEFAULT, 0, nullptr),
                  S_OK);
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
    RECT whole = {0, 0, 32, 16};
    POINT origin = {0, 0}, left = {0, 0}, right = {100, 0};
    // This is the drawing that must end the sharing: black goes over the whole of the first
    // surface while the second is left alone.
    device->CopyRects(black, &whole, 1, first, &origin);
    device->CopyRects(first, &whole, 1, backBuffer, &left);
    device->CopyRects(second, &whole, 1, backBuffer, &right);
    const uint32_t* pixels = headless::BackBuffer();
    EXPECT_EQ(pixels[5 * 640 + 5], 0u);           // the one drawn into
    // The second copy was placed at x = 100, so column 105 shows its column 5, the same pixel as
    // the line above checks for the first.
    EXPECT_EQ(pixels[5 * 640 + 105], 0x00FFFFu);  // the other still shows the picture
    for (IDirect3DSurface8* surface : {first, second, black, backBuffer}) surface->Release();
    device->Release();
    direct3d->Release();
    EXPECT_EQ(headless::Live(), (LiveObjects{0, 0, 0, 0, 0}));
}

TEST_F(Display, WithoutADisplayThereIsNoDirect3DObjectUntilReset) {
    headless::SetDisplayAvailable(false);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    // Asked twice because, unlike a planned failure, a missing display doesn't wear off after one
    // call.
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    headless::Reset();
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    direct3d->Release();
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);  // another SDK is another interface
}

TEST_F(Display, MissingPicturesAreReportedAndMakeNothing) {
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(MakeDevice(direct3d, true, &device), S_OK);
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(device);  // must be overwritten
    // Number 999 isn't in the table, so the lookup finds nothing to decode.
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromResourceExA(
        device, nullptr, MAKEINTRESOURCE(999), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0x0000FFFF, nullptr, nullptr, &texture)));
    EXPECT_EQ(texture, nullptr);
    IDirect3DSurface8* surface = nullptr;
    device->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &surface);
    EXPECT_TRUE(FAILED(D3DXLoadSurfaceFromResourceA(surface, nullptr, nullptr, nullptr, MAKEINTRESOURCE(999),
                                                    nullptr, D3DX_DEFAULT, 0, nullptr)));
    // The two surfaces are the back buffer and the 8 by 8 one: the failed load has neither
    // destroyed its target nor left a texture behind.
    EXPECT_EQ(headless::Live(), (LiveObjects{1, 1, 2, 0, 0}));
    surface->Release();
    device->Release();
    direct3d->Release();
}

}  // namespace

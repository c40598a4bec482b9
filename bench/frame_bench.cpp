// Frame composition on the software compositor, for four scenes of a real
// headless game, against baselines measured in the same run: the floor (one
// memcpy of as many bytes as the whole frame writes), the same frame made of
// SDL_BlitSurface calls from SDL surfaces of the same pictures, and one copy
// of the screen. A frame is its draws and their composition into the back
// buffer, which covers only what changed since the frame before; the same
// frame composed over the whole screen, as after a mode switch, is measured
// beside it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bot.h"
#include "bench/summary.h"
#include "graphics/draw_log.h"
#include "graphics/image_catalogue.h"
#include "platform/compositor.h"
#include "platform/display.h"
#include "platform/media.h"
#include "rules/random.h"
#include "screens/player_panel.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint32_t kCyan = 0x00FFFF;

enum Scene { kSelection, kBoardAtRest, kWalkWithMenu, kHelpPage, kScenes };
const char* const kSceneNames[kScenes] = {"selection", "board_at_rest", "walk_with_item_menu", "help_page"};
// Frames of play before the scene, so that panels show coins, items and trophies.
constexpr int kFramesOfPlay = 6000;

// Everything a frame draws, in the frame loop's order, without the step,
// the presentation and the pause.
void DrawFrame() {
    renderer.DrawBoard();
    if (playerCount == 0) {
        characterSelect.Draw();
    } else {
        for (int i = playerCount - 1; i >= 0; --i) players[i].Draw();
    }
    DrawEmptyPanels(&renderer, playerCount);
    dice.Draw();
    duel.Draw();
    if (playerCount != 0)
        players[currentPlayer].DrawMarkers();
    if (helpOpen)
        helpScreen.Draw();
}

// Plays a seeded headless game up to the scene, then calls `inside` with the
// game standing there and the compositor on; the game then ends with Escape.
class SceneRun {
public:
    SceneRun(Scene scene, void (*inside)(void*), void* user) : scene_(scene), inside_(inside), user_(user) {}

    void Run() {
        SetSeedSource([] { return 20240601u; });
        bot_.useItems = true;
        headless::Reset();
        ResetGameState();
        headless::SetIdleHook(&SceneRun::OnIdle, this);
        headless::SetSleepHook(&Bot::OnSleep, &bot_);
        WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
        headless::SetIdleHook(nullptr, nullptr);
        headless::SetSleepHook(nullptr, nullptr);
        SetSeedSource(nullptr);
        headless::Reset();
    }

    bool Reached() const { return reached_; }

private:
    static void OnIdle(void* user) { static_cast<SceneRun*>(user)->Idle(); }

    void Post(int key) { headless::PostInput(WM_KEYDOWN, static_cast<WPARAM>(key)); }

    void Enter() {
        reached_ = true;
        headless::SetComposition(true);
        int popup = duel.popupFrames;
        inside_(user_);
        duel.popupFrames = popup;
        Post(VK_ESCAPE);
    }

    void Idle() {
        if (reached_)
            return;
        if (!started_) {
            // The pictures are loaded; getting to the scene needs no pixels.
            started_ = true;
            if (scene_ != kSelection)
                headless::SetComposition(false);
        }
        if (scene_ == kSelection) {
            Enter();
            return;
        }
        if (selecting || bot_.frames < kFramesOfPlay) {
            bot_.Idle();
            return;
        }
        Player& p = players[currentPlayer];
        bool atRest = p.walkFrame == 0 && p.targetSquare == p.square;
        bool waiting = atRest && p.chosenDestination == -1 && p.itemCursor == -1;
        switch (scene_) {
            case kBoardAtRest:
                if (waiting) {
                    Enter();
                    return;
                }
                break;
            case kWalkWithMenu:
                if (waiting && !rolled_) {
                    rolled_ = true;
                    Post(VK_SPACE);  // roll
                    return;
                }
                if (rolled_ && atRest && p.chosenDestination >= 0) {
                    Post(VK_SPACE);  // go
                    return;
                }
                if (rolled_ && p.walkFrame != 0 && p.targetSquare != p.square) {
                    // The menu cannot open on a walk; put it there to see the heaviest frame.
                    for (int i = 0; i < 3; ++i)
                        if (p.items[i] == 0)
                            p.items[i] = i + 1;
                    p.OpenItemMenu();
                    p.itemCursor = 2;
                    Enter();
                    return;
                }
                break;
            case kHelpPage:
                if (helpOpen) {
                    Enter();
                    return;
                }
                if (waiting) {
                    Post(VK_F1);
                    return;
                }
                break;
            default:
                break;
        }
        if (!rolled_ && !waiting)
            bot_.Idle();  // finish whatever move is under way
    }

    Scene scene_;
    void (*inside_)(void*);
    void* user_;
    Bot bot_;
    bool started_ = false;
    bool reached_ = false;
    bool rolled_ = false;
};

// What each scene draws, captured once: the baselines replay it.
struct Capture {
    DrawLog log;
    std::vector<uint32_t> frame;  // the back buffer after the scene's frame
    size_t bytesWritten = 0;
    bool reached = false;
};
Capture captures[kScenes];

// The rectangle a call writes, cut to the screen as the compositor cuts it.
struct Blit {
    DrawCall::Kind kind;
    int slot;  // surface or texture slot; -1 for the board
    RECT source;
    POINT at;
};

SurfaceSize SurfaceSizeOf(int slot) {
    return slot >= 0 && slot < 27 ? kSurfaceSize[slot] : kBoardSize;
}

Blit BlitOf(const DrawCall& call) {
    Blit blit{call.kind, -1, {0, 0, 480, 480}, {160, 0}};
    if (call.kind == DrawCall::Cell) {
        blit.slot = call.slot >= 0 && call.slot < 27 ? call.slot : -1;
        LONG left = (call.cell % call.columns) * call.cellWidth;
        LONG top = (call.cell / call.columns) * call.cellHeight;
        blit.source = {left, top, left + call.cellWidth, top + call.cellHeight};
        blit.at = {call.x, call.y};
    } else if (call.kind == DrawCall::Sprite) {
        // The renderer's own cut of the cell to the screen.
        SpriteCut cut = CutSprite(call.cell, call.x, call.y);
        blit.slot = call.slot;
        blit.source = cut.source;
        blit.at = {cut.x, cut.y};
    }
    return blit;
}

platform::Span SpanOf(const Blit& blit) {
    int width = kTextureSize, height = kTextureSize;
    if (blit.kind != DrawCall::Sprite) {
        SurfaceSize size = SurfaceSizeOf(blit.slot);
        width = size.width;
        height = size.height;
    }
    return platform::Clip(blit.source, width, height, blit.at.x, blit.at.y, kScreenWidth, kScreenHeight);
}

void CaptureInside(void* user) {
    auto* capture = static_cast<Capture*>(user);
    renderer.SetDrawLog(&capture->log);
    DrawFrame();
    renderer.SetDrawLog(nullptr);
    const uint32_t* back = headless::BackBuffer();
    capture->frame.assign(back, back + kScreenWidth * kScreenHeight);
    for (int i = 0; i < capture->log.count; ++i) {
        platform::Span span = SpanOf(BlitOf(capture->log.calls[i]));
        if (!span.Empty())
            capture->bytesWritten += static_cast<size_t>(span.width) * span.height * sizeof(uint32_t);
    }
}

void CaptureScenes() {
    for (int s = 0; s < kScenes; ++s) {
        SceneRun run(static_cast<Scene>(s), &CaptureInside, &captures[s]);
        run.Run();
        captures[s].reached = run.Reached();
    }
}

enum Composition { kAsPlayed, kWholeScreen, kNewHelpPage };

// The game's frame, drawn by the game's own drawing code and composed into
// the back buffer (reading it composes what waits), frame after frame as the
// game draws them: only what changed since the last, the whole screen each
// time, or with a new help page every frame (Down held).
template <Composition composition>
void Frames(benchmark::State& state) {
    Scene scene = static_cast<Scene>(state.range(0));
    state.SetLabel(kSceneNames[scene]);
    SceneRun run(
        scene,
        [](void* user) {
            auto& s = *static_cast<benchmark::State*>(user);
            int popup = duel.popupFrames;
            int page = helpScreen.page;
            int turns = 0;
            for (auto _ : s) {
                duel.popupFrames = popup;
                if (composition == kWholeScreen)
                    platform::ComposeWholeScreenNext();
                if (composition == kNewHelpPage)
                    helpScreen.page = 1 + turns++ % 5;
                DrawFrame();
                benchmark::DoNotOptimize(headless::BackBuffer());
                benchmark::ClobberMemory();
            }
            helpScreen.page = page;
        },
        &state);
    run.Run();
    if (!run.Reached())
        state.SkipWithError("scene not reached");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * captures[scene].bytesWritten));
}

void BM_Frame(benchmark::State& state) {
    Frames<kAsPlayed>(state);
}
void BM_FrameWholeScreen(benchmark::State& state) {
    Frames<kWholeScreen>(state);
}
void BM_FrameNewHelpPage(benchmark::State& state) {
    Frames<kNewHelpPage>(state);
}

// One copy of the whole screen, between two buffers of its size.
void BM_ScreenCopy(benchmark::State& state) {
    constexpr size_t kFrameBytes = size_t{kScreenWidth} * kScreenHeight * sizeof(uint32_t);
    std::vector<uint8_t> from(kFrameBytes, 0x5A), to(kFrameBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

// What turning a help page has to move at the least: the page's pixels
// (540 x 480 at x = 100), copied row by row from five pictures in turn, as
// the pages 1..5 are, so that each frame reads a picture the last four
// frames have pushed out of the cache.
void BM_PageCopies(benchmark::State& state) {
    constexpr int kPageWidth = 540, kPageLeft = 100, kPages = 5;
    constexpr size_t kPageBytes = size_t{kPageWidth} * kScreenHeight * sizeof(uint32_t);
    std::vector<std::vector<uint32_t>> pages;
    for (int i = 0; i < kPages; ++i) pages.emplace_back(kPageBytes / sizeof(uint32_t), 0x5A5A5A00u + i);
    std::vector<uint32_t> to(size_t{kScreenWidth} * kScreenHeight, 0);
    int turn = 0;
    for (auto _ : state) {
        const uint32_t* from = pages[turn++ % kPages].data();
        for (int y = 0; y < kScreenHeight; ++y)
            std::memcpy(to.data() + size_t{kScreenWidth} * y + kPageLeft, from + size_t{kPageWidth} * y,
                        kPageWidth * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPageBytes));
}

// The floor: memcpy of as many bytes as the frame writes, into a buffer of
// the back buffer's size (a frame's worth at a time), as the frame does.
void BM_Floor(benchmark::State& state) {
    Scene scene = static_cast<Scene>(state.range(0));
    state.SetLabel(kSceneNames[scene]);
    size_t bytes = captures[scene].bytesWritten;
    constexpr size_t kFrameBytes = size_t{kScreenWidth} * kScreenHeight * sizeof(uint32_t);
    std::vector<uint8_t> from(kFrameBytes, 0x5A), to(kFrameBytes, 0);
    for (auto _ : state) {
        for (size_t done = 0; done < bytes; done += kFrameBytes)
            std::memcpy(to.data(), from.data(), std::min(kFrameBytes, bytes - done));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// SDL surfaces of the same pictures: opaque ones as they are, sprite sheets
// with pure cyan as their colour key.
struct SdlPictures {
    SDL_Surface* board = nullptr;
    SDL_Surface* surfaces[27] = {};
    SDL_Surface* textures[22] = {};
    SDL_Surface* screen = nullptr;

    static SDL_Surface* Make(int id, int width, int height) {
        const platform::PixelBuffer* picture = platform::BitmapResource(id);
        if (picture == nullptr)
            return nullptr;
        platform::PixelBuffer sized;
        const platform::PixelBuffer* use = picture;
        if (picture->width != width || picture->height != height) {
            sized.Resize(width, height);
            platform::ScaleNearest(*picture, sized);
            use = &sized;
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                        use->Row(y), static_cast<size_t>(width) * 4);
        return surface;
    }

    explicit SdlPictures(bool rle) {
        board = Make(kBoardBitmap, kBoardSize.width, kBoardSize.height);
        for (int s = 0; s < 27; ++s)
            surfaces[s] = Make(kSurfaceBitmap[s], kSurfaceSize[s].width, kSurfaceSize[s].height);
        for (int t = 0; t < 22; ++t) {
            const platform::PixelBuffer* picture = platform::BitmapResource(kTextureBitmap[t]);
            if (picture == nullptr)
                continue;
            textures[t] = Make(kTextureBitmap[t], picture->width, picture->height);
            SDL_SetColorKey(textures[t], SDL_TRUE, kCyan);
            if (rle)
                SDL_SetSurfaceRLE(textures[t], 1);
        }
        screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
    }
    ~SdlPictures() {
        SDL_FreeSurface(board);
        for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
        for (SDL_Surface* t : textures) SDL_FreeSurface(t);
        SDL_FreeSurface(screen);
    }

    void Compose(const std::vector<Blit>& blits) {
        for (const Blit& blit : blits) {
            SDL_Surface* from = blit.kind == DrawCall::Sprite ? textures[blit.slot]
                                : blit.slot < 0               ? board
                                                              : surfaces[blit.slot];
            SDL_Rect source = {blit.source.left, blit.source.top, blit.source.right - blit.source.left,
                               blit.source.bottom - blit.source.top};
            if (source.w <= 0 || source.h <= 0)
                continue;
            SDL_Rect at = {blit.at.x, blit.at.y, 0, 0};
            SDL_BlitSurface(from, &source, screen, &at);
        }
    }

    // Pixels that differ from the game's frame: 0 when both did the same work.
    int Differences(const std::vector<uint32_t>& frame) const {
        int count = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(screen->pixels) +
                                                          static_cast<size_t>(y) * screen->pitch);
            for (int x = 0; x < kScreenWidth; ++x)
                count += (row[x] & 0xFFFFFF) != (frame[static_cast<size_t>(y) * kScreenWidth + x] & 0xFFFFFF);
        }
        return count;
    }
};

std::vector<Blit> BlitsOf(Scene scene) {
    std::vector<Blit> blits;
    const DrawLog& log = captures[scene].log;
    for (int i = 0; i < log.count; ++i) blits.push_back(BlitOf(log.calls[i]));
    return blits;
}

int sdlDifferences[kScenes];

void SdlBlits(benchmark::State& state, bool rle) {
    Scene scene = static_cast<Scene>(state.range(0));
    state.SetLabel(kSceneNames[scene]);
    SdlPictures pictures(rle);
    std::vector<Blit> blits = BlitsOf(scene);
    for (auto _ : state) {
        pictures.Compose(blits);
        benchmark::ClobberMemory();
    }
    if (!rle)
        sdlDifferences[scene] = pictures.Differences(captures[scene].frame);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * captures[scene].bytesWritten));
}

void BM_SdlBlit(benchmark::State& state) {
    SdlBlits(state, false);
}
// For information: SDL's run-length encoding of colour-keyed sheets, its best case for sprites.
void BM_SdlBlitRle(benchmark::State& state) {
    SdlBlits(state, true);
}

// For information, a tighter floor: the same rectangles copied row by row
// with memcpy from pictures of the same sizes, sprites as opaque as the rest.
void BM_RowFloor(benchmark::State& state) {
    Scene scene = static_cast<Scene>(state.range(0));
    state.SetLabel(kSceneNames[scene]);
    std::vector<Blit> blits = BlitsOf(scene);
    platform::PixelBuffer board, surfaces[27], textures[22], screen;
    board.Resize(kBoardSize.width, kBoardSize.height);
    for (int i = 0; i < 27; ++i) surfaces[i].Resize(kSurfaceSize[i].width, kSurfaceSize[i].height);
    for (auto& texture : textures) texture.Resize(kTextureSize, kTextureSize);
    screen.Resize(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        for (const Blit& blit : blits) {
            const platform::PixelBuffer& from = blit.kind == DrawCall::Sprite ? textures[blit.slot]
                                                : blit.slot < 0               ? board
                                                                              : surfaces[blit.slot];
            platform::Span span = SpanOf(blit);
            for (int row = 0; row < span.height; ++row)
                std::memcpy(screen.Row(span.dy + row) + span.dx, from.Row(span.sy + row) + span.sx,
                            static_cast<size_t>(span.width) * sizeof(uint32_t));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * captures[scene].bytesWritten));
}

void Scenes(benchmark::internal::Benchmark* b) {
    for (int s = 0; s < kScenes; ++s) b->Arg(s);
    b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::Least);
}

BENCHMARK(BM_Frame)->Apply(Scenes);
BENCHMARK(BM_FrameWholeScreen)->Apply(Scenes);
BENCHMARK(BM_FrameNewHelpPage)
    ->Arg(kHelpPage)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", bench::Least);
BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::Least);
BENCHMARK(BM_PageCopies)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::Least);
BENCHMARK(BM_Floor)->Apply(Scenes);
BENCHMARK(BM_RowFloor)->Apply(Scenes);
BENCHMARK(BM_SdlBlit)->Apply(Scenes);
BENCHMARK(BM_SdlBlitRle)->Apply(Scenes);

// A picture of what a scene draws, to look at (binary PPM).
void WriteScene(const std::string& directory, int scene) {
    std::string path = directory + "/" + kSceneNames[scene] + ".ppm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
    for (uint32_t pixel : captures[scene].frame) {
        unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                static_cast<unsigned char>(pixel >> 8), static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    // --scenes=DIR writes a picture of each scene there; the rest is Google Benchmark's.
    std::string scenesDirectory;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scenes=", 9) == 0)
            scenesDirectory = argv[i] + 9;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    CaptureScenes();
    for (int s = 0; s < kScenes; ++s) {
        if (!captures[s].reached)
            std::fprintf(stderr, "scene %s not reached\n", kSceneNames[s]);
        else if (!scenesDirectory.empty())
            WriteScene(scenesDirectory, s);
    }
    return bench::Main(argc, argv, [](const bench::Collector& c) {
        double screen = c.Seconds("BM_ScreenCopy");
        for (int s = 0; s < kScenes; ++s) {
            char arg[8];
            std::snprintf(arg, sizeof arg, "/%d", s);
            double frame = c.Seconds(std::string("BM_Frame") + arg);
            double floor = c.Seconds(std::string("BM_Floor") + arg);
            double sdl = c.Seconds(std::string("BM_SdlBlit") + arg);
            double rle = c.Seconds(std::string("BM_SdlBlitRle") + arg);
            double rows = c.Seconds(std::string("BM_RowFloor") + arg);
            if (frame <= 0)
                continue;
            char scene[128];
            std::snprintf(scene, sizeof scene, "Frame, %s (%d calls, %.0f KiB written)", kSceneNames[s],
                          captures[s].log.count, static_cast<double>(captures[s].bytesWritten) / 1024.0);
            if (floor > 0)
                bench::Row(
                    scene, bench::Milliseconds(frame), "memcpy " + bench::Milliseconds(floor),
                    bench::Format("%.2f x floor", frame / floor), "<= 1.5 x floor",
                    frame <= 1.5 * floor ? "met" : bench::Format("%.2f x over", frame / (1.5 * floor)));
            if (rows > 0)
                bench::Row(scene, bench::Milliseconds(frame),
                           "memcpy row by row " + bench::Milliseconds(rows),
                           bench::Format("%.2f x row floor", frame / rows), "(for information)", "-");
            if (sdl > 0)
                bench::Row(scene, bench::Milliseconds(frame),
                           "SDL_BlitSurface " + bench::Milliseconds(sdl) +
                               (sdlDifferences[s] != 0 ? bench::Format(" (%.0f pixels differ)",
                                                                       static_cast<double>(sdlDifferences[s]))
                                                       : std::string(" (same pixels)")),
                           bench::Format("%.2f x SDL", frame / sdl), "<= 0.3 x SDL",
                           frame <= 0.3 * sdl ? "met" : bench::Format("%.2f x over", frame / (0.3 * sdl)));
            if (rle > 0)
                bench::Row(scene, bench::Milliseconds(frame), "SDL RLE blits " + bench::Milliseconds(rle),
                           bench::Format("%.2f x SDL RLE", frame / rle), "(for information)", "-");
            double whole = c.Seconds(std::string("BM_FrameWholeScreen") + arg);
            if (whole > 0 && sdl > 0)
                bench::Row(
                    std::string("Frame, ") + kSceneNames[s] + ", whole screen (as after a mode switch)",
                    bench::Milliseconds(whole), "SDL_BlitSurface " + bench::Milliseconds(sdl),
                    bench::Format("%.2f x SDL", whole / sdl), "(for information)", "-");
            if (s != kHelpPage || screen <= 0)
                continue;
            // The help page against one copy of the screen: standing, turned every frame, opened.
            double turned = c.Seconds(std::string("BM_FrameNewHelpPage") + arg);
            const char* const kinds[] = {"standing", "a new page every frame", "opened (whole screen)"};
            double times[] = {frame, turned, whole};
            // A page turned reads a picture the cache no longer holds: over, the
            // row says how it compares with copying just the page's pixels so.
            double pages = c.Seconds("BM_PageCopies");
            for (int k = 0; k < 3; ++k) {
                if (times[k] <= 0)
                    continue;
                std::string verdict = bench::Format("%.2f x over", times[k] / screen);
                if (k == 2)
                    verdict += ": the whole screen is composed, then presented whole, two copies of it";
                if (k == 1 && pages > 0)
                    verdict +=
                        ": the page's pixels alone, copied from five pictures in turn, take " +
                        bench::Milliseconds(pages) + bench::Format(" (%.2f x screen copy)", pages / screen) +
                        bench::Format("; the frame, which then presents what it composed, is %.2f x that",
                                      times[k] / pages);
                bench::Row(std::string("Frame, help_page, ") + kinds[k], bench::Milliseconds(times[k]),
                           "one screen copy " + bench::Milliseconds(screen),
                           bench::Format("%.2f x screen copy", times[k] / screen), "<= 1 x screen copy",
                           times[k] <= screen ? "met" : verdict);
            }
        }
    });
}

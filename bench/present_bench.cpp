// Upload and show one 640 x 480 frame through SDL, the way the game's SDL
// backend does it, for every render driver this SDL offers, in full screen
// and in a window. Needs a display (scripts/bench.sh starts Xvfb). With
// --server-pid=PID the X server's own CPU time per frame is counted too,
// since much of a present is the server's work.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/summary.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
int serverPid = 0;
std::string label;  // what the display is, for the verdict lines

// User and system time of a process, in seconds; 0 when unknown.
double ProcessSeconds(int pid) {
    // A pid of zero or less yields 0, so an unset serverPid reads as no time used.
    if (pid <= 0)
        return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return 0;
    // One byte is held back from fread, so the index length is at most 1023 and the terminator
    // fits.
    char text[1024] = {};
    size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = 0;
    const char* after = std::strrchr(text, ')');  // the name may hold spaces
    if (after == nullptr)
        return 0;
    unsigned long utime = 0, stime = 0;
    // Fields 14 and 15 (utime, stime), counting from after the name (field 3 on).
    if (std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0;
    // The kernel counts in clock ticks: at 100 ticks a second, utime 150 and stime 50 make 2.0
    // seconds. Differences are no finer than one tick, so short runs give coarse figures.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Indexed by SDL's driver number. main fills it before the benchmarks run, and Present, RunName
// and the verdict rely on that order.
std::vector<std::string> driverNames;

// The key under which the verdict looks a run up. It must spell the name exactly as main registers
// it, or Collector finds nothing and the row reads "did not run".
std::string RunName(size_t driver, bool fullScreen) {
    return "BM_Present/" + driverNames[driver] + (fullScreen ? "/full" : "/window");
}

// Google Benchmark may call this several times with growing iteration counts, so the window,
// renderer and texture are built and destroyed within one call and the set-up stays outside the
// timed loop.
void Present(benchmark::State& state, int driver, bool fullScreen) {
    state.SetLabel(driverNames[driver] + (fullScreen ? ", full screen" : ", window"));
    SDL_Window* window =
        SDL_CreateWindow("Present", 100, 100, kWidth, kHeight,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Flags of 0 ask for no vsync, so SDL is not told to hold presents to the display's refresh
    // rate.
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, driver, 0) : nullptr;
    if (renderer == nullptr) {
        // Collector passes over runs with an error, so a driver that cannot start shows up in the
        // table as one that did not run.
        state.SkipWithError(SDL_GetError());
        if (window != nullptr)
            SDL_DestroyWindow(window);
        return;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    if (fullScreen)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window);
    std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight, 0xFF336699u);
    // Let the window manager map and size the window before timing.
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    // Whole-number scaling, centred: an output of 1920 x 1080 gives min(3, 2) = 2, so the target
    // is 1280 x 960 at (320, 60). An output smaller than the picture gives 0, which max raises to
    // 1; the offsets then turn negative and the edges are cut off.
    int scale = std::max(1, std::min(outputWidth / kWidth, outputHeight / kHeight));
    SDL_Rect target = {(outputWidth - kWidth * scale) / 2, (outputHeight - kHeight * scale) / 2,
                       kWidth * scale, kHeight * scale};
    // Read after the set-up and the settling wait, so that the cost of creating the window does
    // not count towards the frames.
    double serverBefore = ProcessSeconds(serverPid);
    double selfBefore = ProcessSeconds(getpid());
    uint32_t frame = 0;
    for (auto _ : state) {
        // Inverts the colour of one pixel per frame and leaves its alpha alone, so successive
        // uploads differ. The index wraps after 307200 frames, and a second pass restores the
        // first colours.
        picture[frame++ % picture.size()] ^= 0xFFFFFFu;
        SDL_PumpEvents();
        // The pitch is in bytes: 640 pixels of 4 bytes make 2560.
        SDL_UpdateTexture(texture, nullptr, picture.data(), kWidth * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        // The clear blackens what lies outside the target, such as the bars around a scaled
        // picture.
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
    }
    double serverSeconds = ProcessSeconds(serverPid) - serverBefore;
    // Every thread of this process: GL drivers draw on threads of their own.
    state.counters["cpu_ms/frame"] =
        (ProcessSeconds(getpid()) - selfBefore) * 1e3 / static_cast<double>(state.iterations());
    // Without a server pid the counter is left out; Collector::Counter then returns 0 and the
    // verdict drops the server's part.
    if (serverPid > 0)
        state.counters["server_ms/frame"] = serverSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["output_w"] = outputWidth;
    state.counters["output_h"] = outputHeight;
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
    // Takes this program's own options out of argv, because bench::Main stops on arguments that
    // Google Benchmark does not know. Counting starts at 1 to keep the program name: a --label
    // followed by one other option leaves argc at 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--server-pid=", 13) == 0)
            serverPid = std::atoi(argv[i] + 13);
        else if (std::strncmp(argv[i], "--label=", 8) == 0)
            label = argv[i] + 8;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    int drivers = SDL_GetNumRenderDrivers();
    for (int i = 0; i < drivers; ++i) {
        SDL_RendererInfo info;
        // A driver that cannot be queried still gets an entry, which keeps the indices in step
        // with SDL's.
        driverNames.push_back(SDL_GetRenderDriverInfo(i, &info) == 0 ? info.name : "?");
        for (bool fullScreen : {true, false}) {
            std::string name = "BM_Present/" + driverNames[i] + (fullScreen ? "/full" : "/window");
            // The lambda runs later, inside bench::Main, so it captures i and fullScreen by value.
            // Real time is used because a present can wait on the server or the GPU without using
            // this process's CPU.
            benchmark::RegisterBenchmark(
                name.c_str(), [i, fullScreen](benchmark::State& state) { Present(state, i, fullScreen); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    int result = bench::Main(argc, argv, [](const bench::Collector& c) {
        // Two passes for each mode: the fastest driver and the software time must be known before
        // the first row can be printed.
        for (bool full : {true, false}) {
            const char* mode = full ? "full screen" : "window";
            std::string fastest;
            double best = 0, software = 0;
            for (size_t i = 0; i < driverNames.size(); ++i) {
                double t = c.Seconds(RunName(i, full));
                if (t <= 0)
                    continue;
                // The comparison is strict, so on a tie the driver listed first stays the fastest.
                if (best == 0 || t < best) {
                    best = t;
                    fastest = driverNames[i];
                }
                if (driverNames[i] == "software")
                    software = t;
            }
            for (size_t i = 0; i < driverNames.size(); ++i) {
                std::string name = RunName(i, full);
                double t = c.Seconds(name);
                if (t <= 0) {
                    bench::Row("Present" + label + ", " + driverNames[i] + ", " + mode, "did not run", "-",
                               "-", "-", "-");
                    continue;
                }
                double server = c.Counter(name, "server_ms/frame");
                std::string figure = bench::Milliseconds(t) +
                                     bench::Format(" (CPU: own %.2f ms", c.Counter(name, "cpu_ms/frame"));
                figure += server > 0 ? bench::Format(", X server %.2f ms)", server) : ")";
                // A ratio below 1 beats software: 2 ms against 4 ms prints 0.50 x. Without a
                // software result both baseline columns show a dash.
                bench::Row("Present" + label + ", " + driverNames[i] + ", " + mode, figure,
                           software > 0 ? "software " + bench::Milliseconds(software) : "-",
                           software > 0 ? bench::Format("%.2f x software", t / software) : "-",
                           "fastest wins", driverNames[i] == fastest ? "fastest" : "-");
            }
        }
    });
    SDL_Quit();
    return result;
}

/*
 * Sets up, runs and tears down one game on process-wide state, so sessions must follow one another
 * and not overlap. BeginSession resets that state before applying the options. A random observer
 * or draw log must be attached after it, since it sets both to null, and before RunWinMain, which
 * blocks until the game ends. EndSession then drops the callbacks, whose user data may not outlive
 * the run.
 */
#include "tools/harness/session.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "control/game_state.h"
#include "graphics/d3d_context.h"
#include "graphics/image_catalogue.h"
#include "rules/random/tape.h"

namespace harness {
namespace {

// Kept at file scope because the seed source is a plain function pointer with no user argument.
uint32_t fixedSeed;
uint32_t FixedSeed() {
    return fixedSeed;
}

// Low byte first, as BMP needs on any host: 0x1234 is stored as 34 12.
void Put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

void PlanFailure(headless::FailPoint point) {
    headless::FailNext(point, kSurfaceBitmap[kSurfaceSlots - 1]);
}

void BeginSession(const SessionOptions& options) {
    headless::Reset();
    ResetGameState();
    TapeClear();
    headless::SetAudioAvailable(options.audio);
    headless::SetComposition(options.composition);
    fixedSeed = options.seed;
    SetSeedSource(options.seeded ? &FixedSeed : nullptr);
    SetRandomObserver(nullptr, nullptr);
    renderer.SetDrawLog(nullptr);
}

int RunWinMain() {
    return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
}

void EndSession() {
    headless::SetIdleHook(nullptr, nullptr);
    headless::SetSleepHook(nullptr, nullptr);
    SetRandomObserver(nullptr, nullptr);
    SetSeedSource(nullptr);
    renderer.SetDrawLog(nullptr);
}

bool WriteBmp(const char* path, const uint32_t* pixels) {
    constexpr int kWidth = 640, kHeight = 480, kRow = kWidth * 3;  // 1920: already a multiple of 4
    constexpr uint32_t kHeader = 54, kData = kRow * kHeight;
    unsigned char header[kHeader] = {'B', 'M'};
    Put32(header + 2, kHeader + kData);
    Put32(header + 10, kHeader);
    Put32(header + 14, 40);
    Put32(header + 18, kWidth);
    Put32(header + 22, kHeight);
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, kData);
    Put32(header + 38, 2835);  // 72 dpi
    Put32(header + 42, 2835);

    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(header, 1, kHeader, file) == kHeader;
    static unsigned char row[kRow];
    // Rows go out last first: y = 479 leads the file, and a failed write ends the loop.
    for (int y = kHeight - 1; ok && y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) {
            // 0x00112233 becomes the bytes 33 22 11, blue first.
            uint32_t p = pixels ? pixels[y * kWidth + x] : 0;
            row[x * 3 + 0] = static_cast<unsigned char>(p);
            row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(p >> 16);
        }
        ok = std::fwrite(row, 1, kRow, file) == kRow;
    }
    // fclose comes first in the expression so the file is closed even after a failed write, and an
    // error while flushing also counts.
    ok = std::fclose(file) == 0 && ok;
    // A cut-off picture is not left to pass for a shot (a device such as /dev/full stays).
    struct stat info;
    if (!ok && stat(path, &info) == 0 && S_ISREG(info.st_mode))
        std::remove(path);
    return ok;
}

}  // namespace harness

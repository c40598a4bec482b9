// The least a program can do to look like the game on screen: the same
// full-screen window, and a changing 640 x 480 picture uploaded and
// presented every 75 ms. The game's start-up, idle cost and memory are
// measured against this. Escape or closing the window ends it.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/options.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

}  // namespace

int main(int argc, char** argv) {
    cli::Options cli("floor_program", "",
                     "Shows a changing 640 x 480 picture every 75 ms in a window, the floor the game is "
                     "measured against.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 0, 0); status >= 0)
        return status;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("Floor", 100, 100, kWidth, kHeight,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr)
        return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window);
    SDL_ShowCursor(SDL_DISABLE);

    // A picture that is never black, with one moving band: the frame changes, at almost no cost.
    std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture[static_cast<size_t>(y) * kWidth + x] = 0xFF206040u |
                                                           static_cast<uint32_t>(x * 255 / kWidth) << 16 |
                                                           static_cast<uint32_t>(y * 255 / kHeight);

    for (int frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            bool escape = event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE;
            if (event.type == SDL_QUIT || escape)
                goto done;
        }
        uint32_t* band = picture.data() + static_cast<size_t>(frame % kHeight) * kWidth;
        std::for_each(band, band + kWidth, [](uint32_t& pixel) { pixel ^= 0x00FFFFFFu; });

        SDL_UpdateTexture(texture, nullptr, picture.data(), kWidth * 4);
        int outputWidth = 0, outputHeight = 0;
        SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
        // The game's placement: the largest whole scale that fits, centred.
        int scale = std::max(1, std::min(outputWidth / kWidth, outputHeight / kHeight));
        SDL_Rect target = {(outputWidth - kWidth * scale) / 2, (outputHeight - kHeight * scale) / 2,
                           kWidth * scale, kHeight * scale};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
        SDL_Delay(75);
    }
done:
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

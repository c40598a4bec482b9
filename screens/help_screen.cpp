// The six help pages: page 0 closes, Up and Down browse in a ring.
#include "screens/help_screen.h"

#include "graphics/image_catalogue.h"
#include "graphics/renderer.h"
#include "platform/win32.h"

namespace {

constexpr int kPages = 6;
constexpr int kPageArrow = 3;  // white, pointing left at the page icons

}  // namespace

HelpScreen::HelpScreen(Renderer* renderer) : renderer(renderer), page(0) {}

bool HelpScreen::HandleKey(int key) {
    switch (key) {
        case VK_SPACE:
            return page != 0;
        case VK_UP:
            page = page == 0 ? kPages - 1 : page - 1;
            return true;
        case VK_DOWN:
            page = (page + 1) % kPages;
            return true;
        default:
            return true;
    }
}

void HelpScreen::Draw() {
    renderer->DrawCell(0, 1, 0, 0, kHelpBackgroundSurface, 640, 480);
    renderer->DrawCell(0, 1, 100, 0, page == 0 ? kClosingHelpPageSurface : kFirstHelpPageSurface + page - 1,
                       540, 480);
    // Page 0's icon sits last in the column, below pages 1..5.
    renderer->DrawSprite(kPageArrow, 50, page == 0 ? 428 : 78 * (page - 1) + 25, kMarkerTexture);
}

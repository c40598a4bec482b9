#pragma once

class Renderer;

struct HelpScreen {
    Renderer* renderer;
    int page;

    HelpScreen() {}
    explicit HelpScreen(Renderer* renderer);
    bool HandleKey(int key);  // false when the help closes
    void Draw();
};

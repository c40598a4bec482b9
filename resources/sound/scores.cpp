#include "resources/sound/scores.h"

namespace {

// First cut: each sound a short arpeggio on its own key, so they are told apart by ear.
void Phrase(Track& track, int root, float step) {
    const Voice lead{Wave::kTriangle, 0.01f, 0.05f, 0.35f, 0.0f};
    constexpr int kSteps[8] = {0, 4, 7, 12, 7, 4, 0, -5};
    const float end = track.seconds();
    for (int i = 0; i * step < end; ++i) {
        const float start = i * step;
        const float held = start + step * 0.8f <= end ? step * 0.8f : end - start;
        track.Note(lead, start, held, NoteHz(root + kSteps[i % 8]));
    }
}

}  // namespace

bool PlayScore(int id, Track& track) {
    if (id >= 101 && id <= 111) {
        Phrase(track, 48 + (id - 101) * 2, 0.25f);
        return true;
    }
    if (id >= 155 && id <= 163) {
        Phrase(track, 60 + (id - 155) * 3, 0.08f);
        return true;
    }
    return false;
}

// The taped build: the browser tests hand it the generator's seed, a dice tape
// and set-up failures before the game starts, as the replay driver does headless.
#include <string>

#include "platform/web/web_backend.h"
#include "platform/web/web_keymap.h"
#include "rules/random/tape.h"

namespace {

uint32_t seed = 0;
uint32_t FixedSeed() {
    return seed;
}
bool planned[platform::kSetupSteps] = {};
int plannedPicture = 0;

}  // namespace

namespace platform::web {

bool PlannedRefusal(SetupStep step, int picture) {
    if (step == SetupStep::LoadImages && picture != plannedPicture)
        return false;
    bool& refuse = planned[static_cast<int>(step)];
    bool result = refuse;
    refuse = false;
    return result;
}

}  // namespace platform::web

extern "C" {

// The page's key table as JSON rows [code, virtual key], for the browser tests.
const char* tw_web_key_rows() {
    static std::string json;
    int count = 0;
    const platform::web::KeyRow* rows = platform::web::KeyRows(&count);
    json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? ",[\"" : "[\"") + std::string(rows[i].code) + "\"," + std::to_string(rows[i].key) + "]";
    json += "]";
    return json.c_str();
}

void tw_web_seed(uint32_t value) {
    seed = value;
    SetSeedSource(&FixedSeed);
}

int tw_web_tape(int value) {
    return TapePush(value) ? 1 : 0;
}

// 0 CreateD3DObject, 1 CheckDisplayMode, 2 CreateD3DDevice, 3 LoadImages
// (of the picture named).
void tw_web_plan_failure(int step, int picture) {
    if (step < 0 || step >= platform::kSetupSteps)
        return;
    planned[step] = true;
    if (step == static_cast<int>(platform::SetupStep::LoadImages))
        plannedPicture = picture;
}
}

// The players' build: nothing for the page to drive.
#include "platform/web/web_backend.h"

namespace platform::web {

bool PlannedRefusal(SetupStep, int) {
    return false;
}

}  // namespace platform::web

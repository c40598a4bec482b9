// The headless backend: no screen, no sound card, a virtual clock, and a
// record of everything the game asked for.
#include "platform/headless/headless.h"

#include <algorithm>
#include <utility>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/media.h"
#include "platform/mmsystem.h"
#include "platform/unsupported.h"
#include "platform/window_system.h"

namespace {

// Everything the backend remembers between calls lives in this one object, so a reset can replace
// it whole; a new field goes back to its default there unless Reset carries it over.
struct State {
    // Room enough for the records of a long game, so that recording
    // allocates nothing while the game runs (the game allocates nothing either).
    explicit State(bool reserve = true) {
        // Reset passes false because it moves the previous run's vectors in afterwards, and memory
        // reserved here would be thrown away.
        if (!reserve)
            return;
        sounds.reserve(1 << 16);
        boxes.reserve(64);
        windowCalls.reserve(1 << 12);
    }
    State(State&&) = default;
    State& operator=(State&&) = default;
    headless::IdleHook idleHook = nullptr;
    void* idleUser = nullptr;
    headless::SleepHook sleepHook = nullptr;
    void* sleepUser = nullptr;
    // Moves only in Pause and in a sound played without SND_ASYNC, so code polling the time
    // between those sees it stand still.
    uint64_t clock = 0;
    int framesSlept = 0;
    std::vector<headless::SoundCall> sounds;
    std::vector<headless::Box> boxes;
    std::string traceReport;
    std::vector<headless::WindowCall> windowCalls;
    std::vector<uint32_t> presented;
    // Only compared, never read through, so it may outlive the buffer it came from. Null makes the
    // next composed present copy the whole frame.
    const uint32_t* presentedFrom = nullptr;  // the back buffer `presented` last took pixels from
    bool presentedBlack = false;              // `presented` all black, as shown without composition
    int presentCount = 0;
    // Indexed by SetupStep in Refuses but by FailPoint in FailNext, so the two enumerations must
    // number their steps alike.
    bool planned[platform::kSetupSteps] = {};
    int plannedPicture = 0;
    bool display = true;
    bool audio = true;
    bool composition = true;
    bool ownResources = false;
};

State state;

}  // namespace

namespace headless {

void Reset() {
    platform::ResetWindowSystem();
    // Tested before the state is replaced, since the flag is lost with it.
    if (state.ownResources)
        platform::SetResourceSource(nullptr);
    // The records' memory, for the next run: a tool that starts the game
    // again and again would otherwise map and clear it afresh every time.
    State next(std::move(state));
    // Hooks, planned refusals, clock and switches return to their defaults here. The back buffer
    // pointer becomes null too, so the next composed frame is copied whole.
    state = State{false};
    // A black frame stays for the next run without composition, which would
    // only clear it again.
    if (!next.presentedBlack)
        next.presented.clear();
    // The flag must travel with the pixels: PresentFrame trusts it and skips clearing when the
    // size also matches.
    state.presentedBlack = next.presentedBlack;
    next.sounds.clear();
    next.boxes.clear();
    next.windowCalls.clear();
    state.presented = std::move(next.presented);
    state.sounds = std::move(next.sounds);
    state.boxes = std::move(next.boxes);
    state.windowCalls = std::move(next.windowCalls);
}

void PostInput(UINT message, WPARAM wParam, LPARAM lParam) {
    platform::PostToQueue(nullptr, message, wParam, lParam);
}

void PostClose() {
    PostInput(WM_CLOSE);
}

size_t DroppedInput() {
    return platform::DroppedMessages();
}

void SetIdleHook(IdleHook hook, void* user) {
    state.idleHook = hook;
    state.idleUser = user;
}

void SetSleepHook(SleepHook hook, void* user) {
    state.sleepHook = hook;
    state.sleepUser = user;
}

uint64_t Milliseconds() {
    return state.clock;
}
int FramesSlept() {
    return state.framesSlept;
}

const std::vector<SoundCall>& SoundCalls() {
    return state.sounds;
}
// The caller receives the reserved memory along with the records; the list left behind starts with
// none and grows as sounds arrive.
std::vector<SoundCall> TakeSoundCalls() {
    return std::exchange(state.sounds, {});
}

const std::vector<Box>& Boxes() {
    return state.boxes;
}
std::vector<Box> TakeBoxes() {
    return std::exchange(state.boxes, {});
}

const std::string& TraceReport() {
    return state.traceReport;
}

const std::vector<WindowCall>& WindowCalls() {
    return state.windowCalls;
}
void ClearWindowCalls() {
    state.windowCalls.clear();
}

bool WindowExists() {
    return platform::MainWindow() != nullptr;
}

bool WindowVisible() {
    platform::Window* window = platform::FindWindowRecord(platform::MainWindow());
    return window != nullptr && window->visible;
}

bool WindowMinimized() {
    platform::Window* window = platform::FindWindowRecord(platform::MainWindow());
    return window != nullptr && window->visible && window->minimized;
}

std::string WindowClassName() {
    platform::Window* window = platform::LastWindowRecord();
    return window != nullptr ? window->className : std::string();
}

std::string WindowCaption() {
    platform::Window* window = platform::LastWindowRecord();
    return window != nullptr ? window->caption : std::string();
}

// Not a plain read: CurrentBackBuffer first composes the draws still waiting, so the pixels
// include draws not yet presented.
const uint32_t* BackBuffer() {
    const platform::PixelBuffer* buffer = platform::CurrentBackBuffer();
    return buffer != nullptr ? buffer->pixels.data() : nullptr;
}

// The count decides, not the vector, because Reset may keep a black frame from the previous run
// that this run has not presented.
const uint32_t* PresentedFrame() {
    return state.presentCount > 0 ? state.presented.data() : nullptr;
}
int PresentCount() {
    return state.presentCount;
}
bool FullScreen() {
    return platform::CurrentDeviceFullScreen();
}

// Arms a single refusal, which Refuses uses up. Calls do not queue: arming the same step twice
// still refuses once, and a second picture number replaces the first.
void FailNext(FailPoint point, int picture) {
    if (point == FailPoint::LoadImages) {
        if (picture <= 0)
            TW_UNSUPPORTED("a picture load refused without naming the picture");
        state.plannedPicture = picture;
    }
    state.planned[static_cast<int>(point)] = true;
}
void SetDisplayAvailable(bool available) {
    state.display = available;
}
void SetAudioAvailable(bool available) {
    state.audio = available;
}
void SetComposition(bool on) {
    state.composition = on;
}

void KeepDecodedPictures(bool keep) {
    platform::KeepPictures(keep);
}

void ComposeWholeFrames(bool on) {
    platform::ComposeWholeFrames(on);
}

LiveObjects Live() {
    using namespace platform;
    // Filled by position, so this order has to follow the order of the fields in LiveObjects.
    return LiveObjects{LiveCount(kDirect3D), LiveCount(kDevice), LiveCount(kSurface), LiveCount(kTexture),
                       LiveCount(kSprite)};
}

void SetResourceSource(ResourceSource source) {
    platform::SetResourceSource(source);
    state.ownResources = source != nullptr;
}

}  // namespace headless

namespace platform::backend {

void PumpEvents() {}

void Idle() {
    if (state.idleHook != nullptr)
        state.idleHook(state.idleUser);
}

void WindowCreated(Window&) {}
void WindowDestroyed(Window&) {}

void WindowShown(Window& window, int command) {
    // The showing done at creation is left out of the record, but it still goes through the focus
    // handling below.
    if (command != kShownAtCreation)
        state.windowCalls.push_back({headless::WindowCall::Show, command});
    if (command == SW_HIDE || command == SW_SHOWMINIMIZED) {
        window.focused = false;
    } else if (!window.focused) {
        // Set before the message goes out, so that a handler showing the window again finds it
        // focused and sends no second WM_SETFOCUS.
        window.focused = true;
        SendToWindow(HandleOf(window), WM_SETFOCUS);
    }
}

void WindowRetitled(Window&) {}

void WindowUpdated(Window&) {
    state.windowCalls.push_back({headless::WindowCall::Update, 0});
}

void CursorShown(BOOL show, int) {
    state.windowCalls.push_back({headless::WindowCall::Cursor, show});
}

void ShowBox(const std::string& caption, const std::string& text) {
    state.boxes.push_back({caption, text});
}

// The message is recorded among the boxes as well, while only the latest full report is kept.
void ShowTrace(const std::string& report, const std::string& message) {
    state.boxes.push_back({"DXTrace", message});
    state.traceReport = report;
}

void Pause(DWORD milliseconds) {
    // The clock moves before the hook runs, so a hook asking for the time gets the time after the
    // pause.
    state.clock += milliseconds;
    ++state.framesSlept;
    if (state.sleepHook != nullptr)
        state.sleepHook(milliseconds, state.sleepUser);
}

uint64_t Milliseconds() {
    return state.clock;
}

bool DisplayAvailable() {
    return state.display;
}
bool DisplayReachable() {
    return state.display;
}

// A plan for another picture returns before the exchange and so stays armed. With picture 5
// planned, loading 3 passes, the first load of 5 is refused and the next load of 5 passes.
bool Refuses(SetupStep step, int picture) {
    bool& planned = state.planned[static_cast<int>(step)];
    if (step == SetupStep::LoadImages && picture != state.plannedPicture)
        return false;
    return std::exchange(planned, false);
}

// The display code compares the address of this sink with NoPixels() and ComposedPixels() to
// choose between skipping a draw, deferring it and drawing at once, so these very objects must be
// returned.
PixelSink& Pixels() {
    return state.composition ? ComposedPixels() : NoPixels();
}

void DisplayModeSet(HWND, bool) {}

namespace {

// Kept apart from PresentFrame, so that a present without pixels (the
// simulator's millions of frames) costs a call and a few comparisons.
[[gnu::noinline]] void PresentPixels(const uint32_t* pixels, int width, size_t size, const Region& changed) {
    state.presentedBlack = false;
    // The changed boxes suffice only if the copy already holds the previous frame of this same
    // buffer. A new device may reuse the old one's memory and match here, but its constructor
    // marks the whole screen changed, so the boxes then cover everything.
    if (state.presentedFrom != pixels || state.presented.size() != size) {
        state.presented.assign(pixels, pixels + size);
        state.presentedFrom = pixels;
        return;
    }
    for (int i = 0; i < changed.Count(); ++i) {
        const Box& box = changed[i];
        for (int y = box.top; y < box.bottom; ++y) {
            // Rows lie end to end: at width 640, a box with left 10 starts its row 2 at 2 * 640 +
            // 10 = 1290.
            size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(box.left);
            std::copy(pixels + at, pixels + at + (box.right - box.left), state.presented.data() + at);
        }
    }
}

}  // namespace

void PresentFrame(HWND, const uint32_t* pixels, int width, int height, const Region& changed) {
    ++state.presentCount;
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (state.composition) {
        PresentPixels(pixels, width, size, changed);
        return;
    }
    // Once the frame is black at this size, further presents without composition write no pixels.
    if (!state.presentedBlack || state.presented.size() != size) {
        state.presented.assign(size, 0u);
        state.presentedBlack = true;
    }
    state.presentedFrom = nullptr;  // missed frames: the next takes all
}

BOOL PlaySound(int id, DWORD flags) {
    // Recorded before any check, so sounds that then fail, or are asked for with audio off, appear
    // too.
    state.sounds.push_back({id, flags});
    ResourceBytes bytes{};
    uint64_t length = 0;
    // The order matters: a negative number never reaches the lookup, and the bytes are measured
    // only once the lookup has filled them.
    if (!state.audio || id < 0 || !LookUpResource(kResourceWave, id, &bytes) ||
        !WaveMilliseconds(bytes.data, bytes.size, &length))
        return FALSE;
    // A 1500 ms wave started at 1000 leaves the clock at 2500; the sleep hook is not called and no
    // slept frame is counted.
    if (!(flags & SND_ASYNC))
        state.clock += length;  // waits to the end, in no time
    return TRUE;
}

}  // namespace platform::backend

/*
 * Drives the headless window system through Win32 calls and checks what reaches a window
 * procedure, in what order, and what is dropped. Input posted through headless or platform calls
 * waits in a queue until PeekMessageA takes it and DispatchMessageA hands it to Procedure, which
 * appends it to the shared list seen. The headless state and that list outlive a test, so the Pump
 * fixture resets both, and tests clear the list after creating a window when creation messages
 * should not count. The last tests cover the idle and sleep hooks, stock handles and recorded
 * message boxes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "platform/window_system.h"

namespace {

// Holds the message and wParam but not lParam, so expectations do not depend on it. The defaulted
// comparison lets whole vectors be compared in order.
struct Seen {
    UINT message;
    WPARAM wParam;
    bool operator==(const Seen&) const = default;
};

// A global because the window procedure is a plain callback with no way to reach the fixture.
std::vector<Seen> seen;

// A window procedure like the game's: notes everything, quits on WM_DESTROY
// and leaves the rest to default processing.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Noted before default processing, so messages that DefWindowProcA sends in turn are listed
    // after their cause, as in WM_CLOSE followed by WM_DESTROY.
    seen.push_back({message, wParam});
    if (message == WM_DESTROY) {
        // The 7 comes back as the result of Drain, which is how tests tell a destroyed window from
        // a queue that merely ran empty (-1).
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class Pump : public ::testing::Test {
protected:
    void SetUp() override {
        // One test calls SetUp again for each of its rows, so the old state is cleared before the
        // class name is registered anew.
        headless::Reset();
        seen.clear();
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "Test";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
    }
    void TearDown() override { headless::Reset(); }

    // The style decides the start: with WS_VISIBLE the window is shown and focused during
    // creation, without it no focus comes until ShowWindow.
    HWND Create(DWORD style) {
        return CreateWindowExA(0, "Test", "Caption", style, 100, 100, 648, 514, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    // Takes and dispatches everything queued, as the frame loop does; the quit code or -1.
    int Drain() {
        MSG message;
        // PeekMessageA returns true for WM_QUIT as well, unlike GetMessage, so the loop has to
        // look for it itself. Without that check the quit code would be lost.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return -1;
    }
};

TEST_F(Pump, AWindowCreatedVisibleIsCreatedThenFocusedOnce) {
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // Both messages are there without any pumping, so they are sent during CreateWindowExA and not
    // queued.
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_CREATE, 0}, {WM_SETFOCUS, 0}}));
    EXPECT_TRUE(headless::WindowVisible());
    // Showing what is shown and focused changes nothing.
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(headless::WindowClassName(), "Test");
    EXPECT_EQ(headless::WindowCaption(), "Caption");
}

TEST_F(Pump, FocusComesBackWhenTheWindowReturnsFromHiddenOrMinimised) {
    struct Case {
        std::vector<int> commands;
        int focusGains;
        bool visible, minimized;
    };
    // Each row gives the ShowWindow commands, the focus gains they add up to, and the final state.
    // In the fourth row the first show gives one gain, hiding and showing minimised give none, and
    // the last show gives the second. A minimised window still counts as visible, as the fifth row
    // shows.
    const Case cases[] = {
        {{}, 0, false, false},
        {{SW_SHOWDEFAULT}, 1, true, false},
        {{SW_SHOWDEFAULT, SW_HIDE}, 1, false, false},
        {{SW_SHOWDEFAULT, SW_HIDE, SW_SHOWMINIMIZED, SW_SHOWDEFAULT}, 2, true, false},
        {{SW_SHOWDEFAULT, SW_SHOWMINIMIZED}, 1, true, true},
        {{SW_SHOWMINIMIZED, SW_SHOWDEFAULT, SW_SHOWDEFAULT}, 1, true, false},
    };
    for (const Case& c : cases) {
        // GoogleTest runs SetUp once for the whole test, so it is called by hand to give each row
        // a fresh window system and an empty list.
        SetUp();
        HWND window = Create(WS_OVERLAPPEDWINDOW);  // not visible: no focus yet
        for (int command : c.commands) ShowWindow(window, command);
        int gains = 0;
        for (const Seen& s : seen) gains += s.message == WM_SETFOCUS;
        EXPECT_EQ(seen.front(), (Seen{WM_CREATE, 0}));
        EXPECT_EQ(gains, c.focusGains) << c.commands.size() << " commands";
        EXPECT_EQ(headless::WindowVisible(), c.visible);
        EXPECT_EQ(headless::WindowMinimized(), c.minimized);
        // The sizes must agree before the loop indexes both lists. The row without commands
        // expects no calls, so creating the window is not recorded.
        ASSERT_EQ(headless::WindowCalls().size(), c.commands.size());
        for (size_t i = 0; i < c.commands.size(); ++i) {
            EXPECT_EQ(headless::WindowCalls()[i].kind, headless::WindowCall::Show);
            EXPECT_EQ(headless::WindowCalls()[i].value, c.commands[i]);
        }
    }
}

TEST_F(Pump, UpdateWindowPaintsAtOnceAndTheCallsAreRecordedInOrder) {
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    // WM_PAINT arrives without a Drain, so UpdateWindow calls the procedure directly. The
    // ShowWindow before it adds nothing, as the window is already shown and focused.
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_PAINT, 0}}));
    // ShowCursor returns the display counter after the change: from 0, hiding gives -1 and showing
    // brings it back to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    using K = headless::WindowCall;
    const auto& calls = headless::WindowCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].kind == K::Show && calls[0].value == SW_SHOWDEFAULT);
    EXPECT_EQ(calls[1].kind, K::Update);
    EXPECT_TRUE(calls[2].kind == K::Cursor && calls[2].value == FALSE);
    EXPECT_TRUE(calls[3].kind == K::Cursor && calls[3].value == TRUE);
    EXPECT_TRUE(ValidateRect(window, nullptr));
}

TEST_F(Pump, MessagesArriveInOrderAndAnEmptyQueueAnswersAtOnce) {
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    // A focus message stands between keys to show that the kinds are not sorted: all five come out
    // in the order they went in.
    const std::vector<Seen> input = {{WM_KEYDOWN, VK_SPACE},
                                     {WM_KEYDOWN, VK_LEFT},
                                     {WM_SETFOCUS, 0},
                                     {WM_KEYDOWN, VK_RIGHT},
                                     {WM_KEYUP, VK_RIGHT}};
    for (const Seen& s : input) headless::PostInput(s.message, s.wParam);
    MSG message;
    for (const Seen& s : input) {
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.hwnd, window);
        EXPECT_EQ(message.message, s.message);
        EXPECT_EQ(message.wParam, s.wParam);
        DispatchMessageA(&message);
    }
    EXPECT_EQ(seen, input);
    // Taken after the queue has been emptied, so the two empty looks below are the only thing that
    // could move the virtual clock.
    uint64_t clock = headless::Milliseconds();
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(headless::Milliseconds(), clock);  // nothing waited
}

// No window exists when the key is posted, so its target is settled later. The key is also the
// first message taken, because the focus from creation does not pass through the queue.
TEST_F(Pump, InputScriptedBeforeTheWindowExistsGoesToIt) {
    headless::PostInput(WM_KEYDOWN, VK_TAB);
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_TAB));
}

TEST_F(Pump, PeekingWithoutRemovingLeavesTheMessageInPlace) {
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    headless::PostInput(WM_KEYDOWN, VK_F1);
    MSG message;
    // The first look leaves the key in the queue, the second takes it, and the third must find
    // nothing.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_F1));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Pump, TheQuitMessageCarriesItsCodeComesOnceAndAfterWhatWasQueued) {
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    headless::PostInput(WM_KEYDOWN, VK_SPACE);
    // The quit request sits between two keys, yet both reach the procedure first: it is handed out
    // only once the queue is empty.
    PostQuitMessage(42);
    headless::PostInput(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(Drain(), 42);
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_DOWN}}));
    MSG message;
    // The quit was consumed by Drain, so a further look must not deliver it again.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

struct CloseCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    std::vector<Seen> want;  // what the window procedure sees, in order
    bool destroyed;
};

// GoogleTest finds this through argument-dependent lookup and prints the row's name instead of its
// raw bytes.
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

// Pump is already a Test, so the parameter comes through WithParamInterface; TestWithParam would
// bring in a second Test base.
class Closing : public Pump, public ::testing::WithParamInterface<CloseCase> {};

// Default processing turns Alt+F4 into WM_CLOSE, and WM_CLOSE into WM_DESTROY. Other system keys,
// and F4 without Alt, end with the one message that was posted.
TEST_P(Closing, OnlyTheCloseBoxAndAltF4EndInDestroyAndQuit) {
    const CloseCase& c = GetParam();
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    headless::PostInput(c.message, c.wParam);
    int code = Drain();
    EXPECT_EQ(seen, c.want);
    EXPECT_EQ(code, c.destroyed ? 7 : -1);
    EXPECT_EQ(headless::WindowExists(), !c.destroyed);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Closing,
    ::testing::Values(
        CloseCase{"CloseBox", WM_CLOSE, 0, {{WM_CLOSE, 0}, {WM_DESTROY, 0}}, true},
        CloseCase{
            "AltF4", WM_SYSKEYDOWN, VK_F4, {{WM_SYSKEYDOWN, VK_F4}, {WM_CLOSE, 0}, {WM_DESTROY, 0}}, true},
        CloseCase{"AltX", WM_SYSKEYDOWN, 'X', {{WM_SYSKEYDOWN, 'X'}}, false},
        CloseCase{"AltSpace", WM_SYSKEYDOWN, VK_SPACE, {{WM_SYSKEYDOWN, VK_SPACE}}, false},
        CloseCase{"F4WithoutAlt", WM_KEYDOWN, VK_F4, {{WM_KEYDOWN, VK_F4}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A flood fills the queue, then the user asks for the end: the request is
// never turned away, and comes behind what the bounded queue kept.
struct FloodCase {
    const char* name;
    Seen flood;
    int floodCount;
    Seen end;
    size_t floodKept;        // flood messages the window procedure sees
    std::vector<Seen> ends;  // what follows them
    int code;                // the quit code, or -1 with the window still there
    // Counts the input that was turned away or pushed out, and this may include the end message
    // itself when it is an ordinary key.
    size_t dropped;
};

void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.name;
}

class Flood : public Pump, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(Flood, ARequestToEndIsNeverLostAndTheKeysWaitingAreBounded) {
    const FloodCase& c = GetParam();
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    for (int i = 0; i < c.floodCount; ++i) headless::PostInput(c.flood.message, c.flood.wParam);
    headless::PostInput(c.end.message, c.end.wParam);
    EXPECT_EQ(Drain(), c.code);
    std::vector<Seen> want(c.floodKept, c.flood);
    want.insert(want.end(), c.ends.begin(), c.ends.end());
    EXPECT_EQ(seen.size(), want.size());
    // Compared as a plain bool, so a failure does not print both lists, which can run to 4097
    // entries.
    EXPECT_TRUE(seen == want);
    EXPECT_EQ(headless::DroppedInput(), c.dropped);
}

constexpr Seen kTab = {WM_KEYDOWN, VK_TAB};
constexpr Seen kFocus = {WM_SETFOCUS, 0};

// Of 5000 Tabs 200 are kept and 4800 dropped; Escape still gets in behind them, but an ordinary
// Space does not, so 300 Tabs and a Space lose 100 + 1 = 101. Focus gains are not held to 200 and
// fill the queue to 4096 entries: 904 are turned away, and one more gives its place to the close,
// which makes 905 dropped and 4095 kept.
INSTANTIATE_TEST_SUITE_P(
    Requests, Flood,
    ::testing::Values(
        FloodCase{
            "CloseBoxAfterTabs", kTab, 5000, {WM_CLOSE, 0}, 200, {{WM_CLOSE, 0}, {WM_DESTROY, 0}}, 7, 4800},
        FloodCase{
            "EscapeAfterTabs", kTab, 5000, {WM_KEYDOWN, VK_ESCAPE}, 200, {{WM_KEYDOWN, VK_ESCAPE}}, -1, 4800},
        FloodCase{"AltF4AfterTabs",
                  kTab,
                  5000,
                  {WM_SYSKEYDOWN, VK_F4},
                  200,
                  {{WM_SYSKEYDOWN, VK_F4}, {WM_CLOSE, 0}, {WM_DESTROY, 0}},
                  7,
                  4800},
        FloodCase{"TabsUpToTheBound", kTab, 200, {WM_CLOSE, 0}, 200, {{WM_CLOSE, 0}, {WM_DESTROY, 0}}, 7, 0},
        FloodCase{"OtherKeyAfterTabs", kTab, 300, {WM_KEYDOWN, VK_SPACE}, 200, {}, -1, 101},
        // The whole queue full of focus gains: the close takes the place of the newest.
        FloodCase{"CloseBoxAfterFocusStorm",
                  kFocus,
                  5000,
                  {WM_CLOSE, 0},
                  4095,
                  {{WM_CLOSE, 0}, {WM_DESTROY, 0}},
                  7,
                  905}),
    [](const auto& info) { return std::string(info.param.name); });

// What the real window's close box, Alt+F4 and the end signals post: taken
// before whatever waits, so the game ends at the next look at the queue.
struct AheadCase {
    const char* name;
    Seen flood;
    int floodCount;
    // Posted after the flood, so they have to overtake it to be seen first.
    std::vector<Seen> requests;  // posted ahead, in this order
    std::vector<Seen> want;      // everything the window procedure sees
};

void PrintTo(const AheadCase& c, std::ostream* out) {
    *out << c.name;
}

class Ahead : public Pump, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(Ahead, TheEndRequestComesBeforeEverythingWaitingAndTheRestReachesNobody) {
    const AheadCase& c = GetParam();
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    for (int i = 0; i < c.floodCount; ++i) headless::PostInput(c.flood.message, c.flood.wParam);
    // No window is named, yet the request still reaches the window procedure.
    for (const Seen& request : c.requests) platform::PostEndRequest(nullptr, request.message, request.wParam);
    EXPECT_EQ(Drain(), 7);
    // None of the flood may show up, even though it was queued first. When Alt+F4 and a close are
    // both posted, a single WM_CLOSE and WM_DESTROY are seen, because the window is gone by the
    // time the second request could count.
    EXPECT_EQ(seen, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Ahead,
    ::testing::Values(
        AheadCase{"CloseBehindTabs", kTab, 200, {{WM_CLOSE, 0}}, {{WM_CLOSE, 0}, {WM_DESTROY, 0}}},
        AheadCase{"AltF4ThenCloseKeepTheirOrder",
                  kTab,
                  200,
                  {{WM_SYSKEYDOWN, VK_F4}, {WM_CLOSE, 0}},
                  {{WM_SYSKEYDOWN, VK_F4}, {WM_CLOSE, 0}, {WM_DESTROY, 0}}},
        AheadCase{"CloseIntoAFullQueue", kFocus, 5000, {{WM_CLOSE, 0}}, {{WM_CLOSE, 0}, {WM_DESTROY, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pump, KeysTakenMakeRoomForAsManyMoreAndReleasesAreNotBounded) {
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    for (int i = 0; i < 200; ++i) headless::PostInput(WM_KEYDOWN, VK_TAB);
    MSG message;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        DispatchMessageA(&message);
    }
    // Taking 50 of the 200 Tabs left room for 50 more key presses, so half of these 100 are
    // dropped.
    for (int i = 0; i < 100; ++i) headless::PostInput(WM_KEYDOWN, VK_SPACE);
    for (int i = 0; i < 300; ++i) headless::PostInput(WM_KEYUP, VK_TAB);
    headless::PostInput(WM_SETFOCUS);
    EXPECT_EQ(Drain(), -1);
    // The total is 200 Tabs, 50 Spaces, 300 releases and one focus. The indexes below are the
    // edges of those groups: 199 and 200, 249 and 250, 549 and 550.
    ASSERT_EQ(seen.size(), 551u);
    EXPECT_EQ(seen[199], kTab);
    EXPECT_EQ(seen[200], (Seen{WM_KEYDOWN, VK_SPACE}));
    EXPECT_EQ(seen[249], (Seen{WM_KEYDOWN, VK_SPACE}));
    EXPECT_EQ(seen[250], (Seen{WM_KEYUP, VK_TAB}));
    EXPECT_EQ(seen[549], (Seen{WM_KEYUP, VK_TAB}));
    EXPECT_EQ(seen[550], kFocus);
    EXPECT_EQ(headless::DroppedInput(), 50u);
}

TEST_F(Pump, PostCloseIsTheCloseBox) {
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    seen.clear();
    headless::PostClose();
    EXPECT_EQ(Drain(), 7);
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_CLOSE, 0}, {WM_DESTROY, 0}}));
    // Messages for a window that is gone reach nobody.
    headless::PostInput(WM_KEYDOWN, VK_SPACE);
    // The quit code was already taken, so this second Drain ends on an empty queue with -1, and
    // the list stays at two entries.
    EXPECT_EQ(Drain(), -1);
    EXPECT_EQ(seen.size(), 2u);
}

// State for the idle hook: how often it ran, and on which run it posts a key.
struct Idle {
    int calls = 0;
    int postOnCall = 1;
};

TEST_F(Pump, TheIdleHookRunsOnEachEmptyLookAndWhatItPostsIsTakenAtOnce) {
    Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Idle idle;
    // A lambda without captures converts to a plain function pointer, so its state has to travel
    // through the user pointer.
    headless::SetIdleHook(
        [](void* user) {
            auto* state = static_cast<Idle*>(user);
            if (++state->calls == state->postOnCall)
                headless::PostInput(WM_KEYDOWN, VK_ESCAPE);
        },
        &idle);
    headless::PostInput(WM_KEYDOWN, VK_SPACE);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(idle.calls, 0);  // not while something waits
    // The queue is empty here, so the hook runs and posts Escape, and the same call returns it
    // instead of false.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(idle.calls, 1);
    // The second empty look runs the hook again, but the count is now 2 and no longer matches
    // postOnCall, so nothing is posted.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(idle.calls, 2);
    // The hook holds the address of a local, so it is taken out before that local goes away.
    headless::SetIdleHook(nullptr, nullptr);
}

TEST_F(Pump, SleepMovesTheVirtualClockAndCallsTheHookAfterwards) {
    struct Slept {
        std::vector<std::pair<DWORD, uint64_t>> calls;
    } slept;
    headless::SetSleepHook(
        [](DWORD ms, void* user) {
            // Storing the clock from inside the hook proves the order: the first entry reads 75
            // and not 0, so time has moved before the hook is called.
            static_cast<Slept*>(user)->calls.push_back({ms, headless::Milliseconds()});
        },
        &slept);
    Sleep(75);
    Sleep(75);
    Sleep(10);
    EXPECT_EQ(headless::Milliseconds(), 160u);
    // Counts the calls to Sleep, not their length: 75 + 75 + 10 milliseconds are three frames.
    EXPECT_EQ(headless::FramesSlept(), 3);
    EXPECT_EQ(slept.calls, (std::vector<std::pair<DWORD, uint64_t>>{{75, 75}, {75, 150}, {10, 160}}));
    headless::Reset();
    EXPECT_EQ(headless::Milliseconds(), 0u);
    EXPECT_EQ(headless::FramesSlept(), 0);
}

TEST(Handles, TheProgramAndItsStockObjectsExist) {
    // This test has no fixture, so it clears what earlier tests left behind by itself.
    headless::Reset();
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    // The class was not registered, so creation has to fail with a null handle.
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "", WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

struct TextCase {
    const char* windows1252;
    const char* utf8;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.utf8;
}

class BoxText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BoxText, IsShownAsUtf8) {
    const TextCase& c = GetParam();
    headless::Reset();
    // The answer 1 is IDOK and comes back without anyone pressing a button. The caption is
    // converted like the text: byte 0x80 becomes the euro sign.
    EXPECT_EQ(MessageBoxA(nullptr, c.windows1252, "Caption \x80", MB_OK), 1);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].text, c.utf8);
    EXPECT_EQ(headless::Boxes()[0].caption, "Caption \u20AC");
    // TakeBoxes hands over the recorded boxes and leaves the list empty, while Boxes only looks.
    EXPECT_EQ(headless::TakeBoxes().size(), 1u);
    EXPECT_TRUE(headless::Boxes().empty());
}

// Bytes 0x80 to 0x9F need a table, such as 0x92 to U+2019, while 0xA0 and above keep their value,
// such as 0xE9 to U+00E9. When adding a row, note that \x swallows all the hex digits that follow,
// so a letter from a to f directly after the byte would become part of it.
INSTANTIATE_TEST_SUITE_P(
    CodePage, BoxText,
    ::testing::Values(TextCase{"Couldn\x92t create DirectX object.", "Couldn\u2019t create DirectX object."},
                      TextCase{"plain text", "plain text"}, TextCase{"", ""},
                      TextCase{"\x80\x85\x91\x93\x94\x96\x97\x99\x9F",
                               "\u20AC\u2026\u2018\u201C\u201D\u2013\u2014\u2122\u0178"},
                      TextCase{"\x81\x8D\x8F\x90\x9D",
                               "\u0081\u008D\u008F\u0090\u009D"},  // unassigned: kept as C1
                      TextCase{"caf\xE9 \xA0\xFF", "caf\u00E9 \u00A0\u00FF"}));

TEST(Trace, RecordsItsMessageUnderItsOwnCaptionAndReturnsTheResult) {
    headless::Reset();
    EXPECT_EQ(DXTraceA("winmain.cpp", 56, E_FAIL, "CreateD3DObject()", TRUE), E_FAIL);
    // With FALSE as the last argument no box is recorded, but the result is still passed through.
    EXPECT_EQ(DXTraceA("winmain.cpp", 56, E_FAIL, "unseen", FALSE), E_FAIL);
    ASSERT_EQ(headless::Boxes().size(), 1u);
    EXPECT_EQ(headless::Boxes()[0].caption, "DXTrace");
    // The box text is the message alone, without the file name, the line or the result code.
    EXPECT_EQ(headless::Boxes()[0].text, "CreateD3DObject()");
}

}  // namespace

// Host and joiners in one process over the in-memory link, on its clock: the
// resends, acknowledgements, reordering, desync and rejoin of a shared game,
// each the same every run. Each machine keeps the game's records of its own;
// they are swapped in around everything it does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "control/frame_keys.h"
#include "control/game_state.h"
#include "net/loopback_link.h"
#include "net/relay_link.h"
#include "net/session.h"
#include "platform/headless/headless.h"
#include "tests/key_letters.h"

namespace {

using Conditions = net::LoopbackNetwork::Conditions;

// The records the seats read and the selection and play write.
struct World {
    int playerCount = 0, currentPlayer = 0, selecting = 1;
    int picks[4] = {5, 5, 5, 5};
    CharacterSelect select;
    Player players[4];
    Dice dice;
    BonusDuel duel;
    uint8_t computer[4] = {};

    // The records as a game that has just begun has them.
    static World Fresh() {
        ::playerCount = 0;
        ::currentPlayer = 0;
        ::selecting = 1;
        for (int& pick : ::picks) pick = 5;
        characterSelect = CharacterSelect(&renderer);
        for (int i = 0; i < 4; ++i) ::players[i] = Player(i, i, &renderer, &::dice, &::duel);
        for (uint8_t& seat : computerSeats) seat = 0;
        ::dice = Dice();
        ::duel = BonusDuel(&renderer);
        for (int& v : ::dice.values) v = 0;
        for (int& v : ::duel.values) v = 0;
        World w;
        w.Save();
        return w;
    }

    void Load() const {
        ::playerCount = playerCount;
        ::currentPlayer = currentPlayer;
        ::selecting = selecting;
        for (int i = 0; i < 4; ++i)
            ::picks[i] = picks[i], ::players[i] = players[i], computerSeats[i] = computer[i];
        characterSelect = select;
        ::dice = dice;
        ::duel = duel;
    }
    void Save() {
        playerCount = ::playerCount;
        currentPlayer = ::currentPlayer;
        selecting = ::selecting;
        for (int i = 0; i < 4; ++i)
            picks[i] = ::picks[i], players[i] = ::players[i], computer[i] = computerSeats[i];
        select = characterSelect;
        dice = ::dice;
        duel = ::duel;
    }
};

// The real selection; after it a stand-in for play that draws no random
// number (the generator is one for the process): a key adds to the current
// seat's coins, Space hands the turn on.
void DispatchIntoRecords(int key) {
    if (playerCount != 0) {
        players[currentPlayer].coins += key;
        if (key == VK_SPACE)
            currentPlayer = (currentPlayer + 1) % playerCount;
    } else if (selecting) {
        HandleSelectionKey(key);
    }
}

std::vector<std::string>* boxes = nullptr;
World fresh;
void StoppedHere(const std::string& text) {
    boxes->push_back(text);
}

struct Machine {
    std::unique_ptr<net::HostSession> host;
    std::unique_ptr<net::JoinSession> join;
    World world = fresh;
    int connection = -1;
    bool alive = true;
    std::vector<std::string> events;  // every frame's events as this machine dispatched them
    std::vector<int> pressed;         // keys this keyboard gave its session

    net::Session& session() { return host ? static_cast<net::Session&>(*host) : *join; }
};

void Observe(uint32_t frame, const net::Event* events, int count, void* user) {
    auto* m = static_cast<Machine*>(user);
    std::string line = std::to_string(frame);
    for (int i = 0; i < count; ++i)
        line += " " + std::to_string(events[i].kind) + "/" + std::to_string(events[i].machine) + "/" +
                std::to_string(events[i].key);
    m->events.push_back(line);
}

class NetSession : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        boxes = &stops;
        fresh = World::Fresh();
        options.quiet = true;
        options.delay = 2;
        options.frameMs = 20;
        options.linkTimeoutMs = 3000;
        options.seed = 77;
        options.game.dispatch = &DispatchIntoRecords;
        options.game.stopped = &StoppedHere;
        options.dumpPrefix = ::testing::TempDir() + "tw-session-desync";
        auto host = std::make_unique<Machine>();
        host->host = std::make_unique<net::HostSession>();
        std::string error;
        ASSERT_TRUE(host->host->Start(options, network.Listen(), &error)) << error;
        host->session().SetFrameObserver(&Observe, host.get());
        machines.push_back(std::move(host));
    }
    void TearDown() override {
        machines.clear();
        fresh.Load();
        headless::Reset();
        boxes = nullptr;
    }

    net::HostSession& Host() { return *machines[0]->host; }

    // A joiner over `c`, welcomed before it returns; its index among the machines.
    int Join(const Conditions& c, uint64_t origin = 0, uint64_t secret = 0, bool refusedOk = false) {
        auto m = std::make_unique<Machine>();
        m->join = std::make_unique<net::JoinSession>();
        net::Options o = options;
        o.host = false;
        o.code = Host().Code();
        o.secret = secret;
        m->join->Open(o, network.Connect(c, origin, &m->connection));
        m->session().SetFrameObserver(&Observe, m.get());
        machines.push_back(std::move(m));
        Machine& j = *machines.back();
        for (int t = 0; t < 20000; ++t) {
            std::string error;
            auto h = j.join->Handshake(0, &error);
            if (h == net::JoinSession::Hand::Welcomed)
                return static_cast<int>(machines.size()) - 1;
            if (h == net::JoinSession::Hand::Failed) {
                machines.back()->alive = false;
                if (!refusedOk)
                    ADD_FAILURE() << error;
                return -1;
            }
            Tick();
        }
        ADD_FAILURE() << "no welcome";
        return -1;
    }

    // One millisecond: every live machine hears the network and draws a frame if it may.
    void Tick() {
        network.Advance(1);
        for (auto& m : machines) {
            if (!m->alive)
                continue;
            m->world.Load();
            if (m->join && m->join->Handshake(0, nullptr) != net::JoinSession::Hand::Welcomed) {
                m->world.Save();
                continue;
            }
            m->session().BeforeFrame();
            m->world.Save();
        }
    }

    // Whoever may pick presses Right or Space now and then, from its own keyboard.
    void Play(int ms, uint32_t seed) {
        std::mt19937 random(seed);
        for (int t = 0; t < ms; ++t) {
            Tick();
            if (random() % 45 != 0)
                continue;
            for (auto& m : machines) {
                if (!m->alive ||
                    (m->join && m->join->Handshake(0, nullptr) != net::JoinSession::Hand::Welcomed))
                    continue;
                m->world.Load();
                if (m->session().SeatsNow().MayPress(m->session().Machine())) {
                    int key = random() % 4 == 0 ? KeyOfLetter('S') : KeyOfLetter('R');
                    m->pressed.push_back(key);
                    m->session().TakeLocalKey(key);
                }
                m->world.Save();
            }
        }
    }

    // Every machine still in has drawn the host's frames with the host's
    // events and stands where the host stands.
    void ExpectAgreement(const char* where) {
        Machine& h = *machines[0];
        for (size_t i = 1; i < machines.size(); ++i) {
            Machine& j = *machines[i];
            if (!j.alive)
                continue;
            size_t n = std::min(h.events.size(), j.events.size());
            ASSERT_GT(n, 50u) << where;
            for (size_t f = 0; f < n; ++f) ASSERT_EQ(j.events[f], h.events[f]) << where << ", machine " << i;
        }
    }

    void Settle(int ms) {
        for (int t = 0; t < ms; ++t) Tick();
    }

    // Every key a machine pressed reached every machine once, in order, but
    // for those the host dropped (a machine pressing on, before its own keys
    // came back, after its pick ended the selection): how many that was.
    long long ExpectKeysArrived(size_t index) {
        std::vector<int> seen;
        int machine = machines[index]->session().Machine();
        for (const std::string& line : machines[0]->events) {
            size_t at = 0;
            while ((at = line.find(" 1/" + std::to_string(machine) + "/", at)) != std::string::npos) {
                at += 4 + std::to_string(machine).size();
                seen.push_back(std::atoi(line.c_str() + at));
            }
        }
        const std::vector<int>& pressed = machines[index]->pressed;
        size_t at = 0;
        for (int key : seen) {
            while (at < pressed.size() && pressed[at] != key) ++at;
            EXPECT_LT(at, pressed.size()) << "machine " << machine << ": a key it never pressed, or twice";
            ++at;
        }
        return static_cast<long long>(pressed.size() - seen.size());
    }

    net::LoopbackNetwork network{12345};
    net::Options options;
    std::vector<std::unique_ptr<Machine>> machines;
    std::vector<std::string> stops;
};

struct LinkCase {
    const char* name;
    Conditions link;
};
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class NetLinks : public NetSession, public ::testing::WithParamInterface<LinkCase> {};

// Loss, delay and jitter that overtakes: the same frames everywhere, every
// key taken exactly once and in order, and nobody given up.
TEST_P(NetLinks, EveryMachineDrawsTheHostsFramesAndEveryKeyArrivesOnce) {
    const Conditions c = GetParam().link;
    ASSERT_GE(Join(c), 0);
    ASSERT_GE(Join(c), 0);
    Play(20000, 5);
    Settle(3000);
    ExpectAgreement(GetParam().name);
    long long missing = 0;
    for (size_t i = 0; i < machines.size(); ++i) {
        EXPECT_FALSE(machines[i]->session().Stopped()) << i << ": " << machines[i]->session().StopMessage();
        EXPECT_FALSE(machines[i]->pressed.empty()) << "machine " << i << " never had a turn";
        missing += ExpectKeysArrived(i);
    }
    // None lost on the way: every key missing is one the host counted as dropped.
    EXPECT_EQ(missing, machines[0]->session().Counts().keysDropped);
    EXPECT_EQ(machines[0]->session().Counts().leaves, 0);
    if (c.lossPercent > 0) {
        EXPECT_GT(network.Lost(), 0);
        EXPECT_GT(machines[0]->session().Counts().replayed + machines[1]->session().Counts().replayed, 0)
            << "nothing was sent again";
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, NetLinks,
                         ::testing::Values(LinkCase{"clean", {0, 1, 0}}, LinkCase{"bad", {10, 200, 50}},
                                           LinkCase{"reordering", {25, 30, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetSession, ADesyncIsFoundAtTheNextHashAndEndsTheGameEverywhere) {
    ASSERT_GE(Join({0, 5, 0}), 0);
    ASSERT_GE(Join({0, 5, 0}), 0);
    Play(2000, 9);
    ASSERT_TRUE(stops.empty());
    uint32_t spoiledAt = machines[2]->session().FramesBegun();
    machines[2]->world.dice.values[0] ^= 1;  // a value no key reads: only the hash tells
    Play(2000, 10);
    for (auto& m : machines) {
        EXPECT_EQ(m->session().HowItEnded(), net::Ending::Desync) << m->session().Machine();
    }
    std::string said = machines[0]->session().StopMessage();
    size_t at = said.find("at frame ");
    ASSERT_NE(at, std::string::npos) << said;
    uint32_t found = static_cast<uint32_t>(std::atol(said.c_str() + at + 9));
    EXPECT_GE(found, spoiledAt);  // the first frame hashed with the spoilt records
    EXPECT_LE(found, spoiledAt + static_cast<uint32_t>(options.hashEvery)) << said;
    EXPECT_NE(said.find("Machine 3"), std::string::npos) << said;
    EXPECT_EQ(stops.size(), 3u);
}

// A desync's dump lands in the state folder, each file created new: a link
// planted where one would go is never followed, and each machine's message
// says which files it wrote and which it could not.
TEST_F(NetSession, ADesyncDumpNeverFollowsAPlantedLinkAndSaysWhatItWrote) {
    char folder[] = "/tmp/tw-dump-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string keepState = oldState != nullptr ? oldState : "";
    setenv("XDG_STATE_HOME", folder, 1);
    const std::string state = std::string(folder) + "/tumblewick";
    mkdir(state.c_str(), 0700);
    const std::string victim = std::string(folder) + "/victim.txt";
    { std::ofstream(victim) << "keep"; }
    options.dumpPrefix = "tumblewick-desync";  // the game's own: into the state folder
    ASSERT_GE(Join({0, 5, 0}), 0);
    ASSERT_GE(Join({0, 5, 0}), 0);
    Play(2000, 9);
    // Machine 2's replay script, under every name the next minute could give it.
    const long now = static_cast<long>(std::time(nullptr));
    for (long t = now; t < now + 60; ++t)
        symlink(victim.c_str(), (state + "/tumblewick-desync-machine2-" + std::to_string(t) + "-" +
                                 std::to_string(getpid()) + ".replay.txt")
                                    .c_str());
    machines[2]->world.dice.values[0] ^= 1;
    Play(2000, 10);
    ASSERT_EQ(stops.size(), 3u);
    std::string second, third;
    for (const std::string& text : stops) {
        if (text.find("-machine2-") != std::string::npos)
            second = text;
        if (text.find("-machine3-") != std::string::npos)
            third = text;
    }
    std::ifstream in(victim);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "keep");
    EXPECT_NE(second.find("Not written: cannot create " + state + "/tumblewick-desync-machine2-"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("File exists"), std::string::npos) << second;
    EXPECT_NE(second.find(".trace.txt."), std::string::npos) << second;  // the trace it could write
    // What a message says was written is there, whole.
    const std::string wrote = "This machine wrote its replay script and trace: ";
    const size_t at = third.find(wrote);
    ASSERT_NE(at, std::string::npos) << third;
    std::string files = third.substr(at + wrote.size());
    files = files.substr(0, files.find(".txt.") + 4);
    const size_t and_ = files.find(" and ");
    ASSERT_NE(and_, std::string::npos) << files;
    for (const std::string& path : {files.substr(0, and_), files.substr(and_ + 5)}) {
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
        EXPECT_GT(st.st_size, 0) << path;
    }
    if (keepState.empty())
        unsetenv("XDG_STATE_HOME");
    else
        setenv("XDG_STATE_HOME", keepState.c_str(), 1);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

TEST_F(NetSession, AMachineSilencedMidGameIsGivenUpAndRejoinsToTheSameGame) {
    ASSERT_GE(Join({5, 40, 10}), 0);
    ASSERT_GE(Join({5, 40, 10}), 0);
    Play(6000, 21);
    Machine& gone = *machines[2];
    int number = gone.session().Machine();
    network.Silence(gone.connection);
    gone.alive = false;
    Play(static_cast<int>(options.linkTimeoutMs) + 1000, 22);
    EXPECT_EQ(Host().Counts().leaves, 1);
    EXPECT_FALSE(Host().SeatsNow().Present(number));
    EXPECT_TRUE(machines[1]->session().SeatsNow().Present(1));
    // Back with the game's records as a fresh start has them: the log brings it level.
    int back = Join({5, 40, 10}, 0, gone.join->Secret());
    ASSERT_GE(back, 0);
    EXPECT_EQ(machines[static_cast<size_t>(back)]->session().Machine(), number);
    Play(6000, 23);
    Settle(2000);
    EXPECT_TRUE(Host().SeatsNow().Present(number));
    ExpectAgreement("after the rejoin");
    machines[0]->world.Load();
    uint64_t hostHash = net::RulesHash();
    machines[static_cast<size_t>(back)]->world.Load();
    EXPECT_EQ(net::RulesHash(), hostHash);
    EXPECT_TRUE(stops.empty());
}

// Seats go back to the machine that held them, by its secret, whoever comes
// back first; a new machine never gets a gone machine's number.
TEST_F(NetSession, EachGoneMachineGetsBackItsOwnSeatsByItsSecret) {
    for (int i = 0; i < 3; ++i) ASSERT_GE(Join({0, 5, 0}), 0);
    Play(8000, 41);
    machines[0]->world.Load();
    ASSERT_NE(playerCount, 0) << "the selection should be over";
    int owners[4];
    for (int s = 0; s < 4; ++s) owners[s] = Host().SeatsNow().Owner(s);
    uint64_t secret2 = machines[2]->join->Secret(), secret3 = machines[3]->join->Secret();
    ASSERT_NE(secret2, secret3);
    for (int i : {2, 3}) {
        network.Silence(machines[static_cast<size_t>(i)]->connection);
        machines[static_cast<size_t>(i)]->alive = false;
    }
    Play(options.linkTimeoutMs + 500, 42);
    ASSERT_EQ(Host().Counts().leaves, 2);
    // A stranger to the game first: every number has been held, so it is turned away.
    ASSERT_LT(Join({0, 5, 0}, 0, 0, true), 0);
    EXPECT_EQ(Host().Counts().full, 1);
    // The one that left last comes back first, and still gets its own number.
    int back3 = Join({0, 5, 0}, 0, secret3);
    int back2 = Join({0, 5, 0}, 0, secret2);
    ASSERT_GE(back2, 0);
    ASSERT_GE(back3, 0);
    EXPECT_EQ(machines[static_cast<size_t>(back3)]->session().Machine(), 3);
    EXPECT_EQ(machines[static_cast<size_t>(back2)]->session().Machine(), 2);
    Play(3000, 43);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Host().SeatsNow().Owner(s), owners[s]) << s;
    for (int m = 0; m < 4; ++m) EXPECT_TRUE(Host().SeatsNow().Present(m)) << m;
    ExpectAgreement("after both came back");
}

// A raw end of the in-memory network, for saying what no session would.
struct Raw {
    std::unique_ptr<net::Link> link{};
    std::vector<net::Message> heard{};
    bool down = false;
    void Say(const net::Message& m, bool reliable = true) {
        uint8_t buffer[net::kMaxMessage];
        size_t n = net::Encode(m, buffer);
        ASSERT_GT(n, 0u);
        link->Send(0, buffer, n, reliable);
        link->Flush();  // each its own datagram
    }
    void Hear() {
        net::LinkEvent e;
        while (link->Poll(0, &e)) {
            net::Message m;
            if (e.kind == net::LinkEvent::Down)
                down = true;
            if (e.kind == net::LinkEvent::Message &&
                net::Decode(e.bytes.data(), e.bytes.size(), &m) == net::Fault::None)
                heard.push_back(m);
        }
    }
    bool Heard(net::Type type) const {
        for (const auto& m : heard)
            if (m.type == type)
                return true;
        return false;
    }
};

net::Message Hello(const std::string& code) {
    net::Message hello;
    hello.type = net::Type::Hello;
    hello.version = net::kProtocolVersion;
    std::memcpy(hello.code, code.data(), net::kCodeLength);
    return hello;
}

// The keys of one machine, frame by frame, as the host put them in its frames.
std::vector<int> KeysPerFrame(const std::vector<std::string>& events, int machine) {
    std::vector<int> perFrame;
    for (const std::string& line : events) {
        int n = 0;
        for (size_t at = 0; (at = line.find(" 1/" + std::to_string(machine) + "/", at)) != std::string::npos;
             ++at)
            ++n;
        perFrame.push_back(n);
    }
    return perFrame;
}

// A machine that presses far more than fingers can, on its turn and as a
// stranger who holds no seat: the host keeps a few of its keys, puts a few in
// each frame, drops the rest and counts them; the others' keys still go
// through at once.
TEST_F(NetSession, AKeyFloodIsBoundedAndCountedAndNobodyElseWaits) {
    ASSERT_GE(Join({0, 5, 0}), 0);
    ASSERT_GE(Join({0, 5, 0}), 0);
    Play(8000, 51);
    machines[0]->world.Load();
    ASSERT_NE(playerCount, 0) << "the selection should be over";
    // A machine that joined with the code after the selection: it has no seat.
    Raw stranger{network.Connect({0, 5, 0})};
    Settle(20);
    stranger.Say(Hello(Host().Code()));
    Settle(40);
    stranger.Hear();
    ASSERT_TRUE(stranger.Heard(net::Type::Welcome));
    net::Message keys;
    keys.type = net::Type::Keys;
    keys.keyCount = net::kMaxKeysPerMessage;
    for (int i = 0; i < keys.keyCount; ++i) keys.keys[i] = 'R';
    const int kFlood = 20000;
    for (int i = 1; i <= kFlood; ++i) {
        keys.sequence = static_cast<uint32_t>(i);
        stranger.Say(keys, false);
        if (i % 20 == 0)
            Tick();
    }
    // And a seated machine that presses a thousand keys on its turn.
    Machine& seated = *machines[1];
    for (int t = 0; t < 20000; ++t) {
        seated.world.Load();
        bool mine = seated.session().SeatsNow().MayPress(seated.session().Machine());
        if (mine)
            break;
        Play(1, 52 + static_cast<uint32_t>(t));
    }
    seated.world.Load();
    ASSERT_TRUE(seated.session().SeatsNow().MayPress(seated.session().Machine()));
    for (int i = 0; i < 1000; ++i) seated.session().TakeLocalKey('R');
    seated.world.Save();
    Play(4000, 53);
    Settle(2000);
    const net::Counters& c = Host().Counts();
    EXPECT_GE(c.keysDropped, static_cast<long long>(kFlood) * net::kMaxKeysPerMessage + 1000 - 16 - 40 * 400);
    std::vector<int> flood = KeysPerFrame(machines[0]->events, 1);
    int most = 0, window = 0;
    for (size_t f = 0; f < flood.size(); ++f) {
        most = std::max(most, flood[f]);
        if (f >= 13)
            window = std::max(window, [&] {
                int sum = 0;
                for (size_t k = f - 12; k <= f; ++k) sum += flood[k];
                return sum;
            }());
    }
    EXPECT_LE(most, 4);
    EXPECT_LE(window, 40 + 4);  // a window of frames may straddle two of the host's seconds
    EXPECT_GT(std::accumulate(flood.begin(), flood.end(), 0), 0);
    for (int key : KeysPerFrame(machines[0]->events, 3))
        EXPECT_EQ(key, 0) << "the stranger's keys are in a frame";
    ExpectAgreement("after the flood");
    // The host's and the other joiner's keys all came through.
    EXPECT_EQ(ExpectKeysArrived(0), 0);
    EXPECT_EQ(ExpectKeysArrived(2), 0);
}

// Links that never show the code are given up after a short while, and no
// more than a few from one address may wait at the door at once, so a friend
// from elsewhere always gets in.
TEST_F(NetSession, SilentLinksAreDroppedAndOneAddressCannotCrowdTheDoor) {
    std::vector<Raw> silent;
    for (int i = 0; i < 10; ++i) silent.push_back(Raw{network.Connect({0, 5, 0}, 7)});
    Settle(50);
    for (Raw& r : silent) r.Hear();
    int dropped = 0;
    for (Raw& r : silent) dropped += r.down ? 1 : 0;
    EXPECT_EQ(dropped, 7);
    EXPECT_EQ(Host().Counts().crowded, 7);
    ASSERT_GE(Join({0, 5, 0}, 8), 0);  // a friend from another address, meanwhile
    Settle(5000);
    for (Raw& r : silent) r.Hear();
    dropped = 0;
    for (Raw& r : silent) dropped += r.down ? 1 : 0;
    EXPECT_EQ(dropped, 10);
    EXPECT_EQ(Host().Counts().silent, 3);
}

// A host that announces more than a game holds is not believed: the joiner
// keeps nothing of it and says it was not welcomed.
TEST(NetJoin, AWelcomeAnnouncingTooMuchIsRefused) {
    net::LoopbackNetwork network(3);
    auto hostEnd = network.Listen();
    net::JoinSession join;
    net::Options o;
    o.quiet = true;
    o.code = "K3JX7Q";
    join.Open(o, network.Connect({0, 5, 0}));
    net::LinkEvent e;
    for (int t = 0; t < 50; ++t) {
        network.Advance(1);
        join.Handshake(0, nullptr);
        while (hostEnd->Poll(0, &e)) {
        }
    }
    net::Message w;
    w.type = net::Type::Welcome;
    w.version = net::kProtocolVersion;
    w.machine = 1;
    w.seed = 5;
    w.liveFrame = 100;
    w.logEvents = 0xffffffffu;
    w.secret = 9;
    uint8_t buffer[net::kMaxMessage];
    size_t n = net::Encode(w, buffer);
    hostEnd->Send(0, buffer, n, true);
    for (int t = 0; t < 50; ++t) {
        network.Advance(1);
        EXPECT_EQ(join.Handshake(0, nullptr), net::JoinSession::Hand::Waiting);
    }
    EXPECT_EQ(join.Counts().malformed, 1);
    EXPECT_EQ(join.Counts().faults[static_cast<int>(net::Fault::Field)], 1);
}

TEST_F(NetSession, AJoinerWhoseHostFallsSilentIsToldTheLinkIsLost) {
    int j = Join({0, 5, 0});
    ASSERT_GE(j, 0);
    Play(1000, 31);
    network.Silence(machines[1]->connection);
    machines[0]->alive = false;
    Settle(options.linkTimeoutMs + 100);
    EXPECT_EQ(machines[1]->session().HowItEnded(), net::Ending::LinkLost);
    ASSERT_EQ(stops.size(), 1u);
}

TEST_F(NetSession, WrongCodesAndVersionsAreRefusedAndMalformedMessagesCountedByFault) {
    auto stranger = network.Connect({0, 3, 0});
    Settle(10);
    net::Message hello;
    hello.type = net::Type::Hello;
    hello.version = net::kProtocolVersion;
    std::string wrong = Host().Code() == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    std::memcpy(hello.code, wrong.data(), net::kCodeLength);
    uint8_t buffer[net::kMaxMessage];
    size_t n = net::Encode(hello, buffer);
    const uint8_t magicless[] = {1, 0, 0, 0, 0, 2, 0, 'A', 'A', 'A', 'A', 'A', 'A'};
    const uint8_t unknown[] = {99, 1, 2};
    stranger->Send(0, magicless, sizeof magicless, true);
    stranger->Send(0, unknown, sizeof unknown, true);
    stranger->Send(0, buffer, n, true);
    Settle(20);
    net::LinkEvent e;
    bool refused = false;
    while (stranger->Poll(0, &e)) {
        net::Message m;
        if (e.kind == net::LinkEvent::Message &&
            net::Decode(e.bytes.data(), e.bytes.size(), &m) == net::Fault::None)
            refused = refused || (m.type == net::Type::Refuse &&
                                  m.reason == static_cast<uint8_t>(net::RefuseReason::WrongCode));
    }
    EXPECT_TRUE(refused);
    const net::Counters& c = Host().Counts();
    EXPECT_EQ(c.wrongCode, 1);
    EXPECT_EQ(c.malformed, 2);
    EXPECT_EQ(c.faults[static_cast<int>(net::Fault::Magic)], 1);
    EXPECT_EQ(c.faults[static_cast<int>(net::Fault::UnknownType)], 1);
    EXPECT_EQ(Host().FaultsText(), "dropped 2 malformed messages: 1 unknown type, 1 not ours");
}

// Datagrams lost in a row on a link that loses nothing else: the first one
// that gets through repairs them, whatever timers say. A joiner's keys ride
// on everything it sends until the host has taken them; each frame the host
// sends takes along the few before it that the joiner has not acknowledged.
struct BurstCase {
    const char* name;
    bool towardHost;  // the joiner's key lost on its way, or the host's frames
    int lost;         // datagrams lost in a row
};
void PrintTo(const BurstCase& c, std::ostream* out) {
    *out << c.name;
}

class NetBursts : public NetSession, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(NetBursts, OneDatagramThatGetsThroughRepairsTheLostOnes) {
    const BurstCase c = GetParam();
    // A long way each way, so a resend after a round trip cannot pass for the repair.
    ASSERT_GE(Join({0, 200, 0}), 0);
    Machine& host = *machines[0];
    Machine& joiner = *machines[1];
    int connection = joiner.connection;
    Settle(1000);
    // The host picks; then it is the joiner's pick.
    host.world.Load();
    host.session().TakeLocalKey(KeyOfLetter('S'));
    host.world.Save();
    Settle(1500);
    joiner.world.Load();
    ASSERT_TRUE(joiner.session().SeatsNow().MayPress(joiner.session().Machine()));
    joiner.world.Save();

    uint32_t mustDraw = 0;
    if (c.towardHost) {
        network.PassOneAfter(connection, true, c.lost);
        joiner.world.Load();
        joiner.session().TakeLocalKey(KeyOfLetter('R'));
        joiner.world.Save();
    } else {
        // Just after the host sent frame F, lose F's second copy and the
        // datagrams after it (each frame goes once new, once as a second
        // copy); the one that gets through brings frame F + (lost + 1) / 2
        // new, and the joiner must have all before it too.
        uint32_t begun = host.session().FramesBegun();
        for (int t = 0; t < 200 && host.session().FramesBegun() == begun; ++t) Tick();
        ASSERT_NE(host.session().FramesBegun(), begun);
        uint32_t f = host.session().FramesBegun() + static_cast<uint32_t>(options.delay) - 1;
        mustDraw = f + static_cast<uint32_t>((c.lost + 1) / 2) + 1;
        network.PassOneAfter(connection, false, c.lost);
    }
    Settle(2000);
    if (c.towardHost) {
        bool taken = false;
        for (int n : KeysPerFrame(host.events, 1)) taken = taken || n == 1;
        EXPECT_TRUE(taken) << "the key did not come with the first datagram that got through";
    } else {
        EXPECT_GE(joiner.session().FramesBegun(), mustDraw)
            << "the frames lost before that datagram did not come with it";
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, NetBursts,
                         ::testing::Values(BurstCase{"KeyLostThrice", true, 3},
                                           BurstCase{"KeyLostEightTimes", true, 8},
                                           BurstCase{"TwoFramesLost", false, 3},
                                           BurstCase{"ThreeFramesLost", false, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A room in memory, as the relay keeps one: every machine reaches every
// other, so when the host goes the next machine takes over and the game goes
// on from the last frame they all had.
class NetRoom : public ::testing::Test {
protected:
    struct Member : Machine {
        int number = -1;  // in the room, for Kill
        bool welcomed = false;
    };

    void SetUp() override {
        headless::Reset();
        boxes = &stops;
        fresh = World::Fresh();
        options.quiet = true;
        options.delay = 2;
        options.frameMs = 20;
        options.linkTimeoutMs = 3000;
        room.SetIdleTimeout(kIdleMs);
        options.seed = 78;
        options.quiet = std::getenv("TW_LOUD") == nullptr;
        options.game.dispatch = &DispatchIntoRecords;
        options.game.stopped = &StoppedHere;
        auto host = std::make_unique<Member>();
        host->host = std::make_unique<net::HostSession>();
        host->welcomed = true;
        std::string error;
        ASSERT_TRUE(
            host->host->Start(options, net::RoomLink(room.Enter(true, 3, &host->number), true), &error))
            << error;
        host->session().SetFrameObserver(&Observe, host.get());
        code = host->session().Code();
        members.push_back(std::move(host));
    }
    void TearDown() override {
        members.clear();
        fresh.Load();
        headless::Reset();
        boxes = nullptr;
    }

    // A joiner `delay` ms from the relay; with `wait`, welcomed before it returns.
    int Join(int delay, uint64_t secret = 0, bool wait = true) {
        auto m = std::make_unique<Member>();
        m->join = std::make_unique<net::JoinSession>();
        net::Options o = options;
        o.host = false;
        o.code = code;
        o.secret = secret;
        m->join->Open(o, net::RoomLink(room.Enter(false, delay, &m->number), false));
        m->session().SetFrameObserver(&Observe, m.get());
        members.push_back(std::move(m));
        int index = static_cast<int>(members.size()) - 1;
        for (int t = 0; wait && t < 20000; ++t) {
            if (members.back()->welcomed)
                return index;
            if (!members.back()->alive)
                return -1;
            Tick();
        }
        if (wait)
            ADD_FAILURE() << "no welcome";
        return wait ? -1 : index;
    }

    void Tick() {
        room.Advance(1);
        for (auto& m : members) {
            if (!m->alive)
                continue;
            m->world.Load();
            if (!m->welcomed) {
                std::string error;
                auto h = m->join->Handshake(0, &error);
                m->welcomed = h == net::JoinSession::Hand::Welcomed;
                if (h == net::JoinSession::Hand::Failed) {
                    m->alive = false;
                    said.push_back(error);
                }
            }
            if (m->welcomed)
                m->session().BeforeFrame();
            m->world.Save();
        }
    }

    void Play(int ms, uint32_t seed) {
        std::mt19937 random(seed);
        for (int t = 0; t < ms; ++t) {
            Tick();
            if (random() % 45 != 0)
                continue;
            for (auto& m : members) {
                if (!m->alive || !m->welcomed)
                    continue;
                m->world.Load();
                if (m->session().SeatsNow().MayPress(m->session().Machine())) {
                    int key = random() % 4 == 0 ? KeyOfLetter('S') : KeyOfLetter('R');
                    m->pressed.push_back(key);
                    m->session().TakeLocalKey(key);
                }
                m->world.Save();
            }
        }
    }

    void Settle(int ms) {
        for (int t = 0; t < ms; ++t) Tick();
    }

    void Kill(size_t index) {
        room.Kill(members[index]->number);
        members[index]->alive = false;
    }

    // The machines still in drew the same frames with the same events, and
    // more than `atLeast` of them; the state of the rules is the same where
    // they stand level.
    void ExpectAgreement(size_t atLeast, const char* where) {
        const Member* first = nullptr;
        for (auto& m : members) {
            if (!m->alive)
                continue;
            if (first == nullptr) {
                first = m.get();
                continue;
            }
            size_t n = std::min(first->events.size(), m->events.size());
            ASSERT_GT(n, atLeast) << where;
            for (size_t f = 0; f < n; ++f)
                ASSERT_EQ(m->events[f], first->events[f])
                    << where << ", machine " << m->session().Machine() + 1;
        }
        ASSERT_NE(first, nullptr);
    }

    Member& At(size_t i) { return *members[i]; }

    // The relay lets a silent machine go this long after its last word: longer
    // than a machine's own patience, as the real relay's 60 s is.
    static constexpr uint32_t kIdleMs = 6000;
    net::LoopbackRoom room;
    net::Options options;
    std::string code;
    std::vector<std::unique_ptr<Member>> members;
    std::vector<std::string> stops, said;
};

struct DropCase {
    const char* name;
    int playMs;            // before the host goes
    bool quiet = false;    // its link goes quiet and the relay does not notice: the silence tells
    bool nextFar = false;  // the next host is far from the relay: the other has frames it lacks
};
void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}
class NetRoomDrops : public NetRoom, public ::testing::WithParamInterface<DropCase> {};

// The host goes without a word at moments of every kind: the next machine
// hosts, the gone host's seats are the computer's, and the two left draw the
// same frames to the end.
TEST_P(NetRoomDrops, TheNextMachineHostsAndTheOthersPlayOnAlike) {
    ASSERT_GE(Join(GetParam().nextFar ? 60 : 5), 0);
    ASSERT_GE(Join(GetParam().nextFar ? 2 : 40), 0);
    Play(GetParam().playMs, 61);
    At(0).world.Load();
    const bool inPlay = playerCount != 0;
    const size_t before = At(0).events.size();
    int hostSeats[4] = {};
    for (int s = 0; s < 4; ++s) hostSeats[s] = At(0).session().SeatsNow().Owner(s) == 0;
    if (GetParam().quiet) {
        room.Silence(At(0).number);
        At(0).alive = false;
    } else if (GetParam().nextFar) {
        room.Cut(At(0).number);
        At(0).alive = false;
    } else {
        Kill(0);
    }
    Play(8000 + (GetParam().quiet ? static_cast<int>(kIdleMs) : 0), 62);
    Settle(2000);
    ASSERT_TRUE(stops.empty()) << stops[0];
    EXPECT_TRUE(At(1).session().IsHost());
    EXPECT_FALSE(At(2).session().IsHost());
    EXPECT_EQ(At(1).session().HostsLeft(), 1);
    for (size_t i : {1, 2}) {
        const net::Seats& seats = At(i).session().SeatsNow();
        EXPECT_FALSE(seats.Present(0)) << i;
        EXPECT_EQ(seats.Host(), 1) << i;
    }
    ExpectAgreement(before + 200, GetParam().name);
    // Where the selection was over, the computer plays the seats the host had.
    if (inPlay) {
        At(2).world.Load();
        for (int s = 0; s < playerCount; ++s) {
            if (hostSeats[s]) {
                EXPECT_EQ(computerSeats[s], 1) << "seat " << s;
            }
        }
    }
    // Keys still reach the game after the hand-over, through the new host.
    int keysAfter = 0;
    for (size_t f = before; f < At(2).events.size(); ++f)
        keysAfter += At(2).events[f].find(" 1/1/") != std::string::npos ||
                     At(2).events[f].find(" 1/2/") != std::string::npos;
    EXPECT_GT(keysAfter, 0);
}

// The host goes, then the machine that took over goes too: the last two play
// on under the third host; the first host comes back by its secret, as a
// joiner with its own number and seats.
TEST_F(NetRoom, TwoHostsLeaveInARowAndTheFirstComesBackAsAJoiner) {
    for (int d : {5, 20, 60}) ASSERT_GE(Join(d), 0);
    Play(12000, 71);
    At(0).world.Load();
    ASSERT_NE(playerCount, 0) << "the selection should be over";
    int owners[4];
    for (int s = 0; s < 4; ++s) owners[s] = At(0).session().SeatsNow().Owner(s);
    const uint64_t firstHostSecret = At(0).session().Secret();
    ASSERT_NE(firstHostSecret, 0u);
    Kill(0);
    Play(4000, 72);
    ASSERT_TRUE(At(1).session().IsHost());
    Kill(1);
    Play(6000, 73);
    ASSERT_TRUE(stops.empty()) << stops[0];
    EXPECT_TRUE(At(2).session().IsHost());
    EXPECT_EQ(At(2).session().HostsLeft(), 2);
    EXPECT_EQ(At(3).session().SeatsNow().Host(), 2);
    ExpectAgreement(700, "after two hosts left");
    // The first host, with the records of a fresh start, comes back by its secret.
    int back = Join(10, firstHostSecret);
    ASSERT_GE(back, 0);
    EXPECT_EQ(At(static_cast<size_t>(back)).session().Machine(), 0);
    EXPECT_FALSE(At(static_cast<size_t>(back)).session().IsHost());
    Play(4000, 74);
    Settle(2000);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(At(2).session().SeatsNow().Owner(s), owners[s]) << s;
    EXPECT_TRUE(At(2).session().SeatsNow().Present(0));
    ExpectAgreement(900, "after the first host came back");
    At(2).world.Load();
    uint64_t hostHash = net::RulesHash();
    At(static_cast<size_t>(back)).world.Load();
    // Level once both have drawn the same frames: the frames in flight are few.
    EXPECT_EQ(net::RulesHash(), hostHash);
    ASSERT_TRUE(stops.empty()) << stops[0];
}

// A machine coming back is between its hello and its welcome, or has its
// welcome and not the whole log, when the host goes: it comes in again
// through the machine that hosts now, and plays the same frames.
TEST_F(NetRoom, AMachineRejoiningWhenTheHostGoesIsWelcomedByTheNextHost) {
    ASSERT_GE(Join(5), 0);
    ASSERT_GE(Join(8), 0);
    Play(9000, 81);
    uint64_t secret = At(2).session().Secret();
    Kill(2);
    Play(options.linkTimeoutMs + 500, 82);
    // Far from the relay: its hello takes a while, and the host goes meanwhile.
    int back = Join(150, secret, false);
    Member& rejoiner = At(static_cast<size_t>(back));
    Settle(200);
    ASSERT_FALSE(rejoiner.welcomed);
    Kill(0);
    Play(6000, 83);
    Settle(2000);
    ASSERT_TRUE(rejoiner.welcomed) << (said.empty() ? "" : said[0]);
    EXPECT_EQ(rejoiner.session().Machine(), 2);
    EXPECT_TRUE(At(1).session().IsHost());
    ExpectAgreement(600, "after the rejoin through the next host");
    ASSERT_TRUE(stops.empty()) << stops[0];
}

// Turned away by the relay, a joiner ends at once with the relay's own words.
TEST(NetRoomDoor, AJoinTheRelayRefusesEndsAtOnceWithItsWords) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full room" : "no such room");
        net::LoopbackRoom room;
        std::vector<std::unique_ptr<net::RoomPort>> in;
        if (full)
            for (int i = 0; i < 4; ++i) in.push_back(room.Enter(i == 0, 1));
        net::JoinSession join;
        net::Options o;
        o.quiet = true;
        o.code = "K3JX7Q";
        o.relay = "relay.test";
        join.Open(o, net::RoomLink(room.Enter(false, 2), false));
        std::string error;
        auto hand = net::JoinSession::Hand::Waiting;
        int t = 0;
        for (; t < 1000 && hand == net::JoinSession::Hand::Waiting; ++t) {
            room.Advance(1);
            hand = join.Handshake(0, &error);
        }
        EXPECT_EQ(hand, net::JoinSession::Hand::Failed);
        EXPECT_LT(t, 50) << "it waited";
        EXPECT_NE(error.find(full ? "that room is full" : "no room has that code"), std::string::npos)
            << error;
        EXPECT_NE(error.find("room K3JX7Q"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Room, NetRoomDrops,
                         ::testing::Values(DropCase{"before_any_pick", 60}, DropCase{"mid_selection", 1500},
                                           DropCase{"mid_turn", 9000}, DropCase{"late_in_play", 20000},
                                           DropCase{"mid_turn_link_quiet", 9000, true},
                                           DropCase{"mid_turn_next_host_far", 9000, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host that stalls for longer than the others' patience, but that the relay
// still holds, is slow, not gone: nobody hosts in its place (which would split
// the room into two games), and when it speaks again all play on alike.
TEST_F(NetRoom, AStalledHostTheRelayStillHoldsKeepsTheRoom) {
    ASSERT_GE(Join(5), 0);
    ASSERT_GE(Join(40), 0);
    Play(9000, 91);
    const size_t before = At(0).events.size();
    At(0).alive = false;  // not a frame, not a word: what comes to it waits
    Settle(static_cast<int>(options.linkTimeoutMs) + 2000);
    for (size_t i : {1, 2}) {
        EXPECT_FALSE(At(i).session().IsHost()) << i;
        EXPECT_NE(At(i).session().Caption().find("nothing from the host"), std::string::npos) << i;
    }
    At(0).alive = true;
    Play(6000, 92);
    Settle(2000);
    ASSERT_TRUE(stops.empty()) << stops[0];
    EXPECT_TRUE(At(0).session().IsHost());
    for (size_t i : {1, 2}) {
        EXPECT_FALSE(At(i).session().IsHost()) << i;
        EXPECT_EQ(At(i).session().HostsLeft(), 0) << i;
        EXPECT_EQ(At(i).session().Caption().find("nothing from the host"), std::string::npos) << i;
    }
    ExpectAgreement(before + 100, "after the stall");
}

}  // namespace

// The relay's write side: everything written to one socket during a turn of
// the event loop leaves in one system call at the end of that turn. On the
// relay's core each send costs far more than the bytes it carries (the profile
// of a loaded relay spent two thirds of its time in sendmsg), and a host hears
// from its three joiners in the same turn.
//
// BatchedStream sits under the WebSocket stream: the stream's own writes (the
// upgrade's answer, close frames, pongs) land in the same buffer as the frames
// the relay appends itself, so nothing interleaves on the wire.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace relay {

class BatchedStream;

// The streams with bytes waiting, flushed once the handlers of this turn have run.
class FlushQueue {
public:
    explicit FlushQueue(boost::asio::io_context& io) : io_(io), alive_(std::make_shared<FlushQueue*>(this)) {}
    ~FlushQueue() { *alive_ = nullptr; }
    FlushQueue(const FlushQueue&) = delete;
    FlushQueue& operator=(const FlushQueue&) = delete;
    void Add(BatchedStream* stream) {
        dirty_.push_back(stream);
        if (!posted_) {
            posted_ = true;
            // The queue may be gone with its server by the time the turn ends.
            boost::asio::post(io_, [alive = alive_] {
                if (*alive != nullptr)
                    (*alive)->Flush();
            });
        }
    }
    void Remove(BatchedStream* stream) {
        for (auto& s : dirty_)
            if (s == stream)
                s = nullptr;
    }
    inline void Flush();

private:
    boost::asio::io_context& io_;
    std::vector<BatchedStream*> dirty_, flushing_;
    bool posted_ = false;
    std::shared_ptr<FlushQueue*> alive_;
};

class BatchedStream {
public:
    using next_layer_type = boost::beast::tcp_stream;
    using executor_type = next_layer_type::executor_type;

    BatchedStream(boost::asio::ip::tcp::socket socket, FlushQueue& queue)
        : next_(std::move(socket)), queue_(queue) {}
    ~BatchedStream() {
        if (dirty_)
            queue_.Remove(this);
    }
    BatchedStream(const BatchedStream&) = delete;
    BatchedStream& operator=(const BatchedStream&) = delete;

    // Whoever owns this stream, kept alive while a send is under way.
    void SetOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    next_layer_type& next_layer() { return next_; }
    executor_type get_executor() { return next_.get_executor(); }

    // Messages handed over and not yet confirmed sent.
    int Unsent() const { return pendingMessages_ + sendingMessages_; }

    // One unmasked binary frame, the relay's own data path.
    void AppendFrame(const uint8_t* data, size_t size) {
        if (failed_)
            return;
        uint8_t head[10];
        size_t n = 0;
        head[n++] = 0x82;  // the final frame of a binary message
        if (size < 126) {
            head[n++] = static_cast<uint8_t>(size);
        } else if (size <= 0xffff) {
            head[n++] = 126;
            head[n++] = static_cast<uint8_t>(size >> 8);
            head[n++] = static_cast<uint8_t>(size);
        } else {
            head[n++] = 127;
            for (int shift = 56; shift >= 0; shift -= 8)
                head[n++] = static_cast<uint8_t>(uint64_t{size} >> shift);
        }
        pending_.insert(pending_.end(), head, head + n);
        pending_.insert(pending_.end(), data, data + size);
        ++pendingMessages_;
        MarkDirty();
    }

    template <class Buffers, class Handler>
    auto async_read_some(const Buffers& buffers, Handler&& handler) {
        return next_.async_read_some(buffers, std::forward<Handler>(handler));
    }

    // Takes every byte at once; the real send follows at the end of the turn.
    template <class Buffers, class Handler>
    auto async_write_some(const Buffers& buffers, Handler&& handler) {
        return boost::asio::async_initiate<Handler, void(boost::beast::error_code, size_t)>(
            [this](auto done, const Buffers& buffers) {
                boost::beast::error_code ec = error_;
                size_t n = 0;
                if (!failed_) {
                    for (auto b : boost::beast::buffers_range_ref(buffers)) {
                        auto* p = static_cast<const uint8_t*>(b.data());
                        pending_.insert(pending_.end(), p, p + b.size());
                        n += b.size();
                    }
                    if (n > 0) {
                        ++pendingMessages_;
                        MarkDirty();
                    }
                }
                auto ex = boost::asio::get_associated_executor(done, get_executor());
                boost::asio::post(ex, boost::beast::bind_front_handler(std::move(done), ec, n));
            },
            handler, buffers);
    }

    // Runs `then` once everything handed over has been sent (or failed).
    void WhenDrained(std::function<void()> then) {
        if (Drained())
            then();
        else
            drained_.push_back(std::move(then));
    }

    // What the flush does for this stream.
    void Send() {
        dirty_ = false;
        if (sending_ || pending_.empty() || failed_)
            return;
        auto keep = owner_.lock();
        if (!keep)
            return;
        sending_ = true;
        sendingBuffer_.swap(pending_);
        pending_.clear();
        sendingMessages_ = pendingMessages_;
        pendingMessages_ = 0;
        boost::asio::async_write(next_, boost::asio::buffer(sendingBuffer_),
                                 [this, keep](boost::beast::error_code ec, size_t) {
                                     sending_ = false;
                                     sendingMessages_ = 0;
                                     // A burst once is no reason to hold its memory for good.
                                     if (sendingBuffer_.capacity() > 65536)
                                         std::vector<uint8_t>().swap(sendingBuffer_);
                                     sendingBuffer_.clear();
                                     if (ec) {
                                         failed_ = true;
                                         error_ = ec;
                                         pending_.clear();
                                         pendingMessages_ = 0;
                                     } else if (!pending_.empty()) {
                                         Send();
                                     }
                                     if (Drained()) {
                                         auto waiting = std::move(drained_);
                                         drained_.clear();
                                         for (auto& f : waiting) f();
                                     }
                                 });
    }

private:
    bool Drained() const { return failed_ || (!sending_ && pending_.empty()); }
    void MarkDirty() {
        if (dirty_)
            return;
        dirty_ = true;
        queue_.Add(this);
    }

    next_layer_type next_;
    FlushQueue& queue_;
    std::weak_ptr<void> owner_;
    std::vector<uint8_t> pending_, sendingBuffer_;
    int pendingMessages_ = 0, sendingMessages_ = 0;
    bool dirty_ = false, sending_ = false, failed_ = false;
    boost::beast::error_code error_;
    std::vector<std::function<void()>> drained_;
};

void FlushQueue::Flush() {
    posted_ = false;
    flushing_.swap(dirty_);
    for (BatchedStream* s : flushing_)
        if (s != nullptr)
            s->Send();
    flushing_.clear();
}

// The WebSocket stream's closing handshake ends by shutting the socket: not
// before the close frame it just wrote has left.
template <class Handler>
void async_teardown(boost::beast::role_type role, BatchedStream& stream, Handler&& handler) {
    auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    stream.WhenDrained([&stream, role, held] {
        using boost::beast::websocket::async_teardown;
        async_teardown(role, stream.next_layer(), std::move(*held));
    });
}

}  // namespace relay

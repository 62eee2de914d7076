#pragma once

// A channel for one message from a worker to the main thread. The sender sends at most once;
// the receiver asks without blocking. Dropping the receiver cancels the job: a later send is
// refused and the message stays with the worker, which releases it. A sender dropped without
// sending (a worker that stopped) reads as closed.

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vantorell::renderer {

template <class T>
struct Received {
    enum class Status { Empty, Message, Closed };

    Status status = Status::Empty;
    std::optional<T> message;  // present exactly when status is Message

    bool empty() const { return status == Status::Empty; }
    bool closed() const { return status == Status::Closed; }
    bool has_message() const { return status == Status::Message; }
};

namespace one_shot_detail {

template <class T>
struct State {
    std::mutex mutex;
    std::optional<T> message;
    bool sender_alive = true;
    bool receiver_alive = true;
};

}  // namespace one_shot_detail

template <class T>
class OneShotSender;
template <class T>
class OneShotReceiver;
template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot();

template <class T>
class OneShotSender {
public:
    OneShotSender(OneShotSender&& other) noexcept : state_(std::move(other.state_)) {}
    OneShotSender& operator=(OneShotSender&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneShotSender(const OneShotSender&) = delete;
    OneShotSender& operator=(const OneShotSender&) = delete;
    ~OneShotSender() { close(); }

    // Uses the sender up. False when the receiver has gone (or the sender was used): the
    // message is then released here, on the sending thread.
    bool send(T message) && {
        if (!state_) return false;
        auto state = std::move(state_);
        std::unique_lock lock(state->mutex);
        state->sender_alive = false;
        if (!state->receiver_alive) {
            lock.unlock();
            return false;  // `message` goes with this frame
        }
        state->message.emplace(std::move(message));
        return true;
    }

    // Whether the job was cancelled: a worker checks it before each costly step.
    bool receiver_gone() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return !state_->receiver_alive;
    }

private:
    friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot<T>();
    explicit OneShotSender(std::shared_ptr<one_shot_detail::State<T>> state)
        : state_(std::move(state)) {}

    void close() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_alive = false;
        }
        // Only after the unlock: this may be the last reference, which frees the mutex.
        state_.reset();
    }

    std::shared_ptr<one_shot_detail::State<T>> state_;
};

template <class T>
class OneShotReceiver {
public:
    OneShotReceiver(OneShotReceiver&& other) noexcept : state_(std::move(other.state_)) {}
    OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OneShotReceiver(const OneShotReceiver&) = delete;
    OneShotReceiver& operator=(const OneShotReceiver&) = delete;
    ~OneShotReceiver() { close(); }

    // Never blocks and takes nothing: whether try_receive would give the message or closed.
    bool ready() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->message.has_value() || !state_->sender_alive;
    }

    // Never blocks. Empty while the sender holds on without having sent; the message once;
    // closed after that and whenever the sender went without sending.
    Received<T> try_receive() {
        Received<T> received;
        if (!state_) {
            received.status = Received<T>::Status::Closed;
            return received;
        }
        std::lock_guard lock(state_->mutex);
        if (state_->message) {
            received.status = Received<T>::Status::Message;
            received.message = std::move(state_->message);
            state_->message.reset();
        } else if (!state_->sender_alive) {
            received.status = Received<T>::Status::Closed;
        }
        return received;
    }

private:
    friend std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot<T>();
    explicit OneShotReceiver(std::shared_ptr<one_shot_detail::State<T>> state)
        : state_(std::move(state)) {}

    void close() {
        if (!state_) return;
        std::optional<T> unread;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            unread = std::move(state_->message);
            state_->message.reset();
        }
        state_.reset();
        // `unread` (a message that came after the last look) is released outside the lock.
    }

    std::shared_ptr<one_shot_detail::State<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot() {
    auto state = std::make_shared<one_shot_detail::State<T>>();
    return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace vantorell::renderer

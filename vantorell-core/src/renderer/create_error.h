#pragma once

// Why the GPU renderer could not be created, and what the view does about it.

#include <string>
#include <utility>
#include <variant>

namespace vantorell::renderer {

struct CreateError {
    enum class Kind {
        NoGpu = 0,  // no usable adapter or no surface: the view shows the message screen
        Fatal = 1,  // anything else: the program ends
    };

    Kind kind;
    std::string message;

    static CreateError no_gpu(std::string message) { return {Kind::NoGpu, std::move(message)}; }
    static CreateError fatal(std::string message) { return {Kind::Fatal, std::move(message)}; }

    // The text form: the message alone, for both kinds.
    const std::string& text() const { return message; }
};

// A value, or the CreateError that stopped it.
template <class T>
class [[nodiscard]] CreateResult {
public:
    CreateResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    CreateResult(CreateError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    T& operator*() & { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &std::get<0>(state_); }
    const CreateError& error() const { return std::get<1>(state_); }
    CreateError take_error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, CreateError> state_;
};

}  // namespace vantorell::renderer

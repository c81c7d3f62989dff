#pragma once
// A listener list in the manner of a UI event: listeners run in the order they
// were added; AddListener gives the token that RemoveListener takes.
#include <functional>
#include <utility>

#include "engine/core/Event.h"

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn) { return event_.Add(std::move(fn)); }
    bool RemoveListener(int token) { return event_.Remove(token); }
    void RemoveAllListeners() { event_.Clear(); }
    void Invoke(Args... args) { event_.Invoke(args...); }
    int listenerCount() const { return event_.Count(); }

private:
    Event<Args...> event_;
};

}  // namespace engine

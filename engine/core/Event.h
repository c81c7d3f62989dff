#pragma once
// A multicast event: handlers run in the order
// they were added; a handler added twice runs twice; a removal takes out one
// copy, the last one added. Member handlers are matched by object and method,
// function handlers by the token Add returned.
//
// Invoke may be re-entered and handlers may add or remove handlers while it
// runs: a handler added during an Invoke first runs in the next Invoke, a
// handler removed before its turn does not run. The event itself must outlive
// its Invoke (do not destroy it from one of its handlers).
#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {

template <class... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void Add(T* obj, void (U::*method)(Args...)) {
        AddMember<U, void (U::*)(Args...)>(static_cast<U*>(obj), method);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void Add(T* obj, void (U::*method)(Args...) const) {
        AddMember<U, void (U::*)(Args...) const>(static_cast<U*>(obj), method);
    }
    // Returns the token for Remove(int), never reused by this event; an empty
    // function is not added and gives 0.
    int Add(Function fn) {
        if (!fn) return 0;
        Entry e;
        e.fn = std::move(fn);
        e.token = nextToken_++;
        entries_.push_back(std::move(e));
        ++live_;
        return entries_.back().token;
    }

    // Each returns whether a handler was removed.
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    bool Remove(T* obj, void (U::*method)(Args...)) {
        return RemoveMember<U, void (U::*)(Args...)>(static_cast<U*>(obj), method);
    }
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    bool Remove(T* obj, void (U::*method)(Args...) const) {
        return RemoveMember<U, void (U::*)(Args...) const>(static_cast<U*>(obj), method);
    }
    bool Remove(int token) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (!it->removed && it->obj == nullptr && it->token == token) {
                Kill(*it);
                return true;
            }
        }
        return false;
    }

    // Removes every handler; during an Invoke none of the rest runs.
    void Clear() {
        for (auto& e : entries_) Kill(e);
        Compact();
    }

    int Count() const { return live_; }
    bool Empty() const { return live_ == 0; }

    void Invoke(Args... args) {
        // Entries live in a deque: appends made by a handler do not move the
        // entry being called; erasing waits until the outermost Invoke ends.
        const size_t n = entries_.size();
        ++depth_;
        for (size_t i = 0; i < n && i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.removed) continue;
            if (e.obj) e.call(e.obj, e.method, args...);
            else if (e.fn) e.fn(args...);
        }
        --depth_;
        Compact();
    }

private:
    using MethodBytes = std::array<std::byte, 2 * sizeof(void*)>;

    struct Entry {
        Function fn;
        void* obj = nullptr;
        MethodBytes method{};
        void (*call)(void*, const MethodBytes&, Args&...) = nullptr;
        bool (*same)(const MethodBytes&, const MethodBytes&) = nullptr;
        const std::type_info* type = nullptr;
        int token = 0;
        bool removed = false;
    };

    template <class M>
    static MethodBytes Pack(M method) {
        static_assert(sizeof(M) <= sizeof(MethodBytes), "member pointer too large");
        MethodBytes bytes{};
        std::memcpy(bytes.data(), &method, sizeof(M));
        return bytes;
    }
    template <class M>
    static M Unpack(const MethodBytes& bytes) {
        M method;
        std::memcpy(&method, bytes.data(), sizeof(M));
        return method;
    }

    template <class U, class M>
    void AddMember(U* obj, M method) {
        Entry e;
        e.obj = const_cast<void*>(static_cast<const void*>(obj));
        e.method = Pack(method);
        e.call = [](void* o, const MethodBytes& m, Args&... a) { (static_cast<U*>(o)->*Unpack<M>(m))(a...); };
        e.same = [](const MethodBytes& x, const MethodBytes& y) { return Unpack<M>(x) == Unpack<M>(y); };
        e.type = &typeid(M);
        entries_.push_back(std::move(e));
        ++live_;
    }

    template <class U, class M>
    bool RemoveMember(U* obj, M method) {
        const void* key = static_cast<const void*>(obj);
        const MethodBytes bytes = Pack(method);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (!it->removed && it->obj == key && *it->type == typeid(M) && it->same(it->method, bytes)) {
                Kill(*it);
                return true;
            }
        }
        return false;
    }

    void Kill(Entry& e) {
        if (e.removed) return;
        e.removed = true;
        --live_;
    }

    void Compact() {
        if (depth_ > 0 || live_ == static_cast<int>(entries_.size())) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }

    std::deque<Entry> entries_;
    int live_ = 0;
    int depth_ = 0;
    int nextToken_ = 1;
};

}  // namespace engine

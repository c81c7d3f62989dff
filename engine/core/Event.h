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
        Compact();  // the removed go first: an event seldom invoked would otherwise keep them all
        Entry e;
        e.fn = std::move(fn);
        e.token = nextToken_++;
        const int token = e.token;
        Append(std::move(e));
        return token;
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
        for (size_t i = used_; i-- > 0;) {
            Entry& e = entries_[i];
            if (!e.removed && e.obj == nullptr && e.token == token) {
                Kill(e);
                return true;
            }
        }
        return false;
    }

    // Removes every handler; during an Invoke none of the rest runs.
    void Clear() {
        for (size_t i = 0; i < used_; ++i) Kill(entries_[i]);
        Compact();
    }

    int Count() const { return live_; }
    bool Empty() const { return live_ == 0; }

    void Invoke(Args... args) {
        // Entries live in a deque: appends made by a handler do not move the
        // entry being called; erasing waits until the outermost Invoke ends,
        // so the entries in use only grow while it runs.
        const size_t n = used_;
        ++depth_;
        for (size_t i = 0; i < n; ++i) {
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
        Compact();
        Entry e;
        e.obj = const_cast<void*>(static_cast<const void*>(obj));
        e.method = Pack(method);
        e.call = [](void* o, const MethodBytes& m, Args&... a) { (static_cast<U*>(o)->*Unpack<M>(m))(a...); };
        e.same = [](const MethodBytes& x, const MethodBytes& y) { return Unpack<M>(x) == Unpack<M>(y); };
        e.type = &typeid(M);
        Append(std::move(e));
    }

    // Into the first spare slot past the entries in use (left by a
    // compaction, so the deque's blocks are not freed and made again).
    void Append(Entry&& e) {
        if (used_ < entries_.size())
            entries_[used_] = std::move(e);
        else
            entries_.push_back(std::move(e));
        ++used_;
        ++live_;
    }

    template <class U, class M>
    bool RemoveMember(U* obj, M method) {
        const void* key = static_cast<const void*>(obj);
        const MethodBytes bytes = Pack(method);
        for (size_t i = used_; i-- > 0;) {
            Entry& e = entries_[i];
            if (!e.removed && e.obj == key && *e.type == typeid(M) && e.same(e.method, bytes)) {
                Kill(e);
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
        if (depth_ > 0 || live_ == static_cast<int>(used_)) return;
        // In order, in place; the slots freed keep nothing of their handlers.
        size_t kept = 0;
        for (size_t i = 0; i < used_; ++i) {
            if (entries_[i].removed) continue;
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
        for (size_t i = kept; i < used_; ++i) entries_[i] = Entry{};
        used_ = kept;
    }

    std::deque<Entry> entries_;
    size_t used_ = 0;  // entries_[used_..] are spare slots
    int live_ = 0;
    int depth_ = 0;
    int nextToken_ = 1;
};

}  // namespace engine

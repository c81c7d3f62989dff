#pragma once
// A vector that keeps its first N elements inside itself and moves to the
// heap only past them: for the short lists a component makes each time it is
// built (an animator's states, a scatter's templates), so that a component
// built again in reused storage allocates nothing.
//
// Elements are contiguous (a span of them is a span), kept in order; growing
// past the capacity moves them, as a vector does, so pointers into it do not
// outlive a push.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace engine {

template <class T, size_t N>
class InlineVector {
    static_assert(N > 0);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() noexcept = default;
    InlineVector(std::initializer_list<T> init) { Append(init.begin(), init.end()); }
    InlineVector(const InlineVector& other) { Append(other.begin(), other.end()); }
    InlineVector(InlineVector&& other) noexcept { TakeFrom(other); }
    ~InlineVector() { Release(); }

    InlineVector& operator=(const InlineVector& other) {
        if (this != &other) {
            clear();
            Append(other.begin(), other.end());
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    InlineVector& operator=(std::initializer_list<T> init) {
        clear();
        Append(init.begin(), init.end());
        return *this;
    }

    size_t size() const noexcept { return size_; }
    size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    // True while the elements are inside the object itself.
    bool isInline() const noexcept { return data_ == Local(); }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    T& operator[](size_t i) noexcept { return data_[i]; }
    const T& operator[](size_t i) const noexcept { return data_[i]; }
    T& front() noexcept { return data_[0]; }
    const T& front() const noexcept { return data_[0]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }
    operator std::span<T>() noexcept { return {data_, size_}; }
    operator std::span<const T>() const noexcept { return {data_, size_}; }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... A>
    T& emplace_back(A&&... args) {
        if (size_ < capacity_) {
            T* slot = ::new (static_cast<void*>(data_ + size_)) T(std::forward<A>(args)...);
            ++size_;
            return *slot;
        }
        static_assert(std::is_nothrow_move_constructible_v<T>, "elements move when the list grows");
        // The new element is made first: its arguments may be elements of this list.
        const size_t grown = capacity_ * 2;
        T* fresh = static_cast<T*>(::operator new(grown * sizeof(T)));
        try {
            ::new (static_cast<void*>(fresh + size_)) T(std::forward<A>(args)...);
        } catch (...) {
            ::operator delete(fresh);
            throw;
        }
        std::uninitialized_move(data_, data_ + size_, fresh);
        std::destroy(data_, data_ + size_);
        if (!isInline()) ::operator delete(data_);
        data_ = fresh;
        capacity_ = grown;
        return data_[size_++];
    }

    void pop_back() noexcept {
        --size_;
        std::destroy_at(data_ + size_);
    }

    // Keeps the capacity, inline or not.
    void clear() noexcept {
        std::destroy(data_, data_ + size_);
        size_ = 0;
    }

private:
    T* Local() noexcept { return reinterpret_cast<T*>(local_); }
    const T* Local() const noexcept { return reinterpret_cast<const T*>(local_); }

    template <class It>
    void Append(It first, It last) {
        for (; first != last; ++first) emplace_back(*first);
    }

    void Release() noexcept {
        clear();
        if (!isInline()) ::operator delete(data_);
        data_ = Local();
        capacity_ = N;
    }

    // This list is empty and inline; `other` is left so too.
    void TakeFrom(InlineVector& other) noexcept {
        if (other.isInline()) {
            std::uninitialized_move(other.data_, other.data_ + other.size_, data_);
            size_ = other.size_;
            other.clear();
            return;
        }
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = other.Local();
        other.size_ = 0;
        other.capacity_ = N;
    }

    alignas(T) std::byte local_[N * sizeof(T)];
    T* data_ = Local();
    size_t size_ = 0;
    size_t capacity_ = N;
};

}  // namespace engine

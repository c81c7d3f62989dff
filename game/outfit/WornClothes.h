#pragma once
// What the hero wears now: slot word ("Shirt", "Hat", ...) -> worn object.
// The run statistics add the worn items in this map's order, and the speed
// floor applies after each item, so the order is part of the result. It is
// kept the way the bag has always kept it: a new slot takes the place of the
// slot removed last (the most recently freed place first), else goes to the
// end; overwriting a slot keeps its place. Replacing a worn hat (removed,
// then added) therefore keeps the hat where it was.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class WornClothes {
public:
    struct Entry {
        std::string slot;
        engine::Ref<engine::GameObject> object;  // empty once the object is destroyed
        bool used = false;
    };

    bool Has(std::string_view slot) const { return Find(slot) != nullptr; }
    // The worn object of a slot; null when the slot is absent or its object is gone.
    engine::GameObject* Get(std::string_view slot) const {
        const Entry* e = Find(slot);
        return e ? e->object.get() : nullptr;
    }
    void Set(std::string_view slot, engine::GameObject* object) {
        if (Entry* e = Find(slot)) {
            e->object = object;
            return;
        }
        if (!freed_.empty()) {
            Entry& e = entries_[freed_.back()];
            freed_.pop_back();
            e = {std::string(slot), engine::Ref<engine::GameObject>(object), true};
            return;
        }
        entries_.push_back({std::string(slot), engine::Ref<engine::GameObject>(object), true});
    }
    void Remove(std::string_view slot) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].used && entries_[i].slot == slot) {
                entries_[i] = {};
                freed_.push_back(i);
                return;
            }
    }
    void Clear() {
        entries_.clear();
        freed_.clear();
    }
    size_t size() const { return entries_.size() - freed_.size(); }

    // Each worn slot in the map's order.
    template <class Fn>
    void ForEach(Fn fn) const {
        for (const Entry& e : entries_)
            if (e.used) fn(e.slot, e.object.get());
    }

private:
    const Entry* Find(std::string_view slot) const {
        for (const Entry& e : entries_)
            if (e.used && e.slot == slot) return &e;
        return nullptr;
    }
    Entry* Find(std::string_view slot) {
        return const_cast<Entry*>(static_cast<const WornClothes*>(this)->Find(slot));
    }

    std::vector<Entry> entries_;
    std::vector<size_t> freed_;
};

}  // namespace game

/*
 * A process-wide table from asset key to a typed factory, guarded by one mutex. Registering and
 * loading pass the path check first, then take the lock; loading also compares the stored type
 * before it runs the factory. The templates in the header erase and restore the asset type around
 * these calls.
 */
#include "engine/render/Resources.h"

#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {
struct Entry {
    std::type_index type;
    std::function<std::shared_ptr<const void>()> factory;
};
struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
};
Registry& Assets() {
    static Registry r;
    return r;
}

bool CheckPath(std::string_view path, const char* op) {
    if (Resources::IsValidPath(path)) return true;
    Log::Warning(std::string("Resources.") + op + ": refused path '" + std::string(path) +
                 "' (must be a relative asset key without '..')");
    return false;
}
}  // namespace

bool Resources::IsValidPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    // Only the second character is tested, so "C:/a" is refused and "ab:c" passes.
    if (path.size() >= 2 && path[1] == ':') return false;  // drive letter
    size_t start = 0;
    // For "a/b" (size 3) the segments start at 0 and 2, and the next start, 4, ends the loop.
    // "a//b" yields an empty segment and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

bool Resources::RegisterErased(std::string_view path, std::type_index type, ErasedFactory factory) {
    if (!CheckPath(path, "Register")) return false;
    auto& r = Assets();
    std::lock_guard lock(r.mutex);
    // A later registration replaces an earlier one under the same path, even one of another type.
    r.entries.insert_or_assign(std::string(path), Entry{type, std::move(factory)});
    return true;
}

std::shared_ptr<const void> Resources::LoadErased(std::string_view path, std::type_index type) {
    if (!CheckPath(path, "Load")) return nullptr;
    // A placeholder, needed because std::type_index has no default constructor.
    Entry entry{type, nullptr};
    {
        auto& r = Assets();
        std::lock_guard lock(r.mutex);
        auto it = r.entries.find(path);
        if (it == r.entries.end() || it->second.type != type) return nullptr;
        // Copied so that the factory outlives the lock, even if another thread unregisters the
        // path meanwhile. Calling it under the lock would deadlock on a nested Load, as std::mutex
        // is not recursive.
        entry = it->second;
    }
    // Outside the lock: a factory may load other assets.
    return entry.factory();
}

bool Resources::Contains(std::string_view path) {
    auto& r = Assets();
    std::lock_guard lock(r.mutex);
    return r.entries.find(path) != r.entries.end();
}

void Resources::Unregister(std::string_view path) {
    auto& r = Assets();
    std::lock_guard lock(r.mutex);
    if (auto it = r.entries.find(path); it != r.entries.end()) r.entries.erase(it);
}

void Resources::Clear() {
    auto& r = Assets();
    std::lock_guard lock(r.mutex);
    r.entries.clear();
}

}  // namespace engine

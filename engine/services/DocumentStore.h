#pragma once
// The hosted document database: documents of JSON fields in named
// collections. The game reads documents; the developer test component adds
// one with an id chosen by the database; writes by id exist for the server's
// own use and for tools. Continuations run through ServiceQueue.
#include <chrono>
#include <string>

#include "engine/services/ServiceResult.h"

namespace engine {

struct DocumentSnapshot {
    std::string collection;
    std::string id;
    bool exists = false;
    Json data = Json::object();  // the fields, in stored order; empty when absent
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // A document that does not exist is a success with exists false.
    virtual void GetDocument(const std::string& collection, const std::string& id,
                             ServiceCallback<DocumentSnapshot> done) = 0;
    // Adds `fields` (an object) under a new id; the result is the new id.
    virtual void AddDocument(const std::string& collection, const Json& fields,
                             ServiceCallback<std::string> done) = 0;
    // Replaces (merge false) or merges top-level fields into (merge true) a document.
    virtual void SetDocument(const std::string& collection, const std::string& id, const Json& fields,
                             bool merge, ServiceCallback<NoValue> done) = 0;

    // A document timestamp field: {"__timestamp": {"seconds", "nanos"}}.
    static Json Timestamp(std::chrono::system_clock::time_point when);
};

}  // namespace engine

// runner-services' request handling on arbitrary request bytes: the HTTP
// server of ServicesHost reads them from memory as from a connection and its
// routes answer from a fresh store in memory holding two accounts, "ana" and
// "ben", each with a players document carrying a private mark.
//
// In the input, "@TOKEN@" stands for ana's session token, "@UID@" for ana's
// account id and "@OTHER@" for ben's (a Content-Length is corrected for what
// the body gains). Ben's token is never handed to the input.
//
// Checked: the answer is a status line of 200 or 4xx (a 5xx is a failure of
// the store in memory: a fault) with a JSON body {"ok": bool, ...}, "ok" false
// on every 4xx; a refused request (4xx, or "ok" false) changes nothing stored;
// a request without ana's token changes no document, name or leaderboard row
// and shows neither private mark; no request changes or shows anything of ben's.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/services/ServicesHost.h"
#include "engine/core/Log.h"
#include "server/LocalServices.h"
#include "server/WireFormat.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/MemoryStream.h"

namespace {

using engine::Json;

constexpr std::string_view kAnaMark = "ana-private-5c1e";
constexpr std::string_view kBenMark = "ben-private-9d07";

struct Answer {
    int status = 0;  // 0: nothing written
    std::string body;
};

Answer Serve(services::ServicesHost& host, std::string_view request) {
    fuzz::MemoryStream stream(request, 8790);
    host.ServeStream(stream);
    const std::string_view out = stream.Answer();
    Answer a;
    if (out.empty()) return a;
    fuzz::Check(out.size() >= 13 && out.substr(0, 9) == "HTTP/1.1 " && std::isdigit(static_cast<unsigned char>(out[9])) &&
                    std::isdigit(static_cast<unsigned char>(out[10])) &&
                    std::isdigit(static_cast<unsigned char>(out[11])) && out[12] == ' ',
                "the answer starts with a status line", out);
    a.status = std::stoi(std::string(out.substr(9, 3)));
    const size_t head = out.find("\r\n\r\n");
    fuzz::Check(head != std::string_view::npos, "the answer's head ends", out);
    a.body = std::string(out.substr(head + 4));
    return a;
}

std::string Request(const std::string& path, const std::string& token, const Json& body) {
    const std::string text = body.dump();
    std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!token.empty()) r += "Authorization: Bearer " + token + "\r\n";
    return r + "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

struct Account {
    std::string uid, token;
};

Account SignUp(services::ServicesHost& host, const std::string& email, const std::string& password) {
    const Answer a = Serve(host, Request(server::wire::kSignUp, "", Json{{"email", email}, {"password", password}}));
    const Json j = Json::parse(a.body, nullptr, false);
    fuzz::Check(a.status == 200 && j.value("ok", false), "the fixture's sign-up succeeds", a.body);
    return {j["value"]["user"]["userId"].get<std::string>(), j["value"]["token"].get<std::string>()};
}

void ReplaceAll(std::string& s, std::string_view from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The input with its stand-ins replaced; a Content-Length in the head grows
// by what the body gained.
std::string Substitute(std::string_view input, const Account& ana, const Account& ben) {
    const size_t end = input.find("\r\n\r\n");
    std::string head(input.substr(0, end == std::string_view::npos ? input.size() : end + 4));
    std::string body(end == std::string_view::npos ? std::string_view() : input.substr(end + 4));
    for (std::string* part : {&head, &body}) {
        ReplaceAll(*part, "@TOKEN@", ana.token);
        ReplaceAll(*part, "@UID@", ana.uid);
        ReplaceAll(*part, "@OTHER@", ben.uid);
    }
    const long long grown = static_cast<long long>(body.size()) -
                            static_cast<long long>(end == std::string_view::npos ? 0 : input.size() - end - 4);
    if (grown == 0) return head + body;
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("\ncontent-length:");
    if (at == std::string::npos) return head + body;
    size_t digits = at + 16;
    while (digits < head.size() && head[digits] == ' ') ++digits;
    size_t stop = digits;
    while (stop < head.size() && stop - digits < 9 && std::isdigit(static_cast<unsigned char>(head[stop]))) ++stop;
    if (stop == digits) return head + body;
    const long long length = std::stoll(head.substr(digits, stop - digits)) + grown;
    head.replace(digits, stop - digits, std::to_string(length));
    return head + body;
}

// The stored state, by part, as text.
struct Snapshot {
    std::string documents;  // documents, player names, leaderboard rows, applied runs
    std::string accounts;   // accounts, sessions, the device sign-in
    std::string ben;        // everything keyed by ben's account
    bool operator==(const Snapshot&) const = default;
};

std::string Rows(server::Database& db, const std::string& select, const std::string& uid = {}) {
    auto& s = db.Prepare("SELECT coalesce(group_concat(r, char(10)), '') FROM (" + select + " ORDER BY 1)");
    s.Reset();
    if (!uid.empty()) s.Bind(1, uid);
    std::string text = s.Step() ? s.Text(0) : std::string();
    s.Reset();
    return text;
}

Snapshot Take(services::ServicesHost& host, const std::string& benUid) {
    server::Database& db = host.local().store().db();
    Snapshot s;
    s.documents = Rows(db, "SELECT quote(collection) || quote(id) || quote(data) AS r FROM documents") + "|" +
                  Rows(db, "SELECT quote(name_key) || quote(uid) AS r FROM player_names") + "|" +
                  Rows(db, "SELECT quote(uid) || quote(row) || quote(highest) || quote(seq) AS r FROM leaderboard_rows") +
                  "|" + Rows(db, "SELECT quote(uid) || quote(started) AS r FROM applied_runs");
    s.accounts = Rows(db, "SELECT quote(uid) || quote(email) || quote(password_hash) || quote(display_name) AS r FROM accounts") +
                 "|" + Rows(db, "SELECT quote(token_hash) || quote(uid) AS r FROM sessions") + "|" +
                 Rows(db, "SELECT quote(uid) AS r FROM device_signin");
    s.ben = Rows(db, "SELECT quote(collection) || quote(data) AS r FROM documents WHERE id = ?1", benUid) + "|" +
            Rows(db, "SELECT quote(email) || quote(password_hash) || quote(display_name) AS r FROM accounts WHERE uid = ?1",
                 benUid) +
            "|" + Rows(db, "SELECT quote(token_hash) AS r FROM sessions WHERE uid = ?1", benUid) + "|" +
            Rows(db, "SELECT quote(row) AS r FROM leaderboard_rows WHERE uid = ?1", benUid) + "|" +
            Rows(db, "SELECT quote(name_key) AS r FROM player_names WHERE uid = ?1", benUid);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;

    services::HostOptions options;
    options.dataDir = ":memory:";
    options.passwordIterations = 1;
    options.requestsPerSecond = 1e9;
    options.burst = 1e9;
    services::ServicesHost host(options);
    const Account ana = SignUp(host, "ana@example.com", "ana-password");
    const Account ben = SignUp(host, "ben@example.com", "ben-password-kept-apart");
    host.local().store().PutDocument("players", ana.uid, Json{{"mark", kAnaMark}, {"bestDistance", 120}});
    host.local().store().PutDocument("players", ben.uid, Json{{"mark", kBenMark}, {"bestDistance", 340}});

    const std::string request =
        Substitute(std::string_view(reinterpret_cast<const char*>(data), size), ana, ben);
    const bool signedIn = request.find(ana.token) != std::string::npos;
    const Snapshot before = Take(host, ben.uid);
    const Answer answer = Serve(host, request);
    const Snapshot after = Take(host, ben.uid);

    bool refused = answer.status != 200;
    if (answer.status != 0) {
        fuzz::Check(answer.status == 200 || (answer.status >= 400 && answer.status < 500),
                    "the answer is 200 or 4xx", std::to_string(answer.status) + " " + answer.body);
        if (!answer.body.empty()) {
            const Json j = Json::parse(answer.body, nullptr, false);
            fuzz::Check(j.is_object() && j.contains("ok") && j["ok"].is_boolean(), "the answer is {\"ok\": bool}",
                        answer.body);
            fuzz::Check(answer.status == 200 || !j["ok"].get<bool>(), "a 4xx answer is not ok", answer.body);
            fuzz::Check(j["ok"].get<bool>() || (j.contains("error") && j["error"].is_object()),
                        "a failure carries its error", answer.body);
            refused = refused || !j["ok"].get<bool>();
        }
    }
    fuzz::Check(answer.body.find(kBenMark) == std::string::npos, "nothing of ben's is shown", answer.body);
    fuzz::Check(after.ben == before.ben, "nothing of ben's changes", after.ben);
    if (refused) fuzz::Check(after == before, "a refused request changes nothing stored", answer.body);
    if (!signedIn) {
        fuzz::Check(answer.body.find(kAnaMark) == std::string::npos, "no document is read without a session",
                    answer.body);
        fuzz::Check(after.documents == before.documents, "no document is written without a session", answer.body);
    }
    return 0;
}

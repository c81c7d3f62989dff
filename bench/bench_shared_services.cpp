// runner-services under a bounded load on loopback: 64 clients at once, each
// with its own session and keep-alive connection, each sending a fixed number
// of requests of every kind in turn. Reports requests per second and the p99
// latency of each kind, the median of three runs. The host is the process's
// own ServicesHost on 127.0.0.1 (a free port) over a real store file.
// Target: p99 under 10 ms for every kind.
//   bench_shared_services [requests-per-kind-per-client [clients]]   (defaults 50, 64)
#include <httplib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/services/ServicesHost.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

int clientCount = 64;  // the command line may change it

struct Kind {
    const char* name;
    const char* path;
    Json body;  // "players" documents get the client's own id
};

std::vector<Kind> Kinds() {
    auto call = [](const char* name, Json payload) {
        Json body{{"region", name == std::string("sayHello") ? "us-central1" : "asia-southeast1"}, {"name", name}};
        if (!payload.is_null()) body["payload"] = std::move(payload);
        return body;
    };
    return {
        {"get own profile", "/v1/documents/get", Json{{"collection", "players"}}},
        {"get leaderboard", "/v1/documents/get", Json{{"collection", "New_Leaderboard"}, {"id", "LeaderboardList"}}},
        {"getMyRank", "/v1/functions/call", call("getMyRank", nullptr)},
        {"play", "/v1/functions/call", call("play", Json{{"lifeInput", 1}})},
        {"sayHello", "/v1/functions/call", call("sayHello", Json{{"name", "bench"}})},
        {"upgradeSkill", "/v1/functions/call", call("upgradeSkill", Json{{"upgradeSkill", "wings"}})},
        {"creditHandle (refused)", "/v1/functions/call", call("creditHandle", Json{{"credit", -1}})},
    };
}

struct RunResult {
    std::map<std::string, double> rps, p99ms, p50ms, cpuUs, perGroup;
};

// Processor time of the whole process (clients and host), in microseconds.
double ProcessCpuMicros() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
    return us(u.ru_utime) + us(u.ru_stime);
}

RunResult RunOnce(int perKind, int round) {
    const fs::path dir = fs::temp_directory_path() / ("bench-shared-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(round));
    fs::remove_all(dir);
    services::HostOptions o;
    o.dataDir = dir;
    o.port = 0;
    o.passwordIterations = 1000;  // setup only: sign-ups are not measured
    o.requestsPerSecond = 1e6;
    o.burst = 1e6;
    services::ServicesHost host(o);
    if (!host.Bind()) {
        std::fprintf(stderr, "cannot bind 127.0.0.1\n");
        std::exit(1);
    }
    std::thread server([&] { host.Serve(); });

    const auto kinds = Kinds();
    struct Client {
        std::string token, uid;
        std::vector<std::vector<double>> ms;
        std::unique_ptr<httplib::Client> http;  // one keep-alive connection for every kind
    };
    std::vector<Client> clients(clientCount);
    // Connections are opened one by one here, so the timed part holds no
    // connection storm (the listening queue is short).
    for (int i = 0; i < clientCount; ++i) {
        Client& me = clients[i];
        me.http = std::make_unique<httplib::Client>("127.0.0.1", host.port());
        me.http->set_keep_alive(true);
        me.http->set_tcp_nodelay(true);
        const std::string name = "bench" + std::to_string(i);
        auto up = me.http->Post("/v1/accounts/signUp",
                                Json{{"email", name + "@bench.local"}, {"password", "bench-pass"}}.dump(),
                                "application/json");
        const Json v = up ? Json::parse(up->body, nullptr, false) : Json();
        if (!v.contains("value")) {
            std::fprintf(stderr, "sign-up failed\n");
            std::exit(1);
        }
        me.token = v["value"]["token"];
        me.uid = v["value"]["user"]["userId"];
        me.http->Post("/v1/functions/call", {{"Authorization", "Bearer " + me.token}},
                      Json{{"region", "asia-southeast1"}, {"name", "createPlayerData"}, {"payload", {{"username", name}}}}
                          .dump(),
                      "application/json");
        me.ms.assign(kinds.size(), {});
    }

    std::vector<double> kindSeconds(kinds.size(), 0), kindCpu(kinds.size(), 0), kindGroups(kinds.size(), 0);
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        const double cpu0 = ProcessCpuMicros();
        const auto groups0 = host.writer().counts();
        for (int i = 0; i < clientCount; ++i)
            threads.emplace_back([&, i, k] {
                Client& me = clients[i];
                httplib::Client& c = *me.http;
                const httplib::Headers auth = {{"Authorization", "Bearer " + me.token}};
                Json body = kinds[k].body;
                if (body.value("collection", "") == "players") body["id"] = me.uid;
                const std::string text = body.dump();
                for (int n = 0; n < perKind; ++n) {
                    const auto t0 = Clock::now();
                    auto r = c.Post(kinds[k].path, auth, text, "application/json");
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (!r || r->status != 200) {
                        std::fprintf(stderr, "%s: request failed (%d)\n", kinds[k].name, r ? r->status : -1);
                        continue;
                    }
                    me.ms[k].push_back(ms);
                }
            });
        for (auto& t : threads) t.join();
        kindSeconds[k] = std::chrono::duration<double>(Clock::now() - start).count();
        kindCpu[k] = ProcessCpuMicros() - cpu0;
        const auto groups = host.writer().counts();
        const auto grouped = static_cast<double>(groups.groupedCalls - groups0.groupedCalls);
        kindGroups[k] = groups.groups > groups0.groups ? grouped / static_cast<double>(groups.groups - groups0.groups) : 0;
    }
    host.Stop();
    server.join();

    RunResult out;
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::vector<double> all;
        for (auto& c : clients) all.insert(all.end(), c.ms[k].begin(), c.ms[k].end());
        std::sort(all.begin(), all.end());
        out.rps[kinds[k].name] = static_cast<double>(all.size()) / kindSeconds[k];
        out.p99ms[kinds[k].name] = all.empty() ? -1 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
        out.p50ms[kinds[k].name] = all.empty() ? -1 : all[all.size() / 2];
        out.cpuUs[kinds[k].name] = all.empty() ? -1 : kindCpu[k] / static_cast<double>(all.size());
        out.perGroup[kinds[k].name] = kindGroups[k];
    }
    fs::remove_all(dir);
    return out;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int perKind = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    if (argc > 2) clientCount = std::max(1, std::atoi(argv[2]));
    std::vector<RunResult> runs;
    for (int r = 0; r < 3; ++r) runs.push_back(RunOnce(perKind, r));
    std::printf("%d clients on 127.0.0.1, %d requests of each kind per client; medians of 3 runs\n", clientCount,
                perKind);
    // The machine's own load shows in every latency: say what it was.
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, f)) std::printf("load average: %s", line);
        std::fclose(f);
    }
    // cpu us: processor time of clients and host together per request;
    // calls/group: the writes the writer committed together, on average, in
    // its groups of more than one (0: none, or a kind that only reads).
    std::printf("%-24s %12s %10s %10s %10s %12s\n", "kind", "requests/s", "p50 ms", "p99 ms", "cpu us", "calls/group");
    bool met = true;
    for (const Kind& k : Kinds()) {
        auto median = [&](auto field) {
            std::vector<double> v;
            for (auto& r : runs) v.push_back((r.*field)[k.name]);
            return Median(v);
        };
        const double p = median(&RunResult::p99ms);
        met = met && p >= 0 && p < 10.0;
        std::printf("%-24s %12.0f %10.2f %10.2f %10.0f %12.1f\n", k.name, median(&RunResult::rps),
                    median(&RunResult::p50ms), p, median(&RunResult::cpuUs), median(&RunResult::perGroup));
    }
    std::printf("target p99 < 10 ms: %s\n", met ? "met" : "NOT met");
    return 0;
}

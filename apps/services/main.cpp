// runner-services --data-dir DIR [--listen HOST:PORT] [--session-seconds S]
//                 [--rate N] [--test-faults]
// Serves the local services of DIR over HTTP until SIGTERM or SIGINT, then
// stops taking requests, finishes those under way and exits 0. Prints
// "runner-services listening on HOST:PORT" once the address is bound (port 0
// picks a free one).
#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "apps/services/ServicesHost.h"

int main(int argc, char** argv) {
    CLI::App app{"runner-services: the game's services shared over HTTP"};
    std::string dataDir, listen = "127.0.0.1:8790";
    long long sessionSeconds = 24 * 3600;
    double rate = 50;
    bool testFaults = false;
    app.add_option("--data-dir", dataDir, "Data directory of the store")->required();
    app.add_option("--listen", listen, "HOST:PORT to serve on (default 127.0.0.1:8790)");
    app.add_option("--session-seconds", sessionSeconds, "How long a sign-in session lasts")
        ->check(CLI::Range(1LL, 30LL * 24 * 3600));
    app.add_option("--rate", rate, "Requests per second one client may make (twice that at once)")
        ->check(CLI::Range(1.0, 100000.0));
    app.add_flag("--test-faults", testFaults, "Tests only: accept requests that make the next calls fail");
    CLI11_PARSE(app, argc, argv);

    services::HostOptions options;
    options.dataDir = dataDir;
    const auto colon = listen.rfind(':');
    try {
        if (colon == std::string::npos || colon == 0) throw std::invalid_argument("no port");
        options.host = listen.substr(0, colon);
        size_t used = 0;
        options.port = std::stoi(listen.substr(colon + 1), &used);
        if (used != listen.size() - colon - 1 || options.port < 0 || options.port > 65535)
            throw std::invalid_argument("bad port");
    } catch (const std::exception&) {
        std::cerr << "runner-services: --listen takes HOST:PORT, not " << listen << "\n";
        return 2;
    }
    options.sessionLifetime = std::chrono::seconds(sessionSeconds);
    options.requestsPerSecond = rate;
    options.burst = rate * 2;
    options.testFaults = testFaults;

    // Every thread started from here leaves the stop signals to the watcher.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    std::unique_ptr<services::ServicesHost> host;
    try {
        host = std::make_unique<services::ServicesHost>(options);
    } catch (const std::exception& e) {
        std::cerr << "runner-services: the store cannot be opened: " << e.what() << "\n";
        return 1;
    }
    if (!host->Bind()) {
        std::cerr << "runner-services: cannot listen on " << listen << "\n";
        return 1;
    }
    std::cout << "runner-services listening on " << options.host << ":" << host->port() << std::endl;
    if (testFaults) std::cerr << "runner-services: test faults are on\n";

    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stops, &sig);
        host->Stop();
    });
    host->Serve();
    // Serve also returns when the socket fails: wake the watcher then.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    host.reset();  // the store closes here: every committed call is in the file
    std::cout << "runner-services stopped" << std::endl;
    return 0;
}

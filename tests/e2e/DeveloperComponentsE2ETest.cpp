#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/TraceLines.h"

namespace {

using Json = nlohmann::ordered_json;

// The developer test components' work against the embedded services: the
// greeting function's "message", one new sample document per call (each
// under its own id), and the test account, which the local services made on
// first use, so registering it falls back to signing it in.
TEST(DeveloperComponentsE2ETest, GreetingSampleDocumentsAndTheTestAccount) {
    const e2e::TestFolder dir("dev_e2e");
    const e2e::RunFiles run(dir.path());
    std::ofstream(run.script) << R"({"t": 0.1, "invoke": "TestFunction.CallSayHello", "args": []})" "\n"
                          << R"({"t": 0.2, "invoke": "DocumentStoreTest.AddSample", "args": []})" "\n"
                          << R"({"t": 0.3, "invoke": "DocumentStoreTest.AddSample", "args": []})" "\n"
                          << R"({"t": 0.4, "invoke": "EmailAuthTest.RegisterThenLogin", "args": []})" "\n";
    const std::string cmd = run.Command("--seconds 1");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::string message;
    std::set<std::string> sampleIds;
    bool fellBack = false, signedIn = false;
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        if (r.value("kind", "") != "log") continue;
        const std::string text = r.value("text", "");
        if (text.rfind("sayHello message: ", 0) == 0) message = text.substr(18);
        if (const std::string added = "✅ Sample document added: "; text.rfind(added, 0) == 0)
            sampleIds.insert(text.substr(added.size()));
        fellBack = fellBack || text.find("may exist already") != std::string::npos;
        signedIn = signedIn || text.rfind("✅ Test account signed in: ", 0) == 0;
    }
    EXPECT_EQ(message, "Hello, Tovik!");
    EXPECT_EQ(sampleIds.size(), 2u) << "each call adds one more document under a new id";
    EXPECT_TRUE(fellBack);
    EXPECT_TRUE(signedIn);
}

}  // namespace

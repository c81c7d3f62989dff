/*
 * Plays a shopping session in two headless runner processes that share one data folder, then
 * compares what the server stored with what the client shows. The first process creates the
 * account and exits. The test then opens the database itself to set the credit, and the second
 * process signs in again to buy, dress, sell and visit. Timed JSON steps drive each process, and
 * its exit status, state dump and trace are read afterwards. The order matters: the edit needs an
 * existing account, and the shopping needs the edit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/TraceLines.h"
#include "server/Database.h"
#include "server/LocalServices.h"
#include "server/LocalStore.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Runner {
    e2e::TestFolder dir{"outfits_e2e"};
    std::string email = "outfits.e2e@runner.local", password = "outfits-pass-5521";

    int Run(const std::string& name, const std::vector<Json>& lines, double seconds) const {
        // The name keeps the files of two runs in one folder apart, and Dump finds a run's state
        // only under the name that run was given.
        const e2e::RunFiles run(dir.path(), name);
        {
            // The inner scope closes the stream, so the whole script is on disk before the runner
            // starts.
            std::ofstream out(run.script);
            for (const Json& line : lines) out << line.dump() << "\n";
        }
        const std::string cmd = run.Command("--seconds " + std::to_string(seconds) + " --seed 3",
                                            "RUNNER_DEV_EMAIL=" + email + " RUNNER_DEV_PASSWORD=" + password);
        return std::system(cmd.c_str());
    }
    Json Dump(const std::string& name) const { return e2e::RunFiles(dir.path(), name).Dump(); }
};

// args has to be a JSON array with one entry per argument: a braced {101} at the call becomes
// [101], and leaving it out sends [].
Json Invoke(double t, const std::string& name, Json args = Json::array()) {
    return {{"t", t}, {"invoke", name}, {"args", std::move(args)}};
}
Json Click(double t, const std::string& path) { return {{"t", t}, {"click", path}}; }

// A player buys a runner in the roster, buys and puts on an item for each
// slot, sells one, and visits another player's dressed runner, all through
// the shop, the bag and the visit view's operations against the local server.
TEST(OutfitsE2ETest, BuyARunnerDressEachSlotSellOneAndVisit) {
    const Runner r;
    fs::create_directories(r.dir / "data");
    const Json signIn = Invoke(0.1, "OnlineManager.Login", {r.email, r.password});
    ASSERT_EQ(r.Run("create", {signIn, Invoke(0.3, "Functions.Call", {"createPlayerData", {{"username", "Dresser"}}})},
                    1.0),
              0);
    {
        // Diamonds to shop with: the server's own store, between two sessions.
        auto db = server::Database::Open(r.dir / "data" / server::LocalServices::kFileName);
        ASSERT_NE(db, nullptr);
        server::LocalStore store(*db, 1);
        auto user = store.FindByEmail(r.email);
        ASSERT_TRUE(user.has_value());
        auto doc = store.GetDocument("players", user->userId);
        ASSERT_TRUE(doc.has_value());
        (*doc)["credit"] = 500;
        store.PutDocument("players", user->userId, *doc);
    }

    const std::string yes = "Canvas/YesNoDialog/DialogPanel/YesButton";
    const int items[] = {101, 201, 301, 501, 601};
    std::vector<Json> lines = {signIn, {{"t", 0.5}, {"state", "MainMenu"}},
                               Invoke(1.5, "UIManager.ToggleCharacterSelcet"),
                               Click(1.7, "Canvas/CharacterSelect/Feblo"),
                               Invoke(2.2, "UIManager.ToggleCharacterSelcet")};
    // Each purchase is confirmed 0.05 s after it is asked for, ahead of the next one: buys at 2.5,
    // 2.8, 3.1, 3.4 and 3.7 s, which leaves t at 4.0 for the first item to be put on.
    double t = 2.5;
    for (int id : items) {
        lines.push_back(Invoke(t, "UIManager.BuyItem", {id}));
        lines.push_back(Click(t + 0.05, yes));
        t += 0.3;
    }
    for (int id : items) {
        lines.push_back(Invoke(t, "BagSwitcher.EqquipCloth", {id}));
        t += 0.1;
    }
    // With hat as the chosen category, the empty tile list checked at the end is about the hats
    // and not another slot's items.
    lines.push_back(Invoke(t, "BagSwitcher.SwitchCatogary", {"hat"}));
    lines.push_back(Invoke(t + 0.1, "BagSwitcher.OnClickSellItem", {101}));
    lines.push_back(Click(t + 0.15, yes));
    lines.push_back(Invoke(t + 0.5, "VisiteHandle.ChangeModel", {"Okkado"}));
    lines.push_back(Invoke(t + 0.5, "VisiteHandle.EquipCloth", {Json::array({103, 502, 603}), "Okkado"}));
    // t is 4.5 by now, so the run ends at 5.5 s, half a second after the visit steps at 5.0.
    ASSERT_EQ(r.Run("shop", lines, t + 1.0), 0) << std::ifstream(r.dir / "shop.err").rdbuf();

    const Json state = r.Dump("shop");
    ASSERT_TRUE(state.is_object());
    const Json stored = state["server"]["playerDocument"];
    EXPECT_EQ(stored["characters"]["Feblo"], true) << stored.dump();
    EXPECT_EQ(stored["coin"], 50000);
    EXPECT_EQ(stored["bag"]["hat"], Json::array()) << "the hat was sold";
    EXPECT_EQ(stored["bag"]["gun"], Json::array({601}));

    EXPECT_EQ(state["roster"]["currentCharacter"], "Feblo");
    const Json worn = state["outfit"]["currentClothes"];
    EXPECT_FALSE(worn.contains("Hat")) << "sold: taken off";
    EXPECT_EQ(worn["Wing"]["bone"], "mixamorig:Spine2");
    EXPECT_EQ(worn["Gun"]["bone"], "mixamorig:RightHand");
    EXPECT_NEAR(worn["Gun"]["localScale"].get<double>(), 0.5, 1e-4) << "Feblo's gun row";
    EXPECT_EQ(worn["Shirt"]["bone"], "Feblo(Clone)");
    EXPECT_EQ(worn["Bottom"]["bones"][0], "mixamorig:Hips");
    // ordered_json compares objects by key order too, so the slots must come in this order, the
    // one they were put on in.
    EXPECT_EQ(state["outfit"]["equipped"], (Json{{"Shirt", 201}, {"Bottom", 301}, {"Wing", 501}, {"Gun", 601}}));
    EXPECT_EQ(state["bag"]["lists"]["hat"], Json::array());
    EXPECT_EQ(state["bag"]["tiles"], Json::array()) << "the hat tile went with its last copy";

    const Json visit = state["visit"];
    EXPECT_EQ(visit["model"], "Okkado(Clone)");
    EXPECT_NEAR(visit["localScale"].get<double>(), 1.4, 1e-4);
    EXPECT_EQ(visit["worn"].size(), 3u) << visit.dump();

    bool sold = false;
    // With no sellItem reply sold stays false; with several, the last one decides.
    for (const Json& rec : e2e::ReadTraceLines(r.dir / "shop.trace"))
        if (rec.value("kind", "") == "reply" && rec.value("function", "") == "sellItem") sold = rec.value("ok", false);
    EXPECT_TRUE(sold);
}

}  // namespace

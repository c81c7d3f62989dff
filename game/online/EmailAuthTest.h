#pragma once
// Developer component: when its scene starts, tries the account service with
// the test account (a setting of the local services): registers it, or signs
// it in when it exists already. Reports through the log only; touches no game
// state.
#include <string>

#include "engine/core/Component.h"

namespace game {

class EmailAuthTest : public engine::Component {
public:
    std::string testEmail;     // empty: the developer account's setting
    std::string testPassword;  // empty: the developer account's setting

    static void RegisterThenLogin(const std::string& email, const std::string& password);
    static void Login(const std::string& email, const std::string& password);

    void Start() override;
};

}  // namespace game

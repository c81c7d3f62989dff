/*
 * Runs sign-up, sign-in, password storage, the developer account and Google sign-in against a real
 * store in the test's directory. Requests go through the fixture's helpers, which hand back a
 * finished result, and CodeOf reduces a failure to one AuthError to compare. Calling Open() again
 * stands for a restart on the same files, which is how the tests tell stored state from state held
 * in memory. The signed-in user is shared by the calls within a test, so the order of sign-ins and
 * sign-outs matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ServerFixture.h"
#include "engine/services/ServiceSettings.h"
#include "server/LocalGoogleSignIn.h"
#include "server/PasswordHash.h"

namespace server::testing {
namespace {

using engine::AuthError;

struct AccountsTest : ServerFixture {};

// Takes the code from the first underlying error. A success, or a failure without an underlying
// error, gives None, so a refusal that did not happen fails the caller's comparison instead of
// dereferencing a null pointer. An error of another kind is reported as a failure on the way.
AuthError CodeOf(const engine::ServiceResult<engine::AccountUser>& r) {
    if (r.ok() || !r.error || !r.error->FirstUnderlying()) return AuthError::None;
    EXPECT_EQ(r.error->FirstUnderlying()->kind, engine::ServiceErrorKind::Account);
    return r.error->FirstUnderlying()->authCode;
}

TEST_F(AccountsTest, SignUpRefusalsCarryTheAccountServiceCodes) {
    ASSERT_TRUE(SignUp("taken@example.org", "secret1").ok());
    struct Case {
        const char* email;
        const char* password;
        AuthError code;
    };
    const Case cases[] = {
        {"", "secret1", AuthError::MissingEmail},
        {"   ", "secret1", AuthError::MissingEmail},
        {"no-at-sign", "secret1", AuthError::InvalidEmail},
        {"a@b", "secret1", AuthError::InvalidEmail},
        {"a b@example.org", "secret1", AuthError::InvalidEmail},
        {"a@@example.org", "secret1", AuthError::InvalidEmail},
        {"new@example.org", "", AuthError::MissingPassword},
        {"new@example.org", "12345", AuthError::WeakPassword},
        {"taken@example.org", "another1", AuthError::EmailAlreadyInUse},
        {" TAKEN@Example.org ", "another1", AuthError::EmailAlreadyInUse},
    };
    // Counted after the first account exists, so a refused sign-up that still stored something
    // would show.
    const long long before = services->store().AccountCount();
    for (const auto& c : cases) {
        auto r = SignUp(c.email, c.password);
        EXPECT_TRUE(r.faulted()) << c.email;
        EXPECT_EQ(CodeOf(r), c.code) << "'" << c.email << "' / '" << c.password << "'";
    }
    EXPECT_EQ(services->store().AccountCount(), before);
    // Six characters are enough.
    EXPECT_TRUE(SignUp("new@example.org", "123456").ok());
}

TEST_F(AccountsTest, SignInChecksThePasswordAndKeepsTheDeviceSignInAcrossStarts) {
    auto made = SignUp("Runner@Example.org", "correct horse");
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.value.email, "runner@example.org");
    // A successful sign-up also signs the new account in, without a separate call.
    EXPECT_EQ(services->CurrentUser()->userId, made.value.userId);
    services->SignOut();
    EXPECT_FALSE(services->CurrentUser());

    EXPECT_EQ(CodeOf(SignIn("nobody@example.org", "correct horse")), AuthError::UserNotFound);
    EXPECT_EQ(CodeOf(SignIn("runner@example.org", "wrong horse")), AuthError::WrongPassword);
    EXPECT_FALSE(services->CurrentUser());
    // Spaces and capitals in the typed address do not matter, as it is brought to the same form as
    // the stored one.
    auto in = SignIn("  RUNNER@example.org", "correct horse");
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in.value.userId, made.value.userId);

    // The phone restore finds the account after a restart; a sign-out lasts too.
    Open();
    ASSERT_TRUE(services->CurrentUser());
    EXPECT_EQ(services->CurrentUser()->userId, made.value.userId);
    // Signing out and reopening shows that the stored sign-in was removed too, not just the one in
    // memory.
    services->SignOut();
    Open();
    EXPECT_FALSE(services->CurrentUser());
}

TEST_F(AccountsTest, PasswordsAreStoredOnlyAsSaltedHashes) {
    const std::string password = "plain-text-never-stored";
    ASSERT_TRUE(SignUp("a@example.org", password).ok());
    ASSERT_TRUE(SignUp("b@example.org", password).ok());
    services.reset();  // everything written to the file and its journal
    // Both files are searched, since SQLite can hold recent writes in the journal before they
    // reach the database file. If the journal is absent, the stream yields no bytes and the search
    // finds nothing.
    for (const char* f : {"services.db", "services.db-wal"}) {
        std::ifstream in(dir / f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(password), std::string::npos) << f;
    }
    // The services were closed for reading the raw files and have to be opened again before the
    // store can be queried.
    Open();
    auto& s = services->store().db().Prepare("SELECT password_hash FROM accounts WHERE email IN ('a@example.org', 'b@example.org')");
    std::vector<std::string> hashes;
    while (s.Step()) hashes.push_back(s.Text(0));
    s.Reset();
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_NE(hashes[0], hashes[1]) << "same password, same salt";
    // With a start position of 0, rfind can match only at the front, so this tests for a prefix.
    EXPECT_EQ(hashes[0].rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_TRUE(PasswordHash::Verify(password, hashes[0]));
    EXPECT_FALSE(PasswordHash::Verify(password + "x", hashes[0]));
    // Malformed stored values have to be rejected and not crash: empty, cut short, a zero in the
    // second field, characters that are not hex digits, and another scheme name.
    for (const char* bad : {"", "pbkdf2-sha256$", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$zz", "md5$1$aa$bb"})
        EXPECT_FALSE(PasswordHash::Verify(password, bad)) << bad;
}

TEST_F(AccountsTest, TheDeveloperAccountComesFromTheSettingAndExistsFromTheFirstStart) {
    const auto dev = engine::DeveloperAccount::Load(dir);
    EXPECT_FALSE(dev.password.empty());
    EXPECT_FALSE(services->CurrentUser()) << "making the account signs nobody in";
    EXPECT_TRUE(SignIn(dev.email, dev.password).ok());
    // Registering it again is refused, as for any existing account.
    EXPECT_EQ(CodeOf(SignUp(dev.email, dev.password)), AuthError::EmailAlreadyInUse);
    const long long count = services->store().AccountCount();
    // A restart finds the account already there and must not add a second one.
    Open();
    EXPECT_EQ(services->store().AccountCount(), count);
}

TEST_F(AccountsTest, GoogleSignInAcceptsOnlyTokensOfTheLocalPlugin) {
    auto set = services->Services(/*phone=*/true);
    ASSERT_TRUE(set.googleSignIn);
    // The cast reaches CancelNext, which the plugin interface does not offer. It is valid only
    // while the phone set holds a LocalGoogleSignIn.
    auto& plugin = static_cast<LocalGoogleSignIn&>(*set.googleSignIn);
    engine::GoogleSignInConfiguration cfg;
    cfg.webClientId = "client";
    cfg.requestEmail = true;
    cfg.requestIdToken = true;
    plugin.Configure(cfg);

    // Affects just the next attempt: the first call below is canceled and the second one succeeds.
    plugin.CancelNext(1);
    EXPECT_TRUE(Await<engine::GoogleSignInUser>([&](auto cb) { plugin.SignIn(cb); }).canceled());
    auto g = Await<engine::GoogleSignInUser>([&](auto cb) { plugin.SignIn(cb); });
    ASSERT_TRUE(g.ok());
    ASSERT_FALSE(g.value.idToken.empty());

    auto signIn = [&](const std::string& token) {
        return Await<engine::AccountUser>([&](auto cb) {
            services->SignInWithCredential(engine::AccountCredential::Google(token), cb);
        });
    };
    std::string tampered = g.value.idToken;
    // Picks a letter that differs from the one in place, so the token is changed whatever it held
    // there.
    tampered[2] = tampered[2] == 'a' ? 'b' : 'a';
    // Empty, without any structure, one letter altered, one character too long, and a replaced
    // part before the dot. In the last one, what follows the first dot is the genuine remainder.
    for (const std::string& bad : {std::string(), std::string("abc"), tampered, g.value.idToken + "0",
                                   std::string("zz.") + g.value.idToken.substr(g.value.idToken.find('.') + 1)})
        EXPECT_EQ(CodeOf(signIn(bad)), AuthError::InvalidCredential) << bad;
    EXPECT_FALSE(services->CurrentUser());

    auto first = signIn(g.value.idToken);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value.email, g.value.email);
    services->SignOut();
    // The same token is used a second time and has to lead back to the existing account instead of
    // making another.
    auto again = signIn(g.value.idToken);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value.userId, first.value.userId) << "one account per Google identity";
}

}  // namespace
}  // namespace server::testing

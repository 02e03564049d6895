// Operators: the stored form of passwords, the login rules and the store file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/inifile.h"
#include "app/sqlhelpers.h"
#include "app/users.h"
#include "support/testsupport.h"

using namespace kesh;

TEST(Users, StoredPasswordFormRoundTrips) {
    struct Case {
        const char* plain;
        const char* stored;
    };
    const Case cases[] = {{"abc", "26C5C4C3"}, {"", ""}, {"ABC", "C6858483"}};
    for (const Case& c : cases) {
        EXPECT_EQ(HexEncode(ScramblePassword(c.plain)), c.stored) << c.plain;
        EXPECT_EQ(UnscramblePassword(HexDecode(c.stored)), c.plain) << c.stored;
    }
}

TEST(Users, StoreSavesSaltedHashesAndReloadsAllValues) {
    const std::string path = (test::ScratchDir("users_store") / "sub" / "users.ini").string();
    UserStore s;
    s.setPassword(0, "abc");
    s.setPassword(3, "Clave3");
    s.setName(2, "María");
    s.setLevel(3, 1);
    s.setLevel(0, 4); // the supervisor stays at 0
    s.save(path);

    const IniFile ini = IniFile::load(path);
    // A slow salted hash: nothing in the file gives the password back, and two users with
    // the same password do not share a stored value.
    const std::string sup = ini.readString("Users", "passsup");
    EXPECT_EQ(sup.rfind("$argon2id$", 0), 0u) << sup;
    EXPECT_EQ(sup.find("26C5C4C3"), std::string::npos);
    EXPECT_EQ(ini.readString("Users", "passop1"), "");
    UserStore twins;
    twins.setPassword(1, "igual");
    twins.setPassword(2, "igual");
    EXPECT_NE(twins.storedPassword(1), twins.storedPassword(2));
    EXPECT_EQ(ini.readInt("Users", "levelop3", -1), 1);
    EXPECT_EQ(ini.readInt("Users", "levelop6", -1), 4);
    EXPECT_EQ(ini.keys("Users").size(), 20u);

    const UserStore back = UserStore::load(path);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.level(0), 0);
    EXPECT_EQ(back.displayName(2), "María");
}

TEST(Users, MissingStoreMeansSupervisorWithoutLogin) {
    const UserStore s = UserStore::load((test::ScratchDir("users_none") / "users.ini").string());
    for (int i = 1; i < kUserCount; ++i) EXPECT_EQ(s.level(i), 4);
    EXPECT_EQ(s.displayName(4), "Operador4");
    const LoginResult r = LoginWithoutDialog(s, "ana");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.userName, "Supervisor");
    EXPECT_EQ(r.userLevel, 0);
}

TEST(Users, LoginComparesExactlyAndTakesTheOperatorLevel) {
    UserStore s;
    s.setPassword(0, "Jefe");
    s.setPassword(3, "ÑandúABC");
    s.setLevel(3, 2);
    EXPECT_FALSE(LoginWithoutDialog(s, "ana").ok);
    EXPECT_TRUE(LoginWithoutDialog(s, "Administrator").ok); // that account needs no login

    struct Case {
        int index;
        const char* typed;
        bool ok;
        int level;
    };
    const Case cases[] = {
        {3, "ÑandúABC", true, 2}, {3, "ñandúabc", false, 0}, {3, "nandua", false, 0},
        {0, "Jefe", true, 0},     {0, "JEFE", false, 0},     {0, "", false, 0},
        {1, "", true, 4}, // Operador1 has none
    };
    for (const Case& c : cases) {
        const LoginResult r = Login(s, c.index, c.typed);
        EXPECT_EQ(r.ok, c.ok) << c.index << " " << c.typed;
        if (c.ok) {
            EXPECT_EQ(r.userLevel, c.level);
            EXPECT_EQ(r.userIndex, c.index);
        }
    }
}

TEST(Users, AcceptNeedsThreeCharactersExceptForTheSupervisor) {
    EXPECT_TRUE(LoginAcceptEnabled(0, ""));
    EXPECT_FALSE(LoginAcceptEnabled(2, "ab"));
    EXPECT_FALSE(LoginAcceptEnabled(2, "ñú")); // characters, not bytes
    EXPECT_TRUE(LoginAcceptEnabled(2, "abc"));
}

TEST(Users, PasswordChangeRules) {
    EXPECT_EQ(CheckPasswordChange("", ""), PasswordChange::AskClear);
    EXPECT_EQ(CheckPasswordChange("Nueva1", "Nueva1"), PasswordChange::Store);
    EXPECT_EQ(CheckPasswordChange("Nueva1", "nUEVA1"), PasswordChange::Mismatch);
    EXPECT_EQ(CheckPasswordChange("Nueva1", "Nueva2"), PasswordChange::Mismatch);
}

TEST(Users, ChangingOnePasswordKeepsTheOthers) {
    const std::string path = (test::ScratchDir("users_change") / "users.ini").string();
    UserStore s;
    s.setPassword(0, "sup");
    s.setPassword(1, "uno1");
    s.setPassword(3, "tres");
    s.save(path);
    UserStore t = UserStore::load(path);
    t.setPassword(2, "dos2");
    t.save(path);
    const UserStore u = UserStore::load(path);
    EXPECT_TRUE(Login(u, 0, "sup").ok);
    EXPECT_TRUE(Login(u, 1, "uno1").ok);
    EXPECT_TRUE(Login(u, 2, "dos2").ok);
    EXPECT_TRUE(Login(u, 3, "tres").ok);
}

TEST(Users, FileOfTheOlderFormIsReadOnceAndRewrittenHashed) {
    const std::string path = (test::ScratchDir("users_old") / "users.ini").string();
    // As an older version wrote it: scrambled and hex-encoded ("abc" is 26C5C4C3).
    std::ofstream(path) << "[Users]\npasssup=26C5C4C3\npassop2=" << HexEncode(ScramblePassword("Dos22"))
                        << "\npassop3=\nnamesup=Jefa\nlevelop2=1\n";
    const UserStore s = UserStore::load(path);
    EXPECT_FALSE(s.needsRewrite());
    const std::string text = IniFile::load(path).toText();
    EXPECT_EQ(text.find("26C5C4C3"), std::string::npos) << text;
    EXPECT_NE(text.find("passop2=$argon2id$"), std::string::npos) << text;
    for (const UserStore& u : {s, UserStore::load(path)}) {
        EXPECT_TRUE(Login(u, 0, "abc").ok);
        EXPECT_FALSE(Login(u, 0, "ABC").ok);
        const LoginResult r = Login(u, 2, "Dos22");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.userLevel, 1);
        EXPECT_FALSE(u.hasPassword(3));
        EXPECT_EQ(u.displayName(0), "Jefa");
    }
}

// A users file that is there but cannot be trusted must stop the program, never let it go
// on as the supervisor without a password.
TEST(Users, DamagedOrUnreadableFileIsRefusedNamingFileAndValue) {
    const auto dir = test::ScratchDir("users_bad");
    struct Case {
        const char* name;
        std::string text;
        const char* named;  // what the message must name
    };
    const Case cases[] = {
        {"empty", "", "passsup"},
        {"cut", "[Users]\nnamesup=Jefe\nnameop1=Ana\n", "passsup"},
        {"garbage", std::string("\x7f\x45\x4c\x46\x00\x01passsup", 14), "passsup"},
        {"nothex", "[Users]\npasssup=ZZ12\n", "passsup"},
        {"badhash", "[Users]\npasssup=\npassop4=$argon2id$v=19$m=1\n", "passop4"},
        {"level", "[Users]\npasssup=\nlevelop3=9\n", "levelop3"},
        {"levelword", "[Users]\npasssup=\nlevelop5=uno\n", "levelop5"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / (std::string(c.name) + ".ini")).string();
        std::ofstream(path, std::ios::binary) << c.text;
        try {
            UserStore::load(path);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const UsersFileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path), std::string::npos) << what;
            EXPECT_NE(what.find(c.named), std::string::npos) << what;
        }
    }
    // Not readable at all (a folder where the file should be).
    const auto folder = dir / "folder.ini";
    std::filesystem::create_directories(folder);
    EXPECT_THROW(UserStore::load(folder.string()), UsersFileError);
}

// Whom an uninstall started as root acts for: the user who ran sudo or pkexec, never root itself.
#include <gtest/gtest.h>

#include "uninstaller/invokinguser.h"

namespace {

// effective is the process's effective uid; sudoUid and pkexecUid are the recorded user ids as
// text, with nullptr where one is not set.
struct InvokerCase {
    const char* name;
    uid_t effective;
    const char* sudoUid;
    const char* pkexecUid;
    std::optional<uid_t> expected;
};

class InvokingUser : public testing::TestWithParam<InvokerCase> {};

TEST_P(InvokingUser, IsTheUserBehindSudoOrPkexec) {
    EXPECT_EQ(PelkUninstaller::InvokingUserOf(GetParam().effective, GetParam().sudoUid, GetParam().pkexecUid),
              GetParam().expected);
}

// A non-root effective uid gives nullopt even when sudo text is present. Sudo's value wins over
// pkexec's. "0" is refused because it is root. "10x" and "" are refused because the whole text
// must be a number.
INSTANTIATE_TEST_SUITE_P(Uninstaller, InvokingUser,
                         testing::Values(InvokerCase{"Sudo", 0, "1000", nullptr, 1000u},
                                         InvokerCase{"Pkexec", 0, nullptr, "1001", 1001u},
                                         InvokerCase{"SudoFirst", 0, "1000", "1001", 1000u},
                                         InvokerCase{"NotRoot", 1000, "1002", nullptr, std::nullopt},
                                         InvokerCase{"RootItself", 0, "0", nullptr, std::nullopt},
                                         InvokerCase{"Garbage", 0, "10x", "", std::nullopt},
                                         InvokerCase{"Neither", 0, nullptr, nullptr, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

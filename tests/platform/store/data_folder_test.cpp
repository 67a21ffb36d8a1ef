/*
 * Checks how the game's data folder is chosen and how it is created. The choice is tested by
 * changing XDG_DATA_HOME and HOME, which belong to the whole process, so a ScopedEnvironment holds
 * each change and undoes it when it goes out of scope. Creation runs against real folders inside a
 * TempFolder: success must leave the error text empty, and failure must name the folder that was
 * asked for.
 */
#include "platform/store/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/temp_folder.h"

namespace {

using std::filesystem::path;

// Sets environment variables for one test and puts the previous values back afterwards.
class ScopedEnvironment {
public:
    ~ScopedEnvironment() {
        // Undone newest first, so a name set twice ends at its oldest value: with HOME at /a,
        // setting /b and then /c saves /a and /b, and restoring applies /b, then /a.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
    }

    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* previous = std::getenv(name.c_str());
        // The old value is copied before Apply runs, because changing the environment may
        // invalidate the pointer getenv returned.
        saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            // An absent value removes the variable, which is not the same as setting it to empty
            // text; the cases below include both.
            unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// An absent optional means the variable is unset or that no override is given.
struct EnvironmentCase {
    const char* name;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::optional<path> overrideFolder;
    path expected;
};

TEST(ResolveDataFolder, FollowsOverrideThenXdgThenHome) {
    const std::vector<EnvironmentCase> cases = {
        {"override beats the environment", "/xdg", "/home/ann", path("/games/stairrun"), "/games/stairrun"},
        {"relative override kept as given", std::nullopt, "/home/ann", path("data"), "data"},
        {"absolute XDG_DATA_HOME", "/xdg", "/home/ann", std::nullopt, "/xdg/stairrun"},
        {"XDG_DATA_HOME with a trailing slash", "/xdg/", "/home/ann", std::nullopt, "/xdg/stairrun"},
        {"XDG_DATA_HOME without HOME", "/xdg", std::nullopt, std::nullopt, "/xdg/stairrun"},
        {"relative XDG_DATA_HOME ignored", "xdg", "/home/ann", std::nullopt, "/home/ann/.local/share/stairrun"},
        {"empty XDG_DATA_HOME ignored", "", "/home/ann", std::nullopt, "/home/ann/.local/share/stairrun"},
        {"no XDG_DATA_HOME", std::nullopt, "/home/ann", std::nullopt, "/home/ann/.local/share/stairrun"},
    };
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each case's variables are put back before the next case
        // sets its own.
        ScopedEnvironment environment;
        environment.Set("XDG_DATA_HOME", c.xdgDataHome);
        environment.Set("HOME", c.home);
        EXPECT_EQ(platform::ResolveDataFolder(c.overrideFolder), c.expected);
    }
}

TEST(ResolveDataFolder, WithoutHomeStillGivesAnAbsoluteGameFolder) {
    ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", std::nullopt);
    environment.Set("HOME", std::nullopt);
    path folder = platform::ResolveDataFolder(std::nullopt);
    // Only the form of the path and its last part are checked, so the test does not depend on
    // which base folder is used when both variables are missing.
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.filename(), "stairrun");
}

TEST(EnsureFolder, CreatesMissingParentsAndAcceptsAnExistingFolder) {
    test::store::TempFolder temp;
    path folder = temp.Path() / "a" / "b" / "stairrun";
    // The second round finds the folder the first one made, and must succeed just the same.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "missing" : "already there");
        std::string error;
        EXPECT_TRUE(platform::EnsureFolder(folder, &error)) << error;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(error, "");
    }
}

TEST(EnsureFolder, FailsNamingTheFolder) {
    test::store::TempFolder temp;
    path file = temp.Path() / "taken";
    // A regular file takes the name, so it can neither become the folder nor hold one beneath it.
    test::store::WriteBytes(file, "not a folder");
    struct Case {
        const char* name;
        path folder;
    };
    const std::vector<Case> cases = {
        {"a file at the path", file},
        {"a file in place of a parent", file / "stairrun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(platform::EnsureFolder(c.folder, &error));
        EXPECT_NE(error.find(c.folder.string()), std::string::npos) << error;
        // The error pointer is optional: with null the failure still shows in the return value.
        EXPECT_FALSE(platform::EnsureFolder(c.folder, nullptr));
    }
}

TEST(EnsureFolder, FailsInAReadOnlyFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes through permissions";
    test::store::TempFolder temp;
    // Read and execute without write lets the folder be entered and listed, but nothing can be
    // created in it.
    std::filesystem::permissions(temp.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    path folder = temp.Path() / "stairrun";
    std::string error;
    EXPECT_FALSE(platform::EnsureFolder(folder, &error));
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
}

}  // namespace

// Writers and readers of one hive in several processes at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "HiveReader.h"
#include "win/RegistryHive.h"
#include "win/WinReg.h"
#include "win/testing/TempDrive.h"

namespace win {
namespace {

// 8 writers of 50 values each: the key must end with exactly 400 values.
constexpr int kWriters = 8;
constexpr int kValuesPerWriter = 50;
constexpr int kApiReaders = 3;
constexpr const char* kKey = "SOFTWARE\\Stress";

// Unique per writer and index, e.g. "w3-7".
std::string ValueName(int writer, int i) {
    return "w" + std::to_string(writer) + "-" + std::to_string(i);
}
std::string ValueData(const std::string& name) {
    return "data of " + name;
}

// A writer process: its values, each in a transaction of its own.
int RunWriter(int writer) {
    // The key is created and closed again for each value, so each value is its own transaction.
    // Exit code 1 means create failed, 2 means set failed.
    for (int i = 0; i < kValuesPerWriter; ++i) {
        HKEY key = 0;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS, key) != ERROR_SUCCESS)
            return 1;
        const std::string name = ValueName(writer, i);
        const LSTATUS set = RegSetValueEx(key, name, REG_SZ, ValueData(name));
        RegCloseKey(key);
        if (set != ERROR_SUCCESS) return 2;
    }
    return 0;
}

// A reader process: reads the hive through the store, and parses the file afresh,
// until stop exists. Every read must be whole: the values found never shrink and
// each has its writer's data.
int RunReader(const std::filesystem::path& hiveFile, const std::filesystem::path& stop) {
    // The value count from the previous pass; a later pass seeing fewer values means a lost or
    // torn write.
    DWORD seen = 0;
    int reads = 0;
    // The reads == 0 test guarantees at least one full pass even if the stop file already exists.
    while (!std::filesystem::exists(stop) || reads == 0) {
        ++reads;
        // Parses the file directly; a failed parse (exit 3) means a reader caught a partly written
        // file.
        if (!detail::ReadHiveFile(hiveFile)) return 3;
        HKEY key = 0;
        const LSTATUS opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_READ, key);
        // No writer has created the key yet, so try again.
        if (opened == ERROR_FILE_NOT_FOUND) continue;  // no writer got there yet
        if (opened != ERROR_SUCCESS) return 4;
        DWORD count = 0;
        if (RegQueryInfoKey(key, nullptr, &count) != ERROR_SUCCESS || count < seen) return 5;
        seen = count;
        std::string name, data;
        for (DWORD i = 0; RegEnumValue(key, i, name) == ERROR_SUCCESS; ++i) {
            if (RegQueryValueEx(key, name, nullptr, &data) != ERROR_SUCCESS) return 6;
            // The stored REG_SZ data carries its trailing NUL.
            if (data != ValueData(name) + '\0') return 7;
        }
        RegCloseKey(key);
    }
    return 0;
}

// The child exits with the body's result through _exit, which skips the exit handlers and
// test-framework teardown copied from the parent; the parent gets the child's pid.
pid_t Fork(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal reports 128 + its signal number, so a crash never counts as
    // success; a failed wait gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RegistryConcurrencyTest : public testing::TempDriveTest {};

// Three API readers and the perl loop start before the writers, so they overlap them; they stop
// through a file created only after all writers have exited.
TEST_F(RegistryConcurrencyTest, EightWritersLoseNoValueAndReadersAlwaysSeeAWholeHive) {
    const std::filesystem::path hive = host(RegistryHiveFile(HKEY_LOCAL_MACHINE));
    const std::filesystem::path stop = hostRoot() / "stop";

    std::vector<pid_t> readers;
    for (int r = 0; r < kApiReaders; ++r)
        readers.push_back(Fork([&] { return RunReader(hive, stop); }));
    const std::string perlLoop = std::string("perl '") + HIVE_READER + "' loop '" + hive.string() +
                                 "' Stress '" + stop.string() + "'";
    FILE* perlReader = ::popen(perlLoop.c_str(), "r");
    ASSERT_NE(perlReader, nullptr);

    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) writers.push_back(Fork([w] { return RunWriter(w); }));
    for (pid_t writer : writers) EXPECT_EQ(ExitCodeOf(writer), 0);

    // Creating the stop file ends the readers' loops; each finishes the pass it is in.
    std::ofstream(stop).put('x');
    for (pid_t reader : readers) EXPECT_EQ(ExitCodeOf(reader), 0);
    char line[128] = {};
    // The perl loop prints one summary line: "reads N bad M".
    ASSERT_NE(std::fgets(line, sizeof line, perlReader), nullptr);
    EXPECT_EQ(::pclose(perlReader), 0);
    int reads = -1, bad = -1;
    ASSERT_EQ(std::sscanf(line, "reads %d bad %d", &reads, &bad), 2) << line;
    EXPECT_GT(reads, 0);
    EXPECT_EQ(bad, 0);

    bool ok = false;
    // The independent reader must find all 400 values with their writers' data in the final hive.
    const auto values = registry_test::ReadValuesIndependently(hive, "Stress", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(kWriters * kValuesPerWriter));
    std::map<std::string, std::string> found;
    for (const auto& value : values) found[value.name] = value.data;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValuesPerWriter; ++i)
            EXPECT_EQ(found[ValueName(w, i)], ValueData(ValueName(w, i)));
}

}  // namespace
}  // namespace win

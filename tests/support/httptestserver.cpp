/*
 * Runs the Python HTTP server as a child process and exchanges data with it through pipes and
 * files. The child's first output line reports its port. Its standard input stays open for the
 * object's lifetime. Routes go to a JSON file in the object's temporary folder, and each request
 * the server receives is appended as one JSON line to a log that Requests reads back. The
 * destructor closes the input pipe and then waits for the child.
 */
#include "tests/support/httptestserver.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/text/utf.h"

extern char** environ;

namespace PelkTest {

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(20);

// Reads one line from `fd` until `deadline`; empty when none arrived.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
    // Reads one byte per call so that nothing after the newline is taken from the pipe. A read
    // that returns end of file or an error drops any partial line and returns empty.
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd request{fd, POLLIN, 0};
        // The extra millisecond keeps the timeout above 0 when less than 1 ms remains; a timeout
        // or interrupted poll just loops back to the deadline check.
        if (::poll(&request, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return {};
}

}  // namespace

HttpTestServer::HttpTestServer() {
    int toServer[2];
    int fromServer[2];
    // Close-on-exec keeps every pipe end out of the child except the two duplicated onto its
    // descriptors 0 and 1, because dup2 clears the flag on the copy.
    if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(fromServer, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
    const std::string script = std::string(PELK_TEST_SUPPORT_FOLDER) + "/httptestserver.py";
    const std::string routes = folder_ / "routes.json";
    const std::string log = folder_ / "requests.jsonl";
    std::vector<std::string> argv = {"/usr/bin/python3", "-I", script, routes, log};
    std::vector<char*> arguments;
    for (auto& argument : argv)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    const int error = ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, arguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(toServer[0]);
    ::close(fromServer[1]);
    // Only the write end of the input pipe is kept; the child sees end of input once it is closed.
    stdinPipe_ = toServer[1];
    if (error != 0) {
        pid_ = -1;
        ::close(fromServer[0]);
        ADD_FAILURE() << "cannot start the test server: " << error;
        return;
    }
    const auto line = ReadLine(fromServer[0], std::chrono::steady_clock::now() + kStartDeadline);
    ::close(fromServer[0]);
    // A first line of "43121" gives port 43121; no line in time leaves port 0.
    port_ = line.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(line));
    EXPECT_NE(port_, 0) << "the test server did not report its port";
}

HttpTestServer::~HttpTestServer() {
    // The pipe is closed before waiting, because the child keeps running while its input is open.
    if (stdinPipe_ >= 0) ::close(stdinPipe_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string HttpTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::wstring HttpTestServer::WideUrl(const std::string& path) const {
    return Platform::WideFromUtf8(Url(path));
}

void HttpTestServer::Route(const std::string& path, const nlohmann::json& route) {
    routes_[path] = route;
    // Whole or not at all: the server reads the file for every request.
    const auto temporary = folder_ / "routes.json.tmp";
    // The temporary stream is closed at the end of this statement, before the rename replaces the
    // file within the same folder.
    std::ofstream(temporary) << routes_.dump();
    std::filesystem::rename(temporary, folder_ / "routes.json");
}

void HttpTestServer::Answer(const std::string& path, int status, const std::string& body) {
    Route(path, {{"status", status}, {"body", body}});
}

void HttpTestServer::Redirect(const std::string& path, int status, const std::string& location) {
    Route(path, {{"status", status}, {"headers", {{"Location", location}}}});
}

std::vector<nlohmann::json> HttpTestServer::Requests() const {
    std::vector<nlohmann::json> requests;
    std::ifstream in(folder_ / "requests.jsonl");
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions marks a line that is not valid JSON as discarded, and that
        // line is skipped instead of failing.
        auto request = nlohmann::json::parse(line, nullptr, false);
        if (!request.is_discarded()) requests.push_back(std::move(request));
    }
    return requests;
}

NoProxyEnvironment::NoProxyEnvironment() {
    // A null value unsets each name; the objects stay in the vector until this one is destroyed.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        cleared_.push_back(std::make_unique<ScopedEnvironmentVariable>(name, nullptr));
}

}  // namespace PelkTest

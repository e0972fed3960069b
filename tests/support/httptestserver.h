// A real HTTP server on 127.0.0.1 for one test: the system Python's http.server, driven by
// httptestserver.py. Routes are set per path; every request it got can be read back. The server
// ends with this object (its standard input closes), and by itself if the test process dies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/testsupport.h"

namespace PelkTest {

class HttpTestServer {
public:
    // Fails the test (and leaves port() at 0) when the server does not report its port in time.
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;
    std::wstring WideUrl(const std::string& path) const;

    // Answers `path` as `route` says (see httptestserver.py for the fields).
    void Route(const std::string& path, const nlohmann::json& route);
    void Answer(const std::string& path, int status, const std::string& body);
    void Redirect(const std::string& path, int status, const std::string& location);

    // Every request received so far, oldest first: method, path, body, headers (lower-case names).
    std::vector<nlohmann::json> Requests() const;

private:
    TempDir folder_;
    nlohmann::json routes_ = nlohmann::json::object();
    int pid_ = -1;
    int stdinPipe_ = -1;
    std::uint16_t port_ = 0;
};

// Clears the proxy variables for the lifetime of the object, so requests to the test server go
// straight to it.
class NoProxyEnvironment {
public:
    NoProxyEnvironment();

private:
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> cleared_;
};

}  // namespace PelkTest

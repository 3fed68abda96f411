#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quorvel {

// Debian's InfluxDB 1.x server, run by a test on free loopback ports with its configuration
// and data in a folder of its own, which stays across a restart.
class TestInflux {
  public:
    TestInflux();
    ~TestInflux();

    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& database) const;
    void Stop();
    bool Start();
    std::string Log() const;

    // A query's JSON answer ({"results":[...]}), or the error in it.
    std::string Query(const std::string& database, const std::string& query) const;

  private:
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace quorvel

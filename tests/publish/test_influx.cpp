#include "test_influx.h"

#include <curl/curl.h>

#include <fstream>
#include <random>

#include "test_broker.h"

namespace quorvel {
namespace {

size_t Keep(char* data, size_t size, size_t count, void* text) {
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

}  // namespace

TestInflux::TestInflux() {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() / ("quorvel-influx-" + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
    port_ = TestBroker::FreePort();
    std::ofstream conf(folder_ / "influxd.conf");
    conf << "reporting-disabled = true\n"
         << "bind-address = \"127.0.0.1:" << TestBroker::FreePort() << "\"\n"
         << "[meta]\n  dir = \"" << (folder_ / "meta").string() << "\"\n"
         << "[data]\n  dir = \"" << (folder_ / "data").string() << "\"\n"
         << "  wal-dir = \"" << (folder_ / "wal").string() << "\"\n"
         << "  query-log-enabled = false\n"
         << "[http]\n  bind-address = \"127.0.0.1:" << port_ << "\"\n  log-enabled = false\n"
         << "[monitor]\n  store-enabled = false\n";
    conf.close();
    Start();
}

TestInflux::~TestInflux() {
    Stop();
    std::filesystem::remove_all(folder_);
}

std::string TestInflux::Url(const std::string& database) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + database;
}

bool TestInflux::Start() {
    if (pid_ > 0) return true;
    pid_ = StartTestServer({"/usr/bin/influxd", "-config", (folder_ / "influxd.conf").string()},
                           folder_ / "influxd.out", port_);
    return pid_ > 0;
}

void TestInflux::Stop() {
    StopTestServer(pid_);
    pid_ = -1;
}

std::string TestInflux::Log() const {
    return TestServerLog(folder_ / "influxd.out");
}

std::string TestInflux::Query(const std::string& database, const std::string& query) const {
    CURL* curl = curl_easy_init();
    char* q = curl_easy_escape(curl, query.c_str(), static_cast<int>(query.size()));
    const std::string url =
        "http://127.0.0.1:" + std::to_string(port_) + "/query?db=" + database + "&epoch=ns&q=" + q;
    curl_free(q);
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace quorvel

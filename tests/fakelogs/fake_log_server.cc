#include "tests/fakelogs/fake_log_server.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>

#include "base/json_string.h"

namespace quorix::tests::fakelogs {
namespace {

// The label matchers of a selector text: {a="b", c="d"} (only "=" and a leading selector).
std::vector<std::pair<std::string, std::string>> Matchers(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t open = text.find('{');
  size_t close = text.find('}');
  if (open == std::string::npos || close == std::string::npos || close < open) return out;
  static const std::regex kMatcher(
      R"re(\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*"((?:[^"\\]|\\.)*)"\s*,?)re");
  std::string body = text.substr(open + 1, close - open - 1);
  for (std::sregex_iterator it(body.begin(), body.end(), kMatcher), end; it != end; ++it) {
    std::string value;
    std::string raw = (*it)[2];
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    out.emplace_back((*it)[1], value);
  }
  return out;
}

}  // namespace

std::string RecordedRequest::Param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  }
  return "";
}

FakeLogServer::FakeLogServer() : server_(std::make_unique<httplib::Server>()) { Serve(); }

FakeLogServer::FakeLogServer(const TlsIdentity& tls) : tls_(true) {
  BIO* cert_bio = BIO_new_mem_buf(tls.cert_pem.data(), static_cast<int>(tls.cert_pem.size()));
  BIO* key_bio = BIO_new_mem_buf(tls.key_pem.data(), static_cast<int>(tls.key_pem.size()));
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  if (cert == nullptr || key == nullptr) std::abort();
  auto server = std::make_unique<httplib::SSLServer>(cert, key);
  // The server's context holds references of its own.
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!server->is_valid()) std::abort();
  server_ = std::move(server);
  Serve();
}

void FakeLogServer::Serve() {
  server_->Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.target = req.target;
    rec.path = req.path;
    for (const auto& [k, v] : req.params) rec.params.emplace(k, v);
    for (const auto& [k, v] : req.headers) {
      if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") {
        continue;
      }
      rec.headers.emplace_back(k, v);
    }
    std::optional<Fault> fault;
    {
      std::lock_guard lock(mu_);
      rec.number = static_cast<int>(requests_.size()) + 1;
      requests_.push_back(rec);
      if (auto it = faults_.find(rec.number); it != faults_.end()) fault = it->second;
    }
    if (fault) {
      res.status = fault->status;
      for (const auto& [k, v] : fault->headers) res.set_header(k, v);
      res.set_content(fault->body, fault->content_type.c_str());
      return;
    }
    static const std::regex kValues(R"(.*/loki/api/v1/label/([^/]*)/values)");
    std::smatch m;
    std::string body;
    if (req.path.ends_with("/loki/api/v1/query_range")) {
      body = RangeBody(rec);
    } else if (req.path.ends_with("/loki/api/v1/query")) {
      std::lock_guard lock(mu_);
      body = instant_body_.empty()
                 ? R"({"status":"success","data":{"resultType":"vector","result":[]}})"
                 : instant_body_;
    } else if (req.path.ends_with("/loki/api/v1/labels")) {
      body = LabelsBody();
    } else if (std::string raw = req.target.substr(0, req.target.find('?'));
               std::regex_match(raw, m, kValues)) {
      body = LabelValuesBody(httplib::detail::decode_url(m[1], false));
    } else {
      res.status = 404;
      res.set_content("\"not found\"", "application/json");
      return;
    }
    res.status = 200;
    res.set_header("Trace-Id", "trace-" + std::to_string(rec.number));
    res.set_content(body, "application/json");
  });
  // One request per connection, so that stopping never waits for an idle keep-alive.
  server_->set_keep_alive_max_count(1);
  // One request a connection: a client that keeps its connection open (a pooled curl
  // handle, a browser) would otherwise hold stop() for the whole keep-alive timeout.
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = quorix::proto::Thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeLogServer::~FakeLogServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeLogServer::BaseUrl() const {
  return std::string(tls_ ? "https://" : "http://") + HostPort();
}

std::string FakeLogServer::HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

void FakeLogServer::AddEntry(const Labels& labels, int64_t nanos, std::string line) {
  std::lock_guard lock(mu_);
  auto it = std::find_if(streams_.begin(), streams_.end(),
                         [&](const Stream& s) { return s.labels == labels; });
  if (it == streams_.end()) {
    streams_.push_back({labels, {}});
    it = std::prev(streams_.end());
  }
  auto pos = std::upper_bound(it->entries.begin(), it->entries.end(), nanos,
                              [](int64_t t, const auto& e) { return t < e.first; });
  it->entries.insert(pos, {nanos, std::move(line)});
}

void FakeLogServer::ScriptFault(int number, Fault fault) {
  std::lock_guard lock(mu_);
  faults_[number] = std::move(fault);
}

void FakeLogServer::SetMetricBodies(std::string range_body, std::string instant_body) {
  std::lock_guard lock(mu_);
  range_metric_body_ = std::move(range_body);
  instant_body_ = std::move(instant_body);
}

void FakeLogServer::SetStatus(std::string status) {
  std::lock_guard lock(mu_);
  status_ = std::move(status);
}

std::vector<RecordedRequest> FakeLogServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

int FakeLogServer::RequestCount() const {
  std::lock_guard lock(mu_);
  return static_cast<int>(requests_.size());
}

std::string FakeLogServer::RangeBody(const RecordedRequest& req) {
  std::string query = req.Param("query");
  std::lock_guard lock(mu_);
  if (!range_metric_body_.empty() && !query.empty() && query.front() != '{') {
    return range_metric_body_;
  }
  auto matchers = Matchers(req.Param("base_query"));
  for (auto& m : Matchers(query)) matchers.push_back(std::move(m));
  int64_t start = std::stoll(req.Param("start").empty() ? "0" : req.Param("start"));
  int64_t end = req.Param("end").empty() ? INT64_MAX : std::stoll(req.Param("end"));
  int64_t limit = req.HasParam("limit") ? std::stoll(req.Param("limit")) : 100;
  std::string dir = req.Param("direction");
  bool forward = dir == "forward" || dir == "FORWARD";

  struct Hit {
    int64_t t;
    size_t stream;
    size_t index;
  };
  std::vector<Hit> hits;
  for (size_t s = 0; s < streams_.size(); ++s) {
    bool match = true;
    for (const auto& [k, v] : matchers) {
      auto it = streams_[s].labels.find(k);
      if (it == streams_[s].labels.end() || it->second != v) match = false;
    }
    if (!match) continue;
    const auto& entries = streams_[s].entries;
    auto lo = std::lower_bound(entries.begin(), entries.end(), start,
                               [](const auto& e, int64_t t) { return e.first < t; });
    auto hi = std::upper_bound(entries.begin(), entries.end(), end,
                               [](int64_t t, const auto& e) { return t < e.first; });
    // Only the first `limit` of each stream in the answer's order can be among the answer's.
    if (limit >= 0 && hi - lo > limit) {
      if (forward) {
        hi = lo + limit;
      } else {
        lo = hi - limit;
      }
    }
    for (auto it = lo; it != hi; ++it) {
      hits.push_back({it->first, s, static_cast<size_t>(it - entries.begin())});
    }
  }
  auto order = [&](const Hit& a, const Hit& b) {
    if (a.t != b.t) return forward ? a.t < b.t : a.t > b.t;
    if (a.stream != b.stream) return a.stream < b.stream;
    return a.index < b.index;
  };
  if (static_cast<int64_t>(hits.size()) > limit) {
    std::partial_sort(hits.begin(), hits.begin() + limit, hits.end(), order);
    hits.resize(static_cast<size_t>(std::max<int64_t>(limit, 0)));
  } else {
    std::sort(hits.begin(), hits.end(), order);
  }
  // Group into streams in order of first appearance.
  std::vector<size_t> stream_order;
  std::map<size_t, std::vector<const Hit*>> by_stream;
  for (const Hit& h : hits) {
    auto& list = by_stream[h.stream];
    if (list.empty()) stream_order.push_back(h.stream);
    list.push_back(&h);
  }
  std::string out = "{\"status\":";
  AppendJsonString(out, status_);
  out += ",\"data\":{\"resultType\":\"streams\",\"result\":[";
  for (size_t i = 0; i < stream_order.size(); ++i) {
    const Stream& s = streams_[stream_order[i]];
    if (i) out += ',';
    out += "{\"stream\":{";
    bool first = true;
    for (const auto& [k, v] : s.labels) {
      if (!first) out += ',';
      first = false;
      AppendJsonString(out, k);
      out += ':';
      AppendJsonString(out, v);
    }
    out += "},\"values\":[";
    const auto& list = by_stream[stream_order[i]];
    for (size_t j = 0; j < list.size(); ++j) {
      if (j) out += ',';
      out += "[\"" + std::to_string(list[j]->t) + "\",";
      AppendJsonString(out, s.entries[list[j]->index].second);
      out += ']';
    }
    out += "]}";
  }
  out += "]}}";
  return out;
}

std::string FakeLogServer::LabelsBody() {
  std::lock_guard lock(mu_);
  std::set<std::string> names;
  for (const Stream& s : streams_) {
    for (const auto& [k, v] : s.labels) names.insert(k);
  }
  std::string out = "{\"status\":";
  AppendJsonString(out, status_);
  out += ",\"data\":[";
  bool first = true;
  for (const std::string& n : names) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, n);
  }
  return out + "]}";
}

std::string FakeLogServer::LabelValuesBody(const std::string& name) {
  std::lock_guard lock(mu_);
  std::set<std::string> values;
  for (const Stream& s : streams_) {
    if (auto it = s.labels.find(name); it != s.labels.end()) values.insert(it->second);
  }
  std::string out = "{\"status\":";
  AppendJsonString(out, status_);
  out += ",\"data\":[";
  bool first = true;
  for (const std::string& v : values) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, v);
  }
  return out + "]}";
}

}  // namespace quorix::tests::fakelogs

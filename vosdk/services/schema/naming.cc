#include "vosdk/services/schema/naming.h"

#include <cctype>

#include "vosdk/services/schema/exceptions.h"

namespace vosdk::services::schema {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::vector<std::string> TreeSegments(std::string_view package) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= package.size()) {
    size_t dot = package.find('.', start);
    if (dot == std::string_view::npos) dot = package.size();
    parts.emplace_back(package.substr(start, dot - start));
    start = dot + 1;
  }
  if (parts.size() < 2 || parts.front() != "quorix") return {};
  parts.erase(parts.begin());
  return parts;
}

bool IsVersionSegment(std::string_view s) {
  if (s.size() < 2 || s[0] != 'v' || !IsDigit(s[1])) return false;
  size_t i = 1;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == s.size()) return true;
  std::string_view rest = s.substr(i);
  for (std::string_view stage : {std::string_view("alpha"), std::string_view("beta")}) {
    if (rest.substr(0, stage.size()) != stage) continue;
    rest.remove_prefix(stage.size());
    for (char c : rest) {
      if (!IsDigit(c)) return false;
    }
    return true;
  }
  return false;
}

bool IsTreePackage(std::string_view package, bool has_services) {
  std::vector<std::string> segments = TreeSegments(package);
  if (segments.empty() || IsPackageOutsideTree(package)) return false;
  return has_services || IsVersionSegment(segments.back());
}

std::string AccessorName(std::string_view segment) {
  if (auto name = AccessorNameException(segment)) return std::string(*name);
  std::string out(segment);
  for (size_t i = 0; i < out.size(); ++i) {
    bool start = i == 0 || IsDigit(out[i - 1]) || out[i - 1] == '_';
    if (start && IsLower(out[i])) out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  std::erase(out, '_');
  return out;
}

std::string ServiceAccessorName(const google::protobuf::ServiceDescriptor& service) {
  std::string name = service.name();
  constexpr std::string_view kSuffix = "Service";
  if (name.size() > kSuffix.size() && name.ends_with(kSuffix))
    name.resize(name.size() - kSuffix.size());
  return name;
}

std::string InterfaceName(const google::protobuf::ServiceDescriptor& service) {
  if (auto name = InterfaceNameException(service.full_name())) return std::string(*name);
  return service.name();
}

std::string ClientMethodName(const google::protobuf::MethodDescriptor& method) {
  // Typed clients make unary calls only; a streaming method has no client operation.
  if (method.client_streaming() || method.server_streaming()) return {};
  if (IsOmittedMethod(method.full_name())) return {};
  if (auto name = MethodNameException(method.full_name())) return std::string(*name);
  return method.name();
}

std::string NodeNamespace(const std::vector<std::string>& segments) {
  std::string out = "vosdk::services";
  for (const std::string& s : segments) out += "::" + s;
  return out;
}

std::string NodeHeader(const std::vector<std::string>& segments) {
  std::string out = "vosdk/services/quorix/";
  for (const std::string& s : segments) out += s + "/";
  return out + "services.h";
}

}  // namespace vosdk::services::schema

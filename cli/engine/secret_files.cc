#include "cli/engine/secret_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/text.h"
#include "cli/engine/schema_facts.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

namespace {

bool IsSecret(const FlagField& ff) {
  return ff.flag != nullptr && ff.field != nullptr && ff.kind == FlagField::Kind::kBound &&
         !ff.field->is_repeated() && ff.field->type() == pb::FieldDescriptor::TYPE_STRING &&
         IsSensitive(*ff.field);
}

void CollectSecrets(const Level& level, std::vector<const flags::Flag*>* out) {
  for (const FlagField& ff : level.own) {
    if (IsSecret(ff)) out->push_back(ff.flag);
  }
  for (const auto& nested : level.nested) CollectSecrets(*nested, out);
  for (const OneofGroup& group : level.oneofs) {
    for (const OneofMember& member : group.members) {
      if (member.message) CollectSecrets(*member.message, out);
      if (member.scalar && IsSecret(*member.scalar)) out->push_back(member.scalar->flag);
    }
  }
}

// One trailing line break ("\n" or "\r\n") is the file's, not the secret's.
std::string WithoutFinalLineBreak(std::string text) {
  if (text.ends_with('\n')) {
    text.pop_back();
    if (text.ends_with('\r')) text.pop_back();
  }
  return text;
}

Result<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(Error("open " + Quote(path) + ": " + std::strerror(errno)));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Fail(Error("read " + Quote(path) + ": " + std::strerror(errno)));
  return text.str();
}

}  // namespace

void SecretFiles::Define(Command& cmd, const RequestFlags& request_flags) {
  std::vector<const flags::Flag*> secrets;
  CollectSecrets(request_flags.Root(), &secrets);
  for (const flags::Flag* secret : secrets) {
    Companion c;
    c.secret = std::string(secret->Name());
    c.file = c.secret + "-file";
    if (cmd.Flags().Lookup(c.file) != nullptr) continue;  // a request field of that name
    c.path = std::make_unique<std::string>();
    cmd.Flags().StringVar(c.path.get(), Text(c.file), "",
                          Text("Read --" + c.secret +
                               " from this file (\"-\": standard input), which keeps it off "
                               "the command line"));
    cmd.MarkFlagsMutuallyExclusive({c.secret, c.file});
    companions_.push_back(std::move(c));
  }
}

std::vector<std::string> SecretFiles::SecretFlags() const {
  std::vector<std::string> names;
  for (const Companion& c : companions_) names.push_back(c.secret);
  return names;
}

Status SecretFiles::Apply(Command& cmd, std::string_view positional_input) const {
  bool stdin_taken = positional_input == "-";
  for (const Companion& c : companions_) {
    const flags::Flag* file = cmd.Flags().Lookup(c.file);
    if (file == nullptr || !file->Changed()) continue;
    const std::string& path = *c.path;
    Result<std::string> text = std::string();
    std::string source;
    if (path == "-") {
      if (stdin_taken) {
        return Fail(errors::NewBadInputError(
            Error("--" + c.file + " -: standard input is read for another value already")));
      }
      stdin_taken = true;
      std::istream& in = cmd.InOrStdin();
      text = std::string(std::istreambuf_iterator<char>(in), {});
      source = "standard input";
    } else if (path.empty()) {
      return Fail(errors::NewBadInputError(Error("--" + c.file + ": no file named")));
    } else {
      text = ReadFile(path);
      source = Quote(path);
    }
    if (!text) {
      return Fail(errors::NewBadInputError(Error::Wrap("read --" + c.file, text.error())));
    }
    std::string secret = WithoutFinalLineBreak(std::move(*text));
    if (secret.empty()) {
      return Fail(errors::NewBadInputError(
          Error("--" + c.file + ": " + source + " holds no value for --" + c.secret)));
    }
    if (Status s = cmd.Flags().Set(c.secret, secret); !s) {
      // The flag's own parse error could quote the value; the secret stays out of it.
      return Fail(
          errors::NewBadInputError(Error("--" + c.file + ": not a value of --" + c.secret)));
    }
  }
  return Ok();
}

}  // namespace quorix::cli::engine

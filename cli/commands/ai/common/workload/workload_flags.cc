#include "cli/commands/ai/common/workload/workload_flags.h"

namespace quorix::cli::ai {

void AddParentIdFlag(flags::FlagSet& fs, WorkloadState& state) {
  fs.StringVar(&state.parent_id, "parent-id", "",
               "Parent ID (if not specified, it will be taken from the CLI profile)");
}

void AddEnvFlags(flags::FlagSet& fs, WorkloadState& state) {
  fs.StringArrayVar(&state.env_strings, "env", {},
                    "Environment variable in KEY=VALUE format (repeatable)");
  fs.StringArrayVar(&state.env_secret_strings, "env-secret", {},
                    "Environment variable from KeepCask in KEY=SECRET_SELECTOR format "
                    "(repeatable). SECRET_SELECTOR can be a secret name, secret ID, version ID, "
                    "or SECRET_ID@VERSION_ID");
}

void AddInjectFileFlag(flags::FlagSet& fs, WorkloadState& state) {
  fs.StringArrayVar(&state.inject_file_strings, "inject-file", {},
                    "Inject a local config file into the container at LOCAL_PATH:CONTAINER_PATH "
                    "(repeatable). CONTAINER_PATH must be an absolute path; the file is read-only "
                    "inside the container and limited to 64 KiB");
}

void AddRegistrySecretFlag(flags::FlagSet& fs, WorkloadState& state) {
  fs.StringVar(&state.registry_secret, "registry-secret", "",
               "KeepCask secret selector with REGISTRY_USERNAME and REGISTRY_PASSWORD payload "
               "keys. Selector can be a secret name, secret ID, version ID, or "
               "SECRET_ID@VERSION_ID");
}

void AddAsyncFlag(flags::FlagSet& fs, WorkloadState& state) {
  fs.BoolVar(&state.async, "async", false,
             "Return immediately after starting the create operation.");
}

}  // namespace quorix::cli::ai

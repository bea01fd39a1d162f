// The quorix command.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/environment.h"
#include "base/fs/transient_files.h"
#include "base/signal_chain.h"
#include "base/standard_streams.h"
#include "base/waited_children.h"
#include "cli/core/executable_path.h"
#include "cli/core/output_buffer.h"
#include "cli/core/run_terminals.h"
#include "main/entry.h"
#include "main/stored/help_pages_data.h"
#include "main/stored/tree_table_data.h"
#include "proto/descriptors.h"

// Start-up registers no schema descriptors; see proto/descriptors.h.
extern "C" const bool quorix_lazy_schema_descriptors = true;

namespace {

void IgnoreFileSizeSignal(int) {}

// For the tests of what a run registers: with QUORIX_CLI_TEST=1 and
// QUORIX_TEST_SCHEMA_REPORT naming a file, the run ends by writing there how many of the
// schema's files it registered ("registered 61 of 592, 0 after threads").
void ReportSchemaRegistration() {
  const quorix::Environment& env = quorix::ProcessEnvironment();
  const std::string path = env.Value("QUORIX_TEST_SCHEMA_REPORT");
  if (env.Value("QUORIX_CLI_TEST") != "1" || path.empty()) return;
  std::FILE* f = std::fopen(path.c_str(), "we");
  if (f == nullptr) return;
  std::fprintf(f, "registered %zu of %zu, %zu after threads\n",
               quorix::proto::RegisteredSchemaFiles(), quorix::proto::SchemaFileCount(),
               quorix::proto::FilesRegisteredAfterThreads());
  std::fclose(f);
}

}  // namespace

// Before any static initializer opens a descriptor (one does, an eventfd): no descriptor of
// the program ever takes a closed standard stream's number.
__attribute__((constructor(101))) static void HoldStandardStreams() {
  quorix::FillClosedStandardStreams();
}

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) then fails with EFBIG, is told and its save
  // undone, instead of ending the run without a word. Caught rather than ignored: a caught
  // signal is back at its default action in the programs the run starts.
  struct sigaction xfsz {};
  xfsz.sa_handler = &IgnoreFileSizeSignal;
  sigemptyset(&xfsz.sa_mask);
  xfsz.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &xfsz, nullptr);
  // A termination signal ends the children the run waits for, then removes the files the
  // client holds for a moment, then ends the process: one handler does the three, put in
  // place once the run has any of them to undo or changes a signal's action (a help or a
  // completion line never does).
  quorix::SetEndingHandlerInstall(&quorix::fs::WatchEndingSignals);
  // A stop (the suspend key) stops the children in groups of their own with the run.
  quorix::StopChildrenWithTheProcess();
  // Once for the run: the answers are handed on, never asked again.
  const quorix::cli::StandardTerminals terminals = quorix::cli::AskStandardTerminals();
  // Before anything is printed: a failed write of standard output must fail the run.
  quorix::cli::InstallStandardOutput(terminals.out);
  quorix::cli::InitExecutablePath(argc > 0 ? argv[0] : "");
  const int code = quorix::entry::Run(argc, argv, quorix::entry::ProgramTreeTable(),
                                      quorix::entry::ProgramHelpPages(), terminals);
  // A background version check may still be running: it is abandoned, not waited for, and
  // no static object is destroyed under it; only a rewrite of its state already under way
  // gets a moment to end, so that no lock or temporary file stays. Everything written is
  // flushed first (standard output, checked, at the end of the run).
  quorix::fs::FinishFileWrites(std::chrono::seconds(1));
  ReportSchemaRegistration();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // _exit rather than its twin _Exit: the name ThreadSanitizer's runtime intercepts, so that
  // a sanitized run's process still lists, as it ends, the suppressions it matched.
  _exit(code);
}

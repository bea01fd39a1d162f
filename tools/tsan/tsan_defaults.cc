// ThreadSanitizer's settings for every program of a build with QUORIX_TSAN (CMakeLists.txt
// links this into each): the suppressions of reports from the libraries we link, each with
// its reason (suppressions.txt beside this file), and the reports written to files of the
// build, one per process (QUORIX_TSAN_REPORTS, the path before each ".<pid>"). Compiled in
// rather than read from TSAN_OPTIONS, which the end-to-end tests would not pass on: they
// start the program with an environment of their own. Files rather than standard error, so
// that a report neither changes what a test compares nor goes unseen when the program ends
// with _Exit (which skips the sanitizer's exit code). A report leaves the process's exit
// code as it was, so that it fails no test by itself: the run's verdict reads the files and
// tells the project's reports from the linked libraries' own (scripts/tsan-verdict). The
// longest history a thread keeps, so that the earlier access of a race between gRPC's
// threads is still there to be shown, and matched against the suppressions. Each process
// lists the suppressions it matched as it ends, in its file too, where the run's verdict
// finds the lines no process matched. No pause at the end of a process for threads still
// running: every run of the program would pay a second for it.
extern "C" const char* __tsan_default_options() {
  return "suppressions=" QUORIX_TSAN_SUPPRESSIONS " log_path=" QUORIX_TSAN_REPORTS
         " exitcode=0 second_deadlock_stack=1 history_size=7 print_suppressions=1 "
         "atexit_sleep_ms=0";
}

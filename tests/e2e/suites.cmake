# Where each end-to-end test file runs: one row per tests/e2e/test_<suite>.py.
#
#   suite      the file's name without test_ and .py
#   group      its label's group in the time summary (e2e-<group>-<arch>)
#   pool       the pool of Wine sessions it runs in, on each architecture:
#              "orvanta" for the files whose checks time Orvanta's test chain
#              (each claims a core of its own while it runs), "others" for the
#              rest; CMakeLists.txt beside this file sizes each pool's sessions
#              from the machine and spreads its files over them
#   timeout    its CTest timeout on x86_64 in seconds, and its weight when the
#              files are spread; the i686 runtime's profile says how many times
#              as long i686 gets
#
# A pool of "-" means the file needs no Wine (it reads files, builds or
# inspects the machine): it runs once, as e2e.test_<suite>, under the group
# "files". A file without a row, or a row without a file, stops the configure.
set(E2E_SUITES
#   suite              group      pool      timeout
    orvanta_sequencer  orvanta    orvanta   400
    orvanta_window     orvanta    orvanta   300
    orvanta_dialogs    orvanta    orvanta   300
    orvanta_recording  orvanta    orvanta   300
    orvanta_result     orvanta    orvanta   300
    lumbrix_setup      lumbrix    others    300
    lumbrix_check      lumbrix    others    300
    lumbrix_check_dry_run lumbrix others  400
    registry_cleanup   lumbrix    others    240
    registry_view      lumbrix    others    300
    driver_link        driver     others    300
    modemsim           driver     others    300
    pipe_impersonation driver     others    300
    installer_sample   installer  others    400
    installer_msi      installer  others    400
    harness            harness    others    300
    fault_handling     harness    others    120
    stack_guard        harness    others    120
    app_entry          harness    others    120
    harness_layout     files      -         300
    wow64_root         wow64      -         600
    i686_setup         files      -         120
    pe_headers         files      -         300
    release            files      -         300
    release_signing    files      -         600
    startup_imports    files      -         300
    tool_file_reads    files      -         300
    orvanta_result_junit files      -         120
    shipped_file_resources files    -         300
    e2e_sizing         files      -         300
)
set(E2E_SUITE_COLUMNS 4)

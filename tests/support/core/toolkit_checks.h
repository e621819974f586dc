#pragma once

namespace testsupport {

// Turns toolkit assertions into test failures and sends the toolkit's log to
// stderr, where errors and warnings also fail the running test (a toolkit
// dialog must never block a headless run).
void installToolkitChecks();

// While one lives, toolkit errors and warnings are only printed: for tests
// that provoke them on purpose.
class AllowToolkitErrors {
public:
    AllowToolkitErrors();
    ~AllowToolkitErrors();
    AllowToolkitErrors(const AllowToolkitErrors&) = delete;
    AllowToolkitErrors& operator=(const AllowToolkitErrors&) = delete;
};

} // namespace testsupport

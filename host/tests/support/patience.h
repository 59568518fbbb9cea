// How long a test waits for anything before it calls it missed: one figure
// for the whole suite, so that a loaded or slow machine is met by raising
// one setting, never by a wait's own guess.
#pragma once

namespace kettlebay::testing {

// The suite's patience in milliseconds: 30 s, times the factor in
// KETTLEBAY_TEST_PATIENCE (scripts/test raises it for the sanitizer build
// and on a machine of two cores). Long enough that a wait which gives up has
// met a fault, not a slow machine; a passing test never waits it out.
int patience_ms();

// The factor alone.
double patience_factor();

// The ceiling of a speed a test prints: 10 s, times the factor. Speed is
// judged in the benchmarks; a test fails on a time only when it means
// "stuck".
int stuck_ms();

}  // namespace kettlebay::testing

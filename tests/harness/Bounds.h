// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How long the real-program harness waits for what it starts and for what
// it asks of a program: bounds against a hang, far beyond what a sanitizer
// build needs.

#include <chrono>

namespace realprogram {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStartBound = 60s;
constexpr int kExitBoundMs = 60000;

}  // namespace realprogram

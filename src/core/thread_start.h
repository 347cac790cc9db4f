// Starting helper threads where the system may refuse them (a process limit, memory): every pool of
// the program starts its helpers through TryStartThread and carries on with those that started, the
// calling thread doing the rest, so that a refused thread slows the work down and never aborts it.
#pragma once

#include <functional>
#include <thread>
#include <vector>

// Starts a thread running body and appends it to running; false, with nothing appended and the
// system's reason in errno, when the thread could not be started.
bool TryStartThread(std::vector<std::thread>& running, std::function<void()> body);

// For tests: from now on only `count` more threads start, every later start fails as the system
// fails one (EAGAIN); a negative count lifts the limit.
void LimitThreadStartsForTests(int count);

// Support for window tests: they run offscreen (the test main creates the QApplication with the
// offscreen platform and the skins of the build), never block on a message box (see
// dialoganswers.h), and never sleep.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QWidget;

namespace PelkTest {

// Processes events until `done` holds or the deadline passes; returns `done()`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Runs `action` once the event loop runs again (for example inside a modal loop about to start).
void WhenIdle(std::function<void()> action);

// The visible child widget named `name` below `root`, or null.
QWidget* Find(QWidget* root, const QString& name);

}  // namespace PelkTest

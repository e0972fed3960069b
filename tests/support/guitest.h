// Support for window tests: they run offscreen (the test main creates the QApplication with the
// offscreen platform and the skins of the build), never block on a message box, and never sleep.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/dui/messagebox.h"

class QWidget;

namespace PelkTest {

// Records every message box while alive and answers each with `answer`.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    const std::vector<MessageBoxRecord>& Boxes() const { return boxes_; }
    void SetAnswer(int answer) { answer_ = answer; }

private:
    std::vector<MessageBoxRecord> boxes_;
    int answer_;
};

// Processes events until `done` holds or the deadline passes; returns `done()`.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Runs `action` once the event loop runs again (for example inside a modal loop about to start).
void WhenIdle(std::function<void()> action);

// The visible child widget named `name` below `root`, or null.
QWidget* Find(QWidget* root, const QString& name);

}  // namespace PelkTest

// Answering what a window test brings up, so that nothing ever waits for a person: message boxes are
// recorded and answered; modal windows are found by their object name and operated through their
// named controls.
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

#include "platform/dui/messagebox.h"

class QWidget;

namespace PelkTest {

// Records every message box while alive and answers each with `answer`, ticking its check box
// (when it has one) as SetChecked says.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    const std::vector<MessageBoxRecord>& Boxes() const { return boxes_; }
    void SetAnswer(int answer) { answer_ = answer; }
    void SetChecked(bool checked) { checked_ = checked; }

private:
    std::vector<MessageBoxRecord> boxes_;
    int answer_;
    bool checked_ = false;
};

// What to do with a window that came up: operate its controls (usually until it closes).
using DialogAnswer = std::function<void(QWidget*)>;

// Answers every modal window that comes up while it lives, by object name, and counts them; a
// window it has no answer for is closed and counted under "other".
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::map<QString, DialogAnswer> answers);
    int Count(const QString& name) const { return counts_.count(name) ? counts_.at(name) : 0; }

private:
    void AnswerOpenDialog();

    std::map<QString, DialogAnswer> answers_;
    std::map<QString, int> counts_;
    QPointer<QWidget> answered_;
    QTimer timer_;
};

// Answers every top-level window named `objectName` that comes up while it lives, once each, and
// counts them; every other window is left alone (a window that must not come up counts 0).
class WindowAnswerer {
public:
    WindowAnswerer(QString objectName, DialogAnswer answer);
    int Count() const { return count_; }

private:
    void AnswerShownWindow();

    QString objectName_;
    DialogAnswer answer_;
    int count_ = 0;
    QPointer<QWidget> answered_;
    QTimer timer_;
};

// Once the event loop runs again, answers the visible top-level window named `objectName` (trying
// again at each later turn until one is up) and adds one to `*answered` when given.
void AnswerWhenShown(const QString& objectName, DialogAnswer answer, int* answered = nullptr);

// Clicks the button named `name` below `root`; the test fails when there is none.
void ClickButton(QWidget* root, const char* name);
// Sets the text of the line edit named `name` below `root`; the test fails when there is none.
void TypeInto(QWidget* root, const char* name, const QString& text);

// Answers by clicking the button named `name`.
DialogAnswer PressButton(const char* name);
// Answers a password prompt: types `password` into "password" and clicks "ok".
DialogAnswer EnterPassword(const QString& password);
// Answers the next password prompt with `password`, or cancels it when `password` is empty, and
// counts the prompts answered in `*prompts`.
void AnswerPasswordPrompts(const QString& password, int* prompts);

}  // namespace PelkTest

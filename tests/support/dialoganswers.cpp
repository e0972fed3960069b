/*
 * Lets GUI tests answer message boxes, modal dialogs and windows with no one at the screen.
 * MessageBoxRecorder swaps in an answerer that records each box and returns a fixed answer, and
 * its destructor leaves one that fails the test. DialogAnswerer and WindowAnswerer poll every 20
 * ms and remember the last widget they answered, so the same widget is not answered on every tick.
 * AnswerWhenShown retries on idle until its window appears. The small answer builders find
 * children by object name and report a missing one as a test failure.
 */
#include "tests/support/dialoganswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/guitest.h"

namespace PelkTest {

MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer) {
    SetMessageBoxAnswerer([this](MessageBoxRecord& record) {
        // A box counts as checked only when it has a check box to tick.
        record.checked = checked_ && !record.checkLabel.empty();
        boxes_.push_back(record);
        return answer_;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // Tests must never block on a real box: keep failing loudly instead of showing one.
    SetMessageBoxAnswerer([](const MessageBoxRecord& record) {
        ADD_FAILURE() << "unexpected message box: " << QString::fromStdWString(record.text).toStdString();
        return IDCANCEL;
    });
}

DialogAnswerer::DialogAnswerer(std::map<QString, DialogAnswer> answers) : answers_(std::move(answers)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOpenDialog(); });
    timer_.start(20);
}

void DialogAnswerer::AnswerOpenDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    // answered_ keeps one open dialog from being answered again on every tick.
    if (!modal || !modal->isVisible() || answered_ == modal) return;
    answered_ = modal;
    const auto answer = answers_.find(modal->objectName());
    // Dialogs with no matching answer are closed and counted under "other".
    if (answer == answers_.end()) {
        ++counts_[QStringLiteral("other")];
        modal->close();
        return;
    }
    ++counts_[modal->objectName()];
    answer->second(modal);
}

WindowAnswerer::WindowAnswerer(QString objectName, DialogAnswer answer)
    : objectName_(std::move(objectName)), answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerShownWindow(); });
    timer_.start(20);
}

void WindowAnswerer::AnswerShownWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() != objectName_ || !top->isVisible() || answered_ == top) continue;
        answered_ = top;
        ++count_;
        answer_(top);
        return;
    }
}

void AnswerWhenShown(const QString& objectName, DialogAnswer answer, int* answered) {
    WhenIdle([objectName, answer = std::move(answer), answered] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() != objectName || !top->isVisible()) continue;
            if (answered) ++*answered;
            answer(top);
            return;
        }
        // The same search is queued for the next idle moment and repeats until the window shows.
        AnswerWhenShown(objectName, answer, answered);  // not up yet
    });
}

void ClickButton(QWidget* root, const char* name) {
    auto* button = qobject_cast<QAbstractButton*>(Find(root, QString::fromLatin1(name)));
    if (!button) {
        ADD_FAILURE() << "no button " << name;
        return;
    }
    button->click();
}

void TypeInto(QWidget* root, const char* name, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Find(root, QString::fromLatin1(name)));
    if (!edit) {
        ADD_FAILURE() << "no line edit " << name;
        return;
    }
    edit->setText(text);
}

DialogAnswer PressButton(const char* name) {
    // The lambda keeps the pointer, not a copy, so name must outlive the answer, as a string
    // literal does.
    return [name](QWidget* dialog) { ClickButton(dialog, name); };
}

DialogAnswer EnterPassword(const QString& password) {
    return [password](QWidget* dialog) {
        TypeInto(dialog, "password", password);
        ClickButton(dialog, "ok");
    };
}

void AnswerPasswordPrompts(const QString& password, int* prompts) {
    AnswerWhenShown(QStringLiteral("PelkCompressPasswordDialog"),
                    password.isEmpty() ? PressButton("cancel") : EnterPassword(password), prompts);
}

}  // namespace PelkTest

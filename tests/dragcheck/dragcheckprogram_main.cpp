// The main program as the drag check runs it for a drop target that gives up: every drag-out
// extraction is held 6.5 seconds, longer than the 5 seconds a target on the same toolkit waits for
// the files, as a big item would take.
#include <chrono>

#include "app/program/programentry.h"
#include "mainwindow/mainwindow.h"

int main(int argc, char** argv) {
    MainWindow::HoldDragExtractionsForTests(std::chrono::milliseconds(6500));
    return RunProgram(argc, argv);
}

// PelkCompress: one mode per process, chosen by the command line; every mode exits with 0.
#include "app/program/programentry.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv);
}

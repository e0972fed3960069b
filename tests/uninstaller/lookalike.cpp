// A stand-in for the product's programs: copied under their names, it runs until it is ended.
// With "--ignore-term" it ignores SIGTERM (a program that does not end when asked).
#include <signal.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0) ::signal(SIGTERM, SIG_IGN);
    for (;;)
        ::pause();
}

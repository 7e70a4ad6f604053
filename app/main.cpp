// Fabrion Kx program entry: everything lives in the libraries; see shell/application.h.
#include "shell/application.h"

int main(int argc, char *argv[])
{
    return kx::runApplication(argc, argv);
}

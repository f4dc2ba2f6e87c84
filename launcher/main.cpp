#include "launcher/run_main.h"

int main(int argc, char** argv) { return launcher::runMain(argc, argv); }

#include "send/program.h"

int main(int argc, char** argv) { return sender::RunProgram(argc, argv); }

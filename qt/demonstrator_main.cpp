/*
 * Starts the demonstrator with its window class and program kind.
 */
#include "demonstrator_form.h"
#include "run_program.h"

int main(int argc, char* argv[]) {
    return tamrin::RunProgram<tamrin::demonstrator::TFrmMain>(argc, argv,
                                                              tamrin::Program::kDemonstrator);
}

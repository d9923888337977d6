/*
 * Starts the compact program with its window class and program kind.
 */
#include "compact_form.h"
#include "run_program.h"

int main(int argc, char* argv[]) {
    return tamrin::RunProgram<tamrin::compact::TFrmMain>(argc, argv, tamrin::Program::kCompact);
}

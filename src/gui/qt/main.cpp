/*
 * Returns as exit status what ProgramEnd makes of RunProgram's result.
 */
#include "app/records_worker.h"
#include "gui/qt/qt_program.h"

int main(int argc, char** argv) { return kelvatrix::ProgramEnd(kelvatrix::RunProgram(argc, argv)); }

/*
 * Creates the application from the command-line arguments, then returns run_program's result as
 * the process exit code.
 */
#include "app/StartUp.h"

int main(int argc, char** argv)
{
    qurlex::QurlexApplication app(argc, argv);
    return qurlex::run_program(app);
}
